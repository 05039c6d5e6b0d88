// The geographic point, polyline and polygon fields, single and multiple.
// A point travels as {"lat", "lon"}, a line as its points in order and an area
// as the closed ring of its points (the first repeated at the end). Content
// that makes no valid shape decodes to None (a multiple field: to no shapes).
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// The dict is filled "lat" first, then "lon", so the encoded keys keep that order; a point with
// lat 52.1 and lon 4.3 becomes {"lat": 52.1, "lon": 4.3}.
py::object encode_point(py::handle point) {
    py::dict encoded;
    put(encoded, "lat"_n, rt::getattr(point, "lat"_n));
    put(encoded, "lon"_n, rt::getattr(point, "lon"_n));
    return encoded;
}

// Reads the shape's `_points` and encodes each one in order. For a ring, the first point is
// encoded a second time and appended, so points A, B, C give [A, B, C, A] when closed and [A, B,
// C] when open.
py::list encode_points(py::handle shape, bool closed) {
    py::object points = rt::getattr(shape, "_points"_n);
    py::list encoded = encode_each(points, encode_point);
    if (closed) encoded.append(encode_point(rt::item(points, py::int_(0))));
    return encoded;
}

// shape_class(*arguments), None when the shape refuses them with ValueError.
py::object make_shape(py::handle shape_class, py::handle arguments) {
    // A null keyword pointer makes this the positional call shape_class(*arguments). On success
    // the new reference is adopted by steal so that it is released exactly once.
    PyObject* shape = PyObject_Call(shape_class.ptr(), arguments.ptr(), nullptr);
    if (shape) return rt::steal(shape);
    // ValueError is the only error listed as expected here, so a shape class that rejects its
    // arguments with ValueError yields None.
    rt::clear_expected({PyExc_ValueError});
    return py::none();
}

py::object decode_point(py::handle value) {
    // An absent point stays absent rather than being looked up.
    if (value.is_none()) return py::none();
    // A coordinate qualifies when its type is exactly int or float.
    py::object lat = rt::item(value, "lat"_n);
    // "lat" is checked before "lon" is read, so {"lat": "52", "lon": 4} returns None at this line.
    // A bool coordinate is also refused, because its type is bool rather than int.
    if (!is_exact_number(lat)) return py::none();
    py::object lon = rt::item(value, "lon"_n);
    if (!is_exact_number(lon)) return py::none();
    // A ValueError raised by GeoPoint for these coordinates turns the whole point into None
    // through make_shape.
    return make_shape(state().GeoPoint, py::make_tuple(lat, lon));
}

// The shape of the points that `points` (an iterator) decodes to; None at the
// first that decodes to None.
py::object decode_shape(py::handle shape_class, py::handle points) {
    py::list decoded;
    // PyIter_Next hands back a new reference, which steal adopts. It returns null both when the
    // iterator is exhausted and when it fails.
    while (PyObject* raw = PyIter_Next(points.ptr())) {
        py::object point = decode_point(rt::steal(raw));
        // One undecodable point makes the whole shape None. The iterator is left partly consumed.
        if (point.is_none()) return py::none();
        decoded.append(point);
    }
    // A null from PyIter_Next that leaves an error set means iteration failed rather than ended,
    // so the error is raised instead of building a shape from the points read so far.
    if (PyErr_Occurred()) rt::throw_current();
    // The list becomes a tuple so each point is a separate positional argument. Three points call
    // shape_class(p1, p2, p3); no points call shape_class(). Either way, make_shape decides
    // between a shape and None.
    return make_shape(shape_class, rt::steal(PyList_AsTuple(decoded.ptr())));
}

py::object decode_polyline(py::handle value) {
    // None is handled before iterate, so an absent line never reaches the refusal message.
    if (value.is_none()) return py::none();
    py::object points = iterate(value, "GeoPolyline must be constructed from a sequence of GeoPoints.");
    return decode_shape(state().GeoPolyline, points);
}

// True for a dict whose lookup is the dict's own (also a defaultdict's).
bool has_dict_lookup(py::handle value) {
    // tp_as_mapping can be null, so it is tested before mp_subscript is read. A dict subclass that
    // defines its own __getitem__ gets a different slot pointer and is not matched here.
    PyMappingMethods* mapping = Py_TYPE(value.ptr())->tp_as_mapping;
    return PyDict_Check(value.ptr()) && mapping && mapping->mp_subscript == PyDict_Type.tp_as_mapping->mp_subscript;
}

