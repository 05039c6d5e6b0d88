// The transform-matrix functions: 4x4 homogeneous matrices built in C++ for
// the usual arguments (a Vector, or three plain numbers), and by the array
// library's own operations for anything else, so that odd arguments fail or
// broadcast exactly as arrays do.
#include <cmath>

#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

namespace {

using core::Mat4;
using core::Vec3;

using rt::steal;

// PyObject_TypeCheck also accepts subclasses of Vector, so any Vector-derived object counts here
// and is replaced by its coordinates in as_coordinates.
bool is_vector(py::handle o) { return PyObject_TypeCheck(o.ptr(), refs().vector); }

// A Vector stands for its coordinates.
py::object as_coordinates(py::handle value) {
    if (is_vector(value)) return rt::getattr(value, "coordinates");
    return py::reinterpret_borrow<py::object>(value);
}

// Builds slice(None, stop, None), the object Python makes for `[:stop]`; slice_to(3) selects the
// first three rows or items.
py::object slice_to(Py_ssize_t stop) {
    py::object end = py::int_(stop);
    return steal(PySlice_New(Py_None, end.ptr(), Py_None));
}

py::object slice_all() { return steal(PySlice_New(Py_None, Py_None, Py_None)); }

// M[:3, column] for the array library's item assignment.
py::object rows_0_2(py::object column) { return py::make_tuple(slice_to(3), std::move(column)); }

// x, y, z of a Point of the exact class, of a Vector, or of exactly three plain numbers.
bool point_numbers(py::handle value, Vec3& out) {
    // Only the exact Point class takes the fast read; a subclass falls through to three_numbers
    // and, if that fails, the caller's general path.
    PyObject* v = value.ptr();
    if (Py_TYPE(v) == refs().point) {
        return point_xyz().read_floats(v, refs().point, out);
    }
    return three_numbers(value, out);
}

// The first three plain numbers of a tuple or list, or the three of a Vector
// or 1-D float array.
bool first_three(py::handle value, Vec3& out) {
    // A tuple or list longer than three is cut to its first three items, matching the
    // `direction[:3]` that rotation_general takes, so both paths use the same axis. For example
    // (1, 0, 0, 1) reads as (1, 0, 0).
    PyObject* v = value.ptr();
    if ((PyTuple_CheckExact(v) || PyList_CheckExact(v)) && PySequence_Fast_GET_SIZE(v) > 3) {
        py::object head = steal(PySequence_GetSlice(v, 0, 3));
        return three_numbers(head, out);
    }
    return three_numbers(value, out);
}

[[noreturn]] void zero_direction() {
    rt::raise(PyExc_ValueError, "The rotation direction is a zero-length vector; it gives no axis to rotate about.");
}

[[noreturn]] void zero_normal() {
    rt::raise(PyExc_ValueError, "The mirror normal is a zero-length vector; it gives no plane to mirror in.");
}

// np.array(data, dtype=np.float64)
py::object float64_array(const py::object& np, py::handle data) {
    return rt::call_method(np, "array"_n, {array_input(data)}, rt::keywords<"dtype">(), {rt::getattr(np, "float64")});
}

// Whether a 1-D array of numbers has length zero (its squared length is 0).
bool zero_length(const py::object& np, const py::object& data) {
    // Arrays that are not 1-D return false, so the zero check lets them through to the array
    // operations, which then broadcast or raise as arrays do. The test is exact: a tiny nonzero
    // length passes.
    py::object array = float64_array(np, data);
    if (rt::getattr(array, "ndim").cast<int>() != 1) return false;
    return rt::call_method(np, "dot", {array, array}).cast<double>() == 0.0;
}

py::object unit_vector_impl(py::handle data, py::handle axis, py::handle out) {
    py::object np = rt::global("np"_n);
    py::object result;
    // Without `out` a fresh float64 copy is made, so the caller's data is never divided in place.
    if (out.is_none()) {
        result = rt::call_method(np, "array"_n, {array_input(data)},
                                 rt::keywords<"dtype", "copy">(), {rt::getattr(np, "float64"), Py_True});
        // For a 1-D array the length is sqrt(dot(v, v)) and `axis` is not used. For example [3, 4]
        // gives dot 25, length 5 and [0.6, 0.8].
        if (rt::getattr(result, "ndim").cast<int>() == 1) {
            py::object length = rt::call_method(rt::global("math"_n), "sqrt", {rt::call_method(np, "dot", {result, result})});
            return steal(PyNumber_InPlaceTrueDivide(result.ptr(), length.ptr()));
        }
    } else {
        // When `out` is a different object, data is first copied into it with `out[:] = data`;
        // when it is data itself, the division below works on data in place.
        if (!out.is(data)) {
            if (PyObject_SetItem(out.ptr(), slice_all().ptr(), rt::call_method(np, "asarray", {array_input(data)}).ptr()) < 0)
                rt::throw_current();
        }
        result = py::reinterpret_borrow<py::object>(out);
    }
    py::object squares = steal(PyNumber_Multiply(result.ptr(), result.ptr()));
    // Squares are summed along `axis` (the whole array when None), and atleast_1d keeps the sum an
    // array so the next call can write into it.
    py::object length = rt::call_method(np, "atleast_1d", {rt::call_method(np, "sum", {squares, axis})});
    // np.sqrt with the same array as its output replaces the sums by their roots in place.
    rt::call_method(np, "sqrt", {length, length});
    // Restores the summed axis with length one, so for a (2, 3) array and axis=1 the (2,) lengths
    // become (2, 1) and divide each row.
    if (!axis.is_none()) length = rt::call_method(np, "expand_dims", {length, axis});
    result = steal(PyNumber_InPlaceTrueDivide(result.ptr(), length.ptr()));
    // With `out` the result lives in out and the call returns None.
    if (out.is_none()) return result;
    return py::none();
}

// The rotation by the array library's operations, step by step.
py::object rotation_general(double angle, py::object direction, py::handle point) {
    py::object np = rt::global("np"_n);
    // Builds R = cos·I + (1 − cos)·u⊗u + sin·[u]×, the rotation by `angle` about the unit axis u
    // by the right-hand rule. For angle π/2 about (0, 0, 1): cos 0, sin 1, and R maps (1, 0, 0) to
    // (0, 1, 0).
    const double s = std::sin(angle), c = std::cos(angle);
    py::object head = steal(PyObject_GetItem(direction.ptr(), slice_to(3).ptr()));
    if (zero_length(np, head)) zero_direction();
    py::object u = unit_vector_impl(head, py::none(), py::none());
    py::object r = rt::call_method(np, "diag", {py::make_tuple(c, c, c)});
    py::object outer = steal(PyNumber_Multiply(rt::call_method(np, "outer", {u, u}).ptr(), py::float_(1.0 - c).ptr()));
    r = steal(PyNumber_InPlaceAdd(r.ptr(), outer.ptr()));
    // u is scaled by sin in place; the skew matrix below is read from these scaled components.
    u = steal(PyNumber_InPlaceMultiply(u.ptr(), py::float_(s).ptr()));
    auto at = [&](int i) { return steal(PySequence_GetItem(u.ptr(), i)); };
    auto neg = [&](int i) { return steal(PyNumber_Negative(at(i).ptr())); };
    py::object skew = float64_array(np, py::make_tuple(py::make_tuple(0.0, neg(2), at(1)),
                                                       py::make_tuple(at(2), 0.0, neg(0)),
                                                       py::make_tuple(neg(1), at(0), 0.0)));
    r = steal(PyNumber_InPlaceAdd(r.ptr(), skew.ptr()));
    py::object m = rt::call_method(np, "identity", {py::int_(4)});
    if (PyObject_SetItem(m.ptr(), py::make_tuple(slice_to(3), slice_to(3)).ptr(), r.ptr()) < 0) rt::throw_current();
    // Rotating about an axis through p is x ↦ R(x − p) + p, so the translation column is p − R·p;
    // with no point the axis passes through the origin and the column stays zero.
    if (!point.is_none()) {
        py::object p = float64_array(np, steal(PySequence_Tuple(point.ptr())));
        py::object shifted = steal(PyNumber_Subtract(p.ptr(), rt::call_method(np, "dot", {r, p}).ptr()));
        if (PyObject_SetItem(m.ptr(), rows_0_2(py::int_(3)).ptr(), shifted.ptr()) < 0) rt::throw_current();
    }
    return m;
}

py::object reflection_general(py::handle point, py::object normal) {
    py::object np = rt::global("np"_n);
    // The mirror is I − 2·n⊗n on the 3x3 block, plus translation 2(p·n)·n. For normal (0, 0, 1)
    // and point (0, 0, 5) the block is diag(1, 1, −1) and the column (0, 0, 10), mapping z to 10 −
    // z.
    if (zero_length(np, normal)) zero_normal();
    py::object n = unit_vector_impl(normal, py::none(), py::none());
    py::object m = rt::call_method(np, "identity", {py::int_(4)});
    py::object block = py::make_tuple(slice_to(3), slice_to(3));
    py::object current = steal(PyObject_GetItem(m.ptr(), block.ptr()));
    // A size of 1 is accepted as well as 3: its 1x1 outer product broadcasts over the whole 3x3
    // block.
    const Py_ssize_t size = PyNumber_AsSsize_t(rt::getattr(n, "size").ptr(), PyExc_OverflowError);
    if (size == -1 && PyErr_Occurred()) rt::throw_current();
    if (size != 1 && size != 3) {
        // outer(n, n) is size x size, which the 3x3 block cannot take: the
        // subtraction below fails. It fails here first, on a stand-in of that
        // shape that holds one number, before the outer product is made.
        py::object shape = py::make_tuple(size, size);
        py::object stand_in = rt::call_method(np, "broadcast_to", {py::float_(0.0), shape});
        current = steal(PyNumber_InPlaceSubtract(current.ptr(), stand_in.ptr()));
    }
    py::object twice = steal(PyNumber_Multiply(py::float_(2.0).ptr(), rt::call_method(np, "outer", {n, n}).ptr()));
    current = steal(PyNumber_InPlaceSubtract(current.ptr(), twice.ptr()));
    if (PyObject_SetItem(m.ptr(), block.ptr(), current.ptr()) < 0) rt::throw_current();
    // The point is turned into a tuple first, so any iterable of coordinates works.
    py::object d = rt::call_method(np, "dot", {array_input(steal(PySequence_Tuple(point.ptr()))), n});
    py::object k = steal(PyNumber_Multiply(py::float_(2.0).ptr(), d.ptr()));
    py::object column = steal(PyNumber_Multiply(k.ptr(), n.ptr()));
    if (PyObject_SetItem(m.ptr(), rows_0_2(py::int_(3)).ptr(), column.ptr()) < 0) rt::throw_current();
    return m;
}

}  // namespace

