// Line and the module functions on lines, planes and ranges. The geometry is
// computed by the line core (core/lines.hpp); these bodies read the arguments,
// call it and make the results with the module's own classes.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <span>

#include "definitions.hpp"
#include "geometry.hpp"
#include "line_access.hpp"

namespace brivet::geometry {

namespace {

// Made at load and kept for the life of the process.
PyObject* the_line_class = nullptr;
// The function made at Line definition that returns a Line's (start_point, end_point) pair.
// `Line.__iter__` hands it to `lazy_items`, so both end points are computed together.
PyObject* the_both_ends = nullptr;

using rt::steal;

using rt::borrow;
using rt::truthy;

// Reads the untransformed end point stored by `__init__` (`_orig_end_point` when `end` is true,
// otherwise `_orig_start_point`) and converts it to three doubles. The line's `_transformation` is
// not applied here.
lc::XYZ local_point(py::handle line, bool end) {
    return xyz_of(rt::getattr(line, end ? "_orig_end_point"_n : "_orig_start_point"_n));
}

// This is an exact type identity test, so a subclass of Line fails it. Callers then fall back to
// the public `start_point` / `end_point` attributes, and any override of those is honoured.
bool is_exact_line(py::handle obj) { return reinterpret_cast<PyObject*>(Py_TYPE(obj.ptr())) == the_line_class; }

// start_point / end_point as a Python body reads them (`line.start_point`).
py::object point_of(py::handle line, bool end) {
    // Fast path for a plain Line: the stored local point is mapped through the 4x4
    // `_transformation` and a new Point is built. This yields the same value as the `start_point`
    // / `end_point` properties, without an attribute lookup.
    if (is_exact_line(line)) {
        lc::XYZ local = local_point(line, end);
        core::Mat4 m = transformation_of(line);
        return make_point(lc::apply_transform(std::span<const double, 16>(m), local));
    }
    return rt::getattr(line, end ? "end_point"_n : "start_point"_n);
}

// Point(*value) with the module's Point; a Point of floats is copied directly.
py::object point_from_items(py::handle value) {
    core::Vec3 v;
    // `read_floats` succeeds only for a Point whose coordinates can be read as floats, and the
    // result is a fresh Point made from those values. Any other iterable, such as a triple, takes
    // the `Point(*value)` call below.
    if (point_xyz().read_floats(value.ptr(), refs().point, v)) return make_point({v.x, v.y, v.z});
    py::object args = steal(PySequence_Tuple(value.ptr()));
    return steal(PyObject_Call(reinterpret_cast<PyObject*>(refs().point), args.ptr(), nullptr));
}

// Items 0, 1 and 2 of a point or sequence, as `vector_to` reads them.
lc::XYZ indexed_xyz(py::handle value) {
    // Points take the float fast path. Any other value must support indexing at 0, 1 and 2, and
    // each item is converted to a double. A sequence shorter than three items fails at
    // `PySequence_GetItem`.
    core::Vec3 v;
    if (point_xyz().read_floats(value.ptr(), refs().point, v)) return {v.x, v.y, v.z};
    double out[3];
    for (Py_ssize_t i = 0; i < 3; ++i) out[i] = rt::to_double(steal(PySequence_GetItem(value.ptr(), i)));
    return {out[0], out[1], out[2]};
}

// Unwraps a core result, turning a failed result into the matching Python exception through
// `raise_fault`. The value is returned only when the result is ok.
template <class T>
T checked(const lc::Result<T>& result) {
    if (!result.ok()) raise_fault(result.fault);
    return result.value;
}

py::object vector_of(const lc::XYZ& v) { return make_vector({v.x, v.y, v.z}); }

// Builds a 1-D float64 array of shape (3,), as used by the `length_vector` and `unit_vector`
// properties.
py::object array_of(const lc::XYZ& v) {
    const double items[3] = {v.x, v.y, v.z};
    return new_float64_array(items, {3});
}

py::object optional_point(const std::optional<lc::XYZ>& p) { return p ? make_point(*p) : py::object(py::none()); }

// `inclusive` itself where a bounds test lands on a bound.
py::object bounds_answer(lc::BoundsTest test, py::handle inclusive) {
    // `on_bound` returns the caller's `inclusive` object unchanged rather than a bool. With
    // `inclusive=1`, for example, the result is `1`. `inside` gives True, and `outside` falls
    // through to False.
    switch (test) {
        case lc::BoundsTest::on_bound: return borrow(inclusive.ptr());
        case lc::BoundsTest::inside: return py::bool_(true);
        case lc::BoundsTest::outside: break;
    }
    return py::bool_(false);
}

py::object line_function_pair(const lc::LineFunction& f) {
    // A vertical line is reported by the core as NaN in both parameters. In that case the module's
    // `np.nan` object is returned twice, so both tuple items are that one object rather than two
    // new floats. Any other result becomes two new Python floats.
    if (std::isnan(f.a) && std::isnan(f.b)) {
        py::object nan = rt::getattr(rt::global("np"_n), "nan"_n);
        return py::make_tuple(nan, nan);
    }
    return py::make_tuple(float_of(f.a), float_of(f.b));
}

// ------------------------------------------------------------ overlaps

// The region values compared by their own operators; closeness as math.isclose
// converts them.
struct ObjectOps {
    // Comparisons go through Python's rich comparison, so any ordered values work, for example
    // ints or Decimals. `close` converts both values to doubles and uses the default closeness.
    static bool compare(const py::object& p, const py::object& q, int op) { return rt::compare(p, q, op); }
    static double real(const py::object& v) { return rt::to_double(v); }
    bool gt(const py::object& p, const py::object& q) const { return compare(p, q, Py_GT); }
    bool ge(const py::object& p, const py::object& q) const { return compare(p, q, Py_GE); }
    bool lt(const py::object& p, const py::object& q) const { return compare(p, q, Py_LT); }
    bool close(const py::object& p, const py::object& q) const { return lc::close_default(real(p), real(q)); }
};

// Exact floats: compared as doubles, handed back as the objects given.
struct FloatValue {
    // The numeric value used for every comparison.
    double v;
    // Borrowed pointer to the caller's float object. It stays alive only while the region tuples
    // that `find_overlap` unpacked are held.
    PyObject* object;
};
struct FloatValueOps {
    bool gt(const FloatValue& p, const FloatValue& q) const { return p.v > q.v; }
    bool ge(const FloatValue& p, const FloatValue& q) const { return p.v >= q.v; }
    bool lt(const FloatValue& p, const FloatValue& q) const { return p.v < q.v; }
    bool close(const FloatValue& p, const FloatValue& q) const { return lc::close_default(p.v, q.v); }
};

// Each region must unpack into exactly two values. `rt::unpack` rejects any other length.
py::object find_overlap(py::handle region_a, py::handle region_b, py::handle inclusive_arg) {
    std::vector<py::object> a = rt::unpack(region_a, 2);
    std::vector<py::object> b = rt::unpack(region_b, 2);
    bool inclusive = truthy(inclusive_arg);
    // The double-only path is taken only when all four bounds are exact `float` objects. Returning
    // the borrowed originals keeps the result identical to the generic path, which also hands back
    // the objects given.
    if (PyFloat_CheckExact(a[0].ptr()) && PyFloat_CheckExact(a[1].ptr()) && PyFloat_CheckExact(b[0].ptr()) &&
        PyFloat_CheckExact(b[1].ptr())) {
        auto value = [](const py::object& o) { return FloatValue{PyFloat_AS_DOUBLE(o.ptr()), o.ptr()}; };
        auto found = lc::find_overlap_of(value(a[0]), value(a[1]), value(b[0]), value(b[1]), inclusive,
                                         FloatValueOps{});
        if (!found) return py::none();
        return py::make_tuple(borrow(found->first.object), borrow(found->second.object));
    }
    // Generic path for ints, float subclasses or any mixture of types. Ordering uses Python
    // comparison, and closeness uses conversion to float.
    auto found = lc::find_overlap_of(a[0], a[1], b[0], b[1], inclusive, ObjectOps{});
    if (!found) return py::none();
    return py::make_tuple(found->first, found->second);
}

// overlap itself, or (overlap[1], overlap[0]) when the line runs the other way
// along the axis.
py::object check_overlap_sign(py::handle self, py::handle overlap, bool along_y) {
    // Worked example: overlap `(3.0, 1.0)` on a line from x=0 to x=5. Here `rising_overlap` is
    // false and delta is 5 > 0, so the two flags differ and `(1.0, 3.0)` is returned. For a line
    // with zero extent on the axis, delta > 0 is false, so a rising overlap is reversed.
    py::object first = steal(PySequence_GetItem(overlap.ptr(), 0));
    py::object second = steal(PySequence_GetItem(overlap.ptr(), 1));
    bool rising_overlap;
    if (PyFloat_CheckExact(first.ptr()) && PyFloat_CheckExact(second.ptr())) {
        rising_overlap = PyFloat_AS_DOUBLE(second.ptr()) - PyFloat_AS_DOUBLE(first.ptr()) > 0;
    } else {
        // For non-float bounds the direction comes from Python subtraction, with the difference
        // compared to int 0. This requires the bound type to support `-` and ordering against 0.
        py::object difference = steal(PyNumber_Subtract(second.ptr(), first.ptr()));
        // A process-wide int 0, created on the first call and never released.
        static PyObject* zero = PyLong_FromLong(0);
        rising_overlap = rt::compare(difference, zero, Py_GT);
    }
    lc::Segment s = segment_of(self);
    double delta = along_y ? s.end.y - s.start.y : s.end.x - s.start.x;
    // The overlap is reversed only when its direction disagrees with the line's direction along x,
    // or along y when `along_y` is true. Otherwise the caller's own tuple object is returned.
    if (rising_overlap != (delta > 0)) return py::make_tuple(second, first);
    return borrow(overlap.ptr());
}

// ------------------------------------------------------------ point sets

bool points_are_coplanar(py::handle points) {
    // Three points always span at most a plane, so they are accepted without any numpy work. Fewer
    // than three raises ValueError.
    Py_ssize_t n = rt::length(points);
    if (n < 3) rt::raise(PyExc_ValueError, "Need at least 3 points");
    if (n == 3) return true;
    py::object np = rt::global("np"_n);
    // `points[:-1]` becomes the rows of the matrix and the last point serves as the origin. The
    // test asks whether the relative vectors have rank of 2 or less. Example: (0,0,0), (1,0,0),
    // (0,1,0), (0,0,1) minus (0,0,1) give rows of rank 3, so the result is False.
    py::object head = steal(PyObject_GetItem(points.ptr(), py::slice(py::none(), py::int_(-1), py::none()).ptr()));
    py::list rows;
    py::object iterator = steal(PyObject_GetIter(head.ptr()));
    while (PyObject* item = PyIter_Next(iterator.ptr())) {
        py::object p = py::reinterpret_steal<py::object>(item);
        rows.append(steal(PySequence_Tuple(p.ptr())));
    }
    // `PyIter_Next` returns null both at the end of iteration and on an error, so a pending error
    // is checked and rethrown here.
    if (PyErr_Occurred()) rt::throw_current();
    py::object matrix = rt::call_method(np, "array", {array_input(rows)});
    py::object last = steal(PyObject_GetItem(points.ptr(), py::int_(-1).ptr()));
    py::object origin = rt::call_method(np, "array", {array_input(steal(PySequence_Tuple(last.ptr())))});
    py::object relative = steal(PyNumber_Subtract(matrix.ptr(), origin.ptr()));
    // `matrix_rank` uses numpy's default tolerance, not the module's `rel_tol` / `abs_tol`.
    py::object rank = rt::call_method(rt::getattr(np, "linalg"), "matrix_rank", {relative});
    return rt::compare(rank, py::int_(2), Py_LE);
}

}  // namespace

// ------------------------------------------------------------ shared access

core::Mat4 transformation_of(py::handle object) {
    // The matrix is read from a matching array directly when possible. Otherwise it is converted
    // to a float64 4x4, and anything that fits neither raises ValueError.
    py::object value = rt::getattr(object, "_transformation"_n);
    core::Mat4 m;
    if (from_array(value, m) || convert_float64_array(value, {4, 4}, m.data())) return m;
    rt::raise(PyExc_ValueError, "The transformation of a geometry object must be a 4x4 matrix");
}

lc::Tolerances current_tolerances() {
    double rel_tol, abs_tol;
    tolerances(rel_tol, abs_tol);
    return {rel_tol, abs_tol};
}

// Unlike `is_exact_line`, this is an isinstance check, so subclasses of Line count. `__eq__` uses
// it to decide whether a comparison is supported.
bool is_line(py::handle obj) { return rt::is_instance(obj, the_line_class); }

lc::XYZ xyz_of(py::handle point) {
    core::Vec3 v;
    if (point_xyz().read_floats(point.ptr(), refs().point, v)) return {v.x, v.y, v.z};
    // Created once. These are the attribute names read from point objects that fail the float fast
    // path.
    static py::handle names[3] = {"x"_n, "y"_n, "z"_n};
    double out[3];
    for (int i = 0; i < 3; ++i) out[i] = rt::to_double(rt::getattr(point, names[i]));
    return {out[0], out[1], out[2]};
}

lc::XYZ xyz_from_items(py::handle value) { return xyz_of(point_from_items(value)); }

// Applies the line's `_transformation` to both stored local end points in a single core call.
// Callers must pass a plain Line, because it reads the private `_orig_*` attributes.
lc::Segment local_segment(py::handle line) {
    lc::XYZ start = local_point(line, false);
    lc::XYZ end = local_point(line, true);
    core::Mat4 m = transformation_of(line);
    return lc::transformed_segment(std::span<const double, 16>(m), start, end);
}

lc::Segment segment_of(py::handle line) {
    // Subclasses take the slow path below, through their public `start_point` / `end_point`. These
    // values are already in global coordinates, so no transformation is applied to them.
    if (is_exact_line(line)) return local_segment(line);
    lc::XYZ start = xyz_of(rt::getattr(line, "start_point"_n));
    lc::XYZ end = xyz_of(rt::getattr(line, "end_point"_n));
    return {start, end};
}

py::object make_point(const lc::XYZ& p) {
    const double values[3] = {p.x, p.y, p.z};
    // Builds an exact Point straight from the three doubles, skipping `Point.__init__`.
    return steal(new_exact(refs().point, point_xyz(), values));
}

py::object make_line(const lc::XYZ& first, const lc::XYZ& second) {
    py::object a = make_point(first);
    py::object b = make_point(second);
    // Calls the Line class itself, so `__init__` runs. Overlapping end points that coincide within
    // tolerance therefore raise ValueError here too.
    return steal(PyObject_CallFunctionObjArgs(the_line_class, a.ptr(), b.ptr(), nullptr));
}

void raise_fault(lc::Fault fault) {
    switch (fault) {
        case lc::Fault::null_vector: {
            // As Vector.normalize: the division by the zero magnitude is the cause.
            py::object cause = rt::call(PyExc_ZeroDivisionError, {py::str("float division by zero")});
            // The ValueError is chained from a new ZeroDivisionError, so the traceback shows the
            // division as its cause.
            rt::raise_from(PyExc_ValueError, lc::fault_message(fault), cause);
        }
        case lc::Fault::overflow:
            // Setting errno before `PyErr_SetFromErrno` makes the OverflowError carry the system's
            // ERANGE number and message.
            errno = ERANGE;
            PyErr_SetFromErrno(PyExc_OverflowError);
            rt::throw_current();
        case lc::Fault::zero_division: rt::raise(PyExc_ZeroDivisionError, lc::fault_message(fault));
        default: rt::raise(PyExc_ValueError, lc::fault_message(fault));
    }
}

// ------------------------------------------------------------ Line

void define_line(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    // The annotations and defaults are resolved from the module when the class is defined, so
    // `Point`, `Union` and `Color` must already be bound in it.
    py::object point = m.get("Point");
    py::object union_ = m.get("Union");
    py::object point_or_triple = rt::subscript(union_, {point, t.triple});
    py::object line_ref = py::str("Line");
    // Evaluated once here, so every Line created without a `color` argument shares this same Color
    // object.
    py::object black = rt::call_method(m.get("Color"), "black");  // one default colour for every Line

    // Iteration computes both end points when the first one is asked for.
    the_both_ends = rt::make_function(m, "_line_end_points", {rt::arg("line")}, [](const rt::Args& a) {
                        // Both end points are taken through `point_of`, so subclasses with their
                        // own `start_point` / `end_point` are respected.
                        py::object start = point_of(a[0], false);
                        py::object end = point_of(a[0], true);
                        return py::object(py::make_tuple(start, end));
                    }).release().ptr();

    py::object cls = rt::def_class(m, "Line", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("start_point").annot(point_or_triple), rt::arg("end_point").annot(point_or_triple),
                  rt::kwonly("color", black).annot(m.get("Color")),
                  rt::kwonly("identifier", py::none()).annot(b.str).as_str()},
                 [](const rt::Args& a) {
                     // Argument order here is self, start_point, end_point, color, identifier.
                     py::handle self = a[0];
                     // The base object is set up with the identifier before the end points are
                     // checked. A ValueError for coincident ends therefore leaves a partly
                     // initialised object behind.
                     init_base(a, {}, a[4]);
                     py::object start = point_from_items(a[1]);
                     py::object end = point_from_items(a[2]);
                     // Tolerance is read at construction time. Two points that coincide under the
                     // current tolerances are rejected, and nothing is stored.
                     if (lc::ends_coincide(xyz_of(start), xyz_of(end), current_tolerances()))
                         rt::raise(PyExc_ValueError, lc::fault_message(lc::Fault::coincident_ends));
                     // Only these untransformed points are stored. Every public end point, length
                     // or direction is later derived by applying the current `_transformation`.
                     rt::setattr(self, "_orig_start_point"_n, start);
                     rt::setattr(self, "_orig_end_point"_n, end);
                     rt::setattr(self, "color"_n, a[3]);
                     return py::none();
                 })
            .doc("A straight line from `start_point` to `end_point`, which may not coincide.\n\n"
                 ":param start_point: Start point of the line (cannot coincide with end_point).\n"
                 ":param end_point: End point of the line (cannot coincide with start_point).\n"
                 ":param color: Visualization color ::version(v13.5.0).\n"
                 ":param identifier: object identifier (new in v14.10.0)");

