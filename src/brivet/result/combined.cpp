// The combined output of a controller method: an optimisation, a set-params
// and a download result merged into one serialised dictionary.
#include "result.hpp"

namespace brivet::result {

namespace {

BRIVET_SLOTS(CombinedInit, self, optimisation_result, set_parameters_result, download_result, optimization_result,
             set_params_result);
// A truthy new keyword wins. Otherwise the older positional name is used, even when the new
// keyword was given but falsy.
py::object combined_init(rt::Slots<CombinedInit> a) {
    py::handle self = a[CombinedInit::self], optimization = a[CombinedInit::optimization_result],
               set_params = a[CombinedInit::set_params_result];
    rt::setattr(self, "_optimization_result",
                rt::truthy(optimization) ? optimization : a[CombinedInit::optimisation_result]);
    rt::setattr(self, "_set_params_result",
                rt::truthy(set_params) ? set_params : a[CombinedInit::set_parameters_result]);
    rt::setattr(self, "_download_result", a[CombinedInit::download_result]);
    return py::none();
}

// Only the results that are not None are merged. They are merged in this fixed order, so when two
// serialised results share a key, the later one wins. With all three results set to None, the
// output is an empty dict.
py::object combined_serialize(rt::Self a) {
    py::handle self = a.self();
    py::object out = rt::steal(PyDict_New());
    for (const char* name : {"_optimization_result", "_set_params_result", "_download_result"}) {
        py::object held = rt::getattr(self, name);
        if (held.is_none()) continue;
        rt::call_method(out, "update", {rt::call_method(held, "_serialize")});
    }
    return out;
}

}  // namespace

// OptimizationResult, SetParamsResult, DownloadResult and _SerializableObject must already be in
// `m` when this runs.
void define_combined_result(rt::Module& m) {
    py::object optimization = m.get("OptimizationResult");
    py::object set_params = m.get("SetParamsResult");
    rt::def_class(
        m, "BrivetResult", {m.get("_SerializableObject")},
        "The general output of a controller method: one optimisation result, one set-params result and one\n"
        "download result, each optional, serialised together.\n\n"
        "Example::\n\n"
        "    return BrivetResult(download_result=DownloadResult(report, \"report.pdf\"))",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::arg("optimisation_result", py::none()).annot(optimization),
                      rt::arg("set_parameters_result", py::none()).annot(set_params),
                      rt::arg("download_result", py::none()).annot(m.get("DownloadResult")),
                      rt::kwonly("optimization_result", py::none()).annot(optimization),
                      rt::kwonly("set_params_result", py::none()).annot(set_params)}, combined_init)
                .doc(":param optimisation_result: older name of `optimization_result`.\n"
                     ":param set_parameters_result: older name of `set_params_result`.\n"
                     ":param download_result: a download result.\n"
                     ":param optimization_result: an optimisation result.\n"
                     ":param set_params_result: a set-params result.")
                .returns(py::none());
            c.method("_serialize", {}, combined_serialize).returns(rt::builtins().dict);
        });
}

}  // namespace brivet::result
