// The C API of every CPython the kit supports (3.8 to 3.13), in one place.
//
// The kit is written against the newest public API. Where an older
// interpreter lacks a call, it is given here under its current name, made
// from what that interpreter does offer publicly; nothing else in the kit
// tests PY_VERSION_HEX for the public API. Private interfaces and layouts are
// not here: they live in fast_paths.cpp.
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

// ------------------------------------------------------------ the collector (3.10)

namespace brivet::rt::compat {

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

}  // namespace brivet::rt::compat
