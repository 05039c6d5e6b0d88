// Helpers shared by the sources of brivet.geometry.
#include <cmath>

#include "geometry.hpp"

namespace brivet::geometry {

// Process-wide storage of type Refs; the helpers below read its `globals` dict and `vector` type
// through refs().
Refs the_refs;

// Resolves a name the way a Python function body does: first the module globals, then the
// builtins. A real lookup error propagates as it is, and a plain miss becomes NameError "name 'x'
// is not defined".
py::object global(py::handle name) {
    PyObject* key = name.ptr();
    PyObject* value = PyDict_GetItemWithError(refs().globals, key);
    if (!value) {
        if (!PyErr_Occurred()) {
            // Builtins as a Python body would find them.
            value = PyDict_GetItemWithError(PyEval_GetBuiltins(), key);
            // Both dict lookups return borrowed references, so reinterpret_borrow takes a new
            // reference for the caller.
            if (value) return py::reinterpret_borrow<py::object>(value);
            if (!PyErr_Occurred()) PyErr_Format(PyExc_NameError, "name '%U' is not defined", key);
        }
        // Reached both for a missing name and for a failed lookup; in both cases a Python error is
        // set before it is thrown.
        rt::throw_current();
    }
    return py::reinterpret_borrow<py::object>(value);
}

// Interns the C string first, so repeated lookups of the same name pass the same key object.
py::object global(const char* n) { return global(rt::interned(n)); }

// ------------------------------------------------------------ declarations

py::object sub(py::handle generic, std::initializer_list<py::handle> args) {
    // Packs the arguments into a tuple key, because Python writes Tuple[a, b] as Tuple[(a, b)];
    // for example sub(Tuple, {float, float}) yields Tuple[float, float].
    py::tuple key(args.size());
    std::size_t i = 0;
    for (py::handle a : args) key[i++] = a;
    return generic[key];
}

// The single-argument form subscripts directly, so List[x] does not become List[(x,)].
py::object sub(py::handle generic, py::handle arg) { return generic[arg]; }

py::object name(const char* n) { return global(n); }

namespace {
// Null until make_annotations runs; annotations() dereferences it, so it is only valid after that
// call.
Annotations* the_annotations = nullptr;
}

const Annotations& annotations() { return *the_annotations; }

// Requires `m` to hold Tuple, trimesh and np, because triple, pair, geometry3d and ndarray are
// built from them.
void make_annotations(rt::Module& m) {
    auto* a = new Annotations();  // lives as long as the process
    py::handle builtins = PyEval_GetBuiltins();
    // Indexes the builtins dict by name, giving the same objects a Python body finds for `float`,
    // `int` and the rest.
    auto builtin = [&](const char* n) { return py::reinterpret_borrow<py::dict>(builtins)[n]; };
    a->float_ = builtin("float");
    a->int_ = builtin("int");
    a->bool_ = builtin("bool");
    a->str_ = builtin("str");
    a->object_ = builtin("object");
    a->list_ = builtin("list");
    a->tuple_ = builtin("tuple");
    a->dict_ = builtin("dict");
    a->none = py::none();
    py::object tuple = m.get("Tuple");
    // triple is Tuple[float, float, float] and pair is Tuple[float, float]; they are reused for
    // centroids and moments of inertia.
    a->triple = sub(tuple, {a->float_, a->float_, a->float_});
    a->pair = sub(tuple, {a->float_, a->float_});
    a->geometry3d = m.get("trimesh").attr("parent").attr("Geometry3D");
    a->ndarray = m.get("np").attr("ndarray");
    // The old instance is freed only after the new one is complete, so a second call replaces the
    // annotations without keeping both.
    delete the_annotations;
    the_annotations = a;
}

namespace {

// Reads the property back from the class body and returns its getter function.
py::object fget_of(rt::ClassBody& c, const char* n) { return c.get(n).attr("fget"); }

}  // namespace

// Read-only property; the return annotation is written into the getter's __annotations__ so
// introspection sees it, and it is skipped when `returns` is a null handle.
void def_property(rt::ClassBody& c, const char* n, rt::Body getter, py::handle returns, const char* doc) {
    c.property(n, std::move(getter), nullptr, doc);
    if (returns) fget_of(c, n).attr("__annotations__")["return"] = returns;
}

// Builds the getter (self) and the setter (self, value) as separate functions, both named `n`; the
// setter is annotated to return None, and both are combined by calling the builtin property type.
void def_property(rt::ClassBody& c, const char* n, rt::Body getter, py::handle returns, rt::Param value,
                  rt::Body setter, const char* doc) {
    py::object fget = rt::make_function(c, n, {rt::arg("self")}, std::move(getter), doc);
    if (returns) fget.attr("__annotations__")["return"] = returns;
    c.adopt(fget);
    py::object fset = rt::make_function(c, n, {rt::arg("self"), std::move(value)}, std::move(setter));
    fset.attr("__annotations__")["return"] = py::none();
    c.adopt(fset);
    // PyProperty_Type is the builtin `property`, used here as a callable handle.
    py::handle property = reinterpret_cast<PyObject*>(&PyProperty_Type);
    c.set(n, property(fget, fset));
}

// Marks the getter with __isabstractmethod__ = True; `property` reports itself abstract when its
// getter is, so abc treats the property as abstract.
void def_abstract_property(rt::ClassBody& c, const char* n, py::handle returns, const char* doc) {
    def_property(c, n, not_yet, returns, doc);
    fget_of(c, n).attr("__isabstractmethod__") = py::bool_(true);
}

// Raises NotImplementedError naming the called function by its qualified name, for example
// "Polyline.split is not available yet".
py::object not_yet(const rt::Args& a) {
    py::object qualname = a.function().attr("__qualname__");
    rt::raise(PyExc_NotImplementedError, std::string(py::str(qualname)) + " is not available yet");
}

// Raises the AttributeError message Python gives for a missing attribute, using the class name of
// the first argument, for example "'Group' has no attribute 'children'".
py::object hidden_children(const rt::Args& a) {
    std::string name = py::str(class_name(a[0]));
    rt::raise(PyExc_AttributeError, "'" + name + "' has no attribute 'children'");
}

// ------------------------------------------------------------ value fast paths

// CPython 3.11 keeps the attribute values of an instance of an ordinary class
// in an array (its "inline values") whose pointer sits four pointers before
// the object, indexed like the class's shared attribute keys. The first three
// attributes every instance of Vector and Point gets are always the same three,
// so they sit at indices 0, 1 and 2; `calibrate` confirms that on a real
// instance before the direct read is used.
#if PY_VERSION_HEX >= 0x030B0000 && PY_VERSION_HEX < 0x030C0000
#define BRIVET_INLINE_VALUES 1
#endif

namespace {

#ifdef BRIVET_INLINE_VALUES
PyObject** inline_values(PyObject* obj) { return *(reinterpret_cast<PyObject***>(obj) - 4); }
#endif

}  // namespace

// Stores the interned name pointers, so later getattr and setattr calls pass the same key objects
// each time.
Triple::Triple(const char* a, const char* b, const char* c)
    : names_{rt::interned(a).ptr(), rt::interned(b).ptr(), rt::interned(c).ptr()} {}

// direct_ is cleared first, so every early return leaves the slow path selected. It is set only
// when the type has a managed dict, the values array exists, and each of the three attributes read
// normally is the very object at values[0], values[1] and values[2]. On other Python versions the
// block is compiled out and direct_ stays false.
void Triple::calibrate(PyObject* instance) {
    direct_ = false;
#ifdef BRIVET_INLINE_VALUES
    if (!(Py_TYPE(instance)->tp_flags & Py_TPFLAGS_MANAGED_DICT)) return;
    PyObject** values = inline_values(instance);
    if (!values) return;
    for (int i = 0; i < 3; ++i) {
        PyObject* expected = PyObject_GetAttr(instance, names_[i]);
        if (!expected) {
            PyErr_Clear();
            return;
        }
        Py_DECREF(expected);  // the instance holds it
        if (values[i] != expected) return;
    }
    direct_ = true;
#endif
}

// On a failed read it returns false with the Python error still set; out[0..i-1] may already have
// been filled by then.
bool Triple::read_attributes(PyObject* obj, PyObject* out[3]) const {
    for (int i = 0; i < 3; ++i) {
        PyObject* value = PyObject_GetAttr(obj, names_[i]);
        if (!value) return false;
        out[i] = value;
        Py_DECREF(value);  // borrowed from here on: the object holds it
    }
    return true;
}

// Takes ownership of all three values: each one is released whether or not its assignment
// succeeded. tp_setattro is called directly only when it is the generic setter; any custom
// __setattr__ goes through PyObject_SetAttr.
bool Triple::write(PyObject* obj, PyObject* values[3]) const {
    // The names are interned already: skip the lookup of PyObject_SetAttr for
    // the ordinary attribute assignment of a class without __setattr__.
    setattrofunc set = Py_TYPE(obj)->tp_setattro;
    if (set != PyObject_GenericSetAttr) set = PyObject_SetAttr;
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        // After the first failure the remaining names are not assigned, but their values are still
        // released by the next line.
        if (ok) ok = set(obj, names_[i], values[i]) == 0;
        Py_DECREF(values[i]);
    }
    return ok;
}

