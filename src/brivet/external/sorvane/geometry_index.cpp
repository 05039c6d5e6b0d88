/*
 * Speeds up equality tests and index lookups over points, curves and curve lists by reading their
 * coordinates as exact floats into four-slot keys and hashing those. Every fast path needs the
 * module to still bind _Point and _Curve to the type objects held in state(), and needs exact
 * types with exact-float coordinates; otherwise it returns false or -2, or falls back to Python
 * ==. KeyIndex maps keys to first positions, and CurveListIndex maps each curve list's sequence of
 * curve ids to a position. Keys holding NaN are matched by object identity instead.
 */
#include "geometry_index.hpp"

#include <cmath>
#include <cstring>

namespace brivet::sorvane {

namespace {

// Only an exact float is read; an int or a float subclass returns false, which makes point_key and
// curve_key fail as well.
bool float_attr(PyObject* obj, py::handle name, double& out) {
    py::object value = rt::getattr(obj, name);
    bool exact = PyFloat_CheckExact(value.ptr());
    if (exact) out = PyFloat_AS_DOUBLE(value.ptr());
    return exact;
}

// The classes as the module binds them now: a rebound name ends the fast path.
bool classes_unchanged() {
    State& s = state();
    PyObject* globals = s.globals;
    return PyDict_GetItemString(globals, "_Point") == s.point && PyDict_GetItemString(globals, "_Curve") == s.curve;
}

bool is_curve_list(PyObject* obj) {
    PyTypeObject* type = Py_TYPE(obj);
    return reinterpret_cast<PyObject*>(type) == state().boundary || reinterpret_cast<PyObject*>(type) == state().pl_line;
}

// A snapshot (tuple) of the stored curves of an exact curve list, when they
// are a list or a tuple.
py::object stored_curves(PyObject* curve_list) {
    py::object curves = rt::getattr(curve_list, "_curves"_n);
    // Any other container for _curves is left to Python equality; the tuple snapshot holds
    // references to the curves for the whole comparison.
    if (!PyList_CheckExact(curves.ptr()) && !PyTuple_CheckExact(curves.ptr())) return py::object();
    return rt::steal(PySequence_Tuple(curves.ptr()));
}

}  // namespace

std::size_t KeyHash::operator()(const Key& key) const noexcept {
    // Mixes the bit pattern of each double with xor, multiply and a shift; -0.0 becomes 0.0 first
    // because the two compare equal under Key's ==, so they must hash alike.
    std::size_t hash = 0xcbf29ce484222325ULL;
    for (double v : key) {
        double normal = v == 0.0 ? 0.0 : v;  // -0.0 equals 0.0
        std::uint64_t bits;
        std::memcpy(&bits, &normal, sizeof bits);
        hash = (hash ^ bits) * 0x100000001b3ULL;
        hash ^= hash >> 29;
    }
    return hash;
}

bool has_nan(const Key& key) {
    for (double v : key)
        if (std::isnan(v)) return true;
    return false;
}

bool point_key(PyObject* point, Key& key) {
    if (reinterpret_cast<PyObject*>(Py_TYPE(point)) != state().point) return false;
    key[2] = key[3] = 0.0;
    return float_attr(point, "_x"_n, key[0]) && float_attr(point, "_y"_n, key[1]);
}

bool curve_key(PyObject* curve, Key& key) {
    if (reinterpret_cast<PyObject*>(Py_TYPE(curve)) != state().curve) return false;
    Key p1, p2;
    if (!point_key(rt::getattr(curve, "_p1"_n).ptr(), p1) || !point_key(rt::getattr(curve, "_p2"_n).ptr(), p2))
        return false;
    // The key takes p1 then p2, so a curve and its reverse get different keys.
    key = {p1[0], p1[1], p2[0], p2[1]};
    return true;
}

namespace {

bool same_key(const Key& a, const Key& b) { return a == b; }  // NaN never equal, -0.0 == 0.0

}  // namespace

bool curves_equal(py::handle a, py::handle b) {
    Key ka, kb;
    // Falls back to Python == unless both are exact _Curve objects with exact _Point ends and
    // float coordinates.
    if (classes_unchanged() && curve_key(a.ptr(), ka) && curve_key(b.ptr(), kb)) return same_key(ka, kb);
    return rt::equal(a, b);
}

bool curve_lists_equal(py::handle a, py::handle b) {
    if (!classes_unchanged() || !is_curve_list(a.ptr()) || !is_curve_list(b.ptr())) return rt::equal(a, b);
    py::object ca = stored_curves(a.ptr()), cb = stored_curves(b.ptr());
    if (!ca || !cb) return rt::equal(a, b);
    Py_ssize_t n = PyTuple_GET_SIZE(ca.ptr());
    if (n != PyTuple_GET_SIZE(cb.ptr())) return false;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* x = PyTuple_GET_ITEM(ca.ptr(), i);
        PyObject* y = PyTuple_GET_ITEM(cb.ptr(), i);
        if (x == y) continue;  // tuple comparison takes the same object as equal
        if (!curves_equal(x, y)) return false;
    }
    return true;
}

