/*
 * Holds the process-wide State with the registered classes and module globals, plus the helpers
 * the record and request bodies use to call into Python. Every helper turns a failed C API call
 * into a C++ exception through `rt::throw_current`, so callers never check return codes. `global`
 * and `from_parametrization` read `state().globals` and `state().module_name`, so both must be set
 * before either is called. The call helpers pack positional and keyword values into one vectorcall
 * array, with keyword names given as a tuple from `kwnames`.
 */
#include "state.hpp"

#include <vector>

namespace brivet::tollan {

State& state() {
    // Kept for the life of the process: the objects must outlive module teardown.
    static State* s = new State();
    return *s;
}

py::object global(const char* name) {
    // A borrowed lookup. NULL without a pending error means the key is absent, which is reported
    // as a NameError worded like Python's own.
    PyObject* value = PyDict_GetItemWithError(state().globals.ptr(), rt::interned(name).ptr());
    if (!value) {
        if (!PyErr_Occurred()) PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
        rt::throw_current();
    }
    return py::reinterpret_borrow<py::object>(value);
}

py::object from_parametrization(const char* name) {
    // Once the form module is loaded the import is a lookup: read the name off
    // the loaded module, and leave every other case to the import system.
    static py::handle full_name = [] {
        std::string own = py::str(state().module_name).cast<std::string>();
        return py::str(own.substr(0, own.rfind('.')) + ".parametrization").release();
    }();
    // Returns a new reference, or NULL when the module is not loaded (no error) or the lookup
    // failed (error set).
    PyObject* module = PyImport_GetModule(full_name.ptr());
    if (module) {
        PyObject* value = PyObject_GetAttrString(module, name);
        Py_DECREF(module);
        if (value) return py::reinterpret_steal<py::object>(value);
        // A missing attribute on the loaded module is cleared and retried through the relative
        // import below.
        PyErr_Clear();
    } else if (PyErr_Occurred()) {
        rt::throw_current();
    }
    // Level 1 makes this a relative `from .parametrization import name` against the module
    // globals.
    return rt::import_from(state().globals, "parametrization", {name}, 1)[0];
}

py::handle kwnames(std::initializer_list<const char*> names) {
    py::tuple t(names.size());
    std::size_t i = 0;
    for (const char* n : names) t[i++] = rt::interned(n);
    // The tuple is released, so the caller holds a reference that is never dropped. Callers cache
    // it in a static.
    return t.release();
}

namespace {

py::object vectorcall(py::handle callable, PyObject* const* front, std::size_t nfront,
                      std::initializer_list<py::handle> positional, py::handle names,
                      std::initializer_list<py::handle> keywords) {
    // Up to 12 arguments use the stack array; 3 positional plus 10 keywords (13) spill into the
    // vector.
    PyObject* small[12];
    std::vector<PyObject*> large;
    std::size_t total = nfront + positional.size() + keywords.size();
    PyObject** args = small;
    if (total > 12) {
        large.resize(total);
        args = large.data();
    }
    std::size_t i = 0;
    for (std::size_t k = 0; k < nfront; ++k) args[i++] = front[k];
    for (py::handle h : positional) args[i++] = h.ptr();
    for (py::handle h : keywords) args[i++] = h.ptr();
    // The count covers front and positional values only. Keyword values follow them, and `names`
    // must hold exactly `keywords.size()` names; it is passed only when there are keywords.
    PyObject* result = PyObject_Vectorcall(callable.ptr(), args, nfront + positional.size(),
                                           keywords.size() ? names.ptr() : nullptr);
    if (!result) rt::throw_current();
    return py::reinterpret_steal<py::object>(result);
}

}  // namespace

py::object call(py::handle callable, std::initializer_list<py::handle> positional, py::handle names,
                std::initializer_list<py::handle> keywords) {
    return vectorcall(callable, nullptr, 0, positional, names, keywords);
}

py::object call_method(py::handle obj, py::handle name, std::initializer_list<py::handle> positional,
                       py::handle names, std::initializer_list<py::handle> keywords) {
    // Fetches the bound attribute and calls it, so instance, class and static methods all work.
    PyObject* method = PyObject_GetAttr(obj.ptr(), name.ptr());
    if (!method) rt::throw_current();
    py::object bound = py::reinterpret_steal<py::object>(method);
    return vectorcall(bound, nullptr, 0, positional, names, keywords);
}

py::object item(py::handle mapping, py::handle k) {
    // Exact dicts take a borrowed fast path; a missing key raises KeyError carrying the key, like
    // `d[k]`.
    if (PyDict_CheckExact(mapping.ptr())) {
        PyObject* value = PyDict_GetItemWithError(mapping.ptr(), k.ptr());
        if (value) return py::reinterpret_borrow<py::object>(value);
        if (!PyErr_Occurred()) PyErr_SetObject(PyExc_KeyError, k.ptr());
        rt::throw_current();
    }
    PyObject* value = PyObject_GetItem(mapping.ptr(), k.ptr());
    if (!value) rt::throw_current();
    return py::reinterpret_steal<py::object>(value);
}

py::object dict_get(py::handle dict, py::handle key, py::handle fallback) {
    // `dict` must be a real dict; only an absent key returns the fallback.
    PyObject* value = PyDict_GetItemWithError(dict.ptr(), key.ptr());
    if (value) return py::reinterpret_borrow<py::object>(value);
    if (PyErr_Occurred()) rt::throw_current();
    return py::reinterpret_borrow<py::object>(fallback);
}

bool truthy(py::handle value) {
    int r = PyObject_IsTrue(value.ptr());
    if (r < 0) rt::throw_current();
    return r == 1;
}

std::string text(py::handle value) { return py::str(value).cast<std::string>(); }

std::string formatted(py::handle value) {
    // A NULL spec behaves like `format(value, "")`, which usually matches `str()`.
    PyObject* result = PyObject_Format(value.ptr(), nullptr);
    if (!result) rt::throw_current();
    return py::reinterpret_steal<py::str>(result).cast<std::string>();
}

std::string type_name(py::handle value) {
    return py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>();
}

void check_result(py::handle value, PyTypeObject* expected) {
    // None passes. Otherwise the type must match exactly, so a dict subclass is refused.
    if (value.is_none() || Py_TYPE(value.ptr()) == expected) return;
    PyErr_Format(PyExc_TypeError, "Expected %.200s, got %.200s", expected->tp_name, Py_TYPE(value.ptr())->tp_name);
    rt::throw_current();
}

void raise_bare(py::handle cls) { rt::raise(cls); }

void raise_not_implemented() { rt::raise(PyExc_NotImplementedError); }

void refuse_type(const char* arg_name, const char* expected, py::handle value) {
    PyErr_Format(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)", arg_name,
                 expected, Py_TYPE(value.ptr())->tp_name);
    rt::throw_current();
}

std::string path_id(py::handle value, const char* arg_name) {
    // Exact int only. A bool is refused: True gives "Argument 'job_id' has incorrect type
    // (expected int, got bool)".
    if (!PyLong_CheckExact(value.ptr())) refuse_type(arg_name, "int", value);
    return text(value);
}

}  // namespace brivet::tollan