        c.method("__getitem__", {rt::arg("index").annot(b.int_)}, [](const rt::Args& a) {
             // `list_index` resolves the index against a length of 2. An index that resolves to 1
             // gives the end point, and every other accepted index gives the start point.
             return point_of(a[0], list_index(a[1], 2) == 1);
         }).returns(point);

        c.method("__iter__", {}, [](const rt::Args& a) { return lazy_items(the_both_ends, a[0]); })
            .returns(rt::subscript(m.get("Iterator"), {point}));

        c.method("__eq__", {rt::arg("other").annot(b.object)}, [](const rt::Args& a) -> py::object {
             // Returning NotImplemented lets Python try the other operand's `__eq__` and then fall
             // back to identity.
             if (!is_line(a[1])) return borrow(Py_NotImplemented);
             lc::Segment self = segment_of(a[0]);
             lc::Segment other = segment_of(a[1]);
             return py::bool_(lc::lines_equal(self, other, current_tolerances()));
         }).returns(b.bool_);

        c.property(
            "start_point",
            [](const rt::Args& a) {
                // Each access rebuilds a new Point from the stored local point and the current
                // transformation, so it tracks later changes to `_transformation`.
                lc::XYZ local = local_point(a[0], false);
                core::Mat4 matrix = transformation_of(a[0]);
                return make_point(lc::apply_transform(std::span<const double, 16>(matrix), local));
            },
            nullptr, "Start point of the line.")
            .returns(point);
        c.property(
            "end_point",
            [](const rt::Args& a) {
                lc::XYZ local = local_point(a[0], true);
                core::Mat4 matrix = transformation_of(a[0]);
                return make_point(lc::apply_transform(std::span<const double, 16>(matrix), local));
            },
            nullptr, "End point of the line.")
            .returns(point);
        // The core may report a fault, for example an overflowing length, which `checked` turns
        // into a Python exception.
        c.property(
            "length", [](const rt::Args& a) { return float_of(checked(lc::length(segment_of(a[0])))); }, nullptr,
            "Length of the line.")
            .returns(b.float_);

