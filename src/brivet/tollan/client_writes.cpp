// The client's operations that change entities, and the upload address for a
// new file entity. None of them reads or updates the per-job cache.
#include "bodies.hpp"
#include "frame.hpp"
#include "records.hpp"

namespace brivet::tollan::client {

namespace {

using frame::Session;

// The checks that open every operation here, in order: the workspace (given
// or the job's), the privileged flag, then every id that goes into the path.
struct Checked {
    // The resolved workspace object, kept so the returned entities can be built from it.
    py::object workspace;
    // The same workspace written as path digits, for example "3", for use in entity_path.
    std::string workspace_digits;
};

// Runs the checks in a fixed order, so a refused privileged flag is reported before the workspace
// id is turned into digits. Every public operation below starts with this call.
Checked open_checks(py::handle client, py::handle workspace_id, py::handle privileged) {
    Checked checked;
    checked.workspace = frame::workspace_or_job(workspace_id);
    frame::check_privileged(client, privileged);
    checked.workspace_digits = path_id(checked.workspace, "workspace_id");
    return checked;
}

// With digits "3" and "12" the path is "workspaces/3/entities/12/"; rename and create then append
// "rename/" or "entities/" to it.
core::Path entity_path(const Checked& checked, const std::string& entity_digits) {
    core::Path path;
    path.lit("workspaces/").id(checked.workspace_digits).lit("/entities/").id(entity_digits).lit("/");
    return path;
}

// The status mapping of the changing requests: 403 and 404 raise the
// operation's own error, any other status but the successful ones InternalError.
void map_status(py::handle response, std::initializer_list<long> success, py::handle error, const std::string& message) {
    // The success statuses are checked first, so delete's 204 returns quietly. A 403 or 404 raises
    // the given error with the message, and any other status, for example 500, raises the module
    // global InternalError.
    long status = frame::status(response);
    for (long ok : success)
        if (status == ok) return;
    if (status == 403 || status == 404) rt::raise(error, message);
    rt::raise(rt::global("InternalError"_n));
}

// The answered entity as a resolved handle of the workspace.
py::object answered_entity(py::handle client, const Checked& checked, py::handle response) {
    // Decodes the reply body, resolves it against the client and the workspace, then wraps the
    // result as an Entity of that workspace.
    py::object resolved =
        records::resolved_entity(state().ResolvedEntity, client, checked.workspace, frame::decode(response));
    return records::entity_from_resolved(state().Entity, resolved, checked.workspace);
}

// Parameters may not hold a reserved name ("name", "filename") with a true-like value.
void refuse_reserved_names(py::handle params, py::handle error) {
    // Each name in the module's _PARAMS_BLACKLIST is looked up with params.get, so params must
    // offer get. A reserved name set to a false-like value, such as "", passes.
    py::object reserved = from_parametrization("_PARAMS_BLACKLIST");
    for (py::handle name : reserved) {
        py::object value = rt::call_method(params, "get"_n, {name});
        if (rt::truthy(value))
            rt::raise(error, rt::format_text("Not allowed to use '%S' as param on an entity.", name.ptr()));
    }
}

}  // namespace

// Looks up the type id by its name, then POSTs to that type's upload path. Any status other than
// 200 raises InternalError, and the decoded reply must be a dict.
py::object generate_upload_url(H self, H entity_type_name, H privileged, H workspace_id) {
    Checked checked = open_checks(self, workspace_id, privileged);
    py::object type_id =
        rt::call_method(self, "_request_entity_type_id"_n, {checked.workspace, entity_type_name});
    std::string type_digits = path_id(type_id, "entity_type_id");
    py::object response = frame::send(
        Session::Retrying, "post", self,
        core::Path().lit("workspaces/").id(checked.workspace_digits).lit("/entity_types/").id(type_digits).lit("/upload/"),
        frame::privileged_query(privileged));
    if (frame::status(response) != 200) rt::raise(rt::global("InternalError"_n));
    py::object reply = frame::decode(response);
    check_result(reply, &PyDict_Type, false);
    return reply;
}

py::object rename_entity(H self, H entity_id, H name, H privileged, H workspace_id) {
    Checked checked = open_checks(self, workspace_id, privileged);
    std::string id = path_id(entity_id, "entity_id");
    py::dict body;
    // The request body is {"name": name}, posted to the entity's rename/ path.
    body["name"_n] = name;
    core::Path path = entity_path(checked, id);
    path.lit("rename/");
    py::object response = frame::send(Session::Retrying, "post", self, path, frame::privileged_query(privileged), body);
    map_status(response, {200}, rt::global("EntityReviseError"_n),
               "Could not rename entity with id " + id + ", or you do not have permission");
    return answered_entity(self, checked, response);
}

py::object set_entity_params(H self, H entity_id, H params, H privileged, H workspace_id) {
    Checked checked = open_checks(self, workspace_id, privileged);
    std::string id = path_id(entity_id, "entity_id");
    py::object serialize = from_parametrization("_serialize_params");
    // Reserved names are refused before serialization, so a refused call sends no request.
    refuse_reserved_names(params, rt::global("EntityReviseError"_n));
    py::dict body;
    body["properties"_n] = rt::call(serialize, {params});
    // Sends a PATCH to the entity path with {"properties": serialized params}; the reply is then
    // turned into the returned entity.
    py::object response = frame::send(Session::Retrying, "patch", self, entity_path(checked, id),
                                      frame::privileged_query(privileged), body);
    map_status(response, {200}, rt::global("EntityReviseError"_n),
               "Could not create a new revision for entity with id " + id + ", or you do not have permission");
    return answered_entity(self, checked, response);
}

py::object delete_entity(H self, H entity_id, H privileged, H workspace_id) {
    Checked checked = open_checks(self, workspace_id, privileged);
    std::string id = path_id(entity_id, "entity_id");
    py::object response =
        frame::send(Session::Retrying, "delete", self, entity_path(checked, id), frame::privileged_query(privileged));
    // Both 200 and 204 count as success; nothing is decoded and None is returned.
    map_status(response, {200, 204}, rt::global("EntityDeleteError"_n),
               "Could not delete entity with id " + id + ", or you do not have permission");
    return py::none();
}

py::object create_child_entity(H self, H parent_id, H entity_type_name, H name, H params, H privileged,
                               H workspace_id, H extra) {
    Checked checked = open_checks(self, workspace_id, privileged);
    std::string id = path_id(parent_id, "parent_entity_id");
    py::object serialize = from_parametrization("_serialize_params");
    // A false-like params, such as None or {}, skips the reserved-name check and is serialized as
    // an empty dict.
    bool given = rt::truthy(params);
    if (given) refuse_reserved_names(params, rt::global("EntityCreateError"_n));

    py::dict body;
    body["name"_n] = name;
    body["entity_type"_n] =
        rt::call_method(self, "_request_entity_type_id"_n, {checked.workspace, entity_type_name});
    py::dict nothing;
    body["properties"_n] = rt::call(serialize, {given ? params : py::handle(nothing)});
    // An extra filename keyword is sent only when it is true-like; a missing or empty one leaves
    // the body without a filename.
    py::object filename = rt::dict_get(extra, "filename"_n, Py_None);
    if (rt::truthy(filename)) body["filename"_n] = filename;

    core::Path path = entity_path(checked, id);
    // The path is built from the parent's path, for example "workspaces/3/entities/12/entities/".
    path.lit("entities/");
    // Creation is not retried: a repeated POST could create the entity twice.
    py::object response = frame::send(Session::Plain, "post", self, path, frame::privileged_query(privileged), body);
    map_status(response, {200}, rt::global("EntityCreateError"_n),
               "Could not create entity, or you do not have permission");
    return answered_entity(self, checked, response);
}

}  // namespace brivet::tollan::client
