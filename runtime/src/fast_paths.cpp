// The fast paths over the interpreter's private interfaces (see fast_paths.hpp).
#include "brivet/fast_paths.hpp"

#include "internal.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <frameobject.h>

namespace brivet::rt::fast {

namespace detail {
bool enabled = true;
bool inline_values = false;
}  // namespace detail

namespace {

bool prepared = false;

#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
PyObject** raw_values(PyObject* obj) { return *(reinterpret_cast<PyObject***>(obj) - 4); }

// The bytes before an inline-values array: its prefix size (the last byte),
// the number of entries in insertion order (the byte before), then the order
// itself backwards.
std::uint8_t* order_bytes(PyObject** values) { return reinterpret_cast<std::uint8_t*>(values); }

bool fresh(PyObject** values, int count) {
    if (!values) return false;
    for (int i = 0; i < count; ++i)
        if (values[i]) return false;
    std::uint8_t* order = order_bytes(values);
    return order[-2] == 0 && order[-1] >= count + 2;
}

void store(PyObject** values, PyObject* const* items, int count) {
    std::uint8_t* order = order_bytes(values);
    for (int i = 0; i < count; ++i) {
        values[i] = items[i];
        order[-3 - i] = static_cast<std::uint8_t>(i);
    }
    order[-2] = static_cast<std::uint8_t>(count);
}

// Whether instances of an ordinary class keep their attributes where and how
// the fast paths expect: checked on a probe class, through the public API.
bool layout_as_expected() {
    py::object probe = steal(PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyType_Type), "s(){}", "probe"));
    if (!(reinterpret_cast<PyTypeObject*>(probe.ptr())->tp_flags & Py_TPFLAGS_MANAGED_DICT)) return false;
    const char* names[3] = {"a", "b", "c"};
    py::object items[3] = {py::float_(1.0), py::float_(2.0), py::float_(3.0)};

    py::object first = call(probe);
    for (int i = 0; i < 3; ++i) rt::setattr(first, names[i], items[i]);
    PyObject** values = raw_values(first.ptr());
    if (!values) return false;
    std::uint8_t* order = order_bytes(values);
    if (order[-2] != 3) return false;
    for (int i = 0; i < 3; ++i)
        if (values[i] != items[i].ptr() || order[-3 - i] != i) return false;

    py::object second = call(probe);
    PyObject** second_values = raw_values(second.ptr());
    if (!fresh(second_values, 3)) return false;
    PyObject* stored[3] = {Py_NewRef(items[2].ptr()), Py_NewRef(items[1].ptr()), Py_NewRef(items[0].ptr())};
    store(second_values, stored, 3);
    for (int i = 0; i < 3; ++i)
        if (rt::getattr(second, names[i]).ptr() != stored[i]) return false;
    py::object keys = steal(PySequence_List(rt::getattr(second, "__dict__").ptr()));
    if (PyList_GET_SIZE(keys.ptr()) != 3) return false;
    for (int i = 0; i < 3; ++i)
        if (!equal(PyList_GET_ITEM(keys.ptr(), i), interned(names[i]))) return false;
    return true;
}
#endif

}  // namespace

void prepare() {
    if (prepared) return;
    prepared = true;
    const char* setting = std::getenv("BRIVET_FAST_PATHS");
    detail::enabled = !(setting && std::strcmp(setting, "0") == 0);
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
    if (!detail::enabled) return;
    try {
        detail::inline_values = layout_as_expected();
    } catch (py::error_already_set&) {
        PyErr_Clear();  // the probe failed: the portable way it is
        detail::inline_values = false;
    }
#endif
}

PyObject* class_member(PyTypeObject* type, PyObject* name) { return _PyType_Lookup(type, name); }

bool method(PyObject* obj, PyObject* name, py::object& found) {
    PyTypeObject* type = Py_TYPE(obj);
    if (enabled() && type->tp_getattro == PyObject_GenericGetAttr && PyUnicode_CheckExact(name)) {
        // A function of the class (a method descriptor, not a data
        // descriptor) unless the instance's own dictionary shadows it.
        py::object member = py::reinterpret_borrow<py::object>(class_member(type, name));
        if (member && PyType_HasFeature(Py_TYPE(member.ptr()), Py_TPFLAGS_METHOD_DESCRIPTOR)) {
            PyObject** dict = _PyObject_GetDictPtr(obj);
            bool shadowed = false;
            if (dict && *dict) {
                py::object own = py::reinterpret_borrow<py::object>(*dict);
                PyObject* value = PyDict_GetItemWithError(own.ptr(), name);
                if (!value && PyErr_Occurred()) throw_current();
                shadowed = value != nullptr;
            }
            if (!shadowed) {
                found = std::move(member);
                return true;
            }
        }
    }
    found = rt::getattr(obj, name);
    return false;
}

void add_traceback_entry(const char* function, const char* file, int line) {
    // What a frame of Python code at `file`:`line` adds while the error
    // passes through it: an empty code object starting at that line, a frame
    // of it, and the frame's entry on the traceback.
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* globals = PyDict_New();
    PyCodeObject* code = globals ? PyCode_NewEmpty(file, function, line) : nullptr;
    PyFrameObject* frame = code ? PyFrame_New(PyThreadState_Get(), code, globals, nullptr) : nullptr;
    Py_XDECREF(code);
    Py_XDECREF(globals);
    if (!frame) {  // out of memory: the error goes on without the entry
        PyErr_Clear();
        PyErr_Restore(type, value, traceback);
        return;
    }
    PyErr_Restore(type, value, traceback);
    PyTraceBack_Here(frame);
    Py_DECREF(frame);
}

bool fill_fresh(PyObject* obj, PyObject* const* values, int count) {
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
    PyObject** slots = inline_values(obj);
    if (!fresh(slots, count)) return false;
    store(slots, values, count);
    return true;
#else
    (void)obj;
    (void)values;
    (void)count;
    return false;
#endif
}

void ClassWatch::record(PyTypeObject* type, std::initializer_list<PyObject*> names) {
    type_ = reinterpret_cast<PyTypeObject*>(Py_NewRef(reinterpret_cast<PyObject*>(type)));
    metaclass_ = Py_TYPE(type);
    new_ = type->tp_new;
    getattro_ = type->tp_getattro;
    setattro_ = type->tp_setattro;
    for (PyObject* name : names) members_.emplace_back(Py_NewRef(name), Py_XNewRef(class_member(type, name)));
    version_ = refused_version_ = 0;
    recheck();  // records the version tag of this state
}

bool ClassWatch::recheck() const {
    PyTypeObject* type = type_;
    if (!type) return false;
    if (type->tp_version_tag == refused_version_ && PyType_HasFeature(type, Py_TPFLAGS_VALID_VERSION_TAG))
        return false;
    // The lookups give the class a version tag again (the interpreter's
    // method cache needs one), so the tag read afterwards names this state.
    bool same = Py_TYPE(type) == metaclass_ && type->tp_new == new_ && type->tp_getattro == getattro_ &&
                type->tp_setattro == setattro_;
    for (const auto& [name, found] : members_) {
        if (!same) break;
        same = class_member(type, name) == found;
    }
    if (!PyType_HasFeature(type, Py_TPFLAGS_VALID_VERSION_TAG)) return false;
    (same ? version_ : refused_version_) = type->tp_version_tag;
    return same;
}

}  // namespace brivet::rt::fast
