// The fast paths over the interpreter's private interfaces (see fast_paths.hpp).
//
// Where an instance keeps its attributes, by interpreter version:
//   * 3.8 to 3.10: in its dictionary, at the class's dictionary offset; a
//     dictionary that shares keys with others ("split") keeps the values in
//     an array indexed like those keys. The interpreter rebuilds a class's
//     shared keys from a lone instance whose attributes came in another
//     order, so the keys are read at every access;
//   * 3.11: in an array of values ("inline values") whose address is stored
//     four pointers before the object, each value at the index of its name
//     in the class's shared keys, with the insertion order in the bytes just
//     before the array (its size last, the number of entries before it, then
//     the order itself backwards);
//   * 3.12: the same array, its address less one (an odd word) three
//     pointers before the object, where an even word is a dictionary;
//   * 3.13: the array embedded right after the object (at the type's basic
//     size) behind a header of capacity, entry count, "embedded" and "valid",
//     the insertion order following the array; the instance's dictionary, if
//     one was made, three pointers before the object.
#include "brivet/fast_paths.hpp"

#include "internal.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace brivet::rt::fast {

namespace detail {
bool enabled = true;
bool layout_confirmed = false;
}  // namespace detail

#if BRIVET_KNOWN_LAYOUTS

namespace {

bool prepared = false;

#if PY_VERSION_HEX >= 0x030D0000
using detail::inline_values;

PyObject* managed_dict(PyObject* obj) { return *(reinterpret_cast<PyObject**>(obj) - 3); }

std::uint8_t* order_of(detail::InlineValues* v) { return reinterpret_cast<std::uint8_t*>(&v->values[v->capacity]); }

// Whether the instance has no attributes yet, and room for `count`.
bool fresh(PyObject* obj, int count) {
    detail::InlineValues* v = inline_values(obj);
    if (!v || !v->embedded || v->size != 0 || v->capacity < count || managed_dict(obj)) return false;
    for (int i = 0; i < count; ++i)
        if (v->values[i]) return false;
    return true;
}

void store(PyObject* obj, PyObject* const* items, int count) {
    detail::InlineValues* v = inline_values(obj);
    std::uint8_t* order = order_of(v);
    for (int i = 0; i < count; ++i) {
        v->values[i] = items[i];
        order[i] = static_cast<std::uint8_t>(i);
    }
    v->size = static_cast<std::uint8_t>(count);
}

bool order_is_first(PyObject* obj, int count) {
    detail::InlineValues* v = inline_values(obj);
    std::uint8_t* order = order_of(v);
    if (v->size != count) return false;
    for (int i = 0; i < count; ++i)
        if (order[i] != i) return false;
    return true;
}
#elif PY_VERSION_HEX >= 0x030B0000
using detail::value_array;

std::uint8_t* order_bytes(PyObject** values) { return reinterpret_cast<std::uint8_t*>(values); }

bool fresh(PyObject* obj, int count) {
    PyObject** values = value_array(obj);
    if (!values) return false;
    for (int i = 0; i < count; ++i)
        if (values[i]) return false;
    std::uint8_t* order = order_bytes(values);
    return order[-2] == 0 && order[-1] >= count + 2;
}

void store(PyObject* obj, PyObject* const* items, int count) {
    PyObject** values = value_array(obj);
    std::uint8_t* order = order_bytes(values);
    for (int i = 0; i < count; ++i) {
        values[i] = items[i];
        order[-3 - i] = static_cast<std::uint8_t>(i);
    }
    order[-2] = static_cast<std::uint8_t>(count);
}

bool order_is_first(PyObject* obj, int count) {
    std::uint8_t* order = order_bytes(value_array(obj));
    if (order[-2] != count) return false;
    for (int i = 0; i < count; ++i)
        if (order[-3 - i] != i) return false;
    return true;
}
#endif

// Whether instances of an ordinary class keep their attributes where and how
// the fast paths expect: checked on a probe class, through the public API.
bool layout_as_expected() {
    py::object probe = steal(PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyType_Type), "s(){}", "probe"));
    PyObject* names[3] = {interned("a").ptr(), interned("b").ptr(), interned("c").ptr()};
    py::object items[3] = {py::float_(1.0), py::float_(2.0), py::float_(3.0)};

    py::object first = call(probe);
    for (int i = 0; i < 3; ++i) rt::setattr(first, names[i], items[i]);
    py::object read[3];
    if (!first_attributes(first.ptr(), names, 3, read)) return false;
    for (int i = 0; i < 3; ++i)
        if (read[i].ptr() != items[i].ptr()) return false;
    // Names in another order are not the first ones.
    PyObject* reordered[3] = {names[1], names[0], names[2]};
    if (first_attributes(first.ptr(), reordered, 3, read)) return false;
#if PY_VERSION_HEX >= 0x030B0000
    if (!order_is_first(first.ptr(), 3)) return false;
#endif

    ClassWatch watch;
    watch.record(reinterpret_cast<PyTypeObject*>(probe.ptr()), {});
    py::object second = call(probe);
    PyObject* stored[3] = {Py_NewRef(items[2].ptr()), Py_NewRef(items[1].ptr()), Py_NewRef(items[0].ptr())};
    if (!fill_fresh(watch, second.ptr(), names, stored, 3)) {
        for (PyObject* item : stored) Py_DECREF(item);
        return false;
    }
    for (int i = 0; i < 3; ++i)
        if (rt::getattr(second, names[i]).ptr() != stored[i]) return false;
    rt::setattr(second, "d", items[0]);
    py::object keys = steal(PySequence_List(rt::getattr(second, "__dict__").ptr()));
    if (PyList_GET_SIZE(keys.ptr()) != 4) return false;
    const char* expected[4] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        if (!equal(PyList_GET_ITEM(keys.ptr(), i), interned(expected[i]))) return false;
    return true;
}

}  // namespace

