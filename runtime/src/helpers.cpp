// Argument checks, errors, warnings and loggers shared by every module.
#include "internal.hpp"

// This file emits the inline code of pybind11 that every module references
// (the error type's deleter and what()), defined only in pybind11.h.
#include <pybind11/pybind11.h>

#include <frameobject.h>

#include <cstdarg>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace brivet::rt {
namespace rt = brivet::rt;

Param arg(std::string name) {
    Param p;
    p.name = std::move(name);
    return p;
}
Param arg(std::string name, py::object default_value) {
    Param p = arg(std::move(name));
    p.default_value = std::move(default_value);
    return p;
}
Param kwonly(std::string name) {
    Param p = arg(std::move(name));
    p.kind = ParamKind::KeywordOnly;
    return p;
}
Param kwonly(std::string name, py::object default_value) {
    Param p = kwonly(std::move(name));
    p.default_value = std::move(default_value);
    return p;
}
Param varargs(std::string name) {
    Param p = arg(std::move(name));
    p.kind = ParamKind::VarPositional;
    return p;
}
Param varkw(std::string name) {
    Param p = arg(std::move(name));
    p.kind = ParamKind::VarKeyword;
    return p;
}

[[noreturn]] void throw_current() {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "error return without exception set");
    // Normalized before pybind11 takes it: near the recursion limit making the
    // exception instance can fail and change the error's type, which pybind11
    // reports by formatting the error, failing again, without end.
    PyErr_SetRaisedException(PyErr_GetRaisedException());
    throw py::error_already_set();
}

