// The client's navigation: lazy entity handles and lists for the entity tree
// and the entity types of a workspace. Nothing here sends a request.
#include "bodies.hpp"
#include "frame.hpp"

namespace brivet::tollan::client {

py::object get_entity(H self, H id, H privileged, H workspace_id) {
    // A handle of `id` in the checked workspace, with a chain of one entry.
    py::object workspace = frame::workspace_or_job(workspace_id);
    py::list operations;
    operations.append(py::make_tuple("origin"_n, privileged));
    return rt::call(state().Entity, {self, workspace, id, operations});
}

py::object get_entity_parent(H self, H entity_id, H privileged, H workspace_id) {
    py::object origin = get_entity(self, entity_id, privileged, workspace_id);
    return rt::call_method(origin, "parent"_n, {}, rt::keywords<"privileged">(), {privileged});
}

// get_entity(entity_id, privileged=, workspace_id=).<relation>(include_params=, entity_type_names=, privileged=)
py::object get_related_entities(H self, const char* relation, H entity_id, H include_params, H entity_type_names,
                                H privileged, H workspace_id) {
    py::object origin = get_entity(self, entity_id, privileged, workspace_id);
    return rt::call_method(origin, rt::interned(relation), {},
                           rt::keywords<"include_params", "entity_type_names", "privileged">(),
                           {include_params, entity_type_names, privileged});
}

py::object get_root_entities(H self, H include_params, H entity_type_names, H privileged, H workspace_id) {
    py::object workspace = frame::workspace_or_job(workspace_id);
    return rt::call(state().EntityList, {self, workspace, "root"_n, Py_None, entity_type_names, include_params},
                    rt::keywords<"privileged">(), {privileged});
}

py::object get_entity_types(H self, H workspace_id) {
    py::object workspace = frame::workspace_or_job(workspace_id);
    return rt::call(state().EntityTypeList, {self, workspace});
}

py::object get_entity_revisions(H self, H entity_id, H privileged, H workspace_id) {
    py::object entity = get_entity(self, entity_id, privileged, workspace_id);
    return rt::call_method(entity, "revisions"_n, {});
}

}  // namespace brivet::tollan::client
