// _ResolvedEntity, EntityRevision and the lazy Entity handle: construction,
// text forms, and the handle's operations, which resolve its chain through
// the client's readers or forward to the client.
#include "record_definitions.hpp"

namespace brivet::tollan {

namespace {

// The call goes through the _resolve method rather than resolve_chain directly, so a subclass that
// overrides _resolve is used by every property.
py::object resolve(py::handle self, bool include_params) {
    return rt::call_method(self, "_resolve"_n, {}, rt::keywords<"include_params">(),
                           {include_params ? Py_True : Py_False});
}

// The privileged flag of the last step of the handle's chain.
py::object last_flag(py::handle self) {
    py::object last = rt::item(rt::getattr(self, "_operations"), py::int_(-1));
    return rt::item(last, py::int_(1));
}

py::object workspace_of(py::handle self) { return rt::getattr(self, "_workspace_id"); }

// The resolved record of the handle: the one it holds when it suffices, else
// its chain walked through the client's readers (origin, then parents).
py::object resolve_chain(py::handle self, py::handle include_params) {

    py::object held = rt::getattr(self, "_resolved");
    // The held record is enough unless parameters are asked for and it was saved without them. A
    // record held with no params is therefore fetched again when include_params is true.
    if (!held.is_none() && (!rt::truthy(include_params) || !rt::getattr(held, "_last_saved_params").is_none()))
        return held;

    py::object api = rt::getattr(self, "_api");
    py::object workspace_id = workspace_of(self);
    py::object current_id = rt::getattr(self, "_origin_id");
    // The chain is copied into a list so the walk indexes a fixed sequence, whatever sequence type
    // the handle holds.
    py::list operations = rt::steal(PySequence_List(rt::getattr(self, "_operations").ptr()));
    Py_ssize_t steps = PyList_GET_SIZE(operations.ptr());
    py::object result = py::none();
    for (Py_ssize_t i = 0; i < steps; ++i) {
        py::object step = rt::item(operations, py::int_(i));
        py::object relation = rt::item(step, py::int_(0));
        py::object privileged = rt::item(step, py::int_(1));
        if (rt::equal(relation, "origin"_n)) {
            // The origin step makes a request only when it is the whole chain. In a longer chain
            // it just supplies the starting id, and the parent steps make the requests. Example:
            // [("origin", False), ("parent", True)] makes exactly one call,
            // _request_parent_entity(entity_id=origin_id, include_params=include_params,
            // privileged=True).
            if (steps == 1)
                result = rt::call_method(api, "_request_entity"_n, {},
                                         rt::keywords<"workspace_id", "entity_id", "include_params", "privileged">(),
                                         {workspace_id, current_id, include_params, privileged});
        } else if (rt::equal(relation, "parent"_n)) {
            // Only the final parent request carries include_params. The requests in between ask
            // without parameters, since only their id is used.
            bool last = i == steps - 1;
            result =
                rt::call_method(api, "_request_parent_entity"_n, {},
                                rt::keywords<"workspace_id", "entity_id", "include_params", "privileged">(),
                                {workspace_id, current_id, last ? include_params : py::handle(Py_False), privileged});
            // Each parent's id becomes the entity_id of the next step.
            current_id = rt::getattr(result, "id");
        } else {
            // Any relation other than origin and parent is refused.
            rt::raise(PyExc_NotImplementedError);
        }
    }
    // The result is cached on the handle, so later property reads reuse it. An empty chain stores
    // and returns None.
    rt::setattr(self, "_resolved", result);
    return result;
}

// Reads only what the handle already holds and never resolves, so repr makes no request. A
// resolved record gives id and name, a bare origin chain gives its id, and a longer unresolved
// chain gives empty parentheses.
py::object entity_repr(py::handle self) {
    py::str cls = rt::type_name(self);
    py::object resolved = rt::getattr(self, "_resolved");
    if (!resolved.is_none()) {
        py::str id = rt::format(rt::getattr(resolved, "id"));
        py::str name = rt::format(rt::getattr(resolved, "name"));
        return rt::format_text("%U(id=%U, name=%U)", cls.ptr(), id.ptr(), name.ptr());
    }
    if (rt::length(rt::getattr(self, "_operations")) == 1) {
        py::str id = rt::format(rt::getattr(self, "_origin_id"));
        return rt::format_text("%U(id=%U)", cls.ptr(), id.ptr());
    }
    return rt::format_text("%U()", cls.ptr());
}

// Entity(api, workspace_id, origin_id, operations + [("parent", privileged)]):
// a new chain, the handle's own is never changed.
py::object parent_handle(py::handle self, py::handle privileged) {
    py::list operations = rt::steal(PySequence_List(rt::getattr(self, "_operations").ptr()));
    // The new step carries the caller's privileged flag. Nothing is requested until a property of
    // the new handle is read.
    operations.append(py::make_tuple("parent"_n, privileged));
    return rt::call(state().Entity, {rt::getattr(self, "_api"), workspace_of(self), rt::getattr(self, "_origin_id"),
                                     operations});
}

py::object related(py::handle self, const char* relation, py::handle include_params, py::handle entity_type_names,
                   py::handle privileged) {
    // The handle itself, not its id, is passed as origin, so the listing refers to this handle's
    // chain.
    return rt::call(state().EntityList, {},
                    rt::keywords<"api", "workspace_id", "relation", "origin", "entity_type_names", "include_params",
                                 "privileged">(),
                    {rt::getattr(self, "_api"), workspace_of(self), rt::interned(relation), self, entity_type_names,
                     include_params, privileged});
}

// The operations forwarded to the client: the handle's id (which may resolve
// a longer chain) first, then one client call addressed to the handle's own
// workspace.
py::object forward(py::handle self, const char* operation, py::handle privileged, py::handle argument = {}) {
    py::object id = rt::getattr(self, "id");
    py::object workspace = workspace_of(self);
    py::object api = rt::getattr(self, "_api");
    py::handle method_name = rt::interned(operation);
    // A given argument becomes the second positional argument after the id. For example,
    // set_params ends up calling api.set_entity_params(id, params, privileged=...,
    // workspace_id=...).
    if (argument)
        return rt::call_method(api, method_name, {id, argument}, rt::keywords<"privileged", "workspace_id">(),
                               {privileged, workspace});
    return rt::call_method(api, method_name, {id}, rt::keywords<"privileged", "workspace_id">(),
                           {privileged, workspace});
}

py::object create_child(py::handle self, py::handle entity_type_name, py::handle name, py::handle params,
                        py::handle privileged, py::handle extra) {
    py::object id = rt::getattr(self, "id");
    // The extra keywords are copied, so adding keys below leaves the caller's kwargs mapping
    // unchanged.
    py::dict keywords = rt::steal(PyDict_Copy(extra.ptr()));
    keywords["params"_n] = params;
    keywords["privileged"_n] = privileged;
    // The caller's workspace_id, when given, goes on unchanged; else the handle's own.
    if (rt::dict_get(keywords, "workspace_id"_n, Py_None).is_none()) keywords["workspace_id"_n] = workspace_of(self);
    py::object method = rt::getattr(rt::getattr(self, "_api"), "create_child_entity");
    // The client method is called as create_child_entity(id, entity_type_name, name, **keywords).
    return rt::steal(PyObject_Call(method.ptr(), py::make_tuple(id, entity_type_name, name).ptr(), keywords.ptr()));
}

py::object compute(py::handle self, py::handle method_name, py::handle params, py::handle timeout) {
    py::object id = rt::getattr(self, "id");
    py::object workspace = workspace_of(self);
    py::object result = rt::call_method(rt::getattr(self, "_api"), "entity_compute"_n, {},
                                        rt::keywords<"workspace_id", "entity_id", "method_name", "params", "timeout">(),
                                        {workspace, id, method_name, params, timeout});
    // The client's reply is checked against dict before it is returned.
    check_result(result, &PyDict_Type);
    return result;
}

}  // namespace

void define_resolved_and_revision(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object munch = rt::global("Munch"_n);
    state().ResolvedEntity = rt::def_class(m, "_ResolvedEntity", {}, docs::cls::ResolvedEntity, [&](rt::ClassBody& c) {
        // The function object is kept so blank_instance can tell whether a class's __init__ is
        // still this one. The builders' fast path depends on this.
        state().resolved_entity_init =
            c.method("__init__",
                     {p("api", ref("_API")), p("name", b.str).as_str(), p("id_", b.int_),
                      p("entity_type", state().EntityType), p("params", munch, none()), p("summary", munch, none())},
                     [](const rt::Args& a) {
                         // a[0] is self, and the six parameters follow in declaration order, which
                         // matches fill_resolved_entity's parameter order.
                         records::fill_resolved_entity(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
                         return py::none();
                     })
                .function();
        c.method("__repr__", {}, [](const rt::Args& a) {
             py::str id = rt::format(rt::getattr(a[0], "id"));
             // Always prints Entity(...) whatever the actual class is. EntityRevision's repr, by
             // contrast, uses the class name.
             return py::object(rt::format_text("Entity(id=%U)", id.ptr()));
         }).returns(b.str);
        c.class_method("from_json",
                       {p("api", ref("_API")), p("workspace_id", b.int_), p("response_json", b.dict)},
                       [](const rt::Args& a) { return records::resolved_entity(a[0], a[1], a[2], a[3]); })
            .returns(ref("_ResolvedEntity"));
        c.property("last_saved_params", [](const rt::Args& a) {
            py::object params = rt::getattr(a[0], "_last_saved_params");
            // None stands for absent, which from_json stores for empty or missing properties.
            // Raising AttributeError makes hasattr report False for such a record.
            if (params.is_none())
                rt::raise(PyExc_AttributeError,
                          "`params` are not present because the entity type has no parametrization, or "
                          "`include_params` is not set to `True`");
            return params;
        }).returns(munch);
        c.property("last_saved_summary", [](const rt::Args& a) {
            py::object summary = rt::getattr(a[0], "_last_saved_summary");
            // As with parameters, a stored None surfaces as AttributeError.
            if (summary.is_none()) rt::raise(PyExc_AttributeError, "`last_saved_summary` is not present");
            return summary;
        }).returns(munch);
    });

    state().EntityRevision = rt::def_class(m, "EntityRevision", {}, docs::cls::EntityType, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {p("api", ref("_API")), p("id_", b.int_), p("params", munch),
                  p("created_date", rt::getattr(rt::global("datetime"_n), "datetime"))},
                 [](const rt::Args& a) {
                     py::handle self = a[0];
                     rt::setattr(self, "_api", a[1]);
                     rt::setattr(self, "id", a[2]);
                     // params are stored exactly as revision() passes them, whether decoded or
                     // not.
                     rt::setattr(self, "params", a[3]);
                     rt::setattr(self, "created_date", a[4]);
                     return py::none();
                 });
        c.method("__repr__", {}, [](const rt::Args& a) {
             py::str cls = rt::type_name(a[0]);
             py::str created = rt::format(rt::getattr(a[0], "created_date"));
             return py::object(rt::format_text("%U(created_date=%U)", cls.ptr(), created.ptr()));
         }).returns(b.str);
        c.class_method("_from_json",
                       {p("api", ref("_API")), p("workspace_id", b.int_), p("response_json", b.dict)},
                       [](const rt::Args& a) { return records::revision(a[0], a[1], a[2], a[3]); })
            .returns(ref("EntityRevision"));
    });
}

