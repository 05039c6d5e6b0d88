// Entity types, workspaces and apps: the readers and the two name lookups.
#include "bodies.hpp"
#include "frame.hpp"
#include "memo.hpp"
#include "records.hpp"

namespace brivet::tollan::body {

namespace {

using frame::Session;

// Decodes a list reply and turns each element into a `cls` record bound to this client.
py::object record_page(py::handle client, py::handle response, py::handle cls) {
    return frame::list_reply(frame::decode(response),
                             [&](py::handle element) { return records::with_id(cls, client, element); });
}

// The guard of the workspace readers: only a personal token may read workspaces.
void require_personal_token(py::handle client, const char* message) {
    py::object kind = client.attr("_token_type");
    // The token type must equal this exact string; any other value, including None, raises
    // PermissionDeniedError.
    if (!kind.equal(py::str("brvt_access_token"))) rt::raise(state().PermissionDeniedError, message);
}

// The id of the first record named `name` over the pages of `reader`; ValueError when none is.
py::object find_id(py::handle reader, py::handle kwargs, py::handle name, const std::string& missing) {
    // Records are checked in page order and the first exact name match wins. An error raised while
    // comparing names propagates.
    py::object records = memo::pages(reader, kwargs);
    for (py::handle record : records) {
        py::object record_name = record.attr("name");
        int same = PyObject_RichCompareBool(record_name.ptr(), name.ptr(), Py_EQ);
        if (same < 0) rt::throw_current();
        if (same) return record.attr("id");
    }
    // Raised with a None cause, which hides any exception context.
    rt::raise_from(PyExc_ValueError, missing, py::none());
}

}  // namespace

py::object request_apps(const rt::Args& a) {
    py::handle self = a[0], limit = a[1], offset = a[2], search = a[3];
    py::dict query;
    query[rt::interned("limit")] = limit;
    query[rt::interned("offset")] = offset;
    // Search is omitted only for None; an empty string is still sent.
    if (!search.is_none()) query[rt::interned("search")] = search;
    py::object response = frame::send(Session::Retrying, "get", self, core::Path().lit("apps/"), query);
    if (frame::status(response) != 200) raise_bare(state().InternalError);
    return record_page(self, response, state().App);
}

py::object request_workspace(const rt::Args& a) {
    py::handle self = a[0], workspace_id = a[1];
    // The token check runs before the id check, so a wrong token raises PermissionDeniedError even
    // when the id is not an int.
    require_personal_token(self,
                           "Cannot retrieve workspace(s) without a token. Please initialize the API class with a "
                           "`token` argument.");
    std::string ws = path_id(workspace_id, "workspace_id");
    py::object response =
        frame::send(Session::Retrying, "get", self, core::Path().lit("workspaces/").id(ws).lit("/"));
    long status = frame::status(response);
    if (status != 200) {
        if (status == 403 || status == 404)
            rt::raise(state().ResourceNotFoundError,
                      "Could not find workspace with id " + ws + ", or you do not have permission to access");
        raise_bare(state().InternalError);
    }
    return call_method(state().Workspace, rt::interned("_from_json"), {self, frame::decode(response)});
}

py::object request_workspaces(const rt::Args& a) {
    py::handle self = a[0], limit = a[1], offset = a[2], include_archived = a[3], app_name = a[4];
    require_personal_token(self,
                           "Cannot retrieve workspace(s) without a token. Please initialize the API class with a "
                           "token argument.");
    py::dict query;
    query[rt::interned("limit")] = limit;
    query[rt::interned("offset")] = offset;
    query[rt::interned("include_archived")] = include_archived;
    // None and empty names add no filter. Any other name first pages through the apps to find its
    // id, which costs extra requests before the workspace query.
    if (!app_name.is_none() && truthy(app_name))
        query[rt::interned("app")] = call_method(self, rt::interned("_request_app_id"), {app_name});
    py::object response = frame::send(Session::Retrying, "get", self, core::Path().lit("workspaces/"), query);
    long status = frame::status(response);
    if (status != 200) {
        // Only 403 gets a specific error here; 404 and every other failure raise a bare
        // InternalError.
        if (status == 403)
            rt::raise(state().PermissionDeniedError,
                      "You do not have permission to access this resource (with the specified parameters).");
        raise_bare(state().InternalError);
    }
    return record_page(self, response, state().Workspace);
}

py::object request_app_id(const rt::Args& a) {
    py::handle self = a[0], app_name = a[1];
    py::dict kwargs;
    kwargs[rt::interned("search")] = app_name;
    // The server-side search only narrows the pages; `find_id` still requires exact equality. A
    // search for "demo" that returns "demo-2" first skips it.
    return find_id(self.attr("_request_apps"), kwargs, app_name, "App '" + text(app_name) + "' does not exist");
}

py::object request_entity_type(const rt::Args& a) {
    py::handle self = a[0], workspace_id = a[1], entity_type_id = a[2];
    std::string ws = path_id(workspace_id, "workspace_id");
    std::string type_id = path_id(entity_type_id, "entity_type_id");
    py::object response = frame::send(Session::Retrying, "get", self,
                                      core::Path().lit("workspaces/").id(ws).lit("/entity_types/").id(type_id).lit("/"));
    long status = frame::status(response);
    if (status != 200) {
        if (status == 403 || status == 404)
            rt::raise(state().ResourceNotFoundError,
                      "Could not find entity type with id " + type_id + ", or you do not have permission to access");
        raise_bare(state().InternalError);
    }
    return call_method(state().EntityType, rt::interned("_from_json"), {self, frame::decode(response)});
}

py::object request_entity_types(const rt::Args& a) {
    py::handle self = a[0], workspace_id = a[1], limit = a[2], offset = a[3];
    std::string ws = path_id(workspace_id, "workspace_id");
    py::dict query;
    query[rt::interned("limit")] = limit;
    query[rt::interned("offset")] = offset;
    py::object response =
        frame::send(Session::Retrying, "get", self, core::Path().lit("workspaces/").id(ws).lit("/entity_types/"), query);
    if (frame::status(response) != 200) raise_bare(state().InternalError);
    return record_page(self, response, state().EntityType);
}

py::object request_entity_type_id(const rt::Args& a) {
    py::handle self = a[0], workspace_id = a[1], entity_type_name = a[2];
    py::dict kwargs;
    // Every page request carries this workspace_id, so only that workspace's entity types are
    // searched.
    kwargs[rt::interned("workspace_id")] = workspace_id;
    return find_id(self.attr("_request_entity_types"), kwargs, entity_type_name,
                   "Entity type '" + text(entity_type_name) + "' does not exist");
}

}  // namespace brivet::tollan::body
