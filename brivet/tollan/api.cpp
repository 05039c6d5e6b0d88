// The class statements of the client: _API with its members in definition
// order (the fourteen readers wrapped by _memoize, the privileged-flag
// documentation composed right after each member) and API.
#include "annotations.hpp"
#include "bodies.hpp"
#include "declare.hpp"
#include "docs.hpp"

#include <tuple>
#include <utility>

namespace brivet::tollan {

using ann::kw;
using ann::p;

namespace {

// Each call returns a fresh Python object: None, False or True, used as the default value of a
// declared keyword parameter below.
py::object none() { return py::none(); }
py::object False() { return py::bool_(false); }
py::object True() { return py::bool_(true); }

// Wraps the member just defined with the module's _memoize as it is bound now.
void cached(rt::FunctionRef member) { member.decorate(global("_memoize")); }

// Builds the _API class and stores it in state().ClientBase. It must run before the API class is
// declared, because API takes that stored object as its base. The shared annotation objects are
// built once, before the class body, so every member that names them reuses the same object.
void declare_api_base(rt::Module& m) {
    // Looked up in the module's globals at declaration time, so Munch must already be bound when
    // this runs.
    py::object munch = global("Munch");
    // Union[dict, Munch] is the annotation of every params argument (entity_compute,
    // create_child_entity, set_entity_params, _create_entity_job).
    py::object params_type = ann::of("Union", {ann::dict(), munch});
    py::object names_type = ann::of("List", ann::str());
    py::object optional_names = ann::of("Optional", names_type);
    py::object resolved = state().ResolvedEntity;
    // Return annotation of the paginated readers: page_of(App) gives Tuple[int, List[App]], and
    // page_of(resolved) gives Tuple[int, List[ResolvedEntity record]].
    auto page_of = [](py::handle record) { return ann::of("Tuple", {ann::int_(), ann::of("List", record)}); };

    // No bases and a null docstring. The lambda fills the class body in order, and the class
    // object is stored before declare_client reads it.
    state().ClientBase = rt::def_class(m, "_API", {}, nullptr, [&](rt::ClassBody& c) {
        // token and host are plain positional parameters; API.__init__ passes them in that order
        // through super().
        c.method("__init__", {p("token", ann::str()).as_str(), p("host", ann::str()).as_str()}, body::client_init);
        c.property("_token_type", body::client_token_type);
        // Annotates the getter of the property just defined, since a property has no return
        // annotation of its own. This is the same effect as ann::returns_of, but it reaches the
        // getter through the class body instead of a finished class.
        c.get("_token_type").attr("fget").attr("__annotations__")["return"] = ann::str();
        c.method("__del__", {}, body::client_del).returns(none());
        // The public reader carries the docstring. Its body looks up _get_current_user by
        // attribute, so each call goes through the memoized wrapper defined two lines below.
        c.method("get_current_user", {}, body::client_get_current_user).returns(state().User);
        docs::assign(c, "get_current_user", docs::kGetCurrentUser);
        // The wrapper is applied right after definition, with _memoize as bound at that moment.
        cached(c.method("_get_current_user", {}, body::client_request_current_user).returns(state().User));
        // Both parameters are keyword-only: app_name defaults to None and include_archived to
        // False.
        c.method("get_workspaces",
                 {kw("app_name", ann::of("Optional", ann::str()), none()), kw("include_archived", ann::bool_(), False())},
                 body::client_get_workspaces)
            .returns(state().WorkspaceList)
            .doc(docs::member::get_workspaces);
        c.method("get_workspace", {p("id_", ann::int_())}, body::client_get_workspace)
            .returns(state().Workspace)
            .doc(docs::member::get_workspace);
        // id_ is positional. privileged defaults to False, and workspace_id defaults to None,
        // which the body resolves through frame::workspace_or_job.
        c.method("get_entity",
                 {p("id_", ann::int_()), kw("privileged", ann::bool_(), False()), kw("workspace_id", ann::int_(), none())},
                 body::client_get_entity)
            .returns(state().Entity);
        // compose runs after the member exists because it finds the member by name to attach the
        // composed docstring.
        docs::compose(c, "get_entity", docs::lead::get_entity);
        c.method("get_entity_type", {p("id_", ann::int_()), kw("workspace_id", ann::int_(), none())},
                 body::client_get_entity_type)
            .returns(state().EntityType)
            .doc(docs::member::get_entity_type);
        c.method("get_entity_types", {kw("workspace_id", ann::int_(), none())}, body::client_get_entity_types)
            .returns(state().EntityTypeList)
            .doc(docs::member::get_entity_types);
        // include_params defaults to True here, unlike the private readers, where it is required.
        c.method("get_root_entities",
                 {kw("include_params", ann::bool_(), True()), kw("entity_type_names", names_type, none()),
                  kw("privileged", ann::bool_(), False()), kw("workspace_id", ann::int_(), none())},
                 body::client_get_root_entities)
            .returns(state().EntityList);
        docs::compose(c, "get_root_entities", docs::lead::client_get_root_entities);
        c.method("get_entity_parent",
                 {p("entity_id", ann::int_()), kw("privileged", ann::bool_(), False()),
                  kw("workspace_id", ann::int_(), none())},
                 body::client_get_entity_parent)
            .returns(state().Entity);
        docs::compose(c, "get_entity_parent", docs::lead::client_get_entity_parent);
        // Children and siblings share one signature, so a table of (name, body, lead doc) drives
        // both definitions. Each entry still gets its own body and docstring.
        for (auto [name, fn, lead] :
             {std::tuple<const char*, body::Body, const char*>{"get_entity_children", body::client_get_entity_children,
                                                               docs::lead::client_get_entity_children},
              std::tuple<const char*, body::Body, const char*>{"get_entity_siblings", body::client_get_entity_siblings,
                                                               docs::lead::client_get_entity_siblings}}) {
            c.method(name,
                     {p("entity_id", ann::int_()), kw("include_params", ann::bool_(), True()),
                      kw("entity_type_names", names_type, none()), kw("privileged", ann::bool_(), False()),
                      kw("workspace_id", ann::int_(), none())},
                     fn)
                .returns(state().EntityList);
            docs::compose(c, name, lead);
        }
        // The return annotation is the module's File object as bound now, not a state() member.
        c.method("get_entity_file",
                 {p("entity_id", ann::int_()), kw("privileged", ann::bool_(), False()),
                  kw("workspace_id", ann::int_(), none())},
                 body::client_get_entity_file)
            .returns(global("File"));
        // The only composed docstring that also takes a tail text after the privileged-flag part.
        docs::compose(c, "get_entity_file", docs::lead::client_get_entity_file, docs::kGetEntityFileTail);
        // Every parameter is keyword-only. workspace_id, entity_id, method_name and params have no
        // default, so all four must be passed; only timeout may be omitted.
        c.method("entity_compute",
                 {kw("workspace_id", ann::int_()), kw("entity_id", ann::int_()), kw("method_name", ann::str()).as_str(),
                  kw("params", params_type), kw("timeout", ann::int_(), none())},
                 body::client_entity_compute)
            .returns(ann::dict())
            .doc(docs::member::entity_compute);
        // The trailing **kwargs, annotated Any, accepts any extra keyword arguments beyond the
        // named ones.
        c.method("create_child_entity",
                 {p("parent_entity_id", ann::int_()), p("entity_type_name", ann::str()).as_str(),
                  p("name", ann::str()).as_str(), kw("params", params_type, none()),
                  kw("privileged", ann::bool_(), False()), kw("workspace_id", ann::int_(), none()),
                  rt::varkw("kwargs").annot(ann::typing("Any"))},
                 body::client_create_child_entity)
            .returns(state().Entity);
        docs::compose(c, "create_child_entity", docs::lead::client_create_child_entity);
        c.method("get_entity_revisions",
                 {p("entity_id", ann::int_()), kw("privileged", ann::bool_(), False()),
                  kw("workspace_id", ann::int_(), none())},
                 body::client_get_entity_revisions)
            .returns(state().EntityRevisionList);
        docs::compose(c, "get_entity_revisions", docs::lead::client_get_entity_revisions);
        c.method("delete_entity",
                 {p("entity_id", ann::int_()), kw("privileged", ann::bool_(), False()),
                  kw("workspace_id", ann::int_(), none())},
                 body::client_delete_entity)
            .returns(none());
        docs::compose(c, "delete_entity", docs::lead::client_delete_entity);
        c.method("set_entity_params",
                 {p("entity_id", ann::int_()), p("params", params_type), kw("privileged", ann::bool_(), False()),
                  kw("workspace_id", ann::int_(), none())},
                 body::client_set_entity_params)
            .returns(state().Entity);
        docs::compose(c, "set_entity_params", docs::lead::client_set_entity_params);
        c.method("rename_entity",
                 {p("entity_id", ann::int_()), p("name", ann::str()).as_str(), kw("privileged", ann::bool_(), False()),
                  kw("workspace_id", ann::int_(), none())},
                 body::client_rename_entity)
            .returns(state().Entity);
        docs::compose(c, "rename_entity", docs::lead::client_rename_entity);
        c.method("get_entities_by_type",
                 {p("entity_type_name", ann::str()).as_str(), kw("include_params", ann::bool_(), True()),
                  kw("privileged", ann::bool_(), False()), kw("workspace_id", ann::int_(), none())},
                 body::client_get_entities_by_type)
            .returns(state().EntityList);
        docs::compose(c, "get_entities_by_type", docs::lead::client_get_entities_by_type);
        c.method("generate_upload_url",
                 {p("entity_type_name", ann::str()).as_str(), kw("privileged", ann::bool_(), False()),
                  kw("workspace_id", ann::int_(), none())},
                 body::client_generate_upload_url)
            .returns(ann::dict());
        docs::compose(c, "generate_upload_url", docs::lead::client_generate_upload_url);

        // include_params and privileged are required keyword-only here, while the names, limit and
        // offset default to None.
        c.method("_entity_query_params",
                 {kw("include_params", ann::bool_()), kw("privileged", ann::bool_()),
                  kw("entity_type_names", names_type, none()), kw("limit", ann::int_(), none()),
                  kw("offset", ann::int_(), none())},
                 body::client_entity_query_params)
            .returns(ann::dict());
        // Declared static, so its body receives only privileged and no self.
        c.static_method("_privileged_query_params", {p("privileged", ann::bool_())},
                        body::client_privileged_query_params)
            .returns(ann::dict());

        // The paginated readers take limit and offset as required keywords. search defaults to
        // None.
        cached(c.method("_request_apps",
                        {kw("limit", ann::int_()), kw("offset", ann::int_()), kw("search", ann::str(), none()).as_str()},
                        body::request_apps)
                   .returns(page_of(state().App)));
        // The memoized reader that client_get_workspace forwards to, with the id passed as
        // workspace_id.
        cached(c.method("_request_workspace", {kw("workspace_id", ann::int_())}, body::request_workspace)
                   .returns(state().Workspace));
        cached(c.method("_request_workspaces",
                        {kw("limit", ann::int_()), kw("offset", ann::int_()), kw("include_archived", ann::bool_()),
                         kw("app_name", ann::of("Optional", ann::str()))},
                        body::request_workspaces)
                   .returns(page_of(state().Workspace)));
        // Not wrapped by _memoize; each call runs the body again.
        c.method("_request_app_id", {p("app_name", ann::str()).as_str()}, body::request_app_id).returns(ann::int_());
        // Returns the resolved entity record rather than an Entity handle; handles are built
        // lazily elsewhere.
        cached(c.method("_request_entity",
                        {kw("workspace_id", ann::int_()), kw("entity_id", ann::int_()),
                         kw("include_params", ann::bool_()), kw("privileged", ann::bool_())},
                        body::request_entity)
                   .returns(resolved));
        cached(c.method("_request_entity_type", {kw("workspace_id", ann::int_()), kw("entity_type_id", ann::int_())},
                        body::request_entity_type)
                   .returns(state().EntityType));
        cached(c.method("_request_parent_entity",
                        {kw("workspace_id", ann::int_()), kw("entity_id", ann::int_()),
                         kw("include_params", ann::bool_()), kw("privileged", ann::bool_())},
                        body::request_parent_entity)
                   .returns(resolved));
        // Same table technique as the public children/siblings pair. Both get an identical
        // keyword-only signature, with optional_names typed Optional[List[str]].
        for (auto [name, fn] :
             {std::pair<const char*, body::Body>{"_request_children_entities", body::request_children_entities},
              std::pair<const char*, body::Body>{"_request_sibling_entities", body::request_sibling_entities}}) {
            cached(c.method(name,
                            {kw("workspace_id", ann::int_()), kw("entity_id", ann::int_()),
                             kw("entity_type_names", optional_names), kw("include_params", ann::bool_()),
                             kw("privileged", ann::bool_()), kw("limit", ann::int_()), kw("offset", ann::int_())},
                            fn)
                       .returns(page_of(resolved)));
        }
        // Unlike children and siblings, it has no entity_id, since roots are read per workspace.
        cached(c.method("_request_root_entities",
                        {kw("workspace_id", ann::int_()), kw("entity_type_names", optional_names),
                         kw("include_params", ann::bool_()), kw("privileged", ann::bool_()), kw("limit", ann::int_()),
                         kw("offset", ann::int_())},
                        body::request_root_entities)
                   .returns(page_of(resolved)));
        cached(c.method("_request_entity_revisions",
                        {kw("workspace_id", ann::int_()), kw("entity_id", ann::int_()),
                         kw("include_params", ann::bool_()), kw("privileged", ann::bool_()), kw("limit", ann::int_()),
                         kw("offset", ann::int_())},
                        body::request_entity_revisions)
                   .returns(page_of(state().EntityRevision)));
        cached(c.method("_request_entity_types",
                        {kw("workspace_id", ann::int_()), kw("limit", ann::int_()), kw("offset", ann::int_())},
                        body::request_entity_types)
                   .returns(page_of(state().EntityType)));
        // Positional and not memoized; it returns a plain int id.
        c.method("_request_entity_type_id", {p("workspace_id", ann::int_()), p("entity_type_name", ann::str()).as_str()},
                 body::request_entity_type_id)
            .returns(ann::int_());
        cached(c.method("_request_entities_by_type",
                        {kw("workspace_id", ann::int_()), kw("entity_type_id", ann::int_()),
                         kw("include_params", ann::bool_()), kw("privileged", ann::bool_()), kw("limit", ann::int_()),
                         kw("offset", ann::int_())},
                        body::request_entities_by_type)
                   .returns(page_of(resolved)));
        // file_name defaults to the empty string and view_type to None. It returns a three-item
        // Tuple[str, dict, str].
        c.method("_generate_temporary_file_urls",
                 {p("file_name", ann::str(), py::str("")).as_str(), p("view_type", ann::str(), none()).as_str()},
                 body::generate_temporary_file_urls)
            .returns(ann::of("Tuple", {ann::str(), ann::dict(), ann::str()}));
        // The file parameter is annotated with typing.BinaryIO, taken from the module's own typing
        // import.
        c.method("_upload_temporary_file",
                 {p("file", ann::typing("BinaryIO")), p("file_name", ann::str(), py::str("")).as_str(),
                  p("view_type", ann::str(), none()).as_str()},
                 body::upload_temporary_file)
            .returns(ann::str());
        // The last of the memoized readers, keyed by workspace_id and source_id.
        cached(c.method("_get_file_resource", {kw("workspace_id", ann::int_()), kw("source_id", ann::int_())},
                        body::get_file_resource)
                   .returns(state().FileResourceRecord));
        c.method("_get_file_by_source_id", {kw("workspace_id", ann::int_()), kw("source_id", ann::int_())},
                 body::get_file_by_source_id)
            .returns(global("File"));
        // All five parameters are positional, matching the order in which client_entity_compute
        // passes them: workspace_id, entity_id, method_name, params, timeout.
        c.method("_create_entity_job",
                 {p("workspace_id", ann::int_()), p("entity_id", ann::int_()), p("method_name", ann::str()).as_str(),
                  p("params", params_type), p("timeout", ann::int_(), none())},
                 body::create_entity_job)
            .returns(state().Job);
        // Returns the job data as a dict.
        c.method("_get_job", {p("job_id", ann::int_())}, body::get_job).returns(ann::dict());
    });
}

}  // namespace

// The order is required: the base must be declared first so that state().ClientBase is set when
// API lists it as its base.
void declare_client(rt::Module& m) {
    declare_api_base(m);
    // API subclasses _API, takes its class docstring from docs::cls::API, and redefines only
    // __init__.
    state().API = rt::def_class(m, "API", {state().ClientBase}, docs::cls::API, [](rt::ClassBody& c) {
        py::object optional_text = ann::of("Optional", ann::str());
        // Both arguments are Optional[str] defaulting to None; api_init fills in a missing host
        // from the environment and a missing token from the job context.
        c.method("__init__", {p("environment", optional_text, none()), p("token", optional_text, none())},
                 body::api_init)
            .returns(none())
            .doc(docs::member::api_init);
    });
}

}  // namespace brivet::tollan
