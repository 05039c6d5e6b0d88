// Table: the table input whose columns are fields.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(table_generate)
BRIVET_FORM_NOT_YET(table_generate_entity_type)
BRIVET_FORM_NOT_YET(table_init)
BRIVET_FORM_NOT_YET(table_validate_column)

}  // namespace brivet::parametrization::body
