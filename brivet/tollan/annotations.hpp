// Annotation objects for the declarations: built-in types, typing constructs
// taken from the module's own typing imports, forward references as text.
#pragma once

#include "state.hpp"

namespace brivet::tollan::ann {

inline py::object type(PyTypeObject* t) { return py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(t)); }
inline py::object int_() { return type(&PyLong_Type); }
inline py::object str() { return type(&PyUnicode_Type); }
inline py::object bool_() { return type(&PyBool_Type); }
inline py::object dict() { return type(&PyDict_Type); }
inline py::object tuple() { return type(&PyTuple_Type); }

// typing.<name> as the module bound it at load (Any, BinaryIO, ...).
inline py::object typing(const char* name) { return global(name); }
// typing.<name>[arg] and typing.<name>[a, b, ...].
inline py::object of(const char* name, py::handle arg) {
    return global(name)[py::reinterpret_borrow<py::object>(arg)];
}
inline py::object of(const char* name, std::initializer_list<py::handle> args) {
    return rt::subscript(global(name), args);
}

// A parameter annotated with `annotation`.
inline rt::Param p(const char* name, py::object annotation) { return rt::arg(name).annot(std::move(annotation)); }
inline rt::Param p(const char* name, py::object annotation, py::object default_value) {
    return rt::arg(name, std::move(default_value)).annot(std::move(annotation));
}
inline rt::Param kw(const char* name, py::object annotation) { return rt::kwonly(name).annot(std::move(annotation)); }
inline rt::Param kw(const char* name, py::object annotation, py::object default_value) {
    return rt::kwonly(name, std::move(default_value)).annot(std::move(annotation));
}
// A forward reference, written as the class name.
inline py::object ref(const char* class_name) { return py::str(class_name); }

// Annotates the getter of the property `name` of `cls` with `returns`.
inline void returns_of(py::handle cls, const char* name, py::handle returns) {
    rt::getattr(rt::getattr(rt::getattr(cls, name), "fget"), "__annotations__")[rt::interned("return")] = returns;
}

}  // namespace brivet::tollan::ann

namespace brivet::tollan {

// Default values of the declared parameters.
inline py::object none() { return py::none(); }
inline py::object False() { return py::bool_(false); }
inline py::object True() { return py::bool_(true); }

}  // namespace brivet::tollan