void translate_exception() noexcept {
    try {
        throw;
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (const py::cast_error&) {
        // A value the native code could not take (the call sites check types
        // first; this keeps pybind11's own wording away from app code).
        PyErr_SetString(PyExc_TypeError, "a value of an unsupported type was given");
    } catch (py::builtin_exception& e) {
        e.set_error();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::length_error&) {
        // A container asked for more than it can hold: a failed allocation.
        PyErr_NoMemory();
    } BRIVET_CATCH_ALL {
        // No C++ text reaches app code; this is a fault of the kit itself.
        PyErr_SetString(PyExc_SystemError, "an operation of the kit's native code failed unexpectedly");
    }
}

[[noreturn]] void raise(py::handle type, const std::string& message) {
    raise(type, py::str(message));
}

[[noreturn]] void raise(py::handle type, py::handle message) {
    if (PyExceptionClass_Check(type.ptr())) {
        PyErr_SetObject(type.ptr(), message.ptr());
        throw_current();
    }
    // A name rebound by app code: what `raise name(message)` does.
    raise(call(type, {message}));
}

[[noreturn]] void raise(py::handle exception) {
    if (PyExceptionInstance_Check(exception.ptr()))
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
    else if (PyExceptionClass_Check(exception.ptr()))
        PyErr_SetNone(exception.ptr());
    else
        PyErr_SetString(PyExc_TypeError, "exceptions must derive from BaseException");
    throw_current();
}

[[noreturn]] void raise_from(py::handle type, py::handle message, py::handle cause) {
    py::object exception = call(type, {message});
    if (PyExceptionInstance_Check(exception.ptr()))
        PyException_SetCause(exception.ptr(), Py_NewRef(cause.ptr()));  // also suppresses the context
    raise(exception);
}

[[noreturn]] void raise_from(py::handle type, const std::string& message, py::handle cause) {
    raise_from(type, py::str(message), cause);
}

bool contains(py::handle container, py::handle item) {
    int found = PySequence_Contains(container.ptr(), item.ptr());
    if (found < 0) throw_current();
    return found != 0;
}

void append(py::handle list, py::handle value) {
    if (PyList_CheckExact(list.ptr())) {
        if (PyList_Append(list.ptr(), value.ptr()) < 0) throw_current();
        return;
    }
    call_method(list, "append", {value});
}

void raise_name_error(py::handle name) {
    PyErr_Format(PyExc_NameError, "name '%S' is not defined", name.ptr());
    if (compat::name_error_has_name) {
        PyObject* error = PyErr_GetRaisedException();
        if (error && PyObject_SetAttrString(error, "name", name.ptr()) < 0) PyErr_Clear();
        PyErr_SetRaisedException(error);
    }
    throw_current();
}

py::object global(py::handle name) { return global(module_globals(), name); }

void clear_expected(std::initializer_list<py::handle> expected) {
    for (py::handle type : expected) {
        if (PyErr_ExceptionMatches(type.ptr())) {
            PyErr_Clear();
            return;
        }
    }
    throw_current();
}

bool suppress(std::initializer_list<py::handle> expected, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (py::error_already_set& error) {
        for (py::handle type : expected)
            if (error.matches(type)) return false;
        throw;
    }
}

ErrorKept::ErrorKept() : error_(PyErr_GetRaisedException()) {}

ErrorKept::~ErrorKept() {
    if (error_) PyErr_SetRaisedException(error_);
}

py::object not_implemented(const Args&) { raise(PyExc_NotImplementedError); }

py::object global(py::handle globals, py::handle name) {
    PyObject* value = PyDict_Check(globals.ptr()) ? PyDict_GetItemWithError(globals.ptr(), name.ptr()) : nullptr;
    if (value) return py::reinterpret_borrow<py::object>(value);
    if (PyErr_Occurred()) throw_current();
    value = PyDict_GetItemWithError(PyEval_GetBuiltins(), name.ptr());
    if (value) return py::reinterpret_borrow<py::object>(value);
    if (PyErr_Occurred()) throw_current();
    raise_name_error(name);
}

py::object global(py::handle globals, const char* name) { return global(globals, interned(name)); }

py::handle kwnames(std::initializer_list<const char*> names) {
    // Made where a call site first runs, often as a function-local static:
    // with the collector paused no finalizer can run Python code here, so no
    // other thread can get in while the static is being made.
    GcPause paused;
    py::tuple t(names.size());
    std::size_t i = 0;
    for (const char* n : names) t[i++] = interned(n);
    return t.release();
}

namespace {

py::object vectorcall(py::handle callable, std::initializer_list<py::handle> positional, py::handle names,
                      std::initializer_list<py::handle> keywords) {
    PyObject* small[12];
    std::vector<PyObject*> large;
    std::size_t total = positional.size() + keywords.size();
    PyObject** args = small;
    if (total > 12) {
        large.resize(total);
        args = large.data();
    }
    std::size_t i = 0;
    for (py::handle h : positional) args[i++] = h.ptr();
    for (py::handle h : keywords) args[i++] = h.ptr();
    if (keywords.size() && (!names || PyTuple_GET_SIZE(names.ptr()) != static_cast<Py_ssize_t>(keywords.size())))
        throw std::logic_error("keyword names and values differ in number");
    return steal(PyObject_Vectorcall(callable.ptr(), args, positional.size(), keywords.size() ? names.ptr() : nullptr));
}

}  // namespace

py::object call(py::handle callable, std::initializer_list<py::handle> positional, py::handle names,
                std::initializer_list<py::handle> keywords) {
    return vectorcall(callable, positional, names, keywords);
}

py::object call_method(py::handle obj, py::handle name, std::initializer_list<py::handle> positional,
                       py::handle names, std::initializer_list<py::handle> keywords) {
    py::object bound = rt::getattr(obj, name);
    return vectorcall(bound, positional, names, keywords);
}

py::object subscript(py::handle generic, std::initializer_list<py::handle> args) {
    if (args.size() == 1) return steal(PyObject_GetItem(generic.ptr(), args.begin()->ptr()));
    py::tuple items(args.size());
    std::size_t i = 0;
    for (py::handle h : args) items[i++] = py::reinterpret_borrow<py::object>(h);
    return steal(PyObject_GetItem(generic.ptr(), items.ptr()));
}

py::object item(py::handle mapping, py::handle key) {
    if (PyDict_CheckExact(mapping.ptr())) {
        PyObject* value = PyDict_GetItemWithError(mapping.ptr(), key.ptr());
        if (value) return py::reinterpret_borrow<py::object>(value);
        if (!PyErr_Occurred()) {
            // As dict.__getitem__ does: the key wrapped in a tuple so a tuple key reads right.
            PyObject* wrapped = PyTuple_Pack(1, key.ptr());
            if (wrapped) {
                PyErr_SetObject(PyExc_KeyError, wrapped);
                Py_DECREF(wrapped);
            }
        }
        throw_current();
    }
    return steal(PyObject_GetItem(mapping.ptr(), key.ptr()));
}

py::dict dict_of(std::initializer_list<std::pair<const char*, py::handle>> items) {
    py::dict out;
    for (const auto& [key, value] : items)
        if (PyDict_SetItem(out.ptr(), interned(key).ptr(), value.ptr()) < 0) throw_current();
    return out;
}

py::object dict_get(py::handle dict, py::handle key, py::handle fallback) {
    if (!PyDict_Check(dict.ptr())) {
        PyObject* value = PyObject_GetItem(dict.ptr(), key.ptr());
        if (value) return py::reinterpret_steal<py::object>(value);
        if (!PyErr_ExceptionMatches(PyExc_KeyError)) throw_current();
        PyErr_Clear();
        return py::reinterpret_borrow<py::object>(fallback);
    }
    PyObject* value = PyDict_GetItemWithError(dict.ptr(), key.ptr());
    if (value) return py::reinterpret_borrow<py::object>(value);
    if (PyErr_Occurred()) throw_current();
    return py::reinterpret_borrow<py::object>(fallback);
}

bool truthy(py::handle value) {
    int r = PyObject_IsTrue(value.ptr());
    if (r < 0) throw_current();
    return r == 1;
}

bool is_instance(py::handle obj, py::handle cls) {
    int r = PyObject_IsInstance(obj.ptr(), cls.ptr());
    if (r < 0) throw_current();
    return r == 1;
}

Py_ssize_t length(py::handle value) {
    Py_ssize_t n = PyObject_Length(value.ptr());
    if (n < 0) throw_current();
    return n;
}

bool compare(py::handle a, py::handle b, int op) {
    // As the operator itself: no shortcut for identical objects (a NaN is
    // not equal to itself).
    py::object result = steal(PyObject_RichCompare(a.ptr(), b.ptr(), op));
    if (result.ptr() == Py_True) return true;
    if (result.ptr() == Py_False) return false;
    return truthy(result);
}

py::str str(py::handle value) { return py::reinterpret_steal<py::str>(steal(PyObject_Str(value.ptr())).release()); }

py::str repr(py::handle value) {
    return py::reinterpret_steal<py::str>(steal(PyObject_Repr(value.ptr())).release());
}

py::str format(py::handle value, const char* spec) {
    py::object spec_text = steal(PyUnicode_FromString(spec));
    return py::reinterpret_steal<py::str>(steal(PyObject_Format(value.ptr(), spec_text.ptr())).release());
}

py::str format_text(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PyObject* text = PyUnicode_FromFormatV(format, arguments);
    va_end(arguments);
    return py::reinterpret_steal<py::str>(steal(text).release());
}

bool next(py::handle iterator, py::object& item) {
    if (!PyIter_Check(iterator.ptr())) {
        PyErr_Format(PyExc_TypeError, "'%.200s' object is not an iterator", Py_TYPE(iterator.ptr())->tp_name);
        throw_current();
    }
    PyObject* value = PyIter_Next(iterator.ptr());
    if (!value) {
        if (PyErr_Occurred()) throw_current();
        item = py::object();
        return false;
    }
    item = py::reinterpret_steal<py::object>(value);
    return true;
}

py::str type_name(py::handle value) {
    return py::reinterpret_steal<py::str>(
        steal(PyType_GetName(Py_TYPE(value.ptr()))).release());
}

void set_refused_type(const char* arg_name, const char* expected, PyObject* value) {
    PyErr_Format(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)", arg_name,
                 expected, Py_TYPE(value)->tp_name);
}