// Creates the object through tp_new with an empty argument tuple, so __init__ never runs, then
// writes the three floats. It returns a new reference, or null with the error set.
PyObject* new_exact(PyTypeObject* type, const Triple& triple, const double v[3]) {
    // Created once and reused for every call.
    static PyObject* empty = PyTuple_New(0);
    PyObject* obj = type->tp_new(type, empty, nullptr);
    if (!obj) return nullptr;
    PyObject* values[3] = {PyFloat_FromDouble(v[0]), PyFloat_FromDouble(v[1]), PyFloat_FromDouble(v[2])};
    // If any float fails to allocate, the others are released (Py_XDECREF accepts null) along with
    // the half-built object.
    if (!values[0] || !values[1] || !values[2]) {
        for (PyObject* value : values) Py_XDECREF(value);
        Py_DECREF(obj);
        return nullptr;
    }
    // write has already released the values, so only the object is dropped here.
    if (!triple.write(obj, values)) {
        Py_DECREF(obj);
        return nullptr;
    }
    return obj;
}

// Only the exact Vector class takes the tp_new fast path; subclasses and other classes are called
// normally with three floats, so their __init__ runs.
py::object make_vector(py::handle cls, const core::Vec3& v) {
    const double values[3] = {v.x, v.y, v.z};
    if (cls.ptr() == reinterpret_cast<PyObject*>(refs().vector)) {
        PyObject* obj = new_exact(refs().vector, vector_xyz(), values);
        if (!obj) rt::throw_current();
        return py::reinterpret_steal<py::object>(obj);
    }
    return cls(py::float_(v.x), py::float_(v.y), py::float_(v.z));
}

