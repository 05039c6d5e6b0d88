// The constraint operands: lookups, boolean operators and comparisons, and the
// dynamic-array constraint.
#include "bodies.hpp"

namespace brivet::parametrization::body {

// Supplies the `body::` functions behind the constraint operands: plain, row and function lookups,
// the And, Or and Not operators, the equality, inequality, truth, falsity and not-None checks, and
// the dynamic-array constraint. Each line expands `BRIVET_FORM_NOT_YET` for one body name, so
// every body here takes the form that macro gives it.
BRIVET_FORM_NOT_YET(and_evaluate)
BRIVET_FORM_NOT_YET(and_or_init)
BRIVET_FORM_NOT_YET(check_string_in_params)
BRIVET_FORM_NOT_YET(dynamic_array_constraint_evaluate)
BRIVET_FORM_NOT_YET(dynamic_array_constraint_init)
BRIVET_FORM_NOT_YET(dynamic_array_constraint_repr)
BRIVET_FORM_NOT_YET(function_lookup_evaluate)
BRIVET_FORM_NOT_YET(function_lookup_init)
BRIVET_FORM_NOT_YET(function_lookup_repr)
BRIVET_FORM_NOT_YET(is_equal_evaluate)
BRIVET_FORM_NOT_YET(is_equal_init)
BRIVET_FORM_NOT_YET(is_false_init)
BRIVET_FORM_NOT_YET(is_not_equal_evaluate)
BRIVET_FORM_NOT_YET(is_not_none_init)
BRIVET_FORM_NOT_YET(is_true_init)
BRIVET_FORM_NOT_YET(lookup_evaluate)
BRIVET_FORM_NOT_YET(lookup_init)
BRIVET_FORM_NOT_YET(lookup_repr)
BRIVET_FORM_NOT_YET(not_evaluate)
BRIVET_FORM_NOT_YET(not_init)
BRIVET_FORM_NOT_YET(or_evaluate)
BRIVET_FORM_NOT_YET(row_lookup_evaluate)
BRIVET_FORM_NOT_YET(row_lookup_init)
BRIVET_FORM_NOT_YET(row_lookup_repr)

}  // namespace brivet::parametrization::body
