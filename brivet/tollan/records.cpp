// The class statements of the records and lazy lists, in load order: names,
// docstrings, members with their parameters, annotations and decorators.
#include "annotations.hpp"
#include "bodies.hpp"
#include "declare.hpp"
#include "docs.hpp"

namespace brivet::tollan {

using ann::kw;
using ann::p;
using ann::ref;

namespace {

// Factories for default values; each call returns a new reference to the singleton.
py::object none() { return py::none(); }
py::object False() { return py::bool_(false); }
py::object True() { return py::bool_(true); }

// The five plain records differ only in their fields; the text fields are checked.
void declare_user(rt::Module& m) {
    // The class object is kept in state().User. Every __init__ parameter except api is
    // keyword-only, and **_kwargs takes any further keywords.
    state().User = rt::def_class(m, "User", {}, docs::cls::User, [](rt::ClassBody& c) {
        c.method("__init__",
                 {p("api", ref("_API")), kw("id_", ann::int_()), kw("first_name", ann::str()).as_str(),
                  kw("last_name", ann::str()).as_str(), kw("email", ann::str()).as_str(),
                  kw("job_title", ann::str()).as_str(), rt::varkw("_kwargs").annot(ann::typing("Any"))},
                 body::user_init)
            .returns(none());
        // _from_json is a class method taking the API and a reply dict. Its return is named
        // through ref because User does not exist yet while this body runs.
        c.class_method("_from_json", {p("api", ref("_API")), p("response_json", ann::dict())}, body::user_from_json)
            .returns(ref("User"));
        // Unlike the other records, __eq__ annotates other as Any rather than as object.
        c.method("__eq__", {p("other", ann::typing("Any"))}, body::user_eq).returns(ann::bool_());
        // full_name has no setter, docstring or return annotation.
        c.property("full_name", body::user_full_name);
    });
}

// __init__(api, id_, <text fields>, **_kwargs), _from_json, __repr__, __eq__.
void declare_versioned(rt::Module& m, const char* name, std::initializer_list<const char*> fields, body::Body init,
                       body::Body from_json, body::Body repr, body::Body eq, py::object& slot) {
    // An owned copy of the name, used for the return annotation inside the class body.
    std::string class_name(name);
    // Positional parameters follow the field list in order: Label gets (api, id_, name,
    // description, color, **_kwargs).
    rt::Params params{p("api", ref("_API")), p("id_", ann::int_())};
    for (const char* field : fields) params.push_back(p(field, ann::str()).as_str());
    params.push_back(rt::varkw("_kwargs").annot(ann::typing("Any")));
    // slot is the state member the caller passes and is written through the reference. All three
    // classes made here share the versioned_record docstring.
    slot = rt::def_class(m, name, {}, docs::cls::versioned_record, [&](rt::ClassBody& c) {
        c.method("__init__", params, init).returns(none());
        c.class_method("_from_json", {p("api", ref("_API")), p("response_json", ann::dict())}, from_json)
            .returns(ref(class_name.c_str()));
        c.method("__repr__", {}, repr).returns(ann::str());
        // other is annotated as object.
        c.method("__eq__", {p("other", ann::type(&PyBaseObject_Type))}, eq).returns(ann::bool_());
    });
}

void declare_file_resources(rt::Module& m) {
    // FileResource takes its two ids positionally, and api defaults to None; each property carries
    // its own docstring.
    state().FileResource = rt::def_class(m, "FileResource", {}, docs::cls::FileResource, [](rt::ClassBody& c) {
        c.method("__init__",
                 {p("workspace_id", ann::int_()), p("source_id", ann::int_()), p("api", ref("_API"), none())},
                 body::file_resource_init);
        c.property("file", body::file_resource_file, nullptr, docs::member::file_resource_file);
        c.property("filename", body::file_resource_filename, nullptr, docs::member::file_resource_filename);
    });
    // The properties get their return annotations on each getter's __annotations__ once the class
    // exists: file returns the module's File class and filename returns str.
    for (const char* prop : {"file", "filename"}) {
        py::object fget = state().FileResource.attr(prop).attr("fget");
        fget.attr("__annotations__")["return"] = std::string(prop) == "file" ? global("File") : ann::str();
    }

    // _FileResource has no class docstring and takes only keyword arguments; entity_id is
    // annotated Optional[int].
    state().FileResourceRecord = rt::def_class(m, "_FileResource", {}, nullptr, [](rt::ClassBody& c) {
        c.method("__init__",
                 {kw("source_id", ann::int_()), kw("scope", ann::str()).as_str(),
                  kw("entity_id", ann::of("Optional", ann::int_())), kw("filename", ann::str()).as_str()},
                 body::file_record_init)
            .doc(docs::member::file_record_init);
        // Its _from_json takes a source_id where the other records take the API.
        c.class_method("_from_json", {p("source_id", ann::int_()), p("response_json", ann::dict())},
                       body::file_record_from_json)
            .returns(ref("_FileResource"));
    });
}

void declare_entity_type(rt::Module& m) {
    // The __init__ function itself is kept in state().entity_type_init as well as the class.
    state().EntityType = rt::def_class(m, "EntityType", {}, docs::cls::EntityType, [](rt::ClassBody& c) {
        state().entity_type_init =
            c.method("__init__",
                     {p("api", ref("_API")), p("id_", ann::int_()), p("class_name", ann::str()).as_str(),
                      rt::varkw("_kwargs").annot(ann::typing("Any"))},
                     body::entity_type_init)
                .function();
        c.class_method("_from_json", {p("api", ref("_API")), p("response_json", ann::dict())},
                       body::entity_type_from_json)
            .returns(ref("EntityType"));
        c.method("__repr__", {}, body::entity_type_repr).returns(ann::str());
        c.method("__eq__", {p("other", ann::type(&PyBaseObject_Type))}, body::entity_type_eq).returns(ann::bool_());
    });
}

void declare_resolved_and_revision(rt::Module& m) {
    // Munch is read as the module's own import bound it, so import_munch_quietly must have run
    // first.
    py::object munch = global("Munch");
    // Published as _ResolvedEntity. entity_type is annotated with the EntityType class object, so
    // declare_entity_type must run first; params and summary default to None.
    state().ResolvedEntity = rt::def_class(m, "_ResolvedEntity", {}, docs::cls::ResolvedEntity, [&](rt::ClassBody& c) {
        // This __init__ function is also kept in state.
        state().resolved_entity_init =
            c.method("__init__",
                     {p("api", ref("_API")), p("name", ann::str()).as_str(), p("id_", ann::int_()),
                      p("entity_type", state().EntityType), p("params", munch, none()), p("summary", munch, none())},
                     body::resolved_init)
                .function();
        c.method("__repr__", {}, body::resolved_repr).returns(ann::str());
        // This factory is named from_json, without the leading underscore the other records use,
        // and also takes a workspace id.
        c.class_method("from_json",
                       {p("api", ref("_API")), p("workspace_id", ann::int_()), p("response_json", ann::dict())},
                       body::resolved_from_json)
            .returns(ref("_ResolvedEntity"));
        c.property("last_saved_params", body::resolved_last_saved_params);
        c.property("last_saved_summary", body::resolved_last_saved_summary);
    });
    // Both read-only properties are annotated as returning Munch.
    for (const char* prop : {"last_saved_params", "last_saved_summary"})
        state().ResolvedEntity.attr(prop).attr("fget").attr("__annotations__")["return"] = munch;

    // created_date is annotated with datetime.datetime from the module's datetime import; only
    // __repr__ and _from_json follow __init__.
    state().EntityRevision = rt::def_class(m, "EntityRevision", {}, docs::cls::EntityType, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {p("api", ref("_API")), p("id_", ann::int_()), p("params", munch),
                  p("created_date", global("datetime").attr("datetime"))},
                 body::revision_init);
        c.method("__repr__", {}, body::revision_repr).returns(ann::str());
        c.class_method("_from_json",
                       {p("api", ref("_API")), p("workspace_id", ann::int_()), p("response_json", ann::dict())},
                       body::revision_from_json)
            .returns(ref("EntityRevision"));
    });
}

