// SciaObject: the abstract base of the model objects, with their id and name
// and the one-key dictionary every object writes itself as.
#include "definitions.hpp"
#include "brivet/fast_paths.hpp"

namespace brivet::scia {

BaseInit scia_object_init;

namespace {

BRIVET_SLOTS(SciaObjectInit, self, object_id, name);

void store_object(const py::handle* s) {
    store(s[SciaObjectInit::self],
          {{"_object_id"_n, s[SciaObjectInit::object_id]}, {"_name"_n, s[SciaObjectInit::name]}});
}

py::object object_name(rt::Self a) {
    py::object name = rt::getattr(a.self(), "_name"_n);
    if (!name.is_none() && !PyUnicode_CheckExact(name.ptr()))
        rt::raise(PyExc_TypeError,
                  rt::format_text("Expected %.16s, got %.200s", "unicode", Py_TYPE(name.ptr())->tp_name));
    return name;
}

// {type(self).__name__: {"object_id": ..., "name": ..., **self._serialize_properties()}}
py::object serialize(rt::Self a) {
    py::handle self = a.self();
    py::object cls = class_of(self);
    py::object key = rt::getattr(cls, "__name__"_n);  // also where a metaclass gives its classes a name of its own
    py::object inner = rt::steal(PyDict_New());
    // self._object_id and self._name, read directly where the class allows it.
    const Stored* stored = Stored::of(Py_TYPE(self.ptr()));
    py::object id_and_name[2];
    if (stored && stored->object_tree() && stored->read(self.ptr(), id_and_name, 2)) {
        put(inner, "object_id"_n, id_and_name[0]);
        put(inner, "name"_n, id_and_name[1]);
    } else {
        put(inner, "object_id"_n, rt::getattr(self, "_object_id"_n));
        put(inner, "name"_n, rt::getattr(self, "_name"_n));
    }
    // self._serialize_properties, found by ordinary attribute access (the
    // runtime's unbound method lookup would make the instance's dictionary
    // on 3.11 and 3.12, where its attributes then leave their fast place).
    py::object method = rt::getattr(self, "_serialize_properties"_n);
    PyObject* function = rt::bound_function(method, self);
    Writer writer = function ? writer_of(function) : nullptr;
    if (writer) {
        // One of the module's own: its writer fills the dictionary directly,
        // the same entries as through the method, without a dictionary between.
        writer(self, inner);
    } else {
        py::object properties = rt::call(method);
        if (properties.is_none()) rt::raise(PyExc_TypeError, "argument after ** must be a mapping, not NoneType");
        if (PyDict_Update(inner.ptr(), properties.ptr()) < 0) {
            rt::clear_expected({PyExc_AttributeError});
            rt::raise(PyExc_TypeError,
                      rt::format_text("'%.200s' object is not a mapping", Py_TYPE(properties.ptr())->tp_name));
        }
    }
    py::object outer = rt::steal(PyDict_New());
    put(outer, key, inner);
    return outer;
}

}  // namespace

void define_scia_object(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object cls = rt::def_class(m, "SciaObject", {shared().ABC}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {id_param(), name_param()}, base_body<SciaObjectInit>(store_object));
        reader(c, "object_id", "_object_id"_n, b.int_, " ID of the object in SCIA. ");
        c.property("name", object_name, nullptr, " Name of the object in SCIA. ").returns(b.str);
        c.method("_serialize_properties", {}, rt::not_implemented)
            .returns(b.dict)
            .abstract();
        c.method("_serialize", {}, serialize).returns(b.dict);
    });
    set_base(scia_object_init, cls, store_object);
    set_object_id_descriptor(cls);
}

}  // namespace brivet::scia
