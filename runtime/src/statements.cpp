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

namespace {

// What the class of `manager` (its MRO, as attribute lookup on the class
// walks it) defines under `name`, without running any code; null when none does.
py::object class_member(PyTypeObject* type, py::handle name) {
    py::object mro = py::reinterpret_borrow<py::object>(type->tp_mro);
    if (!mro) return {};
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(mro.ptr()); ++i) {
        auto* base = reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(mro.ptr(), i));
        py::object dict = py::reinterpret_steal<py::object>(compat::type_dict(base));
        PyObject* found = dict ? PyDict_GetItemWithError(dict.ptr(), name.ptr()) : nullptr;
        if (found) return py::reinterpret_borrow<py::object>(found);
        if (PyErr_Occurred()) throw_current();
    }
    return {};
}

// A special method as the with statement finds it: on the class, bound to
// the instance (an attribute of the instance itself does not count).
py::object special_method(py::handle manager, const char* name) {
    PyTypeObject* type = Py_TYPE(manager.ptr());
    py::object member = class_member(type, interned(name));
    if (!member) return {};
    descrgetfunc get = Py_TYPE(member.ptr())->tp_descr_get;
    if (!get) return member;
    return steal(get(member.ptr(), manager.ptr(), reinterpret_cast<PyObject*>(type)));
}

// The interpreter's refusal of a manager without the method `name`.
[[noreturn]] void refuse_manager(py::handle manager, const char* name) {
    if (compat::with_refuses_with_type_error) {
        bool exit = std::string(name) == "__exit__";
        raise(PyExc_TypeError, format_text("'%.200s' object does not support the context manager protocol%s",
                                           Py_TYPE(manager.ptr())->tp_name, exit ? " (missed __exit__ method)" : ""));
    } else {
        raise(PyExc_AttributeError, name);
    }
}

}  // namespace

void with(py::handle manager, const std::function<void(py::handle)>& body) {
    py::object enter = special_method(manager, "__enter__");
    if (!enter) refuse_manager(manager, "__enter__");
    py::object exit = special_method(manager, "__exit__");
    if (!exit) refuse_manager(manager, "__exit__");
    py::object entered = call(enter);
    bool failed = false;
    try {
        body(entered);
    } BRIVET_CATCH_ALL {
        // Any C++ exception becomes the Python error it stands for.
        translate_exception();
        failed = true;
    }
    if (!failed) {
        call(exit, {Py_None, Py_None, Py_None});
        return;
    }
    // The manager sees the error (no traceback as None) and may suppress it.
    py::object error = py::reinterpret_steal<py::object>(PyErr_GetRaisedException());
    py::object error_traceback = py::reinterpret_steal<py::object>(PyException_GetTraceback(error.ptr()));
    py::object suppress = call(exit, {py::type::handle_of(error), error,
                                      error_traceback ? error_traceback : py::handle(Py_None)});
    if (truthy(suppress)) return;
    PyErr_SetRaisedException(error.release().ptr());
    throw_current();
}

py::object with_assigned(py::handle manager, const char* variable,
                         const std::function<py::object(py::handle)>& body) {
    py::object result;
    bool assigned = false;
    with(manager, [&](py::handle entered) {
        result = body(entered);
        assigned = true;
    });
    if (!assigned) {
        raise(PyExc_UnboundLocalError,
              format_text(compat::unbound_local_says_cannot_access
                              ? "cannot access local variable '%s' where it is not associated with a value"
                              : "local variable '%s' referenced before assignment",
                          variable));
    }
    return result ? result : py::none();
}

SilencedLogger::SilencedLogger(py::object logger) : logger_(std::move(logger)) {
    previous_ = rt::getattr(logger_, "disabled");
    if (PyObject_SetAttr(logger_.ptr(), interned("disabled").ptr(), Py_True) < 0) throw_current();
}

SilencedLogger::~SilencedLogger() {
    // Runs also while an error is pending: keep it, and lose nothing but a
    // failure to put the flag back.
    ErrorKept kept;
    if (PyObject_SetAttr(logger_.ptr(), interned("disabled").ptr(), previous_.ptr()) < 0) PyErr_Clear();
}

}  // namespace brivet::rt