        c.method("direction", {rt::arg("normalize", py::bool_(true)).annot(b.bool_)}, [](const rt::Args& a) {
             lc::Segment s = segment_of(a[0]);
             // Only the normalised form can fail, on a zero-length direction. With
             // `normalize=False` the raw end minus start is returned, and that cannot fail.
             if (truthy(a[1])) return vector_of(checked(lc::unit_direction(s)));
             return vector_of(lc::direction(s));
         })
            .doc("Direction vector between start and end point.\n\n"
                 ":param normalize: when true, the vector has unit length.")
            .returns(m.get("Vector"));

        c.method("collinear", {rt::arg("point").annot(point_or_triple)}, [](const rt::Args& a) {
             lc::XYZ p = xyz_from_items(a[1]);
             // The point accepts a Point or any three-item iterable, converted through
             // `Point(*point)`.
             return py::bool_(checked(lc::collinear(segment_of(a[0]), p, current_tolerances())));
         })
            .doc("True if point is collinear (in line) with Line, else False.")
            .returns(b.bool_);

        c.method("project_point", {rt::arg("point").annot(point_or_triple)}, [](const rt::Args& a) {
             lc::Segment s = segment_of(a[0]);
             checked(lc::unit_direction(s));  // the direction is normalised before the point is read
             return make_point(checked(lc::project_point(s, indexed_xyz(a[1]))));
         })
            .doc("Project the point on the (unbounded) line.")
            .returns(point);

