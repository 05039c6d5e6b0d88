// Building records from the platform's replies; shared by the records' class
// methods and the client's readers (which call these directly, page by page).
#pragma once

#include "state.hpp"

#include <vector>

namespace brivet::tollan::records {

// _ResolvedEntity.from_json
py::object resolved_entity(py::handle cls, py::handle api, py::handle workspace_id, py::handle response_json);
// EntityRevision._from_json
py::object revision(py::handle cls, py::handle api, py::handle workspace_id, py::handle response_json);
// _from_json of the records built as cls(api, id_=reply.pop("id"), **reply).
py::object with_id(py::handle cls, py::handle api, py::handle response_json);
// _FileResource._from_json
py::object file_record(py::handle cls, py::handle source_id, py::handle response_json);
// Entity._from_resolved
py::object entity_from_resolved(py::handle cls, py::handle resolved, py::handle workspace_id);

// The instance attributes of an EntityType and a _ResolvedEntity, as their
// constructors set them.
void fill_entity_type(py::handle self, py::handle api, py::handle id, py::handle class_name);
void fill_resolved_entity(py::handle self, py::handle api, py::handle name, py::handle id, py::handle entity_type,
                          py::handle params, py::handle summary);

// The records' equality: NotImplemented unless `other` is an instance of
// `cls`; otherwise the named fields compared with == in order, returning the
// first false-like result, else the last.
py::object field_equality(py::handle self, py::handle other, py::handle cls, const std::vector<const char*>& fields);

// The kit's refusal of a mapping argument that is neither None nor exactly a dict.
inline void check_dict(py::handle value, const char* arg_name) {
    rt::check_exact(value, rt::builtins().dict, arg_name);
}

}  // namespace brivet::tollan::records
