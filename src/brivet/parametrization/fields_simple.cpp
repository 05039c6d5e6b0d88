// BooleanField, DateField and ColorField, with the date and colour codecs.
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// Produces the value's ISO text through its own `isoformat`, both for the element default and for
// serialised params.
py::object encode_date(py::handle value) { return rt::call_method(value, "isoformat"_n); }

// The encoded colour is a new dict with exactly the keys r, g and b, read from the value's
// attributes. It is the shape `color_field_deserialize_param` accepts back.
py::dict encode_color(py::handle value) {
    py::dict encoded;
    put(encoded, "r"_n, rt::getattr(value, "r"_n));
    put(encoded, "g"_n, rt::getattr(value, "g"_n));
    put(encoded, "b"_n, rt::getattr(value, "b"_n));
    return encoded;
}

BRIVET_SLOTS(BooleanFieldInit, self, ui_name, name, default_, visible, flex, always_available, description);
// A None default becomes False, so a new BooleanField always starts with a bool. Prefix and suffix
// are always None.
py::object boolean_field_init(rt::Slots<BooleanFieldInit> a) {
    py::handle default_value =
        a[BooleanFieldInit::default_].is_none() ? py::handle(Py_False) : a[BooleanFieldInit::default_];
    init_field(a[BooleanFieldInit::self], a[BooleanFieldInit::ui_name], a[BooleanFieldInit::name], Py_None, Py_None,
               default_value, a[BooleanFieldInit::flex], a[BooleanFieldInit::visible],
               a[BooleanFieldInit::description]);
    return py::none();
}

// `alwaysAvailable` is always written as false, whatever was passed to the constructor.
py::object boolean_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = field_element(self, a[SelfName::name]);
    put(element, "options"_n, py::list());
    put_attributes(element, self, {{"default"_n, "_default"_n}, {"flex"_n, "_flex"_n}});
    put(element, "alwaysAvailable"_n, py::bool_(false));
    return unevaluated(element);
}

// `PyBool_Check` accepts only True and False, so the ints 0 and 1 are rejected with a ValueError.
py::object boolean_field_specific_validation(rt::Slots<ValueCheck> a) {
    py::handle value = a[ValueCheck::value];
    if (PyBool_Check(value.ptr())) return py::none();
    rt::raise(PyExc_ValueError,
              rt::format_text("Value %S is not a boolean but %S", value.ptr(), class_of(value).ptr()));
}

BRIVET_SLOTS(DateColorFieldInit, self, ui_name, name, default_, flex, visible, description);
// Shared by ColorField and DateField, whose constructors take the same parameters in the same
// order, with no prefix or suffix.
py::object date_color_field_init(rt::Slots<DateColorFieldInit> a) {
    init_field(a[DateColorFieldInit::self], a[DateColorFieldInit::ui_name], a[DateColorFieldInit::name], Py_None,
               Py_None, a[DateColorFieldInit::default_], a[DateColorFieldInit::flex], a[DateColorFieldInit::visible],
               a[DateColorFieldInit::description]);
    return py::none();
}

// Prefix and suffix are written as None explicitly. The default is sent as ISO text rather than a
// date object.
py::object date_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = field_element(self, a[SelfName::name]);
    put(element, "prefix"_n, py::none());
    put(element, "suffix"_n, py::none());
    put(element, "options"_n, py::list());
    py::object default_value = rt::getattr(self, "_default"_n);
    put(element, "default"_n, default_value.is_none() ? py::none() : encode_date(default_value));
    put(element, "flex"_n, rt::getattr(self, "_flex"_n));
    return unevaluated(element);
}

// The default is sent as the r/g/b dict from `encode_color`, or None when there is none.
py::object color_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = field_element(self, a[SelfName::name]);
    py::object default_value = rt::getattr(self, "_default"_n);
    put(element, "default"_n,
        default_value.is_none() ? py::object(py::none()) : py::object(encode_color(default_value)));
    put(element, "flex"_n, rt::getattr(self, "_flex"_n));
    return unevaluated(element);
}

py::object date_field_serialize_param(rt::Slots<Encode> a) { return encode_date(a[Encode::value]); }

// The date at "%Y-%m-%d"; None for None and for text of another form.
py::object date_field_deserialize_param(rt::Slots<Decode> a) {
    py::handle value = a[Decode::value];
    if (value.is_none()) return py::none();
    // The format comes from the module global `_DATE_FORMAT`, and the parsed datetime is reduced
    // to its date part below.
    py::object parse = rt::getattr(rt::getattr(rt::global("datetime"_n), "datetime"), "strptime");
    PyObject* parsed =
        PyObject_CallFunctionObjArgs(parse.ptr(), value.ptr(), rt::global("_DATE_FORMAT"_n).ptr(), nullptr);
    // Only a ValueError, such as text in another format, is cleared and turned into None.
    if (!parsed) {
        rt::clear_expected({PyExc_ValueError});
        return py::none();
    }
    return rt::call_method(rt::steal(parsed), "date"_n);
}

