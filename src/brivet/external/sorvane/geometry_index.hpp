// Fast paths of the 2D model for points, curves and curve lists of exactly the
// module's classes: equality as their __eq__ decides it and positions as
// list.index finds them, without a Python call per comparison. Anything else
// (a subclass, a coordinate that is not a float) makes the callers take the
// general path, which calls the objects' own methods.
#pragma once

#include "state.hpp"

#include <array>
#include <unordered_map>
#include <vector>

namespace brivet::sorvane {

// Coordinates of a point (x, y, 0, 0) or a curve (x1, y1, x2, y2).
using Key = std::array<double, 4>;

struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
};

// An exact _Point whose coordinates are floats.
bool point_key(PyObject* point, Key& key);
// An exact _Curve of two such points.
bool curve_key(PyObject* curve, Key& key);
// A key with NaN is equal to nothing (its object is found by identity only).
bool has_nan(const Key& key);

// a == b for two curves or two curve lists, as the operator evaluates it.
bool curves_equal(py::handle a, py::handle b);
bool curve_lists_equal(py::handle a, py::handle b);

// Positions in a list of points or curves.
class KeyIndex {
public:
    using Reader = bool (*)(PyObject*, Key&);
    // False when an item is not of the exact class (nothing is indexed then).
    bool build(py::handle items, Reader read);
    // The position of the first item equal to `value` (or `value` itself);
    // -1 when there is none, -2 when `value` is not of the exact class.
    Py_ssize_t find(py::handle value) const;

private:
    Reader read_ = nullptr;
    py::object items_;  // keeps the indexed objects alive
    std::unordered_map<Key, Py_ssize_t, KeyHash> by_key_;
    std::unordered_map<PyObject*, Py_ssize_t> by_identity_;
};

// Positions in a list of curve lists (boundaries or pl-lines): two curve
// lists are equal when their curves are pairwise the same object or equal.
class CurveListIndex {
public:
    bool build(py::handle items);
    Py_ssize_t find(py::handle value);

private:
    bool ids(py::handle curve_list, std::vector<long>& out);
    py::object items_;
    std::vector<py::object> kept_;  // curves identified by identity stay alive
    std::unordered_map<Key, long, KeyHash> curve_by_key_;
    std::unordered_map<PyObject*, long> curve_by_identity_;
    long next_id_ = 0;
    struct IdsHash {
        std::size_t operator()(const std::vector<long>& ids) const noexcept;
    };
    std::unordered_map<std::vector<long>, Py_ssize_t, IdsHash> positions_;
};

// items.index(value), raising ValueError when it is missing.
Py_ssize_t list_index(py::handle items, py::handle value);

}  // namespace brivet::sorvane
