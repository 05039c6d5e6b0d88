// TextField and TextAreaField: single-line and multi-line text inputs.
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// Turns a default of None into the empty string, so the field's default is text when none is
// given. Any other value passes through unchanged, even one that is not text; it becomes an owned
// reference to the same object.
py::object or_empty_text(py::handle value) {
    return value.is_none() ? py::object(py::str("")) : py::reinterpret_borrow<py::object>(value);
}

// "<class name> value {value} is not a string but {type}" for a value that is no text.
void check_text(py::handle value, const char* class_name) {
    // PyUnicode_Check also accepts str subclasses. Anything else raises ValueError whose text
    // holds the owning class name, the value's str form and the value's class.
    if (PyUnicode_Check(value.ptr())) return;
    rt::raise(PyExc_ValueError,
              rt::format_text("%s value %S is not a string but %S", class_name, value.ptr(), class_of(value).ptr()));
}

// The slot names follow the parameter order declared for TextField.__init__ in define_text_field:
// ui_name, name, prefix, suffix, default, visible, flex, description.
BRIVET_SLOTS(TextFieldInit, self, ui_name, name, prefix, suffix, default_, visible, flex, description);
py::object text_field_init(rt::Slots<TextFieldInit> a) {
    // init_field takes flex before visible, the reverse of the slot order, so the arguments are
    // placed by init_field's order and not by slot order.
    init_field(a[TextFieldInit::self], a[TextFieldInit::ui_name], a[TextFieldInit::name], a[TextFieldInit::prefix],
               a[TextFieldInit::suffix], or_empty_text(a[TextFieldInit::default_]), a[TextFieldInit::flex],
               a[TextFieldInit::visible], a[TextFieldInit::description]);
    return py::none();
}

py::object text_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    // The one-line field builds its element through affixed_element, with an empty list as the
    // last argument; the text area uses field_element. Both then copy `_default` and `_flex` under
    // the keys "default" and "flex".
    py::dict element = affixed_element(self, a[SelfName::name], py::list());
    put_attributes(element, self, {{"default"_n, "_default"_n}, {"flex"_n, "_flex"_n}});
    return unevaluated(element);
}

py::object text_field_specific_validation(rt::Slots<ValueCheck> a) {
    // The literal class name goes into the error text, so a subclass still reports "TextField".
    check_text(a[ValueCheck::value], "TextField");
    return py::none();
}

BRIVET_SLOTS(TextAreaFieldInit, self, ui_name, name, default_, visible, flex, description);
py::object text_area_field_init(rt::Slots<TextAreaFieldInit> a) {
    // An explicit visible=None is replaced by True before init_field, so it acts like the default.
    // TextField passes its visible on unchanged.
    py::handle visible = a[TextAreaFieldInit::visible].is_none() ? py::handle(Py_True) : a[TextAreaFieldInit::visible];
    // A text area has no prefix or suffix, so None is passed for both.
    init_field(a[TextAreaFieldInit::self], a[TextAreaFieldInit::ui_name], a[TextAreaFieldInit::name], Py_None, Py_None,
               or_empty_text(a[TextAreaFieldInit::default_]), a[TextAreaFieldInit::flex], visible,
               a[TextAreaFieldInit::description]);
    return py::none();
}

py::object text_area_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = field_element(self, a[SelfName::name]);
    put_attributes(element, self, {{"default"_n, "_default"_n}, {"flex"_n, "_flex"_n}});
    return unevaluated(element);
}

py::object text_area_field_specific_validation(rt::Slots<ValueCheck> a) {
    check_text(a[ValueCheck::value], "TextAreaField");
    return py::none();
}

const char* const kTextFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param prefix: see Field.\n:param suffix: see Field.\n"
    ":param default: see Field.\n:param visible: see Field.\n:param flex: see Field.\n"
    ":param description: see Field.\n\n"
    "Data: string, the empty string when empty.";

const char* const kTextAreaField = " Multiple lines textual input. For one line use TextField. ";

const char* const kTextAreaFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param flex: see Field.\n:param description: see Field.\n\n"
    "Data: string, the empty string when empty.";

}  // namespace

void define_text_field(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();

    rt::def_class(m, "TextField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("text"));
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), str("prefix", Py_None), str_kw("suffix", Py_None),
                  str_kw("default", Py_None), kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None),
                  str_kw("description", Py_None)},
                 text_field_init)
            .doc(kTextFieldInit);
        // validation(true) declares value plus params defaulting to None, so the check can be
        // called with the value alone.
        c.method("_specific_validation", validation(true), text_field_specific_validation).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, text_field_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), generate_by_default).returns(t.generated);
    });
}

void define_text_area_field(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();

    // Unlike TextField, the created class is bound in the shared state as s.TextAreaField, where
    // other sources can reach it.
    s.TextAreaField = rt::def_class(m, "TextAreaField", {s.Field}, kTextAreaField, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("textarea"));
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), str("default", Py_None), arg("visible", t.visible, Py_True),
                  arg("flex", b.int_, py::int_(100)), str_kw("description", Py_None)},
                 text_area_field_init)
            .doc(kTextAreaFieldInit);
        c.method("_generate_entity_type", {str("name")}, text_area_field_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), generate_by_default).returns(t.generated);
        c.method("_specific_validation", validation(true), text_area_field_specific_validation).returns(py::none());
    });
    // The same class is also exposed under the name TextAreaInput.
    m.alias("TextAreaInput", "TextAreaField");
}

}  // namespace brivet::parametrization
