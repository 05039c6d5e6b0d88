// Polyline: its declared interface. Members whose behaviour is not provided
// yet raise NotImplementedError.
#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

// Registers the Polyline class. Point, Line, List, Optional, Color, TransformableObject, Sequence
// and Tuple are all looked up in `m` while the annotations are built.
void define_polyline(rt::Module& m) {
    const Annotations& t = annotations();
    py::object point = m.get("Point");
    py::object line = m.get("Line");
    py::object list = m.get("List");
    // The string "Polyline" serves as a forward-reference annotation, because the class is not
    // bound to its name while its body is being built.
    py::object self_ref = py::str("Polyline");
    // Optional[float], shared by the six bounding properties, so each of x_min through z_max is
    // declared as possibly None.
    py::object optional_float = sub(m.get("Optional"), t.float_);
    py::object black = m.get("Color").attr("black")();  // one default colour for every Polyline

    rt::def_class(m, "Polyline", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        // `points` is positional; `color` and `identifier` are keyword-only. Here the identifier
        // is declared directly as an optional str instead of through identifier_param().
        c.method("__init__",
                 {rt::arg("points").annot(sub(list, point)), rt::kwonly("color", black).annot(m.get("Color")),
                  rt::kwonly("identifier", py::none()).annot(t.str_).as_str()},
                 not_yet)
            .doc("A chain of straight segments through an ordered list of points.\n\n"
                 "A polyline is immutable: every operation that changes a polyline returns a changed copy and\n"
                 "leaves the polyline it was called on unchanged.\n\n"
                 ":param points: the points; the list may hold duplicate points (`lines` leaves out the\n"
                 "    zero-length segments between coincident points).\n"
                 ":param color: visualisation colour (new in v13.5.0).\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        // Read-only: the def_property overload without a setter leaves no way to assign `points`,
        // which matches the immutability stated in the __init__ docstring.
        def_property(c, "points", not_yet, sub(list, point), "The points of the polyline.");
        // A class method taking List[dict], the same shape `serialize` is documented to return.
        c.class_method("_deserialize", {rt::arg("points").annot(sub(list, t.dict_))}, not_yet).returns(self_ref);
        // Annotated Sequence[Line] rather than List, so a tuple of lines fits the declared type as
        // well.
        c.class_method("from_lines", {rt::arg("lines").annot(sub(m.get("Sequence"), line))}, not_yet)
            .doc("A polyline through the lines; the end of each line must coincide with the start of the next.")
            .returns(self_ref);
        // Compares point by point with another Polyline; the `other` annotation is the
        // forward-reference string.
        c.method("is_equal_to", {rt::arg("other").annot(self_ref)}, not_yet)
            .doc("True when all points coincide with all points of `other`.")
            .returns(t.bool_);
        // Both ends are annotated as Point and are defined by the first and last entries of
        // `points`.
        def_property(c, "start_point", not_yet, point, "First point of `points`.");
        def_property(c, "end_point", not_yet, point, "Last point of `points`.");
        // Annotated List[Line]; zero-length segments are left out, so for n points the list can
        // hold fewer than n - 1 lines.
        def_property(c, "lines", not_yet, sub(list, line), "The lines between the points; lines between coincident "
                                                              "points are skipped.");
        // Each bound is Optional[float], so None is a declared result alongside a number.
        def_property(c, "x_min", not_yet, optional_float, "Lowest x-coordinate.");
        def_property(c, "x_max", not_yet, optional_float, "Highest x-coordinate.");
        def_property(c, "y_min", not_yet, optional_float, "Lowest y-coordinate.");
        def_property(c, "y_max", not_yet, optional_float, "Highest y-coordinate.");
        def_property(c, "z_min", not_yet, optional_float, "Lowest z-coordinate.");
        def_property(c, "z_max", not_yet, optional_float, "Highest z-coordinate.");
        // Returns a Polyline, following the copy-on-change rule in the __init__ docstring.
        c.method("get_reversed_polyline", {}, not_yet).returns(self_ref);
        c.method("serialize", {}, not_yet)
            .doc("The points as a list with one dictionary {\"x\": x, \"y\": y} per point.")
            .returns(sub(list, t.dict_));
        c.method("filter_duplicate_points", {}, not_yet)
            .doc("A new polyline without duplicates: of two consecutive coinciding points the second is left out.")
            .returns(self_ref);
        // `strict` defaults to True and is a plain parameter, so it can be passed positionally;
        // the y variant below has the same shape.
        c.method("is_monotonic_ascending_x", {rt::arg("strict", py::bool_(true)).annot(t.bool_)}, not_yet)
            .doc(":param strict: when False, equal x-coordinates of neighbouring points are accepted.")
            .returns(t.bool_);
        c.method("is_monotonic_ascending_y", {rt::arg("strict", py::bool_(true)).annot(t.bool_)}, not_yet)
            .doc(":param strict: when False, equal y-coordinates of neighbouring points are accepted.")
            .returns(t.bool_);
        // Both intersection methods return List[Point]; the x-location variant takes a float.
        c.method("intersections_with_polyline", {rt::arg("other_polyline").annot(self_ref)}, not_yet)
            .returns(sub(list, point));
        c.method("intersections_with_x_location", {rt::arg("x").annot(t.float_).as_float()}, not_yet)
            .returns(sub(list, point));
        c.method("point_is_on_polyline", {rt::arg("point").annot(point)}, not_yet).returns(t.bool_);
        // `inclusive` defaults to False and, like the two points, can be passed positionally.
        c.method("get_polyline_between",
                 {rt::arg("start_point").annot(point), rt::arg("end_point").annot(point),
                  rt::arg("inclusive", py::bool_(false)).annot(t.bool_)},
                 not_yet)
            .doc("The part of the polyline between `start_point` and `end_point`; `start_point` has to lie before\n"
                 "`end_point`. Raises ValueError when one of them is not on the polyline.")
            .returns(self_ref);
        // Returns List[Polyline]; combine_with and _concatenate below each return a single
        // Polyline.
        c.method("find_overlaps", {rt::arg("other").annot(self_ref)}, not_yet).returns(sub(list, self_ref));
        c.method("combine_with", {rt::arg("other").annot(self_ref)}, not_yet).returns(self_ref);
        // Static, so it joins any two Polylines without an instance; both parameters use the
        // forward-reference annotation.
        c.static_method("_concatenate", {rt::arg("polyline_1").annot(self_ref), rt::arg("polyline_2").annot(self_ref)},
                        not_yet)
            .returns(self_ref);
        // Returns Tuple[Polyline, Polyline], one polyline for each side of `point`.
        c.method("split", {rt::arg("point").annot(point)}, not_yet)
            .doc("The two polylines on either side of `point`. Raises ValueError when `point` is not on the\n"
                 "polyline.")
            .returns(sub(m.get("Tuple"), {self_ref, self_ref}));
        // `lowest` is required here (no default) and picks between the lowest and the highest
        // profile; _find_lowest_or_highest_profile below is a static helper with the same three
        // parameters.
        c.class_method("get_lowest_or_highest_profile_x",
                       {rt::arg("profile_1").annot(self_ref), rt::arg("profile_2").annot(self_ref),
                        rt::arg("lowest").annot(t.bool_)},
                       not_yet)
            .doc("The lowest (or highest) of two profiles; the x-coordinates of both profiles must not descend\n"
                 "along each profile.")
            .returns(self_ref);
        c.static_method("_find_lowest_or_highest_profile",
                        {rt::arg("p1").annot(self_ref), rt::arg("p2").annot(self_ref), rt::arg("lowest").annot(t.bool_)},
                        not_yet)
            .returns(self_ref);
        // Annotated Geometry3D, like the mesh and polygon classes.
        c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
    });
}

}  // namespace brivet::geometry