void declare_entity(rt::Module& m) {
    py::object munch = global("Munch");
    // Parameter type shared by create_child and set_params: a dict or a Munch.
    py::object params_type = ann::of("Union", {ann::dict(), munch});
    py::object names_type = ann::of("List", ann::str());
    // Classes created earlier, such as _ResolvedEntity and EntityType, are passed as objects,
    // while Entity itself and the list classes declared later are named through ref.
    state().Entity = rt::def_class(m, "Entity", {}, docs::cls::Entity, [&](rt::ClassBody& c) {
        // operations is annotated as a list of (str, bool) pairs, and resolved defaults to None.
        c.method("__init__",
                 {p("api", ref("_API")), p("workspace_id", ann::int_()), p("origin_id", ann::int_()),
                  p("operations", ann::of("List", ann::of("Tuple", {ann::str(), ann::bool_()}))),
                  p("resolved", state().ResolvedEntity, none())},
                 body::entity_init);
        c.method("__repr__", {}, body::entity_repr).returns(ann::str());
        // _from_resolved takes a resolved record positionally and workspace_id by keyword only.
        c.class_method("_from_resolved", {p("resolved", state().ResolvedEntity), kw("workspace_id", ann::int_())},
                       body::entity_from_resolved)
            .returns(ref("Entity"));
        c.property("name", body::entity_name);
        c.property("entity_type", body::entity_entity_type);
        c.property("id", body::entity_id);
        c.property("last_saved_params", body::entity_last_saved_params);
        c.property("last_saved_summary", body::entity_last_saved_summary);
        // Each method with a privileged flag defaults it to False and gets its docstring from
        // docs::compose right after being added.
        c.method("parent", {kw("privileged", ann::bool_(), False())}, body::entity_parent).returns(ref("Entity"));
        docs::compose(c, "parent", docs::lead::entity_parent);
        // children and siblings share one signature: include_params defaults to True,
        // entity_type_names to None and privileged to False.
        c.method("children",
                 {kw("include_params", ann::bool_(), True()), kw("entity_type_names", names_type, none()),
                  kw("privileged", ann::bool_(), False())},
                 body::entity_children)
            .returns(ref("EntityList"));
        docs::compose(c, "children", docs::lead::entity_children);
        c.method("siblings",
                 {kw("include_params", ann::bool_(), True()), kw("entity_type_names", names_type, none()),
                  kw("privileged", ann::bool_(), False())},
                 body::entity_siblings)
            .returns(ref("EntityList"));
        docs::compose(c, "siblings", docs::lead::entity_siblings);
        // get_file, revisions and compute take their docstrings directly through .doc instead of
        // docs::compose.
        c.method("get_file", {}, body::entity_get_file).returns(global("File")).doc(docs::member::handle_get_file);
        c.method("create_child",
                 {p("entity_type_name", ann::str()).as_str(), p("name", ann::str()).as_str(),
                  kw("params", params_type, none()), kw("privileged", ann::bool_(), False()),
                  rt::varkw("kwargs").annot(ann::typing("Any"))},
                 body::entity_create_child)
            .returns(ref("Entity"));
        docs::compose(c, "create_child", docs::lead::entity_create_child);
        c.method("revisions", {}, body::entity_revisions)
            .returns(ref("EntityRevisionList"))
            .doc(docs::member::handle_revisions);
        c.method("delete", {kw("privileged", ann::bool_(), False())}, body::entity_delete).returns(none());
        docs::compose(c, "delete", docs::lead::entity_delete);
        c.method("set_params", {p("params", params_type), kw("privileged", ann::bool_(), False())},
                 body::entity_set_params)
            .returns(ref("Entity"));
        docs::compose(c, "set_params", docs::lead::entity_set_params);
        c.method("rename", {p("name", ann::str()).as_str(), kw("privileged", ann::bool_(), False())},
                 body::entity_rename)
            .returns(ref("Entity"));
        docs::compose(c, "rename", docs::lead::entity_rename);
        // _resolve requires include_params by keyword and is annotated as returning the
        // _ResolvedEntity class.
        c.method("_resolve", {kw("include_params", ann::bool_())}, body::entity_resolve)
            .returns(state().ResolvedEntity);
        // params has no default but is keyword-only, so a call must name it; timeout defaults to
        // None.
        c.method("compute",
                 {p("method_name", ann::str()).as_str(), kw("params", params_type),
                  kw("timeout", ann::int_(), none())},
                 body::entity_compute)
            .returns(ann::dict())
            .doc(docs::member::handle_compute);
    });
    // The five properties were added without return types, so their getters are annotated here
    // once the class exists.
    py::object entity = state().Entity;
    entity.attr("name").attr("fget").attr("__annotations__")["return"] = ann::str();
    entity.attr("entity_type").attr("fget").attr("__annotations__")["return"] = state().EntityType;
    entity.attr("id").attr("fget").attr("__annotations__")["return"] = ann::int_();
    entity.attr("last_saved_params").attr("fget").attr("__annotations__")["return"] = munch;
    entity.attr("last_saved_summary").attr("fget").attr("__annotations__")["return"] = munch;
}

