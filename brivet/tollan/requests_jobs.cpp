// Computation jobs: creation and state.
#include "bodies.hpp"
#include "frame.hpp"

namespace brivet::tollan::body {

namespace {

// The refusal's "detail" as text; a reply that is not a JSON object (a proxy's
// error page) gives its own text instead.
std::string refusal_detail(py::handle response) {
    py::object reply;
    try {
        reply = frame::decode(response);
    } catch (py::error_already_set& e) {
        // Only decoding failures that are a ValueError fall back to the raw text; any other error
        // propagates.
        if (!e.matches(PyExc_ValueError)) throw;
        return text(response.attr("text"));
    }
    // A reply that decodes to something other than an object, such as a list, is reported as raw
    // text.
    if (!PyDict_Check(reply.ptr())) return text(response.attr("text"));
    // A JSON object without "detail" yields the text "None".
    return text(dict_get(reply, "detail", Py_None));
}

}  // namespace

py::object create_entity_job(const rt::Args& a) {
    py::handle self = a[0], workspace_id = a[1], entity_id = a[2], method_name = a[3], params = a[4],
               timeout = a[5];
    // Both ids are checked to be exact ints before any request is built.
    std::string ws = path_id(workspace_id, "workspace_id");
    std::string id = path_id(entity_id, "entity_id");
    py::object serialize = from_parametrization("_serialize_params");
    py::dict body;
    body[rt::interned("params")] = call(serialize, {params});
    body[rt::interned("method_name")] = method_name;
    // Timeout is omitted when None or 0, leaving the server default.
    if (truthy(timeout)) body[rt::interned("timeout")] = timeout;
    py::object response =
        frame::send(frame::Session::Plain, "post", self,
                    core::Path().lit("workspaces/").id(ws).lit("/entities/").id(id).lit("/jobs/"), {}, body);
    // Only 201 counts as success. Example message: "Computation job could not be created (details:
    // bad params)".
    if (frame::status(response) != 201)
        rt::raise(state().ComputeError,
                  "Computation job could not be created (details: " + refusal_detail(response) + ")");
    py::object reply = frame::decode(response);
    // Raises KeyError if the reply lacks "uid". The Job is built with the client, the caller's
    // workspace id and that uid.
    return call(state().Job, {self, workspace_id, item(reply, "uid")});
}

py::object get_job(const rt::Args& a) {
    py::handle self = a[0], job_id = a[1];
    std::string id = path_id(job_id, "job_id");
    py::object response = frame::send(frame::Session::Plain, "get", self, core::Path().lit("jobs/").id(id).lit("/"));
    long status = frame::status(response);
    if (status != 200) {
        // 403 and 404 raise the same error, so callers cannot tell a missing job from a forbidden
        // one. Every other non-200 status raises a bare InternalError.
        if (status == 403 || status == 404)
            rt::raise(state().ResourceNotFoundError,
                      "Could not obtain job with id " + id + ", or you do not have permission to access");
        raise_bare(state().InternalError);
    }
    py::object reply = frame::decode(response);
    // Accepts None or an exact dict; anything else raises TypeError naming the received type.
    if (!reply.is_none() && !PyDict_CheckExact(reply.ptr()))
        PyErr_Format(PyExc_TypeError, "Expected dict, got %.200s", Py_TYPE(reply.ptr())->tp_name),
            rt::throw_current();
    return reply;
}

}  // namespace brivet::tollan::body