[[noreturn]] void refuse_type(const char* arg_name, const char* expected, py::handle value) {
    set_refused_type(arg_name, expected, value.ptr());
    throw_current();
}

void check_exact(py::handle value, py::handle expected, const char* arg_name) {
    if (value.is_none() || Py_TYPE(value.ptr()) == reinterpret_cast<PyTypeObject*>(expected.ptr())) return;
    refuse_type(arg_name, reinterpret_cast<PyTypeObject*>(expected.ptr())->tp_name, value);
}

void check_str(py::handle value, const char* arg_name) {
    check_exact(value, reinterpret_cast<PyObject*>(&PyUnicode_Type), arg_name);
}

const Builtins& builtins() {
    static const Builtins* kept = [] {
        PyObject* names = PyEval_GetBuiltins();
        auto get = [names](const char* name) { return borrow(PyDict_GetItemString(names, name)); };
        return new Builtins{get("object"), get("type"),  get("bool"),  get("int"),  get("float"), get("str"),
                            get("bytes"),  get("list"),  get("tuple"), get("dict"), get("set")};
    }();
    return *kept;
}

Py_ssize_t length_beyond(py::handle value, Py_ssize_t limit) {
    Py_ssize_t n = length(value);
    return n > limit ? n : 0;
}

py::str check_id(py::handle value, const char* arg_name) {
    if (!PyLong_CheckExact(value.ptr())) refuse_type(arg_name, "int", value);
    return rt::str(value);
}

double to_double(py::handle value) {
    double d = PyFloat_AsDouble(value.ptr());
    if (d == -1.0 && PyErr_Occurred()) throw_current();
    return d;
}

py::float_ to_float(py::handle value) {
    if (PyFloat_CheckExact(value.ptr())) return py::reinterpret_borrow<py::float_>(value);
    return py::reinterpret_steal<py::float_>(steal(PyFloat_FromDouble(to_double(value))).release());
}

