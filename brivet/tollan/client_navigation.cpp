// The client's navigation: lazy entity handles and lists for the entity tree
// and the entity types of a workspace. Nothing here sends a request.
#include "bodies.hpp"
#include "frame.hpp"

namespace brivet::tollan::body {

namespace {

// A handle of `id` in the checked workspace, with a chain of one entry.
py::object entity_handle(py::handle client, py::handle id, py::handle privileged, py::handle workspace_id) {
    py::object workspace = frame::workspace_or_job(workspace_id);
    py::list operations;
    operations.append(py::make_tuple(rt::interned("origin"), privileged));
    return call(state().Entity, {client, workspace, id, operations});
}

// get_entity(entity_id, privileged=, workspace_id=).<relation>(include_params=, entity_type_names=, privileged=)
py::object related(const rt::Args& a, const char* relation) {
    static py::handle names = kwnames({"include_params", "entity_type_names", "privileged"});
    py::handle self = a[0], entity_id = a[1], include_params = a[2], entity_type_names = a[3], privileged = a[4],
               workspace_id = a[5];
    py::object origin = entity_handle(self, entity_id, privileged, workspace_id);
    return call_method(origin, rt::interned(relation), {}, names, {include_params, entity_type_names, privileged});
}

}  // namespace

py::object client_get_entity(const rt::Args& a) {
    // (self, id_, privileged, workspace_id)
    return entity_handle(a[0], a[1], a[2], a[3]);
}

py::object client_get_entity_parent(const rt::Args& a) {
    static py::handle names = kwnames({"privileged"});
    py::handle self = a[0], entity_id = a[1], privileged = a[2], workspace_id = a[3];
    py::object origin = entity_handle(self, entity_id, privileged, workspace_id);
    return call_method(origin, rt::interned("parent"), {}, names, {privileged});
}

py::object client_get_entity_children(const rt::Args& a) { return related(a, "children"); }

py::object client_get_entity_siblings(const rt::Args& a) { return related(a, "siblings"); }

py::object client_get_root_entities(const rt::Args& a) {
    static py::handle names = kwnames({"privileged"});
    py::handle self = a[0], include_params = a[1], entity_type_names = a[2], privileged = a[3];
    py::object workspace = frame::workspace_or_job(a[4]);
    return call(state().EntityList, {self, workspace, rt::interned("root"), Py_None, entity_type_names, include_params},
                names, {privileged});
}

py::object client_get_entity_types(const rt::Args& a) {
    py::object workspace = frame::workspace_or_job(a[1]);
    return call(state().EntityTypeList, {a[0], workspace});
}

py::object client_get_entity_revisions(const rt::Args& a) {
    // (self, entity_id, privileged, workspace_id)
    py::object entity = entity_handle(a[0], a[1], a[2], a[3]);
    return call_method(entity, rt::interned("revisions"), {});
}

}  // namespace brivet::tollan::body
