// numpy arrays made from the packed geometry (kept in arrays.cpp, the one
// file of the module that includes pybind11's numpy header).
#pragma once

#include "brivet/runtime.hpp"
#include "core/packed.hpp"

namespace brivet::dynamo {

namespace py = pybind11;

// (n, 3) float64 of the vertices at indices [first, first + count).
py::object vertex_array(const std::vector<Vertex>& vertices, std::size_t first, std::size_t count);
// (n, 4) uint8 of the first `count` colours.
py::object colour_array(const std::vector<Rgba>& colours, std::size_t count);
// (n, 3) int64 of the index triples [3k, 3k + 1, 3k + 2].
py::object triangle_array(std::size_t n_triangles);
// The positions or normals of the given triangles' vertices, three per triangle, in order.
py::object triangle_vertex_array(const std::vector<Vertex>& vertices, const std::vector<std::size_t>& triangles);
// int64 [first, first + count).
py::object index_range(std::size_t first, std::size_t count);
// The face colours that the mesh library computed, read back as colours.
std::vector<Rgba> read_colour_rows(py::handle array);

}  // namespace brivet::dynamo
