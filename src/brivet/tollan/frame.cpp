#include "frame.hpp"

namespace brivet::tollan::frame {

py::object send(Session session, const char* verb, py::handle client, const core::Path& path, py::handle params,
                py::handle json) {
    static py::handle retrying = rt::interned("session_with_retries");
    static py::handle plain = rt::interned("session");
    static py::handle host_name = rt::interned("host");
    static py::handle headers_name = rt::interned("_headers");
    static py::handle names_plain = rt::kwnames({"headers", "timeout"});
    static py::handle names_params = rt::kwnames({"headers", "timeout", "params"});
    static py::handle names_json = rt::kwnames({"headers", "timeout", "json"});
    static py::handle names_both = rt::kwnames({"headers", "timeout", "params", "json"});

    // Sessions, host and headers are read at every request.
    py::object sessions_owner = state().Context;
    py::object http = rt::getattr(sessions_owner, session == Session::Retrying ? retrying : plain);
    py::object host = rt::getattr(client, host_name);
    py::object relative = py::str(path.str());
    PyObject* joined = PyUnicode_Concat(host.ptr(), relative.ptr());
    if (!joined) rt::throw_current();
    py::object url = py::reinterpret_steal<py::object>(joined);
    py::object headers = rt::getattr(client, headers_name);
    py::object timeout = global("_REQUEST_TIMEOUT");
    py::handle method = rt::interned(verb);

    if (params && json) return rt::call_method(http, method, {url}, names_both, {headers, timeout, params, json});
    if (params) return rt::call_method(http, method, {url}, names_params, {headers, timeout, params});
    if (json) return rt::call_method(http, method, {url}, names_json, {headers, timeout, json});
    return rt::call_method(http, method, {url}, names_plain, {headers, timeout});
}

long status(py::handle response) {
    static py::handle name = rt::interned("status_code");
    py::object code = rt::getattr(response, name);
    long value = PyLong_AsLong(code.ptr());
    if (value == -1 && PyErr_Occurred()) rt::throw_current();
    return value;
}

py::object decode(py::handle response) {
    static py::handle name = rt::interned("json");
    return rt::call_method(response, name, {});
}

py::object flag(py::handle value) {
    static py::handle true_text = rt::interned("true");
    static py::handle false_text = rt::interned("false");
    if (value.ptr() == Py_True) return py::reinterpret_borrow<py::object>(true_text);
    if (value.ptr() == Py_False) return py::reinterpret_borrow<py::object>(false_text);
    return rt::call_method(rt::str(value), "lower");
}

py::object privileged_query(py::handle privileged) {
    py::dict query;
    query[rt::interned("privileged")] = flag(privileged);
    return query;
}

py::object entity_query(py::handle include_params, py::handle privileged, py::handle entity_type_names,
                        py::handle limit, py::handle offset) {
    if (!offset.is_none() && limit.is_none())
        rt::raise(PyExc_TypeError, "Not possible to use offset is not None together with limit is None");
    py::dict query;
    py::object include = flag(include_params);
    query[rt::interned("properties")] = include;
    query[rt::interned("param_types")] = include;
    if (!entity_type_names.is_none()) query[rt::interned("entity_type")] = entity_type_names;
    if (!limit.is_none()) query[rt::interned("limit")] = limit;
    if (!offset.is_none()) query[rt::interned("offset")] = offset;
    query[rt::interned("privileged")] = flag(privileged);
    return query;
}

void check_privileged(py::handle client, py::handle privileged) {
    static py::handle token_type = rt::interned("_token_type");
    if (!rt::truthy(privileged)) return;
    py::object kind = rt::getattr(client, token_type);
    if (!kind.equal(py::str("app_token")))
        rt::raise(PyExc_ValueError, "Can only use `privileged=True` within the context of the app.");
}

py::object workspace_or_job(py::handle workspace_id) {
    if (rt::truthy(workspace_id)) return py::reinterpret_borrow<py::object>(workspace_id);
    py::object job_workspace = rt::getattr(state().Context, "workspace_id");
    if (!rt::truthy(job_workspace))
        rt::raise(PyExc_ValueError, "`workspace_id` is required if API is initiated outside of a BRIVET app.");
    return job_workspace;
}

}  // namespace brivet::tollan::frame
