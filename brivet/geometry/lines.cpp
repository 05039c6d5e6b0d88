// Line and the module functions on lines, planes and ranges: their declared
// interface (signatures, defaults, annotations, argument conversion,
// documentation). Members whose behaviour is not provided yet raise
// NotImplementedError.
#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

// Reads Point, Union, Color, TransformableObject, Vector, Iterator, Tuple, List, Optional,
// Material and Any from `m`, so all of them must be defined first.
void define_line(rt::Module& m) {
    const Annotations& t = annotations();
    py::object point = m.get("Point");
    py::object union_ = m.get("Union");
    // Parameters annotated this way accept either a Point or a plain coordinate triple.
    py::object point_or_triple = sub(union_, {point, t.triple});
    // The string forward reference is needed because the Line class does not exist yet while its
    // own methods are being annotated.
    py::object line_ref = py::str("Line");
    // The call runs once, when the class is defined, so Color must already be usable at that
    // point. Every Line created without `color` receives this same object.
    py::object black = m.get("Color").attr("black")();  // one default colour for every Line

    rt::def_class(m, "Line", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        // `color` and `identifier` are keyword-only. `identifier` defaults to None and is marked
        // for string conversion.
        c.method("__init__",
                 {rt::arg("start_point").annot(point_or_triple), rt::arg("end_point").annot(point_or_triple),
                  rt::kwonly("color", black).annot(m.get("Color")),
                  rt::kwonly("identifier", py::none()).annot(t.str_).as_str()},
                 not_yet)
            .doc("A straight line from `start_point` to `end_point`, which may not coincide.\n\n"
                 ":param start_point: start point of the line.\n"
                 ":param end_point: end point of the line.\n"
                 ":param color: visualisation colour (new in v13.5.0).\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        // `__getitem__` takes an int index and `__iter__` yields Points, which lets a Line be
        // unpacked like its pair of points.
        c.method("__getitem__", {rt::arg("index").annot(t.int_)}, not_yet).returns(point);
        c.method("__iter__", {}, not_yet).returns(sub(m.get("Iterator"), point));
        c.method("__eq__", {rt::arg("other").annot(t.object_)}, not_yet).returns(t.bool_);
        def_property(c, "start_point", not_yet, point, "Start point of the line.");
        def_property(c, "end_point", not_yet, point, "End point of the line.");
        def_property(c, "length", not_yet, t.float_, "Length of the line.");
        // `normalize` defaults to true, so `direction()` is meant to give a unit vector unless
        // false is passed.
        c.method("direction", {rt::arg("normalize", py::bool_(true)).annot(t.bool_)}, not_yet)
            .doc("The direction vector from start point to end point.\n\n"
                 ":param normalize: when true, the vector has unit length.")
            .returns(m.get("Vector"));
        c.method("collinear", {rt::arg("point").annot(point_or_triple)}, not_yet)
            .doc("Whether `point` lies in line with the line.")
            .returns(t.bool_);
        c.method("project_point", {rt::arg("point").annot(point_or_triple)}, not_yet)
            .doc("The projection of `point` on the unbounded line.")
            .returns(point);
        c.method("distance_to_point", {rt::arg("point").annot(point_or_triple)}, not_yet)
            .doc("The minimal distance of `point` to the unbounded line.")
            .returns(t.float_);
        def_property(c, "length_vector", not_yet, t.ndarray, "The vector from start point to end point.");
        def_property(c, "unit_vector", not_yet, t.ndarray, "The unit vector from start point to end point.");
        def_property(c, "geometries", not_yet, sub(m.get("Tuple"), {point, point}), ":meta private:");
        def_property(c, "horizontal", not_yet, t.bool_, "Whether the line is horizontal.");
        def_property(c, "vertical", not_yet, t.bool_, "Whether the line is vertical.");
        c.method("discretize", {rt::arg("num", py::int_(2)).annot(t.int_)}, not_yet)
            .doc(":meta private:")
            .returns(sub(m.get("List"), point));
        // `revolve` takes only keyword arguments: material, identifier and any extra keywords,
        // annotated Any. Its result is annotated with the string "LineRevolve".
        c.method("revolve",
                 {rt::kwonly("material", py::none()).annot(m.get("Material")),
                  rt::kwonly("identifier", py::none()).annot(t.str_).as_str(), rt::varkw("kwargs").annot(m.get("Any"))},
                 not_yet)
            .doc("The line revolved about the global y-axis; only for lines in the x-y plane (NotImplementedError\n"
                 "for others).\n\n"
                 ":param material: material of the revolved object.\n"
                 ":param identifier: object identifier (new in v14.10.0).")
            .returns(py::str("LineRevolve"));
        c.method("get_line_function_parameters", {}, not_yet)
            .doc("(a, b) of y = ax + b; (nan, nan) for a vertical line.")
            .returns(t.pair);
        // On this method `inclusive` defaults to false, while the module-level bound and
        // intersection functions default it to true. The module-level `find_overlap` also uses
        // false.
        c.method("find_overlap",
                 {rt::arg("other").annot(line_ref), rt::arg("inclusive", py::bool_(false)).annot(t.bool_)}, not_yet)
            .doc("The overlap of this line and `other`: None when they do not overlap or are not parallel, a Point\n"
                 "for an overlap of length 0, a Line for a longer overlap.\n\n"
                 ":param inclusive: when true, a shared point counts as an overlap.")
            .returns(sub(m.get("Optional"), sub(union_, {point, line_ref})));
        // Both private helpers take and return a pair.
        c.method("_check_overlap_sign_x", {rt::arg("overlap").annot(t.pair)}, not_yet).returns(t.pair);
        c.method("_check_overlap_sign_y", {rt::arg("overlap").annot(t.pair)}, not_yet).returns(t.pair);
        c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
    });
}

