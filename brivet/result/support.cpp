// The helpers of result.hpp.
#include "result.hpp"

namespace brivet::result {

// data is a positional parameter that must be a dict. api and workspace_id are keyword-only and
// have no defaults, so callers must pass both.
rt::Params deserialize_params(rt::Module& m) {
    return {rt::arg("data").annot(rt::builtins().dict).as_dict(), rt::kwonly("api").annot(m.get("_API")),
            rt::kwonly("workspace_id").annot(rt::builtins().int_)};
}

// Returns the data argument untouched.
py::object data_unchanged(const rt::Args& a) { return py::reinterpret_borrow<py::object>(a[Deserialize::data]); }

py::object not_implemented(const rt::Args&) { rt::raise(PyExc_NotImplementedError); }

// The key is read from self._type at call time, so each subclass with its own `_type` gets its own
// key.
py::object typed_payload(py::handle self, py::handle payload) {
    py::object out = rt::steal(PyDict_New());
    if (PyDict_SetItem(out.ptr(), rt::getattr(self, "_type").ptr(), payload.ptr()) < 0) rt::throw_current();
    return out;
}

void put(py::handle dict, const char* key, py::handle value) {
    if (PyDict_SetItem(dict.ptr(), rt::interned(key).ptr(), value.ptr()) < 0) rt::throw_current();
}

}  // namespace brivet::result
