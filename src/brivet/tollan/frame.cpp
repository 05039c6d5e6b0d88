/*
 * Sends the client's HTTP requests and builds the query parts they share. `send` picks the job
 * context's session on each call, appends the path to the client's host, and passes only the
 * keyword arguments it was given. `status` and `decode` then read the reply. `flag`,
 * `privileged_query` and `entity_query` turn arguments into query dicts, while `check_privileged`
 * and `workspace_or_job` reject bad input by raising before any request goes out.
 */
#include "frame.hpp"

namespace brivet::tollan::frame {

py::object send(Session session, const char* verb, py::handle client, const core::Path& path, py::handle params,
                py::handle json) {

    // Sessions, host and headers are read at every request.
    py::object sessions_owner = state().Context;
    // `Retrying` reads `session_with_retries` and `Plain` reads `session`.
    py::object http =
        rt::getattr(sessions_owner, session == Session::Retrying ? "session_with_retries"_n : "session"_n);
    py::object host = rt::getattr(client, "host"_n);
    py::object relative = py::str(path.str());
    // No separator is added, so any slash between host and path must come from the host or from
    // `path.str()`. A host that is not a str raises here.
    PyObject* joined = PyUnicode_Concat(host.ptr(), relative.ptr());
    if (!joined) rt::throw_current();
    py::object url = py::reinterpret_steal<py::object>(joined);
    py::object headers = rt::getattr(client, "_headers"_n);
    py::object timeout = rt::global("_REQUEST_TIMEOUT"_n);
    py::handle method = rt::interned(verb);

    // A null handle means the argument is absent, and absent arguments are left out of the call. A
    // Python None is a non-null handle, so it would be sent as `params=None` or `json=None`.
    if (params && json)
        return rt::call_method(http, method, {url}, rt::keywords<"headers", "timeout", "params", "json">(),
                               {headers, timeout, params, json});
    if (params)
        return rt::call_method(http, method, {url}, rt::keywords<"headers", "timeout", "params">(),
                               {headers, timeout, params});
    if (json)
        return rt::call_method(http, method, {url}, rt::keywords<"headers", "timeout", "json">(),
                               {headers, timeout, json});
    return rt::call_method(http, method, {url}, rt::keywords<"headers", "timeout">(), {headers, timeout});
}

long status(py::handle response) {
    py::object code = rt::getattr(response, "status_code"_n);
    // -1 is also a real status value, so only a set error counts as failure. An int too big for a
    // long raises OverflowError here.
    long value = PyLong_AsLong(code.ptr());
    if (value == -1 && PyErr_Occurred()) rt::throw_current();
    return value;
}

py::object decode(py::handle response) {
    return rt::call_method(response, "json"_n, {});
}

py::object flag(py::handle value) {
    // Only the True and False singletons are matched. Anything else goes through
    // `str(...).lower()`, so 1 gives "1" and "TRUE" gives "true".
    if (value.ptr() == Py_True) return py::reinterpret_borrow<py::object>("true"_n);
    if (value.ptr() == Py_False) return py::reinterpret_borrow<py::object>("false"_n);
    return rt::call_method(rt::str(value), "lower");
}

py::object privileged_query(py::handle privileged) {
    py::dict query;
    query["privileged"_n] = flag(privileged);
    return query;
}

py::object entity_query(py::handle include_params, py::handle privileged, py::handle entity_type_names,
                        py::handle limit, py::handle offset) {
    // The check runs before anything is built. A limit without an offset is allowed.
    if (!offset.is_none() && limit.is_none())
        rt::raise(PyExc_TypeError, "Not possible to use offset is not None together with limit is None");
    py::dict query;
    // The same text serves `properties` and `param_types`, so both are requested or neither is.
    py::object include = flag(include_params);
    query["properties"_n] = include;
    query["param_types"_n] = include;
    if (!entity_type_names.is_none()) query["entity_type"_n] = entity_type_names;
    if (!limit.is_none()) query["limit"_n] = limit;
    if (!offset.is_none()) query["offset"_n] = offset;
    query["privileged"_n] = flag(privileged);
    return query;
}

void check_privileged(py::handle client, py::handle privileged) {
    // A falsy flag returns at once, without reading the client's token type.
    if (!rt::truthy(privileged)) return;
    py::object kind = rt::getattr(client, "_token_type"_n);
    if (!kind.equal(py::str("app_token")))
        rt::raise(PyExc_ValueError, "Can only use `privileged=True` within the context of the app.");
}

py::object workspace_or_job(py::handle workspace_id) {
    // Any falsy id, including 0 or "", falls back to the job's workspace.
    if (rt::truthy(workspace_id)) return py::reinterpret_borrow<py::object>(workspace_id);
    py::object job_workspace = rt::getattr(state().Context, "workspace_id");
    if (!rt::truthy(job_workspace))
        rt::raise(PyExc_ValueError, "`workspace_id` is required if API is initiated outside of a BRIVET app.");
    return job_workspace;
}

}  // namespace brivet::tollan::frame
