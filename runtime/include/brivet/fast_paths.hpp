// Fast paths over the interpreter's private interfaces, kept in one place.
//
// A few hot operations of the kit skip what the public C API would do (a
// class's attribute lookup, an instance's attribute values, a class's number
// slots). Everything that touches a private interface or layout of CPython is
// here (reads that must be inline) and in fast_paths.cpp (everything else,
// every write included), written for each interpreter version the kit
// supports, nowhere else:
//   * the layouts are compiled only for the interpreters they were written
//     and tested for (CPython 3.8 to 3.13 with the GIL); any other build
//     takes the portable way everywhere;
//   * `enabled()` is false when the environment variable BRIVET_FAST_PATHS
//     was "0" when the module loaded; every fast path then takes the portable
//     way, so the test suite can run both ways;
//   * the instance layout is checked once, at load, on a probe class; a
//     mismatch turns the layout's fast paths off;
//   * every read and write checks, when it acts, that the values it touches
//     belong to the names it was given (the interpreter keeps them by the
//     index of each name in keys it may rebuild) and that there are as many
//     as it touches;
//   * ClassWatch is the one "class unchanged since the kit looked" check.
#pragma once

#include "brivet/runtime.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

#if PY_VERSION_HEX >= 0x03080000 && PY_VERSION_HEX < 0x030E0000 && !defined(Py_GIL_DISABLED)
#define BRIVET_KNOWN_LAYOUTS 1
#else
#define BRIVET_KNOWN_LAYOUTS 0
#endif

namespace brivet::rt::fast {

namespace detail {
extern bool enabled;
extern bool layout_confirmed;
}  // namespace detail

// Whether fast paths may be used in this process.
inline bool enabled() { return BRIVET_KNOWN_LAYOUTS && detail::enabled; }
// Whether the instance layout the attribute fast paths use was confirmed.
inline bool layout_confirmed() { return enabled() && detail::layout_confirmed; }

// Reads BRIVET_FAST_PATHS and checks the instance layout; every module's
// load runs it before its body.
void prepare();

// What the class's MRO defines under `name`, found without running any code:
// what attribute lookup finds on the class before descriptors apply. True
// with it in `found` (borrowed; null when no class defines it); false, the
// caller taking the portable way, when fast paths are off.
bool class_member(PyTypeObject* type, PyObject* name, PyObject*& found);

// Makes `function` the class's number slot `slot` (nb_add, nb_subtract, ...)
// in place of the interpreter's generic one, which looks the method up and
// calls it. The interpreter puts its generic slot back whenever app code
// assigns or deletes the method on the class, and subclasses get the generic
// one. False, changing nothing, with fast paths off.
bool set_number_slot(PyTypeObject* type, binaryfunc PyNumberMethods::*slot, binaryfunc function);

// ------------------------------------------------------------ class watch

namespace detail {
// Whether the class's version tag names its current state: a flag up to 3.12,
// a tag other than 0 from 3.13.
inline bool tag_valid(PyTypeObject* type) {
#if PY_VERSION_HEX >= 0x030D0000
    return type->tp_version_tag != 0;
#elif BRIVET_KNOWN_LAYOUTS
    return PyType_HasFeature(type, Py_TPFLAGS_VALID_VERSION_TAG);
#else
    (void)type;
    return false;
#endif
}
}  // namespace detail

// A class as the kit recorded it: its metaclass, constructor, attribute
// access and what its MRO gives for a few names (null: nothing). `unchanged`
// says whether a class is still that one; it redoes the check only when the
// class's version tag moved (any assignment to a class attribute, here or in
// a base, moves it), and the check and the tag it records are read and
// written together, with no Python code between. List every member a fast
// path stands in for.
class ClassWatch {
public:
    ClassWatch() = default;
    ~ClassWatch();  // with the GIL held
    ClassWatch(const ClassWatch&) = delete;
    ClassWatch& operator=(const ClassWatch&) = delete;

