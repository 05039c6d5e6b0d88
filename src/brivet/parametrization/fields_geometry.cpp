// The geometry-selection fields.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization::body {

namespace {

// _GeometryField.__init__: the Field settings and the connected view.
void init_geometry_field(py::handle self, py::handle ui_name, py::handle name, py::handle default_value,
                         py::handle visible, py::handle flex, py::handle description, py::handle view) {
    init_field(self, ui_name, name, Py_None, Py_None, default_value, flex, visible, description);
    rt::setattr(self, "_view", view);
}

// The element of a geometry-selection field (its own `_generate_entity_type`).
py::dict geometry_element(py::handle self, py::handle name) {
    py::dict element = field_element(self, name);
    put_attributes(element, self, {{"default", "_default"}, {"flex", "_flex"}, {"view", "_view"}});
    return unevaluated(element);
}

// ValueError "{class of self} value {value} is not a {kind} but {type}".
[[noreturn]] void refuse_value(py::handle self, py::handle value, const char* kind) {
    rt::raise(PyExc_ValueError, rt::format_text("%S value %S is not a %s but %S",
                                                rt::getattr(class_of(self), "__name__").ptr(), value.ptr(), kind,
                                                class_of(value).ptr()));
}

// An object identifier is text; the message names the field's class.
void check_identifier(py::handle self, py::handle value) {
    if (!PyUnicode_Check(value.ptr())) refuse_value(self, value, "string");
}

}  // namespace

py::object geometry_field_init(const rt::Args& a) {
    using S = GeometryFieldInit;
    init_geometry_field(a[S::self], a[S::ui_name], a[S::name], a[S::default_], a[S::visible], a[S::flex],
                        a[S::description], a[S::view]);
    return py::none();
}

py::object geometry_field_generate_entity_type(const rt::Args& a) {
    return geometry_element(a[SelfName::self], a[SelfName::name]);
}

py::object geometry_field_specific_validation(const rt::Args& a) {
    check_identifier(a[ValueCheck::self], a[ValueCheck::value]);
    return py::none();
}

py::object geometry_multi_select_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self];
    py::dict element = geometry_element(self, a[SelfName::name]);
    put_attributes(element, self, {{"min_select", "_min_select"}, {"max_select", "_max_select"}});
    return element;
}

py::object geometry_multi_select_init(const rt::Args& a) {
    using S = GeometryMultiSelectInit;
    py::handle self = a[S::self];
    // The default is the field's value: a list of object identifiers (stored
    // as it is), or one identifier.
    py::handle default_value = a[S::default_];
    if (!default_value.is_none() && !PyUnicode_CheckExact(default_value.ptr()) &&
        !PyList_CheckExact(default_value.ptr()))
        rt::refuse_type("default", "str or list", default_value);
    init_geometry_field(self, a[S::ui_name], a[S::name], default_value, a[S::visible], a[S::flex], a[S::description],
                        a[S::view]);
    set_selection_bounds(self, a[S::min_select], a[S::max_select]);
    return py::none();
}

// The number of identifiers is the editor's to check.
py::object geometry_multi_select_specific_validation(const rt::Args& a) {
    py::handle self = a[ValueCheck::self], value = a[ValueCheck::value];
    if (!PyList_Check(value.ptr())) refuse_value(self, value, "list");
    for (py::handle identifier : value) check_identifier(self, identifier);
    return py::none();
}

}  // namespace brivet::parametrization::body
