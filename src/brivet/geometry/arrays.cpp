#include "arrays.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace brivet::geometry {

namespace {

// Made by prepare_arrays while the module loads (see Refs in geometry.hpp).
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

// Deeper than any numpy's largest number of dimensions: numpy reads no list
// below this level.
constexpr int array_input_depth = 66;

using Frozen = std::map<std::pair<PyObject*, int>, py::object>;

// `value` with each exact list down to `depth` levels replaced by a tuple of
// the same items, and each exact tuple holding such a list rebuilt. Runs no
// app code; a list met again at the same depth gives the same tuple, so
// shared and cyclic lists take linear work.
py::object frozen(py::handle value, int depth, Frozen& made) {
    PyObject* v = value.ptr();
    bool is_list = PyList_CheckExact(v);
    if (depth == 0 || !(is_list || PyTuple_CheckExact(v))) return py::reinterpret_borrow<py::object>(value);
    auto key = std::make_pair(v, depth);
    if (auto found = made.find(key); found != made.end()) return found->second;
    py::object copy;
    if (is_list) copy = rt::steal(PyList_AsTuple(v));
    py::handle source = is_list ? py::handle(copy) : value;
    Py_ssize_t n = PyTuple_GET_SIZE(source.ptr());
    for (Py_ssize_t i = 0; i < n; ++i) {
        py::handle item = PyTuple_GET_ITEM(source.ptr(), i);
        py::object inner = frozen(item, depth - 1, made);
        if (inner.is(item)) continue;
        if (!copy) {  // a tuple of the app's: a new one with the same items so far
            copy = rt::steal(PyTuple_New(n));
            for (Py_ssize_t j = 0; j < n; ++j) {
                PyObject* same = PyTuple_GET_ITEM(v, j);
                Py_INCREF(same);
                PyTuple_SET_ITEM(copy.ptr(), j, same);
            }
        }
        PyObject* old = PyTuple_GET_ITEM(copy.ptr(), i);
        PyTuple_SET_ITEM(copy.ptr(), i, inner.release().ptr());
        Py_DECREF(old);  // still held by the app's container
    }
    py::object result = copy ? copy : py::reinterpret_borrow<py::object>(value);
    made.emplace(key, result);
    return result;
}

}  // namespace

py::object array_input(py::handle value) {
    Frozen made;
    return frozen(value, array_input_depth, made);
}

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

void prepare_arrays(py::handle numpy) {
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
    auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array_input(value));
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
    if (share && Py_TYPE(value.ptr()) == reinterpret_cast<PyTypeObject*>(py::detail::npy_api::get().PyArray_Type_)) {
        const auto* raw = py::detail::array_proxy(value.ptr());
        if (raw->descr == float64 && raw->nd == 2 && raw->dimensions[0] == 4 && raw->dimensions[1] == 4)
            return py::reinterpret_borrow<py::object>(value);
    }
    return rt::call(the_array, {array_input(value)}, rt::keywords<"dtype">(), {float64});
}

}  // namespace brivet::geometry
