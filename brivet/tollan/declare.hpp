// The steps of the module's load that declare functions and classes.
#pragma once

#include "state.hpp"

namespace brivet::tollan {

void declare_module_functions(rt::Module& m);  // _serialize_target, _memoize, _iter_paginated_response
void declare_records(rt::Module& m);           // the records and lazy lists
void declare_client(rt::Module& m);            // _API and API

}  // namespace brivet::tollan
