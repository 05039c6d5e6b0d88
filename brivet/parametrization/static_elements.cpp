// The static elements Text, Image and LineBreak, and the HiddenField.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace body {

// Slots: self, value, visible, flex.
py::object text_init(const rt::Args& a) {
    py::handle self = a[0], value = a[1];
    Py_ssize_t n = rt::length(value);
    // The label quotes at most the first 20 characters. For example, a 25-character value shows
    // its first 20 followed by "...".
    py::object summary = n <= 20 ? py::reinterpret_borrow<py::object>(value)
                                 : concat({rt::steal(PySequence_GetSlice(value.ptr(), 0, 20)), rt::interned("...")});
    py::object label = concat({rt::interned("Text ('"), summary, rt::interned("')")});
    // The flex (a[3]) and visible (a[2]) settings go into init_field's flex and visible slots;
    // every other field setting is None.
    init_field(self, label, Py_None, Py_None, Py_None, Py_None, a[3], a[2], Py_None);
    // The length check runs after init_field, so the label it reports has already been built. The
    // limit for the value is 1800.
    check_length(value, 1800, "value", "field", label);
    set_attribute(self, "_value", value);
    return py::none();
}

py::object text_generate_entity_type(const rt::Args& a) {
    py::handle self = a[0];
    py::dict element;
    put(element, "type", attribute(self, "_type"));
    put(element, "flex", attribute(self, "_flex"));
    put(element, "visible", py::none());
    put(element, "parametrization_path", a[1]);
    put(element, "value", attribute(self, "_value"));
    put(element, "callback_exceptions", py::list());
    return element;
}

// Slots: self, path, align, caption, flex, max_width, visible.
py::object image_init(const rt::Args& a) {
    py::handle self = a[0], path = a[1];
    // The label is built from str(path) and serves both as the field label and in the caption
    // length error.
    py::object label = concat({rt::interned("Image ('"), rt::str(path), rt::interned("')")});
    init_field(self, label, Py_None, Py_None, Py_None, Py_None, a[4], a[6], Py_None);
    check_length(a[3], 200, "caption", "field", label);
    set_attribute(self, "_path", path);
    set_attribute(self, "_align", a[2]);
    set_attribute(self, "_caption", a[3]);
    set_attribute(self, "_max_width", a[5]);
    return py::none();
}

py::object image_generate_entity_type(const rt::Args& a) {
    py::handle self = a[0];
    py::dict element;
    put(element, "type", attribute(self, "_type"));
    put(element, "flex", attribute(self, "_flex"));
    put(element, "visible", py::none());
    put(element, "parametrization_path", a[1]);
    put(element, "callback_exceptions", py::list());
    put(element, "path", attribute(self, "_path"));
    put(element, "align", attribute(self, "_align"));
    put(element, "caption", attribute(self, "_caption"));
    put(element, "max_width", attribute(self, "_max_width"));
    return element;
}

// A line break's description carries only its type.
py::object line_break_generate_entity_type(const rt::Args& a) {
    py::dict element;
    put(element, "type", attribute(a[0], "_type"));
    return element;
}

// Wraps `_generate_entity_type` in a generation result with an empty exception list. HiddenField
// reuses this function as its own generate.
py::object line_break_generate(const rt::Args& a) {
    py::dict result;
    put(result, "parametrization", rt::call_method(a[0], "_generate_entity_type", {a[1]}));
    put(result, "callback_exceptions", py::list());
    return result;
}

// Slots: self, ui_name, name.
py::object hidden_field_init(const rt::Args& a) {
    // Only the ui name and own name are stored. init_field is not called, so no visibility or flex
    // is set.
    set_attribute(a[0], "_ui_name", a[1]);
    set_attribute(a[0], "_name", a[2]);
    return py::none();
}

// Slots: self, name, params, valid_params.
py::object hidden_field_validate(const rt::Args& a) {
    // The key from own_name_or is used both to read params and to write valid_params. There is no
    // visibility check, so the value is copied on every call.
    py::object key = own_name_or(a[0], a[1]);
    add_key(a[3], key, get_key(a[2], key));
    return py::reinterpret_borrow<py::object>(a[3]);
}

py::object hidden_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[0], name = a[1];
    py::dict element;
    // name may come from the field's own name, while parametrization_path keeps the name the field
    // was generated under.
    put(element, "name", own_name_or(self, name));
    put(element, "parametrization_path", name);
    put(element, "type", attribute(self, "_type"));
    put(element, "ui_name", attribute(self, "_ui_name"));
    return element;
}

py::object hidden_field_generate(const rt::Args& a) { return line_break_generate(a); }

}  // namespace body

}  // namespace brivet::parametrization
