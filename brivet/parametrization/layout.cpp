// The form root and the layout containers: Parametrization, Page, Step, Tab,
// Section.
#include "bodies.hpp"

namespace brivet::parametrization::body {

// Each line passes one name to BRIVET_FORM_NOT_YET inside the body namespace. The group, page,
// parametrization, step, section and tab bodies listed here are all made this way, so what any of
// them does when called depends entirely on that macro. A body is taken out of this set by
// removing its line here.
BRIVET_FORM_NOT_YET(group_generate)
BRIVET_FORM_NOT_YET(group_generate_entity_type)
BRIVET_FORM_NOT_YET(group_init)
BRIVET_FORM_NOT_YET(group_validate)
BRIVET_FORM_NOT_YET(page_generate_entity_type)
BRIVET_FORM_NOT_YET(page_init)
BRIVET_FORM_NOT_YET(page_specific_validation)
BRIVET_FORM_NOT_YET(parametrization_create_valid_params)
BRIVET_FORM_NOT_YET(parametrization_generate)
BRIVET_FORM_NOT_YET(parametrization_generate_entity_type)
BRIVET_FORM_NOT_YET(parametrization_init)
BRIVET_FORM_NOT_YET(parametrization_validate_field_name)
BRIVET_FORM_NOT_YET(section_specific_validation)
BRIVET_FORM_NOT_YET(step_generate)
BRIVET_FORM_NOT_YET(step_generate_entity_type)
BRIVET_FORM_NOT_YET(step_get_enabled)
BRIVET_FORM_NOT_YET(step_handle_enabled_constraint)
BRIVET_FORM_NOT_YET(step_init)
BRIVET_FORM_NOT_YET(tab_init)
BRIVET_FORM_NOT_YET(tab_specific_validation)

}  // namespace brivet::parametrization::body