void declare_workspace(rt::Module& m) {
    py::object munch = global("Munch");
    py::object names_type = ann::of("List", ann::str());
    py::object optional_dict = ann::of("Optional", ann::dict());
    // Workspace's __init__ takes every field positionally after api; app and app_version are
    // Optional[dict], and **kwargs takes any further keywords.
    state().Workspace = rt::def_class(m, "Workspace", {}, docs::cls::Workspace, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {p("api", ref("_API")), p("id_", ann::int_()), p("name", ann::str()).as_str(),
                  p("description", ann::str()).as_str(), p("visibility", ann::str()).as_str(),
                  p("created_at", ann::str()).as_str(), p("updated_at", ann::str()).as_str(),
                  p("is_archived", ann::bool_()), p("app", optional_dict), p("app_version", optional_dict),
                  p("labels", ann::of("List", ann::dict())), rt::varkw("kwargs").annot(ann::typing("Any"))},
                 body::workspace_init);
        c.method("__repr__", {}, body::workspace_repr).returns(ann::str());
        c.method("__eq__", {p("other", ann::type(&PyBaseObject_Type))}, body::workspace_eq).returns(ann::bool_());
        c.class_method("_from_json", {p("api", ref("_API")), p("response_json", ann::dict())},
                       body::workspace_from_json)
            .returns(ref("Workspace"));
        c.method("get_root_entities",
                 {kw("include_params", ann::bool_(), True()), kw("entity_type_names", names_type, none()),
                  kw("privileged", ann::bool_(), False())},
                 body::workspace_get_root_entities)
            .returns(ref("EntityList"));
        docs::compose(c, "get_root_entities", docs::lead::workspace_get_root_entities);
        // Unlike the other readers, privileged here is positional-or-keyword, and the return is
        // annotated with the Entity class object.
        c.method("get_entity", {p("id_", ann::int_()), p("privileged", ann::bool_(), False())},
                 body::workspace_get_entity)
            .returns(state().Entity);
        docs::compose(c, "get_entity", docs::lead::get_entity);
        c.method("get_entity_types", {}, body::workspace_get_entity_types).returns(ref("EntityTypeList"));
        // The two entity-type readers take fixed docstrings through docs::assign rather than
        // docs::compose.
        docs::assign(c, "get_entity_types", docs::kWorkspaceGetEntityTypes);
        c.method("get_entity_type", {p("id_", ann::int_())}, body::workspace_get_entity_type)
            .returns(state().EntityType);
        docs::assign(c, "get_entity_type", docs::kWorkspaceGetEntityType);
        // Every argument of entity_compute is keyword-only; params accepts a dict or a Munch, and
        // timeout defaults to None.
        c.method("entity_compute",
                 {kw("entity_id", ann::int_()), kw("method_name", ann::str()).as_str(),
                  kw("params", ann::of("Union", {ann::dict(), munch})), kw("timeout", ann::int_(), none())},
                 body::workspace_entity_compute)
            .returns(ann::dict())
            .doc(docs::member::workspace_compute);
    });
}

