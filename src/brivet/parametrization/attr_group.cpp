// _AttrGroup: the ordered attribute container of dynamic arrays, tables and
// layout groups. Every attribute but `_attrs` itself is kept in `_attrs`, in
// the order of first assignment.
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

py::handle attrs_name() { return "_attrs"_n; }

// The container itself, read by object.__getattribute__ without the class's
// __getattr__ (AttributeError when missing).
py::object attrs_of(py::handle self) { return rt::steal(PyObject_GenericGetAttr(self.ptr(), attrs_name().ptr())); }

// object.__setattr__(self, name, value): the class's own __setattr__ stores in
// the container.
void set_on_object(py::handle self, py::handle name, py::handle value) {
    if (PyObject_GenericSetAttr(self.ptr(), name.ptr(), value.ptr()) < 0) rt::throw_current();
}

bool is_attrs(py::handle name) {
    return PyUnicode_Check(name.ptr()) && PyUnicode_Compare(name.ptr(), attrs_name().ptr()) == 0;
}

}  // namespace

void init_attr_group(py::handle self) { set_on_object(self, attrs_name(), rt::call(rt::global("OrderedDict"_n))); }

namespace {

py::object attr_group_init(rt::Self a) {
    init_attr_group(a.self());
    return py::none();
}

py::object attr_group_getattr(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self], name = a[SelfName::name];
    if (is_attrs(name)) return attrs_of(self);
    py::object store = attrs_of(self);
    PyObject* value = PyObject_GetItem(store.ptr(), name.ptr());
    if (value) return rt::steal(value);
    rt::clear_expected({PyExc_KeyError});
    rt::raise_from(PyExc_AttributeError, name, Py_None);
}

BRIVET_SLOTS(AttrGroupSetattr, self, name, value);
py::object attr_group_setattr(rt::Slots<AttrGroupSetattr> a) {
    py::handle self = a[AttrGroupSetattr::self], name = a[AttrGroupSetattr::name], value = a[AttrGroupSetattr::value];
    if (is_attrs(name)) {
        set_on_object(self, name, value);
    } else {
        py::object store = rt::getattr(self, attrs_name());
        if (PyObject_SetItem(store.ptr(), name.ptr(), value.ptr()) < 0) rt::throw_current();
    }
    return py::none();
}

}  // namespace

void define_attr_group(rt::Module& m) {
    const Types& t = types();
    state().AttrGroup = rt::def_class(m, "_AttrGroup", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {}, attr_group_init).returns(py::none());
        c.method("__getattr__", {str("name")}, attr_group_getattr)
            .returns(t.any)
            .doc("'_attrs' gives the complete ordered dict; any other name the attribute held within '_attrs'.");
        c.method("__setattr__", {str("name"), arg("value", t.any)}, attr_group_setattr)
            .returns(py::none())
            .doc("'_attrs' itself is set on the object; any other name is stored under that name within '_attrs'.");
    });
}

}  // namespace brivet::parametrization
