// Field: construction, validation and the default generation of the element
// specification.
#include "bodies.hpp"

namespace brivet::parametrization::body {

// `_generate` of the fields that add nothing to the default generation.
py::object generate_by_default(const rt::Args& a) {
    static py::handle names = rt::kwnames({"entity_id", "entity_name", "workspace_id", "dynamic_array_name"});
    return rt::call_method(a[0], rt::interned("_default_generate"), {a[1], a[2]}, names, {a[3], a[4], a[5], a[6]});
}
BRIVET_FORM_NOT_YET(field_default_generate)
BRIVET_FORM_NOT_YET(field_init)
BRIVET_FORM_NOT_YET(field_validate)

}  // namespace brivet::parametrization::body