        // As in `project_point`, a degenerate direction raises before the point argument is
        // indexed.
        c.method("distance_to_point", {rt::arg("point").annot(point_or_triple)}, [](const rt::Args& a) {
             lc::Segment s = segment_of(a[0]);
             checked(lc::unit_direction(s));
             return float_of(checked(lc::distance_to_point(s, indexed_xyz(a[1]))));
         })
            .doc("Calculate the (minimal) distance from the given point to the (unbounded) line.")
            .returns(b.float_);

        // Unnormalised end minus start, as a float64 array. Example: from (1,2,0) to (4,6,0) it
        // gives [3, 4, 0].
        c.property(
            "length_vector", [](const rt::Args& a) { return array_of(lc::direction(segment_of(a[0]))); }, nullptr,
            "The vector from start point to end point.")
            .returns(t.ndarray);
        c.property(
            "unit_vector", [](const rt::Args& a) { return array_of(checked(lc::unit_direction(segment_of(a[0])))); },
            nullptr, "The unit vector from start point to end point.")
            .returns(t.ndarray);
        c.property(
            "geometries",
            [](const rt::Args& a) {
                // Serves the same pair as iteration, built eagerly as a tuple.
                py::object start = point_of(a[0], false);
                py::object end = point_of(a[0], true);
                return py::object(py::make_tuple(start, end));
            },
            nullptr, ":meta private:")
            .returns(rt::subscript(m.get("Tuple"), {point, point}));
        c.property(
            "horizontal",
            [](const rt::Args& a) { return py::bool_(lc::is_horizontal(segment_of(a[0]), current_tolerances())); },
            nullptr, "Whether the line is horizontal.")
            .returns(b.bool_);
        c.property(
            "vertical",
            [](const rt::Args& a) { return py::bool_(lc::is_vertical(segment_of(a[0]), current_tolerances())); },
            nullptr, "Whether the line is vertical.")
            .returns(b.bool_);

