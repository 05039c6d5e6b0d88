// TextField and TextAreaField: single-line and multi-line text inputs.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

py::object or_empty_text(py::handle value) {
    return value.is_none() ? py::object(py::str("")) : py::reinterpret_borrow<py::object>(value);
}

// "<class name> value {value} is not a string but {type}" for a value that is no text.
void check_text(py::handle value, const char* class_name) {
    if (PyUnicode_Check(value.ptr())) return;
    PyErr_Format(PyExc_ValueError, "%s value %S is not a string but %S", class_name, value.ptr(),
                 class_of(value).ptr());
    rt::throw_current();
}

}  // namespace

namespace body {

// Slots: self, ui_name, name, prefix, suffix, default, visible, flex, description.
py::object text_field_init(const rt::Args& a) {
    init_field(a[0], a[1], a[2], a[3], a[4], or_empty_text(a[5]), a[7], a[6], a[8]);
    return py::none();
}

py::object text_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[0], name = a[1];
    py::dict element = field_element(self, name);
    put(element, "prefix", attribute(self, "_prefix"));
    put(element, "suffix", attribute(self, "_suffix"));
    put(element, "options", py::list());
    put(element, "default", attribute(self, "_default"));
    put(element, "flex", attribute(self, "_flex"));
    put(element, "visible", py::none());
    put(element, "callback_exceptions", py::list());
    return element;
}

py::object text_field_specific_validation(const rt::Args& a) {
    check_text(a[1], "TextField");
    return py::none();
}

// Slots: self, ui_name, name, default, visible, flex, description.
py::object text_area_field_init(const rt::Args& a) {
    py::handle visible = a[4].is_none() ? py::handle(Py_True) : a[4];
    init_field(a[0], a[1], a[2], Py_None, Py_None, or_empty_text(a[3]), a[5], visible, a[6]);
    return py::none();
}

py::object text_area_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[0], name = a[1];
    py::dict element = field_element(self, name);
    put(element, "default", attribute(self, "_default"));
    put(element, "flex", attribute(self, "_flex"));
    put(element, "visible", py::none());
    put(element, "callback_exceptions", py::list());
    return element;
}

py::object text_area_field_specific_validation(const rt::Args& a) {
    check_text(a[1], "TextAreaField");
    return py::none();
}

}  // namespace body

}  // namespace brivet::parametrization
