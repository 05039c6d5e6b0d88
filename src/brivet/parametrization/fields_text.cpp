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
    rt::raise(PyExc_ValueError,
              rt::format_text("%s value %S is not a string but %S", class_name, value.ptr(), class_of(value).ptr()));
}

}  // namespace

namespace body {

py::object text_field_init(const rt::Args& a) {
    using S = TextFieldInit;
    init_field(a[S::self], a[S::ui_name], a[S::name], a[S::prefix], a[S::suffix], or_empty_text(a[S::default_]),
               a[S::flex], a[S::visible], a[S::description]);
    return py::none();
}

py::object text_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self];
    py::dict element = affixed_element(self, a[SelfName::name], py::list());
    put_attributes(element, self, {{"default", "_default"}, {"flex", "_flex"}});
    return unevaluated(element);
}

py::object text_field_specific_validation(const rt::Args& a) {
    check_text(a[ValueCheck::value], "TextField");
    return py::none();
}

py::object text_area_field_init(const rt::Args& a) {
    using S = TextAreaFieldInit;
    py::handle visible = a[S::visible].is_none() ? py::handle(Py_True) : a[S::visible];
    init_field(a[S::self], a[S::ui_name], a[S::name], Py_None, Py_None, or_empty_text(a[S::default_]), a[S::flex],
               visible, a[S::description]);
    return py::none();
}

py::object text_area_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self];
    py::dict element = field_element(self, a[SelfName::name]);
    put_attributes(element, self, {{"default", "_default"}, {"flex", "_flex"}});
    return unevaluated(element);
}

py::object text_area_field_specific_validation(const rt::Args& a) {
    check_text(a[ValueCheck::value], "TextAreaField");
    return py::none();
}

}  // namespace body

}  // namespace brivet::parametrization
