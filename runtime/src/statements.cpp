// Native forms of Python statements that bodies need often: unpacking
// assignment, the zero-argument super(), the with statement and a
// try/finally that silences a logger.
#include "internal.hpp"

#include <string>

namespace brivet::rt {

std::vector<py::object> unpack(py::handle value, std::size_t n) {
    auto not_enough = [n](std::size_t got) {
        raise(PyExc_ValueError,
              "not enough values to unpack (expected " + std::to_string(n) + ", got " + std::to_string(got) + ")");
    };
    std::vector<py::object> values;
    values.reserve(n);
    PyObject* v = value.ptr();
    if (PyTuple_CheckExact(v) || PyList_CheckExact(v)) {
        std::size_t size = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(v));
        if (size < n) not_enough(size);
        if (size > n) raise(PyExc_ValueError, "too many values to unpack (expected " + std::to_string(n) + ")");
        for (std::size_t i = 0; i < n; ++i) values.push_back(borrow(PySequence_Fast_ITEMS(v)[i]));
        return values;
    }
    PyObject* iterator = PyObject_GetIter(v);
    if (!iterator) {
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw_current();
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "cannot unpack non-iterable %.200s object", Py_TYPE(v)->tp_name);
        throw_current();
    }
    py::object it = steal(iterator);
    for (std::size_t i = 0; i < n; ++i) {
        PyObject* item = PyIter_Next(iterator);
        if (!item) {
            if (PyErr_Occurred()) throw_current();
            not_enough(i);
        }
        values.push_back(steal(item));
    }
    PyObject* extra = PyIter_Next(iterator);
    if (extra) {
        Py_DECREF(extra);
        raise(PyExc_ValueError, "too many values to unpack (expected " + std::to_string(n) + ")");
    }
    if (PyErr_Occurred()) throw_current();
    return values;
}

py::object super(const Args& a) {
    py::handle super_type = reinterpret_cast<PyObject*>(&PySuper_Type);
    return call(super_type, {a.owner(), a[0]});
}

void for_each(py::handle iterable, const std::function<void(py::handle)>& body) {
    py::object iterator = steal(PyObject_GetIter(iterable.ptr()));
    while (PyObject* next = PyIter_Next(iterator.ptr())) {
        py::object item = py::reinterpret_steal<py::object>(next);
        body(item);
    }
    if (PyErr_Occurred()) throw_current();
}

void with(py::handle manager, const std::function<void(py::handle)>& body) {
    py::object exit = rt::getattr(manager, "__exit__");
    py::object entered = call_method(manager, "__enter__");
    try {
        body(entered);
    } catch (...) {
        // The manager sees the error (any C++ exception as the Python error it
        // becomes; no traceback as None) and may suppress it, as in a with
        // statement.
        translate_exception();
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        if (traceback) PyException_SetTraceback(value, traceback);
        py::object error_type = py::reinterpret_steal<py::object>(type);
        py::object error = py::reinterpret_steal<py::object>(value);
        py::object error_traceback = py::reinterpret_steal<py::object>(traceback);
        py::object suppress =
            call(exit, {error_type, error, error_traceback ? error_traceback : py::handle(Py_None)});
        if (truthy(suppress)) return;
        PyErr_Restore(error_type.release().ptr(), error.release().ptr(), error_traceback.release().ptr());
        throw_current();
    }
    call(exit, {Py_None, Py_None, Py_None});
}

py::object with_assigned(py::handle manager, const char* variable,
                         const std::function<py::object(py::handle)>& body) {
    py::object result;
    with(manager, [&](py::handle entered) { result = body(entered); });
    if (!result)
        raise(PyExc_UnboundLocalError,
              format_text("cannot access local variable '%s' where it is not associated with a value", variable));
    return result;
}

SilencedLogger::SilencedLogger(py::object logger) : logger_(std::move(logger)) {
    previous_ = rt::getattr(logger_, "disabled");
    if (PyObject_SetAttr(logger_.ptr(), interned("disabled").ptr(), Py_True) < 0) throw_current();
}

SilencedLogger::~SilencedLogger() {
    // Runs also while an error is pending: keep it, and lose nothing but a
    // failure to put the flag back.
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    if (PyObject_SetAttr(logger_.ptr(), interned("disabled").ptr(), previous_.ptr()) < 0) PyErr_Clear();
    PyErr_Restore(type, value, traceback);
}

}  // namespace brivet::rt
