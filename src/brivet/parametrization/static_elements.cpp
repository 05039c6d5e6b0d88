// The static elements Text, Image and LineBreak, and the HiddenField.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

// The first keys of the description of Text and Image: "type", "flex",
// "visible" (None) and "parametrization_path".
py::dict shown_element(py::handle self, py::handle name) {
    py::dict element;
    put_attributes(element, self, {{"type", "_type"}, {"flex", "_flex"}});
    put(element, "visible", py::none());
    put(element, "parametrization_path", name);
    return element;
}

}  // namespace

namespace body {

py::object text_init(const rt::Args& a) {
    using S = TextInit;
    py::handle self = a[S::self], value = a[S::value];
    Py_ssize_t n = rt::length(value);
    py::object summary = n <= 20 ? py::reinterpret_borrow<py::object>(value)
                                 : concat({rt::steal(PySequence_GetSlice(value.ptr(), 0, 20)), rt::interned("...")});
    py::object label = concat({rt::interned("Text ('"), summary, rt::interned("')")});
    init_field(self, label, Py_None, Py_None, Py_None, Py_None, a[S::flex], a[S::visible], Py_None);
    if (Py_ssize_t beyond = rt::length_beyond(value, 1800)) too_many_characters(beyond, 1800, "value", "field", label);
    rt::setattr(self, "_value", value);
    return py::none();
}

py::object text_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self];
    py::dict element = shown_element(self, a[SelfName::name]);
    put(element, "value", rt::getattr(self, "_value"));
    put(element, "callback_exceptions", py::list());
    return element;
}

py::object image_init(const rt::Args& a) {
    using S = ImageInit;
    py::handle self = a[S::self], path = a[S::path], caption = a[S::caption];
    py::object label = concat({rt::interned("Image ('"), rt::str(path), rt::interned("')")});
    init_field(self, label, Py_None, Py_None, Py_None, Py_None, a[S::flex], a[S::visible], Py_None);
    if (!caption.is_none())
        if (Py_ssize_t n = rt::length_beyond(caption, 200)) too_many_characters(n, 200, "caption", "field", label);
    rt::setattr(self, "_path", path);
    rt::setattr(self, "_align", a[S::align]);
    rt::setattr(self, "_caption", caption);
    rt::setattr(self, "_max_width", a[S::max_width]);
    return py::none();
}

py::object image_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self];
    py::dict element = shown_element(self, a[SelfName::name]);
    put(element, "callback_exceptions", py::list());
    put_attributes(element, self,
                   {{"path", "_path"}, {"align", "_align"}, {"caption", "_caption"}, {"max_width", "_max_width"}});
    return element;
}

py::object line_break_generate_entity_type(const rt::Args& a) {
    py::dict element;
    put(element, "type", rt::getattr(a[SelfName::self], "_type"));
    return element;
}

// The generation of an element whose description holds nothing to evaluate.
py::object generate_unevaluated(const rt::Args& a) {
    py::dict result;
    put(result, "parametrization", rt::call_method(a[Generate::self], "_generate_entity_type", {a[Generate::name]}));
    put(result, "callback_exceptions", py::list());
    return result;
}

py::object hidden_field_init(const rt::Args& a) {
    using S = HiddenFieldInit;
    rt::setattr(a[S::self], "_ui_name", a[S::ui_name]);
    rt::setattr(a[S::self], "_name", a[S::name]);
    return py::none();
}

py::object hidden_field_validate(const rt::Args& a) {
    py::handle valid_params = a[Validate::valid_params];
    py::object key = own_name_or(a[Validate::self], a[Validate::name]);
    add_key(valid_params, key, get_key(a[Validate::params], key));
    return py::reinterpret_borrow<py::object>(valid_params);
}

py::object hidden_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self], name = a[SelfName::name];
    py::dict element;
    put(element, "name", own_name_or(self, name));
    put(element, "parametrization_path", name);
    put_attributes(element, self, {{"type", "_type"}, {"ui_name", "_ui_name"}});
    return element;
}

}  // namespace body

}  // namespace brivet::parametrization
