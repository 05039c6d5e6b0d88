// Class statements of the multiple geographic fields, the text area, the
// static text and image, and the hidden field.
#include "bodies.hpp"

namespace brivet::parametrization {

namespace {

// Registers classes on module `m` through `rt::def_class`: an abstract geographic multi-field base
// with three concrete subclasses, a multi-line text field, static text and image elements, and a
// hidden field. Each class gets a type string, an `__init__` signature whose slot order its
// `body::` function reads, and the helper methods that validation and generation call on it. The
// text area, text and image classes derive from `s.Field`, so `state().Field` must be set before
// this runs, and they are stored back into `state()` for instance checks elsewhere. The geographic
// classes build on `_GeoField`, which is looked up in the module, as are `Union`, `List`, `Dict`
// and `Literal`.
const char* const kMultiGeoInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param description: see Field.";

const char* const kTextAreaField = " Multiple lines textual input. For one line use TextField. ";

const char* const kTextAreaFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param flex: see Field.\n:param description: see Field.\n\n"
    "Data: string, the empty string when empty.";

const char* const kTextInit =
    "Field that can be used to display a static text (max. 1800 characters). It is not included in the parameter "
    "set.\n\n"
    "Changed in v13.3.0: character limit has been increased from 500 to 1800.\n\n"
    ":param value: the text to show.\n:param visible: see Field.\n:param flex: see Field.";

const char* const kImageInit =
    "::version(v14.3.0)\n\n"
    "Field that can be used to display a static image.\n\n"
    ":param path: path of the image relative to the app's assets directory; path traversal is not allowed.\n"
    ":param align: alignment of the image, 'left', 'center' or 'right'.\n"
    ":param caption: caption of the image (max. 200 characters).\n"
    ":param flex: width of the image as a percentage of the parametrization component.\n"
    ":param max_width: maximum width of the image in pixels, so that it does not end up pixelated.\n"
    ":param visible: can be used when the visibility depends on other input fields.";

const char* const kHiddenField =
    "The purpose of a HiddenField is to store data in the parameter set of the form without showing it in the "
    "editor.\n\n"
    ".. warning:: Do not store large amounts of data in a HiddenField: it makes the app slow and possibly "
    "unstable.";

const char* const kHiddenFieldInit =
    ":param ui_name: user-defined name of the field.\n"
    ":param name: the position of the parameter in the stored parameter set.";

const char* const kHiddenFieldValidate =
    "A hidden field is always added to the valid parameters and may hold any type of value.\n\n"
    ":param name: location of the field in the parameter set, replaced by the field's own `name` when one was "
    "given.\n"
    ":returns: the valid parameter set extended with the hidden field's value.";

}  // namespace

void declare_static_elements(rt::Module& m) {
    using namespace decl;
    const Types& t = types();
    State& s = state();
    py::object none = py::none();
    py::object yes = py::bool_(true);
    py::object union_ = m.get("Union");
    py::object list_ = m.get("List");
    // Return annotation for the `_generate` methods here and for the text and image
    // `_generate_entity_type`: a dict from `str` to any value, built by subscripting the module's
    // `Dict`.
    py::object generate_result = m.get("Dict")[py::make_tuple(t.str, t.any)];
    py::object geo_field = m.get("_GeoField");

    // Builds the shared `__init__` parameter list of the geographic fields. Only the annotation of
    // `default` differs: the base accepts a union of the three list kinds, and each subclass
    // accepts its own list. `name`, `default` and `description` default to None, and `visible`
    // defaults to True.
    auto geo_params = [&](py::handle default_annotation) -> rt::Params {
        return {str("ui_name"), str_kw("name", none), kw("default", default_annotation, none),
                kw("visible", t.visible, yes), str_kw("description", none)};
    };
    py::object point_list = list_[m.get("GeoPoint")];
    py::object polyline_list = list_[m.get("GeoPolyline")];
    py::object polygon_list = list_[m.get("GeoPolygon")];

    // Abstract base of the three concrete geographic multi-fields. Its `__init__` uses the same
    // body as theirs but is marked abstract, and `_type` is an abstract property. Its
    // `_specific_validation` body is `returns_none`, so this level adds no value check of its own.
    py::object multi = rt::def_class(m, "_GeoMultiField", {geo_field}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", geo_params(union_[py::make_tuple(point_list, polyline_list, polygon_list)]),
                 body::geo_multi_field_init)
            .abstract();
        abstract_property(c, "_type", returns_none, "Type of select field required for frontend.");
        c.method("_specific_validation", validation(true), returns_none).returns(none);
    });

    // One row per concrete geographic class: the class name, its type string, the list annotation
    // its values use, and its serialize and deserialize bodies.
    struct Geo {
        const char* name;
        const char* type;
        py::object shapes;
        rt::Body serialize, deserialize;
    };
    const Geo kinds[] = {
        {"_GeoMultiPointField", "geo_multi_point", point_list, body::geo_multi_point_serialize_param,
         body::geo_multi_point_deserialize_param},
        {"_GeoMultiPolylineField", "geo_multi_polyline", polyline_list, body::geo_multi_polyline_serialize_param,
         body::geo_multi_polyline_deserialize_param},
        {"_GeoMultiPolygonField", "geo_multi_polygon", polygon_list, body::geo_multi_polygon_serialize_param,
         body::geo_multi_polygon_deserialize_param},
    };
    // Each subclass inherits from `multi`. Adding a row to `kinds` is therefore enough to register
    // another shape kind with its own codecs.
    for (const Geo& g : kinds) {
        rt::def_class(m, g.name, {multi}, nullptr, [&](rt::ClassBody& c) {
            type_string(c, g.type);
            c.method("__init__", geo_params(g.shapes), body::geo_multi_field_init).doc(kMultiGeoInit);
            // `_serialize_param` takes a value annotated with the shape list and returns a plain
            // list. `_deserialize_param` takes the `decoding()` parameters and returns that shape
            // list again.
            c.static_method("_serialize_param", {arg("value", g.shapes)}, g.serialize).returns(t.list);
            c.static_method("_deserialize_param", decoding(), g.deserialize).returns(g.shapes);
        });
    }

    // Stored in `s.TextAreaField`. Unlike the geographic fields, `flex` is part of the signature
    // and defaults to 100, while `default` defaults to None.
    s.TextAreaField = rt::def_class(m, "TextAreaField", {s.Field}, kTextAreaField, [&](rt::ClassBody& c) {
        type_string(c, "textarea");
        c.method("__init__",
                 {str("ui_name"), str("name", none), str("default", none), arg("visible", t.visible, yes),
                  arg("flex", t.int_, py::int_(100)), str_kw("description", none)},
                 body::text_area_field_init)
            .doc(kTextAreaFieldInit);
        c.method("_generate_entity_type", {str("name")}, body::text_area_field_generate_entity_type)
            .returns(t.dict);
        c.method("_generate", generation(true), body::generate_by_default).returns(generate_result);
        c.method("_specific_validation", validation(true), body::text_area_field_specific_validation)
            .returns(none);
    });
    // Exposes the same class object under a second name, so both names refer to one class.
    m.alias("TextAreaInput", "TextAreaField");

    // Static text element. Its `__init__` takes the shown text as `value` instead of `ui_name` and
    // `name`, and its `_specific_validation` body does nothing. Stored in `s.Text`, which the
    // dynamic array uses to refuse it as a child.
    s.Text = rt::def_class(m, "Text", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "text_output");
        c.method("__init__", {str("value"), kw("visible", t.visible, yes), kw("flex", t.int_, py::int_(100))},
                 body::text_init)
            .doc(kTextInit);
        c.method("_specific_validation", validation(false), returns_none).returns(none);
        c.method("_generate_entity_type", {str("name")}, body::text_generate_entity_type).returns(generate_result);
        c.method("_generate", generation(true), body::generate_by_default).returns(generate_result);
    });

    // Annotation for `align`, restricting it to the three literal strings. `__init__` defaults it
    // to 'center'.
    py::object align = m.get("Literal")[py::make_tuple("left", "center", "right")];
    // Static image element, stored in `s.Image` and likewise refused inside a dynamic array.
    // `caption` and `max_width` default to None, `flex` to 100, and `visible` to True.
    s.Image = rt::def_class(m, "Image", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "image_output");
        c.method("__init__",
                 {str("path"), kw("align", align, py::str("center")), str_kw("caption", none),
                  kw("flex", t.int_, py::int_(100)), kw("max_width", t.int_, none), kw("visible", t.visible, yes)},
                 body::image_init)
            .doc(kImageInit);
        c.method("_specific_validation", validation(false), returns_none).returns(none);
        c.method("_generate_entity_type", {str("name")}, body::image_generate_entity_type).returns(generate_result);
        c.method("_generate", generation(true), body::generate_by_default).returns(generate_result);
    });

    // Has no base class, unlike the other fields here. It therefore supplies its own `_validate`,
    // `_generate_entity_type` and `_generate` bodies rather than going through Field's, and its
    // `__init__` takes only `ui_name` and `name`.
    s.HiddenField = rt::def_class(m, "HiddenField", {}, kHiddenField, [&](rt::ClassBody& c) {
        type_string(c, "hidden");
        c.method("__init__", {str("ui_name"), str("name", none)}, body::hidden_field_init).doc(kHiddenFieldInit);
        // `valid_params` is passed through `as_dict()`. The returned dict is the parameter set
        // with this field's entry added.
        c.method("_validate", {str("name"), arg("params", t.params), arg("valid_params", t.dict).as_dict()},
                 body::hidden_field_validate)
            .returns(t.dict)
            .doc(kHiddenFieldValidate);
        c.method("_generate_entity_type", {str("name")}, body::hidden_field_generate_entity_type).returns(t.dict);
        c.method("_generate", generation(true), body::hidden_field_generate).returns(generate_result);
    });
}

}  // namespace brivet::parametrization
