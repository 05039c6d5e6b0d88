// _ResolvedEntity, EntityRevision and the lazy Entity handle: construction and
// resolution of the handle's chain through the client's readers.
#include "bodies.hpp"
#include "records.hpp"

namespace brivet::tollan::body {

using records::set;

py::object resolved_init(const rt::Args& a) {
    records::fill_resolved_entity(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    return py::none();
}

py::object resolved_from_json(const rt::Args& a) { return records::resolved_entity(a[0], a[1], a[2], a[3]); }

py::object revision_init(const rt::Args& a) {
    static py::handle names[] = {rt::interned("_api"), rt::interned("id"), rt::interned("params"),
                                 rt::interned("created_date")};
    for (std::size_t i = 0; i < 4; ++i) set(a[0], names[i], a[i + 1]);
    return py::none();
}

py::object revision_from_json(const rt::Args& a) { return records::revision(a[0], a[1], a[2], a[3]); }

py::object entity_init(const rt::Args& a) {
    static py::handle names[] = {rt::interned("_api"), rt::interned("_workspace_id"), rt::interned("_origin_id"),
                                 rt::interned("_operations"), rt::interned("_resolved")};
    if (!PyLong_CheckExact(a[3].ptr()))
        rt::raise(PyExc_TypeError, "Incorrect entity id '" + text(a[3]) + "' (must be integer)");
    for (std::size_t i = 0; i < 5; ++i) set(a[0], names[i], a[i + 1]);
    return py::none();
}

py::object entity_from_resolved(const rt::Args& a) { return records::entity_from_resolved(a[0], a[1], a[2]); }

py::object entity_id(const rt::Args& a) {
    py::object operations = a[0].attr("_operations");
    if (PyObject_Length(operations.ptr()) == 1) return a[0].attr("_origin_id");
    static py::handle names = kwnames({"include_params"});
    return call_method(a[0], rt::interned("_resolve"), {}, names, {Py_False}).attr("id");
}

py::object entity_resolve(const rt::Args& a) {
    static py::handle names = kwnames({"workspace_id", "entity_id", "include_params", "privileged"});
    static py::handle origin = rt::interned("origin"), parent = rt::interned("parent");
    py::handle self = a[0], include_params = a[1];

    py::object held = self.attr("_resolved");
    if (!held.is_none() && (!truthy(include_params) || !held.attr("_last_saved_params").is_none())) return held;

    py::object api = self.attr("_api");
    py::object workspace_id = self.attr("_workspace_id");
    py::object current_id = self.attr("_origin_id");
    py::object operations = py::list(self.attr("_operations"));
    Py_ssize_t steps = PyList_GET_SIZE(operations.ptr());
    py::object result = py::none();
    for (Py_ssize_t i = 0; i < steps; ++i) {
        py::object step = operations[py::int_(i)];
        py::object relation = step[py::int_(0)];
        py::object privileged = step[py::int_(1)];
        if (relation.equal(origin)) {
            if (steps == 1)
                result = call_method(api, rt::interned("_request_entity"), {}, names,
                                     {workspace_id, current_id, include_params, privileged});
        } else if (relation.equal(parent)) {
            bool last = i == steps - 1;
            result = call_method(api, rt::interned("_request_parent_entity"), {}, names,
                                 {workspace_id, current_id, last ? include_params : py::handle(Py_False), privileged});
            current_id = result.attr("id");
        } else {
            raise_not_implemented();
        }
    }
    set(self, rt::interned("_resolved"), result);
    return result;
}

}  // namespace brivet::tollan::body
