// The client's public operations that the request layer and the records rely on.
#include "bodies.hpp"
#include "frame.hpp"

namespace brivet::tollan::client {

py::object get_workspaces(H self, H app_name, H include_archived) {
    return rt::call(state().WorkspaceList, {self, app_name, include_archived});
}

// Passes the id by keyword, as workspace_id, to _request_workspace; no workspace is taken from the
// job here.
py::object get_workspace(H self, H id) {
    return rt::call_method(self, "_request_workspace"_n, {}, rt::keywords<"workspace_id">(), {id});
}

// The workspace is resolved first, either the given one or the job's, and then both values are
// passed by keyword.
py::object get_entity_type(H self, H id, H workspace_id) {
    py::object workspace = frame::workspace_or_job(workspace_id);
    return rt::call_method(self, "_request_entity_type"_n, {}, rt::keywords<"workspace_id", "entity_type_id">(),
                           {workspace, id});
}

// Creates the job, waits for its result and requires that result to be a dict. A false-like
// timeout, such as None or 0, leaves get_result's own default in force.
py::object entity_compute(H self, H workspace_id, H entity_id, H method_name, H params, H timeout) {
    py::object job = rt::call_method(self, "_create_entity_job"_n,
                                     {workspace_id, entity_id, method_name, params, timeout});
    py::object result = rt::truthy(timeout)
                            ? rt::call_method(job, "get_result"_n, {}, rt::keywords<"timeout">(), {timeout})
                            : rt::call_method(job, "get_result"_n, {});
    check_result(result, &PyDict_Type);
    return result;
}

py::object get_entity_file(H self, H entity_id, H privileged, H workspace_id) {
    std::string ws = path_id(frame::workspace_or_job(workspace_id), "workspace_id");
    frame::check_privileged(self, privileged);
    // PyLong_CheckExact refuses int subclasses, so True fails here even though it is an int. The
    // workspace check and the privileged check have already run by this point.
    if (!PyLong_CheckExact(entity_id.ptr()))
        rt::raise(PyExc_TypeError, rt::format_text("Incorrect entity id '%S' (must be integer)", entity_id.ptr()));
    std::string id = path_id(entity_id, "entity_id");
    py::object response =
        frame::send(frame::Session::Retrying, "get", self,
                    core::Path().lit("workspaces/").id(ws).lit("/entities/").id(id).lit("/download/"),
                    frame::privileged_query(privileged));
    // Any status other than 200, for example 404, becomes a ValueError that names the id.
    if (frame::status(response) != 200) rt::raise(PyExc_ValueError, "Entity with id " + id + " does not have a file.");
    return rt::call_method(state().File, "from_url"_n,
                           {rt::item(frame::decode(response), "temporary_download_url")});
}

// The single type name is wrapped in a list for EntityList's "types" mode; the privileged flag is
// checked before the list is built.
py::object get_entities_by_type(H self, H entity_type_name, H include_params, H privileged, H workspace_id) {
    py::object workspace = frame::workspace_or_job(workspace_id);
    frame::check_privileged(self, privileged);
    py::list type_names;
    type_names.append(entity_type_name);
    return rt::call(state().EntityList, {self, workspace, "types"_n, Py_None, type_names, include_params},
                    rt::keywords<"privileged">(), {privileged});
}

}  // namespace brivet::tollan::client