// Reads Line from `m`, so `define_line` must run first.
void define_line_functions(rt::Module& m) {
    const Annotations& t = annotations();
    py::object line = m.get("Line");
    py::object point = m.get("Point");
    py::object optional = m.get("Optional");
    py::object union_ = m.get("Union");
    // This single bool object is the default for every `inclusive` parameter registered in this
    // function.
    py::object inclusive_true = py::bool_(true);

    rt::def_function(m, "calculate_intersection_bounded_line_with_y",
                     {rt::arg("line").annot(line), rt::arg("y_intersection").annot(t.float_).as_float()}, not_yet)
        .doc("The x at which the line, between its end points, reaches the height `y_intersection`; None when\n"
             "it does not.")
        .returns(sub(optional, t.float_));
    rt::def_function(m, "calculate_intersection_extended_line_with_y",
                     {rt::arg("line").annot(line), rt::arg("y_intersection").annot(t.float_).as_float()}, not_yet)
        .doc("The x at which the unbounded line reaches the height `y_intersection`.")
        .returns(t.float_);
    rt::def_function(m, "line_is_horizontal", {rt::arg("line").annot(line)}, not_yet).returns(t.bool_);
    rt::def_function(m, "line_is_vertical", {rt::arg("line").annot(line)}, not_yet).returns(t.bool_);

    // Registers a three-float bounds check named after one axis, with `inclusive` defaulting to
    // true. The return annotation is set after the optional docstring.
    auto bounds = [&](const char* name, const char* v, const char* v1, const char* v2, const char* doc) {
        auto ref = rt::def_function(m, name,
                                    {rt::arg(v).annot(t.float_).as_float(), rt::arg(v1).annot(t.float_).as_float(),
                                     rt::arg(v2).annot(t.float_).as_float(),
                                     rt::arg("inclusive", inclusive_true).annot(t.bool_)},
                                    not_yet);
        // A null `doc` leaves the function without a docstring, which is the case only for
        // `_between_bounds`.
        if (doc) ref.doc(doc);
        ref.returns(t.bool_);
    };
    // `_between_bounds` has the same signature as `x_between_bounds` but no docstring.
    bounds("_between_bounds", "x", "x1", "x2", nullptr);
    bounds("x_between_bounds", "x", "x1", "x2",
           "Whether `x` lies between the lower bound `x1` and the upper bound `x2`; with `inclusive` a value equal\n"
           "to a bound counts as between.");
    bounds("y_between_bounds", "y", "y1", "y2",
           "Whether `y` lies between the lower bound `y1` and the upper bound `y2`; with `inclusive` a value equal\n"
           "to a bound counts as between.");

    // `point` may be a Point or a triple, and `line` may be a Line or a tuple of two triples, so
    // callers can pass raw coordinates.
    rt::def_function(m, "point_is_on_bounded_line",
                     {rt::arg("point").annot(sub(union_, {point, t.triple})),
                      rt::arg("line").annot(sub(union_, {line, sub(m.get("Tuple"), {t.triple, t.triple})})),
                      rt::arg("inclusive", inclusive_true).annot(t.bool_)},
                     not_yet)
        .doc("Whether `point` lies on the line between its end points; with `inclusive` a point on an end\n"
             "point counts.")
        .returns(t.bool_);
    // This returns a Point, whereas the two y-intersection functions above return a float x.
    rt::def_function(m, "calculate_intersection_extended_line_with_x",
                     {rt::arg("line").annot(line), rt::arg("x").annot(t.float_).as_float()}, not_yet)
        .doc("The point of the unbounded line on the vertical axis through `x`.")
        .returns(point);
    rt::def_function(m, "get_line_function_parameters", {rt::arg("line").annot(line)}, not_yet)
        .doc("(a, b) of y = ax + b.")
        .returns(t.pair);
    rt::def_function(m, "calculate_intersection_extended_lines",
                     {rt::arg("extended_line1").annot(line), rt::arg("extended_line2").annot(line)}, not_yet)
        .doc("The intersection of the two unbounded lines; None when they are parallel.")
        .returns(sub(optional, point));
    // Only the bounded line has end points, so `inclusive` concerns those alone.
    rt::def_function(m, "calculate_intersection_bounded_line_extended_line",
                     {rt::arg("bounded_line").annot(line), rt::arg("extended_line").annot(line),
                      rt::arg("inclusive", inclusive_true).annot(t.bool_)},
                     not_yet)
        .doc("The intersection of a bounded and an unbounded line; with `inclusive` an intersection at an end\n"
             "point of the bounded line counts.")
        .returns(sub(optional, point));
    rt::def_function(m, "calculate_intersection_bounded_lines",
                     {rt::arg("bounded_line1").annot(line), rt::arg("bounded_line2").annot(line),
                      rt::arg("inclusive", inclusive_true).annot(t.bool_)},
                     not_yet)
        .doc("The intersection of two bounded lines in the x-y plane (z is ignored); with `inclusive`\n"
             "intersections at the end points count.")
        .returns(sub(optional, point));
}

