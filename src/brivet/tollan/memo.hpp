// The per-job request memo and the pager under the client's readers.
#pragma once

#include "state.hpp"

namespace brivet::tollan::memo {

// Maximum number of replies the job's cache holds.
inline constexpr Py_ssize_t kCacheSize = 10;

// "api-memoize-" + the MD5 hex digest of json.dumps({name, api_instance, args, kwargs}, sort_keys=True).
py::object cache_key(py::handle fun, py::handle args, py::handle kwargs);

// The memoizing wrapper of `fun` made while `outer` (_memoize) runs, bound to
// the cache the job context holds now.
py::object wrap(const rt::Args& outer, py::handle fun);

// A lazy iterator over every record of the list reader `f` (limit/offset
// pages), given the keywords of every page as `**kwargs` would pass them.
py::object pages(py::handle f, py::handle kwargs);

// dict(**mapping): a new dict of the keywords, with the interpreter's
// TypeError when `mapping` is not a mapping.
py::dict keywords_of(py::handle mapping);

}  // namespace brivet::tollan::memo
