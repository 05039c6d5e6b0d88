/*
 * Turns the platform's reply dicts into record instances. For _ResolvedEntity and the EntityType
 * inside it, blank_instance lets the builders skip the Python-level constructor call. When the
 * class would only run this module's own __init__, an empty instance is allocated, and the fill_
 * functions set the same attributes that __init__ sets, after checking the name is a str.
 * Otherwise the class itself is called. The other builders always call the class with values read
 * from the reply, and decoding of parameters and summaries goes to the callables that
 * from_parametrization returns.
 */
#include "records.hpp"

namespace brivet::tollan::records {

namespace {

// A new, still empty instance of `cls` when `cls(...)` would run exactly the
// given constructor of this module (no metaclass call, no own __new__, the
// constructor not replaced); else null, and the caller calls the class.
PyObject* blank_instance(py::handle cls, py::handle init) {
    PyTypeObject* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
    // A metaclass other than type, or any __new__ other than object's, could make cls(...) return
    // something else or run other code. So either one sends the caller back to calling the class.
    if (Py_TYPE(cls.ptr()) != &PyType_Type || type->tp_new != PyBaseObject_Type.tp_new) return nullptr;
    // The class's __init__ is compared with the stored function object, so a subclass or patch
    // that replaces __init__ still gets its own constructor run.
    if (!rt::getattr(cls, "__init__"_n).is(init)) return nullptr;
    // tp_alloc returns an instance whose __init__ has not run. The builder owns this new reference
    // and must set every attribute itself.
    PyObject* instance = type->tp_alloc(type, 0);
    if (!instance) rt::throw_current();
    return instance;
}

py::object new_entity_type(py::handle api, py::handle id, py::handle name) {
    py::handle cls = state().EntityType;
    if (PyObject* blank = blank_instance(cls, state().entity_type_init)) {
        py::object instance = py::reinterpret_steal<py::object>(blank);
        // A non-str name is refused before any attribute is set, so the fast path never leaves a
        // half-filled instance behind.
        rt::check_str(name, "class_name");
        fill_entity_type(instance, api, id, name);
        return instance;
    }
    // The slow path makes a positional call, so an overriding constructor receives (api, id,
    // name).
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
    rt::setattr(self, "_api"_n, api);
    rt::setattr(self, "id"_n, id);
    rt::setattr(self, "name"_n, class_name);
}

void fill_resolved_entity(py::handle self, py::handle api, py::handle name, py::handle id, py::handle entity_type,
                          py::handle params, py::handle summary) {
    // These are the same six attributes, in the same order, that the _ResolvedEntity constructor
    // sets, since that constructor calls this function too.
    py::handle names[] = {"_api"_n, "name"_n, "id"_n, "entity_type"_n, "_last_saved_params"_n, "_last_saved_summary"_n};
    py::handle values[] = {api, name, id, entity_type, params, summary};
    for (std::size_t i = 0; i < 6; ++i) rt::setattr(self, names[i], values[i]);
}

py::object field_equality(py::handle self, py::handle other, py::handle cls, const std::vector<const char*>& fields) {
    // Returning NotImplemented lets Python try the reflected comparison and then fall back to
    // identity.
    if (!rt::is_instance(other, cls)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    py::object result;
    for (const char* field : fields) {
        py::handle name = rt::interned(field);
        py::object mine = rt::getattr(self, name), theirs = rt::getattr(other, name);
        // == may return any object, not only a bool. It is kept as is, and only its truth value
        // stops the loop. With fields {"id"} and ids 4 and 4 the result is True; with 4 and 5 the
        // loop stops at False and returns it.
        PyObject* compared = PyObject_RichCompare(mine.ptr(), theirs.ptr(), Py_EQ);
        if (!compared) rt::throw_current();
        result = py::reinterpret_steal<py::object>(compared);
        if (!rt::truthy(result)) break;
    }
    return result;
}

py::object resolved_entity(py::handle cls, py::handle api, py::handle workspace_id, py::handle response_json) {
    // Called for every entity of every page: keys are interned once.
    check_dict(response_json, "response_json");
    py::object entity_type =
        new_entity_type(api, rt::item(response_json, "entity_type"_n), rt::item(response_json, "entity_type_name"_n));
    py::handle none = Py_None;
    py::object params = rt::dict_get(response_json, "properties"_n, none);
    py::object param_types = rt::dict_get(response_json, "param_types"_n, none);
    // A missing key, None and an empty mapping all count as false here. So a reply with properties
    // {} gives params None, which the last_saved_params property then reports as absent.
    if (!rt::truthy(params)) {
        params = py::none();
    } else {
        py::object deserialize = from_parametrization("_deserialize_params");
        // Decoding needs the reply's param_types (None when the key is absent), the workspace and
        // the client.
        params = rt::call(deserialize, {param_types, params, workspace_id, api});
    }
    py::object summary = rt::dict_get(response_json, "summary"_n, none);
    // A summary is decoded only when its key is present with a non-None value.
    if (!summary.is_none()) summary = rt::call(from_parametrization("_deserialize_summary"), {summary});
    return new_resolved_entity(cls, api, rt::item(response_json, "name"_n), rt::item(response_json, "id"_n),
                               entity_type, params, summary);
}

py::object revision(py::handle cls, py::handle api, py::handle workspace_id, py::handle response_json) {
    check_dict(response_json, "response_json");
    // check_dict lets None through. Asking None for get raises the AttributeError that a None
    // reply gives, before the dict-only call below is reached.
    if (response_json.is_none()) rt::call_method(response_json, "get"_n, {"param_types"_n});
    // Whether the key is present decides the branch below, not its value. A param_types present as
    // None still goes to the decoder, while a missing key leaves the pointer null.
    PyObject* found = PyDict_GetItemWithError(response_json.ptr(), "param_types"_n.ptr());
    if (!found && PyErr_Occurred()) rt::throw_current();
    py::object param_types = py::reinterpret_borrow<py::object>(found);
    py::object params = rt::item(response_json, "properties");
    // A reply asked without the parameter types (the revision count) carries
    // nothing to decode the parameters with: they stay as the reply gave them.
    if (param_types)
        params = rt::call(from_parametrization("_deserialize_params"), {param_types, params, workspace_id},
                          rt::keywords<"api">(), {api});
    py::object id = rt::item(response_json, "id");
    // The timestamp must match this format exactly: seconds with a fraction, then a literal
    // trailing Z. Any other form makes strptime raise ValueError.
    py::object created = rt::call_method(rt::getattr(rt::global("datetime"_n), "datetime"), "strptime",
                                         {rt::item(response_json, "created_at"), py::str("%Y-%m-%dT%H:%M:%S.%fZ")});
    return rt::call(cls, {api, id, params, created});
}

py::object with_id(py::handle cls, py::handle api, py::handle response_json) {
    check_dict(response_json, "response_json");
    // pop takes id out of the caller's own dict, raising KeyError if it is absent. The reply is
    // therefore changed in place, and its remaining keys become keyword arguments.
    py::object id = rt::call_method(response_json, "pop"_n, {"id"_n});
    // A leftover id_ key would collide with the id_ keyword. It is refused here with the same text
    // Python gives for a repeated keyword argument.
    if (rt::contains(response_json, "id_"_n))
        rt::raise(PyExc_TypeError, rt::format_text("%S() got multiple values for keyword argument 'id_'",
                                                   rt::getattr(cls, "__qualname__").ptr()));
    // id_ goes in first and the reply's remaining keys are merged after it, which amounts to
    // cls(api, id_=..., **reply).
    py::dict keywords;
    keywords["id_"_n] = id;
    if (PyDict_Update(keywords.ptr(), response_json.ptr()) < 0) rt::throw_current();
    PyObject* record = PyObject_Call(cls.ptr(), py::make_tuple(api).ptr(), keywords.ptr());
    if (!record) rt::throw_current();
    return py::reinterpret_steal<py::object>(record);
}

py::object file_record(py::handle cls, py::handle source_id, py::handle response_json) {
    check_dict(response_json, "response_json");
    py::object scope = rt::item(response_json, "scope");
    py::object entity_id = rt::item(response_json, "entity_id");
    py::object filename = rt::item(response_json, "filename");
    // All four values are passed by keyword, which the class's keyword-only constructor requires.
    return rt::call(cls, {}, rt::keywords<"source_id", "scope", "entity_id", "filename">(),
                    {source_id, scope, entity_id, filename});
}

py::object entity_from_resolved(py::handle cls, py::handle resolved, py::handle workspace_id) {
    py::list operations;
    // This builds a one-step, non-privileged origin chain. Because resolved is held, resolve_chain
    // returns it for name and similar reads without a new request.
    operations.append(py::make_tuple("origin"_n, false));
    return rt::call(cls, {rt::getattr(resolved, "_api"), workspace_id, rt::getattr(resolved, "id")},
                    rt::keywords<"operations", "resolved">(), {operations, resolved});
}

}  // namespace brivet::tollan::records
