// Shared by the sources of brivet.views: module globals, declaration helpers
// (annotations, shared bodies) and the small checked operations the bodies use.
#pragma once

#include <initializer_list>
#include <utility>

#include "brivet/runtime.hpp"

namespace brivet::views {

namespace py = pybind11;
namespace rt = brivet::rt;

// ------------------------------------------------------------ module state

// The module's namespace, set once when the load begins (the module lives as
// long as the process).
void set_globals(py::handle globals);
// A module global looked up when the call runs, as a Python body would
// (NameError when it is missing).
py::object global(const char* name);

// ------------------------------------------------------------ declarations

// generic[a, b, ...] and generic[a], e.g. of("Union", {a, b}) for Union[a, b].
py::object of(const char* generic, std::initializer_list<py::handle> args);
py::object of(const char* generic, py::handle arg);
// Literal['a', 'b', ...].
py::object literal(std::initializer_list<const char*> values);

// The body of what subclasses must override (an abstract property's getter,
// a setter that is refused): raises NotImplementedError (the class, no
// message). It reads no argument, so it serves any parameter list.
[[noreturn]] py::object not_implemented(const rt::Args& a);

// The slots of a method without parameters and of a property's getter.
BRIVET_SLOTS(SelfOnly, self);

// The parameters of every sub-result's static `_deserialize`: `data` (exactly
// a dict or None) and the keyword-only `api` and `workspace_id`.
rt::Params deserialize_params();
BRIVET_SLOTS(Deserialize, data, api, workspace_id);
// The `_deserialize` of a payload that is its own read-back form: `data` itself.
py::object data_unchanged(const rt::Args& a);

// ------------------------------------------------------------ operations

// The interned text `literal`, made once per use site: for hot paths, where
// looking the text up by its content each time would cost more than the work.
#define VIEWS_NAME(literal)                                                            \
    ([]() -> ::pybind11::handle {                                                      \
        static const ::pybind11::handle interned_name = ::brivet::rt::interned(literal); \
        return interned_name;                                                          \
    }())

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
