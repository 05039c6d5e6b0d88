// _AttrGroup: the ordered attribute container of dynamic arrays, tables and
// layout groups.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(attr_group_getattr)
BRIVET_FORM_NOT_YET(attr_group_init)
BRIVET_FORM_NOT_YET(attr_group_setattr)

}  // namespace brivet::parametrization::body
