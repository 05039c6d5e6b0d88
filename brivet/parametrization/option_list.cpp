// OptionListElement: one option of a selection field.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(option_list_element_init)
BRIVET_FORM_NOT_YET(option_list_element_is_visible)
BRIVET_FORM_NOT_YET(option_list_element_label)
BRIVET_FORM_NOT_YET(option_list_element_serialize)
BRIVET_FORM_NOT_YET(option_list_element_value)

}  // namespace brivet::parametrization::body
