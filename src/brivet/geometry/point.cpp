// Point: an immutable location in model space, stored as the private
// instance attributes _x, _y and _z.
#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

namespace {

// Only the exact Point type passes, not subclasses. The check relies on refs().point, which is set
// once define_point has built the class.
inline bool is_exact(PyObject* o) { return Py_TYPE(o) == refs().point; }

using rt::steal;

// The coordinates of a point, held for the whole operation.
struct Coordinates {
    // Owned references to the three stored coordinate objects. A read failure raises the pending
    // Python error from the constructor.
    py::object v[3];
    explicit Coordinates(PyObject* o) {
        if (!point_xyz().read(o, is_exact(o), v)) rt::throw_current();
    }
    // True only when all three stored values are exact floats, which permits pure double
    // arithmetic.
    bool floats() const {
        return PyFloat_CheckExact(v[0].ptr()) && PyFloat_CheckExact(v[1].ptr()) && PyFloat_CheckExact(v[2].ptr());
    }
};

// The body behind iteration: _x, _y and _z read into a triple at the
// iterator's first step.
PyObject* the_coordinates = nullptr;

py::object point_eq(PyObject* self, PyObject* other) {
    // Returning NotImplemented for non-Points lets Python try the other operand's __eq__ and then
    // fall back to identity. Subclass instances pass this check.
    if (!rt::is_instance(other, reinterpret_cast<PyObject*>(refs().point))) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    double rel_tol, abs_tol;
    // The tolerances are fetched on every comparison, so a change to the core tolerances takes
    // effect at once.
    tolerances(rel_tol, abs_tol);
    core::Vec3 p, q;
    // When both points read as three doubles, each axis is compared with isclose. Otherwise the
    // stored objects are compared through triples_close with the same tolerances.
    if (point_xyz().read_floats(self, refs().point, p) && point_xyz().read_floats(other, refs().point, q)) {
        return py::bool_(core::isclose(p.x, q.x, rel_tol, abs_tol) && core::isclose(p.y, q.y, rel_tol, abs_tol) &&
                         core::isclose(p.z, q.z, rel_tol, abs_tol));
    }
    return py::bool_(triples_close(self, other, point_xyz(), rel_tol, abs_tol));
}

// Item `i` of a Point, Vector or sequence (borrowed for the fast cases).
py::object item(PyObject* source, Py_ssize_t i) {
    // Indexing is direct only for an exact tuple or list with i in range. Anything else, including
    // an out-of-range index, goes through the sequence protocol, which raises its own error.
    if (PyTuple_CheckExact(source) || PyList_CheckExact(source)) {
        if (i < PySequence_Fast_GET_SIZE(source)) return py::reinterpret_borrow<py::object>(PySequence_Fast_ITEMS(source)[i]);
    }
    return steal(PySequence_GetItem(source, i));
}

}  // namespace

