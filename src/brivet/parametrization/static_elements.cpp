// The static elements Text, Image and LineBreak, and the HiddenField.
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// The first keys of the description of Text and Image: "type", "flex",
// "visible" (None) and "parametrization_path".
py::dict shown_element(py::handle self, py::handle name) {
    // The key order of the description follows the order of the puts: type, flex, visible,
    // parametrization_path, then whatever the caller adds.
    py::dict element;
    put_attributes(element, self, {{"type"_n, "_type"_n}, {"flex"_n, "_flex"_n}});
    put(element, "visible"_n, py::none());
    put(element, "parametrization_path"_n, name);
    return element;
}

BRIVET_SLOTS(TextInit, self, value, visible, flex);
py::object text_init(rt::Slots<TextInit> a) {
    py::handle self = a[TextInit::self], value = a[TextInit::value];
    Py_ssize_t n = rt::length(value);
    // Values of up to 20 characters are shown whole; longer ones keep their first 20 characters
    // plus "...". For example, a 25-character value gives the label "Text ('<first 20>...')".
    py::object summary = n <= 20 ? py::reinterpret_borrow<py::object>(value)
                                 : concat({rt::steal(PySequence_GetSlice(value.ptr(), 0, 20)), "..."_n});
    py::object label = concat({"Text ('"_n, summary, "')"_n});
    // init_field runs before the length check so that the error message can name the field by its
    // label; on failure _value is never set.
    init_field(self, label, Py_None, Py_None, Py_None, Py_None, a[TextInit::flex], a[TextInit::visible], Py_None);
    // A nonzero result means the value is longer than 1800 characters, and it is passed on as the
    // count shown in the ValueError message.
    if (Py_ssize_t beyond = rt::length_beyond(value, 1800)) too_many_characters(beyond, 1800, "value", "field", label);
    rt::setattr(self, "_value"_n, value);
    return py::none();
}

py::object text_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = shown_element(self, a[SelfName::name]);
    // The value is copied from the _value attribute that text_init sets, so __init__ must have run
    // first.
    put(element, "value"_n, rt::getattr(self, "_value"_n));
    // Text has nothing to evaluate, so its description always carries an empty list of callback
    // exceptions.
    put(element, "callback_exceptions"_n, py::list());
    return element;
}

BRIVET_SLOTS(ImageInit, self, path, align, caption, flex, max_width, visible);
py::object image_init(rt::Slots<ImageInit> a) {
    py::handle self = a[ImageInit::self], path = a[ImageInit::path], caption = a[ImageInit::caption];
    // The label uses str(path), so a path "logo.png" gives "Image ('logo.png')".
    py::object label = concat({"Image ('"_n, rt::str(path), "')"_n});
    init_field(self, label, Py_None, Py_None, Py_None, Py_None, a[ImageInit::flex], a[ImageInit::visible], Py_None);
    // A caption of None skips the 200-character check; any other caption is measured.
    if (!caption.is_none())
        if (Py_ssize_t n = rt::length_beyond(caption, 200)) too_many_characters(n, 200, "caption", "field", label);
    // The attributes are stored only after the caption passes its check, and
    // image_generate_entity_type reads them back under the same names.
    rt::setattr(self, "_path"_n, path);
    rt::setattr(self, "_align"_n, a[ImageInit::align]);
    rt::setattr(self, "_caption"_n, caption);
    rt::setattr(self, "_max_width"_n, a[ImageInit::max_width]);
    return py::none();
}

py::object image_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = shown_element(self, a[SelfName::name]);
    put(element, "callback_exceptions"_n, py::list());
    // These four keys come after the shared keys and callback_exceptions, in the order listed.
    put_attributes(
        element, self,
        {{"path"_n, "_path"_n}, {"align"_n, "_align"_n}, {"caption"_n, "_caption"_n}, {"max_width"_n, "_max_width"_n}});
    return element;
}

// A line break's description holds only its type: no name, path, visibility or callback
// exceptions.
py::object line_break_generate_entity_type(rt::Slots<SelfName> a) {
    py::dict element;
    put(element, "type"_n, rt::getattr(a[SelfName::self], "_type"_n));
    return element;
}

// The generation of an element whose description holds nothing to evaluate.
py::object generate_unevaluated(rt::Slots<Generate> a) {
    py::dict result;
    // The method is looked up on self by name, so a subclass override of _generate_entity_type is
    // the one called.
    put(result, "parametrization"_n,
        rt::call_method(a[Generate::self], "_generate_entity_type"_n, {a[Generate::name]}));
    // This top-level list is separate from any callback_exceptions key inside the description, and
    // here it is always empty.
    put(result, "callback_exceptions"_n, py::list());
    return result;
}

BRIVET_SLOTS(HiddenFieldInit, self, ui_name, name);
py::object hidden_field_init(rt::Slots<HiddenFieldInit> a) {
    // The name is stored as given, including None; own_name_or later treats any falsy name as
    // absent.
    rt::setattr(a[HiddenFieldInit::self], "_ui_name"_n, a[HiddenFieldInit::ui_name]);
    rt::setattr(a[HiddenFieldInit::self], "_name"_n, a[HiddenFieldInit::name]);
    return py::none();
}