        c.method("discretize", {rt::arg("num", py::int_(2)).annot(b.int_)}, [](const rt::Args& a) {
             // A process-wide int 2. Any argument that compares equal to it is accepted, so
             // `num=2.0` also passes.
             static PyObject* two = PyLong_FromLong(2);
             if (rt::compare(a[1], two, Py_NE))
                 rt::raise(PyExc_NotImplementedError, "Discretization of line not support for num != 2 ");
             py::list points;
             // The result is always exactly [start_point, end_point] in global coordinates.
             points.append(point_of(a[0], false));
             points.append(point_of(a[0], true));
             return py::object(std::move(points));
         })
            .doc(":meta private:")
            .returns(rt::subscript(m.get("List"), {point}));

        c.method("revolve",
                 {rt::kwonly("material", py::none()).annot(m.get("Material")),
                  rt::kwonly("identifier", py::none()).annot(b.str).as_str(), rt::varkw("kwargs").annot(m.get("Any"))},
                 [](const rt::Args& a) {
                     // The caller's extra keywords are copied, and the explicit `material` and
                     // `identifier` overwrite any of the same name. `LineRevolve` is looked up in
                     // the module at call time, with this line as its only positional argument.
                     py::dict keywords = steal(PyDict_Copy(a[3].ptr()));
                     keywords["material"] = a[1];
                     keywords["identifier"] = a[2];
                     py::tuple args = py::make_tuple(a[0]);
                     return steal(PyObject_Call(rt::global("LineRevolve"_n).ptr(), args.ptr(), keywords.ptr()));
                 })
            .doc("Revolve line around y-axis, only possible for lines in x-y plane.\n\n"
                 ":param material: optional material\n"
                 ":param identifier: object identifier (new in v14.10.0)\n"
                 ":raises NotImplementedError: when line is not in x-y plane")
            .returns(py::str("LineRevolve"));

        c.method("get_line_function_parameters", {},
                 [](const rt::Args& a) {
                     // Example: a line from (0,1) to (2,5) has a = 2 and b = 1, returned as two
                     // floats. A vertical line yields (nan, nan).
                     return line_function_pair(
                         lc::line_function_parameters(segment_of(a[0]), current_tolerances()));
                 })
            .doc("Get parameters for y=ax+b definition of a line.\n\n"
                 ":return: (a, b) or (nan, nan) if line is vertical")
            .returns(t.pair);

        c.method("find_overlap",
                 {rt::arg("other").annot(line_ref), rt::arg("inclusive", py::bool_(false)).annot(b.bool_)},
                 [](const rt::Args& a) {
                     lc::Segment self = segment_of(a[0]);
                     lc::Segment other = segment_of(a[1]);
                     bool inclusive = truthy(a[2]);
                     // The core decides the overlap under the current tolerances. A zero-length
                     // overlap comes back as a single Point, and a longer one as a new Line built
                     // through `make_line`.
                     lc::LineOverlap found = lc::line_overlap(self, other, inclusive, current_tolerances());
                     switch (found.kind) {
                         case lc::LineOverlap::Kind::point: return make_point(found.first);
                         case lc::LineOverlap::Kind::line: return make_line(found.first, found.second);
                         case lc::LineOverlap::Kind::none: break;
                     }
                     return py::object(py::none());
                 })
            .doc("Find the overlapping part of this line with another line.\n\n"
                 "Returns:\n"
                 "    - None, if no overlap is found or the two lines are not parallel\n"
                 "    - Point, if an overlap is found with length equal to 0\n"
                 "    - Line, if an overlap is found with length larger than 0\n\n"
                 ":param other: Other Line object\n"
                 ":param inclusive: True to treat overlapping points as overlap")
            .returns(rt::subscript(m.get("Optional"), {rt::subscript(union_, {point, line_ref})}));
        c.method("_check_overlap_sign_x", {rt::arg("overlap").annot(t.pair)},
                 [](const rt::Args& a) { return check_overlap_sign(a[0], a[1], false); })
            .doc("Helper function for find_overlap.\n\nReverse the x-overlap region if necessary")
            .returns(t.pair);
        c.method("_check_overlap_sign_y", {rt::arg("overlap").annot(t.pair)},
                 [](const rt::Args& a) { return check_overlap_sign(a[0], a[1], true); })
            .doc("Helper function for find_overlap.\n\nReverse the y-overlap region if necessary")
            .returns(t.pair);

