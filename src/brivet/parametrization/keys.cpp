// The dotted-key functions: read, replace and add a value at a dotted key of a
// nested parameter set.
#include <vector>

#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// key.split("."): without a dot the key itself is the one component. The
// parts of dotted keys are kept (the keys a form evaluates are few and are
// asked for on every row); the store starts afresh when it grows large. Each
// entry is a finished tuple before it is stored, so another thread only ever
// finds complete entries.
std::vector<py::object> components(py::handle key) {
    std::vector<py::object> parts;
    Py_ssize_t length = PyUnicode_GET_LENGTH(key.ptr());
    Py_ssize_t dot = PyUnicode_FindChar(key.ptr(), '.', 0, length, 1);
    if (dot == -2) rt::throw_current();
    if (dot == -1) {
        parts.emplace_back(py::reinterpret_borrow<py::object>(key));
        return parts;
    }
    PyObject* known = state().split_keys.ptr();
    // The key is an exact str: the lookup runs no app code.
    PyObject* split = PyDict_GetItemWithError(known, key.ptr());
    py::object held;
    if (split) {
        held = rt::borrow(split);
    } else {
        if (PyErr_Occurred()) rt::throw_current();
        held = rt::steal(PyUnicode_Split(key.ptr(), "."_n.ptr(), -1));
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

}  // namespace

void raise_not_found(py::handle key) { rt::raise_from(rt::global("_ParamNotFoundError"_n), key, Py_None); }

bool caught(py::error_already_set& error, py::handle name) {
    py::object cls = rt::global(name);
    bool valid = PyExceptionClass_Check(cls.ptr());
    if (!valid && PyTuple_Check(cls.ptr())) {
        valid = true;
        for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(cls.ptr()); ++i)
            valid = valid && PyExceptionClass_Check(PyTuple_GET_ITEM(cls.ptr(), i));
    }
    if (!valid) rt::raise(PyExc_TypeError, "catching classes that do not inherit from BaseException is not allowed");
    return error.matches(cls);
}

py::object get_key(py::handle params, py::handle key) {
    check_key(key);
    std::vector<py::object> parts = components(key);
    py::object current = py::reinterpret_borrow<py::object>(params);
    for (const py::object& part : parts) {
        PyObject* next = subscript(current, part);
        if (!next) {
            rt::clear_expected({PyExc_KeyError});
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
            rt::clear_expected({PyExc_KeyError});
            bool flat = rt::contains(params, key);
            if (flat && PyObject_SetItem(params.ptr(), key.ptr(), value.ptr()) < 0) rt::throw_current();
            return;
        }
        current = py::reinterpret_steal<py::object>(next);
    }
    if (PyObject_SetItem(current.ptr(), parts.back().ptr(), value.ptr()) < 0) rt::throw_current();
}

namespace {

// The components still to add: the items of a private list from `offset` on
// (a str's parts, a copy of an exact list or tuple), or any other sequence,
// which each level slices as `keys[1:]` for the next.
struct Components {
    py::object sequence;
    bool owned_list = false;
    Py_ssize_t offset = 0;
};

py::object add_level(py::handle dictionary, const Components& parts, py::handle value) {
    // One native level per component: a long sequence of components must end
    // in RecursionError, not in a full C stack.
    rt::RecursionGuard level(" while adding a dotted key");
    // Each level is a plain dict (or None, which fails below as a missing mapping).
    if (!dictionary.is_none() && !PyDict_CheckExact(dictionary.ptr())) rt::refuse_type("dictionary", "dict", dictionary);
    PyObject* sequence = parts.sequence.ptr();
    Py_ssize_t n;
    py::object first;
    if (parts.owned_list) {
        n = PyList_GET_SIZE(sequence) - parts.offset;
        first = rt::borrow(PyList_GET_ITEM(sequence, parts.offset));
    } else {
        n = rt::length(parts.sequence);
        first = rt::item(parts.sequence, state().zero);
    }
    if (n > 1) {
        py::object child = rt::call_method(dictionary, "get"_n, {first, py::dict()});
        // A private list is walked by its offset, not copied at every level.
        Components rest = parts.owned_list
                              ? Components{parts.sequence, true, parts.offset + 1}
                              : Components{rt::item(parts.sequence, rt::steal(PySlice_New(state().one.ptr(), Py_None,
                                                                                            Py_None)))};
        py::object filled = add_level(child, rest, value);
        if (PyObject_SetItem(dictionary.ptr(), first.ptr(), filled.ptr()) < 0) rt::throw_current();
    } else if (PyObject_SetItem(dictionary.ptr(), first.ptr(), value.ptr()) < 0) {
        rt::throw_current();
    }
    return py::reinterpret_borrow<py::object>(dictionary);
}

}  // namespace

py::object add_key(py::handle dictionary, py::handle keys, py::handle value) {
    Components parts;
    if (PyUnicode_Check(keys.ptr())) {
        parts = {rt::steal(PyUnicode_Split(keys.ptr(), "."_n.ptr(), -1)), true};
    } else if ((PyList_CheckExact(keys.ptr()) && PyList_GET_SIZE(keys.ptr()) > 0) ||
               (PyTuple_CheckExact(keys.ptr()) && PyTuple_GET_SIZE(keys.ptr()) > 0)) {
        parts = {rt::steal(PySequence_List(keys.ptr())), true};
    } else {
        // Any other sequence (an empty one fails as `keys[0]` does).
        parts = {py::reinterpret_borrow<py::object>(keys)};
    }
    return add_level(dictionary, parts, value);
}

namespace {

BRIVET_SLOTS(GetKey, params, key);
py::object get_key_recursive(rt::Slots<GetKey> a) { return get_key(a[GetKey::params], a[GetKey::key]); }

BRIVET_SLOTS(SetKey, params, key, value);
py::object set_key_recursive(rt::Slots<SetKey> a) {
    set_key(a[SetKey::params], a[SetKey::key], a[SetKey::value]);
    return py::none();
}

BRIVET_SLOTS(AddKey, dictionary, keys, value);
py::object add_key_recursive(rt::Slots<AddKey> a) {
    return add_key(a[AddKey::dictionary], a[AddKey::keys], a[AddKey::value]);
}

}  // namespace

void define_key_functions(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    rt::def_function(m, "_get_key_recursive", {arg("params", t.params), str("key")}, get_key_recursive).returns(t.any);
    rt::def_function(m, "_set_key_recursive", {arg("params", t.params), str("key"), arg("value", t.any)},
                     set_key_recursive)
        .returns(py::none());
    rt::def_function(
        m, "_add_key_recursive",
        {arg("dictionary", b.dict).as_dict(),
         arg("keys", rt::subscript(t.Union, {b.str, rt::subscript(t.List, {b.str})})), arg("value", t.any)},
        add_key_recursive)
        .returns(b.dict);
}

}  // namespace brivet::parametrization
