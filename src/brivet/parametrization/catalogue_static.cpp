// Class statements of the multiple geographic fields, the text area, the
// static text and image, and the hidden field.
#include "bodies.hpp"

namespace brivet::parametrization {

using namespace decl;
using namespace body;

namespace {

// Shared init docstring for the three concrete multi-geo classes created in the loop below.
const char* const kMultiGeoInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param description: see Field.";

// Class docstring for `TextAreaField`; its leading and trailing spaces are stored as written.
const char* const kTextAreaField = " Multiple lines textual input. For one line use TextField. ";

// Init docstring for `TextAreaField`, including the data form its value takes.
const char* const kTextAreaFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param flex: see Field.\n:param description: see Field.\n\n"
    "Data: string, the empty string when empty.";

// Init docstring for `Text`. The class is registered with no class docstring, so the
// 1800-character limit appears only here.
const char* const kTextInit =
    "Field that can be used to display a static text (max. 1800 characters). It is not included in the parameter "
    "set.\n\n"
    "Changed in v13.3.0: character limit has been increased from 500 to 1800.\n\n"
    ":param value: the text to show.\n:param visible: see Field.\n:param flex: see Field.";

// Init docstring for `Image`. Its `align` values match the `Literal` annotation built just before
// the class is defined.
const char* const kImageInit =
    "::version(v14.3.0)\n\n"
    "Field that can be used to display a static image.\n\n"
    ":param path: path of the image relative to the app's assets directory; path traversal is not allowed.\n"
    ":param align: alignment of the image, 'left', 'center' or 'right'.\n"
    ":param caption: caption of the image (max. 200 characters).\n"
    ":param flex: width of the image as a percentage of the parametrization component.\n"
    ":param max_width: maximum width of the image in pixels, so that it does not end up pixelated.\n"
    ":param visible: can be used when the visibility depends on other input fields.";

// Class docstring for `HiddenField`.
const char* const kHiddenField =
    "The purpose of a HiddenField is to store data in the parameter set of the form without showing it in the "
    "editor.\n\n"
    ".. warning:: Do not store large amounts of data in a HiddenField: it makes the app slow and possibly "
    "unstable.";

// Init docstring for `HiddenField`, which takes only `ui_name` and `name`.
const char* const kHiddenFieldInit =
    ":param ui_name: user-defined name of the field.\n"
    ":param name: the position of the parameter in the stored parameter set.";

// Attached to `HiddenField._validate`, which this class defines itself instead of a
// `_specific_validation`.
const char* const kHiddenFieldValidate =
    "A hidden field is always added to the valid parameters and may hold any type of value.\n\n"
    ":param name: location of the field in the parameter set, replaced by the field's own `name` when one was "
    "given.\n"
    ":returns: the valid parameter set extended with the hidden field's value.";

}  // namespace

// Needs `s.GeoPoint`, `s.GeoPolyline`, `s.GeoPolygon`, `s.Field`, and the module's `_GeoField` and
// `Literal` to exist beforehand. It writes `s.TextAreaField`, `s.Text`, `s.Image` and
// `s.HiddenField` into State.
void define_static_elements(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    py::object point_list = List(s.GeoPoint);
    py::object polyline_list = List(s.GeoPolyline);
    py::object polygon_list = List(s.GeoPolygon);

    // Abstract base of the multi-geo classes. Its `__init__` accepts any of the three list types,
    // and its `_specific_validation` returns None, adding no checks.
    py::object multi = rt::def_class(m, "_GeoMultiField", {m.get("_GeoField")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", geo_init(Union({point_list, polyline_list, polygon_list})),
                 rt::slotted<GeoFieldInit>(geo_multi_field_init))
            .abstract();
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        c.method("_specific_validation", validation(true), returns_none).returns(py::none());
    });