        c.method("_to_trimesh", {}, [](const rt::Args& a) {
             // Created once and shared by every call.
             static py::handle names[3] = {"x"_n, "y"_n, "z"_n};
             auto coordinates = [](const py::object& p) {
                 return py::make_tuple(rt::getattr(p, names[0]), rt::getattr(p, names[1]), rt::getattr(p, names[2]));
             };
             // Reads the stored untransformed end points, not `start_point` / `end_point`. Their
             // x, y and z values are passed as they are.
             py::object ends = py::make_tuple(coordinates(rt::getattr(a[0], "_orig_start_point"_n)),
                                              coordinates(rt::getattr(a[0], "_orig_end_point"_n)));
             py::object rgb = steal(PySequence_Tuple(rt::getattr(a[0], "color"_n).ptr()));
             // An opaque alpha of 255 is appended to the colour's items. For example, an RGB of
             // (0, 0, 0) becomes (0, 0, 0, 255), the single colour for the path's one entity.
             py::object rgba = steal(PySequence_Concat(rgb.ptr(), py::make_tuple(255).ptr()));
             py::list colors;
             colors.append(rgba);
             return rt::call_method(rt::global("trimesh"_n), "load_path"_n, {ends}, rt::keywords<"colors">(), {colors});
         }).returns(t.geometry3d);
    });
    // The extra reference keeps the class alive in this file-level global for the life of the
    // process. `is_exact_line`, `is_line`, `make_line` and the rebuilding path in
    // `point_is_on_bounded_line` all compare against or call it.
    the_line_class = cls.inc_ref().ptr();
}

// ------------------------------------------------------------ line functions

