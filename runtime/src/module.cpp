// Module creation with the load guards every module of the kit shares.
#include "internal.hpp"

#include "brivet/fast_paths.hpp"

namespace brivet::rt {

namespace {

// Each extension module links its own copy of the runtime and declares one
// module, so the spec is a per-library global (a foreign module object handed
// to exec has no def of ours).
ModuleSpec* this_module = nullptr;

PyObject* create_module(PyObject* module_spec, PyModuleDef* def) {
    // One interpreter per process, the main one: the module's native state
    // (the object layer's included) cannot be shared with another interpreter,
    // and a subinterpreter cannot even set that state up.
    if (PyInterpreterState_Get() != PyInterpreterState_Main()) {
        PyErr_SetString(PyExc_ImportError,
                        "Interpreter change detected - this module can only be loaded into one interpreter per "
                        "process.");
        return nullptr;
    }
    (void)def;
    ModuleSpec& spec = *this_module;
    if (spec.loaded) return Py_NewRef(spec.loaded);
    PyObject* name = PyObject_GetAttrString(module_spec, "name");
    if (!name) return nullptr;
    PyObject* module = PyModule_NewObject(name);
    Py_DECREF(name);
    return module;
}

int exec_module(PyObject* module) {
    ModuleSpec& spec = *this_module;
    if (spec.loaded) {
        if (spec.loaded == module) return 0;
        PyErr_Format(PyExc_RuntimeError,
                     "Module '%s' has already been imported. Re-initialisation is not supported.",
                     spec.short_name);
        return -1;
    }
    spec.loaded = Py_NewRef(module);
    try {
        py::object m = py::reinterpret_borrow<py::object>(module);
        py::dict modules = brivet::rt::import("sys").attr("modules");
        if (!modules.contains(spec.full_name)) modules[spec.full_name] = m;
        prepare_object_layer();
        compat::prepare();
        fast::prepare();
        Module scope(m);
        spec.body(scope);
        return 0;
    } BRIVET_CATCH_ALL {
        translate_exception();
    }
    // A failed load is forgotten, so the next import runs the body again.
    Py_CLEAR(spec.loaded);
    return -1;
}

}  // namespace

py::handle module_globals() {
    PyObject* module = this_module ? this_module->loaded : nullptr;
    if (!module) {
        PyErr_SetString(PyExc_SystemError, "the module is not loaded");
        throw_current();
    }
    return PyModule_GetDict(module);
}

PyObject* init_module(ModuleSpec& spec) {
    this_module = &spec;
    if (!spec.def.m_name) {
        spec.slots[0] = {Py_mod_create, reinterpret_cast<void*>(create_module)};
        spec.slots[1] = {Py_mod_exec, reinterpret_cast<void*>(exec_module)};
        // Interpreters that check it refuse the module in a subinterpreter themselves.
        spec.slots[2] = compat::single_interpreter_slot();
        spec.def = PyModuleDef{};
        spec.def.m_base = PyModuleDef_HEAD_INIT;
        spec.def.m_name = spec.full_name;
        spec.def.m_size = 0;
        spec.def.m_slots = spec.slots;
    }
    return PyModuleDef_Init(&spec.def);
}

Module::Module(py::object module)
    : Scope(module.attr("__name__"), module.attr("__dict__"), module.attr("__dict__"), ""),
      module_(std::move(module)) {}

py::object Module::import(const char* name, const char* as) {
    py::object leaf = brivet::rt::import(name);  // the free function, not this member
    if (as) {
        set(as, leaf);
    } else {
        std::string top(name);
        top = top.substr(0, top.find('.'));
        set(top.c_str(), brivet::rt::import(top.c_str()));
    }
    return leaf;
}

void Module::from_import(const char* name, std::initializer_list<const char*> names) {
    std::vector<py::object> values = import_from(globals(), name, names, 0);
    std::size_t i = 0;
    for (const char* n : names) set(n, values[i++]);
}

void Module::from_relative(const char* name, std::initializer_list<const char*> names) {
    std::vector<py::object> values = import_from(globals(), name, names, 1);
    std::size_t i = 0;
    for (const char* n : names) set(n, values[i++]);
}

void Module::from_package(const char* name, std::initializer_list<const char*> names, int level) {
    std::vector<py::object> values = import_from(globals(), name, names, level);
    std::size_t i = 0;
    for (const char* n : names) set(n, values[i++]);
}

void Module::all(std::initializer_list<const char*> names) {
    py::list list;
    for (const char* n : names) list.append(n);
    set("__all__", list);
}

}  // namespace brivet::rt
