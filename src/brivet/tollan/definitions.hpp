// The steps of the module's load that define functions and classes, in load
// order; each lives in the file of its behaviour.
#pragma once

#include "state.hpp"

namespace brivet::tollan {

void define_module_functions(rt::Module& m);       // _serialize_target, _memoize, _iter_paginated_response (memo.cpp)
void define_file_resources(rt::Module& m);         // FileResource, _FileResource (records_files.cpp)
void define_user(rt::Module& m);                   // User (records_plain.cpp)
void define_versioned_records(rt::Module& m);      // Label, App, AppVersion (records_plain.cpp)
void define_entity_type(rt::Module& m);            // EntityType (records_plain.cpp)
void define_resolved_and_revision(rt::Module& m);  // _ResolvedEntity, EntityRevision (records_entities.cpp)
void define_entity(rt::Module& m);                 // Entity (records_entities.cpp)
void define_workspace(rt::Module& m);              // Workspace (records_workspace.cpp)
void define_lists(rt::Module& m);                  // the lazy lists (records_lists.cpp)
void define_job(rt::Module& m);                    // Job (records_job.cpp)
void define_client(rt::Module& m);                 // _API and API (api.cpp)

}  // namespace brivet::tollan
