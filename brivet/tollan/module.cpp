// brivet.tollan: the platform REST client (API, _API), its per-job request
// memo and pager, and the records and lazy lists it builds from the platform's
// replies. The load below runs in definition order.
#include "annotations.hpp"
#include "bodies.hpp"
#include "declare.hpp"
#include "docs.hpp"

namespace brivet::tollan {

// Declares the three module-level functions with annotations matching their Python signatures;
// their bodies are in memo.cpp.
void declare_module_functions(rt::Module& m) {
    rt::def_function(m, "_serialize_target",
                     {ann::p("fun", ann::typing("Callable")), ann::p("args", ann::tuple()), ann::p("kwargs", ann::dict())},
                     body::serialize_target)
        .returns(ann::str());
    rt::def_function(m, "_memoize", {ann::p("fun", ann::typing("Callable"))}, body::memoize)
        .returns(ann::typing("Callable"))
        .doc(docs::member::memoize);
    py::object any = ann::typing("Any");
    // Builds Callable[..., Tuple[int, Sequence[Any]]]: a reader taking any arguments and returning
    // a total count and a page, the pair the pager indexes.
    py::object pager_type = global("Callable")[py::make_tuple(
        py::ellipsis(), ann::of("Tuple", {ann::int_(), ann::of("Sequence", any)}))];
    rt::def_function(m, "_iter_paginated_response", {ann::p("f", pager_type), rt::varkw("kwargs").annot(any)},
                     body::iter_paginated_response)
        .returns(ann::of("Iterator", any));
}

namespace {

// with warnings.catch_warnings(): warnings.simplefilter("ignore"); from munch import Munch
void import_munch_quietly(rt::Module& m) {
    // warnings must already be imported into m, which load does before calling this.
    py::object warnings = m.get("warnings");
    py::object guard = warnings.attr("catch_warnings")();
    // The context manager is driven by hand: __enter__ here, then __exit__ on each way out.
    guard.attr("__enter__")();
    try {
        warnings.attr("simplefilter")("ignore");
        m.from_import("munch", {"Munch"});
    } catch (py::error_already_set& e) {
        // The filters in force before are restored before the error goes on.
        guard.attr("__exit__")(e.type(), e.value(), e.trace());
        throw;
    }
    // On success __exit__ gets three Nones, as a with statement passes them.
    guard.attr("__exit__")(py::none(), py::none(), py::none());
}

void load(rt::Module& m) {
    State& s = state();
    // The globals and the module name go into state first, because the function scopes built
    // during declaration and later calls read them from there.
    s.globals = m.globals();
    s.module_name = m.module_name();

    // These imports come before the m.get lookups below, which read the names they bind.
    for (const char* name : {"datetime", "hashlib", "json", "logging", "os", "time", "warnings"}) m.import(name);
    m.from_import("typing",
                  {"Optional", "Callable", "Any", "Tuple", "cast", "List", "BinaryIO", "Iterator", "Union", "Sequence"});
    m.from_relative("core", {"_Context", "File", "_MultipartEncoder", "_get_requests_headers",
                             "_get_requests_user_agent_header", "_url_slash", "Color", "_get_view_result_types",
                             "_get_button_result_types", "_get_wait_times_for_stepwise_polling"});
    m.from_relative("errors", {"EntityNotFoundError", "InternalError", "EntityCreateError", "EntityDeleteError",
                               "EntityReviseError", "ResourceNotFoundError", "PermissionDeniedError", "ComputeError"});
    import_munch_quietly(m);

    // Class, helper and error objects kept in state for the bodies to use.
    s.Context = m.get("_Context");
    s.File = m.get("File");
    s.MultipartEncoder = m.get("_MultipartEncoder");
    s.get_requests_headers = m.get("_get_requests_headers");
    s.get_user_agent_header = m.get("_get_requests_user_agent_header");
    s.EntityNotFoundError = m.get("EntityNotFoundError");
    s.InternalError = m.get("InternalError");
    s.EntityCreateError = m.get("EntityCreateError");
    s.EntityDeleteError = m.get("EntityDeleteError");
    s.EntityReviseError = m.get("EntityReviseError");
    s.ResourceNotFoundError = m.get("ResourceNotFoundError");
    s.PermissionDeniedError = m.get("PermissionDeniedError");
    s.ComputeError = m.get("ComputeError");

    m.set("logger", m.get("logging").attr("getLogger")(m.get("__name__")));
    // Page size the pager reads at the first demand of each iteration.
    m.set("_DEFAULT_PAGINATION_LIMIT", py::int_(100));
    m.set("_REQUEST_TIMEOUT", py::int_(10));
    m.set("_PRIVILEGED_PARAM_DESCRIPTION", py::str(docs::kPrivilegedParamDescription));

    // The records read class objects that earlier declarations stored in state, so this sequence
    // runs after every import and state assignment above.
    declare_module_functions(m);
    declare_records(m);
    declare_client(m);
}

}  // namespace

}  // namespace brivet::tollan

// Binds load to the module name brivet.tollan.
BRIVET_MODULE(tollan, "brivet.tollan", brivet::tollan::load)
