// The module functions bound after the last class: the dotted-key functions,
// the mapping from frontend type to field class and the parameter codecs.
#include "bodies.hpp"

namespace brivet::parametrization {

// Binds three helper functions onto the module. The getter and setter take a params object and one
// key string, while _add_key_recursive takes a plain dict (passed through as_dict) and either a
// key string or a list of key parts.
void declare_key_functions(rt::Module& m) {
    using namespace decl;
    const Types& t = types();
    py::object union_ = m.get("Union");
    py::object keys = union_[py::make_tuple(t.str, m.get("List")[t.str])];
    rt::def_function(m, "_get_key_recursive", {arg("params", t.params), str("key")}, body::get_key_recursive)
        .returns(t.any);
    rt::def_function(m, "_set_key_recursive", {arg("params", t.params), str("key"), arg("value", t.any)},
                     body::set_key_recursive)
        .returns(py::none());
    rt::def_function(m, "_add_key_recursive",
                     {arg("dictionary", t.dict).as_dict(), arg("keys", keys), arg("value", t.any)},
                     body::add_key_recursive)
        .returns(t.dict);
}

// Builds a lookup from each class's _type value to the class itself, reading _type with
// rt::getattr on the class object. Every listed name must already be defined in the module, so
// this runs after those class statements. If two listed classes reported the same _type, the later
// one in the list would replace the earlier entry.
void build_field_type_mapping(rt::Module& m) {
    py::dict mapping;
    for (const char* name : {"GeoPointField", "GeoPolylineField", "GeoPolygonField", "_GeoMultiPointField",
                             "_GeoMultiPolylineField", "_GeoMultiPolygonField", "ColorField", "DateField",
                             "EntityOptionField", "ChildEntityOptionField", "SiblingEntityOptionField",
                             "EntityMultiSelectField", "ChildEntityMultiSelectField", "SiblingEntityMultiSelectField",
                             "FileField", "MultiFileField"}) {
        py::object cls = m.get(name);
        mapping[rt::getattr(cls, "_type")] = cls;
    }
    m.set("_FIELD_TYPE_MAPPING", mapping);
}

void declare_codec_functions(rt::Module& m) {
    using namespace decl;
    const Types& t = types();
    rt::def_function(m, "_serialize_params", {arg("params", t.params)}, body::serialize_params).returns(t.dict);
    // param_types is an optional dict and comes before params, while workspace_id and api both
    // default to None.
    rt::def_function(m, "_deserialize_params",
                     {arg("param_types", t.optional_dict), arg("params", t.params),
                      arg("workspace_id", t.int_, py::none()), arg("api", t.api, py::none())},
                     body::deserialize_params)
        .returns(t.munch);
    rt::def_function(m, "_deserialize_summary", {arg("summary", t.dict).as_dict()}, body::deserialize_summary)
        .returns(t.munch);
}

}  // namespace brivet::parametrization
