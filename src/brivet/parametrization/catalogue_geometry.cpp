// Class statements of the geometry-selection fields, the table input and the
// geographic point, polyline and polygon fields.
#include "bodies.hpp"

namespace brivet::parametrization {

using namespace decl;
using namespace body;

namespace {

// Shared warning that is spliced into both geometry-selection class docstrings below.
const char* const kBeta =
    ".. warning:: The Geometry Selection fields are currently in **BETA**, which means we reserve the right to make "
    "breaking changes without providing an upgrade strategy.";

const char* const kGeometryFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param flex: see Field.\n:param description: see Field.\n"
    ":param view: View method to which the field is connected (default: first GeometryView / IFCView).";

// Built as a std::string at namespace scope because it concatenates kBeta. Its c_str() is later
// handed to def_class, and that pointer refers to this object, which lives for the whole program.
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

// Order matters here. ABC, the six column field classes and the State entries Field, AttrGroup,
// GeoPoint, GeoPolyline and GeoPolygon are read when this runs. _GeometryField and _GeoField must
// be created before the classes that list them as bases.
void define_geometry_fields(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    py::object ABC = m.get("ABC");

    // Abstract base of the two geometry-selection fields, deriving from both Field and ABC. Its
    // _type is an abstract property that each subclass replaces with a plain text class attribute.
    py::object geometry_field = rt::def_class(m, "_GeometryField", {s.Field, ABC}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str("ui_name"), str_kw("name", Py_None), str_kw("default", Py_None),
                  kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None), str_kw("description", Py_None),
                  str_kw("view", Py_None)},
                 rt::slotted<GeometryFieldInit>(geometry_field_init))
            .doc(kGeometryFieldInit);
        // The getter body returns None; it exists only to declare _type as an abstract,
        // text-valued property.
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        c.method("_specific_validation", validation(true), rt::slotted<ValueCheck>(geometry_field_specific_validation))
            .returns(py::none());
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(geometry_field_generate_entity_type))
            .returns(b.dict);
        // Uses the shared generate_by_default body. The multi-select subclass inherits this and
        // overrides only the entity type and the validation.
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_by_default)).returns(b.dict);
    });

    rt::def_class(m, "GeometrySelectField", {geometry_field}, kGeometrySelectField.c_str(),
                  [&](rt::ClassBody& c) { c.attr("_type", py::str("geometry_select")); });

    // Redefines __init__ so that default may be one identifier or a list of them, and adds
    // min_select (default 1) and max_select (default None).
    rt::def_class(m, "GeometryMultiSelectField", {geometry_field}, kGeometryMultiSelectField.c_str(),
                  [&](rt::ClassBody& c) {
                      c.attr("_type", py::str("geometry_multi_select"));
                      // The default is the field's value, a list of identifiers; a single identifier (text) is
                      // accepted as well. Its type is checked by the constructor.
                      c.method("__init__",
                               {str("ui_name"), str_kw("name", Py_None),
                                kw("default", Union({b.str, List(b.str)}), Py_None),
                                kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None),
                                str_kw("description", Py_None), str_kw("view", Py_None),
                                kw("min_select", b.int_, py::int_(1)), kw("max_select", b.int_, Py_None)},
                               rt::slotted<GeometryMultiSelectInit>(geometry_multi_select_init))
                          .doc(kGeometryMultiSelectFieldInit);
                      c.method("_generate_entity_type", {str("name")},
                               rt::slotted<SelfName>(geometry_multi_select_generate_entity_type))
                          .returns(b.dict);
                      c.method("_specific_validation", validation(true),
                               rt::slotted<ValueCheck>(geometry_multi_select_specific_validation))
                          .returns(py::none())
                          .doc("Treats the value as a list of options, each validated like a single selection.");
                  });

    // Stored in State so later code can refer to Table. It is both a Field and an AttrGroup, so
    // columns are attached as attributes the way members of a group are.
    s.Table = rt::def_class(m, "Table", {s.Field, s.AttrGroup}, kTable, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("table"));
        // Holds the class objects themselves, fetched from the module at definition time, so these
        // six field classes must already be bound before Table is defined.
        py::set supported;
        for (const char* name : {"TextField", "NumberField", "IntegerField", "BooleanField", "OptionField",
                                 "AutocompleteField"})
            supported.add(m.get(name));
        c.attr("_SUPPORTED_FIELDS", supported);
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), kw("default", List(b.dict), Py_None),
                  kw("visible", t.visible, Py_True), str_kw("description", Py_None)},
                 rt::slotted<TableInit>(table_init))
            .doc(kTableInit);
        // Table declares no validation of its own here: the body is returns_none, and columns have
        // the separate _validate_column method.
        c.method("_specific_validation", validation(true), returns_none).returns(py::none());
        c.method("_validate_column", {str("field_name")}, rt::slotted<ValidateColumn>(table_validate_column))
            .returns(py::none());
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(table_generate_entity_type))
            .returns(b.dict);
        // The geometry-selection fields declare their _generate to return a dict; Table's is
        // declared to return the generated type instead.
        c.method("_generate", generation(true), rt::slotted<Generate>(table_generate)).returns(t.generated);
    });
    // TableInput is a second module name bound to the same class object.
    m.alias("TableInput", "Table");

    // The type names are given as text. This union of all three shapes and lists of them is used
    // only for the abstract _GeoField constructor; each concrete subclass narrows default to its
    // own shape type.
    py::object geo_default =
        Union({py::str("GeoPoint"), py::str("GeoPolyline"), py::str("GeoPolygon"), List(py::str("GeoPoint")),
               List(py::str("GeoPolyline")), List(py::str("GeoPolygon"))});
    // Abstract base of the three geographic fields. Its _serialize_param and _deserialize_param
    // are static methods with the raise_not_implemented body until a subclass rebinds them with a
    // codec for its shape.
    py::object geo_field = rt::def_class(m, "_GeoField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", geo_init(geo_default), rt::slotted<GeoFieldInit>(geo_field_init)).abstract();
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        c.method("_specific_validation", validation(false), returns_none).returns(py::none());
        c.static_method("_serialize_param", {arg("value", t.any)}, raise_not_implemented)
            .returns(Optional(Union({b.dict, b.list})));
        c.static_method("_deserialize_param", decoding(), raise_not_implemented).returns(t.any);
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(geo_field_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_by_default)).returns(t.generated);
    });

    // One row per concrete geographic field. shape and values are references, bound to objects in
    // State and to the geo_point, geo_polyline and geo_polygon value kinds. encoded is the
    // declared return type of the serializer.
    struct Geo {
        const char* name;
        const char* type;
        const py::object& shape;
        const char* doc;
        const ValueKind& values;
        py::object encoded;
    };
    // A point serializes to a dict, and a polyline or polygon to a list of dicts. For example, the
    // GeoPolylineField row yields a class with _type "geo_polyline" whose _serialize_param is
    // declared to return List(dict).
    const Geo shapes[] = {
        {"GeoPointField", "geo_point", s.GeoPoint, kGeoPointFieldInit, geo_point, b.dict},
        {"GeoPolylineField", "geo_polyline", s.GeoPolyline, kGeoPolylineFieldInit, geo_polyline, List(b.dict)},
        {"GeoPolygonField", "geo_polygon", s.GeoPolygon, kGeoPolygonFieldInit, geo_polygon, List(b.dict)},
    };
    for (const Geo& g : shapes) {
        rt::def_class(m, g.name, {geo_field}, nullptr, [&](rt::ClassBody& c) {
            c.attr("_type", py::str(g.type));
            // Same geo_field_init body as the base, but default is declared as this row's shape
            // only, and the docstring comes from the row.
            c.method("__init__", geo_init(g.shape), rt::slotted<GeoFieldInit>(geo_field_init)).doc(g.doc);
            // value_serialize_param(g.values) builds the encoder for this shape's value kind, and
            // the wrapped result replaces the base's raising static method.
            c.static_method("_serialize_param", {arg("value", g.shape)},
                            rt::slotted<Encode>(value_serialize_param(g.values)))
                .returns(g.encoded);
            // Declared as Optional of the shape, so decoding may yield None as well as a shape
            // instance.
            c.static_method("_deserialize_param", decoding(), rt::slotted<Decode>(value_deserialize_param(g.values)))
                .returns(Optional(g.shape));
        });
    }
}

}  // namespace brivet::parametrization
