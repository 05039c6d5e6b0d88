// Vector: the three-dimensional vector of the geometry module.
//
// Components are plain instance attributes x, y and z. The operations run on
// doubles when all components are floats (the normal case) and fall back to
// the interpreter's own arithmetic when app code stored something else.
#include <cerrno>
#include <cmath>

#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

namespace {

using core::Vec3;

inline bool is_exact(PyObject* o) { return Py_TYPE(o) == refs().vector; }

using rt::steal;

// The components of a vector, or of any object with x, y and z, held for
// the whole operation.
struct Components {
    py::object v[3];
    explicit Components(PyObject* o) {
        if (!vector_xyz().read(o, is_exact(o), v)) rt::throw_current();
    }
    bool floats() const {
        return PyFloat_CheckExact(v[0].ptr()) && PyFloat_CheckExact(v[1].ptr()) && PyFloat_CheckExact(v[2].ptr());
    }
    Vec3 vec() const {
        return {PyFloat_AS_DOUBLE(v[0].ptr()), PyFloat_AS_DOUBLE(v[1].ptr()), PyFloat_AS_DOUBLE(v[2].ptr())};
    }
};

// A new vector of the receiver's class from three computed values, each
// converted by the constructor.
py::object make_like(PyObject* self, py::object a, py::object b, py::object c) {
    py::handle cls = reinterpret_cast<PyObject*>(Py_TYPE(self));
    if (is_exact(self)) return make_vector(cls, {rt::to_double(a), rt::to_double(b), rt::to_double(c)});
    return rt::call(cls, {a, b, c});
}

// Both operands exact Vectors holding floats: the receiver's class is Vector.
inline bool both_floats(PyObject* self, PyObject* other, Vec3& p, Vec3& q) {
    return vector_xyz().read_floats(self, refs().vector, p) && vector_xyz().read_floats(other, refs().vector, q);
}

py::object like(PyObject* self, const Vec3& v) { return make_vector(reinterpret_cast<PyObject*>(Py_TYPE(self)), v); }

// Generic arithmetic on components of any type.
py::object add(py::handle a, py::handle b) { return steal(PyNumber_Add(a.ptr(), b.ptr())); }
py::object subtract(py::handle a, py::handle b) { return steal(PyNumber_Subtract(a.ptr(), b.ptr())); }
py::object multiply(py::handle a, py::handle b) { return steal(PyNumber_Multiply(a.ptr(), b.ptr())); }

[[noreturn]] void overflow() {
    errno = ERANGE;
    PyErr_SetFromErrno(PyExc_OverflowError);
    rt::throw_current();
}

// x**2 + y**2 + z**2, each square by the power operation.
py::object squared_magnitude(PyObject* self) {
    Components c(self);
    if (c.floats()) {
        double squared;
        if (!core::squared_magnitude(c.vec(), squared)) overflow();
        return steal(PyFloat_FromDouble(squared));
    }
    static PyObject* two = PyLong_FromLong(2);
    py::object sum = steal(PyNumber_Power(c.v[0].ptr(), two, Py_None));
    sum = add(sum, steal(PyNumber_Power(c.v[1].ptr(), two, Py_None)));
    return add(sum, steal(PyNumber_Power(c.v[2].ptr(), two, Py_None)));
}

py::object magnitude(PyObject* self) {
    py::object squared;
    if (is_exact(self)) {
        squared = squared_magnitude(self);
    } else {
        squared = rt::getattr(self, "squared_magnitude"_n);
    }
    if (PyFloat_CheckExact(squared.ptr())) return steal(PyFloat_FromDouble(std::sqrt(PyFloat_AS_DOUBLE(squared.ptr()))));
    return rt::call_method(rt::global("math"_n), "sqrt"_n, {squared});
}

py::object vector_eq(PyObject* self, PyObject* other) {
    if (!rt::is_instance(other, reinterpret_cast<PyObject*>(refs().vector))) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    double rel_tol, abs_tol;
    tolerances(rel_tol, abs_tol);
    Vec3 p, q;
    if (both_floats(self, other, p, q))
        return py::bool_(core::isclose(p.x, q.x, rel_tol, abs_tol) && core::isclose(p.y, q.y, rel_tol, abs_tol) &&
                         core::isclose(p.z, q.z, rel_tol, abs_tol));
    return py::bool_(triples_close(self, other, vector_xyz(), rel_tol, abs_tol));
}

py::object vector_mul(PyObject* self, PyObject* factor) {
    Components c(self);
    if (c.floats() && PyFloat_CheckExact(factor)) return like(self, c.vec() * PyFloat_AS_DOUBLE(factor));
    // The factor's own arithmetic for each component, as `self.x * other` would be.
    return make_like(self, multiply(c.v[0], factor), multiply(c.v[1], factor), multiply(c.v[2], factor));
}

py::object index_item(PyObject* self, PyObject* index) {
    long i = list_index(index, 3);
    return rt::getattr(self, vector_xyz().names()[i]);
}

// The body behind iteration: x, y and z read into a triple at the
// iterator's first step.
PyObject* the_components = nullptr;

// `v + w` and `v - w` otherwise reach the methods through the interpreter's
// generic number slot (a type lookup, then a call). The class's own slots do
// the common case, two exact vectors of floats, directly and call the method
// for anything else. The interpreter puts its generic slot back whenever app
// code assigns or deletes `__add__` or `__sub__` on the class, and gives
// subclasses the generic slot when they are made, so these run only while
// the methods are the module's own.
PyObject* add_method = nullptr;
PyObject* subtract_method = nullptr;

template <bool subtract>
PyObject* operator_slot(PyObject* left, PyObject* right) {
    // A vector on the right only: the left operand's slot declined, and the
    // class has no reflected forms.
    if (Py_TYPE(left) != refs().vector) Py_RETURN_NOTIMPLEMENTED;
    Vec3 u, w;
    if (both_floats(left, right, u, w)) {
        const Vec3 r = subtract ? u - w : u + w;
        const double values[3] = {r.x, r.y, r.z};
        return new_exact(refs().vector, vector_xyz(), values);
    }
    PyObject* args[2] = {left, right};
    return PyObject_Vectorcall(subtract ? subtract_method : add_method, args, 2, nullptr);
}

// dot and cross of two exact vectors of floats, tried before any binding
// (see FunctionRef::first_try); anything else is left to the methods.
PyObject* dot_first(PyObject* const* args, Py_ssize_t nargs) {
    Vec3 p, q;
    if (nargs != 2 || !both_floats(args[0], args[1], p, q)) return nullptr;
    return PyFloat_FromDouble(core::dot(p, q));
}

PyObject* cross_first(PyObject* const* args, Py_ssize_t nargs) {
    Vec3 u, w;
    if (nargs != 2 || !both_floats(args[0], args[1], u, w)) return nullptr;
    const Vec3 r = core::cross(u, w);
    const double values[3] = {r.x, r.y, r.z};
    return new_exact(refs().vector, vector_xyz(), values);
}

void install_operator_slots(PyTypeObject* type) {
    add_method = rt::getattr(reinterpret_cast<PyObject*>(type), "__add__").release().ptr();
    subtract_method = rt::getattr(reinterpret_cast<PyObject*>(type), "__sub__").release().ptr();
    rt::fast::set_number_slot(type, &PyNumberMethods::nb_add, operator_slot<false>);
    rt::fast::set_number_slot(type, &PyNumberMethods::nb_subtract, operator_slot<true>);
}

}  // namespace