    // Records `type` as it is now, holding it and the members.
    void record(PyTypeObject* type, const std::vector<PyObject*>& names);
    bool unchanged(PyTypeObject* type) const {
        if (!enabled() || type != type_ || Py_TYPE(type) != metaclass_) return false;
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

// ------------------------------------------------------------ instance attributes

// The first attributes of instances of an ordinary class (no __slots__, no
// __setattr__ of its own): `names[0..count)` (interned) are the first
// attribute names stored on instances of the class, in that order. Each way
// returns false, having done nothing, run no code and set no error, when the
// attributes cannot be reached directly: fast paths off, layout not
// confirmed, an instance without them (deleted, kept in a dictionary of its
// own, or under names stored in another order).

namespace detail {

#if BRIVET_KNOWN_LAYOUTS
// The interpreter's header of dictionary keys, and the entries that follow
// its index table.
#if PY_VERSION_HEX >= 0x030B0000
struct Keys {
    Py_ssize_t refcnt;
    std::uint8_t log2_size;
    std::uint8_t log2_index_bytes;
    std::uint8_t kind;
    std::uint32_t version;
    Py_ssize_t usable;
    Py_ssize_t nentries;
    char indices[1];
};
struct Entry {  // of keys shared by a class's instances (str keys only)
    PyObject* key;
    PyObject* value;
};
constexpr std::uint8_t kSplitKeys = 2;
inline Entry* entries(Keys* keys) {
    return reinterpret_cast<Entry*>(keys->indices + (std::size_t{1} << keys->log2_index_bytes));
}
inline Keys* shared_keys(PyTypeObject* type) {
    if (!PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE)) return nullptr;
    auto* keys = reinterpret_cast<Keys*>(reinterpret_cast<PyHeapTypeObject*>(type)->ht_cached_keys);
    return keys && keys->kind == kSplitKeys ? keys : nullptr;
}
#else
struct Keys {
    Py_ssize_t refcnt;
    Py_ssize_t size;
    void* lookup;
    Py_ssize_t usable;
    Py_ssize_t nentries;
    char indices[1];
};
struct Entry {
    Py_hash_t hash;
    PyObject* key;
    PyObject* value;
};
inline Entry* entries(Keys* keys) {
    std::size_t index_bytes = keys->size <= 0xff ? 1 : keys->size <= 0xffff ? 2 : keys->size <= 0xffffffffLL ? 4 : 8;
    return reinterpret_cast<Entry*>(keys->indices + static_cast<std::size_t>(keys->size) * index_bytes);
}
#endif

// Whether entries 0..count) of `keys` are `names`, in order: the values at
// those indices then belong to them.
inline bool names_first(Keys* keys, PyObject* const* names, int count) {
    if (!keys || keys->nentries < count) return false;
    Entry* e = entries(keys);
    for (int i = 0; i < count; ++i)
        if (e[i].key != names[i]) return false;
    return true;
}

// Where `obj` keeps the values of its first `count` attributes, indexed like
// `names`; null when it does not keep them so. See fast_paths.cpp for the
// layouts.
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
inline PyObject** values_of(PyObject* obj, PyObject* const* names, int count) {
    InlineValues* v = inline_values(obj);
    if (!v || v->capacity < count || !names_first(shared_keys(Py_TYPE(obj)), names, count)) return nullptr;
    return v->values;
}
#elif PY_VERSION_HEX >= 0x030B0000
inline PyObject** value_array(PyObject* obj) {
    if (!PyType_HasFeature(Py_TYPE(obj), Py_TPFLAGS_MANAGED_DICT)) return nullptr;
#if PY_VERSION_HEX >= 0x030C0000
    // The array's address less one (so the low bit is set), or a dictionary.
    auto tagged = *reinterpret_cast<std::uintptr_t*>(reinterpret_cast<PyObject**>(obj) - 3);
    return (tagged & 1) ? reinterpret_cast<PyObject**>(tagged + 1) : nullptr;
#else
    return *(reinterpret_cast<PyObject***>(obj) - 4);
#endif
}
// Every instance's array has room for every entry of the class's keys.
inline PyObject** values_of(PyObject* obj, PyObject* const* names, int count) {
    PyObject** values = value_array(obj);
    if (!values || !names_first(shared_keys(Py_TYPE(obj)), names, count)) return nullptr;
    return values;
}
#else
inline PyObject** dict_slot(PyObject* obj) {
    Py_ssize_t offset = Py_TYPE(obj)->tp_dictoffset;
    if (offset <= 0) return nullptr;  // none, or one of a variable-size object
    return reinterpret_cast<PyObject**>(reinterpret_cast<char*>(obj) + offset);
}
// A dictionary split over shared keys keeps its values by key index, in an
// array with room for every entry of those keys.
inline PyObject** values_of(PyObject* obj, PyObject* const* names, int count) {
    PyObject** slot = dict_slot(obj);
    if (!slot || !*slot || !PyDict_CheckExact(*slot)) return nullptr;
    auto* d = reinterpret_cast<PyDictObject*>(*slot);
    if (!d->ma_values || !names_first(reinterpret_cast<Keys*>(d->ma_keys), names, count)) return nullptr;
    return d->ma_values;
}
#endif
#endif  // BRIVET_KNOWN_LAYOUTS

// Passes each of the `count` first attributes of `obj` to `take` (borrowed,
// never null) until it returns false. No code runs.
template <class Take>
bool read_first(PyObject* obj, PyObject* const* names, int count, Take take) {
#if BRIVET_KNOWN_LAYOUTS
    if (!fast::layout_confirmed()) return false;
    PyObject** values = values_of(obj, names, count);
    if (!values) return false;
    for (int i = 0; i < count; ++i)
        if (!values[i] || !take(i, values[i])) return false;
    return true;
#else
    (void)obj, (void)names, (void)count, (void)take;
    return false;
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
// of an instance of the class `watch` records that has none yet, in order:
// what `count` ordinary assignments leave there. The class is checked after
// anything the store allocates (an allocation can start the collector, whose
// finalizers can change the class) and right before the values are stored.
bool fill_fresh(const ClassWatch& watch, PyObject* obj, PyObject* const* names, PyObject* const* values, int count);

}  // namespace brivet::rt::fast
