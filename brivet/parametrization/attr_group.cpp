// _AttrGroup: the ordered attribute container of dynamic arrays, tables and
// layout groups. Every attribute but `_attrs` itself is kept in `_attrs`, in
// the order of first assignment.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization::body {

namespace {

py::handle attrs_name() { return rt::interned("_attrs"); }

// The container itself, read the ordinary way (AttributeError when missing).
py::object attrs_of(py::handle self) { return rt::steal(PyObject_GenericGetAttr(self.ptr(), attrs_name().ptr())); }

bool is_attrs(py::handle name) {
    return PyUnicode_Check(name.ptr()) && PyUnicode_Compare(name.ptr(), attrs_name().ptr()) == 0;
}

}  // namespace

py::object attr_group_init(const rt::Args& a) {
    py::object store = rt::call(global("OrderedDict"));
    if (PyObject_GenericSetAttr(a[0].ptr(), attrs_name().ptr(), store.ptr()) < 0) rt::throw_current();
    return py::none();
}

py::object attr_group_getattr(const rt::Args& a) {
    py::handle name = a[1];
    if (is_attrs(name)) return attrs_of(a[0]);
    py::object store = attrs_of(a[0]);
    PyObject* value = PyObject_GetItem(store.ptr(), name.ptr());
    if (value) return rt::steal(value);
    if (!PyErr_ExceptionMatches(PyExc_KeyError)) rt::throw_current();
    PyErr_Clear();
    raise_from_none(rt::call(PyExc_AttributeError, {name}));
}

py::object attr_group_setattr(const rt::Args& a) {
    py::handle name = a[1];
    if (is_attrs(name)) {
        if (PyObject_GenericSetAttr(a[0].ptr(), name.ptr(), a[2].ptr()) < 0) rt::throw_current();
    } else {
        py::object store = rt::getattr(a[0], attrs_name());
        if (PyObject_SetItem(store.ptr(), name.ptr(), a[2].ptr()) < 0) rt::throw_current();
    }
    return py::none();
}

}  // namespace brivet::parametrization::body
