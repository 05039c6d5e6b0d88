// BooleanField, DateField and ColorField, with the date and colour codecs.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

py::object encode_date(py::handle value) { return rt::call_method(value, "isoformat"); }

py::dict encode_color(py::handle value) {
    py::dict encoded;
    put(encoded, "r", rt::getattr(value, "r"));
    put(encoded, "g", rt::getattr(value, "g"));
    put(encoded, "b", rt::getattr(value, "b"));
    return encoded;
}

}  // namespace

namespace body {

py::object boolean_field_init(const rt::Args& a) {
    using S = BooleanFieldInit;
    py::handle default_value = a[S::default_].is_none() ? py::handle(Py_False) : a[S::default_];
    init_field(a[S::self], a[S::ui_name], a[S::name], Py_None, Py_None, default_value, a[S::flex], a[S::visible],
               a[S::description]);
    return py::none();
}

py::object boolean_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self];
    py::dict element = field_element(self, a[SelfName::name]);
    put(element, "options", py::list());
    put_attributes(element, self, {{"default", "_default"}, {"flex", "_flex"}});
    put(element, "alwaysAvailable", py::bool_(false));
    return unevaluated(element);
}

py::object boolean_field_specific_validation(const rt::Args& a) {
    py::handle value = a[ValueCheck::value];
    if (PyBool_Check(value.ptr())) return py::none();
    rt::raise(PyExc_ValueError,
              rt::format_text("Value %S is not a boolean but %S", value.ptr(), class_of(value).ptr()));
}

py::object date_color_field_init(const rt::Args& a) {
    using S = DateColorFieldInit;
    init_field(a[S::self], a[S::ui_name], a[S::name], Py_None, Py_None, a[S::default_], a[S::flex], a[S::visible],
               a[S::description]);
    return py::none();
}

py::object date_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self];
    py::dict element = field_element(self, a[SelfName::name]);
    put(element, "prefix", py::none());
    put(element, "suffix", py::none());
    put(element, "options", py::list());
    py::object default_value = rt::getattr(self, "_default");
    put(element, "default", default_value.is_none() ? py::none() : encode_date(default_value));
    put(element, "flex", rt::getattr(self, "_flex"));
    return unevaluated(element);
}

py::object color_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self];
    py::dict element = field_element(self, a[SelfName::name]);
    py::object default_value = rt::getattr(self, "_default");
    put(element, "default", default_value.is_none() ? py::object(py::none()) : py::object(encode_color(default_value)));
    put(element, "flex", rt::getattr(self, "_flex"));
    return unevaluated(element);
}

py::object date_field_serialize_param(const rt::Args& a) { return encode_date(a[Encode::value]); }

// The date at "%Y-%m-%d"; None for None and for text of another form.
py::object date_field_deserialize_param(const rt::Args& a) {
    py::handle value = a[Decode::value];
    if (value.is_none()) return py::none();
    py::object parse = rt::getattr(rt::getattr(global("datetime"), "datetime"), "strptime");
    PyObject* parsed = PyObject_CallFunctionObjArgs(parse.ptr(), value.ptr(), global("_DATE_FORMAT").ptr(), nullptr);
    if (!parsed) {
        if (!PyErr_ExceptionMatches(PyExc_ValueError)) rt::throw_current();
        PyErr_Clear();
        return py::none();
    }
    return rt::call_method(rt::steal(parsed), "date");
}

py::object color_field_serialize_param(const rt::Args& a) { return encode_color(a[Encode::value]); }

// A Color from a plain dict with exactly the keys "r", "g" and "b"; None for anything else.
py::object color_field_deserialize_param(const rt::Args& a) {
    py::handle value = a[Decode::value];
    if (!PyDict_CheckExact(value.ptr()) || PyDict_GET_SIZE(value.ptr()) != 3) return py::none();
    // Each channel is held as soon as it is found: looking up the next one may
    // run app code (the __eq__ of a key) that changes the dict.
    py::object channels[3];
    const char* names[3] = {"r", "g", "b"};
    for (int i = 0; i < 3; ++i) {
        PyObject* found = PyDict_GetItemWithError(value.ptr(), rt::interned(names[i]).ptr());
        if (!found) {
            if (PyErr_Occurred()) rt::throw_current();
            return py::none();
        }
        channels[i] = rt::borrow(found);
    }
    try {
        return rt::call(state().Color, {channels[0], channels[1], channels[2]});
    } catch (py::error_already_set& e) {
        only_exceptions(e);
        return py::none();
    }
}

}  // namespace body

}  // namespace brivet::parametrization
