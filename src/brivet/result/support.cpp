// The helpers of result.hpp.
#include "result.hpp"

namespace brivet::result {

rt::Params deserialize_params(rt::Module& m) {
    // data is positional. api and workspace_id are keyword-only with no defaults, so every caller
    // must name both.
    return {rt::arg("data").annot(rt::builtins().dict).as_dict(), rt::kwonly("api").annot(m.get("_API")),
            rt::kwonly("workspace_id").annot(rt::builtins().int_)};
}

py::object data_unchanged(rt::Slots<Deserialize> a) { return py::reinterpret_borrow<py::object>(a[Deserialize::data]); }

// The outer key is the instance's _type, so each subclass picks its key by that attribute;
// "optimization" gives {"optimization": payload}.
py::object typed_payload(py::handle self, py::handle payload) {
    py::object out = rt::steal(PyDict_New());
    rt::put(out, rt::getattr(self, "_type"), payload);
    return out;
}

}  // namespace brivet::result
