// The parameter codecs: encoding and decoding of parameter values.
#include <cmath>

#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

// `cls._serialize_param(value)` of the field class bound to `cls_name` in the module.
py::object field_codec(const char* cls_name, py::handle value) {
    return rt::call_method(global(cls_name), "_serialize_param", {value});
}

py::object encode(py::handle value);

py::list encode_items(py::handle sequence) {
    py::list result;
    for (py::handle item : sequence) result.append(encode(item));
    return result;
}

py::object encode_value(py::handle value) {
    const State& s = state();
    PyObject* v = value.ptr();
    // The plain JSON leaves need no rule but the NaN test.
    if (v == Py_None || PyUnicode_CheckExact(v) || PyBool_Check(v) || PyLong_CheckExact(v))
        return py::reinterpret_borrow<py::object>(value);
    if (PyFloat_CheckExact(v)) {
        if (std::isnan(PyFloat_AS_DOUBLE(v))) return py::none();
        return py::reinterpret_borrow<py::object>(value);
    }
    if (is_instance(value, s.Color)) return encode(field_codec("ColorField", value));
    if (is_instance(value, s.GeoPoint)) return encode(field_codec("GeoPointField", value));
    if (is_instance(value, s.GeoPolyline)) return encode(field_codec("GeoPolylineField", value));
    if (is_instance(value, s.GeoPolygon)) return encode(field_codec("GeoPolygonField", value));
    if (is_instance(value, s.Entity)) return field_codec("_EntityOptionField", value);
    if (is_instance(value, s.FileResource)) return field_codec("FileField", value);
    if (PyList_Check(v) || PyTuple_Check(v)) return encode_items(value);
    if (PyDict_Check(v)) {
        py::dict result;
        py::object items = rt::steal(PySequence_List(rt::call_method(value, "items").ptr()));
        for (py::handle item : items) result[rt::item(item, py::int_(0))] = encode(rt::item(item, py::int_(1)));
        return result;
    }
    if (is_instance(value, s.ndarray)) return encode(rt::call_method(value, "tolist"));
    if (is_instance(value, s.floating)) return rt::steal(PyNumber_Float(v));
    if (is_instance(value, s.integer)) return rt::steal(PyNumber_Long(v));
    if (is_instance(value, s.date)) return rt::call_method(value, "isoformat");
    // Anything else: None when it is (or holds) NaN, else unchanged.
    PyObject* nan = PyObject_CallOneArg(s.isnan.ptr(), v);
    if (!nan) {
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) rt::throw_current();
        PyErr_Clear();
        return py::reinterpret_borrow<py::object>(value);
    }
    py::object any = rt::call_method(rt::steal(nan), "any");
    return rt::truthy(any) ? py::none() : py::reinterpret_borrow<py::object>(value);
}

py::object encode(py::handle value) {
    if (Py_EnterRecursiveCall(" while encoding parameters")) rt::throw_current();
    struct Leave {
        ~Leave() { Py_LeaveRecursiveCall(); }
    } leave;
    return encode_value(value);
}

}  // namespace

py::object serialize_params(py::handle params) {
    py::dict result;
    py::object items = rt::steal(PySequence_List(rt::call_method(params, "items").ptr()));
    for (py::handle item : items) result[rt::item(item, py::int_(0))] = encode(rt::item(item, py::int_(1)));
    return result;
}

namespace body {

py::object serialize_params(const rt::Args& a) { return parametrization::serialize_params(a[0]); }

BRIVET_FORM_NOT_YET(deserialize_params)
BRIVET_FORM_NOT_YET(deserialize_summary)

}  // namespace body

}  // namespace brivet::parametrization
