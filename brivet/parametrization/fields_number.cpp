// NumberField and IntegerField.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(integer_field_init)
BRIVET_FORM_NOT_YET(number_field_generate)
BRIVET_FORM_NOT_YET(number_field_generate_entity_type)
BRIVET_FORM_NOT_YET(number_field_handle_max)
BRIVET_FORM_NOT_YET(number_field_handle_min)
BRIVET_FORM_NOT_YET(number_field_handle_min_max)
BRIVET_FORM_NOT_YET(number_field_init)
BRIVET_FORM_NOT_YET(number_field_specific_validation)
BRIVET_FORM_NOT_YET(number_field_validate_parameters)

}  // namespace brivet::parametrization::body
