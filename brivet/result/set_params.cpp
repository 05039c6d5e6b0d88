// The base of the button results and the result of a set-params button.
#include "result.hpp"

namespace brivet::result {

namespace {

// Body of the abstract `_serialize` of _ButtonResult.
[[noreturn]] py::object not_implemented(const rt::Args&) { rt::raise(PyExc_NotImplementedError); }

py::object set_params_init(const rt::Args& a) {
    // Stores the params object itself on `_data` without checking it.
    a[0].attr("_data") = a[1];
    return py::none();
}

py::object set_params_serialize(const rt::Args& a) {
    py::handle self = a[0];
    // Serialises through the module-level `_serialize_params` and wraps the result as {self._type:
    // {"parameters": ...}}, which gives {"set_params": {"parameters": ...}} for this class.
    py::object parameters = rt::call(a.global("_serialize_params"), {rt::getattr(self, "_data")});
    py::object payload = rt::steal(PyDict_New());
    put(payload, "parameters", parameters);
    return typed_payload(self, payload);
}

// Static method: a[0] is data, and its "parameters" entry is returned as it is, not as a new
// SetParamsResult.
py::object set_params_deserialize(const rt::Args& a) { return rt::item(a[0], "parameters"); }

// A missing key raises whatever the item lookup on the stored params raises.
py::object set_params_get(const rt::Args& a) { return rt::item(rt::getattr(a[0], "_data"), a[1]); }

}  // namespace

void define_button_result(rt::Module& m) {
    py::object dict = rt::borrow(&PyDict_Type);
    py::object str = rt::borrow(&PyUnicode_Type);

    // _ButtonResult derives from the module's _Result, which must already be defined when this
    // runs.
    rt::def_class(m, "_ButtonResult", {m.get("_Result")}, nullptr, [&](rt::ClassBody& c) {
        c.method("_serialize", {}, not_implemented).returns(dict).abstract();
    });

    // SetParamsResult looks up _ButtonResult from the module, so the two definitions must stay in
    // this order.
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
            c.attr("_type", py::str("set_params"));
            // params is annotated Union[dict, Munch].
            c.method("__init__", {rt::arg("params").annot(m.get("Union")[py::make_tuple(dict, m.get("Munch"))])},
                     set_params_init)
                .doc(":param params: the values to set, nested by page, tab and section names down to the field\n"
                     "    names, e.g. {\"tab_1\": {\"section_1\": {\"numberfield_1\": 1234}}}.")
                .returns(py::none());
            c.method("_serialize", {}, set_params_serialize).returns(dict);
            c.static_method("_deserialize", deserialize_params(m), set_params_deserialize).returns(m.get("Any"));
            c.method("get", {rt::arg("key").annot(str).as_str()}, set_params_get)
                .doc("The value set under `key` of the outermost level (a dotted path is not followed).")
                .returns(m.get("Any"));
        });
    // SetParametersResult names the same class object.
    m.alias("SetParametersResult", "SetParamsResult");
}

}  // namespace brivet::result
