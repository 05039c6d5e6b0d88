// Field's evaluation of visibility and min/max constraints.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(field_get_min_max)
BRIVET_FORM_NOT_YET(field_get_valid_min_max_evaluation)
BRIVET_FORM_NOT_YET(field_get_valid_visible_evaluation)
BRIVET_FORM_NOT_YET(field_get_visibility)
BRIVET_FORM_NOT_YET(field_handle_visible_constraint)

}  // namespace brivet::parametrization::body
