// What the module keeps from its load for its bodies, and the few checks of
// its own that the bodies share (calls, mapping reads and errors are the
// runtime's).
#pragma once

#include "brivet/runtime.hpp"

#include <string>

namespace brivet::tollan {

namespace rt = brivet::rt;
using namespace brivet::rt::literals;
namespace py = pybind11;

// Filled while the module loads, in load order; lives for the process. Bodies
// read the exception classes as module globals when they raise (as a Python
// body would), never from here.
struct State {
    py::object globals;  // the module's namespace
    py::object module_name;

    // brivet.core
    py::object Context, File, MultipartEncoder, get_requests_headers, get_user_agent_header;
    // Made at load for the pager: its end marker and itertools.chain.from_iterable.
    py::object page_end, from_iterable;
    // The full name of the form module ("brivet.parametrization").
    py::object parametrization_name;

    // The module's own classes.
    py::object FileResource, FileResourceRecord, User, Label, App, AppVersion, EntityType, ResolvedEntity,
        EntityRevision, Entity, Workspace, EntityList, EntityRevisionList, EntityTypeList, WorkspaceList, Job,
        ClientBase, API;
    // The constructors of the records built for every entity of a page.
    py::object entity_type_init, resolved_entity_init;
};

State& state();

// `from .parametrization import name`, done at the time of the call.
py::object from_parametrization(const char* name);

// A result that must be exactly of type `expected` (PyUnicode_Type, PyDict_Type),
// or None where `none_allowed`: TypeError "Expected <name>, got <type name>" otherwise.
void check_result(py::handle value, PyTypeObject* expected, bool none_allowed = true);

// An id written into a request path: exactly an int (bool and None refused),
// so no text can change which endpoint an authenticated request reaches.
// Returns its decimal digits.
std::string path_id(py::handle value, const char* arg_name);

}  // namespace brivet::tollan
