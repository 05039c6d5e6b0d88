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

// The element of a geometry-selection field (its own `_generate_entity_type`).
py::dict geometry_element(py::handle self, py::handle name) {
    py::dict element = field_element(self, name);
    put(element, "default", attribute(self, "_default"));
    put(element, "flex", attribute(self, "_flex"));
    put(element, "view", attribute(self, "_view"));
    put(element, "visible", py::none());
    put(element, "callback_exceptions", py::list());
    return element;
}

// An object identifier is text; the message names the field's class.
void check_identifier(py::handle self, py::handle value) {
    if (PyUnicode_Check(value.ptr())) return;
    PyErr_Format(PyExc_ValueError, "%S value %S is not a string but %S", rt::getattr(class_of(self), "__name__").ptr(),
                 value.ptr(), class_of(value).ptr());
    rt::throw_current();
}

}  // namespace

py::object geometry_field_init(const rt::Args& a) {
    init_geometry_field(a);
    return py::none();
}

py::object geometry_field_generate_entity_type(const rt::Args& a) { return geometry_element(a[0], a[1]); }

// Slots: self, value, params.
py::object geometry_field_specific_validation(const rt::Args& a) {
    check_identifier(a[0], a[1]);
    return py::none();
}

py::object geometry_multi_select_generate_entity_type(const rt::Args& a) {
    py::dict element = geometry_element(a[0], a[1]);
    put(element, "min_select", attribute(a[0], "_min_select"));
    put(element, "max_select", attribute(a[0], "_max_select"));
    return element;
}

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

// Slots: self, value, params. The number of identifiers is the editor's to check.
py::object geometry_multi_select_specific_validation(const rt::Args& a) {
    py::handle self = a[0], value = a[1];
    if (!PyList_Check(value.ptr())) {
        PyErr_Format(PyExc_ValueError, "%S value %S is not a list but %S",
                     rt::getattr(class_of(self), "__name__").ptr(), value.ptr(),
                     class_of(value).ptr());
        rt::throw_current();
    }
    for (py::handle identifier : value) check_identifier(self, identifier);
    return py::none();
}

}  // namespace brivet::parametrization::body
