// OptionListElement: one option of a selection field, with its own label and
// visibility.
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// Shared by _is_visible and _serialize: the stored visible setting and the parameter set go to
// get_valid_visible_evaluation with placeholder_context() as the context, so no job context is
// needed to compute an option's visibility.
py::object visibility(py::handle self, py::handle params) {
    return get_valid_visible_evaluation(rt::getattr(self, "_visible"_n), params, placeholder_context());
}

BRIVET_SLOTS(OptionListElementInit, self, value, label, visible);
py::object option_list_element_init(rt::Slots<OptionListElementInit> a) {
    py::handle self = a[OptionListElementInit::self], value = a[OptionListElementInit::value],
               label = a[OptionListElementInit::label];
    // Only equality with the empty string is tested here, so falsy values such as 0 or 0.0 still
    // pass on to the type check.
    if (rt::equal(value, ""_n)) rt::raise(PyExc_ValueError, "Empty string is not allowed as value.");
    // Exact type checks reject subclasses: True is a bool, not exactly an int, so value=True
    // raises TypeError, as does a str subclass instance.
    if (!PyLong_CheckExact(value.ptr()) && !PyFloat_CheckExact(value.ptr()) && !PyUnicode_CheckExact(value.ptr()))
        rt::raise(PyExc_TypeError,
                  "You are using an OptionListElement value which is not one of types 'int' | 'float' | 'str'.");
    rt::setattr(self, "_value"_n, value);
    // An explicit label is kept as given, even an empty string; only None falls back to
    // str(value), so value 2.5 gets label '2.5'.
    rt::setattr(self, "_label"_n,
                label.is_none() ? py::object(rt::str(value)) : py::reinterpret_borrow<py::object>(label));
    rt::setattr(self, "_visible"_n, a[OptionListElementInit::visible]);
    return py::none();
}

py::object option_list_element_label(rt::Self a) { return rt::getattr(a.self(), "_label"_n); }
py::object option_list_element_value(rt::Self a) { return rt::getattr(a.self(), "_value"_n); }

py::object option_list_element_is_visible(rt::Slots<SelfParams> a) {
    return visibility(a[SelfParams::self], a[SelfParams::params]);
}

py::object option_list_element_serialize(rt::Slots<SelfParams> a) {
    py::handle self = a[SelfParams::self], params = a[SelfParams::params];
    py::dict serialized;
    put(serialized, "label"_n, rt::getattr(self, "_label"_n));
    put(serialized, "value"_n, rt::getattr(self, "_value"_n));
    // For a plain OptionListElement, visibility is computed directly; for a subclass, its own
    // _is_visible is called so that an override decides the "visible" entry.
    bool own = Py_TYPE(self.ptr()) == reinterpret_cast<PyTypeObject*>(state().OptionListElement.ptr());
    put(serialized, "visible"_n, own ? visibility(self, params) : rt::call_method(self, "_is_visible"_n, {params}));
    return serialized;
}

const char* const kOptionListElementInit =
    ":param value: The identifier which is used to store and retrieve chosen option.\n"
    ":param label: The identifier which is shown to the user. If no label is specified, the value is cast to a "
    "string (value 'apple' gives label 'apple', value 33 gives label '33').\n"
    ":param visible: Determines whether option is visible. Will mostly be used with Constraint.";

}  // namespace

void define_option_list_element(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    // Annotation only; int values also pass the runtime check in __init__.
    py::object value = rt::subscript(t.Union, {b.float_, b.str});
    py::object visible = rt::subscript(t.Union, {b.bool_, s.BoolOperator, s.Lookup, s.FunctionLookup});
    py::object params = rt::subscript(t.Union, {t.munch, b.dict});

    s.OptionListElement = rt::def_class(m, "OptionListElement", {}, nullptr, [&](rt::ClassBody& c) {
        // label defaults to None (meaning derive it from value) and visible defaults to True.
        c.method("__init__", {arg("value", value), str("label", Py_None), arg("visible", visible, Py_True)},
                 option_list_element_init)
            .doc(kOptionListElementInit);
        c.property("label", option_list_element_label).returns(b.str);
        c.property("value", option_list_element_value).returns(value);
        c.method("_is_visible", {arg("params", params)}, option_list_element_is_visible)
            .returns(b.bool_)
            .doc("Returns the visibility of the option.");
        // The result has exactly the keys label, value and visible, with visible already evaluated
        // against params.
        c.method("_serialize", {arg("params", params)}, option_list_element_serialize)
            .returns(b.dict)
            .doc(" Convert option to a dictionary format which is used for communication with the frontend. ");
    });
}

}  // namespace brivet::parametrization
