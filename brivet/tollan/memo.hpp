// The per-job request memo and the pager under the client's readers.
#pragma once

#include "state.hpp"

namespace brivet::tollan::memo {

// Maximum number of replies the job's cache holds.
inline constexpr Py_ssize_t kCacheSize = 10;

// "api-memoize-" + the MD5 hex digest of json.dumps({name, api_instance, args, kwargs}, sort_keys=True).
py::object cache_key(py::handle fun, py::handle args, py::handle kwargs);

// The memoizing wrapper of `fun`, bound to the cache held by the job context now.
py::object wrap(py::handle fun);

// A lazy iterator over every record of the list reader `f` (limit/offset pages).
py::object pages(py::handle f, py::handle kwargs);

}  // namespace brivet::tollan::memo
