// The client's public operations that the request layer and the records rely on.
#include "bodies.hpp"
#include "frame.hpp"

namespace brivet::tollan::body {

// No request is sent here; the WorkspaceList receives the client, app_name and include_archived
// positionally.
py::object client_get_workspaces(const rt::Args& a) {
    // (self, app_name, include_archived)
    return call(state().WorkspaceList, {a[0], a[1], a[2]});
}

// The id is forwarded unchanged as workspace_id, with no workspace_or_job fallback.
py::object client_get_workspace(const rt::Args& a) {
    static py::handle names = kwnames({"workspace_id"});
    return call_method(a[0], rt::interned("_request_workspace"), {}, names, {a[1]});
}

py::object client_get_entity_type(const rt::Args& a) {
    static py::handle names = kwnames({"workspace_id", "entity_type_id"});
    py::handle self = a[0], id = a[1];
    // Resolves the optional workspace_id through frame::workspace_or_job before the memoized
    // reader is called.
    py::object workspace_id = frame::workspace_or_job(a[2]);
    return call_method(self, rt::interned("_request_entity_type"), {}, names, {workspace_id, id});
}

py::object client_entity_compute(const rt::Args& a) {
    static py::handle names = kwnames({"timeout"});
    py::handle self = a[0], workspace_id = a[1], entity_id = a[2], method_name = a[3], params = a[4], timeout = a[5];
    py::object job =
        call_method(self, rt::interned("_create_entity_job"), {workspace_id, entity_id, method_name, params, timeout});
    // timeout is passed only when truthy, so None or 0 leaves get_result to its own default.
    py::object result = truthy(timeout) ? call_method(job, rt::interned("get_result"), {}, names, {timeout})
                                        : call_method(job, rt::interned("get_result"), {});
    // The job's result must pass check_result against dict, matching the declared dict return.
    check_result(result, &PyDict_Type);
    return result;
}

// Steps run in order: resolve the workspace path id, check the privileged flag, validate the id,
// then send GET workspaces/<ws>/entities/<id>/download/.
py::object client_get_entity_file(const rt::Args& a) {
    py::handle self = a[0], entity_id = a[1], privileged = a[2];
    std::string ws = path_id(frame::workspace_or_job(a[3]), "workspace_id");
    frame::check_privileged(self, privileged);
    // PyLong_CheckExact rejects int subclasses, so True fails this check just like a str id does.
    if (!PyLong_CheckExact(entity_id.ptr()))
        rt::raise(PyExc_TypeError, "Incorrect entity id '" + text(entity_id) + "' (must be integer)");
    std::string id = text(entity_id);
    py::object response =
        frame::send(frame::Session::Retrying, "get", self,
                    core::Path().lit("workspaces/").id(ws).lit("/entities/").id(id).lit("/download/"),
                    frame::privileged_query(privileged));
    if (frame::status(response) != 200) rt::raise(PyExc_ValueError, "Entity with id " + id + " does not have a file.");
    // The response's temporary_download_url becomes a File through File.from_url.
    return call_method(state().File, rt::interned("from_url"), {item(frame::decode(response), "temporary_download_url")});
}

// The privileged flag is checked before the list is built, because building the EntityList sends
// no request itself.
py::object client_get_entities_by_type(const rt::Args& a) {
    static py::handle names = kwnames({"privileged"});
    py::handle self = a[0], entity_type_name = a[1], include_params = a[2], privileged = a[3];
    py::object workspace_id = frame::workspace_or_job(a[4]);
    frame::check_privileged(self, privileged);
    // The single type name is wrapped in a one-element list, since EntityList in "types" mode
    // takes a list of names.
    py::list type_names;
    type_names.append(entity_type_name);
    return call(state().EntityList, {self, workspace_id, rt::interned("types"), Py_None, type_names, include_params},
                names, {privileged});
}

}  // namespace brivet::tollan::body
