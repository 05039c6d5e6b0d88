// Helpers shared by the sources of brivet.geometry.
#include <cmath>
#include <cstdint>

#include "geometry.hpp"

namespace brivet::geometry {

// Process-wide references to the Python objects the fast paths compare against; prepare_refs fills
// them.
Refs the_refs;

// ------------------------------------------------------------ declarations

namespace {
// Null until prepare_annotations runs; annotations() dereferences it without a check, so it must
// not be called before then.
Annotations* the_annotations = nullptr;
}

const Annotations& annotations() { return *the_annotations; }

void prepare_annotations(rt::Module& m) {
    // The new set is filled completely before the old one is deleted and the pointer swapped, so a
    // failure while building leaves the previous set in place.
    auto* a = new Annotations();  // lives as long as the process
    const py::object& float_ = rt::builtins().float_;
    py::object tuple = m.get("Tuple");
    a->triple = rt::subscript(tuple, {float_, float_, float_});
    a->pair = rt::subscript(tuple, {float_, float_});
    // The Geometry3D class is read from trimesh's `parent` module and used as the return
    // annotation of the _to_trimesh methods.
    a->geometry3d = rt::getattr(rt::getattr(m.get("trimesh"), "parent"), "Geometry3D");
    a->ndarray = rt::getattr(m.get("np"), "ndarray");
    delete the_annotations;
    the_annotations = a;
}

// A keyword-only `identifier`, defaulting to None, annotated str and converted with as_str.
rt::Param identifier_param() { return rt::kwonly("identifier", py::none()).annot(rt::builtins().str).as_str(); }

void init_base(const rt::Args& a, std::initializer_list<py::handle> positional, py::handle identifier) {
    // Equivalent to super().__init__(*positional, identifier=identifier) for the class that
    // defines the calling method.
    rt::call(rt::getattr(rt::super(a), "__init__"), positional, rt::keywords<"identifier">(), {identifier});
}

// Any falsy material, not only None, is replaced, and each call builds a new
// Material("default-material").
py::object material_or_default(py::handle material) {
    if (rt::truthy(material)) return py::reinterpret_borrow<py::object>(material);
    return rt::call(rt::global("Material"_n), {"default-material"_n});
}

void paint_mesh(py::handle mesh, py::handle owner) {
    // The owner's material builds the mesh's visual from the number of vertices, so this must run
    // after the mesh's vertices are final.
    py::object count = py::int_(rt::length(rt::getattr(mesh, "vertices")));
    rt::setattr(mesh, "visual", rt::call_method(rt::getattr(owner, "material"), "_to_trimesh", {count}));
}

void set_parts_material(py::handle owner, py::handle material) {
    // The material is stored on the owner first, then assigned to each child in the order of
    // `_children`.
    rt::setattr(owner, "_material", material);
    rt::for_each(rt::getattr(owner, "_children"), [&](py::handle part) { rt::setattr(part, "material", material); });
}

py::object not_yet(rt::Self a) {
    py::object qualname = rt::getattr(a.function(), "__qualname__");
    // Always raises, so it never returns a value despite its return type; the message names the
    // method's qualified name.
    rt::raise(PyExc_NotImplementedError, rt::format_text("%S is not available yet", qualname.ptr()));
}

py::object hidden_children(rt::Self a) {
    // Raises the interpreter's usual missing-attribute message, naming the instance's class, for
    // an attribute the class itself defines.
    rt::raise(PyExc_AttributeError,
              rt::format_text("'%S' has no attribute 'children'", class_name(a.self()).ptr()));
}

// ------------------------------------------------------------ value fast paths

Triple* the_vector_xyz = nullptr;
// Vector's coordinates live under x, y, z and Point's under _x, _y, _z, as prepare_refs creates
// them.
Triple* the_point_xyz = nullptr;

Triple::Triple(const char* a, const char* b, const char* c)
    : names_{rt::interned(a).ptr(), rt::interned(b).ptr(), rt::interned(c).ptr()} {}

void Triple::calibrate(PyObject* instance, std::initializer_list<const char*> members) {
    // The first three attributes every instance of Vector and Point gets are
    // always the same three, in the same order; confirmed here on a real
    // instance before the direct read is used.
    calibrated_ = false;
    py::object values[3];
    // calibrated_ stays false on every early return, so the direct read is only used after all the
    // checks below pass.
    if (!rt::fast::first_attributes(instance, names_, 3, values)) return;
    for (int i = 0; i < 3; ++i) {
        // Each value from the direct read must be the very object an ordinary attribute lookup
        // returns; a failed lookup clears its error and leaves the path off.
        py::object expected = py::reinterpret_steal<py::object>(PyObject_GetAttr(instance, names_[i]));
        if (!expected) {
            PyErr_Clear();
            return;
        }
        if (values[i].ptr() != expected.ptr()) return;
        // A class attribute under the name would take part in every read.
        PyObject* member = nullptr;
        // A class attribute under the name, or a failed class lookup, also leaves the fast path
        // off.
        if (!rt::fast::class_member(Py_TYPE(instance), names_[i], member) || member) return;
    }
    // The watch covers __init__, the three names and any extra members, so a later change to any
    // of them can be detected. The path is on only if the type is unchanged right after recording.
    std::vector<PyObject*> watched = {"__init__"_n.ptr(), names_[0], names_[1], names_[2]};
    for (const char* member : members) watched.push_back(rt::interned(member).ptr());
    watch_.record(Py_TYPE(instance), watched);
    calibrated_ = watch_.unchanged(Py_TYPE(instance));
}

// The value fast paths report errors by their result (the C API's way), so
// they read and write through the C calls themselves.
bool Triple::read_attributes(PyObject* obj, py::object out[3]) const {
    // Stops at the first failure with the Python error still set; entries read before it stay
    // filled.
    for (int i = 0; i < 3; ++i) {
        out[i] = py::reinterpret_steal<py::object>(PyObject_GetAttr(obj, names_[i]));
        if (!out[i]) return false;
    }
    return true;
}

// Takes ownership of all three values: each one is released even after a failed assignment, and
// once one fails the later ones are skipped but still released.
bool Triple::write(PyObject* obj, PyObject* values[3]) const {
    // The names are interned already: skip the lookup of PyObject_SetAttr for
    // the ordinary attribute assignment of a class without __setattr__.
    setattrofunc set = Py_TYPE(obj)->tp_setattro;
    if (set != PyObject_GenericSetAttr) set = PyObject_SetAttr;
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        if (ok) ok = set(obj, names_[i], values[i]) == 0;
        Py_DECREF(values[i]);
    }
    return ok;
}

