// The request frame every request of the client follows: URL under the
// client's host, the job context's session, the client's headers, the request
// timeout; and what the requests share (query flags, privilege and
// workspace checks, list replies).
#pragma once

#include "core/paths.hpp"
#include "state.hpp"

#include <string>

namespace brivet::tollan::frame {

enum class Session { Retrying, Plain };

// The session's `verb` (interned "get", "post", "patch" or "delete") with
// url = host + path, headers = the client's headers, timeout = the request
// timeout, and `params` / `json` where given.
py::object send(Session session, const char* verb, py::handle client, const core::Path& path,
                py::handle params = {}, py::handle json = {});

long status(py::handle response);
py::object decode(py::handle response);  // response.json()

// The query text of a flag: "true" / "false" for booleans, else the lower-cased text.
py::object flag(py::handle value);
// {"privileged": flag(privileged)}
py::object privileged_query(py::handle privileged);
// The entity readers' query: properties, param_types, [entity_type], [limit], [offset], privileged.
py::object entity_query(py::handle include_params, py::handle privileged, py::handle entity_type_names,
                        py::handle limit, py::handle offset);

// ValueError unless a privileged request comes from the running app's own token.
void check_privileged(py::handle client, py::handle privileged);
// The given workspace id when true-like, else the running job's; ValueError when neither is set.
py::object workspace_or_job(py::handle workspace_id);

// The list-reply convention: (reply["count"], [build(item) for item in reply["results"]]).
template <class Build>
py::object list_reply(py::handle reply, Build&& build) {
    py::object count = rt::item(reply, "count");
    py::object results = rt::item(reply, "results");
    py::list records;
    PyObject* iterator = PyObject_GetIter(results.ptr());
    if (!iterator) rt::throw_current();
    py::object it = py::reinterpret_steal<py::object>(iterator);
    while (PyObject* next = PyIter_Next(iterator)) {
        py::object element = py::reinterpret_steal<py::object>(next);
        py::object record = build(element);
        if (PyList_Append(records.ptr(), record.ptr()) < 0) rt::throw_current();
    }
    if (PyErr_Occurred()) rt::throw_current();
    return py::make_tuple(count, records);
}

}  // namespace brivet::tollan::frame