void define_line_functions(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object line = m.get("Line");
    py::object point = m.get("Point");
    py::object optional = m.get("Optional");
    py::object union_ = m.get("Union");
    py::object inclusive_true = py::bool_(true);

    rt::def_function(m, "calculate_intersection_bounded_line_with_y",
                     {rt::arg("line").annot(line), rt::arg("y_intersection").annot(b.float_).as_float()},
                     [](const rt::Args& a) {
                         lc::Segment s = segment_of(a[0]);
                         // The `as_float` conversion makes `a[1]` a float before this body runs,
                         // which is why `PyFloat_AS_DOUBLE` can read it directly. An empty result,
                         // meaning the segment does not reach that height, becomes None.
                         auto x = checked(lc::intersection_bounded_line_with_y(s, PyFloat_AS_DOUBLE(a[1].ptr()),
                                                                               current_tolerances()));
                         return x ? float_of(*x) : py::object(py::none());
                     })
        .doc("The x at which the line, between its end points, reaches the height `y_intersection`; None when\n"
             "it does not.")
        .returns(rt::subscript(optional, {b.float_}));
    rt::def_function(m, "calculate_intersection_extended_line_with_y",
                     {rt::arg("line").annot(line), rt::arg("y_intersection").annot(b.float_).as_float()},
                     [](const rt::Args& a) {
                         lc::Segment s = segment_of(a[0]);
                         // The extended form always returns an x. A line that cannot reach the
                         // height, such as a horizontal one, comes back as a fault from the core
                         // and is raised by `checked`.
                         return float_of(checked(lc::intersection_extended_line_with_y(
                             s, PyFloat_AS_DOUBLE(a[1].ptr()), current_tolerances())));
                     })
        .doc("The x at which the unbounded line reaches the height `y_intersection`.")
        .returns(b.float_);
    rt::def_function(m, "line_is_horizontal", {rt::arg("line").annot(line)},
                     [](const rt::Args& a) { return rt::getattr(a[0], "horizontal"); })
        .returns(b.bool_);
    rt::def_function(m, "line_is_vertical", {rt::arg("line").annot(line)},
                     [](const rt::Args& a) { return rt::getattr(a[0], "vertical"); })
        .returns(b.bool_);

    // Three functions share one body and differ only in their names, parameter names and
    // docstrings. `_between_bounds` gets no docstring.
    auto bounds = [&](const char* name, const char* v, const char* v1, const char* v2, const char* doc) {
        auto ref = rt::def_function(
            m, name,
            {rt::arg(v).annot(b.float_).as_float(), rt::arg(v1).annot(b.float_).as_float(),
             rt::arg(v2).annot(b.float_).as_float(), rt::arg("inclusive", inclusive_true).annot(b.bool_)},
            [](const rt::Args& a) {
                // Only the absolute tolerance is passed to the bounds test. Example: x=1.0,
                // x1=1.0, x2=2.0 with the default `inclusive=True` returns True if the test
                // reports `on_bound`, and False with `inclusive=False`.
                double abs_tol = current_tolerances().atol;
                return bounds_answer(lc::bounds_test(PyFloat_AS_DOUBLE(a[0].ptr()), PyFloat_AS_DOUBLE(a[1].ptr()),
                                                     PyFloat_AS_DOUBLE(a[2].ptr()), abs_tol),
                                     a[3]);
            });
        if (doc) ref.doc(doc);
        ref.returns(b.bool_);
    };
    bounds("_between_bounds", "x", "x1", "x2", nullptr);
    bounds("x_between_bounds", "x", "x1", "x2",
           "Whether `x` lies between the lower bound `x1` and the upper bound `x2`; with `inclusive` a value equal\n"
           "to a bound counts as between.");
    bounds("y_between_bounds", "y", "y1", "y2",
           "Whether `y` lies between the lower bound `y1` and the upper bound `y2`; with `inclusive` a value equal\n"
           "to a bound counts as between.");

    rt::def_function(
        m, "point_is_on_bounded_line",
        {rt::arg("point").annot(rt::subscript(union_, {point, t.triple})),
         rt::arg("line").annot(rt::subscript(union_, {line, rt::subscript(m.get("Tuple"), {t.triple, t.triple})})),
         rt::arg("inclusive", inclusive_true).annot(b.bool_)},
        [](const rt::Args& a) {
            // The point can be a Point or any three-item iterable.
            lc::XYZ p = xyz_from_items(a[0]);
            lc::Segment s;
            // Anything that is not a plain Line, including subclasses and pairs of triples, is
            // rebuilt as `Line(*line)`. A subclass therefore supplies its points through
            // `__iter__`, and a pair of coincident points raises ValueError.
            if (is_exact_line(a[1])) {
                s = local_segment(a[1]);
            } else {
                // Line(*line): a line's own end points, or two point sequences.
                py::object items = steal(PySequence_Tuple(a[1].ptr()));
                s = local_segment(steal(PyObject_Call(the_line_class, items.ptr(), nullptr)));
            }
            lc::OnLine on = checked(lc::point_on_bounded_line(p, s.start, s.end, current_tolerances()));
            // A point at an end point returns the caller's `inclusive` object as it is, mirroring
            // `bounds_answer`.
            if (on == lc::OnLine::at_end) return borrow(a[2].ptr());
            return py::object(py::bool_(on == lc::OnLine::on));
        })
        .doc(
            "Whether `point` lies on the line between its end points; with `inclusive` a point on an end\n"
            "point counts.")
        .returns(b.bool_);
    rt::def_function(m, "calculate_intersection_extended_line_with_x",
                     {rt::arg("line").annot(line), rt::arg("x").annot(b.float_).as_float()},
                     [](const rt::Args& a) {
                         lc::Segment s = segment_of(a[0]);
                         // Always returns a Point. A vertical line that never crosses this x
                         // becomes a core fault raised by `checked`, not None.
                         return make_point(checked(
                             lc::intersection_extended_line_with_x(s, PyFloat_AS_DOUBLE(a[1].ptr()), current_tolerances())));
                     })
        .doc("The point of the unbounded line on the vertical axis through `x`.")
        .returns(point);
    rt::def_function(m, "get_line_function_parameters", {rt::arg("line").annot(line)},
                     [](const rt::Args& a) {
                         // Delegates to the method, so a subclass's override is honoured.
                         return rt::call_method(a[0], "get_line_function_parameters");
                     })
        .doc("(a, b) of y = ax + b.")
        .returns(t.pair);
    rt::def_function(m, "calculate_intersection_extended_lines",
                     {rt::arg("extended_line1").annot(line), rt::arg("extended_line2").annot(line)},
                     [](const rt::Args& a) {
                         lc::Segment first = segment_of(a[0]);
                         lc::Segment second = segment_of(a[1]);
                         // An empty optional from the core, meaning parallel lines, becomes None.
                         return optional_point(lc::intersection_extended_lines(first, second, current_tolerances()));
                     })
        .doc("The intersection of the two unbounded lines; None when they are parallel.")
        .returns(rt::subscript(optional, {point}));
    rt::def_function(m, "calculate_intersection_bounded_line_extended_line",
                     {rt::arg("bounded_line").annot(line), rt::arg("extended_line").annot(line),
                      rt::arg("inclusive", inclusive_true).annot(b.bool_)},
                     [](const rt::Args& a) {
                         lc::Segment bounded = segment_of(a[0]);
                         lc::Segment extended = segment_of(a[1]);
                         return optional_point(lc::intersection_bounded_line_extended_line(
                             bounded, extended, truthy(a[2]), current_tolerances()));
                     })
        .doc("The intersection of a bounded and an unbounded line; with `inclusive` an intersection at an end\n"
             "point of the bounded line counts.")
        .returns(rt::subscript(optional, {point}));
    rt::def_function(m, "calculate_intersection_bounded_lines",
                     {rt::arg("bounded_line1").annot(line), rt::arg("bounded_line2").annot(line),
                      rt::arg("inclusive", inclusive_true).annot(b.bool_)},
                     [](const rt::Args& a) {
                         lc::Segment first = segment_of(a[0]);
                         lc::Segment second = segment_of(a[1]);
                         bool inclusive = truthy(a[2]);
                         // Boxes apart need no tolerance (the common case of many pairs).
                         if (lc::bounding_boxes_apart(first, second, inclusive)) return py::object(py::none());
                         return optional_point(
                             lc::intersection_bounded_lines(first, second, inclusive, current_tolerances()));
                     })
        .doc("The intersection of two bounded lines in the x-y plane (z is ignored); with `inclusive`\n"
             "intersections at the end points count.")
        .returns(rt::subscript(optional, {point}));
}

