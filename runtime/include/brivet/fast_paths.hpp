// Fast paths over the interpreter's private interfaces, kept in one place.
//
// A few hot operations of the kit skip what the public C API would do (a
// class's attribute lookup, an instance's attribute values, a presized dict).
// Everything that touches a private interface or layout of CPython 3.11 is
// here, nowhere else:
//   * `enabled()` is false when the environment variable BRIVET_FAST_PATHS
//     was "0" when the module loaded; every fast path then takes the portable
//     way, so the test suite can run both ways;
//   * the instance layout is checked once, at load, on a probe class; a
//     mismatch turns the layout's fast path off;
//   * ClassWatch is the one "class unchanged since the kit looked" check.
#pragma once

#include "brivet/runtime.hpp"

#include <initializer_list>
#include <vector>

namespace brivet::rt::fast {

namespace detail {
extern bool enabled;
extern bool inline_values;
}  // namespace detail

// Whether fast paths may be used in this process.
inline bool enabled() { return detail::enabled; }
// Whether the instance layout the inline-values fast paths use was confirmed.
inline bool layout_confirmed() { return detail::inline_values; }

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

// Adds a traceback entry "<function>" at `file`:`line` to the pending error,
// as a frame of Python code would (a failed module load points at the
// statement that failed).
void add_traceback_entry(const char* function, const char* file, int line);

// ------------------------------------------------------------ instance values

// The array an instance of an ordinary class keeps its attribute values in
// ("inline values": indexed like the class's shared attribute keys, the first
// attribute ever stored on an instance of the class at 0), or null when the
// layout was not confirmed at load, fast paths are off, or the instance has
// none (its __dict__ was made).
inline PyObject** inline_values(PyObject* obj) {
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
    if (!detail::inline_values || !(Py_TYPE(obj)->tp_flags & Py_TPFLAGS_MANAGED_DICT)) return nullptr;
    // CPython 3.11 keeps the pointer to the array four pointers before the object.
    return *(reinterpret_cast<PyObject***>(obj) - 4);
#else
    (void)obj;
    return nullptr;
#endif
}

// Stores `count` new references (stolen on success) as the first attributes
// of a fresh instance, in order, straight into its inline values: what
// `count` ordinary assignments leave there. False, storing and stealing
// nothing, when the instance is not fresh or the layout is not there.
bool fill_fresh(PyObject* obj, PyObject* const* values, int count);

// ------------------------------------------------------------ class watch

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
        if (type->tp_version_tag == version_ && PyType_HasFeature(type, Py_TPFLAGS_VALID_VERSION_TAG)) return true;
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
