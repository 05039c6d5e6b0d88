// Fast paths over the interpreter's private interfaces, kept in one place.
//
// A few hot operations of the kit skip what the public C API would do (a
// class's attribute lookup, an instance's attribute values, a class's number
// slots). Everything that touches a private interface or layout of CPython is
// here (reads that must be inline) and in fast_paths.cpp (everything else,
// every write included), written for each interpreter version the kit
// supports, nowhere else:
//   * `enabled()` is false when the environment variable BRIVET_FAST_PATHS
//     was "0" when the module loaded; every fast path then takes the portable
//     way, so the test suite can run both ways;
//   * the instance layout is checked once, at load, on a probe class; a
//     mismatch turns the layout's fast paths off;
//   * ClassWatch is the one "class unchanged since the kit looked" check.
#pragma once

#include "brivet/runtime.hpp"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace brivet::rt::fast {

namespace detail {
extern bool enabled;
extern bool layout_confirmed;
}  // namespace detail

// Whether fast paths may be used in this process.
inline bool enabled() { return detail::enabled; }
// Whether the instance layout the attribute fast paths use was confirmed.
inline bool layout_confirmed() { return detail::layout_confirmed; }

// Reads BRIVET_FAST_PATHS and checks the instance layout; every module's
// load runs it before its body.
void prepare();

// What the class's MRO defines under `name` (borrowed; null when no class
// defines it), found without running any code: what attribute lookup finds on
// the class before descriptors apply.
PyObject* class_member(PyTypeObject* type, PyObject* name);

// obj.name as the interpreter finds it for a call: true with the class's
// function itself in `found` (a new reference) when a call would bind it to
// `obj`, false with the attribute (a bound method or what the instance
// holds) otherwise. With fast paths off always the attribute.
bool method(PyObject* obj, PyObject* name, py::object& found);

// Makes `function` the class's number slot `slot` (nb_add, nb_subtract, ...)
// in place of the interpreter's generic one, which looks the method up and
// calls it. The interpreter puts its generic slot back whenever app code
// assigns or deletes the method on the class, and subclasses get the generic
// one. False, changing nothing, with fast paths off.
bool set_number_slot(PyTypeObject* type, binaryfunc PyNumberMethods::*slot, binaryfunc function);

// ------------------------------------------------------------ instance attributes

// The first attributes of instances of an ordinary class (no __slots__, no
// __setattr__ of its own): `names[0..count)` are the first attribute names
// ever stored on an instance of the class, in that order, which the caller
// confirmed at load (see the geometry module's value classes). Each way
// returns false, having done nothing and set no error, when the attributes
// cannot be reached directly: fast paths off, layout not confirmed, an
// instance without them (deleted, or kept in a dictionary of its own).

namespace detail {
// Where `obj` keeps its attribute values, for reading: the array of values
// indexed like the class's shared keys (null when the instance has none), and
// before 3.11 also its dictionary. See fast_paths.cpp for the layouts.
#if PY_VERSION_HEX >= 0x030D0000
struct InlineValues {  // the interpreter's header of values embedded in the object
    std::uint8_t capacity;
    std::uint8_t size;
    std::uint8_t embedded;
    std::uint8_t valid;
    PyObject* values[1];
};
inline InlineValues* inline_values(PyObject* obj) {
    if (!PyType_HasFeature(Py_TYPE(obj), Py_TPFLAGS_INLINE_VALUES)) return nullptr;
    auto* v = reinterpret_cast<InlineValues*>(reinterpret_cast<char*>(obj) + Py_TYPE(obj)->tp_basicsize);
    return v->valid ? v : nullptr;
}
inline PyObject** values_of(PyObject* obj) {
    InlineValues* v = inline_values(obj);
    return v ? v->values : nullptr;
}
#elif PY_VERSION_HEX >= 0x030C0000
inline PyObject** values_of(PyObject* obj) {
    if (!PyType_HasFeature(Py_TYPE(obj), Py_TPFLAGS_MANAGED_DICT)) return nullptr;
    // The array's address less one (so the low bit is set), or a dictionary.
    auto tagged = *reinterpret_cast<std::uintptr_t*>(reinterpret_cast<PyObject**>(obj) - 3);
    return (tagged & 1) ? reinterpret_cast<PyObject**>(tagged + 1) : nullptr;
}
#elif PY_VERSION_HEX >= 0x030B0000
inline PyObject** values_of(PyObject* obj) {
    if (!PyType_HasFeature(Py_TYPE(obj), Py_TPFLAGS_MANAGED_DICT)) return nullptr;
    return *(reinterpret_cast<PyObject***>(obj) - 4);
}
#else
inline PyObject* dict_of(PyObject* obj) {
    Py_ssize_t offset = Py_TYPE(obj)->tp_dictoffset;
    if (offset <= 0) return nullptr;  // none, or one of a variable-size object
    return *reinterpret_cast<PyObject**>(reinterpret_cast<char*>(obj) + offset);
}
// A dictionary split over the class's shared keys keeps its values by key
// index, as the inline values of later interpreters do.
inline PyObject** values_of(PyObject* obj) {
    PyObject* dict = dict_of(obj);
    if (!dict || !PyDict_CheckExact(dict) || !PyType_HasFeature(Py_TYPE(obj), Py_TPFLAGS_HEAPTYPE)) return nullptr;
    auto* d = reinterpret_cast<PyDictObject*>(dict);
    if (!d->ma_values || d->ma_keys != reinterpret_cast<PyHeapTypeObject*>(Py_TYPE(obj))->ht_cached_keys)
        return nullptr;
    return d->ma_values;
}
#endif

// Passes each of the `count` first attributes of `obj` to `take` (borrowed,
// never null) until it returns false.
template <class Take>
bool read_first(PyObject* obj, PyObject* const* names, int count, Take take) {
    if (!layout_confirmed) return false;
    if (PyObject** values = values_of(obj)) {
        for (int i = 0; i < count; ++i)
            if (!values[i] || !take(i, values[i])) return false;
        return true;
    }
#if PY_VERSION_HEX >= 0x030B0000
    (void)names;
    return false;
#else
    // A dictionary of its own: looking a name up can compare it with a key of
    // a str subclass, which runs Python code; each value is taken before the
    // next lookup.
    PyObject* dict = dict_of(obj);
    if (!dict || !PyDict_CheckExact(dict)) return false;
    py::object held = py::reinterpret_borrow<py::object>(dict);
    for (int i = 0; i < count; ++i) {
        PyObject* value = PyDict_GetItemWithError(dict, names[i]);
        if (!value) {
            PyErr_Clear();
            return false;
        }
        if (!take(i, value)) return false;
    }
    return true;
#endif
}
}  // namespace detail

