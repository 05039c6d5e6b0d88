// OptionListElement: one option of a selection field, with its own label and
// visibility.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

// Evaluates the stored `_visible` setting against params using placeholder_context() instead of a
// real entity context. is_visible uses it, and so does serialize when the object is exactly an
// OptionListElement.
py::object visibility(py::handle self, py::handle params) {
    return get_valid_visible_evaluation(attribute(self, "_visible"), params, placeholder_context());
}

}  // namespace

namespace body {

// Slots: self, value, label, visible.
py::object option_list_element_init(const rt::Args& a) {
    py::handle value = a[1], label = a[2];
    // The empty-string check runs before the type check, so "" raises ValueError even though it is
    // a str.
    if (rt::equal(value, rt::interned(""))) rt::raise(PyExc_ValueError, "Empty string is not allowed as value.");
    // These are exact-type checks, so subclasses of int, float or str are refused with TypeError.
    // That includes bool, because it is a subclass of int.
    if (!PyLong_CheckExact(value.ptr()) && !PyFloat_CheckExact(value.ptr()) && !PyUnicode_CheckExact(value.ptr()))
        rt::raise(PyExc_TypeError,
                  "You are using an OptionListElement value which is not one of types 'int' | 'float' | 'str'.");
    set_attribute(a[0], "_value", value);
    // A None label falls back to str(value); for example, value 3 gives label "3".
    set_attribute(a[0], "_label", label.is_none() ? py::object(rt::str(value)) : py::reinterpret_borrow<py::object>(label));
    set_attribute(a[0], "_visible", a[3]);
    return py::none();
}

py::object option_list_element_label(const rt::Args& a) { return attribute(a[0], "_label"); }
py::object option_list_element_value(const rt::Args& a) { return attribute(a[0], "_value"); }

py::object option_list_element_is_visible(const rt::Args& a) { return visibility(a[0], a[1]); }

py::object option_list_element_serialize(const rt::Args& a) {
    py::handle self = a[0], params = a[1];
    py::dict serialized;
    serialized["label"] = attribute(self, "_label");
    serialized["value"] = attribute(self, "_value");
    // An object that is exactly an OptionListElement is evaluated directly. A subclass goes
    // through its own `_is_visible` method, so an override of that method is honoured.
    bool own = Py_TYPE(self.ptr()) == reinterpret_cast<PyTypeObject*>(state().OptionListElement.ptr());
    serialized["visible"] = own ? visibility(self, params) : rt::call_method(self, "_is_visible", {params});
    return serialized;
}

}  // namespace body

}  // namespace brivet::parametrization
