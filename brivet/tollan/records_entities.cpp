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

// Sets `_api`, `id`, `params` and `created_date` on the instance from arguments 1 to 4, in that
// order. The name table is built on the first call only, and its order must match the argument
// order.
py::object revision_init(const rt::Args& a) {
    static py::handle names[] = {rt::interned("_api"), rt::interned("id"), rt::interned("params"),
                                 rt::interned("created_date")};
    for (std::size_t i = 0; i < 4; ++i) set(a[0], names[i], a[i + 1]);
    return py::none();
}

py::object revision_from_json(const rt::Args& a) { return records::revision(a[0], a[1], a[2], a[3]); }

// Argument 3 is the origin id. It must be an exact `int`: a `bool` or an `int` subclass fails
// `PyLong_CheckExact`, so for example `True` raises `TypeError` before any field is set.
py::object entity_init(const rt::Args& a) {
    static py::handle names[] = {rt::interned("_api"), rt::interned("_workspace_id"), rt::interned("_origin_id"),
                                 rt::interned("_operations"), rt::interned("_resolved")};
    if (!PyLong_CheckExact(a[3].ptr()))
        rt::raise(PyExc_TypeError, "Incorrect entity id '" + text(a[3]) + "' (must be integer)");
    // Stores `_api`, `_workspace_id`, `_origin_id`, `_operations` and `_resolved` from arguments 1
    // to 5, paired by position with the name table.
    for (std::size_t i = 0; i < 5; ++i) set(a[0], names[i], a[i + 1]);
    return py::none();
}

py::object entity_from_resolved(const rt::Args& a) { return records::entity_from_resolved(a[0], a[1], a[2]); }

// With a one-step chain, the id is the stored origin id and no request is made. Longer chains are
// resolved without params and the resolved record's id is returned. Example: `[("origin", p)]`
// gives `_origin_id`, while `[("origin", p), ("parent", q)]` calls
// `_resolve(include_params=False).id`.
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
    // A cached record answers any call that does not ask for params. A call that asks for params
    // reuses it only when its `_last_saved_params` is not `None`; otherwise the whole chain is
    // requested again and the cache is replaced.
    if (!held.is_none() && (!truthy(include_params) || !held.attr("_last_saved_params").is_none())) return held;

    py::object api = self.attr("_api");
    py::object workspace_id = self.attr("_workspace_id");
    py::object current_id = self.attr("_origin_id");
    // The chain is copied into a list so `PyList_GET_SIZE` and indexing work whatever sequence
    // `_operations` holds. Each step is a pair of relation name and privileged flag.
    py::object operations = py::list(self.attr("_operations"));
    Py_ssize_t steps = PyList_GET_SIZE(operations.ptr());
    py::object result = py::none();
    for (Py_ssize_t i = 0; i < steps; ++i) {
        py::object step = operations[py::int_(i)];
        py::object relation = step[py::int_(0)];
        py::object privileged = step[py::int_(1)];
        // An origin step makes a request only when it is the sole step. In a longer chain it
        // contributes just the starting id already held in `current_id`.
        if (relation.equal(origin)) {
            if (steps == 1)
                result = call_method(api, rt::interned("_request_entity"), {}, names,
                                     {workspace_id, current_id, include_params, privileged});
        } else if (relation.equal(parent)) {
            // Only the last parent step passes the caller's `include_params`; earlier steps pass
            // `False` because only their ids are used. Example: `[origin, parent, parent]` asks
            // for the parent of the origin id without params, then the parent of that parent with
            // `include_params`.
            bool last = i == steps - 1;
            result = call_method(api, rt::interned("_request_parent_entity"), {}, names,
                                 {workspace_id, current_id, last ? include_params : py::handle(Py_False), privileged});
            // The id of the parent just fetched becomes the id the next step asks about.
            current_id = result.attr("id");
        } else {
            // Any relation other than `"origin"` or `"parent"` raises here, before the cache is
            // touched.
            raise_not_implemented();
        }
    }
    set(self, rt::interned("_resolved"), result);
    return result;
}

}  // namespace brivet::tollan::body