void warn(py::handle message, py::handle category, int stacklevel) {
    // Looked up through the module each time, so a replaced warnings.warn is honoured.
    py::object function = rt::getattr(import("warnings"), "warn");
    if (!category && stacklevel == 1) {
        call(function, {message});
    } else {
        py::object level = py::int_(stacklevel);
        call(function, {message, category ? category : py::handle(PyExc_UserWarning), level});
    }
}

void warn(const std::string& message, py::handle category, int stacklevel) {
    warn(py::str(message), category, stacklevel);
}

std::vector<py::object> import_from(py::handle globals, const char* name, std::initializer_list<const char*> names,
                                    int level) {
    py::list fromlist;
    for (const char* n : names) fromlist.append(n);
    PyObject* source = PyImport_ImportModuleLevel(name, globals.ptr(), nullptr, fromlist.ptr(), level);
    if (!source) throw_current();
    py::object module = py::reinterpret_steal<py::object>(source);
    std::vector<py::object> values;
    for (const char* n : names) {
        PyObject* value = PyObject_GetAttrString(source, n);
        if (!value) {
            // Only a missing name is reported as one; any other error of the
            // lookup is passed on, as the import statement does.
            if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_current();
            PyErr_Clear();
            py::object source_name = py::getattr(module, "__name__", py::str(name));
            PyErr_Format(PyExc_ImportError, "cannot import name '%s' from '%S'", n, source_name.ptr());
            throw_current();
        }
        values.emplace_back(py::reinterpret_steal<py::object>(value));
    }
    return values;
}

void with_warnings_ignored(const std::function<void()>& body) {
    with(call(cached_import_attr("warnings", "catch_warnings")), [&](py::handle) {
        call(cached_import_attr("warnings", "simplefilter"), {interned("ignore")});
        body();
    });
}

py::object import(const char* name) {
    PyObject* module = PyImport_ImportModule(name);
    if (!module) throw_current();
    return py::reinterpret_steal<py::object>(module);
}

py::object regex_pattern(py::handle re_module, py::handle pattern, py::handle flags) {
    // re.compile: builds a regular-expression object; no Python text is run.
    static const char* const constructor_name = "compile";
    py::object constructor = rt::getattr(re_module, constructor_name);
    if (!flags) return call(constructor, {pattern});
    return call(constructor, {pattern, flags});
}

void add_traceback_entry(const char* function, const char* file, int line) {
    // What a frame of Python code at `file`:`line` adds while the error
    // passes through it: an empty code object starting at that line, a frame
    // of it, and the frame's entry on the traceback.
    PyObject* error = PyErr_GetRaisedException();
    PyObject* globals = PyDict_New();
    PyCodeObject* code = globals ? PyCode_NewEmpty(file, function, line) : nullptr;
    PyFrameObject* frame = code ? PyFrame_New(PyThreadState_Get(), code, globals, nullptr) : nullptr;
    Py_XDECREF(code);
    Py_XDECREF(globals);
    PyErr_Clear();  // out of memory: the error goes on without the entry
    PyErr_SetRaisedException(error);
    if (!frame) return;
    PyTraceBack_Here(frame);
    Py_DECREF(frame);
}

py::object get_logger(const char* name) { return call(cached_import_attr("logging", "getLogger"), {py::str(name)}); }

void prepare_object_layer() {
    // pybind11 sets up its interpreter-wide state at first use, which runs
    // Python code. Freeing a caught Python error uses that state, so its first
    // use must not fall inside an error path near the recursion limit, where
    // it would fail and pybind11 would recurse while reporting the failure.
    py::detail::get_internals();
}

py::handle interned(const char* text) {
    // The strings live as long as the process; each key views the UTF-8 form
    // that its string keeps, so a lookup allocates nothing.
    static std::unordered_map<std::string_view, PyObject*> cache;
    auto it = cache.find(std::string_view(text));
    if (it != cache.end()) return it->second;
    PyObject* s = PyUnicode_InternFromString(text);
    if (!s) throw_current();
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(s, &size);
    if (!utf8) throw_current();
    cache.emplace(std::string_view(utf8, static_cast<std::size_t>(size)), s);
    return s;
}

py::handle cached_import_attr(const char* module, const char* attr) {
    static std::unordered_map<std::string, PyObject*> cache;
    std::string key = std::string(module) + ":" + attr;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    py::object value = import(module).attr(attr);
    // The import can let another thread in, which may have filled the entry
    // meanwhile: the first value stays.
    auto [entry, added] = cache.emplace(std::move(key), value.ptr());
    if (added) value.release();
    return entry->second;
}

}  // namespace brivet::rt