PyObject* new_exact(PyTypeObject* type, const Triple& triple, const double v[3]) {
    PyObject* values[3] = {PyFloat_FromDouble(v[0]), PyFloat_FromDouble(v[1]), PyFloat_FromDouble(v[2])};
    auto drop_values = [&] {
        for (PyObject* value : values) Py_XDECREF(value);
    };
    // A failed float allocation leaves its MemoryError set; whatever was made is released and null
    // is returned.
    if (!values[0] || !values[1] || !values[2]) {
        drop_values();
        return nullptr;
    }
    if (!triple.intact(type)) {
        // For a changed class, the ordinary class call runs with the three floats; the call only
        // borrows them, so they are released afterwards.
        PyObject* obj = PyObject_Vectorcall(reinterpret_cast<PyObject*>(type), values, 3, nullptr);
        drop_values();
        return obj;
    }
    // What the class call does: the instance by the class's __new__, then its
    // __init__, which (while the class is intact) only stores the values.
    static PyObject* empty = PyTuple_New(0);
    PyObject* obj = type->tp_new(type, empty, nullptr);
    if (!obj) {
        drop_values();
        return nullptr;
    }
    if (triple.fill_fresh(obj, values)) return obj;
    // Making the instance can start the collector, whose finalizers may have
    // changed the class meanwhile: then its __init__ as it is now.
    if (!triple.intact(type)) {
        // PyTuple_SET_ITEM steals the values, so releasing `args` releases them too. If the tuple
        // cannot be made, the values are dropped, `done` becomes -1, and null is returned with the
        // allocation error set.
        PyObject* args = PyTuple_New(3);
        if (args) {
            for (int i = 0; i < 3; ++i) PyTuple_SET_ITEM(args, i, values[i]);
        } else {
            drop_values();
        }
        int done = args ? type->tp_init(obj, args, nullptr) : -1;
        Py_XDECREF(args);
        if (done < 0) Py_CLEAR(obj);
        return obj;
    }
    // write consumes the values whether or not it succeeds; on failure only the half-built
    // instance remains to be released.
    if (!triple.write(obj, values)) {
        Py_DECREF(obj);
        return nullptr;
    }
    return obj;
}

