// The geometry-selection fields.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization::body {

namespace {

// _GeometryField.__init__: the Field settings and the connected view.
void init_geometry_field(const rt::Args& a) {
    // Slots: self, ui_name, name, default, visible, flex, description, view, ...
    init_field(a[0], a[1], a[2], py::none(), py::none(), a[3], a[5], a[4], a[6]);
    if (PyObject_SetAttr(a[0].ptr(), rt::interned("_view").ptr(), a[7].ptr()) < 0) rt::throw_current();
}

}  // namespace

py::object geometry_field_init(const rt::Args& a) {
    init_geometry_field(a);
    return py::none();
}

BRIVET_FORM_NOT_YET(geometry_field_generate_entity_type)
BRIVET_FORM_NOT_YET(geometry_field_specific_validation)
BRIVET_FORM_NOT_YET(geometry_multi_select_generate_entity_type)

// Slots: self, ui_name, name, default, visible, flex, description, view, min_select, max_select.
py::object geometry_multi_select_init(const rt::Args& a) {
    // The default is the field's value: a list of object identifiers (stored
    // as it is), or one identifier.
    py::handle default_value = a[3];
    if (!default_value.is_none() && !PyUnicode_CheckExact(default_value.ptr()) &&
        !PyList_CheckExact(default_value.ptr()))
        rt::refuse_type("default", "str or list", default_value);
    init_geometry_field(a);
    py::handle min_select = a[8], max_select = a[9];
    if (rt::compare(min_select, py::int_(1), Py_LT)) rt::raise(PyExc_ValueError, "min_select must be >= 1");
    if (PyObject_SetAttr(a[0].ptr(), rt::interned("_min_select").ptr(), min_select.ptr()) < 0) rt::throw_current();
    if (!max_select.is_none() && rt::compare(max_select, min_select, Py_LT))
        rt::raise(PyExc_ValueError, "max_select must be >= min_select");
    if (PyObject_SetAttr(a[0].ptr(), rt::interned("_max_select").ptr(), max_select.ptr()) < 0) rt::throw_current();
    return py::none();
}

BRIVET_FORM_NOT_YET(geometry_multi_select_specific_validation)

}  // namespace brivet::parametrization::body
