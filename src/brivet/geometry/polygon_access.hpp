// Shared by the bindings of triangles, polygons, extrusions and meshes: points
// read into the polygon core, its errors raised as Python exceptions, and the
// objects those bindings make with the module's classes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/polygon.hpp"
#include "line_access.hpp"

namespace brivet::geometry {

namespace pc = polygon_core;

// The coordinates of every item of a sequence of points, and whether every
// item is a Point of the exact class (whose equality is the core's). The
// items are those of the sequence when the read began, held in a snapshot
// that app code cannot change (reading a coordinate may change the sequence).
struct PointList {
    py::object items;  // item_snapshot of the sequence
    std::vector<lc::XYZ> xyz;
    bool exact = true;
    Py_ssize_t size() const { return static_cast<Py_ssize_t>(xyz.size()); }
    py::handle operator[](std::size_t i) const { return PySequence_Fast_ITEMS(items.ptr())[i]; }
};
PointList read_points(py::handle points);

// Raises the Python exception of a core failure.
[[noreturn]] void raise_core(const pc::Error& error);

// Runs `f`, raising a core failure as its Python exception.
template <class F>
auto guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const pc::Error& error) {
        raise_core(error);
    }
}

// A new Triangle of the module's class made from these three points.
py::object make_triangle(py::handle p1, py::handle p2, py::handle p3);
// The Triangle class of the module (set at load).
py::handle triangle_class();

// [[x, y, z], ...] of the given points (as floats) and [[i, j, k], ...] of faces.
py::object vertex_lists(std::span<const lc::XYZ> points, std::span<const std::size_t> which);
py::object face_lists(std::span<const std::int64_t> faces, bool reversed);
// The same as float64 (n, 3) and int64 (n, 3) arrays.
py::object vertex_array(std::span<const lc::XYZ> points, std::span<const std::size_t> which);
py::object face_array(std::span<const std::int64_t> faces, bool reversed);

// The rows of a list of [x, y, z] lists of plain numbers (floats or ints) as a
// float64 (n, 3) array, or of [i, j, k] lists of ints as an int64 (n, 3)
// array; nothing (no error) for anything else, which is then handed on as it is.
py::object float_rows_array(py::handle rows);
py::object int_rows_array(py::handle rows);

// trimesh.Trimesh of the vertices and faces with the material's visual for
// `n_vertices` vertices, processing off: the mesh keeps them as given.
py::object make_trimesh(py::handle vertices, py::handle faces, py::handle material, Py_ssize_t n_vertices);

}  // namespace brivet::geometry
