// The dotted-key functions: read, replace and add a value at a dotted key of a
// nested parameter set.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(get_key_recursive)
BRIVET_FORM_NOT_YET(set_key_recursive)
BRIVET_FORM_NOT_YET(add_key_recursive)

}  // namespace brivet::parametrization::body