    // One row of the `kinds` table. `shapes` and `values` are references, so the table must not
    // outlive `point_list`, `polyline_list`, `polygon_list` or the `ValueKind` objects.
    struct Geo {
        const char* name;
        const char* type;
        const py::object& shapes;
        const ValueKind& values;
    };
    // Each entry gives the class name, the frontend `_type`, the `__init__` and return annotation,
    // and the `ValueKind` that drives the codec.
    const Geo kinds[] = {
        {"_GeoMultiPointField", "geo_multi_point", point_list, geo_points},
        {"_GeoMultiPolylineField", "geo_multi_polyline", polyline_list, geo_polylines},
        {"_GeoMultiPolygonField", "geo_multi_polygon", polygon_list, geo_polygons},
    };
    // The three subclasses differ only in the fields of their `Geo` row; all share
    // `geo_multi_field_init` and `kMultiGeoInit`.
    for (const Geo& g : kinds) {
        rt::def_class(m, g.name, {multi}, nullptr, [&](rt::ClassBody& c) {
            c.attr("_type", py::str(g.type));
            c.method("__init__", geo_init(g.shapes), rt::slotted<GeoFieldInit>(geo_multi_field_init))
                .doc(kMultiGeoInit);
            // These are the static hooks that `encode_value` and `decode_at` call.
            // `define_field_type_mapping` reaches these classes through their `_type`, so the
            // `_type` strings above are what map frontend types to these codecs.
            c.static_method("_serialize_param", {arg("value", g.shapes)},
                            rt::slotted<Encode>(value_serialize_param(g.values)))
                .returns(b.list);
            c.static_method("_deserialize_param", decoding(), rt::slotted<Decode>(value_deserialize_param(g.values)))
                .returns(g.shapes);
        });
    }

    // Derived from `Field`; the class object is kept in `s.TextAreaField`.
    s.TextAreaField = rt::def_class(m, "TextAreaField", {s.Field}, kTextAreaField, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("textarea"));
        // `flex` defaults to 100 here, whereas the select fields default it to None.
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), str("default", Py_None), arg("visible", t.visible, Py_True),
                  arg("flex", b.int_, py::int_(100)), str_kw("description", Py_None)},
                 rt::slotted<TextAreaFieldInit>(text_area_field_init))
            .doc(kTextAreaFieldInit);
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(text_area_field_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_by_default)).returns(t.generated);
        c.method("_specific_validation", validation(true), rt::slotted<ValueCheck>(text_area_field_specific_validation))
            .returns(py::none());
    });
    // `TextAreaInput` is a second name for the same class.
    m.alias("TextAreaInput", "TextAreaField");

    // A display-only field: its `_type` is "text_output", and its validation is `returns_none`
    // with `validation(false)`.
    s.Text = rt::def_class(m, "Text", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("text_output"));
        c.method("__init__", {str("value"), kw("visible", t.visible, Py_True), kw("flex", b.int_, py::int_(100))},
                 rt::slotted<TextInit>(text_init))
            .doc(kTextInit);
        c.method("_specific_validation", validation(false), returns_none).returns(py::none());
        // Unlike the input fields, its `_generate_entity_type` is annotated to return
        // `t.generated`, not a dict.
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(text_generate_entity_type))
            .returns(t.generated);
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_by_default)).returns(t.generated);
    });

    // Restricts `align` to the three listed strings; the default "center" is one of them.
    py::object align = rt::subscript(m.get("Literal"), {py::str("left"), py::str("center"), py::str("right")});
    s.Image = rt::def_class(m, "Image", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("image_output"));
        // `max_width` defaults to None, meaning no limit is given. Every parameter after `path` is
        // declared with `kw`/`str_kw`.
        c.method("__init__",
                 {str("path"), kw("align", align, py::str("center")), str_kw("caption", Py_None),
                  kw("flex", b.int_, py::int_(100)), kw("max_width", b.int_, Py_None),
                  kw("visible", t.visible, Py_True)},
                 rt::slotted<ImageInit>(image_init))
            .doc(kImageInit);
        c.method("_specific_validation", validation(false), returns_none).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(image_generate_entity_type))
            .returns(t.generated);
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_by_default)).returns(t.generated);
    });

    // `HiddenField` has no base class, not even `Field`, so each hook it needs is defined here
    // directly.
    s.HiddenField = rt::def_class(m, "HiddenField", {}, kHiddenField, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("hidden"));
        c.method("__init__", {str("ui_name"), str("name", Py_None)}, rt::slotted<HiddenFieldInit>(hidden_field_init))
            .doc(kHiddenFieldInit);
        // `valid_params` is marked `as_dict`, and the method returns that dict extended with the
        // hidden value.
        c.method("_validate", {str("name"), arg("params", t.params), arg("valid_params", b.dict).as_dict()},
                 rt::slotted<Validate>(hidden_field_validate))
            .returns(b.dict)
            .doc(kHiddenFieldValidate);
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(hidden_field_generate_entity_type))
            .returns(b.dict);
        // Uses `generate_unevaluated` where the other classes here use `generate_by_default`.
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_unevaluated)).returns(t.generated);
    });
}

}  // namespace brivet::parametrization