py::object color_field_serialize_param(rt::Slots<Encode> a) { return encode_color(a[Encode::value]); }

// A Color from a plain dict with exactly the keys "r", "g" and "b"; None for anything else.
py::object color_field_deserialize_param(rt::Slots<Decode> a) {
    py::handle value = a[Decode::value];
    // Only an exact dict of size 3 is considered. For example, {"r": 1, "g": 2, "x": 3} passes the
    // size test but returns None once "b" is not found. An error raised during a lookup is
    // rethrown rather than turned into None.
    if (!PyDict_CheckExact(value.ptr()) || PyDict_GET_SIZE(value.ptr()) != 3) return py::none();
    // Each channel is held as soon as it is found: looking up the next one may
    // run app code (the __eq__ of a key) that changes the dict.
    py::object channels[3];
    py::handle names[3] = {"r"_n, "g"_n, "b"_n};
    for (int i = 0; i < 3; ++i) {
        PyObject* found = PyDict_GetItemWithError(value.ptr(), names[i].ptr());
        if (!found) {
            if (PyErr_Occurred()) rt::throw_current();
            return py::none();
        }
        channels[i] = rt::borrow(found);
    }
    py::object color = py::none();
    // Any Exception raised by the Color constructor, such as a channel it rejects, leaves the
    // result None.
    rt::suppress({PyExc_Exception}, [&] { color = rt::call(state().Color, {channels[0], channels[1], channels[2]}); });
    return color;
}

const char* const kColorFieldInit =
    "::version(v14.0.0)\n\n"
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param flex: see Field.\n"
    ":param visible: see Field.\n:param description: see Field.\n\n"
    "Data: Color, None when empty.";

const char* const kDateFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param flex: see Field.\n"
    ":param visible: see Field.\n:param description: see Field.\n\n"
    "Data: datetime.date, None when empty.";

const char* const kBooleanFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param flex: see Field.\n:param always_available: deprecated.\n:param description: see Field.\n\n"
    "Data: False or True.";

}  // namespace

void define_color_and_date_fields(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    py::object color = m.get("Color");
    py::object date = s.date;

    rt::def_class(m, "ColorField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("color"));
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), kw("default", color, Py_None), kw("flex", b.int_, Py_None),
                  kw("visible", t.visible, Py_True), str_kw("description", Py_None)},
                 date_color_field_init)
            .doc(kColorFieldInit);
        // No value check beyond the shared validation: `returns_none` is the specific validation.
        c.method("_specific_validation", validation(false), returns_none).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, color_field_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), generate_by_default).returns(b.dict);
        c.static_method("_serialize_param", {arg("value", color)}, color_field_serialize_param)
            .returns(rt::subscript(t.Dict, {b.str, b.int_}));
        c.static_method("_deserialize_param", decoding(), color_field_deserialize_param)
            .returns(rt::subscript(t.Optional, {color}));
    });

    rt::def_class(m, "DateField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("date"));
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), kw("default", date, Py_None), kw("flex", b.int_, Py_None),
                  kw("visible", t.visible, Py_True), str_kw("description", Py_None)},
                 date_color_field_init)
            .doc(kDateFieldInit);
        c.method("_specific_validation", validation(false), returns_none).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, date_field_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), generate_by_default).returns(b.dict);
        c.static_method("_serialize_param", {arg("value", date)}, date_field_serialize_param).returns(b.str);
        c.static_method("_deserialize_param", decoding(), date_field_deserialize_param)
            .returns(rt::subscript(t.Optional, {date}));
    });
}

void define_boolean_field(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();

    // `argument_index` 6 is the position of `always_available` in `__init__`, counting self as 0:
    // self, ui_name, name, default, visible, flex, always_available.
    py::object removed = m.get("_removed_argument_deprecation");
    rt::def_class(m, "BooleanField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("toggle"));
        py::object decorator = removed("always_available", py::arg("argument_index") = 6, py::arg("upgrade_id") = 88);
        c.method(
             "__init__",
             {str("ui_name"), str("name", Py_None), kw("default", b.bool_, Py_None), kw("visible", t.visible, Py_True),
              kw("flex", b.int_, Py_None), kw("always_available", b.bool_, Py_False), str_kw("description", Py_None)},
             boolean_field_init)
            .doc(kBooleanFieldInit)
            .decorate(decorator);
        c.method("_specific_validation", validation(true), boolean_field_specific_validation).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, boolean_field_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), generate_by_default).returns(t.generated);
    });
    // ToggleButton is the same class under a second name.
    m.alias("ToggleButton", "BooleanField");
}

}  // namespace brivet::parametrization
