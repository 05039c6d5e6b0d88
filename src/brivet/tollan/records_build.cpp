#include "records.hpp"

namespace brivet::tollan::records {

namespace {

// A new, still empty instance of `cls` when `cls(...)` would run exactly the
// given constructor of this module (no metaclass call, no own __new__, the
// constructor not replaced); else null, and the caller calls the class.
PyObject* blank_instance(py::handle cls, py::handle init) {
    static py::handle init_name = rt::interned("__init__");
    PyTypeObject* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
    if (Py_TYPE(cls.ptr()) != &PyType_Type || type->tp_new != PyBaseObject_Type.tp_new) return nullptr;
    if (!rt::getattr(cls, init_name).is(init)) return nullptr;
    PyObject* instance = type->tp_alloc(type, 0);
    if (!instance) rt::throw_current();
    return instance;
}

py::object new_entity_type(py::handle api, py::handle id, py::handle name) {
    py::handle cls = state().EntityType;
    if (PyObject* blank = blank_instance(cls, state().entity_type_init)) {
        py::object instance = py::reinterpret_steal<py::object>(blank);
        rt::check_str(name, "class_name");
        fill_entity_type(instance, api, id, name);
        return instance;
    }
    return rt::call(cls, {api, id, name});
}

py::object new_resolved_entity(py::handle cls, py::handle api, py::handle name, py::handle id,
                               py::handle entity_type, py::handle params, py::handle summary) {
    if (PyObject* blank = blank_instance(cls, state().resolved_entity_init)) {
        py::object instance = py::reinterpret_steal<py::object>(blank);
        rt::check_str(name, "name");
        fill_resolved_entity(instance, api, name, id, entity_type, params, summary);
        return instance;
    }
    return rt::call(cls, {api, name, id, entity_type, params, summary});
}

}  // namespace

void fill_entity_type(py::handle self, py::handle api, py::handle id, py::handle class_name) {
    static py::handle api_name = rt::interned("_api"), id_name = rt::interned("id"), name_name = rt::interned("name");
    rt::setattr(self, api_name, api);
    rt::setattr(self, id_name, id);
    rt::setattr(self, name_name, class_name);
}

void fill_resolved_entity(py::handle self, py::handle api, py::handle name, py::handle id, py::handle entity_type,
                          py::handle params, py::handle summary) {
    static py::handle names[] = {rt::interned("_api"),        rt::interned("name"),
                                 rt::interned("id"),          rt::interned("entity_type"),
                                 rt::interned("_last_saved_params"), rt::interned("_last_saved_summary")};
    py::handle values[] = {api, name, id, entity_type, params, summary};
    for (std::size_t i = 0; i < 6; ++i) rt::setattr(self, names[i], values[i]);
}

py::object field_equality(py::handle self, py::handle other, py::handle cls, const std::vector<const char*>& fields) {
    if (!rt::is_instance(other, cls)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    py::object result;
    for (const char* field : fields) {
        py::handle name = rt::interned(field);
        py::object mine = rt::getattr(self, name), theirs = rt::getattr(other, name);
        PyObject* compared = PyObject_RichCompare(mine.ptr(), theirs.ptr(), Py_EQ);
        if (!compared) rt::throw_current();
        result = py::reinterpret_steal<py::object>(compared);
        if (!rt::truthy(result)) break;
    }
    return result;
}

py::object resolved_entity(py::handle cls, py::handle api, py::handle workspace_id, py::handle response_json) {
    // Called for every entity of every page: keys are interned once.
    static py::handle entity_type_key = rt::interned("entity_type"), type_name_key = rt::interned("entity_type_name"),
                      properties_key = rt::interned("properties"), param_types_key = rt::interned("param_types"),
                      summary_key = rt::interned("summary"), name_key = rt::interned("name"),
                      id_key = rt::interned("id");
    check_dict(response_json, "response_json");
    py::object entity_type =
        new_entity_type(api, rt::item(response_json, entity_type_key), rt::item(response_json, type_name_key));
    py::handle none = Py_None;
    py::object params = rt::dict_get(response_json, properties_key, none);
    py::object param_types = rt::dict_get(response_json, param_types_key, none);
    if (!rt::truthy(params)) {
        params = py::none();
    } else {
        py::object deserialize = from_parametrization("_deserialize_params");
        params = rt::call(deserialize, {param_types, params, workspace_id, api});
    }
    py::object summary = rt::dict_get(response_json, summary_key, none);
    if (!summary.is_none()) summary = rt::call(from_parametrization("_deserialize_summary"), {summary});
    return new_resolved_entity(cls, api, rt::item(response_json, name_key), rt::item(response_json, id_key), entity_type, params,
                               summary);
}

py::object revision(py::handle cls, py::handle api, py::handle workspace_id, py::handle response_json) {
    static py::handle api_name = rt::kwnames({"api"});
    static py::handle param_types_key = rt::interned("param_types");
    check_dict(response_json, "response_json");
    if (response_json.is_none()) rt::call_method(response_json, rt::interned("get"), {param_types_key});
    PyObject* found = PyDict_GetItemWithError(response_json.ptr(), param_types_key.ptr());
    if (!found && PyErr_Occurred()) rt::throw_current();
    py::object param_types = py::reinterpret_borrow<py::object>(found);
    py::object params = rt::item(response_json, "properties");
    // A reply asked without the parameter types (the revision count) carries
    // nothing to decode the parameters with: they stay as the reply gave them.
    if (param_types)
        params = rt::call(from_parametrization("_deserialize_params"), {param_types, params, workspace_id}, api_name, {api});
    py::object id = rt::item(response_json, "id");
    py::object created = rt::call_method(rt::getattr(global("datetime"), "datetime"), "strptime",
                                         {rt::item(response_json, "created_at"), py::str("%Y-%m-%dT%H:%M:%S.%fZ")});
    return rt::call(cls, {api, id, params, created});
}

py::object with_id(py::handle cls, py::handle api, py::handle response_json) {
    static py::handle id_name = rt::interned("id");
    static py::handle id_keyword = rt::interned("id_");
    check_dict(response_json, "response_json");
    py::object id = rt::call_method(response_json, rt::interned("pop"), {id_name});
    if (rt::contains(response_json, id_keyword))
        rt::raise(PyExc_TypeError, rt::format_text("%S() got multiple values for keyword argument 'id_'",
                                                   rt::getattr(cls, "__qualname__").ptr()));
    py::dict keywords;
    keywords[id_keyword] = id;
    if (PyDict_Update(keywords.ptr(), response_json.ptr()) < 0) rt::throw_current();
    PyObject* record = PyObject_Call(cls.ptr(), py::make_tuple(api).ptr(), keywords.ptr());
    if (!record) rt::throw_current();
    return py::reinterpret_steal<py::object>(record);
}

py::object file_record(py::handle cls, py::handle source_id, py::handle response_json) {
    static py::handle names = rt::kwnames({"source_id", "scope", "entity_id", "filename"});
    check_dict(response_json, "response_json");
    py::object scope = rt::item(response_json, "scope");
    py::object entity_id = rt::item(response_json, "entity_id");
    py::object filename = rt::item(response_json, "filename");
    return rt::call(cls, {}, names, {source_id, scope, entity_id, filename});
}

py::object entity_from_resolved(py::handle cls, py::handle resolved, py::handle workspace_id) {
    static py::handle names = rt::kwnames({"operations", "resolved"});
    static py::handle origin = rt::interned("origin");
    py::list operations;
    operations.append(py::make_tuple(origin, false));
    return rt::call(cls, {rt::getattr(resolved, "_api"), workspace_id, rt::getattr(resolved, "id")}, names,
                    {operations, resolved});
}

}  // namespace brivet::tollan::records
