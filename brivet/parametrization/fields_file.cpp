// The upload fields FileField and MultiFileField.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(file_field_base_init)
BRIVET_FORM_NOT_YET(file_field_deserialize_param)
BRIVET_FORM_NOT_YET(file_field_generate_entity_type)
BRIVET_FORM_NOT_YET(file_field_serialize_param)
BRIVET_FORM_NOT_YET(file_field_specific_validation)
BRIVET_FORM_NOT_YET(multi_file_field_deserialize_param)
BRIVET_FORM_NOT_YET(multi_file_field_serialize_param)
BRIVET_FORM_NOT_YET(multi_file_field_specific_validation)

}  // namespace brivet::parametrization::body
