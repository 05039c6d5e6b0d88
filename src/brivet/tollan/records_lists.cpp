// The lazy lists: what they keep, and how they ask the client for one page,
// one record, the count or all records.
#include "memo.hpp"
#include "record_definitions.hpp"

namespace brivet::tollan {

namespace {

// self._resolve(**keywords)
py::object resolve_page(py::handle self, py::handle keywords) {
    // `_resolve` is looked up on the instance at each call, so every list class supplies its own
    // reader. The call passes an empty positional tuple, so every argument reaches `_resolve` as a
    // keyword.
    py::object resolve = rt::getattr(self, "_resolve");
    // PyObject_Call returns a new reference, and steal takes ownership of it so the reference is
    // not counted a second time.
    return rt::steal(PyObject_Call(resolve.ptr(), py::tuple().ptr(), keywords.ptr()));
}

// {"limit": limit, "offset": offset, **extra}
py::dict page_keywords(py::handle limit, py::handle offset, py::handle extra = {}) {
    // limit and offset are written before the merge, so a key of the same name in `extra` replaces
    // them. For example, extra {"limit": 5} would turn a limit of 1 into 5.
    py::dict keywords;
    keywords["limit"_n] = limit;
    keywords["offset"_n] = offset;
    // An empty handle means there are no extra keywords. Otherwise `extra` goes through
    // memo::keywords_of before the merge, and a negative result from PyDict_Update turns the
    // pending Python error into a C++ exception.
    if (extra && PyDict_Update(keywords.ptr(), memo::keywords_of(extra).ptr()) < 0) rt::throw_current();
    return keywords;
}

// Builds the one-key dict {"include_params": value}. EntityList and EntityRevisionList pass it as
// the extra keywords of the shared count, item and iteration helpers.
py::dict include_params(py::handle value) {
    py::dict extra;
    extra["include_params"_n] = value;
    return extra;
}

// The count comes from a one-record request at offset 0. `_resolve` returns (count, records) and
// only element 0 is kept, so each len() costs one request.
py::object count_of(py::handle self, py::handle extra) {
    return rt::item(resolve_page(self, page_keywords(py::int_(1), py::int_(0), extra)), py::int_(0));
}

// The record at `index` (negative counts from the end, after a count request),
// one record asked for with limit 1; `extra` completes the page keywords.
py::object item_at(py::handle self, py::handle index, py::handle extra) {
    // Only ints pass, and bool passes too because it is an int subclass. Slices and any other type
    // raise TypeError naming the type.
    if (!PyLong_Check(index.ptr()))
        rt::raise(PyExc_TypeError, rt::format_text("list indices must be integers, not %U", rt::type_name(index).ptr()));
    py::object position = rt::borrow(index.ptr());
    py::int_ zero(0);
    // A negative index is shifted by len(self), which makes a count request of its own. With 10
    // records, -1 becomes 9, while -11 becomes -1 and raises IndexError here.
    if (rt::compare(position, zero, Py_LT)) {
        position = rt::steal(PyNumber_Add(position.ptr(), py::int_(rt::length(self)).ptr()));
        if (rt::compare(position, zero, Py_LT)) rt::raise(PyExc_IndexError, "list index out of range");
    }
    // One record is asked for, with the resolved position as the offset.
    py::object page = resolve_page(self, page_keywords(py::int_(1), position, extra));
    // The bound is checked against the count returned with this same page, not the earlier len().
    // With position 9 and a reported count of 9, IndexError is raised.
    if (!rt::compare(position, rt::item(page, py::int_(0)), Py_LT))
        rt::raise(PyExc_IndexError, "list index out of range");
    // Element 1 of the page is the record list, and its first entry is the single record
    // requested.
    return rt::item(rt::item(page, py::int_(1)), py::int_(0));
}

// A missing `extra` becomes an empty dict. The paging over the bound `_resolve` is left to
// memo::pages, which receives these keywords for every page.
py::object iterate(py::handle self, py::handle extra) {
    py::object keywords = extra ? rt::borrow(extra.ptr()) : py::dict();
    return memo::pages(rt::getattr(self, "_resolve"), keywords);
}

// The list operations: what completes the page keywords of each list.
using Extra = py::object (*)(py::handle self);

// Adds __len__, __getitem__ and __iter__ to the class body `c`. `extra` is a plain function
// pointer, and null means no extra keywords. `documented` attaches the shared member docs.
void list_operations(rt::ClassBody& c, py::handle item_type, Extra extra, bool documented) {
    const rt::Builtins& b = rt::builtins();
    // The bodies read the keywords through a function known at load (no Python state in the lambda).
    c.method("__len__", {}, [extra](const rt::Args& a) {
         return count_of(a[0], extra == nullptr ? py::object() : extra(a[0]));
     }).returns(b.int_);
    c.method("__getitem__", {p("index", b.int_)}, [extra](const rt::Args& a) {
         return item_at(a[0], a[1], extra == nullptr ? py::object() : extra(a[0]));
     }).returns(rt::borrow(item_type.ptr()));
    c.method("__iter__", {}, [extra](const rt::Args& a) {
         return iterate(a[0], extra == nullptr ? py::object() : extra(a[0]));
     }).returns(ann::of("Iterator", item_type));
    // The docs are assigned after the three methods exist, since each assignment names a method
    // already added to `c`.
    if (documented) {
        docs::assign(c, "__len__", docs::member::list_len);
        docs::assign(c, "__getitem__", docs::member::list_getitem);
        docs::assign(c, "__iter__", docs::member::list_iter);
    }
}

// Picks the client request from the stored `_relation`. include_params, limit and offset come from
// the caller, while the workspace, filter and privileged flag come from the instance.
py::object entity_list_resolve(py::handle self, py::handle include_params, py::handle limit, py::handle offset) {
    // Each keyword name list pairs by position with the value list passed to call_method below.
    // The root and type lists differ only in their second name.
    py::handle root_names =
        rt::keywords<"workspace_id", "entity_type_names", "include_params", "privileged", "limit", "offset">();
    py::handle type_names =
        rt::keywords<"workspace_id", "entity_type_id", "include_params", "privileged", "limit", "offset">();
    py::object api = rt::getattr(self, "_api");
    py::object workspace_id = rt::getattr(self, "_workspace_id");
    py::object relation = rt::getattr(self, "_relation");
    py::object type_filter = rt::getattr(self, "_entity_type_names");
    py::object privileged = rt::getattr(self, "_privileged");

    py::object page;
    // Children and siblings share one request shape and differ only in the client method they
    // call.
    bool children = rt::equal(relation, "children"_n);
    if (children || rt::equal(relation, "siblings"_n)) {
        const char* reader = children ? "_request_children_entities" : "_request_sibling_entities";
        // `_origin` is the entity the relation starts from. __init__ guarantees it is not None for
        // these two relations.
        py::object origin_id = rt::getattr(rt::getattr(self, "_origin"), "id");
        page = rt::call_method(api, rt::interned(reader), {},
                               rt::keywords<"workspace_id", "entity_id", "entity_type_names", "include_params",
                                            "privileged", "limit", "offset">(),
                               {workspace_id, origin_id, type_filter, include_params, privileged, limit, offset});
    } else if (rt::equal(relation, "root"_n)) {
        page = rt::call_method(api, "_request_root_entities"_n, {}, root_names,
                               {workspace_id, type_filter, include_params, privileged, limit, offset});
    } else if (rt::equal(relation, "types"_n)) {
        // For "types", only the first name of the filter is used. Its id is fetched first, so each
        // page of this relation costs two requests.
        py::object type_id = rt::call_method(api, "_request_entity_type_id"_n,
                                             {workspace_id, rt::item(type_filter, py::int_(0))});
        page = rt::call_method(api, "_request_entities_by_type"_n, {}, type_names,
                               {workspace_id, type_id, include_params, privileged, limit, offset});
    } else {
        // Relation values other than the four handled are not rejected by __init__; they fail here
        // on the first read.
        rt::raise(PyExc_NotImplementedError);
    }

    // The client's page is (count, resolved items). Each item is turned into an Entity bound to
    // the list's workspace id, and the count is passed on unchanged.
    py::object count = rt::item(page, py::int_(0));
    py::list entities;
    py::handle entity_cls = state().Entity;
    for (py::handle resolved : rt::item(page, py::int_(1)))
        entities.append(records::entity_from_resolved(entity_cls, resolved, workspace_id));
    return py::make_tuple(count, entities);
}

}  // namespace

// Reads state().Entity, EntityRevision, EntityType and Workspace while building the classes, so
// those classes have to be defined before this runs. The new classes are stored back into state.
void define_lists(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object entity = state().Entity;
    state().EntityList = rt::def_class(m, "EntityList", {}, docs::cls::EntityList, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {p("api", ref("_API")), p("workspace_id", b.int_), p("relation", b.str).as_str(),
                  p("origin", ann::of("Optional", entity)),
                  p("entity_type_names", ann::of("Optional", ann::of("List", b.str))),
                  p("include_params", b.bool_), kw("privileged", b.bool_, False())},
                 [](const rt::Args& a) {
                     // a[7] is the keyword-only `privileged`, which defaults to False.
                     py::handle self = a[0], api = a[1], workspace_id = a[2], relation = a[3], origin = a[4],
                                entity_type_names = a[5], include_params = a[6], privileged = a[7];
                     bool types = rt::equal(relation, "types"_n);
                     bool without_origin = rt::equal(relation, "root"_n) || types;
                     // origin must be None exactly when relation is "root" or "types". For
                     // example, "children" with origin None raises, and so does "root" with an
                     // origin.
                     if (origin.is_none() != without_origin)
                         rt::raise(PyExc_TypeError,
                                   "Invalid combination: origin is None if and only if relation == 'root' | 'types'");
                     // "types" needs a truthy name list because `_resolve` reads its first
                     // element. Both None and [] raise here.
                     if (types && !rt::truthy(entity_type_names))
                         rt::raise(PyExc_TypeError,
                                   "Invalid combination: entity_type_names must be set if relation == 'types'");
                     // The underscore attributes set here are the ones `_resolve` and the
                     // operations read back later.
                     rt::setattr(self, "_api", api);
                     rt::setattr(self, "_workspace_id", workspace_id);
                     rt::setattr(self, "_relation", relation);
                     rt::setattr(self, "_origin", origin);
                     rt::setattr(self, "_include_params", include_params);
                     rt::setattr(self, "_entity_type_names", entity_type_names);
                     rt::setattr(self, "_privileged", privileged);
                     return py::none();
                 });
        // The count is asked without the parameters; records as the list was made.
        c.method("__len__", {}, [](const rt::Args& a) { return count_of(a[0], include_params(Py_False)); })
            .returns(b.int_);
        c.method("__getitem__", {p("index", b.int_)}, [](const rt::Args& a) {
             // Records are fetched with the include_params value stored by __init__, read again at
             // each call.
             return item_at(a[0], a[1], include_params(rt::getattr(a[0], "_include_params")));
         }).returns(entity);
        c.method("__iter__", {}, [](const rt::Args& a) {
             return iterate(a[0], include_params(rt::getattr(a[0], "_include_params")));
         }).returns(ann::of("Iterator", entity));
        // The arguments are keyword-only, matching how item_at, count_of and memo::pages call
        // `_resolve`.
        c.method("_resolve", {kw("include_params", b.bool_), kw("limit", b.int_), kw("offset", b.int_)},
                 [](const rt::Args& a) { return entity_list_resolve(a[0], a[1], a[2], a[3]); })
            .returns(ann::of("Tuple", {b.int_, ann::of("List", entity)}));
    });

    py::object revision = state().EntityRevision;
    state().EntityRevisionList =
        rt::def_class(m, "EntityRevisionList", {}, docs::cls::EntityRevisionList, [&](rt::ClassBody& c) {
            // Revisions are listed for one entity; the workspace id is not stored but read from
            // that entity when each request is made.
            c.method("__init__", {p("api", ref("_API")), p("entity", entity), kw("privileged", b.bool_, False())},
                     [](const rt::Args& a) {
                         py::handle self = a[0], api = a[1], listed_entity = a[2], privileged = a[3];
                         rt::setattr(self, "_api", api);
                         rt::setattr(self, "_entity", listed_entity);
                         rt::setattr(self, "_privileged", privileged);
                         return py::none();
                     });
            // The count is asked without the parameter types, records with them.
            c.method("__len__", {}, [](const rt::Args& a) { return count_of(a[0], include_params(Py_False)); })
                .returns(b.int_)
                .doc(docs::member::list_len);
            // Single records and iteration always ask for the parameter types.
            c.method("__getitem__", {p("index", b.int_)},
                     [](const rt::Args& a) { return item_at(a[0], a[1], include_params(Py_True)); })
                .returns(revision)
                .doc(docs::member::list_getitem);
            c.method("__iter__", {}, [](const rt::Args& a) { return iterate(a[0], include_params(Py_True)); })
                .returns(ann::of("Iterator", revision))
                .doc(docs::member::list_iter);
            // The **kwargs slot lets the include_params key from the operations reach this method.
            c.method(
                 "_resolve", {kw("limit", b.int_), kw("offset", b.int_), rt::varkw("kwargs").annot(ann::typing("Any"))},
                 [](const rt::Args& a) {
                     py::handle names =
                         rt::keywords<"workspace_id", "entity_id", "include_params", "privileged", "limit", "offset">();
                     py::handle self = a[0], limit = a[1], offset = a[2], extra = a[3];
                     py::object listed_entity = rt::getattr(self, "_entity");
                     // When include_params is absent from the keywords, it defaults to True.
                     py::object include = rt::dict_get(extra, "include_params", Py_True);
                     py::object page =
                         rt::call_method(rt::getattr(self, "_api"), "_request_entity_revisions"_n, {}, names,
                                         {rt::getattr(listed_entity, "_workspace_id"), rt::getattr(listed_entity, "id"),
                                          include, rt::getattr(self, "_privileged"), limit, offset});
                     // A new 2-tuple is built from elements 0 and 1 of the client's reply,
                     // dropping any further elements.
                     return py::object(py::make_tuple(rt::item(page, py::int_(0)), rt::item(page, py::int_(1))));
                 })
                .returns(ann::of("Tuple", {b.int_, ann::of("List", revision)}));
        });

    py::object entity_type = state().EntityType;
    // Passing nullptr as the extra function means each request carries only limit and offset.
    state().EntityTypeList = rt::def_class(m, "EntityTypeList", {}, docs::cls::EntityTypeList, [&](rt::ClassBody& c) {
        c.method("__init__", {p("api", ref("_API")), p("workspace_id", b.int_)}, [](const rt::Args& a) {
            py::handle self = a[0], api = a[1], workspace_id = a[2];
            rt::setattr(self, "_api", api);
            rt::setattr(self, "_workspace_id", workspace_id);
            return py::none();
        });
        list_operations(c, entity_type, nullptr, true);
        // The client's reply is returned as it is, so it must already have the (count, records)
        // shape.
        c.method("_resolve", {kw("limit", b.int_), kw("offset", b.int_)}, [](const rt::Args& a) {
             py::handle self = a[0], limit = a[1], offset = a[2];
             return rt::call_method(rt::getattr(self, "_api"), "_request_entity_types"_n, {},
                                    rt::keywords<"workspace_id", "limit", "offset">(),
                                    {rt::getattr(self, "_workspace_id"), limit, offset});
         }).returns(ann::of("Tuple", {b.int_, ann::of("List", entity_type)}));
    });

    py::object workspace = state().Workspace;
    state().WorkspaceList = rt::def_class(m, "WorkspaceList", {}, docs::cls::WorkspaceList, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {p("api", ref("_API")), p("app_name", b.str, py::none()).as_str(),
                  p("include_archived", b.bool_, False())},
                 [](const rt::Args& a) {
                     py::handle self = a[0], api = a[1], app_name = a[2], include_archived = a[3];
                     rt::setattr(self, "_api", api);
                     // Both filters are always present in the stored dict, with None or False when
                     // they were not given.
                     py::dict filters;
                     filters["app_name"_n] = app_name;
                     filters["include_archived"_n] = include_archived;
                     rt::setattr(self, "_filters", filters);
                     return py::none();
                 });
        // The lambda captures nothing, so it converts to the Extra function pointer. The stored
        // `_filters` dict is merged into the page keywords of every request.
        list_operations(c, workspace, [](py::handle self) { return rt::getattr(self, "_filters"); }, true);
        c.method("_resolve",
                 {kw("limit", b.int_), kw("offset", b.int_), rt::varkw("kwargs").annot(ann::typing("Any"))},
                 [](const rt::Args& a) {
                     py::handle self = a[0], limit = a[1], offset = a[2], extra = a[3];
                     // Missing filter keys fall back to include_archived False and app_name None.
                     return rt::call_method(rt::getattr(self, "_api"), "_request_workspaces"_n, {},
                                            rt::keywords<"limit", "offset", "include_archived", "app_name">(),
                                            {limit, offset, rt::dict_get(extra, "include_archived", Py_False),
                                             rt::dict_get(extra, "app_name", Py_None)});
                 })
            .returns(ann::of("Tuple", {b.int_, ann::of("List", workspace)}));
    });
}

}  // namespace brivet::tollan
