// The parameter codecs: encoding and decoding of parameter values, the module
// functions _serialize_params, _deserialize_params and _deserialize_summary,
// and the mapping _FIELD_TYPE_MAPPING from frontend type to field class.
#include <cmath>

#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// `cls._serialize_param(value)` of the field class bound to `cls_name` in the module.
py::object field_codec(py::handle cls_name, py::handle value) {
    return rt::call_method(rt::global(cls_name), "_serialize_param"_n, {value});
}

py::object encode(py::handle value);

py::list encode_items(py::handle sequence) {
    py::list result;
    for (py::handle item : sequence) result.append(encode(item));
    return result;
}

// A new plain dict with the same keys in the same order and each value
// encoded. The items are taken first: encoding a value may run app code.
py::dict encode_mapping(py::handle mapping) {
    py::dict result;
    for (const auto& [key, value] : items_of(mapping)) {
        py::object encoded = encode(value);
        rt::put(result, key, encoded);
    }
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
    if (is_instance(value, s.Color)) return encode(field_codec("ColorField"_n, value));
    if (is_instance(value, s.GeoPoint)) return encode(field_codec("GeoPointField"_n, value));
    if (is_instance(value, s.GeoPolyline)) return encode(field_codec("GeoPolylineField"_n, value));
    if (is_instance(value, s.GeoPolygon)) return encode(field_codec("GeoPolygonField"_n, value));
    if (is_instance(value, s.Entity)) return field_codec("_EntityOptionField"_n, value);
    if (is_instance(value, s.FileResource)) return field_codec("FileField"_n, value);
    if (PyList_Check(v) || PyTuple_Check(v)) return encode_items(value);
    if (PyDict_Check(v)) return encode_mapping(value);
    if (is_instance(value, s.ndarray)) return encode(rt::call_method(value, "tolist"_n));
    // A numpy float becomes a runtime float, NaN becoming None like any NaN
    // (NaN is no JSON).
    if (is_instance(value, s.floating)) {
        py::object number = rt::steal(PyNumber_Float(v));
        if (std::isnan(PyFloat_AS_DOUBLE(number.ptr()))) return py::none();
        return number;
    }
    if (is_instance(value, s.integer)) return rt::steal(PyNumber_Long(v));
    if (is_instance(value, s.date)) return rt::call_method(value, "isoformat"_n);
    // Anything else: None when it is (or holds) NaN, else unchanged.
    PyObject* nan = PyObject_CallOneArg(s.isnan.ptr(), v);
    if (!nan) {
        rt::clear_expected({PyExc_TypeError});
        return py::reinterpret_borrow<py::object>(value);
    }
    py::object any = rt::call_method(rt::steal(nan), "any"_n);
    return rt::truthy(any) ? py::none() : py::reinterpret_borrow<py::object>(value);
}

py::object encode(py::handle value) {
    // Values nest (and may hold themselves): one native level per value.
    rt::RecursionGuard level(" while encoding parameters");
    return encode_value(value);
}

}  // namespace

// Any mapping that offers `items` (None: AttributeError).
py::object serialize_params(py::handle params) { return encode_mapping(params); }

namespace {

// The decoding of one value by the codec of its type string, stored back at
// `key` of `container`. A type without codec, and a KeyError or AttributeError
// of the lookup, the codec or the store, leave the value as it is.
void decode_at(py::handle codecs, py::handle container, py::handle key, py::handle value, py::handle type,
               py::handle workspace_id, py::handle api) {
    rt::suppress({PyExc_KeyError, PyExc_AttributeError}, [&] {
        py::object codec;
        if (PyDict_CheckExact(codecs.ptr())) {
            PyObject* found = PyDict_GetItemWithError(codecs.ptr(), type.ptr());
            if (!found) {
                if (PyErr_Occurred()) rt::throw_current();
                return;
            }
            codec = rt::borrow(found);
        } else {
            codec = rt::item(codecs, type);
        }
        py::object decoded = rt::call_method(codec, "_deserialize_param"_n, {value, workspace_id, api});
        set_key(container, key, decoded);
    });
}

// get_key(params, key), or an empty object when the key is not found.
py::object value_at(py::handle params, py::handle key) {
    try {
        return get_key(params, key);
    } catch (py::error_already_set& e) {
        if (!caught(e, "_ParamNotFoundError"_n)) throw;
    }
    return py::object();
}

// The rows of a dynamic array or table: per sub type (outer), per row (inner).
void decode_rows(py::handle codecs, py::handle record, py::handle rows, py::handle workspace_id, py::handle api) {
    py::object sub_types = rt::item(record, "sub_types"_n);
    for (const auto& [sub_key, sub_record] : items_of(sub_types)) {
        for (py::handle row : rows) {
            py::object value = value_at(row, sub_key);
            if (!value) continue;
            py::object type;
            if (!rt::suppress({PyExc_KeyError, PyExc_AttributeError}, [&] { type = rt::item(sub_record, "type"_n); }))
                continue;
            decode_at(codecs, row, sub_key, value, type, workspace_id, api);
        }
    }
}

}  // namespace

