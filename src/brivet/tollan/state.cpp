#include "state.hpp"

namespace brivet::tollan {

State& state() {
    // Kept for the life of the process: the objects must outlive module teardown.
    static State* s = new State();
    return *s;
}

py::object from_parametrization(const char* name) {
    // Once the form module is loaded the import is a lookup: read the name off
    // the loaded module, and leave every other case to the import system.
    py::object module = py::reinterpret_steal<py::object>(PyImport_GetModule(state().parametrization_name.ptr()));
    if (module) {
        // A missing name is left to the import system; any other error is the module's own.
        py::object found;
        if (rt::suppress({PyExc_AttributeError}, [&] { found = rt::getattr(module, name); })) return found;
    } else if (PyErr_Occurred()) {
        rt::throw_current();
    }
    return rt::import_from(state().globals, "parametrization", {name}, 1)[0];
}

void check_result(py::handle value, PyTypeObject* expected, bool none_allowed) {
    if ((none_allowed && value.is_none()) || Py_TYPE(value.ptr()) == expected) return;
    rt::raise(PyExc_TypeError,
              rt::format_text("Expected %.200s, got %.200s", expected->tp_name, Py_TYPE(value.ptr())->tp_name));
}

std::string path_id(py::handle value, const char* arg_name) {
    // The digits of an exact int are ASCII: safe as a C++ string.
    return py::cast<std::string>(rt::check_id(value, arg_name));
}

}  // namespace brivet::tollan