void define_entity(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object munch = rt::global("Munch"_n);
    py::object params_type = ann::of("Union", {b.dict, munch});
    py::object names_type = ann::of("List", b.str);
    state().Entity = rt::def_class(m, "Entity", {}, docs::cls::Entity, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {p("api", ref("_API")), p("workspace_id", b.int_), p("origin_id", b.int_),
                  p("operations", ann::of("List", ann::of("Tuple", {b.str, b.bool_}))),
                  p("resolved", state().ResolvedEntity, none())},
                 [](const rt::Args& a) {
                     py::handle self = a[0], api = a[1], workspace_id = a[2], origin_id = a[3], operations = a[4],
                                resolved = a[5];
                     // This is an exact int check, so a bool or any int subclass is refused; for
                     // example, origin_id=True raises TypeError.
                     if (!PyLong_CheckExact(origin_id.ptr()))
                         rt::raise(PyExc_TypeError,
                                   rt::format_text("Incorrect entity id '%S' (must be integer)", origin_id.ptr()));
                     rt::setattr(self, "_api", api);
                     rt::setattr(self, "_workspace_id", workspace_id);
                     rt::setattr(self, "_origin_id", origin_id);
                     // The operations sequence is stored as given, not copied. resolve_chain and
                     // parent() copy it before use.
                     rt::setattr(self, "_operations", operations);
                     // A record given here is returned by _resolve without a request, unless
                     // parameters are asked for and the record has none.
                     rt::setattr(self, "_resolved", resolved);
                     return py::none();
                 });
        c.method("__repr__", {}, [](const rt::Args& a) { return entity_repr(a[0]); }).returns(b.str);
        c.class_method("_from_resolved", {p("resolved", state().ResolvedEntity), kw("workspace_id", b.int_)},
                       [](const rt::Args& a) { return records::entity_from_resolved(a[0], a[1], a[2]); })
            .returns(ref("Entity"));
        c.property("name", [](const rt::Args& a) {
            // name and entity_type resolve without parameters, so reading them never asks for the
            // parameters.
            py::object name = rt::getattr(resolve(a[0], false), "name");
            check_result(name, &PyUnicode_Type);
            return name;
        }).returns(b.str);
        c.property("entity_type", [](const rt::Args& a) {
             return rt::getattr(resolve(a[0], false), "entity_type");
         }).returns(state().EntityType);
        c.property("id", [](const rt::Args& a) {
            py::handle self = a[0];
            // A bare origin chain already knows its id. Longer chains must resolve to find it.
            if (rt::length(rt::getattr(self, "_operations")) == 1) return rt::getattr(self, "_origin_id");
            return rt::getattr(resolve(self, false), "id");
        }).returns(b.int_);
        c.property("last_saved_params", [](const rt::Args& a) {
             // This is the only property that resolves with include_params true. If the cached
             // record lacks params, this read fetches again.
             return rt::getattr(resolve(a[0], true), "last_saved_params");
         }).returns(munch);
        c.property("last_saved_summary", [](const rt::Args& a) {
             // Resolves without parameters. The record's own property raises AttributeError when
             // no summary was saved.
             return rt::getattr(resolve(a[0], false), "last_saved_summary");
         }).returns(munch);
        c.method("parent", {kw("privileged", b.bool_, False())},
                 [](const rt::Args& a) { return parent_handle(a[0], a[1]); })
            .returns(ref("Entity"));
        docs::compose(c, "parent", docs::lead::entity_parent);
        c.method("children",
                 {kw("include_params", b.bool_, True()), kw("entity_type_names", names_type, none()),
                  kw("privileged", b.bool_, False())},
                 [](const rt::Args& a) { return related(a[0], "children", a[1], a[2], a[3]); })
            .returns(ref("EntityList"));
        docs::compose(c, "children", docs::lead::entity_children);
        c.method("siblings",
                 {kw("include_params", b.bool_, True()), kw("entity_type_names", names_type, none()),
                  kw("privileged", b.bool_, False())},
                 [](const rt::Args& a) { return related(a[0], "siblings", a[1], a[2], a[3]); })
            .returns(ref("EntityList"));
        docs::compose(c, "siblings", docs::lead::entity_siblings);
        // get_file takes no privileged argument; the flag of the chain's last step is used
        // instead.
        c.method("get_file", {}, [](const rt::Args& a) { return forward(a[0], "get_entity_file", last_flag(a[0])); })
            .returns(rt::global("File"_n))
            .doc(docs::member::handle_get_file);
        c.method("create_child",
                 {p("entity_type_name", b.str).as_str(), p("name", b.str).as_str(),
                  kw("params", params_type, none()), kw("privileged", b.bool_, False()),
                  rt::varkw("kwargs").annot(ann::typing("Any"))},
                 [](const rt::Args& a) { return create_child(a[0], a[1], a[2], a[3], a[4], a[5]); })
            .returns(ref("Entity"));
        docs::compose(c, "create_child", docs::lead::entity_create_child);
        c.method("revisions", {}, [](const rt::Args& a) {
             py::handle self = a[0];
             // The revision list receives the handle, not its id, together with the last step's
             // privileged flag.
             return rt::call(state().EntityRevisionList, {rt::getattr(self, "_api"), self},
                             rt::keywords<"privileged">(), {last_flag(self)});
         })
            .returns(ref("EntityRevisionList"))
            .doc(docs::member::handle_revisions);
        c.method("delete", {kw("privileged", b.bool_, False())},
                 [](const rt::Args& a) { return forward(a[0], "delete_entity", a[1]); })
            .returns(none());
        docs::compose(c, "delete", docs::lead::entity_delete);
        c.method("set_params", {p("params", params_type), kw("privileged", b.bool_, False())},
                 [](const rt::Args& a) { return forward(a[0], "set_entity_params", a[2], a[1]); })
            .returns(ref("Entity"));
        docs::compose(c, "set_params", docs::lead::entity_set_params);
        c.method("rename", {p("name", b.str).as_str(), kw("privileged", b.bool_, False())},
                 [](const rt::Args& a) { return forward(a[0], "rename_entity", a[2], a[1]); })
            .returns(ref("Entity"));
        docs::compose(c, "rename", docs::lead::entity_rename);
        c.method("_resolve", {kw("include_params", b.bool_)},
                 [](const rt::Args& a) { return resolve_chain(a[0], a[1]); })
            .returns(state().ResolvedEntity);
        c.method("compute",
                 {p("method_name", b.str).as_str(), kw("params", params_type), kw("timeout", b.int_, none())},
                 [](const rt::Args& a) { return compute(a[0], a[1], a[2], a[3]); })
            .returns(b.dict)
            .doc(docs::member::handle_compute);
    });
}

}  // namespace brivet::tollan