struct ListBodies {
    // Bodies of the three container methods, in the order list_operations adds them.
    body::Body len, getitem, iter;
};

// Adds the container protocol, with item_type as the element annotation. When documented is set,
// the shared list docstrings go onto the three methods through c.get, which finds them only
// because they were just added.
void list_operations(rt::ClassBody& c, py::handle item_type, const ListBodies& b, bool documented) {
    c.method("__len__", {}, b.len).returns(ann::int_());
    c.method("__getitem__", {p("index", ann::int_())}, b.getitem).returns(py::reinterpret_borrow<py::object>(item_type));
    c.method("__iter__", {}, b.iter).returns(ann::of("Iterator", item_type));
    if (documented) {
        c.get("__len__").attr("__doc__") = docs::member::list_len;
        c.get("__getitem__").attr("__doc__") = docs::member::list_getitem;
        c.get("__iter__").attr("__doc__") = docs::member::list_iter;
    }
}

// Needs Entity, EntityRevision, EntityType and Workspace already in state. Each list's _resolve
// takes limit and offset by keyword and returns (total, items), the reader shape
// _iter_paginated_response is annotated with.
void declare_lists(rt::Module& m) {
    py::object entity = state().Entity;
    state().EntityList = rt::def_class(m, "EntityList", {}, docs::cls::EntityList, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {p("api", ref("_API")), p("workspace_id", ann::int_()), p("relation", ann::str()).as_str(),
                  p("origin", ann::of("Optional", entity)), p("entity_type_names", ann::of("Optional", ann::of("List", ann::str()))),
                  p("include_params", ann::bool_()), kw("privileged", ann::bool_(), False())},
                 body::entity_list_init);
        // EntityList passes false, so its container methods get no docstrings, unlike the other
        // three lists.
        list_operations(c, entity,
                        {body::entity_list_len, body::entity_list_getitem, body::entity_list_iter}, false);
        // EntityList's _resolve also requires include_params by keyword.
        c.method("_resolve",
                 {kw("include_params", ann::bool_()), kw("limit", ann::int_()), kw("offset", ann::int_())},
                 body::entity_list_resolve)
            .returns(ann::of("Tuple", {ann::int_(), ann::of("List", entity)}));
    });

    py::object revision = state().EntityRevision;
    state().EntityRevisionList =
        rt::def_class(m, "EntityRevisionList", {}, docs::cls::EntityRevisionList, [&](rt::ClassBody& c) {
            // A revision list is built from an entity rather than from a workspace id.
            c.method("__init__", {p("api", ref("_API")), p("entity", entity), kw("privileged", ann::bool_(), False())},
                     body::revision_list_init);
            list_operations(c, revision,
                            {body::revision_list_len, body::revision_list_getitem, body::revision_list_iter},
                            true);
            // **kwargs lets _resolve accept keywords passed alongside limit and offset.
            c.method("_resolve",
                     {kw("limit", ann::int_()), kw("offset", ann::int_()), rt::varkw("kwargs").annot(ann::typing("Any"))},
                     body::revision_list_resolve)
                .returns(ann::of("Tuple", {ann::int_(), ann::of("List", revision)}));
        });

    py::object entity_type = state().EntityType;
    state().EntityTypeList = rt::def_class(m, "EntityTypeList", {}, docs::cls::EntityTypeList, [&](rt::ClassBody& c) {
        c.method("__init__", {p("api", ref("_API")), p("workspace_id", ann::int_())}, body::entity_type_list_init);
        list_operations(
            c, entity_type,
            {body::entity_type_list_len, body::entity_type_list_getitem, body::entity_type_list_iter}, true);
        c.method("_resolve", {kw("limit", ann::int_()), kw("offset", ann::int_())}, body::entity_type_list_resolve)
            .returns(ann::of("Tuple", {ann::int_(), ann::of("List", entity_type)}));
    });

    py::object workspace = state().Workspace;
    state().WorkspaceList = rt::def_class(m, "WorkspaceList", {}, docs::cls::WorkspaceList, [&](rt::ClassBody& c) {
        // app_name defaults to None and include_archived to False.
        c.method("__init__",
                 {p("api", ref("_API")), p("app_name", ann::str(), none()).as_str(),
                  p("include_archived", ann::bool_(), False())},
                 body::workspace_list_init);
        list_operations(c, workspace,
                        {body::workspace_list_len, body::workspace_list_getitem, body::workspace_list_iter},
                        true);
        c.method("_resolve",
                 {kw("limit", ann::int_()), kw("offset", ann::int_()), rt::varkw("kwargs").annot(ann::typing("Any"))},
                 body::workspace_list_resolve)
            .returns(ann::of("Tuple", {ann::int_(), ann::of("List", workspace)}));
    });
}

