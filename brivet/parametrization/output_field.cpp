// OutputField: a read-only computed value.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(output_field_generate)
BRIVET_FORM_NOT_YET(output_field_generate_entity_type)
BRIVET_FORM_NOT_YET(output_field_init)
BRIVET_FORM_NOT_YET(output_field_validate)

}  // namespace brivet::parametrization::body
