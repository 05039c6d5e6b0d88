#include "arrays.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstring>

namespace brivet::geometry {

namespace {

// Made by load_arrays while the module loads (see Refs in geometry.hpp).
PyObject* the_float64 = nullptr;  // numpy's float64 dtype
PyObject* the_array = nullptr;    // numpy.array

bool shape_matches(const py::array& array, std::initializer_list<py::ssize_t> shape) {
    if (array.ndim() != static_cast<py::ssize_t>(shape.size())) return false;
    py::ssize_t axis = 0;
    for (py::ssize_t extent : shape)
        if (array.shape(axis++) != extent) return false;
    return true;
}

// Row-major copy that honours the array's strides.
void copy_out(const py::array& array, double* out) {
    const auto* base = static_cast<const char*>(array.data());
    py::ssize_t ndim = array.ndim();
    if (ndim == 1) {
        for (py::ssize_t i = 0; i < array.shape(0); ++i)
            std::memcpy(out++, base + i * array.strides(0), sizeof(double));
        return;
    }
    for (py::ssize_t i = 0; i < array.shape(0); ++i)
        for (py::ssize_t j = 0; j < array.shape(1); ++j)
            std::memcpy(out++, base + i * array.strides(0) + j * array.strides(1), sizeof(double));
}

}  // namespace

py::object new_float64_array(const double* data, std::initializer_list<py::ssize_t> shape) {
    py::array_t<double> out{std::vector<py::ssize_t>(shape)};
    std::copy(data, data + out.size(), out.mutable_data());
    return out;
}

py::object new_int64_array(const std::int64_t* data, std::initializer_list<py::ssize_t> shape) {
    py::array_t<std::int64_t> out{std::vector<py::ssize_t>(shape)};
    std::copy(data, data + out.size(), out.mutable_data());
    return out;
}

void load_arrays(py::handle numpy) {
    // The first use of pybind11's numpy support imports numpy's core: done
    // here, at load, and never for the first time while a call runs.
    the_float64 = py::dtype::of<double>().release().ptr();
    the_array = rt::getattr(numpy, "array").release().ptr();
}

bool read_float64_array(py::handle value, std::initializer_list<py::ssize_t> shape, double* out) {
    PyObject* float64 = the_float64;
    if (!py::isinstance<py::array>(value)) return false;
    // The transform builders make exact C-ordered arrays: read those without
    // going through the array API.
    const auto* raw = py::detail::array_proxy(value.ptr());
    if (raw->descr != float64 || raw->nd != static_cast<int>(shape.size())) return false;
    auto array = py::reinterpret_borrow<py::array>(value);
    if (array.ndim() > 2 || !shape_matches(array, shape)) return false;
    copy_out(array, out);
    return true;
}

bool convert_float64_array(py::handle value, std::initializer_list<py::ssize_t> shape, double* out) {
    auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(value);
    if (!array) {
        // ensure() clears numpy's error: a value without a float conversion is not such an array.
        if (!PyErr_Occurred()) return false;
        rt::throw_current();
    }
    if (array.ndim() > 2 || !shape_matches(array, shape)) return false;
    copy_out(array, out);
    return true;
}

py::object float64_matrix(py::handle value, bool share) {
    PyObject* float64 = the_float64;
    static py::handle dtype_keyword = rt::kwnames({"dtype"});
    if (share && Py_TYPE(value.ptr()) == reinterpret_cast<PyTypeObject*>(py::detail::npy_api::get().PyArray_Type_)) {
        const auto* raw = py::detail::array_proxy(value.ptr());
        if (raw->descr == float64 && raw->nd == 2 && raw->dimensions[0] == 4 && raw->dimensions[1] == 4)
            return py::reinterpret_borrow<py::object>(value);
    }
    return rt::call(the_array, {value}, dtype_keyword, {float64});
}

}  // namespace brivet::geometry