// items_ holds references to the items, so the pointers stored in by_identity_ stay valid; it
// returns false as soon as the classes are rebound or an item cannot be read.
bool KeyIndex::build(py::handle items, Reader read) {
    if (!classes_unchanged()) return false;
    read_ = read;
    items_ = rt::steal(PySequence_List(items.ptr()));
    Py_ssize_t n = PyList_GET_SIZE(items_.ptr());
    by_key_.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = PyList_GET_ITEM(items_.ptr(), i);
        Key key;
        if (!read(item, key)) return false;
        // NaN never equals itself, so such an item can only be found as the same object, as with
        // list.index, which tests identity before ==.
        if (has_nan(key)) by_identity_.emplace(item, i);
        else by_key_.emplace(key, i);  // keeps the first position of equal items
    }
    return true;
}

Py_ssize_t KeyIndex::find(py::handle value) const {
    Key key;
    if (!read_(value.ptr(), key)) return -2;
    if (has_nan(key)) {
        auto it = by_identity_.find(value.ptr());
        return it == by_identity_.end() ? -1 : it->second;
    }
    auto it = by_key_.find(key);
    return it == by_key_.end() ? -1 : it->second;
}

std::size_t CurveListIndex::IdsHash::operator()(const std::vector<long>& ids) const noexcept {
    std::size_t hash = 0xcbf29ce484222325ULL;
    for (long id : ids) hash = (hash ^ static_cast<std::size_t>(id)) * 0x100000001b3ULL;
    return hash;
}

// Gives each curve an id that all curves with equal coordinates share, so equal curve lists give
// equal id sequences; for example, lists holding curves (0,0,1,1) and (1,1,2,2) both read as [0,
// 1]. next_id_ and the maps persist between build and find, and an unseen curve in find gets a
// fresh id that matches nothing built.
bool CurveListIndex::ids(py::handle curve_list, std::vector<long>& out) {
    out.clear();
    if (!is_curve_list(curve_list.ptr())) return false;
    py::object curves = stored_curves(curve_list.ptr());
    if (!curves) return false;
    Py_ssize_t n = PyTuple_GET_SIZE(curves.ptr());
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* curve = PyTuple_GET_ITEM(curves.ptr(), i);
        Key key;
        if (!curve_key(curve, key)) return false;
        long id;
        if (has_nan(key)) {
            auto [it, added] = curve_by_identity_.emplace(curve, next_id_);
            if (added) {
                // kept_ holds a reference, so the curve's address cannot be reused by another
                // object while it is a key of curve_by_identity_.
                kept_.push_back(py::reinterpret_borrow<py::object>(curve));
                ++next_id_;
            }
            id = it->second;
        } else {
            auto [it, added] = curve_by_key_.emplace(key, next_id_);
            if (added) ++next_id_;
            id = it->second;
        }
        out.push_back(id);
    }
    return true;
}

bool CurveListIndex::build(py::handle items) {
    if (!classes_unchanged()) return false;
    items_ = rt::steal(PySequence_List(items.ptr()));
    std::vector<long> key;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items_.ptr()); ++i) {
        if (!ids(PyList_GET_ITEM(items_.ptr(), i), key)) return false;
        positions_.emplace(key, i);
    }
    return true;
}

Py_ssize_t CurveListIndex::find(py::handle value) {
    std::vector<long> key;
    if (!ids(value, key)) return -2;
    auto it = positions_.find(key);
    return it == positions_.end() ? -1 : it->second;
}

Py_ssize_t list_index(py::handle items, py::handle value) {
    py::object position = rt::call_method(items, "index", {value});
    // PyLong_AsSsize_t returns -1 both for a real -1 and on error, so the error indicator tells
    // the two apart.
    Py_ssize_t i = PyLong_AsSsize_t(position.ptr());
    if (i == -1 && PyErr_Occurred()) rt::throw_current();
    return i;
}

}  // namespace brivet::sorvane
