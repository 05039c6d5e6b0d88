// Declarations shared by the runtime's own sources.
#pragma once

#include "brivet/runtime.hpp"

namespace brivet::rt {

// Runs a body, turning C++ exceptions into a pending Python error (nullptr).
PyObject* call_body(const Body& body, const Args& args);

bool is_native_function(py::handle o);
// Records the class a function was defined in.
void set_owner(py::handle function, py::handle owner);

// Sets the kit's TypeError for an argument of a refused type (see refuse_type).
void set_refused_type(const char* arg_name, const char* expected, PyObject* value);

// Sets up pybind11's interpreter-wide state now (see helpers.cpp).
void prepare_object_layer();

// module.attr, imported once and kept for the life of the process.
py::handle cached_import_attr(const char* module, const char* attr);

}  // namespace brivet::rt
