// What the module keeps from its load for its bodies, and small helpers the
// bodies share (calls, mapping reads, errors).
#pragma once

#include "brivet/runtime.hpp"

#include <initializer_list>
#include <string>

namespace brivet::tollan {

namespace rt = brivet::rt;
namespace py = pybind11;

// Filled while the module loads, in load order; lives for the process.
struct State {
    py::object globals;  // the module's namespace
    py::object module_name;

    // brivet.core
    py::object Context, File, MultipartEncoder, get_requests_headers, get_user_agent_header;
    // brivet.errors
    py::object EntityNotFoundError, InternalError, EntityCreateError, EntityDeleteError, EntityReviseError,
        ResourceNotFoundError, PermissionDeniedError, ComputeError;

    // The module's own classes.
    py::object FileResource, FileResourceRecord, User, Label, App, AppVersion, EntityType, ResolvedEntity,
        EntityRevision, Entity, Workspace, EntityList, EntityRevisionList, EntityTypeList, WorkspaceList, Job,
        ClientBase, API;
    // The constructors of the records built for every entity of a page.
    py::object entity_type_init, resolved_entity_init;
};

State& state();

// The module global `name` as it is bound now (so later rebinding is seen).
py::object global(const char* name);

// `from .parametrization import name`, done at the time of the call.
py::object from_parametrization(const char* name);

// A tuple of interned keyword names for `call`, kept for the life of the
// process; make it once per call site (in a static handle).
py::handle kwnames(std::initializer_list<const char*> names);

// callable(*positional, **dict(zip(names, keywords))) through vectorcall.
py::object call(py::handle callable, std::initializer_list<py::handle> positional, py::handle names = {},
                std::initializer_list<py::handle> keywords = {});

// obj.name(*positional, **keywords).
py::object call_method(py::handle obj, py::handle name, std::initializer_list<py::handle> positional,
                       py::handle names = {}, std::initializer_list<py::handle> keywords = {});

// mapping[key], raising what the mapping raises (KeyError for a missing key).
py::object item(py::handle mapping, py::handle key);
inline py::object item(py::handle mapping, const char* key) { return item(mapping, rt::interned(key)); }
// For an exact dict: dict.get(key, fallback).
py::object dict_get(py::handle dict, py::handle key, py::handle fallback);
inline py::object dict_get(py::handle dict, const char* key, py::handle fallback) {
    return dict_get(dict, rt::interned(key), fallback);
}

bool truthy(py::handle value);
std::string text(py::handle value);       // str(value)
std::string formatted(py::handle value);  // format(value, ""), the value's ordinary text form
std::string type_name(py::handle value);  // type(value).__name__

// A result that must be None or exactly of type `expected` (PyUnicode_Type, PyDict_Type):
// TypeError "Expected <name>, got <type name>" otherwise.
void check_result(py::handle value, PyTypeObject* expected);

// raise cls (the bare class: an empty message).
[[noreturn]] void raise_bare(py::handle cls);
[[noreturn]] void raise_not_implemented();

// The kit's argument-type refusal for an exact type (None refused as well).
[[noreturn]] void refuse_type(const char* arg_name, const char* expected, py::handle value);

// An id written into a request path: exactly an int (bool and None refused),
// so no text can change which endpoint an authenticated request reaches.
// Returns the decimal digits.
std::string path_id(py::handle value, const char* arg_name);

}  // namespace brivet::tollan
