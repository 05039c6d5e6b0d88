// The C API of every CPython the kit supports (3.8 to 3.13), and what those
// interpreters do differently, in one place.
//
// The kit is written against the newest public API. Where an older
// interpreter lacks a call, it is given here under its current name, made
// from what that interpreter offers; where the kit follows something the
// interpreters changed (the wording of an error, what counts against the
// recursion limit), a named shim below says what the running version does.
// Nothing else in the kit tests PY_VERSION_HEX, except fast_paths.hpp and
// fast_paths.cpp, which hold the private interfaces and layouts.
#pragma once

#include <Python.h>

// ------------------------------------------------------------ module entry points (3.9)

#if PY_VERSION_HEX < 0x03090000 && !defined(_WIN32)
// 3.8 leaves the entry point to the default visibility, which the kit's
// builds hide; later versions export it, as this does.
#undef PyMODINIT_FUNC
#define PyMODINIT_FUNC extern "C" __attribute__((visibility("default"))) PyObject*
#endif

// ------------------------------------------------------------ references (3.10)

#if PY_VERSION_HEX < 0x030A0000
static inline PyObject* Py_NewRef(PyObject* o) {
    Py_INCREF(o);
    return o;
}
static inline PyObject* Py_XNewRef(PyObject* o) {
    Py_XINCREF(o);
    return o;
}
#endif

// ------------------------------------------------------------ reference counts (3.9)

#if PY_VERSION_HEX < 0x03090000
static inline void Py_SET_REFCNT(PyObject* o, Py_ssize_t count) { Py_REFCNT(o) = count; }
#endif

// ------------------------------------------------------------ calls (3.9)

#if PY_VERSION_HEX < 0x03090000
#define Py_TPFLAGS_HAVE_VECTORCALL _Py_TPFLAGS_HAVE_VECTORCALL
static inline PyObject* PyObject_Vectorcall(PyObject* callable, PyObject* const* args, size_t nargsf,
                                            PyObject* kwnames) {
    return _PyObject_Vectorcall(callable, args, nargsf, kwnames);
}
static inline PyObject* PyObject_CallNoArgs(PyObject* callable) {
    return _PyObject_Vectorcall(callable, nullptr, 0, nullptr);
}
static inline PyObject* PyObject_CallOneArg(PyObject* callable, PyObject* arg) {
    return _PyObject_Vectorcall(callable, &arg, 1, nullptr);
}
#endif

// ------------------------------------------------------------ interpreters (3.9)

#if PY_VERSION_HEX < 0x03090000
// `interp` is the one public member of a thread state in 3.8.
static inline PyInterpreterState* PyInterpreterState_Get() { return PyThreadState_Get()->interp; }
#endif

// ------------------------------------------------------------ types (3.11)

#if PY_VERSION_HEX < 0x030B0000
// type.__name__ (a new reference), as the attribute gives it.
static inline PyObject* PyType_GetName(PyTypeObject* type) {
    return PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__name__");
}
#endif

// ------------------------------------------------------------ errors (3.12)

#if PY_VERSION_HEX < 0x030C0000
// The pending error as one exception object (a new reference; null when none
// is pending), its traceback on it as __traceback__; the error is cleared.
// Unlike the call of 3.12, making the exception object of an error set
// without one can run Python code (the class's constructor).
static inline PyObject* PyErr_GetRaisedException() {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    if (!type) return nullptr;
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback) PyException_SetTraceback(value, traceback);
    Py_DECREF(type);
    Py_XDECREF(traceback);
    return value;
}
// Sets `error` (stolen; null clears the pending error) as the pending error,
// with the traceback it carries.
static inline void PyErr_SetRaisedException(PyObject* error) {
    if (!error) {
        PyErr_Clear();
        return;
    }
    PyErr_Restore(Py_NewRef(reinterpret_cast<PyObject*>(Py_TYPE(error))), error, PyException_GetTraceback(error));
}
#endif

namespace brivet::rt::compat {

// ------------------------------------------------------------ types (3.12)

// The namespace dict of a class, as a new reference (null, with no error set,
// for a class without one). From 3.12 the interpreter's own static types keep
// theirs elsewhere, and PyType_GetDict finds it.
inline PyObject* type_dict(PyTypeObject* type) {
#if PY_VERSION_HEX >= 0x030C0000
    return PyType_GetDict(type);
#else
    return Py_XNewRef(type->tp_dict);
#endif
}

// ------------------------------------------------------------ the collector (3.10)

// gc.disable() and gc.enable(), returning whether the collector was enabled
// before (PyGC_Disable and PyGC_Enable where the interpreter has them; the gc
// module's own functions before 3.10, called directly: no Python code runs).
#if PY_VERSION_HEX >= 0x030A0000
inline bool gc_disable() { return PyGC_Disable() == 1; }
inline void gc_enable() { PyGC_Enable(); }
#else
bool gc_disable();
void gc_enable();
#endif

// Takes what the layer needs from the interpreter; every module's load runs it
// before its body.
void prepare();

// ------------------------------------------------------------ interpreters (3.12, 3.13)

// The module slot declaring that a module supports no interpreter but the
// main one (from 3.12, where interpreters check it); before, the end of a
// slot list.
inline PyModuleDef_Slot single_interpreter_slot() {
#if PY_VERSION_HEX >= 0x030C0000
    return {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED};
#else
    return {0, nullptr};
#endif
}

// Whether the interpreter is being finalized (Py_IsFinalizing, public from
// 3.13). Needs neither the GIL nor a thread state: it reads one word of the
// runtime's state, which the finalizing thread writes once.
inline bool is_finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing() != 0;
#else
    return _Py_IsFinalizing() != 0;
#endif
}

// ------------------------------------------------------------ recursion (3.12)

// The interpreter counts C levels apart from Python frames, with a limit of
// their own that ignores sys.setrecursionlimit (3.12); the kit's native levels
// then count against the recursion limit itself, as frames of Python code do.
inline constexpr bool c_levels_ignore_recursion_limit = PY_VERSION_HEX >= 0x030C0000;

// ------------------------------------------------------------ what the interpreter says
// The kit words its errors as the running interpreter words its own.

// Argument errors name a function by its qualified name (3.10); before, by
// the name it was defined with (as its code object's name).
inline constexpr bool errors_name_qualname = PY_VERSION_HEX >= 0x030A0000;
// NameError carries the missing name as .name (3.10), which tracebacks use
// for their suggestions.
inline constexpr bool name_error_has_name = PY_VERSION_HEX >= 0x030A0000;
// A with statement on an object without __enter__ or __exit__ raises
// TypeError "... does not support the context manager protocol" (3.11);
// before, AttributeError naming the method.
inline constexpr bool with_refuses_with_type_error = PY_VERSION_HEX >= 0x030B0000;
// UnboundLocalError reads "cannot access local variable ..." (3.11); before,
// "local variable ... referenced before assignment".
inline constexpr bool unbound_local_says_cannot_access = PY_VERSION_HEX >= 0x030B0000;
// An unexpected keyword argument gets "Did you mean ...?" (3.13).
inline constexpr bool suggests_keywords = PY_VERSION_HEX >= 0x030D0000;

}  // namespace brivet::rt::compat
