// Float64 numpy arrays made and read natively. arrays.cpp is the only file of
// the module that includes pybind11's numpy support, which is heavy to compile.
#pragma once

#include "brivet/runtime.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace brivet::geometry {

namespace py = pybind11;
namespace rt = brivet::rt;

// Makes what the array helpers keep (numpy's float64 dtype and `array`
// function of the given numpy module); called once while the module loads.
void prepare_arrays(py::handle numpy);

// What to hand numpy's array constructors for an app's `value`: numpy before
// 2.0 reads a list's items as borrowed pointers while their conversions run
// app code (which may empty the list under it), so exact lists, also nested
// ones, become tuples of the same items, made without running app code.
py::object array_input(py::handle value);

// A new float64 array of the given shape filled from `data` (row-major).
py::object new_float64_array(const double* data, std::initializer_list<py::ssize_t> shape);
// A new int64 array of the given shape filled from `data` (row-major).
py::object new_int64_array(const std::int64_t* data, std::initializer_list<py::ssize_t> shape);

// Copies a float64 array of exactly `shape` into `out` (row-major); false,
// without an error, when `value` is not such an array.
bool read_float64_array(py::handle value, std::initializer_list<py::ssize_t> shape, double* out);

// Converts `value` to a float64 array the way numpy would (errors propagate)
// and copies it into `out`; false when the converted shape differs.
bool convert_float64_array(py::handle value, std::initializer_list<py::ssize_t> shape, double* out);

// np.array(value, dtype=np.float64), the matrix of a scene edge; with `share`,
// `value` itself when it already is an exact (4, 4) float64 ndarray.
py::object float64_matrix(py::handle value, bool share);

}  // namespace brivet::geometry
