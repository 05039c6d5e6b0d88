// Entity types, workspaces and apps: the readers and the two name lookups.
#include "bodies.hpp"
#include "frame.hpp"
#include "memo.hpp"
#include "records.hpp"

namespace brivet::tollan::client {

namespace {

using frame::Session;

// Decodes a list reply and wraps each element as a record of cls bound to this client.
// frame::list_reply decides the shape of the returned page.
py::object record_page(py::handle client, py::handle response, py::handle cls) {
    return frame::list_reply(frame::decode(response),
                             [&](py::handle element) { return records::with_id(cls, client, element); });
}

// The guard of the workspace readers: only a personal token may read workspaces.
void require_personal_token(py::handle client, const char* message) {
    // Compares the client's _token_type with "brvt_access_token" by Python equality. Any other
    // value, None included, raises PermissionDeniedError with the caller's message.
    py::object kind = rt::getattr(client, "_token_type");
    if (!kind.equal(py::str("brvt_access_token"))) rt::raise(rt::global("PermissionDeniedError"_n), message);
}

// The id of the first record named `name` over the pages of `reader`; ValueError when none is.
py::object find_id(py::handle reader, py::handle kwargs, py::handle name, py::handle missing) {
    // memo::pages calls reader with kwargs over successive pages. The first record whose name
    // equals `name` wins, so duplicate names resolve to the earliest one in page order.
    py::object records = memo::pages(reader, kwargs);
    for (py::handle record : records) {
        py::object record_name = rt::getattr(record, "name");
        if (rt::equal(record_name, name)) return rt::getattr(record, "id");
    }
    // With no match, raises ValueError carrying `missing`. Raising from None means the exception
    // has no cause attached.
    rt::raise_from(PyExc_ValueError, missing, py::none());
}

}  // namespace

// limit and offset are always sent. search is sent whenever it is not None, so an empty string is
// still sent.
py::object request_apps(H self, H limit, H offset, H search) {
    py::dict query;
    query["limit"_n] = limit;
    query["offset"_n] = offset;
    if (!search.is_none()) query["search"_n] = search;
    py::object response = frame::send(Session::Retrying, "get", self, core::Path().lit("apps/"), query);
    // Any status other than 200 raises InternalError, with no message.
    if (frame::status(response) != 200) rt::raise(rt::global("InternalError"_n));
    return record_page(self, response, state().App);
}

py::object request_workspace(H self, H workspace_id) {
    // The token check comes before path_id, so a wrong token type is reported even when the id is
    // invalid.
    require_personal_token(self,
                           "Cannot retrieve workspace(s) without a token. Please initialize the API class with a "
                           "`token` argument.");
    std::string ws = path_id(workspace_id, "workspace_id");
    py::object response =
        frame::send(Session::Retrying, "get", self, core::Path().lit("workspaces/").id(ws).lit("/"));
    long status = frame::status(response);
    if (status != 200) {
        // 403 and 404 are merged, as for jobs. Any other non-200 status raises InternalError.
        if (status == 403 || status == 404)
            rt::raise(rt::global("ResourceNotFoundError"_n),
                      "Could not find workspace with id " + ws + ", or you do not have permission to access");
        rt::raise(rt::global("InternalError"_n));
    }
    // Workspace._from_json receives the client and the decoded reply.
    return rt::call_method(state().Workspace, "_from_json"_n, {self, frame::decode(response)});
}

py::object request_workspaces(H self, H limit, H offset, H include_archived, H app_name) {
    require_personal_token(self,
                           "Cannot retrieve workspace(s) without a token. Please initialize the API class with a "
                           "token argument.");
    py::dict query;
    query["limit"_n] = limit;
    query["offset"_n] = offset;
    query["include_archived"_n] = include_archived;
    // A falsy app_name skips the filter. A given name first costs a full lookup through
    // _request_app_id, which raises ValueError for an unknown app before any workspace request is
    // sent.
    if (!app_name.is_none() && rt::truthy(app_name))
        query["app"_n] = rt::call_method(self, "_request_app_id"_n, {app_name});
    py::object response = frame::send(Session::Retrying, "get", self, core::Path().lit("workspaces/"), query);
    long status = frame::status(response);
    if (status != 200) {
        // Only 403 has its own error here. A 404 falls through to InternalError.
        if (status == 403)
            rt::raise(rt::global("PermissionDeniedError"_n),
                      "You do not have permission to access this resource (with the specified parameters).");
        rt::raise(rt::global("InternalError"_n));
    }
    return record_page(self, response, state().Workspace);
}

// The search keyword narrows the app pages that are requested. find_id then requires an exact name
// match among the results.
py::object request_app_id(H self, H app_name) {
    py::dict kwargs;
    kwargs["search"_n] = app_name;
    return find_id(rt::getattr(self, "_request_apps"), kwargs, app_name,
                   rt::format_text("App '%S' does not exist", app_name.ptr()));
}

py::object request_entity_type(H self, H workspace_id, H entity_type_id) {
    std::string ws = path_id(workspace_id, "workspace_id");
    std::string type_id = path_id(entity_type_id, "entity_type_id");
    py::object response = frame::send(Session::Retrying, "get", self,
                                      core::Path().lit("workspaces/").id(ws).lit("/entity_types/").id(type_id).lit("/"));
    long status = frame::status(response);
    if (status != 200) {
        // 403 and 404 both report the entity type as not found. The message names only the type
        // id, not the workspace.
        if (status == 403 || status == 404)
            rt::raise(rt::global("ResourceNotFoundError"_n),
                      "Could not find entity type with id " + type_id + ", or you do not have permission to access");
        rt::raise(rt::global("InternalError"_n));
    }
    return rt::call_method(state().EntityType, "_from_json"_n, {self, frame::decode(response)});
}

py::object request_entity_types(H self, H workspace_id, H limit, H offset) {
    std::string ws = path_id(workspace_id, "workspace_id");
    py::dict query;
    query["limit"_n] = limit;
    query["offset"_n] = offset;
    py::object response =
        frame::send(Session::Retrying, "get", self, core::Path().lit("workspaces/").id(ws).lit("/entity_types/"), query);
    // Any status other than 200 raises InternalError.
    if (frame::status(response) != 200) rt::raise(rt::global("InternalError"_n));
    return record_page(self, response, state().EntityType);
}

// No search filter is sent, so pages of the workspace's entity types are read until a name
// matches. When none does, ValueError is raised.
py::object request_entity_type_id(H self, H workspace_id, H entity_type_name) {
    py::dict kwargs;
    kwargs["workspace_id"_n] = workspace_id;
    return find_id(rt::getattr(self, "_request_entity_types"), kwargs, entity_type_name,
                   rt::format_text("Entity type '%S' does not exist", entity_type_name.ptr()));
}

}  // namespace brivet::tollan::client