// Exactly three plain numbers go through the C++ core; anything else is written with `M[:3, 3] =
// values`, so the array library's assignment accepts or rejects it.
py::object translation_matrix(py::handle direction) {
    Vec3 d;
    if (three_numbers(direction, d)) return to_array(core::translation(d));
    py::object values = array_input(as_coordinates(direction));
    py::object m = rt::call_method(rt::global("np"_n), "identity", {py::int_(4)});
    if (PyObject_SetItem(m.ptr(), rows_0_2(py::int_(3)).ptr(), values.ptr()) < 0) rt::throw_current();
    return m;
}

py::object scaling_matrix(py::handle scaling_vector) {
    Vec3 s;
    if (three_numbers(scaling_vector, s)) return to_array(core::scaling(s));
    py::object values = as_coordinates(scaling_vector);
    // The general path starts from zeros, sets the three diagonal factors one by one from
    // `values[i]`, then the homogeneous 1 at [3, 3].
    py::object m = rt::call_method(rt::global("np"_n), "zeros", {py::make_tuple(4, 4)});
    for (int i = 0; i < 3; ++i) {
        py::object value = steal(PySequence_GetItem(values.ptr(), i));
        if (PyObject_SetItem(m.ptr(), py::make_tuple(i, i).ptr(), value.ptr()) < 0) rt::throw_current();
    }
    if (PyObject_SetItem(m.ptr(), py::make_tuple(3, 3).ptr(), py::int_(1).ptr()) < 0) rt::throw_current();
    return m;
}

