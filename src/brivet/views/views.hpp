// Shared by the sources of brivet.views: declaration helpers
// (annotations, shared bodies) and the small checked operations the bodies use.
#pragma once

#include <initializer_list>
#include <utility>

#include "brivet/runtime.hpp"

namespace brivet::views {

namespace py = pybind11;
namespace rt = brivet::rt;
using namespace brivet::rt::literals;

// ------------------------------------------------------------ declarations

// Literal['a', 'b', ...].
py::object literal(std::initializer_list<const char*> values);

// The parameters of every sub-result's static `_deserialize`: `data` (exactly
// a dict or None) and the keyword-only `api` and `workspace_id`.
rt::Params deserialize_params();
BRIVET_SLOTS(Deserialize, data, api, workspace_id);
// The `_deserialize` of a payload that is its own read-back form: `data` itself.
py::object data_unchanged(rt::Slots<Deserialize> a);

// ------------------------------------------------------------ operations

// A new dict; put(d, "key", value) stores under an interned key.
inline py::dict new_dict() { return rt::steal(PyDict_New()).cast<py::dict>(); }
using rt::put;
// out[key] = obj.<name> for each (key, name) pair, in order.
void put_attributes(py::handle out, py::handle obj,
                    std::initializer_list<std::pair<py::handle, py::handle>> keys_names);
// list(value) as a new list (the iteration's errors pass on).
py::list to_list(py::handle value);

// callable(*positional, **keywords) for a tuple and a dict (or none) made
// while the call runs.
py::object apply(py::handle callable, py::handle positional, py::handle keywords = {});

// super(owner, self).<method>(*positional, **keywords) for the class that
// defined the running body (a.owner()).
py::object call_super(const rt::Args& a, const char* method, py::handle positional, py::handle keywords);

// super().__init__(version=1), the start of every view result's constructor.
void init_view_result(const rt::Args& a);

// Uploads `file` to the platform's temporary storage through a new API()
// inside `with file.open_binary() as stream`: the stream, the upload name and
// (when given) the view type. Returns the download URL.
py::object upload_temporary(py::handle file, py::handle file_name, const char* view_type);

}  // namespace brivet::views
