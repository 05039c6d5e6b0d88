// Members declared with the module whose behaviour is not built yet: each
// raises NotImplementedError. Building one means moving it to its topic file.
#include "bodies.hpp"

namespace brivet::tollan::body {

#define PENDING(name) \
    py::object name(const rt::Args&) { raise_not_implemented(); }

// Records: comparison, text forms and derived values.
PENDING(user_eq)
PENDING(user_full_name)
PENDING(label_repr)
PENDING(label_eq)
PENDING(app_repr)
PENDING(app_eq)
PENDING(app_version_repr)
PENDING(app_version_eq)
PENDING(entity_type_repr)
PENDING(entity_type_eq)
PENDING(resolved_repr)
PENDING(resolved_last_saved_params)
PENDING(resolved_last_saved_summary)
PENDING(revision_repr)
PENDING(job_repr)
PENDING(job_eq)

// Entity handle: reads, relations and the operations it forwards to the client.
PENDING(entity_repr)
PENDING(entity_name)
PENDING(entity_entity_type)
PENDING(entity_last_saved_params)
PENDING(entity_last_saved_summary)
PENDING(entity_parent)
PENDING(entity_children)
PENDING(entity_siblings)
PENDING(entity_get_file)
PENDING(entity_create_child)
PENDING(entity_revisions)
PENDING(entity_delete)
PENDING(entity_set_params)
PENDING(entity_rename)
PENDING(entity_compute)

// Workspace accessors.
PENDING(workspace_repr)
PENDING(workspace_eq)
PENDING(workspace_get_root_entities)
PENDING(workspace_get_entity)
PENDING(workspace_get_entity_types)
PENDING(workspace_get_entity_type)
PENDING(workspace_entity_compute)

// Lazy lists: length, indexing and iteration.
PENDING(entity_list_getitem)
PENDING(entity_list_iter)
PENDING(revision_list_len)
PENDING(revision_list_getitem)
PENDING(revision_list_iter)
PENDING(entity_type_list_len)
PENDING(entity_type_list_getitem)
PENDING(entity_type_list_iter)
PENDING(workspace_list_len)
PENDING(workspace_list_getitem)
PENDING(workspace_list_iter)

// Client: navigation and entity writes.
PENDING(client_get_entity)
PENDING(client_get_entity_types)
PENDING(client_get_root_entities)
PENDING(client_get_entity_parent)
PENDING(client_get_entity_children)
PENDING(client_get_entity_siblings)
PENDING(client_create_child_entity)
PENDING(client_get_entity_revisions)
PENDING(client_delete_entity)
PENDING(client_set_entity_params)
PENDING(client_rename_entity)
PENDING(client_generate_upload_url)

#undef PENDING

}  // namespace brivet::tollan::body