py::object rotation_matrix(double angle, py::handle direction, py::handle point) {
    py::object values = as_coordinates(direction);
    Vec3 d, p;
    // The C++ path needs both a plain point (or none) and a plain direction; if either fails the
    // whole matrix is built by rotation_general from the coordinates, with the original point.
    bool plain_point = point.is_none() || point_numbers(point, p);
    if (plain_point && first_three(values, d)) {
        Vec3 u;
        // A zero direction raises the same ValueError on both paths.
        if (!core::unit(d, u)) zero_direction();
        return to_array(core::rotation(angle, u, point.is_none() ? nullptr : &p));
    }
    return rotation_general(angle, values, point);
}

py::object reflection_matrix(py::handle point, py::handle normal) {
    py::object values = as_coordinates(normal);
    Vec3 n, p;
    // Unlike rotation, the normal must be exactly three numbers for the C++ path; longer tuples go
    // to reflection_general, which uses the whole normal.
    if (three_numbers(values, n) && point_numbers(point, p)) {
        Vec3 u;
        if (!core::unit(n, u)) zero_normal();
        return to_array(core::reflection(p, u));
    }
    return reflection_general(point, values);
}

// Sets obj._transformation to matrix · current, so the new matrix acts after the existing
// transformation. Both must convert to Mat4 for the C++ product; otherwise np.dot decides the
// result or the error.
void pre_multiply(py::handle obj, py::handle matrix) {
    py::object current = rt::getattr(obj, "_transformation"_n);
    core::Mat4 a, b;
    py::object product;
    if (from_array(matrix, a) && from_array(current, b)) {
        product = to_array(core::multiply(a, b));
    } else {
        product = rt::call_method(rt::global("np"_n), "dot", {matrix, current});
    }
    rt::setattr(obj, "_transformation"_n, product);
}

