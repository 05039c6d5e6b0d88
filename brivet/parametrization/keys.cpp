// The dotted-key functions: read, replace and add a value at a dotted key of a
// nested parameter set.
#include <vector>

#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

// key.split("."): without a dot the key itself is the one component. The
// parts of dotted keys are kept (the keys a form evaluates are few and are
// asked for on every row); the store starts afresh when it grows large.
std::vector<py::object> components(py::handle key) {
    std::vector<py::object> parts;
    Py_ssize_t length = PyUnicode_GET_LENGTH(key.ptr());
    Py_ssize_t dot = PyUnicode_FindChar(key.ptr(), '.', 0, length, 1);
    if (dot == -2) rt::throw_current();
    if (dot == -1) {
        parts.emplace_back(py::reinterpret_borrow<py::object>(key));
        return parts;
    }
    static PyObject* known = [] {
        PyObject* d = PyDict_New();
        if (!d) rt::throw_current();
        return d;
    }();
    PyObject* split = PyDict_GetItemWithError(known, key.ptr());
    py::object held;
    if (split) {
        held = rt::borrow(split);
    } else {
        if (PyErr_Occurred()) rt::throw_current();
        held = rt::steal(PyUnicode_Split(key.ptr(), rt::interned(".").ptr(), -1));
        held = rt::steal(PyList_AsTuple(held.ptr()));
        if (PyDict_GET_SIZE(known) >= 4096) PyDict_Clear(known);
        if (PyDict_SetItem(known, key.ptr(), held.ptr()) < 0) rt::throw_current();
    }
    Py_ssize_t n = PyTuple_GET_SIZE(held.ptr());
    parts.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) parts.emplace_back(rt::borrow(PyTuple_GET_ITEM(held.ptr(), i)));
    return parts;
}

void check_key(py::handle key) {
    if (key.is_none()) rt::raise(PyExc_AttributeError, "'NoneType' object has no attribute 'split'");
    if (!PyUnicode_CheckExact(key.ptr())) rt::refuse_type("key", "str", key);
}

// container[part]; null with KeyError pending when the key is missing.
PyObject* subscript(py::handle container, py::handle part) {
    if (PyDict_CheckExact(container.ptr())) {
        PyObject* value = PyDict_GetItemWithError(container.ptr(), part.ptr());
        if (value) return Py_NewRef(value);
        if (!PyErr_Occurred()) PyErr_SetObject(PyExc_KeyError, part.ptr());
        return nullptr;
    }
    return PyObject_GetItem(container.ptr(), part.ptr());
}

// True when the pending error is a KeyError (which is then cleared).
bool clear_key_error() {
    if (!PyErr_ExceptionMatches(PyExc_KeyError)) return false;
    PyErr_Clear();
    return true;
}


}  // namespace

void raise_not_found(py::handle key) {
    py::object error = rt::call(state().ParamNotFoundError, {key});
    PyException_SetCause(error.ptr(), nullptr);  // `from None`: no cause, no context shown
    rt::raise(error);
}

py::object get_key(py::handle params, py::handle key) {
    check_key(key);
    std::vector<py::object> parts = components(key);
    py::object current = py::reinterpret_borrow<py::object>(params);
    for (const py::object& part : parts) {
        PyObject* next = subscript(current, part);
        if (!next) {
            if (!clear_key_error()) rt::throw_current();
            bool flat = rt::contains(params, key);
            if (flat) return rt::item(params, key);
            raise_not_found(key);
        }
        current = py::reinterpret_steal<py::object>(next);
    }
    return current;
}

void set_key(py::handle params, py::handle key, py::handle value) {
    check_key(key);
    std::vector<py::object> parts = components(key);
    py::object current = py::reinterpret_borrow<py::object>(params);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        PyObject* next = subscript(current, parts[i]);
        if (!next) {
            if (!clear_key_error()) rt::throw_current();
            bool flat = rt::contains(params, key);
            if (flat && PyObject_SetItem(params.ptr(), key.ptr(), value.ptr()) < 0) rt::throw_current();
            return;
        }
        current = py::reinterpret_steal<py::object>(next);
    }
    if (PyObject_SetItem(current.ptr(), parts.back().ptr(), value.ptr()) < 0) rt::throw_current();
}

py::object add_key(py::handle dictionary, py::handle keys, py::handle value) {
    // One native level per component: a long sequence of components must end
    // in RecursionError, not in a full C stack.
    if (Py_EnterRecursiveCall(" while adding a dotted key")) rt::throw_current();
    struct Leave {
        ~Leave() { Py_LeaveRecursiveCall(); }
    } leave;
    // Each level is a plain dict (or None, which fails below as a missing mapping).
    if (!dictionary.is_none() && !PyDict_CheckExact(dictionary.ptr())) rt::refuse_type("dictionary", "dict", dictionary);
    py::object parts;
    if (PyUnicode_Check(keys.ptr()))
        parts = rt::steal(PyUnicode_Split(keys.ptr(), rt::interned(".").ptr(), -1));
    else
        parts = py::reinterpret_borrow<py::object>(keys);
    Py_ssize_t n = rt::length(parts);
    py::object first = rt::steal(PySequence_GetItem(parts.ptr(), 0));
    if (n > 1) {
        py::object child = rt::call_method(dictionary, rt::interned("get"), {first, py::dict()});
        py::object rest = rt::steal(PySequence_GetSlice(parts.ptr(), 1, PY_SSIZE_T_MAX));
        py::object filled = add_key(child, rest, value);
        if (PyObject_SetItem(dictionary.ptr(), first.ptr(), filled.ptr()) < 0) rt::throw_current();
    } else if (PyObject_SetItem(dictionary.ptr(), first.ptr(), value.ptr()) < 0) {
        rt::throw_current();
    }
    return py::reinterpret_borrow<py::object>(dictionary);
}

namespace body {

py::object get_key_recursive(const rt::Args& a) { return get_key(a[0], a[1]); }

py::object set_key_recursive(const rt::Args& a) {
    set_key(a[0], a[1], a[2]);
    return py::none();
}

py::object add_key_recursive(const rt::Args& a) { return add_key(a[0], a[1], a[2]); }

}  // namespace body

}  // namespace brivet::parametrization
