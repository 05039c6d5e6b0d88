// Argument checks, errors, warnings and loggers shared by every module.
#include "internal.hpp"

// This file emits the inline code of pybind11 that every module references
// (the error type's deleter and what()), defined only in pybind11.h.
#include <pybind11/pybind11.h>

#include <unordered_map>

namespace brivet::rt {

Param arg(std::string name) { return Param{std::move(name)}; }
Param arg(std::string name, py::object default_value) {
    Param p{std::move(name)};
    p.default_value = std::move(default_value);
    return p;
}
Param kwonly(std::string name) {
    Param p{std::move(name)};
    p.kind = ParamKind::KeywordOnly;
    return p;
}
Param kwonly(std::string name, py::object default_value) {
    Param p = kwonly(std::move(name));
    p.default_value = std::move(default_value);
    return p;
}
Param varargs(std::string name) {
    Param p{std::move(name)};
    p.kind = ParamKind::VarPositional;
    return p;
}
Param varkw(std::string name) {
    Param p{std::move(name)};
    p.kind = ParamKind::VarKeyword;
    return p;
}

[[noreturn]] void throw_current() { throw py::error_already_set(); }

[[noreturn]] void raise(py::handle type, const std::string& message) {
    PyErr_SetString(type.ptr(), message.c_str());
    throw_current();
}

[[noreturn]] void raise(py::handle exception) {
    if (PyExceptionInstance_Check(exception.ptr()))
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
    else
        PyErr_SetNone(exception.ptr());
    throw_current();
}

[[noreturn]] void raise_from(py::handle type, const std::string& message, py::handle cause) {
    py::object exception = type(message);
    PyException_SetCause(exception.ptr(), Py_NewRef(cause.ptr()));
    raise(exception);
}

void check_exact(py::handle value, py::handle expected, const char* arg_name) {
    if (value.is_none() || Py_TYPE(value.ptr()) == reinterpret_cast<PyTypeObject*>(expected.ptr())) return;
    PyErr_Format(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)", arg_name,
                 reinterpret_cast<PyTypeObject*>(expected.ptr())->tp_name, Py_TYPE(value.ptr())->tp_name);
    throw_current();
}

void check_str(py::handle value, const char* arg_name) {
    check_exact(value, reinterpret_cast<PyObject*>(&PyUnicode_Type), arg_name);
}

double to_double(py::handle value) {
    double d = PyFloat_AsDouble(value.ptr());
    if (d == -1.0 && PyErr_Occurred()) throw_current();
    return d;
}

py::float_ to_float(py::handle value) {
    if (PyFloat_CheckExact(value.ptr())) return py::reinterpret_borrow<py::float_>(value);
    return py::float_(to_double(value));
}

void warn(const std::string& message, py::handle category, int stacklevel) {
    // Looked up through the module each time, so a replaced warnings.warn is honoured.
    py::object function = import("warnings").attr("warn");
    if (!category && stacklevel == 1) function(message);
    else function(message, category ? category : py::handle(PyExc_UserWarning), stacklevel);
}

std::vector<py::object> import_from(py::handle globals, const char* name, std::initializer_list<const char*> names,
                                    int level) {
    py::list fromlist;
    for (const char* n : names) fromlist.append(n);
    PyObject* source = PyImport_ImportModuleLevel(name, globals.ptr(), nullptr, fromlist.ptr(), level);
    if (!source) throw_current();
    py::object module = py::reinterpret_steal<py::object>(source);
    std::vector<py::object> values;
    for (const char* n : names) {
        PyObject* value = PyObject_GetAttrString(source, n);
        if (!value) {
            PyErr_Clear();
            py::object source_name = py::getattr(module, "__name__", py::str(name));
            raise(PyExc_ImportError, "cannot import name '" + std::string(n) + "' from '" +
                                         std::string(py::str(source_name)) + "'");
        }
        values.emplace_back(py::reinterpret_steal<py::object>(value));
    }
    return values;
}

py::object import(const char* name) {
    PyObject* module = PyImport_ImportModule(name);
    if (!module) throw_current();
    return py::reinterpret_steal<py::object>(module);
}

py::object get_logger(const char* name) { return cached_import_attr("logging", "getLogger")(name); }

py::handle interned(const char* text) {
    // The strings live as long as the process; hot paths keep the handle in a static.
    static std::unordered_map<std::string, PyObject*> cache;
    auto it = cache.find(text);
    if (it != cache.end()) return it->second;
    PyObject* s = PyUnicode_InternFromString(text);
    if (!s) throw_current();
    cache.emplace(text, s);
    return s;
}

py::handle cached_import_attr(const char* module, const char* attr) {
    static std::unordered_map<std::string, PyObject*> cache;
    std::string key = std::string(module) + ":" + attr;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    py::object value = import(module).attr(attr);
    PyObject* kept = value.release().ptr();
    cache.emplace(std::move(key), kept);
    return kept;
}

}  // namespace brivet::rt