py::object make_vector(py::handle cls, const core::Vec3& v) {
    const double values[3] = {v.x, v.y, v.z};
    // Only the exact Vector class takes the direct construction path; subclasses and other classes
    // are called normally with three floats.
    if (cls.ptr() == reinterpret_cast<PyObject*>(refs().vector)) {
        PyObject* obj = new_exact(refs().vector, vector_xyz(), values);
        if (!obj) rt::throw_current();
        return py::reinterpret_steal<py::object>(obj);
    }
    return rt::call(cls, {py::float_(v.x), py::float_(v.y), py::float_(v.z)});
}

void tolerances(double& rel_tol, double& abs_tol) {
    // Both are held before either is converted: converting one runs app code
    // (its __float__) that may rebind the other and release the old value.
    auto lookup = [](PyObject* name) {
        // The names are looked up in the module globals dict directly; a failed lookup with an
        // error set is raised, while a plain miss returns an empty object.
        PyObject* found = PyDict_GetItemWithError(refs().globals, name);
        if (!found && PyErr_Occurred()) rt::throw_current();
        return py::reinterpret_borrow<py::object>(found);
    };
    py::object rel = lookup("ISCLOSE_RTOL"_n.ptr());
    // ISCLOSE_ATOL is only looked up once ISCLOSE_RTOL is found, so the NameError names whichever
    // one is missing first.
    py::object abs = rel ? lookup("ISCLOSE_ATOL"_n.ptr()) : py::object();
    if (!rel || !abs)
        rt::raise(PyExc_NameError,
                  rt::format_text("name '%s' is not defined", rel ? "ISCLOSE_ATOL" : "ISCLOSE_RTOL"));
    rel_tol = rt::to_double(rel);
    abs_tol = rt::to_double(abs);
    // Zero is allowed for either tolerance; a negative value raises ValueError only after both
    // conversions have run.
    if (rel_tol < 0.0 || abs_tol < 0.0) rt::raise(PyExc_ValueError, "tolerances must be non-negative");
}

py::object triple_repr(const char* name, py::handle obj, const Triple& triple) {
    py::str texts[3];
    // Each coordinate is read by its attribute name and formatted, so a Point's repr shows the
    // values of _x, _y and _z under the given class name.
    for (int i = 0; i < 3; ++i) texts[i] = rt::format(rt::getattr(obj, triple.names()[i]));
    return rt::format_text("%s(%U, %U, %U)", name, texts[0].ptr(), texts[1].ptr(), texts[2].ptr());
}

// The components are compared in x, y, z order with the same tolerances, and the first component
// that is not close returns false.
bool triples_close(py::handle a, py::handle b, const Triple& triple, double rel_tol, double abs_tol) {
    for (int i = 0; i < 3; ++i) {
        double p = rt::to_double(rt::getattr(a, triple.names()[i]));
        double q = rt::to_double(rt::getattr(b, triple.names()[i]));
        if (!core::isclose(p, q, rel_tol, abs_tol)) return false;
    }
    return true;
}

// ------------------------------------------------------------ arrays and transforms

void prepare_refs(rt::Module& m) {
    // The Triples are made once and kept for the process, while the references below are re-read
    // and replaced on every call.
    if (!the_vector_xyz) {  // for the life of the process
        the_vector_xyz = new Triple("x", "y", "z");
        the_point_xyz = new Triple("_x", "_y", "_z");
    }
    Refs& r = refs();
    // itertools.chain.from_iterable is kept for lazy_items.
    r.from_iterable = rt::getattr(rt::getattr(rt::import("itertools"), "chain"), "from_iterable").release().ptr();
    py::object numpy = m.get("np");
    r.ndarray = rt::getattr(numpy, "ndarray").release().ptr();
    prepare_arrays(numpy);
    py::object trimesh = m.get("trimesh");
    py::object visual = rt::getattr(trimesh, "visual");
    py::object path = rt::getattr(trimesh, "path");
    r.trimesh_mesh = rt::getattr(trimesh, "Trimesh").release().ptr();
    r.trimesh_path = rt::getattr(path, "Path3D").release().ptr();
    r.texture_visuals = rt::getattr(visual, "TextureVisuals").release().ptr();
    r.pbr_material = rt::getattr(rt::getattr(visual, "material"), "PBRMaterial").release().ptr();
    r.line_entity = rt::getattr(rt::getattr(path, "entities"), "Line").release().ptr();
}

