// The static elements Text, Image and LineBreak, and the HiddenField.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(hidden_field_generate)
BRIVET_FORM_NOT_YET(hidden_field_generate_entity_type)
BRIVET_FORM_NOT_YET(hidden_field_init)
BRIVET_FORM_NOT_YET(hidden_field_validate)
BRIVET_FORM_NOT_YET(image_generate_entity_type)
BRIVET_FORM_NOT_YET(image_init)
BRIVET_FORM_NOT_YET(line_break_generate)
BRIVET_FORM_NOT_YET(line_break_generate_entity_type)
BRIVET_FORM_NOT_YET(text_generate_entity_type)
BRIVET_FORM_NOT_YET(text_init)

}  // namespace brivet::parametrization::body
