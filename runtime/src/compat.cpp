// The parts of the compatibility layer that need code (see compat.hpp).
#include "internal.hpp"

namespace brivet::rt::compat {

#if PY_VERSION_HEX < 0x030A0000
namespace {

// The gc module's isenabled, disable and enable, taken when the module loads
// so that pausing the collector later imports nothing (an import runs Python
// code, which could let another thread in).
PyObject* gc_functions[3] = {};

bool call_gc(int which) {
    PyObject* result = gc_functions[which] ? PyObject_CallNoArgs(gc_functions[which]) : nullptr;
    if (!result) {
        PyErr_Clear();
        return false;
    }
    bool truth = result == Py_True;
    Py_DECREF(result);
    return truth;
}

}  // namespace

bool gc_disable() {
    bool was_enabled = call_gc(0);
    call_gc(1);
    return was_enabled;
}

void gc_enable() { call_gc(2); }
#endif

void prepare() {
#if PY_VERSION_HEX < 0x030A0000
    const char* names[3] = {"isenabled", "disable", "enable"};
    for (int i = 0; i < 3; ++i)
        if (!gc_functions[i]) gc_functions[i] = cached_import_attr("gc", names[i]).ptr();
#endif
}

}  // namespace brivet::rt::compat
