// The entity readers of the client and the query builders they share.
#include "bodies.hpp"
#include "frame.hpp"
#include "records.hpp"

namespace brivet::tollan::client {

namespace {

using frame::Session;

// Declared noreturn, which lets the switch arms in request_parent_entity end with this call and no
// break.
[[noreturn]] void not_found(const std::string& message) { rt::raise(rt::global("EntityNotFoundError"_n), message); }

// Decodes a single-entity reply and builds a ResolvedEntity that keeps the client and the
// workspace id.
py::object one_entity(py::handle client, py::handle workspace_id, py::handle response) {
    return records::resolved_entity(state().ResolvedEntity, client, workspace_id, frame::decode(response));
}

// frame::list_reply decodes the page and maps each element to a ResolvedEntity bound to the same
// client and workspace.
py::object entity_page(py::handle client, py::handle workspace_id, py::handle response) {
    py::handle cls = state().ResolvedEntity;
    return frame::list_reply(frame::decode(response), [&](py::handle element) {
        return records::resolved_entity(cls, client, workspace_id, element);
    });
}

// Only a real empty list counts as an empty filter: [] gives true, while None, meaning no filter,
// gives false.
bool empty_filter(py::handle entity_type_names) {
    return PyList_Check(entity_type_names.ptr()) && PyList_GET_SIZE(entity_type_names.ptr()) == 0;
}

// Has the same (count, records) shape as a server page, so callers cannot tell that no request was
// made.
py::object empty_page() { return py::make_tuple(0, py::list()); }

// Children and siblings: the same request under another path and message.
}  // namespace

py::object request_related_entities(H self, const char* relation, H workspace_id, H entity_id, H names,
                                    H include_params, H privileged, H limit, H offset) {
    // "children" selects "/entities/" and every other relation selects "/siblings/", for example
    // workspaces/<ws>/entities/<id>/siblings/.
    const char* tail = std::string_view(relation) == "children" ? "/entities/" : "/siblings/";
    // Both ids are turned into path text before anything is sent, and the privileged check also
    // comes before the empty-filter check.
    std::string ws = path_id(workspace_id, "workspace_id");
    std::string id = path_id(entity_id, "entity_id");
    frame::check_privileged(self, privileged);
    // An empty type filter cannot match anything, so no request is sent.
    if (empty_filter(names)) return empty_page();
    py::object query = frame::entity_query(include_params, privileged, names, limit, offset);
    py::object response = frame::send(Session::Retrying, "get", self,
                                      core::Path().lit("workspaces/").id(ws).lit("/entities/").id(id).lit(tail), query);
    long status = frame::status(response);
    if (status != 200) {
        // 403 and 404 both become EntityNotFoundError; any other status other than 200 becomes
        // InternalError.
        if (status == 403 || status == 404)
            not_found(std::string("Could not find ") + relation + " of entity with id " + id +
                      ", or you do not have permission to access");
        rt::raise(rt::global("InternalError"_n));
    }
    return entity_page(self, workspace_id, response);
}

// Exposes the shared entity query builder with the caller's filter, limit and offset.
py::object entity_query_params(H include_params, H privileged, H entity_type_names, H limit, H offset) {
    return frame::entity_query(include_params, privileged, entity_type_names, limit, offset);
}

py::object privileged_query_params(H privileged) { return frame::privileged_query(privileged); }

py::object request_entity(H self, H workspace_id, H entity_id, H include_params, H privileged) {
    std::string ws = path_id(workspace_id, "workspace_id");
    std::string id = path_id(entity_id, "entity_id");
    frame::check_privileged(self, privileged);
    // A single entity takes no type filter, limit or offset, so all three are None.
    py::object query = frame::entity_query(include_params, privileged, Py_None, Py_None, Py_None);
    py::object response = frame::send(Session::Retrying, "get", self,
                                      core::Path().lit("workspaces/").id(ws).lit("/entities/").id(id).lit("/"), query);
    long status = frame::status(response);
    if (status != 200) {
        if (status == 403 || status == 404)
            not_found("Could not find entity with id " + id + ", or you do not have permission to access");
        rt::raise(rt::global("InternalError"_n));
    }
    return one_entity(self, workspace_id, response);
}

py::object request_parent_entity(H self, H workspace_id, H entity_id, H include_params, H privileged) {
    std::string ws = path_id(workspace_id, "workspace_id");
    std::string id = path_id(entity_id, "entity_id");
    frame::check_privileged(self, privileged);
    py::object query = frame::entity_query(include_params, privileged, Py_None, Py_None, Py_None);
    py::object response = frame::send(
        Session::Retrying, "get", self, core::Path().lit("workspaces/").id(ws).lit("/entities/").id(id).lit("/parent/"),
        query);
    // Each status ends the call. 204 means the entity has no parent, and unknown statuses raise
    // InternalError.
    switch (frame::status(response)) {
        case 200: return one_entity(self, workspace_id, response);
        case 204: not_found("Entity " + id + " has no parent");
        case 403: not_found("Not permitted to access parent of entity with id " + id);
        case 404: not_found("Entity " + id + " not found");
        default: rt::raise(rt::global("InternalError"_n));
    }
}

py::object request_root_entities(H self, H workspace_id, H names, H include_params, H privileged, H limit, H offset) {
    std::string ws = path_id(workspace_id, "workspace_id");
    frame::check_privileged(self, privileged);
    // As with related entities, an empty filter returns (0, []) without a request.
    if (empty_filter(names)) return empty_page();
    py::object query = frame::entity_query(include_params, privileged, names, limit, offset);
    py::object response =
        frame::send(Session::Retrying, "get", self, core::Path().lit("workspaces/").id(ws).lit("/entities/"), query);
    long status = frame::status(response);
    if (status != 200) {
        // Only 403 maps to not-found here. Every other failing status prints the response and its
        // text, then raises InternalError.
        if (status == 403) not_found("Could not find root entities, or you do not have permission to access");
        rt::call(rt::global("print"_n), {response, rt::getattr(response, "text")});
        rt::raise(rt::global("InternalError"_n));
    }
    return entity_page(self, workspace_id, response);
}

py::object request_entity_revisions(H self, H workspace_id, H entity_id, H include_params, H privileged, H limit,
                                    H offset) {
    std::string ws = path_id(workspace_id, "workspace_id");
    std::string id = path_id(entity_id, "entity_id");
    frame::check_privileged(self, privileged);
    // The query is built directly: include_params is sent as param_types, and both flags go
    // through frame::flag.
    py::dict query;
    query["param_types"_n] = frame::flag(include_params);
    query["limit"_n] = limit;
    query["offset"_n] = offset;
    query["privileged"_n] = frame::flag(privileged);
    py::object response = frame::send(
        Session::Retrying, "get", self,
        core::Path().lit("workspaces/").id(ws).lit("/entities/").id(id).lit("/revisions/"), query);
    long status = frame::status(response);
    if (status != 200) {
        if (status == 403 || status == 404)
            not_found("Could not obtain revisions of entity with id " + id +
                      ", or you do not have permission to access");
        rt::raise(rt::global("InternalError"_n));
    }
    py::handle cls = state().EntityRevision;
    // Each element becomes an EntityRevision built with the client and the workspace id.
    return frame::list_reply(frame::decode(response), [&](py::handle element) {
        return records::revision(cls, self, workspace_id, element);
    });
}

// No privileged check or empty-filter shortcut is done here, and any status other than 200 raises
// InternalError.
py::object request_entities_by_type(H self, H workspace_id, H entity_type_id, H include_params, H privileged, H limit,
                                    H offset) {
    std::string ws = path_id(workspace_id, "workspace_id");
    std::string type_id = path_id(entity_type_id, "entity_type_id");
    // The type filter is None because the type is already fixed by the path.
    py::object query = frame::entity_query(include_params, privileged, Py_None, limit, offset);
    py::object response = frame::send(
        Session::Retrying, "get", self,
        core::Path().lit("workspaces/").id(ws).lit("/entity_types/").id(type_id).lit("/entities/"), query);
    if (frame::status(response) != 200) rt::raise(rt::global("InternalError"_n));
    return entity_page(self, workspace_id, response);
}

}  // namespace brivet::tollan::client
