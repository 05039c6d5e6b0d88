// Annotation objects for the definitions (built-in types are rt::builtins()):
// typing constructs taken from the module's own typing imports, forward
// references as text.
#pragma once

#include "state.hpp"

namespace brivet::tollan::ann {

// typing.<name> as the module bound it at load (Any, BinaryIO, ...).
inline py::object typing(const char* name) { return rt::global(rt::interned(name)); }
// typing.<name>[arg] and typing.<name>[a, b, ...].
inline py::object of(const char* name, py::handle arg) { return rt::subscript(rt::global(rt::interned(name)), {arg}); }
inline py::object of(const char* name, std::initializer_list<py::handle> args) {
    return rt::subscript(rt::global(rt::interned(name)), args);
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

}  // namespace brivet::tollan::ann

namespace brivet::tollan {

// Default values of the declared parameters.
inline py::object none() { return py::none(); }
inline py::object False() { return py::bool_(false); }
inline py::object True() { return py::bool_(true); }

}  // namespace brivet::tollan
