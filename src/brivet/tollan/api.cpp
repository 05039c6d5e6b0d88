// The class statements of the client: _API with its members in definition
// order (the fourteen readers wrapped by _memoize, the privileged-flag
// documentation composed right after each member) and API. Each member's
// parameters stand next to its body, which hands them by name to the
// operation in bodies.hpp.
#include "annotations.hpp"
#include "bodies.hpp"
#include "definitions.hpp"
#include "docs.hpp"

namespace brivet::tollan {

using ann::kw;
using ann::p;

namespace {

// Wraps the member just defined with the module's _memoize as it is bound now.
void cached(rt::FunctionRef member) { member.decorate(rt::global("_memoize"_n)); }

// Builds the annotation objects once and shares them across all members. It stores the class in
// state().ClientBase, which define_client then reads as the base of API.
void define_api_base(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object munch = rt::global("Munch"_n);
    py::object params_type = ann::of("Union", {b.dict, munch});
    py::object names_type = ann::of("List", b.str);
    py::object optional_names = ann::of("Optional", names_type);
    // Return type of the internal readers, as opposed to state().Entity returned by the public
    // members.
    py::object resolved = state().ResolvedEntity;
    // Return annotation of each paged reader. For example, page_of(state().App) is Tuple[int,
    // List[App]].
    auto page_of = [&](py::handle record) { return ann::of("Tuple", {b.int_, ann::of("List", record)}); };

    state().ClientBase = rt::def_class(m, "_API", {}, nullptr, [&](rt::ClassBody& c) {
        // In every body, a[0] is self and the declared parameters follow in order, so here a[1] is
        // token and a[2] is host.
        c.method("__init__", {p("token", b.str).as_str(), p("host", b.str).as_str()},
                 [](const rt::Args& a) { return client::init(a[0], a[1], a[2]); });
        c.property("_token_type", [](const rt::Args& a) { return client::token_type(a[0]); })
            .returns(b.str);
        c.method("__del__", {}, [](const rt::Args& a) { return client::release(a[0]); }).returns(none());
        // Goes through a method call on self rather than calling the client directly. This way the
        // _memoize wrapper added to _get_current_user below is used.
        c.method("get_current_user", {}, [](const rt::Args& a) {
             return rt::call_method(a[0], "_get_current_user"_n, {});
         }).returns(state().User);
        docs::assign(c, "get_current_user", docs::kGetCurrentUser);
        // Of the readers, fourteen get this wrapper; _request_app_id, _request_entity_type_id and
        // the file, job and upload members do not.
        cached(c.method("_get_current_user", {}, [](const rt::Args& a) { return client::request_current_user(a[0]); })
                   .returns(state().User));
        c.method("get_workspaces",
                 {kw("app_name", ann::of("Optional", b.str), none()), kw("include_archived", b.bool_, False())},
                 [](const rt::Args& a) { return client::get_workspaces(a[0], a[1], a[2]); })
            .returns(state().WorkspaceList)
            .doc(docs::member::get_workspaces);
        c.method("get_workspace", {p("id_", b.int_)},
                 [](const rt::Args& a) { return client::get_workspace(a[0], a[1]); })
            .returns(state().Workspace)
            .doc(docs::member::get_workspace);
        // Each public member taking privileged defaults it to False and workspace_id to None. Its
        // documentation comes from docs::compose right after the definition instead of .doc.
        c.method("get_entity",
                 {p("id_", b.int_), kw("privileged", b.bool_, False()), kw("workspace_id", b.int_, none())},
                 [](const rt::Args& a) { return client::get_entity(a[0], a[1], a[2], a[3]); })
            .returns(state().Entity);
        docs::compose(c, "get_entity", docs::lead::get_entity);
        c.method("get_entity_type", {p("id_", b.int_), kw("workspace_id", b.int_, none())},
                 [](const rt::Args& a) { return client::get_entity_type(a[0], a[1], a[2]); })
            .returns(state().EntityType)
            .doc(docs::member::get_entity_type);
        c.method("get_entity_types", {kw("workspace_id", b.int_, none())},
                 [](const rt::Args& a) { return client::get_entity_types(a[0], a[1]); })
            .returns(state().EntityTypeList)
            .doc(docs::member::get_entity_types);
        // include_params defaults to True here and in the other listing members.
        c.method("get_root_entities",
                 {kw("include_params", b.bool_, True()), kw("entity_type_names", names_type, none()),
                  kw("privileged", b.bool_, False()), kw("workspace_id", b.int_, none())},
                 [](const rt::Args& a) { return client::get_root_entities(a[0], a[1], a[2], a[3], a[4]); })
            .returns(state().EntityList);
        docs::compose(c, "get_root_entities", docs::lead::client_get_root_entities);
        c.method("get_entity_parent",
                 {p("entity_id", b.int_), kw("privileged", b.bool_, False()),
                  kw("workspace_id", b.int_, none())},
                 [](const rt::Args& a) { return client::get_entity_parent(a[0], a[1], a[2], a[3]); })
            .returns(state().Entity);
        docs::compose(c, "get_entity_parent", docs::lead::client_get_entity_parent);
        // Defines children and siblings with identical parameters. The relation text is captured
        // by value and inserted as the client call's second argument, so the declared values shift
        // one place. Example: get_entity_children(5) calls get_related_entities(self, "children",
        // 5, True, None, False, None).
        auto related = [&](const char* name, const char* relation, const char* lead) {
            c.method(name,
                     {p("entity_id", b.int_), kw("include_params", b.bool_, True()),
                      kw("entity_type_names", names_type, none()), kw("privileged", b.bool_, False()),
                      kw("workspace_id", b.int_, none())},
                     [relation](const rt::Args& a) {
                         return client::get_related_entities(a[0], relation, a[1], a[2], a[3], a[4], a[5]);
                     })
                .returns(state().EntityList);
            docs::compose(c, name, lead);
        };
        related("get_entity_children", "children", docs::lead::client_get_entity_children);
        related("get_entity_siblings", "siblings", docs::lead::client_get_entity_siblings);
        c.method("get_entity_file",
                 {p("entity_id", b.int_), kw("privileged", b.bool_, False()),
                  kw("workspace_id", b.int_, none())},
                 [](const rt::Args& a) { return client::get_entity_file(a[0], a[1], a[2], a[3]); })
            .returns(rt::global("File"_n));
        // The only composed documentation that also gets a tail text.
        docs::compose(c, "get_entity_file", docs::lead::client_get_entity_file, docs::kGetEntityFileTail);
        // Every parameter is keyword-only. workspace_id, entity_id, method_name and params have no
        // default, so only timeout may be left out.
        c.method("entity_compute",
                 {kw("workspace_id", b.int_), kw("entity_id", b.int_), kw("method_name", b.str).as_str(),
                  kw("params", params_type), kw("timeout", b.int_, none())},
                 [](const rt::Args& a) { return client::entity_compute(a[0], a[1], a[2], a[3], a[4], a[5]); })
            .returns(b.dict)
            .doc(docs::member::entity_compute);
        // Extra keyword arguments are collected into one dict and handed on as a[7], after
        // workspace_id.
        c.method("create_child_entity",
                 {p("parent_entity_id", b.int_), p("entity_type_name", b.str).as_str(),
                  p("name", b.str).as_str(), kw("params", params_type, none()),
                  kw("privileged", b.bool_, False()), kw("workspace_id", b.int_, none()),
                  rt::varkw("kwargs").annot(ann::typing("Any"))},
                 [](const rt::Args& a) {
                     return client::create_child_entity(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
                 })
            .returns(state().Entity);
        docs::compose(c, "create_child_entity", docs::lead::client_create_child_entity);
        c.method("get_entity_revisions",
                 {p("entity_id", b.int_), kw("privileged", b.bool_, False()),
                  kw("workspace_id", b.int_, none())},
                 [](const rt::Args& a) { return client::get_entity_revisions(a[0], a[1], a[2], a[3]); })
            .returns(state().EntityRevisionList);
        docs::compose(c, "get_entity_revisions", docs::lead::client_get_entity_revisions);
        c.method("delete_entity",
                 {p("entity_id", b.int_), kw("privileged", b.bool_, False()),
                  kw("workspace_id", b.int_, none())},
                 [](const rt::Args& a) { return client::delete_entity(a[0], a[1], a[2], a[3]); })
            .returns(none());
        docs::compose(c, "delete_entity", docs::lead::client_delete_entity);
        c.method("set_entity_params",
                 {p("entity_id", b.int_), p("params", params_type), kw("privileged", b.bool_, False()),
                  kw("workspace_id", b.int_, none())},
                 [](const rt::Args& a) { return client::set_entity_params(a[0], a[1], a[2], a[3], a[4]); })
            .returns(state().Entity);
        docs::compose(c, "set_entity_params", docs::lead::client_set_entity_params);
        c.method("rename_entity",
                 {p("entity_id", b.int_), p("name", b.str).as_str(), kw("privileged", b.bool_, False()),
                  kw("workspace_id", b.int_, none())},
                 [](const rt::Args& a) { return client::rename_entity(a[0], a[1], a[2], a[3], a[4]); })
            .returns(state().Entity);
        docs::compose(c, "rename_entity", docs::lead::client_rename_entity);
        c.method("get_entities_by_type",
                 {p("entity_type_name", b.str).as_str(), kw("include_params", b.bool_, True()),
                  kw("privileged", b.bool_, False()), kw("workspace_id", b.int_, none())},
                 [](const rt::Args& a) { return client::get_entities_by_type(a[0], a[1], a[2], a[3], a[4]); })
            .returns(state().EntityList);
        docs::compose(c, "get_entities_by_type", docs::lead::client_get_entities_by_type);
        c.method("generate_upload_url",
                 {p("entity_type_name", b.str).as_str(), kw("privileged", b.bool_, False()),
                  kw("workspace_id", b.int_, none())},
                 [](const rt::Args& a) { return client::generate_upload_url(a[0], a[1], a[2], a[3]); })
            .returns(b.dict);
        docs::compose(c, "generate_upload_url", docs::lead::client_generate_upload_url);

        // The body drops a[0], so self is not passed on; only the five query values reach
        // client::entity_query_params.
        c.method("_entity_query_params",
                 {kw("include_params", b.bool_), kw("privileged", b.bool_),
                  kw("entity_type_names", names_type, none()), kw("limit", b.int_, none()),
                  kw("offset", b.int_, none())},
                 [](const rt::Args& a) { return client::entity_query_params(a[1], a[2], a[3], a[4], a[5]); })
            .returns(b.dict);
        // Being static, it has no self, so a[0] is privileged itself.
        c.static_method("_privileged_query_params", {p("privileged", b.bool_)},
                        [](const rt::Args& a) { return client::privileged_query_params(a[0]); })
            .returns(b.dict);

        // Paged reader of apps; search alone has a default (None), while limit and offset must be
        // named by the caller.
        cached(c.method("_request_apps",
                        {kw("limit", b.int_), kw("offset", b.int_), kw("search", b.str, none()).as_str()},
                        [](const rt::Args& a) { return client::request_apps(a[0], a[1], a[2], a[3]); })
                   .returns(page_of(state().App)));
        cached(c.method("_request_workspace", {kw("workspace_id", b.int_)},
                        [](const rt::Args& a) { return client::request_workspace(a[0], a[1]); })
                   .returns(state().Workspace));
        cached(c.method("_request_workspaces",
                        {kw("limit", b.int_), kw("offset", b.int_), kw("include_archived", b.bool_),
                         kw("app_name", ann::of("Optional", b.str))},
                        [](const rt::Args& a) { return client::request_workspaces(a[0], a[1], a[2], a[3], a[4]); })
                   .returns(page_of(state().Workspace)));
        // Not wrapped by _memoize, unlike the readers around it.
        c.method("_request_app_id", {p("app_name", b.str).as_str()},
                 [](const rt::Args& a) { return client::request_app_id(a[0], a[1]); })
            .returns(b.int_);
        // Returns the resolved record rather than an Entity; all four arguments are keyword-only
        // and required.
        cached(c.method("_request_entity",
                        {kw("workspace_id", b.int_), kw("entity_id", b.int_),
                         kw("include_params", b.bool_), kw("privileged", b.bool_)},
                        [](const rt::Args& a) { return client::request_entity(a[0], a[1], a[2], a[3], a[4]); })
                   .returns(resolved));
        cached(c.method("_request_entity_type", {kw("workspace_id", b.int_), kw("entity_type_id", b.int_)},
                        [](const rt::Args& a) { return client::request_entity_type(a[0], a[1], a[2]); })
                   .returns(state().EntityType));
        cached(c.method("_request_parent_entity",
                        {kw("workspace_id", b.int_), kw("entity_id", b.int_),
                         kw("include_params", b.bool_), kw("privileged", b.bool_)},
                        [](const rt::Args& a) {
                            return client::request_parent_entity(a[0], a[1], a[2], a[3], a[4]);
                        })
                   .returns(resolved));
        // Same relation capture as the public pair above, now before seven required keyword-only
        // values. entity_type_names is annotated Optional but still has no default. Example:
        // _request_sibling_entities(workspace_id=1, entity_id=2, ...) calls
        // request_related_entities(self, "siblings", 1, 2, ...).
        auto related_reader = [&](const char* name, const char* relation) {
            cached(c.method(name,
                            {kw("workspace_id", b.int_), kw("entity_id", b.int_),
                             kw("entity_type_names", optional_names), kw("include_params", b.bool_),
                             kw("privileged", b.bool_), kw("limit", b.int_), kw("offset", b.int_)},
                            [relation](const rt::Args& a) {
                                return client::request_related_entities(a[0], relation, a[1], a[2], a[3], a[4], a[5],
                                                                        a[6], a[7]);
                            })
                       .returns(page_of(resolved)));
        };
        related_reader("_request_children_entities", "children");
        related_reader("_request_sibling_entities", "siblings");
        // Root listing: like the related readers but without entity_id, so the client receives six
        // values after self.
        cached(c.method("_request_root_entities",
                        {kw("workspace_id", b.int_), kw("entity_type_names", optional_names),
                         kw("include_params", b.bool_), kw("privileged", b.bool_), kw("limit", b.int_),
                         kw("offset", b.int_)},
                        [](const rt::Args& a) {
                            return client::request_root_entities(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
                        })
                   .returns(page_of(resolved)));
        cached(c.method("_request_entity_revisions",
                        {kw("workspace_id", b.int_), kw("entity_id", b.int_),
                         kw("include_params", b.bool_), kw("privileged", b.bool_), kw("limit", b.int_),
                         kw("offset", b.int_)},
                        [](const rt::Args& a) {
                            return client::request_entity_revisions(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
                        })
                   .returns(page_of(state().EntityRevision)));
        cached(c.method("_request_entity_types",
                        {kw("workspace_id", b.int_), kw("limit", b.int_), kw("offset", b.int_)},
                        [](const rt::Args& a) { return client::request_entity_types(a[0], a[1], a[2], a[3]); })
                   .returns(page_of(state().EntityType)));
        // Both parameters are positional, unlike the keyword-only readers.
        c.method("_request_entity_type_id", {p("workspace_id", b.int_), p("entity_type_name", b.str).as_str()},
                 [](const rt::Args& a) { return client::request_entity_type_id(a[0], a[1], a[2]); })
            .returns(b.int_);
        cached(c.method("_request_entities_by_type",
                        {kw("workspace_id", b.int_), kw("entity_type_id", b.int_),
                         kw("include_params", b.bool_), kw("privileged", b.bool_), kw("limit", b.int_),
                         kw("offset", b.int_)},
                        [](const rt::Args& a) {
                            return client::request_entities_by_type(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
                        })
                   .returns(page_of(resolved)));
        // file_name defaults to "" and view_type to None. The result is a three-part tuple of
        // text, dict and text.
        c.method("_generate_temporary_file_urls",
                 {p("file_name", b.str, py::str("")).as_str(), p("view_type", b.str, none()).as_str()},
                 [](const rt::Args& a) { return client::generate_temporary_file_urls(a[0], a[1], a[2]); })
            .returns(ann::of("Tuple", {b.str, b.dict, b.str}));
        // Takes a binary stream plus the same two optional values as
        // _generate_temporary_file_urls, and returns text.
        c.method("_upload_temporary_file",
                 {p("file", ann::typing("BinaryIO")), p("file_name", b.str, py::str("")).as_str(),
                  p("view_type", b.str, none()).as_str()},
                 [](const rt::Args& a) { return client::upload_temporary_file(a[0], a[1], a[2], a[3]); })
            .returns(b.str);
        // Cached, while _get_file_by_source_id below takes the same two arguments and is not.
        cached(c.method("_get_file_resource", {kw("workspace_id", b.int_), kw("source_id", b.int_)},
                        [](const rt::Args& a) { return client::get_file_resource(a[0], a[1], a[2]); })
                   .returns(state().FileResourceRecord));
        c.method("_get_file_by_source_id", {kw("workspace_id", b.int_), kw("source_id", b.int_)},
                 [](const rt::Args& a) { return client::get_file_by_source_id(a[0], a[1], a[2]); })
            .returns(rt::global("File"_n));
        // Positional form of entity_compute's inputs; it returns a Job instead of a dict, and only
        // timeout is optional.
        c.method("_create_entity_job",
                 {p("workspace_id", b.int_), p("entity_id", b.int_), p("method_name", b.str).as_str(),
                  p("params", params_type), p("timeout", b.int_, none())},
                 [](const rt::Args& a) { return client::create_entity_job(a[0], a[1], a[2], a[3], a[4], a[5]); })
            .returns(state().Job);
        // Fetches one job by id and returns it as a dict.
        c.method("_get_job", {p("job_id", b.int_)}, [](const rt::Args& a) { return client::get_job(a[0], a[1]); })
            .returns(b.dict);
    });
}

}  // namespace

void define_client(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    // Must run before the API class statement, because the base class is read from
    // state().ClientBase, which define_api_base sets.
    define_api_base(m);
    state().API = rt::def_class(m, "API", {state().ClientBase}, docs::cls::API, [&](rt::ClassBody& c) {
        py::object optional_text = ann::of("Optional", b.str);
        // Both arguments default to None. The body passes a.owner() ahead of self and the two
        // values.
        c.method("__init__", {p("environment", optional_text, none()), p("token", optional_text, none())},
                 [](const rt::Args& a) { return client::api_init(a.owner(), a[0], a[1], a[2]); })
            .returns(none())
            .doc(docs::member::api_init);
    });
}

}  // namespace brivet::tollan