void define_transform_functions(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    // Annotation Union[Vector, triple], shared by several parameters below.
    py::object vector_or_triple = rt::subscript(m.get("Union"), {m.get("Vector"), t.triple});
    py::object point_or_triple = rt::subscript(m.get("Union"), {m.get("Point"), t.triple});

    rt::def_function(m, "translation_matrix", {rt::arg("direction").annot(vector_or_triple)},
                     [](const rt::Args& a) { return translation_matrix(a[0]); })
        .doc("The 4x4 matrix of the translation by `direction`.")
        .returns(t.ndarray);

    rt::def_function(m, "scaling_matrix", {rt::arg("scaling_vector").annot(vector_or_triple)},
                     [](const rt::Args& a) { return scaling_matrix(a[0]); })
        .doc("The 4x4 matrix that scales by the factors of `scaling_vector` along the x, y and z axes.")
        .returns(t.ndarray);

    // `angle` is converted to a float before the lambda, so PyFloat_AS_DOUBLE reads it without a
    // type check.
    rt::def_function(m, "rotation_matrix",
                     {rt::arg("angle").annot(b.float_).as_float(), rt::arg("direction").annot(vector_or_triple),
                      rt::arg("point", py::none()).annot(point_or_triple)},
                     [](const rt::Args& a) { return rotation_matrix(PyFloat_AS_DOUBLE(a[0].ptr()), a[1], a[2]); })
        .doc("The 4x4 matrix of the rotation by `angle` (radians) about the axis along `direction` through\n"
             "`point` (the origin when None), by the right-hand rule.\n\n"
             "Raises ValueError when `direction` has zero length.")
        .returns(t.ndarray);

    rt::def_function(m, "reflection_matrix",
                     {rt::arg("point").annot(point_or_triple), rt::arg("normal").annot(vector_or_triple)},
                     [](const rt::Args& a) { return reflection_matrix(a[0], a[1]); })
        .doc("The 4x4 matrix of the mirroring in the plane through `point` perpendicular to `normal`.\n\n"
             "Raises ValueError when `normal` has zero length.")
        .returns(t.ndarray);

    rt::def_function(m, "unit_vector",
                     {rt::arg("data").annot(m.get("Any")), rt::arg("axis", py::none()).annot(b.int_),
                      rt::arg("out", py::none()).annot(m.get("Any"))},
                     [](const rt::Args& a) { return unit_vector_impl(a[0], a[1], a[2]); })
        .doc("`data` divided by its length (Euclidean norm) along `axis`, as a new float array; when `out`\n"
             "is given the result is written into it and None is returned.")
        .returns(rt::subscript(m.get("Optional"), {t.ndarray}));

    rt::def_function(m, "mirror_object",
                     {rt::arg("obj").annot(m.get("TransformableObject")), rt::arg("point").annot(m.get("Point")),
                      rt::arg("normal").annot(vector_or_triple)},
                     [](const rt::Args& a) {
                         // The copy gets a fresh uuid1 so it is not the same object identity as
                         // the original.
                         py::object mirrored = rt::call_method(rt::global("copy"_n), "deepcopy", {a[0]});
                         rt::setattr(mirrored, "_uuid", rt::call_method(rt::global("uuid"_n), "uuid1"));
                         // The check reads the original's dir() after the copy has been made and
                         // renamed; when the name is absent the copy is dropped and AttributeError
                         // is raised.
                         py::list names = steal(PyObject_Dir(a[0].ptr()));
                         if (!names.contains("mirror"))
                             rt::raise(PyExc_AttributeError, "Target object has no mirror method");
                         rt::call_method(mirrored, "mirror", {a[1], a[2]});
                         return mirrored;
                     })
        .doc("A mirrored deep copy of `obj` (with a new uuid), mirrored in the plane through `point`\n"
             "perpendicular to `normal`; `obj` itself is left unchanged.")
        .returns(m.get("TransformableObject"));
}

}  // namespace brivet::geometry