namespace brivet::tollan::body {

namespace {

// Calls the handle's own `_resolve`, so the cache rule there decides whether a request is made.
py::object resolve(py::handle self, bool include_params) {
    static py::handle names = kwnames({"include_params"});
    return call_method(self, rt::interned("_resolve"), {}, names, {include_params ? Py_True : Py_False});
}

// The privileged flag of the chain's last step. Indexing with -1 raises if the chain is empty.
py::object last_flag(py::handle self) {
    py::object operations = self.attr("_operations");
    py::object last = operations[py::int_(-1)];
    return last[py::int_(1)];
}

py::object workspace_of(py::handle self) { return self.attr("_workspace_id"); }

}  // namespace

py::object resolved_repr(const rt::Args& a) { return py::str("Entity(id=" + formatted(a[0].attr("id")) + ")"); }

// Raising `AttributeError` rather than returning `None` makes `hasattr` and `getattr` with a
// default treat absent params as a missing attribute.
py::object resolved_last_saved_params(const rt::Args& a) {
    py::object params = a[0].attr("_last_saved_params");
    if (params.is_none())
        rt::raise(PyExc_AttributeError,
                  "`params` are not present because the entity type has no parametrization, or `include_params` is "
                  "not set to `True`");
    return params;
}

py::object resolved_last_saved_summary(const rt::Args& a) {
    py::object summary = a[0].attr("_last_saved_summary");
    if (summary.is_none()) rt::raise(PyExc_AttributeError, "`last_saved_summary` is not present");
    return summary;
}

py::object revision_repr(const rt::Args& a) {
    return py::str(type_name(a[0]) + "(created_date=" + formatted(a[0].attr("created_date")) + ")");
}

// Builds the text without any request. It uses the cached id and name when resolved, the origin id
// for a one-step chain, and only the class name when the id of a longer chain is not yet known.
py::object entity_repr(const rt::Args& a) {
    py::handle self = a[0];
    std::string cls = type_name(self);
    py::object resolved = self.attr("_resolved");
    if (!resolved.is_none())
        return py::str(cls + "(id=" + formatted(resolved.attr("id")) + ", name=" + formatted(resolved.attr("name")) +
                       ")");
    if (PyObject_Length(py::object(self.attr("_operations")).ptr()) == 1)
        return py::str(cls + "(id=" + formatted(self.attr("_origin_id")) + ")");
    return py::str(cls + "()");
}

py::object entity_name(const rt::Args& a) {
    // Resolves without params. The name is passed to `check_result` with the `str` type before it
    // is returned.
    py::object name = resolve(a[0], false).attr("name");
    check_result(name, &PyUnicode_Type);
    return name;
}

py::object entity_entity_type(const rt::Args& a) { return resolve(a[0], false).attr("entity_type"); }

// Asks for params, so a record cached without them is fetched again (see `_resolve`).
py::object entity_last_saved_params(const rt::Args& a) { return resolve(a[0], true).attr("last_saved_params"); }

py::object entity_last_saved_summary(const rt::Args& a) { return resolve(a[0], false).attr("last_saved_summary"); }

// Returns a new, unresolved `Entity` whose chain is this one plus `("parent", privileged)`. No
// request is made until the new handle is read.
py::object entity_parent(const rt::Args& a) {
    py::handle self = a[0], privileged = a[1];
    // A new chain: the handle's own is never changed.
    py::object chain = self.attr("_operations");
    // `PySequence_List` builds a fresh list from the chain whether it is a list or a tuple.
    py::list operations = py::reinterpret_steal<py::list>(PySequence_List(chain.ptr()));
    if (!operations) rt::throw_current();
    operations.append(py::make_tuple(rt::interned("parent"), privileged));
    // Only four arguments are passed, so the new handle starts without a cached record.
    return call(state().Entity, {self.attr("_api"), self.attr("_workspace_id"), self.attr("_origin_id"), operations});
}

namespace {

// Builds an `EntityList` with this handle as origin. Arguments 1 to 3 are `include_params`,
// `entity_type_names` and `privileged`. The list's `_resolve` later reads `origin.id`, which may
// resolve this handle's chain.
py::object related(const rt::Args& a, const char* relation) {
    static py::handle names = kwnames(
        {"api", "workspace_id", "relation", "origin", "entity_type_names", "include_params", "privileged"});
    py::handle self = a[0], include_params = a[1], entity_type_names = a[2], privileged = a[3];
    return call(state().EntityList, {}, names,
                {self.attr("_api"), self.attr("_workspace_id"), rt::interned(relation), self, entity_type_names,
                 include_params, privileged});
}

}  // namespace

py::object entity_children(const rt::Args& a) { return related(a, "children"); }

py::object entity_siblings(const rt::Args& a) { return related(a, "siblings"); }

py::object entity_revisions(const rt::Args& a) {
    static py::handle names = kwnames({"privileged"});
    py::handle self = a[0];
    // The revision list's privileged flag is taken from the last step of this handle's chain, not
    // from the caller.
    return call(state().EntityRevisionList, {self.attr("_api"), self}, names, {last_flag(self)});
}

// The operations forwarded to the client: the handle's id (which may resolve
// a longer chain) first, then one client call addressed to the handle's own
// workspace.

py::object entity_rename(const rt::Args& a) {
    static py::handle names = kwnames({"privileged", "workspace_id"});
    py::handle self = a[0], name = a[1], privileged = a[2];
    py::object id = self.attr("id");
    py::object workspace = workspace_of(self);
    return call_method(self.attr("_api"), rt::interned("rename_entity"), {id, name}, names, {privileged, workspace});
}

py::object entity_set_params(const rt::Args& a) {
    static py::handle names = kwnames({"privileged", "workspace_id"});
    py::handle self = a[0], params = a[1], privileged = a[2];
    py::object id = self.attr("id");
    py::object workspace = workspace_of(self);
    return call_method(self.attr("_api"), rt::interned("set_entity_params"), {id, params}, names,
                       {privileged, workspace});
}

py::object entity_delete(const rt::Args& a) {
    static py::handle names = kwnames({"privileged", "workspace_id"});
    py::handle self = a[0], privileged = a[1];
    py::object id = self.attr("id");
    py::object workspace = workspace_of(self);
    return call_method(self.attr("_api"), rt::interned("delete_entity"), {id}, names, {privileged, workspace});
}

py::object entity_create_child(const rt::Args& a) {
    static py::handle params_name = rt::interned("params"), privileged_name = rt::interned("privileged"),
                      workspace_name = rt::interned("workspace_id");
    py::handle self = a[0], entity_type_name = a[1], name = a[2], params = a[3], privileged = a[4], extra = a[5];
    py::object id = self.attr("id");
    // The caller's extra keywords are copied so their dict is left unchanged. `params` and
    // `privileged` are then written over any keys of the same name in it.
    py::dict keywords = py::reinterpret_steal<py::dict>(PyDict_Copy(extra.ptr()));
    if (!keywords) rt::throw_current();
    keywords[params_name] = params;
    keywords[privileged_name] = privileged;
    // The caller's workspace_id, when given, goes on unchanged; else the handle's own.
    if (dict_get(keywords, workspace_name, Py_None).is_none())
        keywords[workspace_name] = workspace_of(self);
    py::object method = self.attr("_api").attr(rt::interned("create_child_entity"));
    // Called through `PyObject_Call` so the keyword dict, with any extra keys, is passed as it
    // stands.
    PyObject* result =
        PyObject_Call(method.ptr(), py::make_tuple(id, entity_type_name, name).ptr(), keywords.ptr());
    if (!result) rt::throw_current();
    return py::reinterpret_steal<py::object>(result);
}

py::object entity_get_file(const rt::Args& a) {
    static py::handle names = kwnames({"privileged", "workspace_id"});
    py::handle self = a[0];
    py::object id = self.attr("id");
    py::object workspace = workspace_of(self);
    // As in `revisions`, the privileged flag comes from the chain's last step.
    return call_method(self.attr("_api"), rt::interned("get_entity_file"), {id}, names, {last_flag(self), workspace});
}

py::object entity_compute(const rt::Args& a) {
    static py::handle names = kwnames({"workspace_id", "entity_id", "method_name", "params", "timeout"});
    py::handle self = a[0], method_name = a[1], params = a[2], timeout = a[3];
    py::object id = self.attr("id");
    py::object workspace = workspace_of(self);
    py::object result = call_method(self.attr("_api"), rt::interned("entity_compute"), {}, names,
                                    {workspace, id, method_name, params, timeout});
    // The client's reply is passed to `check_result` with the `dict` type before it is returned.
    check_result(result, &PyDict_Type);
    return result;
}

}  // namespace brivet::tollan::body
