// Workspace: construction from the platform's reply, and the accessors that
// forward to the client for the workspace's own id.
#include "record_declarations.hpp"

namespace brivet::tollan {

namespace {

py::object init(py::handle self, py::handle api, py::handle id, py::handle name, py::handle description,
                py::handle visibility, py::handle created_at, py::handle updated_at, py::handle is_archived,
                py::handle app, py::handle app_version, py::handle labels) {
    // Built once per process. It lets the nested readers pass the reply as the keyword
    // `response_json`.
    static py::handle by_reply = rt::kwnames({"response_json"});
    set(self, rt::interned("_api"), api);
    set(self, rt::interned("id"), id);
    set(self, rt::interned("name"), name);
    set(self, rt::interned("description"), description);
    set(self, rt::interned("visibility"), visibility);
    set(self, rt::interned("created_at"), created_at);
    set(self, rt::interned("updated_at"), updated_at);
    set(self, rt::interned("is_archived"), is_archived);
    // Nested records are built with the same client as the workspace: `cls._from_json(api,
    // response_json=reply)`. A falsy app or app_version, whether None or an empty dict, is stored
    // as None.
    auto from_json = [&](py::handle cls, py::handle reply) {
        return rt::call_method(cls, rt::interned("_from_json"), {api}, by_reply, {reply});
    };
    set(self, rt::interned("app"), rt::truthy(app) ? from_json(state().App, app) : py::none());
    set(self, rt::interned("app_version"),
        rt::truthy(app_version) ? from_json(state().AppVersion, app_version) : py::none());
    // `labels` is always a list. It is empty when the argument is None or empty; otherwise it
    // holds one Label per element, in order.
    py::list label_records;
    if (rt::truthy(labels))
        for (py::handle label : labels) label_records.append(from_json(state().Label, label));
    set(self, rt::interned("labels"), label_records);
    return py::none();
}

// Resources of an archived workspace are not read; checked at every call.
void refuse_archived(py::handle self) {
    // Raises before any request is sent, so an archived workspace costs no round trip.
    if (rt::truthy(rt::getattr(self, "is_archived")))
        rt::raise(global("ResourceNotFoundError"),
                  "Workspace is archived. Cannot access resources within an archived workspace.");
}

py::object workspace_repr(py::handle self) {
    // The runtime type name is used, so subclasses show their own name. Example: `Workspace(id=7,
    // name=Lab) [Archived]`.
    py::str cls = rt::type_name(self);
    py::str id = rt::format(rt::getattr(self, "id"));
    py::str name = rt::format(rt::getattr(self, "name"));
    bool archived = rt::truthy(rt::getattr(self, "is_archived"));
    return rt::format_text("%U(id=%U, name=%U)%s", cls.ptr(), id.ptr(), name.ptr(), archived ? " [Archived]" : "");
}

}  // namespace

// `state().Entity` and `state().EntityType` are read while the class is being declared, so both
// must already be set. App, AppVersion and Label are only read when `__init__` runs.
void declare_workspace(rt::Module& m) {
    py::object munch = global("Munch");
    py::object names_type = ann::of("List", ann::str());
    py::object optional_dict = ann::of("Optional", ann::dict());
    state().Workspace = rt::def_class(m, "Workspace", {}, docs::cls::Workspace, [&](rt::ClassBody& c) {
        // The parameter order must match the argument order of `init`. The trailing `**kwargs` is
        // accepted but never passed on, so unknown reply keys are dropped. `id_` is stored as
        // `id`.
        c.method("__init__",
                 {p("api", ref("_API")), p("id_", ann::int_()), p("name", ann::str()).as_str(),
                  p("description", ann::str()).as_str(), p("visibility", ann::str()).as_str(),
                  p("created_at", ann::str()).as_str(), p("updated_at", ann::str()).as_str(),
                  p("is_archived", ann::bool_()), p("app", optional_dict), p("app_version", optional_dict),
                  p("labels", ann::of("List", ann::dict())), rt::varkw("kwargs").annot(ann::typing("Any"))},
                 [](const rt::Args& a) {
                     return init(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]);
                 });
        c.method("__repr__", {}, [](const rt::Args& a) { return workspace_repr(a[0]); }).returns(ann::str());
        c.method("__eq__", {p("other", ann::type(&PyBaseObject_Type))}, [](const rt::Args& a) {
             return records::field_equality(a[0], a[1], state().Workspace, {"name", "id"});
         }).returns(ann::bool_());
        // A class method, so `a[0]` is the class itself and the new record is built through
        // `records::with_id`.
        c.class_method("_from_json", {p("api", ref("_API")), p("response_json", ann::dict())},
                       [](const rt::Args& a) { return records::with_id(a[0], a[1], a[2]); })
            .returns(ref("Workspace"));
        c.method("get_root_entities",
                 {kw("include_params", ann::bool_(), True()), kw("entity_type_names", names_type, none()),
                  kw("privileged", ann::bool_(), False())},
                 [](const rt::Args& a) {
                     // The order of these names must match the order of the keyword values in the
                     // call below. `a[1]`..`a[3]` follow the declared order, which differs, but
                     // each value is bound by name.
                     static py::handle names =
                         rt::kwnames({"workspace_id", "entity_type_names", "include_params", "privileged"});
                     py::handle self = a[0], include_params = a[1], entity_type_names = a[2], privileged = a[3];
                     refuse_archived(self);
                     return rt::call_method(rt::getattr(self, "_api"), rt::interned("get_root_entities"), {}, names,
                                            {rt::getattr(self, "id"), entity_type_names, include_params, privileged});
                 })
            .returns(ref("EntityList"));
        docs::compose(c, "get_root_entities", docs::lead::workspace_get_root_entities);
        c.method("get_entity", {p("id_", ann::int_()), p("privileged", ann::bool_(), False())},
                 [](const rt::Args& a) {
                     // The entity id is passed positionally, while privileged and the workspace's
                     // own id go as keywords.
                     static py::handle names = rt::kwnames({"privileged", "workspace_id"});
                     py::handle self = a[0], id = a[1], privileged = a[2];
                     refuse_archived(self);
                     return rt::call_method(rt::getattr(self, "_api"), rt::interned("get_entity"), {id}, names,
                                            {privileged, rt::getattr(self, "id")});
                 })
            .returns(state().Entity);
        docs::compose(c, "get_entity", docs::lead::get_entity);
        c.method("get_entity_types", {}, [](const rt::Args& a) {
             static py::handle names = rt::kwnames({"workspace_id"});
             py::handle self = a[0];
             refuse_archived(self);
             return rt::call_method(rt::getattr(self, "_api"), rt::interned("get_entity_types"), {}, names,
                                    {rt::getattr(self, "id")});
         }).returns(ref("EntityTypeList"));
        docs::assign(c, "get_entity_types", docs::kWorkspaceGetEntityTypes);
        c.method("get_entity_type", {p("id_", ann::int_())}, [](const rt::Args& a) {
             static py::handle names = rt::kwnames({"workspace_id"});
             py::handle self = a[0], id = a[1];
             refuse_archived(self);
             return rt::call_method(rt::getattr(self, "_api"), rt::interned("get_entity_type"), {id}, names,
                                    {rt::getattr(self, "id")});
         }).returns(state().EntityType);
        docs::assign(c, "get_entity_type", docs::kWorkspaceGetEntityType);
        c.method("entity_compute",
                 {kw("entity_id", ann::int_()), kw("method_name", ann::str()).as_str(),
                  kw("params", ann::of("Union", {ann::dict(), munch})), kw("timeout", ann::int_(), none())},
                 [](const rt::Args& a) {
                     static py::handle names =
                         rt::kwnames({"workspace_id", "entity_id", "method_name", "params", "timeout"});
                     py::handle self = a[0], entity_id = a[1], method_name = a[2], params = a[3], timeout = a[4];
                     // Unlike the other accessors, this one does not call `refuse_archived` before
                     // forwarding.
                     py::object result =
                         rt::call_method(rt::getattr(self, "_api"), rt::interned("entity_compute"), {}, names,
                                         {rt::getattr(self, "id"), entity_id, method_name, params, timeout});
                     // The result must be None or exactly a dict; a dict subclass raises
                     // TypeError, because the type is compared by identity.
                     check_result(result, &PyDict_Type);
                     return result;
                 })
            .returns(ann::dict())
            .doc(docs::member::workspace_compute);
    });
}

}  // namespace brivet::tollan