void declare_job(rt::Module& m) {
    state().Job = rt::def_class(m, "Job", {}, docs::cls::Job, [](rt::ClassBody& c) {
        c.method("__init__", {p("api", ref("_API")), p("workspace_id", ann::int_()), p("id_", ann::int_())},
                 body::job_init)
            .returns(none());
        c.method("__repr__", {}, body::job_repr).returns(ann::str());
        c.method("__eq__", {p("other", ann::type(&PyBaseObject_Type))}, body::job_eq).returns(ann::bool_());
        // get_result takes a keyword-only timeout that defaults to 15.
        c.method("get_result", {kw("timeout", ann::int_(), py::int_(15))}, body::job_get_result)
            .returns(ann::dict())
            .doc(docs::member::job_get_result);
        // _parse_result takes a result dict and is annotated as returning a dict.
        c.method("_parse_result", {p("result", ann::dict())}, body::job_parse_result).returns(ann::dict());
    });
}

}  // namespace

// The order follows the annotations that use class objects from state: EntityType before
// _ResolvedEntity, which comes before Entity, and Entity before Workspace and the lists. Moving a
// declaration earlier would make it read a state slot not yet filled.
void declare_records(rt::Module& m) {
    declare_file_resources(m);
    declare_user(m);
    // The three versioned records differ only in their text fields: Label has three, App one and
    // AppVersion six.
    declare_versioned(m, "Label", {"name", "description", "color"}, body::label_init, body::label_from_json,
                      body::label_repr, body::label_eq, state().Label);
    declare_versioned(m, "App", {"name"}, body::app_init, body::app_from_json, body::app_repr, body::app_eq,
                      state().App);
    declare_versioned(m, "AppVersion",
                      {"tag", "status", "app_type", "sdk_version", "python_version", "created_at"},
                      body::app_version_init, body::app_version_from_json, body::app_version_repr,
                      body::app_version_eq, state().AppVersion);
    declare_entity_type(m);
    declare_resolved_and_revision(m);
    declare_entity(m);
    declare_workspace(m);
    declare_lists(m);
    declare_job(m);
}

}  // namespace brivet::tollan