void prepare() {
    if (prepared) return;
    prepared = true;
    const char* setting = std::getenv("BRIVET_FAST_PATHS");
    detail::enabled = !(setting && std::strcmp(setting, "0") == 0);
    if (!detail::enabled) return;
    detail::layout_confirmed = true;  // for the probe's own reads and writes
    try {
        detail::layout_confirmed = layout_as_expected();
    } catch (py::error_already_set&) {
        PyErr_Clear();  // the probe failed: the portable way it is
        detail::layout_confirmed = false;
    }
}

bool class_member(PyTypeObject* type, PyObject* name, PyObject*& found) {
    if (!enabled()) return false;
    found = _PyType_Lookup(type, name);
    return true;
}

bool set_number_slot(PyTypeObject* type, binaryfunc PyNumberMethods::*slot, binaryfunc function) {
    if (!enabled() || !type->tp_as_number) return false;
    type->tp_as_number->*slot = function;
    return true;
}

bool fill_fresh(const ClassWatch& watch, PyObject* obj, PyObject* const* names, PyObject* const* values, int count) {
    if (!layout_confirmed()) return false;
#if PY_VERSION_HEX >= 0x030B0000
    // Nothing is allocated: the values go into the array the instance has.
    if (!fresh(obj, count) || !detail::names_first(detail::shared_keys(Py_TYPE(obj)), names, count) ||
        !watch.unchanged(Py_TYPE(obj)))
        return false;
    store(obj, values, count);
    return true;
#else
    PyObject** slot = detail::dict_slot(obj);
    if (!slot || *slot) return false;
    // The dictionary as attribute assignment makes it (sharing the class's
    // keys); making it can start the collector.
    PyObject* dict = PyObject_GenericGetDict(obj, nullptr);
    if (!dict) {
        PyErr_Clear();
        return false;
    }
    auto* d = reinterpret_cast<PyDictObject*>(dict);
    // The values go in place, index i under name i, as `count` assignments in
    // order put them: nothing is allocated and no code runs from the check on.
    bool in_place = *slot == dict && PyDict_CheckExact(dict) && d->ma_values && d->ma_used == 0 &&
                    detail::names_first(reinterpret_cast<detail::Keys*>(d->ma_keys), names, count) &&
                    watch.unchanged(Py_TYPE(obj));
    int stored = 0;
    while (in_place && stored < count && PyDict_SetItem(dict, names[stored], values[stored]) == 0) ++stored;
    Py_DECREF(dict);
    if (stored < count) {  // not in place, or out of memory: undo, and let the caller take the ordinary way
        PyErr_Clear();
        if (*slot == dict) Py_CLEAR(*slot);
        return false;
    }
    for (int i = 0; i < count; ++i) Py_DECREF(values[i]);
    return true;
#endif
}

bool ClassWatch::recheck() const {
    PyTypeObject* type = type_;
    if (!type) return false;
    if (type->tp_version_tag == refused_version_ && detail::tag_valid(type)) return false;
    // The lookups give the class a version tag again (the interpreter's
    // method cache needs one), so the tag read afterwards names this state.
    bool same = Py_TYPE(type) == metaclass_ && type->tp_new == new_ && type->tp_getattro == getattro_ &&
                type->tp_setattro == setattro_;
    for (const auto& [name, found] : members_) {
        if (!same) break;
        same = _PyType_Lookup(type, name) == found;
    }
#if PY_VERSION_HEX >= 0x030C0000
    PyUnstable_Type_AssignVersionTag(type);
#endif
    if (!detail::tag_valid(type)) return false;
    (same ? version_ : refused_version_) = type->tp_version_tag;
    return same;
}

#else  // an interpreter whose layouts the kit does not know: the portable way

void prepare() { detail::enabled = false; }

bool class_member(PyTypeObject*, PyObject*, PyObject*&) { return false; }

bool set_number_slot(PyTypeObject*, binaryfunc PyNumberMethods::*, binaryfunc) { return false; }

bool fill_fresh(const ClassWatch&, PyObject*, PyObject* const*, PyObject* const*, int) { return false; }

bool ClassWatch::recheck() const { return false; }

#endif

ClassWatch::~ClassWatch() {
    for (auto& [name, found] : members_) {
        Py_DECREF(name);
        Py_XDECREF(found);
    }
    Py_XDECREF(reinterpret_cast<PyObject*>(type_));
}

void ClassWatch::record(PyTypeObject* type, const std::vector<PyObject*>& names) {
    if (type_) return;  // recorded once
    type_ = reinterpret_cast<PyTypeObject*>(Py_NewRef(reinterpret_cast<PyObject*>(type)));
    metaclass_ = Py_TYPE(type);
    new_ = type->tp_new;
    getattro_ = type->tp_getattro;
    setattro_ = type->tp_setattro;
    for (PyObject* name : names) {
        PyObject* found = nullptr;
        if (!class_member(type, name, found)) break;
        members_.emplace_back(Py_NewRef(name), Py_XNewRef(found));
    }
    version_ = refused_version_ = 0;
    recheck();  // records the version tag of this state
}

}  // namespace brivet::rt::fast
