// Workspace: construction from the platform's reply, and the accessors that
// forward to the client for the workspace's own id.
#include "record_definitions.hpp"

namespace brivet::tollan {

namespace {

// Stores the scalar fields as given and turns the nested app, app_version and label replies into
// records through the `_from_json` of their classes.
py::object init(py::handle self, py::handle api, py::handle id, py::handle name, py::handle description,
                py::handle visibility, py::handle created_at, py::handle updated_at, py::handle is_archived,
                py::handle app, py::handle app_version, py::handle labels) {
    rt::setattr(self, "_api", api);
    rt::setattr(self, "id", id);
    rt::setattr(self, "name", name);
    rt::setattr(self, "description", description);
    rt::setattr(self, "visibility", visibility);
    rt::setattr(self, "created_at", created_at);
    rt::setattr(self, "updated_at", updated_at);
    rt::setattr(self, "is_archived", is_archived);
    // The client goes positionally and the reply as response_json, the same call shape every
    // `_from_json` here accepts.
    auto from_json = [&](py::handle cls, py::handle reply) {
        return rt::call_method(cls, "_from_json"_n, {api}, rt::keywords<"response_json">(), {reply});
    };
    // A falsy app, either None or an empty dict, is stored as None rather than as a record.
    rt::setattr(self, "app", rt::truthy(app) ? from_json(state().App, app) : py::none());
    rt::setattr(self, "app_version",
                rt::truthy(app_version) ? from_json(state().AppVersion, app_version) : py::none());
    py::list label_records;
    // labels of None or [] leaves an empty list, so `labels` is always a list.
    if (rt::truthy(labels))
        for (py::handle label : labels) label_records.append(from_json(state().Label, label));
    rt::setattr(self, "labels", label_records);
    return py::none();
}

// Resources of an archived workspace are not read; checked at every call.
void refuse_archived(py::handle self) {
    // The check uses the stored is_archived flag, not a fresh request. ResourceNotFoundError is
    // looked up as a module global.
    if (rt::truthy(rt::getattr(self, "is_archived")))
        rt::raise(rt::global("ResourceNotFoundError"_n),
                  "Workspace is archived. Cannot access resources within an archived workspace.");
}

// Uses the runtime type name, so subclasses show their own name. An archived workspace with id 4
// and name w gives "Workspace(id=4, name=w) [Archived]".
py::object workspace_repr(py::handle self) {
    py::str cls = rt::type_name(self);
    py::str id = rt::format(rt::getattr(self, "id"));
    py::str name = rt::format(rt::getattr(self, "name"));
    bool archived = rt::truthy(rt::getattr(self, "is_archived"));
    return rt::format_text("%U(id=%U, name=%U)%s", cls.ptr(), id.ptr(), name.ptr(), archived ? " [Archived]" : "");
}

}  // namespace

void define_workspace(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    // Munch is looked up once, when the class is defined, for the params annotation of
    // entity_compute.
    py::object munch = rt::global("Munch"_n);
    py::object names_type = ann::of("List", b.str);
    py::object optional_dict = ann::of("Optional", b.dict);
    state().Workspace = rt::def_class(m, "Workspace", {}, docs::cls::Workspace, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {p("api", ref("_API")), p("id_", b.int_), p("name", b.str).as_str(),
                  p("description", b.str).as_str(), p("visibility", b.str).as_str(),
                  p("created_at", b.str).as_str(), p("updated_at", b.str).as_str(),
                  p("is_archived", b.bool_), p("app", optional_dict), p("app_version", optional_dict),
                  p("labels", ann::of("List", b.dict)), rt::varkw("kwargs").annot(ann::typing("Any"))},
                 [](const rt::Args& a) {
                     // a[11], the extra reply keywords, is not passed to init, so unknown reply
                     // keys are ignored.
                     return init(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]);
                 });
        c.method("__repr__", {}, [](const rt::Args& a) { return workspace_repr(a[0]); }).returns(b.str);
        c.method("__eq__", {p("other", b.object)}, [](const rt::Args& a) {
             // Two workspaces are equal when both name and id match, and other must be a
             // Workspace.
             return records::field_equality(a[0], a[1], state().Workspace, {"name", "id"});
         }).returns(b.bool_);
        c.class_method("_from_json", {p("api", ref("_API")), p("response_json", b.dict)},
                       [](const rt::Args& a) { return records::with_id(a[0], a[1], a[2]); })
            .returns(ref("Workspace"));
        // The client's get_root_entities receives this workspace's id. An archived workspace
        // raises before any request is made.
        c.method("get_root_entities",
                 {kw("include_params", b.bool_, True()), kw("entity_type_names", names_type, none()),
                  kw("privileged", b.bool_, False())},
                 [](const rt::Args& a) {
                     py::handle names =
                         rt::keywords<"workspace_id", "entity_type_names", "include_params", "privileged">();
                     py::handle self = a[0], include_params = a[1], entity_type_names = a[2], privileged = a[3];
                     refuse_archived(self);
                     return rt::call_method(rt::getattr(self, "_api"), "get_root_entities"_n, {}, names,
                                            {rt::getattr(self, "id"), entity_type_names, include_params, privileged});
                 })
            .returns(ref("EntityList"));
        docs::compose(c, "get_root_entities", docs::lead::workspace_get_root_entities);
        // The entity is fetched in this workspace, with the id passed positionally.
        c.method("get_entity", {p("id_", b.int_), p("privileged", b.bool_, False())},
                 [](const rt::Args& a) {
                     py::handle self = a[0], id = a[1], privileged = a[2];
                     refuse_archived(self);
                     return rt::call_method(rt::getattr(self, "_api"), "get_entity"_n, {id},
                                            rt::keywords<"privileged", "workspace_id">(),
                                            {privileged, rt::getattr(self, "id")});
                 })
            .returns(state().Entity);
        docs::compose(c, "get_entity", docs::lead::get_entity);
        c.method("get_entity_types", {}, [](const rt::Args& a) {
             py::handle self = a[0];
             refuse_archived(self);
             return rt::call_method(rt::getattr(self, "_api"), "get_entity_types"_n, {}, rt::keywords<"workspace_id">(),
                                    {rt::getattr(self, "id")});
         }).returns(ref("EntityTypeList"));
        docs::assign(c, "get_entity_types", docs::kWorkspaceGetEntityTypes);
        c.method("get_entity_type", {p("id_", b.int_)}, [](const rt::Args& a) {
             py::handle self = a[0], id = a[1];
             refuse_archived(self);
             return rt::call_method(rt::getattr(self, "_api"), "get_entity_type"_n, {id},
                                    rt::keywords<"workspace_id">(), {rt::getattr(self, "id")});
         }).returns(state().EntityType);
        docs::assign(c, "get_entity_type", docs::kWorkspaceGetEntityType);
        // Forwards to the client's entity_compute with this workspace's id; there is no archived
        // check here.
        c.method("entity_compute",
                 {kw("entity_id", b.int_), kw("method_name", b.str).as_str(),
                  kw("params", ann::of("Union", {b.dict, munch})), kw("timeout", b.int_, none())},
                 [](const rt::Args& a) {
                     py::handle names =
                         rt::keywords<"workspace_id", "entity_id", "method_name", "params", "timeout">();
                     py::handle self = a[0], entity_id = a[1], method_name = a[2], params = a[3], timeout = a[4];
                     py::object result =
                         rt::call_method(rt::getattr(self, "_api"), "entity_compute"_n, {}, names,
                                         {rt::getattr(self, "id"), entity_id, method_name, params, timeout});
                     // The reply is checked against dict before it is returned, matching the
                     // declared return type.
                     check_result(result, &PyDict_Type);
                     return result;
                 })
            .returns(b.dict)
            .doc(docs::member::workspace_compute);
    });
}

}  // namespace brivet::tollan
