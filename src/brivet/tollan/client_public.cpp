// The client's public operations that the request layer and the records rely on.
#include "bodies.hpp"
#include "frame.hpp"

namespace brivet::tollan::client {

py::object get_workspaces(H self, H app_name, H include_archived) {
    return rt::call(state().WorkspaceList, {self, app_name, include_archived});
}

py::object get_workspace(H self, H id) {
    static py::handle names = rt::kwnames({"workspace_id"});
    return rt::call_method(self, rt::interned("_request_workspace"), {}, names, {id});
}

py::object get_entity_type(H self, H id, H workspace_id) {
    static py::handle names = rt::kwnames({"workspace_id", "entity_type_id"});
    py::object workspace = frame::workspace_or_job(workspace_id);
    return rt::call_method(self, rt::interned("_request_entity_type"), {}, names, {workspace, id});
}

py::object entity_compute(H self, H workspace_id, H entity_id, H method_name, H params, H timeout) {
    static py::handle names = rt::kwnames({"timeout"});
    py::object job = rt::call_method(self, rt::interned("_create_entity_job"),
                                     {workspace_id, entity_id, method_name, params, timeout});
    py::object result = rt::truthy(timeout) ? rt::call_method(job, rt::interned("get_result"), {}, names, {timeout})
                                            : rt::call_method(job, rt::interned("get_result"), {});
    check_result(result, &PyDict_Type);
    return result;
}

py::object get_entity_file(H self, H entity_id, H privileged, H workspace_id) {
    std::string ws = path_id(frame::workspace_or_job(workspace_id), "workspace_id");
    frame::check_privileged(self, privileged);
    if (!PyLong_CheckExact(entity_id.ptr()))
        rt::raise(PyExc_TypeError, rt::format_text("Incorrect entity id '%S' (must be integer)", entity_id.ptr()));
    std::string id = path_id(entity_id, "entity_id");
    py::object response =
        frame::send(frame::Session::Retrying, "get", self,
                    core::Path().lit("workspaces/").id(ws).lit("/entities/").id(id).lit("/download/"),
                    frame::privileged_query(privileged));
    if (frame::status(response) != 200) rt::raise(PyExc_ValueError, "Entity with id " + id + " does not have a file.");
    return rt::call_method(state().File, rt::interned("from_url"),
                           {rt::item(frame::decode(response), "temporary_download_url")});
}

py::object get_entities_by_type(H self, H entity_type_name, H include_params, H privileged, H workspace_id) {
    static py::handle names = rt::kwnames({"privileged"});
    py::object workspace = frame::workspace_or_job(workspace_id);
    frame::check_privileged(self, privileged);
    py::list type_names;
    type_names.append(entity_type_name);
    return rt::call(state().EntityList, {self, workspace, rt::interned("types"), Py_None, type_names, include_params},
                    names, {privileged});
}

}  // namespace brivet::tollan::client