void define_plane_functions(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object point = m.get("Point");
    py::object line_ref = py::str("Line");
    py::object point_ref = py::str("Point");

    rt::def_function(
        m, "points_are_coplanar",
        {rt::arg("points").annot(rt::subscript(m.get("Sequence"), {rt::subscript(m.get("Union"), {point, t.triple})}))},
        [](const rt::Args& a) { return py::bool_(points_are_coplanar(a[0])); })
        .doc(
            "Determine whether all given points are coplanar (are on a two-dimensional plane).\n\n"
            ":param points: points to be evaluated (min. 3).")
        .returns(b.bool_);
    rt::def_function(m, "lines_in_same_plane", {rt::arg("line1").annot(line_ref), rt::arg("line2").annot(line_ref)},
                     [](const rt::Args& a) {
                         // Both end points of each line are collected, which is always four
                         // points. The rank test in `points_are_coplanar` therefore always runs.
                         py::list points;
                         points.append(rt::getattr(a[0], "start_point"_n));
                         points.append(rt::getattr(a[0], "end_point"_n));
                         points.append(rt::getattr(a[1], "start_point"_n));
                         points.append(rt::getattr(a[1], "end_point"_n));
                         return py::bool_(points_are_coplanar(points));
                     })
        .doc("Method to determine whether two Line objects are located in a shared plane and hence are coplanar.\n\n"
             ":param line1: First line object.\n"
             ":param line2: Second line object.")
        .returns(b.bool_);
    rt::def_function(m, "calculate_distance_vector",
                     {rt::arg("start_point").annot(point_ref), rt::arg("end_point").annot(point_ref)},
                     [](const rt::Args& a) {
                         // Each point is turned into a numpy array of its items, and the result is
                         // `end - start` in the array's own dtype. Example: (1,1,0) to (4,5,0)
                         // gives [3, 4, 0].
                         py::object array = rt::getattr(rt::global("np"_n), "array");
                         py::object end = rt::call(array, {array_input(steal(PySequence_Tuple(a[1].ptr())))});
                         py::object start = rt::call(array, {array_input(steal(PySequence_Tuple(a[0].ptr())))});
                         return steal(PyNumber_Subtract(end.ptr(), start.ptr()));
                     })
        .doc("Calculates the distance between start and end point in the direction start -> end.\n\n"
             ":param start_point: Start position of the distance vector.\n"
             ":param end_point: End position of the distance vector.")
        .returns(t.ndarray);
    rt::def_function(m, "convert_points_for_lathe",
                     {rt::arg("points").annot(rt::subscript(m.get("Sequence"), {point}))},
                     [](const rt::Args& a) {
                         py::list out;
                         py::object iterator = steal(PyObject_GetIter(a[0].ptr()));
                         while (PyObject* item = PyIter_Next(iterator.ptr())) {
                             py::object p = py::reinterpret_steal<py::object>(item);
                             py::dict entry;
                             // Each coordinate goes through Python `float()`, so int or Decimal
                             // coordinates become floats. The z value is dropped.
                             entry["x"] = steal(PyNumber_Float(rt::getattr(p, "x"_n).ptr()));
                             entry["y"] = steal(PyNumber_Float(rt::getattr(p, "y"_n).ptr()));
                             out.append(entry);
                         }
                         // Distinguishes an iteration error from the normal end of iteration,
                         // since both make `PyIter_Next` return null.
                         if (PyErr_Occurred()) rt::throw_current();
                         return py::object(std::move(out));
                     })
        .doc(
            "Method can be used to convert Point objects to lists of dictionaries in the format: "
            "{'x': point.x, 'y': point.y}\n\n"
            ":param points: Point objects.")
        .returns(rt::subscript(m.get("List"), {b.dict}));
}

void define_find_overlap(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    // The Python wrapper around the file-local `find_overlap`. `inclusive` defaults to False here,
    // unlike the True default of the bounds functions.
    rt::def_function(m, "find_overlap",
                     {rt::arg("region_a").annot(t.pair), rt::arg("region_b").annot(t.pair),
                      rt::arg("inclusive", py::bool_(false)).annot(b.bool_)},
                     [](const rt::Args& a) { return find_overlap(a[0], a[1], a[2]); })
        .doc("Given to regions with upper and lower boundary, check if there is overlap and if so return a tuple\n"
             "with the overlap found\n\n"
             ":param region_a: Tuple of values of the first region.\n"
             ":param region_b: Tuple of values of the second region.\n"
             ":param inclusive: A flag to decide whether a point overlap is counted as overlap or not.\n"
             ":return: A tuple with upper and lower bounds of the overlapping region, or None.")
        .returns(rt::subscript(m.get("Union"), {py::none(), t.pair}));
}

void define_current_next(rt::Module& m) {
    py::object T = m.get("T");
    rt::def_function(m, "_current_next", {rt::arg("lst").annot(rt::subscript(m.get("List"), {T}))},
                     [](const rt::Args& a) {
                         // tee the iterator, advance the second copy by one (pulling the first
                         // item now) and zip the two.
                         // `tee` is whatever the module binds now: its copies are
                         // unpacked and advanced as a Python body would.
                         py::object copies = rt::call(rt::global("tee"_n), {a[0]});
                         // Advancing the second copy once and zipping the two gives consecutive
                         // pairs. For example, [a, b, c] yields (a, b) and then (b, c).
                         std::vector<py::object> pair = rt::unpack(copies, 2);
                         py::object skipped;
                         rt::next(pair[1], skipped);
                         // The zip stops at the shorter copy, so a list of n items gives n-1
                         // pairs.
                         return rt::call(reinterpret_cast<PyObject*>(&PyZip_Type), {pair[0], pair[1]});
                     })
        .doc("Create iterator with two values.")
        .returns(rt::subscript(m.get("Iterator"), {rt::subscript(m.get("Tuple"), {T, T})}));
}

}  // namespace brivet::geometry