// The values as new references.
inline bool first_attributes(PyObject* obj, PyObject* const* names, int count, py::object* out) {
    return detail::read_first(obj, names, count, [&](int i, PyObject* value) {
        out[i] = py::reinterpret_borrow<py::object>(value);
        return true;
    });
}
// The values as doubles, when each is exactly a float.
inline bool first_floats(PyObject* obj, PyObject* const* names, int count, double* out) {
    return detail::read_first(obj, names, count, [&](int i, PyObject* value) {
        if (!PyFloat_CheckExact(value)) return false;
        out[i] = PyFloat_AS_DOUBLE(value);
        return true;
    });
}
// Stores `count` new references (stolen on success) as the first attributes
// of an instance that has none yet, in order: what `count` ordinary
// assignments leave there.
bool fill_fresh(PyObject* obj, PyObject* const* names, PyObject* const* values, int count);

// ------------------------------------------------------------ class watch

namespace detail {
// Whether the class's version tag names its current state: a flag up to 3.12,
// a tag other than 0 from 3.13.
inline bool tag_valid(PyTypeObject* type) {
#if PY_VERSION_HEX >= 0x030D0000
    return type->tp_version_tag != 0;
#else
    return PyType_HasFeature(type, Py_TPFLAGS_VALID_VERSION_TAG);
#endif
}
}  // namespace detail

// A class as the kit recorded it: its metaclass, constructor, attribute
// access and what its MRO gives for a few names (null: nothing). `unchanged`
// says whether a class is still that one; it redoes the check only when the
// class's version tag moved (any assignment to a class attribute, here or in
// a base, moves it), and the check and the tag it records are read and
// written together, with no Python code between.
class ClassWatch {
public:
    ClassWatch() = default;
    ClassWatch(const ClassWatch&) = delete;
    ClassWatch& operator=(const ClassWatch&) = delete;

    // Records `type` as it is now; held for the life of the process.
    void record(PyTypeObject* type, std::initializer_list<PyObject*> names);
    bool unchanged(PyTypeObject* type) const {
        if (!enabled() || type != type_) return false;
        if (type->tp_version_tag == version_ && detail::tag_valid(type)) return true;
        return recheck();
    }
    PyTypeObject* type() const { return type_; }

private:
    bool recheck() const;
    PyTypeObject* type_ = nullptr;
    PyTypeObject* metaclass_ = nullptr;
    newfunc new_ = nullptr;
    getattrofunc getattro_ = nullptr;
    setattrofunc setattro_ = nullptr;
    std::vector<std::pair<PyObject*, PyObject*>> members_;  // name, what the MRO gave (held)
    mutable unsigned int version_ = 0;
    mutable unsigned int refused_version_ = 0;
};

}  // namespace brivet::rt::fast
