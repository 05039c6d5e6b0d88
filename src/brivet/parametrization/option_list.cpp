// OptionListElement: one option of a selection field, with its own label and
// visibility.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

py::object visibility(py::handle self, py::handle params) {
    return get_valid_visible_evaluation(rt::getattr(self, "_visible"), params, placeholder_context());
}

}  // namespace

namespace body {

py::object option_list_element_init(const rt::Args& a) {
    using S = OptionListElementInit;
    py::handle self = a[S::self], value = a[S::value], label = a[S::label];
    if (rt::equal(value, rt::interned(""))) rt::raise(PyExc_ValueError, "Empty string is not allowed as value.");
    if (!PyLong_CheckExact(value.ptr()) && !PyFloat_CheckExact(value.ptr()) && !PyUnicode_CheckExact(value.ptr()))
        rt::raise(PyExc_TypeError,
                  "You are using an OptionListElement value which is not one of types 'int' | 'float' | 'str'.");
    rt::setattr(self, "_value", value);
    rt::setattr(self, "_label",
                label.is_none() ? py::object(rt::str(value)) : py::reinterpret_borrow<py::object>(label));
    rt::setattr(self, "_visible", a[S::visible]);
    return py::none();
}

py::object option_list_element_label(const rt::Args& a) { return rt::getattr(a[SelfOnly::self], "_label"); }
py::object option_list_element_value(const rt::Args& a) { return rt::getattr(a[SelfOnly::self], "_value"); }

py::object option_list_element_is_visible(const rt::Args& a) {
    return visibility(a[SelfParams::self], a[SelfParams::params]);
}

py::object option_list_element_serialize(const rt::Args& a) {
    py::handle self = a[SelfParams::self], params = a[SelfParams::params];
    py::dict serialized;
    put(serialized, "label", rt::getattr(self, "_label"));
    put(serialized, "value", rt::getattr(self, "_value"));
    bool own = Py_TYPE(self.ptr()) == reinterpret_cast<PyTypeObject*>(state().OptionListElement.ptr());
    put(serialized, "visible", own ? visibility(self, params) : rt::call_method(self, "_is_visible", {params}));
    return serialized;
}

}  // namespace body

}  // namespace brivet::parametrization
