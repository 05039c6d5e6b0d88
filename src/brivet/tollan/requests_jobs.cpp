// Computation jobs: creation and state.
#include "bodies.hpp"
#include "frame.hpp"

namespace brivet::tollan::client {

namespace {

// The refusal's "detail" as text; a reply that is not a JSON object (a proxy's
// error page) gives its own text instead.
py::str refusal_detail(py::handle response) {
    py::object reply;
    // A body that is not valid JSON makes decoding raise ValueError. That error is suppressed, and
    // the response's raw text is used as the detail instead.
    if (!rt::suppress({PyExc_ValueError}, [&] { reply = frame::decode(response); }))
        return rt::str(rt::getattr(response, "text"));
    // Valid JSON that is not an object, such as a list or a string, also falls back to the raw
    // text.
    if (!PyDict_Check(reply.ptr())) return rt::str(rt::getattr(response, "text"));
    // An object without "detail" puts str(None), that is "None", into the message.
    return rt::str(rt::dict_get(reply, "detail", Py_None));
}

}  // namespace

// Creates a job on one entity, using the plain session. The params are serialized by
// _serialize_params, which is imported from the form module at call time. A timeout is sent only
// when truthy, so 0 and None both leave it out.
py::object create_entity_job(H self, H workspace_id, H entity_id, H method_name, H params, H timeout) {
    std::string ws = path_id(workspace_id, "workspace_id");
    std::string id = path_id(entity_id, "entity_id");
    py::object serialize = from_parametrization("_serialize_params");
    py::dict body;
    body["params"_n] = rt::call(serialize, {params});
    body["method_name"_n] = method_name;
    if (rt::truthy(timeout)) body["timeout"_n] = timeout;
    py::object response =
        frame::send(frame::Session::Plain, "post", self,
                    core::Path().lit("workspaces/").id(ws).lit("/entities/").id(id).lit("/jobs/"), {}, body);
    // Only 201 counts as created. Any other status raises ComputeError, with the server's detail
    // or raw text in the message.
    if (frame::status(response) != 201)
        rt::raise(rt::global("ComputeError"_n), rt::format_text("Computation job could not be created (details: %U)",
                                                        refusal_detail(response).ptr()));
    py::object reply = frame::decode(response);
    // The Job is built from the client, the caller's own workspace_id object and the uid from the
    // reply.
    return rt::call(state().Job, {self, workspace_id, rt::item(reply, "uid")});
}

py::object get_job(H self, H job_id) {
    std::string id = path_id(job_id, "job_id");
    py::object response = frame::send(frame::Session::Plain, "get", self, core::Path().lit("jobs/").id(id).lit("/"));
    long status = frame::status(response);
    // A 403 and a 404 both become ResourceNotFoundError, so a job the token may not see looks the
    // same as one that does not exist. Any other non-200 status raises InternalError with no
    // message.
    if (status != 200) {
        if (status == 403 || status == 404)
            rt::raise(rt::global("ResourceNotFoundError"_n),
                      "Could not obtain job with id " + id + ", or you do not have permission to access");
        rt::raise(rt::global("InternalError"_n));
    }
    py::object reply = frame::decode(response);
    // The reply must be exactly a dict. None also passes, since none_allowed defaults to true.
    check_result(reply, &PyDict_Type);
    return reply;
}

}  // namespace brivet::tollan::client