// The ring's closing point (its last entry) is dropped, not compared.
// Mappings cannot be sliced: a slice as a key fails with TypeError before 3.12
// (slices were unhashable) and with KeyError from 3.12 on, when a dict with
// a default would even store it; a dict's own lookup is therefore not asked.
py::object decode_polygon(py::handle value) {
    // The same message is used for a refused dict and for content that cannot be sliced or
    // iterated.
    static const char* const kRefused = "GeoPolygon must be constructed from a sequence of GeoPoints.";
    if (value.is_none()) return py::none();
    // Passing Py_None as the cause gives "raise ... from None", so the TypeError carries no
    // chained context.
    if (has_dict_lookup(value)) rt::raise_from(PyExc_TypeError, kRefused, Py_None);
    // The key is slice(None, -1, None), i.e. value[:-1]. The ring [A, B, C, A] becomes [A, B, C]
    // and decodes to GeoPolygon(A, B, C); [A, B, C, D] likewise loses D.
    py::object all_but_last = rt::steal(PySlice_New(Py_None, py::int_(-1).ptr(), Py_None));
    // The generic item lookup accepts any sequence that supports slicing, for example a list or a
    // tuple. It returns a new reference, or null with an error set.
    PyObject* ring = PyObject_GetItem(value.ptr(), all_but_last.ptr());
    if (!ring) {
        // Both expected lookup errors are replaced by one TypeError, so callers see the same
        // refusal whatever the container type.
        rt::clear_expected({PyExc_TypeError, PyExc_KeyError});
        rt::raise_from(PyExc_TypeError, kRefused, Py_None);
    }
    py::object points = iterate(rt::steal(ring), kRefused);
    return decode_shape(state().GeoPolygon, points);
}

// Lines are encoded open and polygons closed, which mirrors the slice in decode_polygon.
py::object encode_polyline(py::handle shape) { return encode_points(shape, false); }
py::object encode_polygon(py::handle shape) { return encode_points(shape, true); }

// The workspace and the API are not used.
template <py::object (*decode)(py::handle)>
py::object decode_shape_value(py::handle value, py::handle, py::handle) {
    return decode(value);
}

BRIVET_SLOTS(GeoFieldInit, self, ui_name, name, default_, visible, description);
// None is passed for the prefix and suffix slots and for flex. The default is kept exactly as
// given.
py::object geo_field_init(rt::Slots<GeoFieldInit> a) {
    init_field(a[GeoFieldInit::self], a[GeoFieldInit::ui_name], a[GeoFieldInit::name], Py_None, Py_None,
               a[GeoFieldInit::default_], Py_None, a[GeoFieldInit::visible], a[GeoFieldInit::description]);
    return py::none();
}

// A multiple field's default is a list, empty when none is given.
py::object geo_multi_field_init(rt::Slots<GeoFieldInit> a) {
    py::object default_value = or_new_list(a[GeoFieldInit::default_]);
    init_field(a[GeoFieldInit::self], a[GeoFieldInit::ui_name], a[GeoFieldInit::name], Py_None, Py_None, default_value,
               Py_None, a[GeoFieldInit::visible], a[GeoFieldInit::description]);
    return py::none();
}

// Only a default that is not None goes through the subclass's own _serialize_param, looked up on
// self, so a point default encodes to a dict and a line or polygon default to a list of dicts.
py::object geo_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = field_element(self, a[SelfName::name]);
    py::object default_value = rt::getattr(self, "_default"_n);
    put(element, "default"_n,
        default_value.is_none() ? py::none() : rt::call_method(self, "_serialize_param"_n, {default_value}));
    return unevaluated(element);
}

}  // namespace

// The single kinds leave the second slot null and set the flag to false. Each multiple kind reuses
// the matching single encoder and decoder but names its shape class in the second slot and sets
// the flag to true.
const ValueKind geo_point{nullptr, nullptr, encode_point, decode_shape_value<decode_point>, false};
const ValueKind geo_polyline{nullptr, nullptr, encode_polyline, decode_shape_value<decode_polyline>, false};
const ValueKind geo_polygon{nullptr, nullptr, encode_polygon, decode_shape_value<decode_polygon>, false};
const ValueKind geo_points{nullptr, "GeoPoint", encode_point, decode_shape_value<decode_point>, true};
const ValueKind geo_polylines{nullptr, "GeoPolyline", encode_polyline, decode_shape_value<decode_polyline>, true};
const ValueKind geo_polygons{nullptr, "GeoPolygon", encode_polygon, decode_shape_value<decode_polygon>, true};

namespace {

const char* const kGeoPointFieldInit =
    "GeoPointField can be used for the selection of a geographical location on a MapView/GeoJSONView.\n\n"
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param description: see Field.\n\nData: GeoPoint.";

const char* const kGeoPolylineFieldInit =
    "GeoPolylineField can be used for the selection of a geographical (poly)line on a MapView/GeoJSONView.\n\n"
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param description: see Field.\n\nData: GeoPolyline.";

const char* const kGeoPolygonFieldInit =
    "GeoPolygonField can be used for the selection of a geographical polygon on a MapView/GeoJSONView.\n\n"
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param description: see Field.\n\nData: GeoPolygon.";

// The multiple fields share this text, which lists only the parameters.
const char* const kMultiGeoInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param description: see Field.";

}  // namespace

