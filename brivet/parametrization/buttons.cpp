// The action buttons and the map interaction.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(action_button_generate)
BRIVET_FORM_NOT_YET(action_button_generate_entity_type)
BRIVET_FORM_NOT_YET(action_button_init)
BRIVET_FORM_NOT_YET(concrete_button_init)
BRIVET_FORM_NOT_YET(interaction_init)
BRIVET_FORM_NOT_YET(map_select_init)
BRIVET_FORM_NOT_YET(map_select_serialize)

}  // namespace brivet::parametrization::body
