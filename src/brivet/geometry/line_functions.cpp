// The module functions on lines, planes and ranges: intersections, bounds
// tests, coplanarity, distances and the iteration helper _current_next.
#include <cmath>
#include <optional>

#include "definitions.hpp"
#include "geometry.hpp"
#include "line_access.hpp"

namespace brivet::geometry {

namespace {

using rt::borrow;
using rt::steal;
using rt::truthy;

// An empty optional becomes None and a present one becomes a new Point of the module's class
// through make_point; the explicit py::object wrap gives both branches the same type.
py::object optional_point(const std::optional<lc::XYZ>& p) { return p ? make_point(*p) : py::object(py::none()); }

// `inclusive` itself where a bounds test lands on a bound.
py::object bounds_answer(lc::BoundsTest test, py::handle inclusive) {
    // On a bound the caller's own `inclusive` object comes back unconverted, so passing 1 or a
    // string returns that object, not a bool; only inside and outside produce real booleans.
    switch (test) {
        case lc::BoundsTest::on_bound: return borrow(inclusive.ptr());
        case lc::BoundsTest::inside: return py::bool_(true);
        // Outside leaves the switch and reaches the shared false return, which also covers any
        // enumerator not listed here.
        case lc::BoundsTest::outside: break;
    }
    return py::bool_(false);
}

// All points but the last become rows of a numpy array, the last point is subtracted from every
// row, and the points count as coplanar when the rank of those differences is at most 2.
bool points_are_coplanar(py::handle points) {
    Py_ssize_t n = rt::length(points);
    // Fewer than three points raises ValueError before numpy is touched; exactly three return true
    // at once, since any three points lie in some plane.
    if (n < 3) rt::raise(PyExc_ValueError, "Need at least 3 points");
    if (n == 3) return true;
    // `np` is looked up in the module's globals on each call rather than captured when the module
    // is defined.
    py::object np = rt::global("np"_n);
    // points[:-1] uses the sequence's own slicing, so `points` must support slicing as well as len
    // and indexing.
    py::object head = steal(PyObject_GetItem(points.ptr(), py::slice(py::none(), py::int_(-1), py::none()).ptr()));
    py::list rows;
    py::object iterator = steal(PyObject_GetIter(head.ptr()));
    // PyIter_Next returns null both at the end and on an error, so the PyErr_Occurred check after
    // the loop tells the two apart.
    while (PyObject* item = PyIter_Next(iterator.ptr())) {
        py::object p = py::reinterpret_steal<py::object>(item);
        // Each point is turned into a row with tuple(p), so both Points and plain triples work as
        // long as iterating them yields their coordinates.
        rows.append(steal(PySequence_Tuple(p.ptr())));
    }
    if (PyErr_Occurred()) rt::throw_current();
    py::object matrix = rt::call_method(np, "array", {array_input(rows)});
    py::object last = steal(PyObject_GetItem(points.ptr(), py::int_(-1).ptr()));
    // The last point is the origin; for example, in (0,0,0), (1,0,0), (0,1,0), (1,1,0) it is
    // (1,1,0).
    py::object origin = rt::call_method(np, "array", {array_input(steal(PySequence_Tuple(last.ptr())))});
    // Numpy broadcasting subtracts the origin from every row: with the example above the rows
    // become (-1,-1,0), (0,-1,0) and (-1,0,0), whose rank is 2, so the points are coplanar; making
    // the last point (0,0,1) gives rank 3 and false.
    py::object relative = steal(PyNumber_Subtract(matrix.ptr(), origin.ptr()));
    py::object rank = rt::call_method(rt::getattr(np, "linalg"), "matrix_rank", {relative});
    // The comparison uses Python's <=, so a rank of 0 (all points equal) or 1 (all collinear) also
    // counts as coplanar.
    return rt::compare(rank, py::int_(2), Py_LE);
}

}  // namespace

// ------------------------------------------------------------ line functions

void define_line_functions(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    // The annotation objects are read from the module now, so Line, Point, Optional and Union must
    // already be bound there when this runs.
    py::object line = m.get("Line");
    py::object point = m.get("Point");
    py::object optional = m.get("Optional");
    py::object union_ = m.get("Union");
    // One shared True object serves as the default of every `inclusive` argument defined below.
    py::object inclusive_true = py::bool_(true);

    rt::def_function(m, "calculate_intersection_bounded_line_with_y",
                     {rt::arg("line").annot(line), rt::arg("y_intersection").annot(b.float_).as_float()},
                     [](const rt::Args& a) {
                         // segment_of uses the stored points and transform for an exact Line and
                         // the start_point and end_point properties for anything else, so subclass
                         // overrides take part.
                         lc::Segment s = segment_of(a[0]);
                         // Tolerances are read on every call, so changes to the package tolerances
                         // apply without redefining the function; a fault of the core is raised by
                         // checked, and an empty result becomes None.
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
                         // Here the core yields a plain value inside its result, so besides a
                         // float the only other outcome is a fault raised as a Python error.
                         return float_of(checked(lc::intersection_extended_line_with_y(
                             s, PyFloat_AS_DOUBLE(a[1].ptr()), current_tolerances())));
                     })
        .doc("The x at which the unbounded line reaches the height `y_intersection`.")
        .returns(b.float_);
    // The line's own `horizontal` attribute is returned as is, so subclass overrides apply and the
    // value is not forced to a bool despite the annotation.
    rt::def_function(m, "line_is_horizontal", {rt::arg("line").annot(line)},
                     [](const rt::Args& a) { return rt::getattr(a[0], "horizontal"); })
        .returns(b.bool_);
    rt::def_function(m, "line_is_vertical", {rt::arg("line").annot(line)},
                     [](const rt::Args& a) { return rt::getattr(a[0], "vertical"); })
        .returns(b.bool_);

    // One helper defines three functions with identical bodies that differ only in name, parameter
    // names and docstring; it captures the surrounding locals by reference, which is sound only
    // because it is called right here.
    auto bounds = [&](const char* name, const char* v, const char* v1, const char* v2, const char* doc) {
        auto ref = rt::def_function(
            m, name,
            {rt::arg(v).annot(b.float_).as_float(), rt::arg(v1).annot(b.float_).as_float(),
             rt::arg(v2).annot(b.float_).as_float(), rt::arg("inclusive", inclusive_true).annot(b.bool_)},
            [](const rt::Args& a) {
                // Only the absolute tolerance takes part in a bounds test.
                double abs_tol = current_tolerances().atol;
                // Arguments are value, lower bound and upper bound in that order; the fourth,
                // `inclusive`, is handed through untouched to bounds_answer.
                return bounds_answer(lc::bounds_test(PyFloat_AS_DOUBLE(a[0].ptr()), PyFloat_AS_DOUBLE(a[1].ptr()),
                                                     PyFloat_AS_DOUBLE(a[2].ptr()), abs_tol),
                                     a[3]);
            });
        if (doc) ref.doc(doc);
        ref.returns(b.bool_);
    };
    // The underscored variant gets no docstring but behaves exactly like x_between_bounds.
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
            // Point(*value) accepts a Point or any iterable of coordinates, and the coordinates
            // are read back from the new Point.
            lc::XYZ p = xyz_from_items(a[0]);
            lc::Segment s;
            // Only an exact Line is used directly; a subclass instance or a pair of point
            // sequences is first rebuilt as a plain Line, so subclass overrides of the end points
            // do not apply in this function.
            if (is_exact_line(a[1])) {
                s = local_segment(a[1]);
            } else {
                // Line(*line): a line's own end points, or two point sequences.
                py::object items = steal(PySequence_Tuple(a[1].ptr()));
                s = local_segment(steal(PyObject_Call(line_class().ptr(), items.ptr(), nullptr)));
            }
            // The core reports on, at_end, or neither; at an end point the caller's `inclusive`
            // object is returned itself, like bounds_answer does.
            lc::OnLine on = checked(lc::point_on_bounded_line(p, s.start, s.end, current_tolerances()));
            if (on == lc::OnLine::at_end) return borrow(a[2].ptr());
            return py::object(py::bool_(on == lc::OnLine::on));
        })
        .doc(
            "Whether `point` lies on the line between its end points; with `inclusive` a point on an end\n"
            "point counts.")
        .returns(b.bool_);
    // The result is always a new Point of the module's class; any fault of the core becomes a
    // Python error through checked.
    rt::def_function(m, "calculate_intersection_extended_line_with_x",
                     {rt::arg("line").annot(line), rt::arg("x").annot(b.float_).as_float()},
                     [](const rt::Args& a) {
                         lc::Segment s = segment_of(a[0]);
                         return make_point(checked(
                             lc::intersection_extended_line_with_x(s, PyFloat_AS_DOUBLE(a[1].ptr()), current_tolerances())));
                     })
        .doc("The point of the unbounded line on the vertical axis through `x`.")
        .returns(point);
    rt::def_function(m, "get_line_function_parameters", {rt::arg("line").annot(line)},
                     [](const rt::Args& a) {
                         // Delegates to the line's own method, so subclasses can change the
                         // parameters returned.
                         return rt::call_method(a[0], "get_line_function_parameters");
                     })
        .doc("(a, b) of y = ax + b.")
        .returns(t.pair);
    rt::def_function(m, "calculate_intersection_extended_lines",
                     {rt::arg("extended_line1").annot(line), rt::arg("extended_line2").annot(line)},
                     [](const rt::Args& a) {
                         lc::Segment first = segment_of(a[0]);
                         lc::Segment second = segment_of(a[1]);
                         // This core call returns an optional without a fault, so parallel lines
                         // give None rather than an error.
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
                         // `inclusive` is read with Python truthiness, so any truthy object turns
                         // on end point intersections.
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
                         // The truth value is computed once and shared by the box test and the
                         // intersection.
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
    // These annotations are the strings "Line" and "Point" rather than the classes.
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
                         py::list points;
                         // The end points come through the start_point and end_point properties,
                         // so they are transformed and subclass overrides apply; with four points
                         // the numpy rank test always runs.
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
                         py::object array = rt::getattr(rt::global("np"_n), "array");
                         // Each argument becomes a numpy array through tuple(); for start (1,2,3)
                         // and end (4,6,3) the result is array([3,4,0]).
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
                             // x and y pass through float(), so any numeric attribute works and a
                             // non-numeric one raises; z is dropped.
                             entry["x"] = steal(PyNumber_Float(rt::getattr(p, "x"_n).ptr()));
                             entry["y"] = steal(PyNumber_Float(rt::getattr(p, "y"_n).ptr()));
                             // Entries keep the input order, one dict per point.
                             out.append(entry);
                         }
                         // Separates a failed iteration from the normal end, as in
                         // points_are_coplanar.
                         if (PyErr_Occurred()) rt::throw_current();
                         return py::object(std::move(out));
                     })
        .doc(
            "Method can be used to convert Point objects to lists of dictionaries in the format: "
            "{'x': point.x, 'y': point.y}\n\n"
            ":param points: Point objects.")
        .returns(rt::subscript(m.get("List"), {b.dict}));
}

