// The selection fields: OptionField, MultiSelectField, AutocompleteField.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(autocomplete_field_init)
BRIVET_FORM_NOT_YET(multi_select_field_init)
BRIVET_FORM_NOT_YET(multi_select_field_specific_validation)
BRIVET_FORM_NOT_YET(option_field_generate_entity_type)
BRIVET_FORM_NOT_YET(option_field_init)
BRIVET_FORM_NOT_YET(select_field_generate)
BRIVET_FORM_NOT_YET(select_field_generate_entity_type)
BRIVET_FORM_NOT_YET(select_field_handle_options_constraint)
BRIVET_FORM_NOT_YET(select_field_init)
BRIVET_FORM_NOT_YET(select_field_sanitize_and_check_options)
BRIVET_FORM_NOT_YET(select_field_specific_validation)

}  // namespace brivet::parametrization::body
