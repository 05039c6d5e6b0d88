// The operations of the client (_API and API), each a function of its named
// arguments. api.cpp defines the members in definition order, each with its
// parameter list and a body that hands those parameters, in that order, to
// the function here; each function lives in the topic file of its behaviour
// (client*.cpp, requests_*.cpp).
#pragma once

#include "state.hpp"

namespace brivet::tollan::client {

using H = py::handle;

// API and _API: construction and identity (client.cpp).
py::object api_init(H owner, H self, H environment, H token);
py::object init(H self, H token, H host);
py::object token_type(H self);
py::object release(H self);
py::object request_current_user(H self);

// Public operations (client_public.cpp).
py::object get_workspaces(H self, H app_name, H include_archived);
py::object get_workspace(H self, H id);
py::object get_entity_type(H self, H id, H workspace_id);
py::object entity_compute(H self, H workspace_id, H entity_id, H method_name, H params, H timeout);
py::object get_entity_file(H self, H entity_id, H privileged, H workspace_id);
py::object get_entities_by_type(H self, H entity_type_name, H include_params, H privileged, H workspace_id);

// Navigation: entity handles and lazy lists, no request (client_navigation.cpp).
py::object get_entity(H self, H id, H privileged, H workspace_id);
py::object get_entity_types(H self, H workspace_id);
py::object get_root_entities(H self, H include_params, H entity_type_names, H privileged, H workspace_id);
py::object get_entity_parent(H self, H entity_id, H privileged, H workspace_id);
py::object get_related_entities(H self, const char* relation, H entity_id, H include_params, H entity_type_names,
                                H privileged, H workspace_id);
py::object get_entity_revisions(H self, H entity_id, H privileged, H workspace_id);

// Changes of entities and the upload address (client_writes.cpp).
py::object create_child_entity(H self, H parent_entity_id, H entity_type_name, H name, H params, H privileged,
                               H workspace_id, H kwargs);
py::object delete_entity(H self, H entity_id, H privileged, H workspace_id);
py::object set_entity_params(H self, H entity_id, H params, H privileged, H workspace_id);
py::object rename_entity(H self, H entity_id, H name, H privileged, H workspace_id);
py::object generate_upload_url(H self, H entity_type_name, H privileged, H workspace_id);

// Entity readers and their query (requests_entities.cpp).
py::object entity_query_params(H include_params, H privileged, H entity_type_names, H limit, H offset);
py::object privileged_query_params(H privileged);
py::object request_entity(H self, H workspace_id, H entity_id, H include_params, H privileged);
py::object request_parent_entity(H self, H workspace_id, H entity_id, H include_params, H privileged);
// relation: "children" or "siblings".
py::object request_related_entities(H self, const char* relation, H workspace_id, H entity_id, H entity_type_names,
                                    H include_params, H privileged, H limit, H offset);
py::object request_root_entities(H self, H workspace_id, H entity_type_names, H include_params, H privileged, H limit,
                                 H offset);
py::object request_entity_revisions(H self, H workspace_id, H entity_id, H include_params, H privileged, H limit,
                                    H offset);
py::object request_entities_by_type(H self, H workspace_id, H entity_type_id, H include_params, H privileged, H limit,
                                    H offset);

// Entity types, workspaces and apps (requests_types.cpp).
py::object request_apps(H self, H limit, H offset, H search);
py::object request_workspace(H self, H workspace_id);
py::object request_workspaces(H self, H limit, H offset, H include_archived, H app_name);
py::object request_app_id(H self, H app_name);
py::object request_entity_type(H self, H workspace_id, H entity_type_id);
py::object request_entity_types(H self, H workspace_id, H limit, H offset);
py::object request_entity_type_id(H self, H workspace_id, H entity_type_name);

// Files and temporary storage (requests_files.cpp).
py::object generate_temporary_file_urls(H self, H file_name, H view_type);
py::object upload_temporary_file(H self, H file, H file_name, H view_type);
py::object get_file_resource(H self, H workspace_id, H source_id);
py::object get_file_by_source_id(H self, H workspace_id, H source_id);

// Computation jobs (requests_jobs.cpp).
py::object create_entity_job(H self, H workspace_id, H entity_id, H method_name, H params, H timeout);
py::object get_job(H self, H job_id);

}  // namespace brivet::tollan::client