void define_current_next(rt::Module& m) {
    // T is the module's type variable, used only to build the annotations.
    py::object T = m.get("T");
    rt::def_function(m, "_current_next", {rt::arg("lst").annot(rt::subscript(m.get("List"), {T}))},
                     [](const rt::Args& a) {
                         // tee the iterator, advance the second copy by one (pulling the first
                         // item now) and zip the two.
                         // `tee` is whatever the module binds now: its copies are
                         // unpacked and advanced as a Python body would.
                         py::object copies = rt::call(rt::global("tee"_n), {a[0]});
                         // unpack requires exactly two copies from whatever `tee` returned.
                         std::vector<py::object> pair = rt::unpack(copies, 2);
                         py::object skipped;
                         // For [a, b, c] the second copy now starts at b, so the zip yields (a, b)
                         // and (b, c); the last item is never paired with anything.
                         rt::next(pair[1], skipped);
                         // zip is the built-in type called directly, unlike `tee`, which is looked
                         // up in the module on each call.
                         return rt::call(reinterpret_cast<PyObject*>(&PyZip_Type), {pair[0], pair[1]});
                     })
        .doc("Create iterator with two values.")
        .returns(rt::subscript(m.get("Iterator"), {rt::subscript(m.get("Tuple"), {T, T})}));
}

}  // namespace brivet::geometry
