// TextField and TextAreaField.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(text_area_field_generate_entity_type)
BRIVET_FORM_NOT_YET(text_area_field_init)
BRIVET_FORM_NOT_YET(text_area_field_specific_validation)
BRIVET_FORM_NOT_YET(text_field_generate_entity_type)
BRIVET_FORM_NOT_YET(text_field_init)
BRIVET_FORM_NOT_YET(text_field_specific_validation)

}  // namespace brivet::parametrization::body
