// brivet.tollan: the platform REST client (API, _API), its per-job request
// memo and pager, and the records and lazy lists it builds from the platform's
// replies. The load below runs in definition order.
#include "definitions.hpp"
#include "docs.hpp"

namespace brivet::tollan {

namespace {

// The shared State is filled before any definition runs. Later code reads these fields: `send`
// uses `Context`, and the pager uses `page_end`, `from_iterable`, `globals` and `module_name`.
void load(rt::Module& m) {
    State& s = state();
    s.globals = m.globals();
    s.module_name = m.module_name();

    // These become module globals. `cache_key` looks up `json` and `hashlib` through them on each
    // call.
    for (const char* name : {"datetime", "hashlib", "json", "logging", "os", "time", "warnings"}) m.import(name);
    m.from_import("typing",
                  {"Optional", "Callable", "Any", "Tuple", "cast", "List", "BinaryIO", "Iterator", "Union", "Sequence"});
    m.from_relative("core", {"_Context", "File", "_MultipartEncoder", "_get_requests_headers",
                             "_get_requests_user_agent_header", "_url_slash", "Color", "_get_view_result_types",
                             "_get_button_result_types", "_get_wait_times_for_stepwise_polling"});
    m.from_relative("errors", {"EntityNotFoundError", "InternalError", "EntityCreateError", "EntityDeleteError",
                               "EntityReviseError", "ResourceNotFoundError", "PermissionDeniedError", "ComputeError"});
    // munch is imported with its warnings ignored.
    rt::with_warnings_ignored([&] { m.from_import("munch", {"Munch"}); });

    // These reads need the imports above to have run first.
    s.Context = m.get("_Context");
    s.File = m.get("File");
    s.MultipartEncoder = m.get("_MultipartEncoder");
    s.get_requests_headers = m.get("_get_requests_headers");
    s.get_user_agent_header = m.get("_get_requests_user_agent_header");
    // A fresh object equals only itself. `next_page` returns it when the listing is done, which
    // stops the callable iterator.
    s.page_end = rt::call(rt::builtins().object);
    s.from_iterable = rt::getattr(rt::getattr(rt::import("itertools"), "chain"), "from_iterable");
    // For "brivet.tollan", `rpartition` gives ("brivet", ".", "tollan"), so the name becomes
    // "brivet.parametrization". A name with no dot would give ".parametrization".
    py::object package = rt::call_method(s.module_name, "rpartition", {"."_n});
    s.parametrization_name = rt::format_text("%S.parametrization", rt::item(package, py::int_(0)).ptr());

    m.set("logger", rt::call_method(m.get("logging"), "getLogger", {m.get("__name__")}));
    // The pager reads this value on its first page, and `send` reads `_REQUEST_TIMEOUT` on every
    // request. Rebinding either global therefore changes later calls.
    m.set("_DEFAULT_PAGINATION_LIMIT", py::int_(100));
    m.set("_REQUEST_TIMEOUT", py::int_(10));
    // `compose` formats this text into the docstrings of the methods that take the privileged
    // flag.
    m.set("_PRIVILEGED_PARAM_DESCRIPTION", py::str(docs::kPrivilegedParamDescription));

    define_module_functions(m);
    define_file_resources(m);
    define_user(m);
    define_versioned_records(m);
    define_entity_type(m);
    define_resolved_and_revision(m);
    define_entity(m);
    define_workspace(m);
    define_lists(m);
    define_job(m);
    define_client(m);
}

}  // namespace

}  // namespace brivet::tollan

BRIVET_MODULE(tollan, "brivet.tollan", brivet::tollan::load)
