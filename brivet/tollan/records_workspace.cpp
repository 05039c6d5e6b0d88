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
