// Workspace: construction from the platform's reply.
#include "bodies.hpp"
#include "records.hpp"

namespace brivet::tollan::body {

using records::set;

py::object workspace_init(const rt::Args& a) {
    static py::handle names[] = {rt::interned("_api"),        rt::interned("id"),
                                 rt::interned("name"),        rt::interned("description"),
                                 rt::interned("visibility"),  rt::interned("created_at"),
                                 rt::interned("updated_at"),  rt::interned("is_archived")};
    static py::handle by_reply = kwnames({"response_json"});
    py::handle self = a[0], api = a[1];
    for (std::size_t i = 0; i < 8; ++i) set(self, names[i], a[i + 1]);

    py::handle app = a[9], app_version = a[10], labels = a[11];
    set(self, rt::interned("app"),
        truthy(app) ? call_method(state().App, rt::interned("_from_json"), {api}, by_reply, {app}) : py::none());
    set(self, rt::interned("app_version"),
        truthy(app_version)
            ? call_method(state().AppVersion, rt::interned("_from_json"), {api}, by_reply, {app_version})
            : py::none());
    py::list label_records;
    if (truthy(labels))
        for (py::handle label : labels)
            label_records.append(call_method(state().Label, rt::interned("_from_json"), {api}, by_reply, {label}));
    set(self, rt::interned("labels"), label_records);
    return py::none();
}

py::object workspace_from_json(const rt::Args& a) { return records::with_id(a[0], a[1], a[2]); }

}  // namespace brivet::tollan::body

namespace brivet::tollan::body {

namespace {

// Resources of an archived workspace are not read; checked at every call.
void refuse_archived(py::handle self) {
    if (truthy(self.attr("is_archived")))
        rt::raise(state().ResourceNotFoundError,
                  "Workspace is archived. Cannot access resources within an archived workspace.");
}

}  // namespace

py::object workspace_repr(const rt::Args& a) {
    py::handle self = a[0];
    std::string out = type_name(self) + "(id=" + formatted(self.attr("id")) + ", name=" + formatted(self.attr("name")) +
                      ")";
    if (truthy(self.attr("is_archived"))) out += " [Archived]";
    return py::str(out);
}

py::object workspace_eq(const rt::Args& a) {
    return records::field_equality(a[0], a[1], state().Workspace, {"name", "id"});
}

py::object workspace_get_root_entities(const rt::Args& a) {
    static py::handle names = kwnames({"workspace_id", "entity_type_names", "include_params", "privileged"});
    py::handle self = a[0], include_params = a[1], entity_type_names = a[2], privileged = a[3];
    refuse_archived(self);
    return call_method(self.attr("_api"), rt::interned("get_root_entities"), {}, names,
                       {self.attr("id"), entity_type_names, include_params, privileged});
}

py::object workspace_get_entity(const rt::Args& a) {
    static py::handle names = kwnames({"privileged", "workspace_id"});
    py::handle self = a[0], id = a[1], privileged = a[2];
    refuse_archived(self);
    return call_method(self.attr("_api"), rt::interned("get_entity"), {id}, names, {privileged, self.attr("id")});
}

py::object workspace_get_entity_types(const rt::Args& a) {
    static py::handle names = kwnames({"workspace_id"});
    py::handle self = a[0];
    refuse_archived(self);
    return call_method(self.attr("_api"), rt::interned("get_entity_types"), {}, names, {self.attr("id")});
}

py::object workspace_get_entity_type(const rt::Args& a) {
    static py::handle names = kwnames({"workspace_id"});
    py::handle self = a[0], id = a[1];
    refuse_archived(self);
    return call_method(self.attr("_api"), rt::interned("get_entity_type"), {id}, names, {self.attr("id")});
}

py::object workspace_entity_compute(const rt::Args& a) {
    static py::handle names = kwnames({"workspace_id", "entity_id", "method_name", "params", "timeout"});
    py::handle self = a[0], entity_id = a[1], method_name = a[2], params = a[3], timeout = a[4];
    py::object result = call_method(self.attr("_api"), rt::interned("entity_compute"), {}, names,
                                    {self.attr("id"), entity_id, method_name, params, timeout});
    check_result(result, &PyDict_Type);
    return result;
}

}  // namespace brivet::tollan::body