// Line and Point are annotated as strings here. The Point class object is fetched only for the
// Sequence annotation of `points_are_coplanar`.
void define_plane_functions(rt::Module& m) {
    const Annotations& t = annotations();
    py::object point = m.get("Point");
    py::object line_ref = py::str("Line");
    py::object point_ref = py::str("Point");

    // The points may mix Points and triples.
    rt::def_function(m, "points_are_coplanar",
                     {rt::arg("points").annot(sub(m.get("Sequence"), sub(m.get("Union"), {point, t.triple})))},
                     not_yet)
        .doc("Whether all points lie in one plane (at least 3 points).")
        .returns(t.bool_);
    rt::def_function(m, "lines_in_same_plane", {rt::arg("line1").annot(line_ref), rt::arg("line2").annot(line_ref)},
                     not_yet)
        .doc("Whether the two lines lie in one plane.")
        .returns(t.bool_);
    rt::def_function(m, "calculate_distance_vector",
                     {rt::arg("start_point").annot(point_ref), rt::arg("end_point").annot(point_ref)}, not_yet)
        .doc("The distance from start point to end point, in the direction from start to end.")
        .returns(t.ndarray);
    // The input is annotated as a sequence of Points only, and the output is a list of dicts.
    rt::def_function(m, "convert_points_for_lathe", {rt::arg("points").annot(sub(m.get("Sequence"), point))},
                     not_yet)
        .doc("One dictionary with the keys \"x\" and \"y\" (the point's x and y) per point.")
        .returns(sub(m.get("List"), t.dict_));
}

// This module-level `find_overlap` works on two value pairs, not on Lines. Its `inclusive`
// defaults to false.
void define_find_overlap(rt::Module& m) {
    const Annotations& t = annotations();
    rt::def_function(m, "find_overlap",
                     {rt::arg("region_a").annot(t.pair), rt::arg("region_b").annot(t.pair),
                      rt::arg("inclusive", py::bool_(false)).annot(t.bool_)},
                     not_yet)
        .doc("The overlap of two ranges (the order of a range's bounds does not matter; the result is\n"
             "ascending); None without overlap. With `inclusive` a single shared value counts as an overlap of\n"
             "zero width.")
        .returns(sub(m.get("Union"), {t.none, t.pair}));
}

// The type variable T is taken from `m`, which makes the annotation generic: a list of T yields
// pairs of T.
void define_current_next(rt::Module& m) {
    py::object T = m.get("T");
    rt::def_function(m, "_current_next", {rt::arg("lst").annot(sub(m.get("List"), T))}, not_yet)
        .doc("An iterator of the pairs (current item, next item) of the list.")
        .returns(sub(m.get("Iterator"), sub(m.get("Tuple"), {T, T})));
}

}  // namespace brivet::geometry
