// The module functions bound after the last class: the dotted-key functions,
// the mapping from frontend type to field class and the parameter codecs.
#include "bodies.hpp"

namespace brivet::parametrization {

using namespace decl;
using namespace body;

// Each C++ body is wrapped by rt::slotted with its signature type, and the declared return type is
// attached through the chained returns call.
void define_key_functions(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    rt::def_function(m, "_get_key_recursive", {arg("params", t.params), str("key")},
                     rt::slotted<GetKey>(get_key_recursive))
        .returns(t.any);
    rt::def_function(m, "_set_key_recursive", {arg("params", t.params), str("key"), arg("value", t.any)},
                     rt::slotted<SetKey>(set_key_recursive))
        .returns(py::none());
    // Unlike the two functions above, which take a parameter set and one text key, this one takes
    // a plain dictionary and a key given either as one text or as a list of texts. It is declared
    // to return a dictionary.
    rt::def_function(m, "_add_key_recursive",
                     {arg("dictionary", b.dict).as_dict(), arg("keys", Union({b.str, List(b.str)})),
                      arg("value", t.any)},
                     rt::slotted<AddKey>(add_key_recursive))
        .returns(b.dict);
}

// Reads each listed class back from the module, so all of them must already be bound when this
// runs, and keys each one by its own _type attribute. For example, GeoPointField, whose _type is
// "geo_point", ends up under "geo_point". If two classes shared a _type, only the later one would
// remain in the dict.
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

void define_codec_functions(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    rt::def_function(m, "_serialize_params", {arg("params", t.params)},
                     rt::slotted<SerializeParams>(body::serialize_params))
        .returns(b.dict);
    // workspace_id and api default to None, so callers may pass only the parameter types and the
    // parameter set.
    rt::def_function(m, "_deserialize_params",
                     {arg("param_types", t.optional_dict), arg("params", t.params),
                      arg("workspace_id", b.int_, py::none()), arg("api", t.api, py::none())},
                     rt::slotted<DeserializeParams>(body::deserialize_params))
        .returns(t.munch);
    rt::def_function(m, "_deserialize_summary", {arg("summary", b.dict).as_dict()},
                     rt::slotted<DeserializeSummary>(body::deserialize_summary))
        .returns(t.munch);
}

}  // namespace brivet::parametrization
