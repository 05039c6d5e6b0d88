// The lazy lists: what they keep and how one page is asked of the client.
#include "bodies.hpp"
#include "memo.hpp"
#include "records.hpp"

namespace brivet::tollan::body {

using records::set;

namespace {

// self._resolve(**keywords)
py::object resolve_page(py::handle self, py::handle keywords) {
    py::object resolve = self.attr(rt::interned("_resolve"));
    // Calls `_resolve` with no positional arguments. Every page request in this file passes
    // through here and gets back a `(count, records)` pair.
    PyObject* page = PyObject_Call(resolve.ptr(), py::tuple().ptr(), keywords.ptr());
    if (!page) rt::throw_current();
    return py::reinterpret_steal<py::object>(page);
}

// {"limit": limit, "offset": offset, **extra}
py::dict page_keywords(py::handle limit, py::handle offset, py::handle extra = {}) {
    py::dict keywords;
    keywords[rt::interned("limit")] = limit;
    keywords[rt::interned("offset")] = offset;
    // The extra keywords are merged last, so a key of the same name replaces `limit` or `offset`.
    if (extra && PyDict_Update(keywords.ptr(), extra.ptr()) < 0) rt::throw_current();
    return keywords;
}

py::dict include_params(py::handle value) {
    py::dict extra;
    extra[rt::interned("include_params")] = value;
    return extra;
}

py::object count_of(py::handle self, py::handle extra) {
    // Asks for a page of at most one record at offset 0 and keeps only its first element, the
    // total count.
    return resolve_page(self, page_keywords(py::int_(1), py::int_(0), extra))[py::int_(0)];
}

// The record at `index` (negative counts from the end, after a count request),
// one record asked for with limit 1; `extra` completes the page keywords.
py::object item_at(py::handle self, py::handle index, py::handle extra) {
    // `PyLong_Check` accepts `int` subclasses, so `True` is taken as index 1.
    if (!PyLong_Check(index.ptr()))
        rt::raise(PyExc_TypeError, "list indices must be integers, not " + type_name(index));
    py::object position = py::reinterpret_borrow<py::object>(index);
    py::int_ zero(0);
    auto below = [](py::handle left, py::handle right) {
        int r = PyObject_RichCompareBool(left.ptr(), right.ptr(), Py_LT);
        if (r < 0) rt::throw_current();
        return r == 1;
    };
    // A negative index first costs a length request. Example: length 5 and index -2 give position
    // 3; index -6 gives -1 and raises `IndexError` before any page is requested.
    if (below(position, zero)) {
        Py_ssize_t length = PyObject_Length(self.ptr());
        if (length < 0) rt::throw_current();
        position = position + py::int_(length);
        if (below(position, zero)) rt::raise(PyExc_IndexError, "list index out of range");
    }
    py::object page = resolve_page(self, page_keywords(py::int_(1), position, extra));
    // The bound check uses the count returned with the page itself, so a position at or past the
    // end raises only after that request.
    if (!below(position, page[py::int_(0)])) rt::raise(PyExc_IndexError, "list index out of range");
    return page[py::int_(1)][py::int_(0)];
}

py::object iterate(py::handle self, py::handle extra) {
    py::object keywords = extra ? py::reinterpret_borrow<py::object>(extra) : py::dict();
    // Paging is handed to `memo::pages` with the bound `_resolve` and the fixed keywords. With no
    // extra, an empty dict is used.
    return memo::pages(self.attr(rt::interned("_resolve")), keywords);
}

}  // namespace

py::object entity_list_init(const rt::Args& a) {
    static py::handle names[] = {rt::interned("_api"),    rt::interned("_workspace_id"),
                                 rt::interned("_relation"), rt::interned("_origin"),
                                 rt::interned("_include_params"), rt::interned("_entity_type_names"),
                                 rt::interned("_privileged")};
    py::handle relation = a[3], origin = a[4], entity_type_names = a[5];
    // `"root"` and `"types"` lists have no origin; every other relation needs one. Example:
    // `relation="children"` with `origin=None` raises `TypeError`.
    bool without_origin = relation.equal(py::str("root")) || relation.equal(py::str("types"));
    if (origin.is_none() != without_origin)
        rt::raise(PyExc_TypeError, "Invalid combination: origin is None if and only if relation == 'root' | 'types'");
    // A `"types"` list needs a non-empty `entity_type_names`, because its `_resolve` looks up the
    // first name.
    if (relation.equal(py::str("types")) && !truthy(entity_type_names))
        rt::raise(PyExc_TypeError, "Invalid combination: entity_type_names must be set if relation == 'types'");
    // Values are reordered to match the name table: argument 6 (`include_params`) goes to
    // `_include_params` and argument 5 to `_entity_type_names`.
    py::handle values[] = {a[1], a[2], relation, origin, a[6], entity_type_names, a[7]};
    for (std::size_t i = 0; i < 7; ++i) set(a[0], names[i], values[i]);
    return py::none();
}

// The length asks without params, since only the count is kept.
py::object entity_list_len(const rt::Args& a) { return count_of(a[0], include_params(Py_False)); }

py::object entity_list_getitem(const rt::Args& a) {
    return item_at(a[0], a[1], include_params(a[0].attr("_include_params")));
}

py::object entity_list_iter(const rt::Args& a) { return iterate(a[0], include_params(a[0].attr("_include_params"))); }

py::object entity_list_resolve(const rt::Args& a) {
    static py::handle list_names = kwnames({"workspace_id", "entity_id", "entity_type_names", "include_params",
                                            "privileged", "limit", "offset"});
    static py::handle root_names =
        kwnames({"workspace_id", "entity_type_names", "include_params", "privileged", "limit", "offset"});
    static py::handle type_names =
        kwnames({"workspace_id", "entity_type_id", "include_params", "privileged", "limit", "offset"});
    py::handle self = a[0], include_params = a[1], limit = a[2], offset = a[3];
    py::object api = self.attr("_api");
    py::object workspace_id = self.attr("_workspace_id");
    py::object relation = self.attr("_relation");
    py::object type_filter = self.attr("_entity_type_names");
    py::object privileged = self.attr("_privileged");

    py::object page;
    // Children and siblings are asked about the origin's id; reading `origin.id` may resolve the
    // origin's own chain.
    if (relation.equal(py::str("children")) || relation.equal(py::str("siblings"))) {
        const char* reader =
            relation.equal(py::str("children")) ? "_request_children_entities" : "_request_sibling_entities";
        py::object origin_id = self.attr("_origin").attr("id");
        page = call_method(api, rt::interned(reader), {}, list_names,
                           {workspace_id, origin_id, type_filter, include_params, privileged, limit, offset});
    } else if (relation.equal(py::str("root"))) {
        page = call_method(api, rt::interned("_request_root_entities"), {}, root_names,
                           {workspace_id, type_filter, include_params, privileged, limit, offset});
    } else if (relation.equal(py::str("types"))) {
        // Only the first name in the type filter is turned into a type id; any further names are
        // not sent.
        py::object type_id = call_method(api, rt::interned("_request_entity_type_id"),
                                         {workspace_id, type_filter[py::int_(0)]});
        page = call_method(api, rt::interned("_request_entities_by_type"), {}, type_names,
                           {workspace_id, type_id, include_params, privileged, limit, offset});
    } else {
        raise_not_implemented();
    }

    py::object count = page[py::int_(0)];
    py::list entities;
    py::handle entity_cls = state().Entity;
    // Each resolved record is wrapped as an `Entity` in this list's workspace, and the count is
    // passed back as received.
    for (py::handle resolved : page[py::int_(1)])
        entities.append(records::entity_from_resolved(entity_cls, resolved, workspace_id));
    return py::make_tuple(count, entities);
}

py::object revision_list_init(const rt::Args& a) {
    set(a[0], rt::interned("_api"), a[1]);
    set(a[0], rt::interned("_entity"), a[2]);
    set(a[0], rt::interned("_privileged"), a[3]);
    return py::none();
}

py::object revision_list_resolve(const rt::Args& a) {
    static py::handle names =
        kwnames({"workspace_id", "entity_id", "include_params", "privileged", "limit", "offset"});
    py::handle self = a[0], limit = a[1], offset = a[2], extra = a[3];
    py::object entity = self.attr("_entity");
    // Params default to included unless the page keywords say otherwise. The length passes `False`
    // because it keeps only the count.
    py::object include_params = dict_get(extra, "include_params", Py_True);
    // `entity.id` may resolve the entity's chain before the revisions are requested.
    py::object page = call_method(self.attr("_api"), rt::interned("_request_entity_revisions"), {}, names,
                                  {entity.attr("_workspace_id"), entity.attr("id"), include_params,
                                   self.attr("_privileged"), limit, offset});
    // Only the first two items of the reply are repacked into a new tuple.
    return py::make_tuple(page[py::int_(0)], page[py::int_(1)]);
}

py::object revision_list_len(const rt::Args& a) { return count_of(a[0], include_params(Py_False)); }

py::object revision_list_getitem(const rt::Args& a) { return item_at(a[0], a[1], include_params(Py_True)); }

py::object revision_list_iter(const rt::Args& a) { return iterate(a[0], include_params(Py_True)); }

py::object entity_type_list_init(const rt::Args& a) {
    set(a[0], rt::interned("_api"), a[1]);
    set(a[0], rt::interned("_workspace_id"), a[2]);
    return py::none();
}

py::object entity_type_list_resolve(const rt::Args& a) {
    static py::handle names = kwnames({"workspace_id", "limit", "offset"});
    return call_method(a[0].attr("_api"), rt::interned("_request_entity_types"), {}, names,
                       {a[0].attr("_workspace_id"), a[1], a[2]});
}

// Entity types take no extra keywords, so only `limit` and `offset` reach `_resolve`.
py::object entity_type_list_len(const rt::Args& a) { return count_of(a[0], {}); }

py::object entity_type_list_getitem(const rt::Args& a) { return item_at(a[0], a[1], {}); }

py::object entity_type_list_iter(const rt::Args& a) { return iterate(a[0], {}); }

py::object workspace_list_init(const rt::Args& a) {
    set(a[0], rt::interned("_api"), a[1]);
    // The filters travel as the extra page keywords of `len`, indexing and iteration. They reach
    // `_resolve` in its extra argument, where missing keys default to `include_archived=False` and
    // `app_name=None`.
    py::dict filters;
    filters[rt::interned("app_name")] = a[2];
    filters[rt::interned("include_archived")] = a[3];
    set(a[0], rt::interned("_filters"), filters);
    return py::none();
}

py::object workspace_list_resolve(const rt::Args& a) {
    static py::handle names = kwnames({"limit", "offset", "include_archived", "app_name"});
    py::handle extra = a[3];
    return call_method(a[0].attr("_api"), rt::interned("_request_workspaces"), {}, names,
                       {a[1], a[2], dict_get(extra, "include_archived", Py_False), dict_get(extra, "app_name", Py_None)});
}

py::object workspace_list_len(const rt::Args& a) { return count_of(a[0], a[0].attr("_filters")); }

py::object workspace_list_getitem(const rt::Args& a) { return item_at(a[0], a[1], a[0].attr("_filters")); }

py::object workspace_list_iter(const rt::Args& a) { return iterate(a[0], a[0].attr("_filters")); }

}  // namespace brivet::tollan::body