void define_vector(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object vector_ref = py::str("Vector");
    py::object iterator_of_float = rt::subscript(m.get("Iterator"), {b.float_});

    py::object cls = rt::def_class(m, "Vector", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("x").annot(b.float_).as_float(), rt::arg("y").annot(b.float_).as_float(),
                  rt::arg("z", py::float_(0.0)).annot(b.float_).as_float()},
                 [](const rt::Args& a) {
                     PyObject* self = a[0].ptr();
                     PyObject* values[3] = {Py_NewRef(a[1].ptr()), Py_NewRef(a[2].ptr()), Py_NewRef(a[3].ptr())};
                     if (!vector_xyz().write(self, values)) rt::throw_current();
                     return py::none();
                 })
            .doc("A three-dimensional vector.\n\n"
                 ":param x: X-coordinate\n"
                 ":param y: Y-coordinate\n"
                 ":param z: Z-coordinate (default: 0)")
            .returns(py::none());

        c.method("__getitem__", {rt::arg("index").annot(b.int_)},
                 [](const rt::Args& a) { return index_item(a[0].ptr(), a[1].ptr()); })
            .returns(b.float_);

        c.method("__iter__", {}, [](const rt::Args& a) { return lazy_items(the_components, a[0]); })
            .returns(iterator_of_float);

        c.method("__eq__", {rt::arg("other").annot(b.object)},
                 [](const rt::Args& a) { return vector_eq(a[0].ptr(), a[1].ptr()); })
            .returns(b.bool_);

        c.method("__repr__", {}, [](const rt::Args& a) { return triple_repr("Vector", a[0], vector_xyz()); })
            .returns(b.str);

        c.method("__neg__", {}, [](const rt::Args& a) {
             PyObject* self = a[0].ptr();
             Components v(self);
             if (v.floats()) return like(self, -v.vec());
             return make_like(self, steal(PyNumber_Negative(v.v[0].ptr())), steal(PyNumber_Negative(v.v[1].ptr())),
                              steal(PyNumber_Negative(v.v[2].ptr())));
         }).returns(vector_ref);

        c.method("__add__", {rt::arg("other").annot(vector_ref)}, [](const rt::Args& a) {
             PyObject* self = a[0].ptr();
             Vec3 u, w;
             if (both_floats(self, a[1].ptr(), u, w)) return make_vector(u + w);
             Components v(self), o(a[1].ptr());
             if (v.floats() && o.floats()) return like(self, v.vec() + o.vec());
             return make_like(self, add(v.v[0], o.v[0]), add(v.v[1], o.v[1]), add(v.v[2], o.v[2]));
         }).returns(vector_ref);

        c.method("__sub__", {rt::arg("other").annot(vector_ref)}, [](const rt::Args& a) {
             PyObject* self = a[0].ptr();
             Vec3 u, w;
             if (both_floats(self, a[1].ptr(), u, w)) return make_vector(u - w);
             Components v(self), o(a[1].ptr());
             if (v.floats() && o.floats()) return like(self, v.vec() - o.vec());
             return make_like(self, subtract(v.v[0], o.v[0]), subtract(v.v[1], o.v[1]), subtract(v.v[2], o.v[2]));
         }).returns(vector_ref);

        c.method("__mul__", {rt::arg("other").annot(b.float_).as_float()},
                 [](const rt::Args& a) { return vector_mul(a[0].ptr(), a[1].ptr()); })
            .returns(vector_ref);

        c.method("__rmul__", {rt::arg("other").annot(b.float_).as_float()}, [](const rt::Args& a) {
             PyObject* self = a[0].ptr();
             if (is_exact(self)) return vector_mul(self, a[1].ptr());
             return rt::call_method(self, "__mul__"_n, {a[1]});
         }).returns(vector_ref);

        c.property(
            "squared_magnitude", [](const rt::Args& a) { return squared_magnitude(a[0].ptr()); }, nullptr,
            "Vector magnitude without square root; faster than magnitude.")
            .returns(b.float_);
        c.property(
            "magnitude", [](const rt::Args& a) { return magnitude(a[0].ptr()); }, nullptr,
            "Magnitude (length) of the Vector.")
            .returns(b.float_);
        c.property(
            "coordinates",
            [](const rt::Args& a) {
                Components v(a[0].ptr());
                return py::make_tuple(v.v[0], v.v[1], v.v[2]);
            },
            nullptr, "Coordinates of the Vector as tuple (X, Y, Z).")
            .returns(t.triple);

        c.method("normalize", {}, [](const rt::Args& a) {
             PyObject* self = a[0].ptr();
             py::object m = magnitude(self);
             Components v(self);
             if (v.floats() && PyFloat_CheckExact(m.ptr())) {
                 double d = PyFloat_AS_DOUBLE(m.ptr());
                 if (d != 0.0) {
                     Vec3 u = v.vec();
                     return like(self, {u.x / d, u.y / d, u.z / d});
                 }
             }
             py::object parts[3];
             for (int i = 0; i < 3; ++i) {
                 parts[i] = py::reinterpret_steal<py::object>(PyNumber_TrueDivide(v.v[i].ptr(), m.ptr()));
                 if (!parts[i]) {
                     if (!PyErr_ExceptionMatches(PyExc_ZeroDivisionError)) rt::throw_current();
                     py::object cause = py::reinterpret_steal<py::object>(PyErr_GetRaisedException());
                     rt::raise_from(PyExc_ValueError, "Null vector can't be normalized", cause);
                 }
             }
             return make_like(self, parts[0], parts[1], parts[2]);
         })
            .doc("Return the normalized vector (with unit-length).")
            .returns(vector_ref);

        c.method("dot", {rt::arg("other").annot(vector_ref)}, [](const rt::Args& a) -> py::object {
             Vec3 p, q;
             if (both_floats(a[0].ptr(), a[1].ptr(), p, q)) return steal(PyFloat_FromDouble(core::dot(p, q)));
             Components v(a[0].ptr()), o(a[1].ptr());
             if (v.floats() && o.floats()) return steal(PyFloat_FromDouble(core::dot(v.vec(), o.vec())));
             py::object sum = multiply(v.v[0], o.v[0]);
             sum = add(sum, multiply(v.v[1], o.v[1]));
             return add(sum, multiply(v.v[2], o.v[2]));
         })
            .doc("Scalar product of this vector and `other`.")
            .returns(b.float_)
            .first_try(dot_first);

        c.method("cross", {rt::arg("other").annot(vector_ref)}, [](const rt::Args& a) {
             PyObject* self = a[0].ptr();
             Vec3 u, w;
             if (both_floats(self, a[1].ptr(), u, w)) return make_vector(core::cross(u, w));
             Components v(self), o(a[1].ptr());
             if (v.floats() && o.floats()) return like(self, core::cross(v.vec(), o.vec()));
             auto p = [&](int i, int j) { return multiply(v.v[i], o.v[j]); };
             return make_like(self, subtract(p(1, 2), p(2, 1)), subtract(p(2, 0), p(0, 2)), subtract(p(0, 1), p(1, 0)));
         })
            .doc("Vector product of this vector and `other`.")
            .returns(vector_ref)
            .first_try(cross_first);
    });
    refs().vector = reinterpret_cast<PyTypeObject*>(cls.inc_ref().ptr());
    install_operator_slots(refs().vector);
    the_components = rt::make_function(m, "_vector_components", {rt::arg("vector")}, [](const rt::Args& a) {
                         Components v(a[0].ptr());
                         return py::object(py::make_tuple(v.v[0], v.v[1], v.v[2]));
                     }).release().ptr();
    // The first instance fixes where the components live; see Triple.
    vector_xyz().calibrate(cls(1.5, 2.5, 3.5).ptr());
}

}  // namespace brivet::geometry
