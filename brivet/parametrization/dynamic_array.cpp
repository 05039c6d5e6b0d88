// DynamicArray: the repeating group of fields.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(dynamic_array_generate)
BRIVET_FORM_NOT_YET(dynamic_array_generate_entity_type)
BRIVET_FORM_NOT_YET(dynamic_array_handle_max)
BRIVET_FORM_NOT_YET(dynamic_array_handle_min)
BRIVET_FORM_NOT_YET(dynamic_array_handle_min_max)
BRIVET_FORM_NOT_YET(dynamic_array_init)
BRIVET_FORM_NOT_YET(dynamic_array_validate)

}  // namespace brivet::parametrization::body
