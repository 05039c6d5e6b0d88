// Class statements of the geometry-selection fields, the table input and the
// geographic point, polyline and polygon fields.
#include "bodies.hpp"

namespace brivet::parametrization {

namespace {

// Docstring shared by the abstract _type property of both _GeometryField and _GeoField.
const char* const kSelectTypeDoc = "Type of select field required for frontend.";

const char* const kBeta =
    ".. warning:: The Geometry Selection fields are currently in **BETA**, which means we reserve the right to make "
    "breaking changes without providing an upgrade strategy.";

const char* const kGeometryFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param flex: see Field.\n:param description: see Field.\n"
    ":param view: View method to which the field is connected (default: first GeometryView / IFCView).";

// Built as a std::string at namespace scope because it concatenates the version tag, kBeta and the
// field text. Its c_str() is handed to def_class below, so the string must outlive that call, and
// namespace-scope storage keeps it alive for the whole program.
const std::string kGeometrySelectField = std::string("::version(v14.10.0)\n\n") + kBeta +
                                         "\n\nField that can be used to let the user select a geometry object from "
                                         "a view.\n\nData: str, None when nothing is selected.";

const std::string kGeometryMultiSelectField = std::string("::version(v14.10.0)\n\n") + kBeta +
                                              "\n\nField that can be used to let the user select multiple geometry "
                                              "objects from a view.\n\nData: list of str, empty list when nothing "
                                              "is selected.";

const char* const kGeometryMultiSelectFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n"
    ":param default: list of the identifiers of the objects selected initially (a single identifier is also "
    "accepted).\n"
    ":param visible: see Field.\n:param flex: see Field.\n:param description: see Field.\n"
    ":param view: View method to which the field is connected (default: first GeometryView / IFCView).\n"
    ":param min_select: Minimum amount of objects the user needs to select.\n"
    ":param max_select: Maximum amount of objects the user is allowed to select.";

const char* const kTable =
    "Columns are fields assigned as attributes of a table instance; each attribute name becomes the column's key. "
    "A table may be given default content as a list of row dictionaries keyed by those names::\n\n"
    "    _default_content = [{\"x\": 0, \"y\": 0}, {\"x\": 1, \"y\": 1}]\n\n"
    "    table = Table(\"Input table\", default=_default_content)\n"
    "    table.x = NumberField(\"X\")\n"
    "    table.y = NumberField(\"Y\")\n\n"
    "The following fields are supported as columns: TextField, NumberField, IntegerField, BooleanField, "
    "OptionField and AutocompleteField.\n\n"
    "Note, specifying a default and / or constraints on a field within a table is not supported.";

const char* const kTableInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param description: see Field.\n\n"
    "Data: list of dictionaries, an empty list if there are no rows; when fields are empty, the corresponding "
    "empty values are used (see documentation of specific field).";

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

}  // namespace

// Declares the geometry-selection classes, Table and the geographic fields in dependency order:
// each base class object is created first and then passed as a base of its subclasses. It reads
// Field and AttrGroup from shared state and the Table column classes from the module, so those
// must already be declared. It stores Table back into state.
void declare_geometry_fields(rt::Module& m) {
    using namespace decl;
    const Types& t = types();
    State& s = state();
    py::object none = py::none();
    py::object yes = py::bool_(true);
    py::object ABC = m.get("ABC");
    py::object union_ = m.get("Union");
    py::object list_ = m.get("List");
    // Annotation for the multi-select default: Union[str, List[str]], either a single identifier
    // or a list of them.
    py::object geometry_default = union_[py::make_tuple(t.str, list_[t.str])];
    // Return annotation Dict[str, Any], used by _generate of Table and of _GeoField.
    py::object generate_result = m.get("Dict")[py::make_tuple(t.str, t.any)];

    // Abstract base of the two geometry select fields, deriving from Field and ABC and having no
    // class docstring. The concrete classes only have to supply _type, and the multi-select class
    // also widens __init__.
    py::object geometry_field = rt::def_class(m, "_GeometryField", {s.Field, ABC}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str("ui_name"), str_kw("name", none), str_kw("default", none), kw("visible", t.visible, yes),
                  kw("flex", t.int_, none), str_kw("description", none), str_kw("view", none)},
                 body::geometry_field_init)
            .doc(kGeometryFieldInit);
        // Declared abstract here; type_string in each subclass supplies the concrete value.
        abstract_property(c, "_type", returns_none, kSelectTypeDoc);
        c.method("_specific_validation", validation(true), body::geometry_field_specific_validation)
            .returns(none);
        c.method("_generate_entity_type", {str("name")}, body::geometry_field_generate_entity_type)
            .returns(t.dict);
        // _generate uses the generic generate_by_default body, which _GeoField shares as well.
        c.method("_generate", generation(true), body::generate_by_default).returns(t.dict);
    });

    // Inherits __init__, validation and entity-type generation unchanged; it only adds the _type
    // value 'geometry_select'.
    rt::def_class(m, "GeometrySelectField", {geometry_field}, kGeometrySelectField.c_str(),
                  [&](rt::ClassBody& c) { type_string(c, "geometry_select"); });

    rt::def_class(m, "GeometryMultiSelectField", {geometry_field}, kGeometryMultiSelectField.c_str(),
                  [&](rt::ClassBody& c) {
                      type_string(c, "geometry_multi_select");
                      // The default is the field's value, a list of identifiers; a single identifier (text) is
                      // accepted as well. Its type is checked by the constructor.
                      c.method("__init__",
                               {str("ui_name"), str_kw("name", none), kw("default", geometry_default, none),
                                kw("visible", t.visible, yes), kw("flex", t.int_, none),
                                str_kw("description", none), str_kw("view", none),
                                kw("min_select", t.int_, py::int_(1)), kw("max_select", t.int_, none)},
                               body::geometry_multi_select_init)
                          .doc(kGeometryMultiSelectFieldInit);
                      // Entity-type generation and validation are overridden because the value is
                      // a list rather than a single identifier.
                      c.method("_generate_entity_type", {str("name")},
                               body::geometry_multi_select_generate_entity_type)
                          .returns(t.dict);
                      c.method("_specific_validation", validation(true),
                               body::geometry_multi_select_specific_validation)
                          .returns(none)
                          .doc("Treats the value as a list of options, each validated like a single selection.");
                  });

    // Table derives from Field and AttrGroup and is kept in state as s.Table. Its columns come
    // from attributes assigned on an instance, as its docstring describes.
    s.Table = rt::def_class(m, "Table", {s.Field, s.AttrGroup}, kTable, [&](rt::ClassBody& c) {
        type_string(c, "table");
        // Column classes allowed in a table, stored as the class attribute _SUPPORTED_FIELDS. Each
        // m.get must find a class that is already declared, so these six fields must exist before
        // this function runs.
        py::set supported;
        for (const char* name : {"TextField", "NumberField", "IntegerField", "BooleanField", "OptionField",
                                 "AutocompleteField"})
            supported.add(m.get(name));
        c.attr("_SUPPORTED_FIELDS", supported);
        // default is annotated as List[dict], one dictionary per row.
        c.method("__init__",
                 {str("ui_name"), str("name", none), kw("default", list_[t.dict], none),
                  kw("visible", t.visible, yes), str_kw("description", none)},
                 body::table_init)
            .doc(kTableInit);
        // Table-level validation is the no-op body returns_none; checks on individual columns go
        // through _validate_column, which takes a field name.
        c.method("_specific_validation", validation(true), returns_none).returns(none);
        c.method("_validate_column", {str("field_name")}, body::table_validate_column).returns(none);
        c.method("_generate_entity_type", {str("name")}, body::table_generate_entity_type).returns(t.dict);
        c.method("_generate", generation(true), body::table_generate).returns(generate_result);
    });
    // TableInput names the same class object as Table.
    m.alias("TableInput", "Table");

    py::object geo_point = m.get("GeoPoint");
    py::object geo_polyline = m.get("GeoPolyline");
    py::object geo_polygon = m.get("GeoPolygon");
    // Union of the three geographic shapes and of lists of each. It is written with string forward
    // references rather than the class objects fetched above.
    py::object geo_default = union_[py::make_tuple(py::str("GeoPoint"), py::str("GeoPolyline"),
                                                   py::str("GeoPolygon"), list_[py::str("GeoPoint")],
                                                   list_[py::str("GeoPolyline")], list_[py::str("GeoPolygon")])];
    // Builds the __init__ parameter list shared by _GeoField and its three subclasses; only the
    // annotation of default differs. For example, GeoPointField gets default annotated as the
    // GeoPoint class, while _GeoField gets geo_default.
    auto geo_params = [&](py::handle default_annotation) -> rt::Params {
        return {str("ui_name"), str_kw("name", none), kw("default", default_annotation, none),
                kw("visible", t.visible, yes), str_kw("description", none)};
    };

    py::object geo_field = rt::def_class(m, "_GeoField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        // __init__ is marked abstract on the base, and each concrete subclass redeclares it with
        // the same body and its own default annotation.
        c.method("__init__", geo_params(geo_default), body::geo_field_init).abstract();
        abstract_property(c, "_type", returns_none, kSelectTypeDoc);
        c.method("_specific_validation", validation(false), returns_none).returns(none);
        // The codec hooks on the base raise through raise_not_implemented. Each entry of shapes
        // below replaces both hooks with shape-specific bodies.
        c.static_method("_serialize_param", {arg("value", t.any)}, body::raise_not_implemented)
            .returns(m.get("Optional")[union_[py::make_tuple(t.dict, t.list)]]);
        c.static_method("_deserialize_param", decoding(), body::raise_not_implemented).returns(t.any);
        c.method("_generate_entity_type", {str("name")}, body::geo_field_generate_entity_type).returns(t.dict);
        c.method("_generate", generation(true), body::generate_by_default).returns(generate_result);
    });

    // One row per concrete geographic field: the class name, the _type string, the shape class
    // used as the default and value annotation, the __init__ docstring, the two codec bodies and
    // the return annotation of _serialize_param.
    struct Geo {
        const char* name;
        const char* type;
        py::object shape;
        const char* doc;
        rt::Body serialize, deserialize;
        // encoded is dict for a point and List[dict] for a polyline or polygon, as the rows below
        // set it.
        py::object encoded;
    };
    const Geo shapes[] = {
        {"GeoPointField", "geo_point", geo_point, kGeoPointFieldInit, body::geo_point_serialize_param,
         body::geo_point_deserialize_param, t.dict},
        {"GeoPolylineField", "geo_polyline", geo_polyline, kGeoPolylineFieldInit, body::geo_polyline_serialize_param,
         body::geo_polyline_deserialize_param, list_[t.dict]},
        {"GeoPolygonField", "geo_polygon", geo_polygon, kGeoPolygonFieldInit, body::geo_polygon_serialize_param,
         body::geo_polygon_deserialize_param, list_[t.dict]},
    };
    // Each iteration declares one subclass of _GeoField from its row.
    for (const Geo& g : shapes) {
        rt::def_class(m, g.name, {geo_field}, nullptr, [&](rt::ClassBody& c) {
            type_string(c, g.type);
            c.method("__init__", geo_params(g.shape), body::geo_field_init).doc(g.doc);
            c.static_method("_serialize_param", {arg("value", g.shape)}, g.serialize).returns(g.encoded);
            // _deserialize_param returns Optional[shape]; for example, Optional[GeoPolygon] for
            // GeoPolygonField.
            c.static_method("_deserialize_param", decoding(), g.deserialize).returns(m.get("Optional")[g.shape]);
        });
    }
}

}  // namespace brivet::parametrization