// Reads ISCLOSE_RTOL and ISCLOSE_ATOL from the module globals on each call, so a reassignment from
// Python takes effect at once; negative values are rejected with ValueError.
void tolerances(double& rel_tol, double& abs_tol) {
    static PyObject* rel_name = rt::interned("ISCLOSE_RTOL").ptr();
    static PyObject* abs_name = rt::interned("ISCLOSE_ATOL").ptr();
    PyObject* rel = PyDict_GetItemWithError(refs().globals, rel_name);
    // ATOL is looked up only when RTOL was found, so the NameError names ISCLOSE_RTOL first when
    // both are missing.
    PyObject* abs = rel ? PyDict_GetItemWithError(refs().globals, abs_name) : nullptr;
    if (!rel || !abs) {
        if (!PyErr_Occurred())
            PyErr_Format(PyExc_NameError, "name '%s' is not defined", rel ? "ISCLOSE_ATOL" : "ISCLOSE_RTOL");
        rt::throw_current();
    }
    rel_tol = rt::to_double(rel);
    abs_tol = rt::to_double(abs);
    if (rel_tol < 0.0 || abs_tol < 0.0) rt::raise(PyExc_ValueError, "tolerances must be non-negative");
}

// Exact floats use the shortest round-trip repr with ".0" added, for example 1.0 becomes "1.0" and
// 0.1 becomes "0.1"; any other value goes through format(value, "").
void append_formatted(std::string& out, PyObject* value) {
    if (PyFloat_CheckExact(value)) {
        char* text = PyOS_double_to_string(PyFloat_AS_DOUBLE(value), 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
        if (!text) rt::throw_current();
        out += text;
        PyMem_Free(text);
        return;
    }
    // The empty format spec is created once and reused.
    static PyObject* empty = PyUnicode_FromString("");
    PyObject* text = PyObject_Format(value, empty);
    if (!text) rt::throw_current();
    Py_ssize_t size;
    const char* utf8 = PyUnicode_AsUTF8AndSize(text, &size);
    if (!utf8) {
        Py_DECREF(text);
        rt::throw_current();
    }
    out.append(utf8, static_cast<std::size_t>(size));
    Py_DECREF(text);
}

// ------------------------------------------------------------ arrays and transforms

long list_index(py::handle index, long size) {
    // Mirrors Python's list errors, but negative indices do not wrap: with size 3, indices 0 to 2
    // pass while 3, -1 and values too large for a long raise IndexError. bool passes PyLong_Check
    // as an int subclass.
    PyObject* value = index.ptr();
    if (!PyLong_Check(value)) {
        PyErr_Format(PyExc_TypeError, "list indices must be integers, not %s", Py_TYPE(value)->tp_name);
        rt::throw_current();
    }
    int overflow = 0;
    long i = PyLong_AsLongAndOverflow(value, &overflow);
    if (i == -1 && PyErr_Occurred()) rt::throw_current();
    if (overflow || i < 0 || i >= size) rt::raise(PyExc_IndexError, "list index out of range");
    return i;
}

// Builds a 4x4 float64 array from the matrix's data buffer; from_array below reads the same 4x4
// shape back into `m`.
py::object to_array(const core::Mat4& m) { return new_float64_array(m.data(), {4, 4}); }

bool from_array(py::handle value, core::Mat4& m) { return read_float64_array(value, {4, 4}, m.data()); }

namespace {

// Accepts float and its subclasses, but only exact int, so True is refused. An int too large for a
// double, such as 10**400, returns false with the OverflowError cleared.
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

// Tries three paths in order: a Vector instance (the direct read is allowed only for the exact
// type), an exact tuple or list of length 3, and otherwise a float64 array of shape (3). For
// example (1, 2.5, 3) gives (1.0, 2.5, 3.0), while [1, 2] returns false.
bool three_numbers(py::handle value, core::Vec3& out) {
    PyObject* v = value.ptr();
    if (PyObject_TypeCheck(v, refs().vector)) {
        PyObject* items[3];
        if (!vector_xyz().read(v, Py_TYPE(v) == refs().vector, items)) {
            PyErr_Clear();
            return false;
        }
        // The && chain stops at the first non-number, so `out` may be partly written when this
        // returns false.
        return plain_number(items[0], out.x) && plain_number(items[1], out.y) && plain_number(items[2], out.z);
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

// Looks up the `uuid` module through global() on each call, then returns uuid.uuid4().hex, a
// 32-character lowercase hex string.
py::object uuid4_hex() {
    static PyObject* uuid4 = rt::interned("uuid4").ptr();
    static PyObject* hex = rt::interned("hex").ptr();
    py::object uuid = global("uuid");
    PyObject* value = PyObject_CallMethodNoArgs(uuid.ptr(), uuid4);
    if (!value) rt::throw_current();
    PyObject* text = PyObject_GetAttr(value, hex);
    Py_DECREF(value);
    if (!text) rt::throw_current();
    return py::reinterpret_steal<py::object>(text);
}

// Returns type(obj).__name__, the unqualified class name, as a new reference.
py::object class_name(py::handle obj) {
    static PyObject* name_attr = rt::interned("__name__").ptr();
    PyObject* value = PyObject_GetAttr(reinterpret_cast<PyObject*>(Py_TYPE(obj.ptr())), name_attr);
    if (!value) rt::throw_current();
    return py::reinterpret_steal<py::object>(value);
}

}  // namespace brivet::geometry
