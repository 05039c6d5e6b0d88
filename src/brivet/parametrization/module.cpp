// brivet.parametrization: the input form of an entity type. Fields, buttons,
// static elements, constraints, dynamic arrays, tables and the layout
// containers, with the parameter encoders the REST client uses.
//
// The load: imports, the quiet import of numpy and munch, __all__, the logger,
// type aliases and constants, then every class in definition order, then the
// dotted-key functions, the type mapping and the parameter codecs (see the load
// steps in form.hpp: the class map, naming the file of each class).
#include "form.hpp"

namespace brivet::parametrization {

namespace {

void load(rt::Module& m) {
    State& s = state();

    for (const char* name : {"copy", "datetime", "logging", "math", "numbers", "warnings"}) m.import(name);
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("collections", {"OrderedDict"});
    m.from_import("inspect", {"getfullargspec", "signature"});
    m.from_import("typing", {"Any", "Callable", "cast", "Dict", "List", "Optional", "Union", "Type", "Tuple",
                             "Sequence", "Literal"});
    m.from_relative("tollan", {"Entity", "_API", "API", "FileResource"});
    m.from_relative("core", {"ISCLOSE_ATOL", "_OrderedClass", "Color", "_removed_argument_deprecation"});
    m.from_relative("errors", {"_ParamNotFoundError", "UserError"});
    m.from_relative("geometry", {"GeoPoint", "GeoPolyline", "GeoPolygon"});
    // numpy and munch are imported with their warnings ignored.
    rt::with_warnings_ignored([&] {
        m.import("numpy", "np");
        m.from_import("munch", {"Munch", "munchify"});
    });

    s.Color = m.get("Color");
    s.np = m.get("np");
    s.date = rt::getattr(m.get("datetime"), "date");
    s.isclose = rt::getattr(m.get("math"), "isclose");
    s.GeoPoint = m.get("GeoPoint");
    s.GeoPolyline = m.get("GeoPolyline");
    s.GeoPolygon = m.get("GeoPolygon");
    s.Entity = m.get("Entity");
    s.FileResource = m.get("FileResource");
    s.ndarray = rt::getattr(s.np, "ndarray"_n);
    s.floating = rt::getattr(s.np, "floating"_n);
    s.integer = rt::getattr(s.np, "integer"_n);
    s.isnan = rt::getattr(s.np, "isnan"_n);
    s.Number = rt::getattr(m.get("numbers"), "Number");
    s.one = py::int_(1);
    s.zero = py::int_(0);
    s.entity = py::str("entity");
    s.empty_tuple = py::tuple();
    s.summary_names = py::frozenset(py::make_tuple(py::str("value")));
    s.split_keys = py::dict();

    m.all({"ActionButton", "And", "AutocompleteField", "BooleanField", "BoolOperator", "ChildEntityManager",
           "ChildEntityMultiSelectField", "ChildEntityOptionField", "ColorField", "DateField", "DownloadButton",
           "DynamicArray", "DynamicArrayConstraint", "EntityMultiSelectField", "EntityOptionField", "FileField",
           "FunctionLookup", "GeometryMultiSelectField", "GeometrySelectField", "GeoPointField", "GeoPolygonField",
           "GeoPolylineField", "HiddenField", "Image", "IntegerField", "Interaction", "IsEqual", "IsFalse",
           "IsNotEqual", "IsNotNone", "IsTrue", "LineBreak", "Lookup", "MapSelectInteraction", "MultiFileField",
           "MultiSelectField", "Not", "NumberField", "OptimizationButton", "OptionField", "OptionListElement", "Or",
           "OutputField", "Page", "Parametrization", "BrivetParametrization", "RowLookup", "Section",
           "SetParamsButton", "SiblingEntityOptionField", "SiblingEntityMultiSelectField", "Step", "Tab", "Table",
           "Text", "TextAreaField", "TextField"});
    m.set("logger", rt::call_method(m.get("logging"), "getLogger", {m.get("__name__")}));

    // Classes that do not exist yet are entered by name.
    const rt::Builtins& b = rt::builtins();
    py::object callable = m.get("Callable"), Union = m.get("Union");
    m.set("MinMaxType", rt::subscript(Union, {b.float_, py::str("Lookup"), py::str("FunctionLookup"),
                                              py::str("RowLookup"), callable}));
    m.set("VisibleType",
          rt::subscript(Union, {b.bool_, py::str("BoolOperator"), py::str("Lookup"), py::str("FunctionLookup"),
                                py::str("DynamicArrayConstraint"), py::str("RowLookup"), callable}));
    m.set("_DATE_FORMAT", py::str("%Y-%m-%d"));
    py::set blacklist;
    blacklist.add(py::str("name"));
    blacklist.add(py::str("filename"));
    m.set("_PARAMS_BLACKLIST", blacklist);
    prepare_types(m);

    define_attr_group(m);
    define_buttons(m);
    define_constraints(m);
    define_dynamic_array(m);
    define_field(m);
    define_color_and_date_fields(m);
    define_number_fields(m);
    define_text_field(m);
    define_output_field(m);
    define_line_break(m);
    define_boolean_field(m);
    define_select_fields(m);
    define_entity_fields(m);
    define_file_fields(m);
    define_geometry_fields(m);
    define_table(m);
    define_geo_fields(m);
    define_geo_multi_fields(m);
    define_text_area_field(m);
    define_static_elements(m);
    define_option_list_element(m);
    define_layout(m);
    define_key_functions(m);
    define_field_type_mapping(m);
    define_codec_functions(m);
}

}  // namespace

}  // namespace brivet::parametrization

BRIVET_MODULE(parametrization, "brivet.parametrization", brivet::parametrization::load)
