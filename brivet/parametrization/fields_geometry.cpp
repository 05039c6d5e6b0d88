// The geometry-selection fields.
#include "bodies.hpp"

namespace brivet::parametrization::body {

BRIVET_FORM_NOT_YET(geometry_field_generate_entity_type)
BRIVET_FORM_NOT_YET(geometry_field_init)
BRIVET_FORM_NOT_YET(geometry_field_specific_validation)
BRIVET_FORM_NOT_YET(geometry_multi_select_generate_entity_type)
py::object geometry_multi_select_init(const rt::Args& a) {
    // The default is the field's value: a list of object identifiers, or one identifier.
    py::handle default_value = a[3];
    if (!default_value.is_none() && !PyUnicode_CheckExact(default_value.ptr()) &&
        !PyList_CheckExact(default_value.ptr()))
        rt::refuse_type("default", "str or list", default_value);
    return not_yet(a);
}
BRIVET_FORM_NOT_YET(geometry_multi_select_specific_validation)

}  // namespace brivet::parametrization::body
