/*
 * Builds numpy arrays from the packed geometry vectors and reads face colours back from one. Each
 * builder allocates a C-ordered array and writes straight into its buffer through mutable_data,
 * indexing the input vectors with no bounds checks, so callers must keep every requested index
 * inside the vectors.
 */
#include "arrays.hpp"

#include <pybind11/numpy.h>

namespace brivet::dynamo {

namespace {

// Allocates an uninitialised row-major (rows, 3) array, so each row is three consecutive doubles
// that put fills.
py::array_t<double> doubles(std::size_t rows) {
    return py::array_t<double>({static_cast<py::ssize_t>(rows), py::ssize_t{3}});
}

void put(double* row, const Vertex& v) {
    row[0] = v.x;
    row[1] = v.y;
    row[2] = v.z;
}

}  // namespace

py::object vertex_array(const std::vector<Vertex>& vertices, std::size_t first, std::size_t count) {
    py::array_t<double> array = doubles(count);
    double* out = array.mutable_data();
    // Precondition: first + count must not exceed vertices.size().
    for (std::size_t i = 0; i < count; ++i) put(out + 3 * i, vertices[first + i]);
    return array;
}

// Precondition: count must not exceed colours.size(); only the first count colours are copied.
py::object colour_array(const std::vector<Rgba>& colours, std::size_t count) {
    py::array_t<std::uint8_t> array({static_cast<py::ssize_t>(count), py::ssize_t{4}});
    std::uint8_t* out = array.mutable_data();
    for (std::size_t i = 0; i < count; ++i) {
        out[4 * i] = colours[i].r;
        out[4 * i + 1] = colours[i].g;
        out[4 * i + 2] = colours[i].b;
        out[4 * i + 3] = colours[i].a;
    }
    return array;
}

py::object triangle_array(std::size_t n_triangles) {
    py::array_t<std::int64_t> array({static_cast<py::ssize_t>(n_triangles), py::ssize_t{3}});
    std::int64_t* out = array.mutable_data();
    // Writes 0 to 3n - 1 straight through the flat buffer, so row k holds 3k, 3k + 1, 3k + 2; for
    // n_triangles 2 this gives [[0, 1, 2], [3, 4, 5]].
    for (std::size_t i = 0; i < 3 * n_triangles; ++i) out[i] = static_cast<std::int64_t>(i);
    return array;
}

py::object triangle_vertex_array(const std::vector<Vertex>& vertices, const std::vector<std::size_t>& triangles) {
    py::array_t<double> array = doubles(3 * triangles.size());
    double* out = array.mutable_data();
    for (std::size_t k = 0; k < triangles.size(); ++k)
        for (std::size_t j = 0; j < 3; ++j) put(out + 3 * (3 * k + j), vertices[3 * triangles[k] + j]);
    return array;
}

py::object index_range(std::size_t first, std::size_t count) {
    py::array_t<std::int64_t> array(static_cast<py::ssize_t>(count));
    std::int64_t* out = array.mutable_data();
    // For first 5 and count 3 this gives [5, 6, 7].
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::int64_t>(first + i);
    return array;
}

std::vector<Rgba> read_colour_rows(py::handle array) {
    // ensure converts or force-casts the input to a C-contiguous uint8 array and yields null on
    // failure, which throw_current turns into the pending Python error.
    auto rows = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>::ensure(array);
    if (!rows) brivet::rt::throw_current();
    if (rows.ndim() != 2 || rows.shape(1) != 4)
        brivet::rt::raise(PyExc_ValueError, "face colours must have four components");
    std::vector<Rgba> colours(static_cast<std::size_t>(rows.shape(0)));
    const std::uint8_t* in = rows.data();
    // Flat 4 * i indexing is valid because the array is C-contiguous with exactly four columns.
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = {in[4 * i], in[4 * i + 1], in[4 * i + 2], in[4 * i + 3]};
    return colours;
}

}  // namespace brivet::dynamo
