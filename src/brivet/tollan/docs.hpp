// Documentation attached while the module loads: the shared text about the
// privileged flag, the lead texts of the methods that take the flag, and the
// class and method docstrings.
#pragma once

#include "state.hpp"

namespace brivet::tollan::docs {

extern const char* const kPrivilegedParamDescription;

// Replaces the __doc__ of the member `name` of the class being built (looked up
// in its namespace, else in the module's) by
//   lead + format(_PRIVILEGED_PARAM_DESCRIPTION, "") + tail.
void compose(rt::Scope& scope, const char* name, const char* lead, const char* tail = "\n");
// Replaces the __doc__ of the member `name` by `text`, as it is.
void assign(rt::Scope& scope, const char* name, const char* text);

// Lead texts.
namespace lead {
extern const char* const entity_parent;
extern const char* const entity_children;
extern const char* const entity_siblings;
extern const char* const entity_create_child;
extern const char* const entity_delete;
extern const char* const entity_set_params;
extern const char* const entity_rename;
extern const char* const workspace_get_root_entities;
extern const char* const get_entity;  // Workspace.get_entity and _API.get_entity
extern const char* const client_get_root_entities;
extern const char* const client_get_entity_parent;
extern const char* const client_get_entity_children;
extern const char* const client_get_entity_siblings;
extern const char* const client_get_entity_file;
extern const char* const client_create_child_entity;
extern const char* const client_get_entity_revisions;
extern const char* const client_delete_entity;
extern const char* const client_set_entity_params;
extern const char* const client_rename_entity;
extern const char* const client_get_entities_by_type;
extern const char* const client_generate_upload_url;
}  // namespace lead

extern const char* const kGetEntityFileTail;
extern const char* const kWorkspaceGetEntityTypes;
extern const char* const kWorkspaceGetEntityType;
extern const char* const kGetCurrentUser;

// Class docstrings.
namespace cls {
extern const char* const FileResource;
extern const char* const User;
extern const char* const versioned_record;  // Label, App, AppVersion
extern const char* const EntityType;       // and EntityRevision
extern const char* const ResolvedEntity;
extern const char* const Entity;
extern const char* const Workspace;
extern const char* const EntityList;
extern const char* const EntityRevisionList;
extern const char* const EntityTypeList;
extern const char* const WorkspaceList;
extern const char* const Job;
extern const char* const API;
}  // namespace cls

// Plain member docstrings.
namespace member {
extern const char* const api_init;
extern const char* const get_workspaces;
extern const char* const get_workspace;
extern const char* const get_entity_type;
extern const char* const get_entity_types;
extern const char* const entity_compute;
extern const char* const handle_compute;     // Entity.compute
extern const char* const workspace_compute;  // Workspace.entity_compute
extern const char* const handle_get_file;
extern const char* const handle_revisions;
extern const char* const file_resource_file;
extern const char* const file_resource_filename;
extern const char* const file_record_init;
extern const char* const list_len;
extern const char* const list_getitem;
extern const char* const list_iter;
extern const char* const job_get_result;
extern const char* const memoize;
}  // namespace member

}  // namespace brivet::tollan::docs