py::object deserialize_params(py::handle param_types, py::handle params, py::handle workspace_id, py::handle api) {
    // A reply without type records (an entity or revision without
    // "param_types") decodes nothing.
    if (param_types.is_none()) return rt::call(rt::global("munchify"_n), {params});
    py::object copy = rt::call(rt::getattr(rt::global("copy"_n), "deepcopy"), {params});
    py::object codecs = rt::global("_FIELD_TYPE_MAPPING"_n);
    for (const auto& [key, record] : items_of(param_types)) {
        py::object value = value_at(copy, key);
        if (!value) continue;
        py::object type = rt::item(record, "type"_n);
        if (rt::equal(type, "DynamicArray"_n) || rt::equal(type, "table"_n))
            decode_rows(codecs, record, value, workspace_id, api);
        else
            decode_at(codecs, copy, key, value, type, workspace_id, api);
    }
    return rt::call(rt::global("munchify"_n), {copy});
}

py::object deserialize_summary(py::handle summary) {
    py::handle kept = state().summary_names;
    py::dict reduced;
    for (const auto& [item_key, item] : items_of(summary)) {
        py::dict values;
        for (const auto& [name, value] : items_of(item)) {
            int keep = PySet_Contains(kept.ptr(), name.ptr());
            if (keep < 0) rt::throw_current();
            if (keep && PyDict_SetItem(values.ptr(), name.ptr(), value.ptr()) < 0) rt::throw_current();
        }
        rt::put(reduced, item_key, values);
    }
    return rt::call(rt::global("Munch"_n), {reduced});
}

namespace {

BRIVET_SLOTS(SerializeParams, params);
py::object serialize_params_function(rt::Slots<SerializeParams> a) {
    return parametrization::serialize_params(a[SerializeParams::params]);
}

BRIVET_SLOTS(DeserializeParams, param_types, params, workspace_id, api);
py::object deserialize_params_function(rt::Slots<DeserializeParams> a) {
    return parametrization::deserialize_params(a[DeserializeParams::param_types], a[DeserializeParams::params],
                                               a[DeserializeParams::workspace_id], a[DeserializeParams::api]);
}

BRIVET_SLOTS(DeserializeSummary, summary);
py::object deserialize_summary_function(rt::Slots<DeserializeSummary> a) {
    return parametrization::deserialize_summary(a[DeserializeSummary::summary]);
}

}  // namespace

void define_field_type_mapping(rt::Module& m) {
    py::dict mapping;
    for (const char* name : {"GeoPointField", "GeoPolylineField", "GeoPolygonField", "_GeoMultiPointField",
                             "_GeoMultiPolylineField", "_GeoMultiPolygonField", "ColorField", "DateField",
                             "EntityOptionField", "ChildEntityOptionField", "SiblingEntityOptionField",
                             "EntityMultiSelectField", "ChildEntityMultiSelectField", "SiblingEntityMultiSelectField",
                             "FileField", "MultiFileField"}) {
        py::object cls = m.get(name);
        mapping[rt::getattr(cls, "_type"_n)] = cls;
    }
    m.set("_FIELD_TYPE_MAPPING", mapping);
}

void define_codec_functions(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    rt::def_function(m, "_serialize_params", {arg("params", t.params)}, serialize_params_function).returns(b.dict);
    rt::def_function(m, "_deserialize_params",
                     {arg("param_types", t.optional_dict), arg("params", t.params),
                      arg("workspace_id", b.int_, py::none()), arg("api", t.api, py::none())},
                     deserialize_params_function)
        .returns(t.munch);
    rt::def_function(m, "_deserialize_summary", {arg("summary", b.dict).as_dict()}, deserialize_summary_function)
        .returns(t.munch);
}

}  // namespace brivet::parametrization