void define_geo_fields(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();

    // The shape names are passed as strings, so the default annotation holds forward references.
    // It covers a single shape or a list of one kind of shape.
    py::object geo_default = rt::subscript(
        t.Union, {py::str("GeoPoint"), py::str("GeoPolyline"), py::str("GeoPolygon"),
                  rt::subscript(t.List, {py::str("GeoPoint")}), rt::subscript(t.List, {py::str("GeoPolyline")}),
                  rt::subscript(t.List, {py::str("GeoPolygon")})});
    // _GeoField is abstract. Its __init__ and _type must be provided by a subclass, and its two
    // static codecs are only placeholders until a subclass replaces them.
    py::object geo_field = rt::def_class(m, "_GeoField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", geo_init(geo_default), geo_field_init).abstract();
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        c.method("_specific_validation", validation(false), returns_none).returns(py::none());
        c.static_method("_serialize_param", {arg("value", t.any)}, rt::not_implemented)
            .returns(rt::subscript(t.Optional, {rt::subscript(t.Union, {b.dict, b.list})}));
        c.static_method("_deserialize_param", decoding(), rt::not_implemented).returns(t.any);
        c.method("_generate_entity_type", {str("name")}, geo_field_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), generate_by_default).returns(t.generated);
    });

    // `shape` is a reference to a member of State, so each row uses whatever class State holds
    // when the loop runs. `encoded` is the return annotation for _serialize_param.
    struct Geo {
        const char* name;
        const char* type;
        const py::object& shape;
        const char* doc;
        const ValueKind& values;
        py::object encoded;
    };
    const Geo shapes[] = {
        {"GeoPointField", "geo_point", s.GeoPoint, kGeoPointFieldInit, geo_point, b.dict},
        {"GeoPolylineField", "geo_polyline", s.GeoPolyline, kGeoPolylineFieldInit, geo_polyline,
         rt::subscript(t.List, {b.dict})},
        {"GeoPolygonField", "geo_polygon", s.GeoPolygon, kGeoPolygonFieldInit, geo_polygon,
         rt::subscript(t.List, {b.dict})},
    };
    for (const Geo& g : shapes) {
        // Each concrete class sets _type as a plain class string, which takes the place of the
        // base's abstract property.
        rt::def_class(m, g.name, {geo_field}, nullptr, [&](rt::ClassBody& c) {
            c.attr("_type", py::str(g.type));
            c.method("__init__", geo_init(g.shape), geo_field_init).doc(g.doc);
            c.static_method("_serialize_param", {arg("value", g.shape)}, value_serialize_param(g.values))
                .returns(g.encoded);
            // The annotation is Optional because content that makes no valid shape decodes to
            // None.
            c.static_method("_deserialize_param", decoding(), value_deserialize_param(g.values))
                .returns(rt::subscript(t.Optional, {g.shape}));
        });
    }
}

void define_geo_multi_fields(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    // These lists annotate with the shape classes themselves, not the string names used in
    // define_geo_fields.
    py::object point_list = rt::subscript(t.List, {s.GeoPoint});
    py::object polyline_list = rt::subscript(t.List, {s.GeoPolyline});
    py::object polygon_list = rt::subscript(t.List, {s.GeoPolygon});

    // The base is fetched from the module by name, so define_geo_fields must already have run.
    py::object multi = rt::def_class(m, "_GeoMultiField", {m.get("_GeoField")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", geo_init(rt::subscript(t.Union, {point_list, polyline_list, polygon_list})),
                 geo_multi_field_init)
            .abstract();
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        c.method("_specific_validation", validation(true), returns_none).returns(py::none());
    });

    struct Geo {
        const char* name;
        const char* type;
        const py::object& shapes;
        const ValueKind& values;
    };
    const Geo kinds[] = {
        {"_GeoMultiPointField", "geo_multi_point", point_list, geo_points},
        {"_GeoMultiPolylineField", "geo_multi_polyline", polyline_list, geo_polylines},
        {"_GeoMultiPolygonField", "geo_multi_polygon", polygon_list, geo_polygons},
    };
    for (const Geo& g : kinds) {
        rt::def_class(m, g.name, {multi}, nullptr, [&](rt::ClassBody& c) {
            c.attr("_type", py::str(g.type));
            c.method("__init__", geo_init(g.shapes), geo_multi_field_init).doc(kMultiGeoInit);
            // A multiple field serializes to a list and deserializes to a list of its own shape
            // type.
            c.static_method("_serialize_param", {arg("value", g.shapes)}, value_serialize_param(g.values))
                .returns(b.list);
            c.static_method("_deserialize_param", decoding(), value_deserialize_param(g.values)).returns(g.shapes);
        });
    }
}

}  // namespace brivet::parametrization
