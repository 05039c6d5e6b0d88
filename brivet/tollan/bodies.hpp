// The bodies of every function and member the module declares. The class
// statements (records.cpp, api.cpp) and the module functions (module.cpp)
// refer to these by name; each is defined in the topic file of its behaviour
// (requests_*.cpp, records_*.cpp, client_*.cpp, memo.cpp, ...).
#pragma once

#include "state.hpp"

namespace brivet::tollan::body {

using Body = py::object (*)(const rt::Args&);

// Expands to a declaration `py::object name(const rt::Args& a);`, so every body listed has the
// exact signature of the Body pointer type. Any of them can then be stored as a Body, as the
// tables in api.cpp do for the children/siblings pairs. The definitions live in the topic files
// named in each group's comment. The macro is removed after the list so the name does not leak
// into files that include this header.
#define BRIVET_TOLLAN_BODY(name) py::object name(const rt::Args& a);

// Module functions (memo.cpp).
BRIVET_TOLLAN_BODY(serialize_target)
BRIVET_TOLLAN_BODY(memoize)
BRIVET_TOLLAN_BODY(iter_paginated_response)

// FileResource, _FileResource (records_files.cpp).
BRIVET_TOLLAN_BODY(file_resource_init)
BRIVET_TOLLAN_BODY(file_resource_file)
BRIVET_TOLLAN_BODY(file_resource_filename)
BRIVET_TOLLAN_BODY(file_record_init)
BRIVET_TOLLAN_BODY(file_record_from_json)

// User, Label, App, AppVersion, EntityType (records_plain.cpp).
BRIVET_TOLLAN_BODY(user_init)
BRIVET_TOLLAN_BODY(user_from_json)
BRIVET_TOLLAN_BODY(user_eq)
BRIVET_TOLLAN_BODY(user_full_name)
BRIVET_TOLLAN_BODY(label_init)
BRIVET_TOLLAN_BODY(label_from_json)
BRIVET_TOLLAN_BODY(label_repr)
BRIVET_TOLLAN_BODY(label_eq)
BRIVET_TOLLAN_BODY(app_init)
BRIVET_TOLLAN_BODY(app_from_json)
BRIVET_TOLLAN_BODY(app_repr)
BRIVET_TOLLAN_BODY(app_eq)
BRIVET_TOLLAN_BODY(app_version_init)
BRIVET_TOLLAN_BODY(app_version_from_json)
BRIVET_TOLLAN_BODY(app_version_repr)
BRIVET_TOLLAN_BODY(app_version_eq)
BRIVET_TOLLAN_BODY(entity_type_init)
BRIVET_TOLLAN_BODY(entity_type_from_json)
BRIVET_TOLLAN_BODY(entity_type_repr)
BRIVET_TOLLAN_BODY(entity_type_eq)

// _ResolvedEntity, EntityRevision, Entity (records_entities.cpp).
BRIVET_TOLLAN_BODY(resolved_init)
BRIVET_TOLLAN_BODY(resolved_repr)
BRIVET_TOLLAN_BODY(resolved_from_json)
BRIVET_TOLLAN_BODY(resolved_last_saved_params)
BRIVET_TOLLAN_BODY(resolved_last_saved_summary)
BRIVET_TOLLAN_BODY(revision_init)
BRIVET_TOLLAN_BODY(revision_repr)
BRIVET_TOLLAN_BODY(revision_from_json)
BRIVET_TOLLAN_BODY(entity_init)
BRIVET_TOLLAN_BODY(entity_repr)
BRIVET_TOLLAN_BODY(entity_from_resolved)
BRIVET_TOLLAN_BODY(entity_name)
BRIVET_TOLLAN_BODY(entity_entity_type)
BRIVET_TOLLAN_BODY(entity_id)
BRIVET_TOLLAN_BODY(entity_last_saved_params)
BRIVET_TOLLAN_BODY(entity_last_saved_summary)
BRIVET_TOLLAN_BODY(entity_parent)
BRIVET_TOLLAN_BODY(entity_children)
BRIVET_TOLLAN_BODY(entity_siblings)
BRIVET_TOLLAN_BODY(entity_get_file)
BRIVET_TOLLAN_BODY(entity_create_child)
BRIVET_TOLLAN_BODY(entity_revisions)
BRIVET_TOLLAN_BODY(entity_delete)
BRIVET_TOLLAN_BODY(entity_set_params)
BRIVET_TOLLAN_BODY(entity_rename)
BRIVET_TOLLAN_BODY(entity_resolve)
BRIVET_TOLLAN_BODY(entity_compute)

// Workspace (records_workspace.cpp).
BRIVET_TOLLAN_BODY(workspace_init)
BRIVET_TOLLAN_BODY(workspace_repr)
BRIVET_TOLLAN_BODY(workspace_eq)
BRIVET_TOLLAN_BODY(workspace_from_json)
BRIVET_TOLLAN_BODY(workspace_get_root_entities)
BRIVET_TOLLAN_BODY(workspace_get_entity)
BRIVET_TOLLAN_BODY(workspace_get_entity_types)
BRIVET_TOLLAN_BODY(workspace_get_entity_type)
BRIVET_TOLLAN_BODY(workspace_entity_compute)

// The lazy lists (records_lists.cpp).
BRIVET_TOLLAN_BODY(entity_list_init)
BRIVET_TOLLAN_BODY(entity_list_len)
BRIVET_TOLLAN_BODY(entity_list_getitem)
BRIVET_TOLLAN_BODY(entity_list_iter)
BRIVET_TOLLAN_BODY(entity_list_resolve)
BRIVET_TOLLAN_BODY(revision_list_init)
BRIVET_TOLLAN_BODY(revision_list_len)
BRIVET_TOLLAN_BODY(revision_list_getitem)
BRIVET_TOLLAN_BODY(revision_list_iter)
BRIVET_TOLLAN_BODY(revision_list_resolve)
BRIVET_TOLLAN_BODY(entity_type_list_init)
BRIVET_TOLLAN_BODY(entity_type_list_len)
BRIVET_TOLLAN_BODY(entity_type_list_getitem)
BRIVET_TOLLAN_BODY(entity_type_list_iter)
BRIVET_TOLLAN_BODY(entity_type_list_resolve)
BRIVET_TOLLAN_BODY(workspace_list_init)
BRIVET_TOLLAN_BODY(workspace_list_len)
BRIVET_TOLLAN_BODY(workspace_list_getitem)
BRIVET_TOLLAN_BODY(workspace_list_iter)
BRIVET_TOLLAN_BODY(workspace_list_resolve)

// Job (records_job.cpp).
BRIVET_TOLLAN_BODY(job_init)
BRIVET_TOLLAN_BODY(job_repr)
BRIVET_TOLLAN_BODY(job_eq)
BRIVET_TOLLAN_BODY(job_get_result)
BRIVET_TOLLAN_BODY(job_parse_result)

// _API: construction and identity (client.cpp).
BRIVET_TOLLAN_BODY(client_init)
BRIVET_TOLLAN_BODY(client_token_type)
BRIVET_TOLLAN_BODY(client_del)
BRIVET_TOLLAN_BODY(client_get_current_user)
BRIVET_TOLLAN_BODY(client_request_current_user)
// _API: public operations (client_public.cpp, client_navigation.cpp, client_writes.cpp).
BRIVET_TOLLAN_BODY(client_get_workspaces)
BRIVET_TOLLAN_BODY(client_get_workspace)
BRIVET_TOLLAN_BODY(client_get_entity)
BRIVET_TOLLAN_BODY(client_get_entity_type)
BRIVET_TOLLAN_BODY(client_get_entity_types)
BRIVET_TOLLAN_BODY(client_get_root_entities)
BRIVET_TOLLAN_BODY(client_get_entity_parent)
BRIVET_TOLLAN_BODY(client_get_entity_children)
BRIVET_TOLLAN_BODY(client_get_entity_siblings)
BRIVET_TOLLAN_BODY(client_get_entity_file)
BRIVET_TOLLAN_BODY(client_entity_compute)
BRIVET_TOLLAN_BODY(client_create_child_entity)
BRIVET_TOLLAN_BODY(client_get_entity_revisions)
BRIVET_TOLLAN_BODY(client_delete_entity)
BRIVET_TOLLAN_BODY(client_set_entity_params)
BRIVET_TOLLAN_BODY(client_rename_entity)
BRIVET_TOLLAN_BODY(client_get_entities_by_type)
BRIVET_TOLLAN_BODY(client_generate_upload_url)
// _API: query builders and entity readers (requests_entities.cpp).
BRIVET_TOLLAN_BODY(client_entity_query_params)
BRIVET_TOLLAN_BODY(client_privileged_query_params)
BRIVET_TOLLAN_BODY(request_entity)
BRIVET_TOLLAN_BODY(request_parent_entity)
BRIVET_TOLLAN_BODY(request_children_entities)
BRIVET_TOLLAN_BODY(request_sibling_entities)
BRIVET_TOLLAN_BODY(request_root_entities)
BRIVET_TOLLAN_BODY(request_entity_revisions)
BRIVET_TOLLAN_BODY(request_entities_by_type)
// _API: entity types, workspaces and apps (requests_types.cpp).
BRIVET_TOLLAN_BODY(request_apps)
BRIVET_TOLLAN_BODY(request_workspace)
BRIVET_TOLLAN_BODY(request_workspaces)
BRIVET_TOLLAN_BODY(request_app_id)
BRIVET_TOLLAN_BODY(request_entity_type)
BRIVET_TOLLAN_BODY(request_entity_types)
BRIVET_TOLLAN_BODY(request_entity_type_id)
// _API: files and temporary storage (requests_files.cpp).
BRIVET_TOLLAN_BODY(generate_temporary_file_urls)
BRIVET_TOLLAN_BODY(upload_temporary_file)
BRIVET_TOLLAN_BODY(get_file_resource)
BRIVET_TOLLAN_BODY(get_file_by_source_id)
// _API: computation jobs (requests_jobs.cpp).
BRIVET_TOLLAN_BODY(create_entity_job)
BRIVET_TOLLAN_BODY(get_job)

// API (client.cpp).
BRIVET_TOLLAN_BODY(api_init)

#undef BRIVET_TOLLAN_BODY

}  // namespace brivet::tollan::body