py::object hidden_field_validate(rt::Slots<Validate> a) {
    py::handle valid_params = a[Validate::valid_params];
    // The field's own _name wins when truthy; otherwise the path passed in is used as the key.
    py::object key = own_name_or(a[Validate::self], a[Validate::name]);
    add_key(valid_params, key, get_key(a[Validate::params], key));
    // The same dict that came in is returned with a new reference, so the caller's valid_params is
    // extended in place.
    return py::reinterpret_borrow<py::object>(valid_params);
}

py::object hidden_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self], name = a[SelfName::name];
    py::dict element;
    // name may be the field's own _name, while parametrization_path always keeps the path it was
    // generated under.
    put(element, "name"_n, own_name_or(self, name));
    put(element, "parametrization_path"_n, name);
    put_attributes(element, self, {{"type"_n, "_type"_n}, {"ui_name"_n, "_ui_name"_n}});
    return element;
}

const char* const kLineBreakInit =
    "Forces the next input field onto a new row of the editor, for a cleaner layout; place it between two fields "
    "as an attribute of its own.";

const char* const kTextInit =
    "Field that can be used to display a static text (max. 1800 characters). It is not included in the parameter "
    "set.\n\n"
    "Changed in v13.3.0: character limit has been increased from 500 to 1800.\n\n"
    ":param value: the text to show.\n:param visible: see Field.\n:param flex: see Field.";

const char* const kImageInit =
    "::version(v14.3.0)\n\n"
    "Field that can be used to display a static image.\n\n"
    ":param path: path of the image relative to the app's assets directory; path traversal is not allowed.\n"
    ":param align: alignment of the image, 'left', 'center' or 'right'.\n"
    ":param caption: caption of the image (max. 200 characters).\n"
    ":param flex: width of the image as a percentage of the parametrization component.\n"
    ":param max_width: maximum width of the image in pixels, so that it does not end up pixelated.\n"
    ":param visible: can be used when the visibility depends on other input fields.";

const char* const kHiddenField =
    "The purpose of a HiddenField is to store data in the parameter set of the form without showing it in the "
    "editor.\n\n"
    ".. warning:: Do not store large amounts of data in a HiddenField: it makes the app slow and possibly "
    "unstable.";

const char* const kHiddenFieldInit =
    ":param ui_name: user-defined name of the field.\n"
    ":param name: the position of the parameter in the stored parameter set.";

const char* const kHiddenFieldValidate =
    "A hidden field is always added to the valid parameters and may hold any type of value.\n\n"
    ":param name: location of the field in the parameter set, replaced by the field's own `name` when one was "
    "given.\n"
    ":returns: the valid parameter set extended with the hidden field's value.";

}  // namespace

void define_line_break(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();

    // LineBreak has no base class, and both its __init__ and _validate do nothing and return None.
    s.LineBreak = rt::def_class(m, "LineBreak", {}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("lineBreak"));
        c.method("__init__", {}, returns_none).returns(py::none()).doc(kLineBreakInit);
        c.method("_validate", {arg("value", t.any)}, returns_none).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, line_break_generate_entity_type).returns(b.dict);
        // generate_unevaluated reaches line_break_generate_entity_type through the
        // _generate_entity_type method registered just above.
        c.method("_generate", generation(true), generate_unevaluated).returns(t.generated);
    });
}

void define_static_elements(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();

    // Text and Image derive from Field, whereas LineBreak and HiddenField have no base class.
    s.Text = rt::def_class(m, "Text", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("text_output"));
        // Defaults: visible is True and flex is 100; both are keyword-only.
        c.method("__init__", {str("value"), kw("visible", t.visible, Py_True), kw("flex", b.int_, py::int_(100))},
                 text_init)
            .doc(kTextInit);
        // validation(false) makes params required, and the check itself does nothing.
        c.method("_specific_validation", validation(false), returns_none).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, text_generate_entity_type).returns(t.generated);
        c.method("_generate", generation(true), generate_by_default).returns(t.generated);
    });

    // The annotation is Literal['left', 'center', 'right'], built from the module's own Literal
    // and matching the default 'center' below.
    py::object align = rt::subscript(m.get("Literal"), {py::str("left"), py::str("center"), py::str("right")});
    s.Image = rt::def_class(m, "Image", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("image_output"));
        c.method(
             "__init__",
             {str("path"), kw("align", align, py::str("center")), str_kw("caption", Py_None),
              kw("flex", b.int_, py::int_(100)), kw("max_width", b.int_, Py_None), kw("visible", t.visible, Py_True)},
             image_init)
            .doc(kImageInit);
        c.method("_specific_validation", validation(false), returns_none).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, image_generate_entity_type).returns(t.generated);
        c.method("_generate", generation(true), generate_by_default).returns(t.generated);
    });

    // HiddenField is given kHiddenField as its class docstring; the other classes here pass
    // nullptr.
    s.HiddenField = rt::def_class(m, "HiddenField", {}, kHiddenField, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("hidden"));
        c.method("__init__", {str("ui_name"), str("name", Py_None)}, hidden_field_init).doc(kHiddenFieldInit);
        // The params argument is positional and annotated Union[dict, Munch], and valid_params is
        // annotated dict.
        c.method("_validate", {str("name"), arg("params", t.params), arg("valid_params", b.dict).as_dict()},
                 hidden_field_validate)
            .returns(b.dict)
            .doc(kHiddenFieldValidate);
        c.method("_generate_entity_type", {str("name")}, hidden_field_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), generate_unevaluated).returns(t.generated);
    });
}

}  // namespace brivet::parametrization