// The same as chain.from_iterable(map(reader, (obj,))): reader(obj) runs only when iteration
// starts, and its items are then yielded one by one.
py::object lazy_items(py::handle reader, py::handle obj) {
    PyObject* from_iterable = refs().from_iterable;
    py::object once = rt::steal(PyTuple_Pack(1, obj.ptr()));
    py::object mapped = rt::call(reinterpret_cast<PyObject*>(&PyMap_Type), {reader, once});
    return rt::call(from_iterable, {mapped});
}

py::object item_snapshot(py::handle sequence, const char* message) {
    // A list is copied into a tuple, so later changes to the list do not reach the snapshot. Other
    // sequences go through PySequence_Fast, with `message` as the TypeError text for
    // non-iterables.
    if (PyList_Check(sequence.ptr())) return rt::steal(PyList_AsTuple(sequence.ptr()));
    return rt::steal(PySequence_Fast(sequence.ptr(), message));
}

// Only ints (and int subclasses) are accepted, and negative indices are rejected. Example with
// size 3: 0 to 2 pass, while -1, 3 and 2**70 all raise IndexError.
long list_index(py::handle index, long size) {
    PyObject* value = index.ptr();
    if (!PyLong_Check(value))
        rt::raise(PyExc_TypeError, rt::format_text("list indices must be integers, not %s", Py_TYPE(value)->tp_name));
    int overflow = 0;
    long i = PyLong_AsLongAndOverflow(value, &overflow);
    if (i == -1 && PyErr_Occurred()) rt::throw_current();
    if (overflow || i < 0 || i >= size) rt::raise(PyExc_IndexError, "list index out of range");
    return i;
}

py::object to_array(const core::Mat4& m) { return new_float64_array(m.data(), {4, 4}); }

// Succeeds only for a value that read_float64_array can read as a 4x4 float64 array.
bool from_array(py::handle value, core::Mat4& m) { return read_float64_array(value, {4, 4}, m.data()); }

namespace {

// Floats and their subclasses are read directly; only exact ints are converted, so bool and other
// int subclasses fail. An int too large for a double clears its error and gives false.
inline bool plain_number(PyObject* item, double& out) {
    if (PyFloat_Check(item)) {
        out = PyFloat_AS_DOUBLE(item);
        return true;
    }
    if (PyLong_CheckExact(item)) {
        out = PyLong_AsDouble(item);
        if (out == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            return false;
        }
        return true;
    }
    return false;
}

}  // namespace

// Three forms are accepted: a Vector instance, an exact tuple or list of length 3, or anything
// read_float64_array reads as three float64 values. Each coordinate must pass plain_number, and a
// failed read clears its error and returns false.
bool three_numbers(py::handle value, core::Vec3& out) {
    PyObject* v = value.ptr();
    if (PyObject_TypeCheck(v, refs().vector)) {
        py::object items[3];
        if (!vector_xyz().read(v, Py_TYPE(v) == refs().vector, items)) {
            PyErr_Clear();
            return false;
        }
        return plain_number(items[0].ptr(), out.x) && plain_number(items[1].ptr(), out.y) &&
               plain_number(items[2].ptr(), out.z);
    }
    if (PyTuple_CheckExact(v) || PyList_CheckExact(v)) {
        if (PySequence_Fast_GET_SIZE(v) != 3) return false;
        PyObject** items = PySequence_Fast_ITEMS(v);
        return plain_number(items[0], out.x) && plain_number(items[1], out.y) && plain_number(items[2], out.z);
    }
    double items[3];
    if (!read_float64_array(value, {3}, items)) return false;
    out = {items[0], items[1], items[2]};
    return true;
}

// Calls uuid4() on the module's `uuid` global on every call, so each name is new.
py::object uuid4_hex() { return rt::getattr(rt::call_method(rt::global("uuid"_n), "uuid4"), "hex"); }

py::object class_name(py::handle obj) {
    // The name is read from the instance's type, never from an attribute on the instance.
    return rt::getattr(reinterpret_cast<PyObject*>(Py_TYPE(obj.ptr())), "__name__");
}

}  // namespace brivet::geometry