void define_point(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object point_ref = py::str("Point");
    py::object point_or_triple = rt::subscript(m.get("Union"), {point_ref, t.triple});

    py::object cls = rt::def_class(
        m, "Point", {},
        "A point in three-dimensional model space, given by its X, Y and Z coordinates.\n\n"
        "The point is the basis of many structural 2D and 3D objects (lines, polylines, arcs, polygons,\n"
        "extrusions).",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::arg("x").annot(b.float_), rt::arg("y").annot(b.float_),
                      rt::arg("z", py::float_(0.0)).annot(b.float_)},
                     [](const rt::Args& a) {
                         PyObject* self = a[0].ptr();
                         // None is rejected up front so the error names the cause, rather than
                         // whatever rt::to_float would report.
                         if (a[1].is_none() || a[2].is_none() || a[3].is_none())
                             rt::raise(PyExc_TypeError, "Cannot instantiate a Point with None.");
                         py::object x = rt::to_float(a[1]);
                         py::object y = rt::to_float(a[2]);
                         py::object z = rt::to_float(a[3]);
                         // Ownership of the three converted floats is released into the array
                         // handed to write.
                         PyObject* values[3] = {x.release().ptr(), y.release().ptr(), z.release().ptr()};
                         if (!point_xyz().write(self, values)) rt::throw_current();
                         return py::none();
                     })
                .doc(":param x: X-coordinate.\n"
                     ":param y: Y-coordinate.\n"
                     ":param z: (optional) Z-coordinate, defaults to 0.")
                .returns(py::none());

            c.method("__getitem__", {rt::arg("index").annot(b.int_)}, [](const rt::Args& a) {
                 // The index is normalised by list_index against length 3 and mapped to the stored
                 // attribute name, so point[i] reads the same value as the matching property.
                 long i = list_index(a[1], 3);
                 return rt::getattr(a[0], point_xyz().names()[i]);
             }).returns(b.float_);

            // Iteration is deferred to the _point_coordinates function built below.
            c.method("__iter__", {}, [](const rt::Args& a) { return lazy_items(the_coordinates, a[0]); })
                .returns(rt::subscript(m.get("Iterator"), {b.float_}));

            c.method("__eq__", {rt::arg("other").annot(b.object)},
                     [](const rt::Args& a) { return point_eq(a[0].ptr(), a[1].ptr()); })
                .returns(b.bool_);

            c.method("__repr__", {}, [](const rt::Args& a) { return triple_repr("Point", a[0], point_xyz()); })
                .returns(b.str);

            const char* names[3] = {"x", "y", "z"};
            const char* docs[3] = {"X-coordinate.", "Y-coordinate.", "Z-coordinate."};
            // Each property has no setter, so x, y and z are read-only. i is captured by value
            // because the loop variable does not outlive the loop.
            for (int i = 0; i < 3; ++i) {
                c.property(
                    names[i],
                    [i](const rt::Args& a) { return rt::getattr(a[0], point_xyz().names()[i]); },
                    nullptr, docs[i])
                    .returns(b.float_);
            }

            c.property(
                "coordinates",
                [](const rt::Args& a) {
                    // Stored values are converted to doubles, giving a float64 array of shape (3,)
                    // whatever their original type.
                    Coordinates p(a[0].ptr());
                    double items[3];
                    for (int i = 0; i < 3; ++i) items[i] = rt::to_double(p.v[i]);
                    return new_float64_array(items, {3});
                },
                nullptr, "Coordinates of the Point as array (X, Y, Z).")
                .returns(t.ndarray);

            c.method("copy", {}, [](const rt::Args& a) {
                 PyObject* self = a[0].ptr();
                 Coordinates p(self);
                 // The object's own type is called, so a subclass copies to that subclass,
                 // re-running its __init__ with the stored values.
                 py::handle cls = reinterpret_cast<PyObject*>(Py_TYPE(self));
                 return rt::call(cls, {p.v[0], p.v[1], p.v[2]});
             })
                .doc("Returns a deep copy of the object.")
                .returns(point_ref);

            c.method("coincides_with", {rt::arg("other").annot(point_ref)},
                     [](const rt::Args& a) { return steal(PyObject_RichCompare(a[0].ptr(), a[1].ptr(), Py_EQ)); })
                .doc("Whether this point and `other` coincide (compared within the core tolerances).")
                .returns(b.bool_);

            c.method("vector_to", {rt::arg("point").annot(point_or_triple)}, [](const rt::Args& a) {
                 Coordinates p(a[0].ptr());
                 PyObject* target = a[1].ptr();
                 double origin[3] = {rt::to_double(p.v[0]), rt::to_double(p.v[1]), rt::to_double(p.v[2])};
                 bool floats = p.floats();
                 double d[3];
                 for (int i = 0; i < 3; ++i) {
                     py::object value = item(target, i);
                     // Plain double subtraction is used when the point's values are exact floats
                     // and the target item is an exact float or int. Otherwise the objects are
                     // subtracted first and the difference converted. For example, (1.0, 2.0, 3.0)
                     // to (4, 6, 3) gives (3.0, 4.0, 0.0).
                     if (floats && (PyFloat_CheckExact(value.ptr()) || PyLong_CheckExact(value.ptr()))) {
                         d[i] = rt::to_double(value) - origin[i];
                     } else {
                         d[i] = rt::to_double(steal(PyNumber_Subtract(value.ptr(), p.v[i].ptr())));
                     }
                 }
                 return make_vector({d[0], d[1], d[2]});
             })
                .doc("The vector pointing from this point to `point`.\n\n"
                     ":param point: a Point, or a short notation such as the tuple (0, 0, 0).")
                .returns(m.get("Vector"));

            c.method("get_local_coordinates",
                     {rt::arg("local_origin").annot(point_or_triple),
                      rt::arg("spherical", py::bool_(false)).annot(b.bool_)},
                     [](const rt::Args& a) {
                         py::object np = rt::global("np"_n);
                         // Both self and the origin are turned into tuples before numpy sees them;
                         // for self this goes through __iter__.
                         py::object here = rt::call_method(np, "array", {array_input(steal(PySequence_Tuple(a[0].ptr())))});
                         py::object origin = rt::call_method(np, "array", {array_input(steal(PySequence_Tuple(a[1].ptr())))});
                         py::object local = steal(PyNumber_Subtract(here.ptr(), origin.ptr()));
                         // With spherical set, the Cartesian difference is passed to
                         // cartesian_to_spherical; otherwise the numpy difference is returned as
                         // it is.
                         if (rt::truthy(a[2])) return rt::call(rt::global("cartesian_to_spherical"_n), {local});
                         return local;
                     })
                .doc("The coordinates of this point relative to `local_origin`.\n\n"
                     ":param local_origin: origin of the local coordinate system.\n"
                     ":param spherical: when true, the spherical coordinates (r, theta, phi) in the ISO\n"
                     "    convention instead of the Cartesian (dx, dy, dz).")
                .returns(t.ndarray);
        });
    // The module keeps its own reference to the class, so refs().point stays valid after cls goes
    // out of scope.
    refs().point = reinterpret_cast<PyTypeObject*>(cls.inc_ref().ptr());
    // The function object is released into a raw pointer held for the life of the process;
    // __iter__ passes it to lazy_items.
    the_coordinates = rt::make_function(m, "_point_coordinates", {rt::arg("point")}, [](const rt::Args& a) {
                          Coordinates p(a[0].ptr());
                          return py::object(py::make_tuple(p.v[0], p.v[1], p.v[2]));
                      }).release().ptr();
    // The first instance fixes where the coordinates live; see Triple. The
    // direct reads also stand in for `point.x`, `tuple(point)` and `point[i]`.
    point_xyz().calibrate(cls(1.5, 2.5, 3.5).ptr(),
                          {"x", "y", "z", "__iter__", "__getitem__", "__len__", "__length_hint__"});
}

}  // namespace brivet::geometry
