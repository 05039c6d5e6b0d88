// The base of the button results and the result of a set-params button.
#include "result.hpp"

namespace brivet::result {

namespace {

BRIVET_SLOTS(SetParamsInit, self, params);
// params is stored as _data without a copy. Later changes to the caller's dict therefore show up
// in _serialize and get.
py::object set_params_init(rt::Slots<SetParamsInit> a) {
    rt::setattr(a[SetParamsInit::self], "_data", a[SetParamsInit::params]);
    return py::none();
}

// Runs _data through the module's _serialize_params and returns {"set_params": {"parameters":
// ...}} by way of _type.
py::object set_params_serialize(rt::Self a) {
    py::handle self = a.self();
    py::object parameters = rt::call(rt::global("_serialize_params"_n), {rt::getattr(self, "_data")});
    py::object payload = rt::steal(PyDict_New());
    put(payload, "parameters", parameters);
    return typed_payload(self, payload);
}

// Returns the "parameters" entry, the key set_params_serialize puts in its payload, so the
// read-back value is the serialised parameter tree.
py::object set_params_deserialize(rt::Slots<Deserialize> a) { return rt::item(a[Deserialize::data], "parameters"); }

BRIVET_SLOTS(SetParamsGet, self, key);
// Looks up one level only. For {"tab_1": {...}}, get("tab_1") returns the inner dict, while
// get("tab_1.section_1") looks for that literal key.
py::object set_params_get(rt::Slots<SetParamsGet> a) {
    return rt::item(rt::getattr(a[SetParamsGet::self], "_data"), a[SetParamsGet::key]);
}

}  // namespace

void define_button_result(rt::Module& m) {
    const py::object& dict = rt::builtins().dict;
    const py::object& str = rt::builtins().str;

    rt::def_class(m, "_ButtonResult", {m.get("_Result")}, nullptr, [&](rt::ClassBody& c) {
        // Subclasses must override _serialize; the base body is rt::not_implemented.
        c.method("_serialize", {}, rt::not_implemented).returns(dict).abstract();
    });

    rt::def_class(
        m, "SetParamsResult", {m.get("_ButtonResult")},
        "Output of the method of a SetParamsButton: the parameter values that the editor writes into the input\n"
        "fields.\n\n"
        "Only the fields that are named change; every other field keeps its value. To clear a field, set it to\n"
        "its empty value (None for a number field).\n\n"
        "Example::\n\n"
        "    @SetParamsButton(\"Reset length\", method=\"reset_length\")\n"
        "    def reset_length(self, params, **kwargs):\n"
        "        return SetParamsResult({\"tab_1\": {\"section_1\": {\"length\": 10}}})",
        [&](rt::ClassBody& c) {
            // The outer key of this result's serialised form.
            c.attr("_type", py::str("set_params"));
            c.method("__init__", {rt::arg("params").annot(rt::subscript(m.get("Union"), {dict, m.get("Munch")}))},
                     set_params_init)
                .doc(":param params: the values to set, nested by page, tab and section names down to the field\n"
                     "    names, e.g. {\"tab_1\": {\"section_1\": {\"numberfield_1\": 1234}}}.")
                .returns(py::none());
            c.method("_serialize", {}, set_params_serialize).returns(dict);
            c.static_method("_deserialize", deserialize_params(m), set_params_deserialize)
                .returns(m.get("Any"));
            c.method("get", {rt::arg("key").annot(str).as_str()}, set_params_get)
                .doc("The value set under `key` of the outermost level (a dotted path is not followed).")
                .returns(m.get("Any"));
        });
    m.alias("SetParametersResult", "SetParamsResult");
}

}  // namespace brivet::result
