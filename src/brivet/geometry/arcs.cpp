// Arc: a constant-radius arc in the x-y plane. Its measures are computed by
// the arc core (core/arcs.hpp); these bodies read the arc, call it and make
// the results with the module's classes.
#include <cmath>
#include <span>

#include "arc_access.hpp"
#include "definitions.hpp"
#include "geometry.hpp"
#include "paths.hpp"

namespace brivet::geometry {

// Each listed kind raises its own exception type and message, with `fault` handed on to
// raise_fault; the final SystemError covers a kind value outside the listed ones, so the function
// never returns.
[[noreturn]] void raise_refusal(const ac::Refusal& refusal) {
    using Kind = ac::Refusal::Kind;
    switch (refusal.kind) {
        case Kind::fault: raise_fault(refusal.fault);
        case Kind::point_revolve:
            rt::raise(PyExc_ValueError, "Point revolve (two equal points) does not have a surface area");
        case Kind::horizontal_line_volume:
            rt::raise(PyExc_ValueError, "Horizontal line-revolve (equal y) does not have an inner volume");
        case Kind::inner_oriented_line:
            rt::raise(PyExc_NotImplementedError,
                      "Inner volume of line-revolve is not defined with inner oriented surface");
        case Kind::long_arc_volume:
            rt::raise(PyExc_NotImplementedError, "Inner volume of arc-revolve is not defined when using long arc");
        case Kind::arc_sides:
            rt::raise(PyExc_NotImplementedError,
                      "Start- and end-point should lie on the same vertical side from the centre");
        case Kind::inner_oriented_arc:
            rt::raise(PyExc_NotImplementedError,
                      "Inner volume of arc-revolve is not defined with inner oriented surface");
        case Kind::too_few_points: rt::raise(PyExc_ValueError, "Provides at least two points (start and end)");
    }
    rt::raise(PyExc_SystemError, "unknown refusal of the arc core");
}

namespace {

// The arc's stored (untransformed) points.
struct ArcPoints {
    // Points as read from the `_orig_*` attributes that __init__ stores, before any
    // transformation.
    lc::XYZ centre, start, end;
};

// Reads the three points set by __init__ on every call; nothing is cached, so a later change to
// those attributes is seen at once.
ArcPoints local_arc(py::handle arc) {
    return {xyz_of(rt::getattr(arc, "_orig_centre_point")), xyz_of(rt::getattr(arc, "_orig_start_point")),
            xyz_of(rt::getattr(arc, "_orig_end_point"))};
}

// Recomputed on every property read: the object's current 4x4 transformation, viewed as 16
// doubles, is applied to each stored point, so the measures follow any transformation set after
// construction.
ArcPoints transformed_arc(py::handle arc) {
    const ArcPoints local = local_arc(arc);
    const core::Mat4 matrix = transformation_of(arc);
    const std::span<const double, 16> m(matrix);
    return {lc::apply_transform(m, local.centre), lc::apply_transform(m, local.start),
            lc::apply_transform(m, local.end)};
}

// Any truthy value stored as `_short_arc` counts as a short arc, not only True.
bool short_arc_of(py::handle arc) { return rt::truthy(rt::getattr(arc, "_short_arc")); }

// Angle of `p` about the centre in the x-y plane, in (-pi, pi]; z is ignored. Example: centre (0,
// 0), p (0, 1) gives pi/2.
double atan2_about(const lc::XYZ& p, const lc::XYZ& centre) { return std::atan2(p.y - centre.y, p.x - centre.x); }

// (theta1, theta2): the angles of the end and of the start point about the centre.
std::pair<double, double> angles_of(const ArcPoints& p) {
    // The end point comes first, so `.first` is theta1 (end) and `.second` is theta2 (start), the
    // order the theta properties rely on.
    return {atan2_about(p.end, p.centre), atan2_about(p.start, p.centre)};
}

// Measured from centre to start only; __init__ rejects arcs whose end lies at a different
// distance, so the end would give the same value within tolerance.
double radius_of(const ArcPoints& p) {
    const lc::Result<double> r = lc::magnitude(lc::vector_to(p.centre, p.start));
    if (!r.ok()) raise_fault(r.fault);
    return r.value;
}

// One Point per coordinate triple, in the order the arc core produced them.
py::object point_list(const std::vector<lc::XYZ>& points) {
    py::list out;
    for (const lc::XYZ& p : points) out.append(make_point(p));
    return py::object(std::move(out));
}

// The comparison runs on the Python object first, so 1, 0 or negatives give the too_few_points
// ValueError before any integer conversion; a float such as 2.5 passes it and then fails __index__
// with TypeError, and values beyond Py_ssize_t give OverflowError.
long point_count(py::handle num) {
    if (rt::compare(num, py::int_(2), Py_LT)) raise_refusal({ac::Refusal::Kind::too_few_points});
    py::object index = rt::steal(PyNumber_Index(num.ptr()));
    const Py_ssize_t n = PyNumber_AsSsize_t(index.ptr(), PyExc_OverflowError);
    // -1 is also a valid result, so only a set error marks failure; by this point n is at least 2
    // anyway.
    if (n == -1 && PyErr_Occurred()) rt::throw_current();
    return static_cast<long>(n);
}

}  // namespace

// Module names (Point, Material, Union and so on) are looked up once here, so the annotations and
// the default colour are fixed when the class is defined.
void define_arc(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object any = m.get("Any");
    py::object material = m.get("Material");
    py::object point = m.get("Point");
    py::object tuple = m.get("Tuple");
    py::object list = m.get("List");
    py::object point_or_triple = rt::subscript(m.get("Union"), {point, t.triple});
    py::object black = rt::call_method(m.get("Color"), "black");  // one default colour for every Arc
    rt::def_class(m, "Arc", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("centre_point").annot(point_or_triple), rt::arg("start_point").annot(point_or_triple),
                  rt::arg("end_point").annot(point_or_triple), rt::arg("short_arc", py::bool_(true)).annot(b.bool_),
                  rt::kwonly("n_segments", py::int_(30)).annot(b.int_),
                  rt::kwonly("color", black).annot(m.get("Color")), identifier_param()},
                 [](const rt::Args& a) {
                     // Argument slots: a[0] self, a[1]..a[3] centre, start and end, a[4]
                     // short_arc, a[5] n_segments, a[6] color, a[7] identifier.
                     init_base(a, {}, a[7]);
                     // Each point may be a Point or a triple; both go through xyz_from_items and
                     // are rebuilt as new Points.
                     py::object centre = make_point(xyz_from_items(a[1]));
                     py::object start = make_point(xyz_from_items(a[2]));
                     py::object end = make_point(xyz_from_items(a[3]));
                     const lc::XYZ o = xyz_of(centre), s = xyz_of(start), e = xyz_of(end);
                     // Squared distances are compared, so no square root is taken. Example: centre
                     // (0,0,0), start (1,0,0), end (0,1,0) give 1 and 1 and pass.
                     auto squared = [&](const lc::XYZ& p) {
                         lc::Result<double> r = lc::squared_magnitude(lc::vector_to(o, p));
                         if (!r.ok()) raise_fault(r.fault);
                         return r.value;
                     };
                     if (!lc::close_default(squared(s), squared(e)))
                         rt::raise(PyExc_ValueError, "Only circular arcs are possible. start_point and end-point "
                                                     "should have the same distance to the centre.");
                     // Only a z close to zero is accepted for all three points, before any
                     // transformation.
                     if (!lc::close_default(o.z, 0.0) || !lc::close_default(s.z, 0.0) || !lc::close_default(e.z, 0.0))
                         rt::raise(PyExc_ValueError, "Arc can only be drawn in xy plane (z=0)");
                     // Every check runs before any attribute is set, so a rejected call stores
                     // none of the arc's attributes.
                     if (rt::compare(a[5], py::int_(1), Py_LT))
                         rt::raise(PyExc_ValueError, "Arc argument 'n_segments' should be larger than 0");
                     // The untransformed points are kept; every getter applies the current
                     // transformation on read.
                     rt::setattr(a[0], "_orig_centre_point", centre);
                     rt::setattr(a[0], "_orig_start_point", start);
                     rt::setattr(a[0], "_orig_end_point", end);
                     rt::setattr(a[0], "_short_arc", a[4]);
                     rt::setattr(a[0], "_n_segments", a[5]);
                     rt::setattr(a[0], "color", a[6]);
                     return py::none();
                 })
            .doc(
                "A constant-radius arc in the x-y plane; its start and end points lie at the same distance from\n"
                "the centre. A clockwise rotation creates an outward surface.\n\n"
                ":param centre_point: centre of the arc.\n"
                ":param start_point: start point of the arc.\n"
                ":param end_point: end point of the arc.\n"
                ":param short_arc: True for an arc angle smaller than pi, False for one larger than pi.\n"
                ":param n_segments: number of discrete segments of the arc (new in v13.5.0).\n"
                ":param color: visualisation colour (new in v13.5.0).\n"
                ":param identifier: object identifier (new in v14.10.0).");
        // Radius of the transformed points, so a scaling transformation changes it.
        c.property(
            "radius", [](const rt::Args& a) { return float_of(radius_of(transformed_arc(a[0]))); }, nullptr,
            "Radius of the arc.")
            .returns(b.float_);
        c.property(
            "centre_point", [](const rt::Args& a) { return make_point(transformed_arc(a[0]).centre); }, nullptr,
            "Centre of the arc.")
            .returns(point);
        c.property(
            "start_point", [](const rt::Args& a) { return make_point(transformed_arc(a[0]).start); }, nullptr,
            "Start point of the arc.")
            .returns(point);
        c.property(
            "end_point", [](const rt::Args& a) { return make_point(transformed_arc(a[0]).end); }, nullptr,
            "End point of the arc.")
            .returns(point);
        c.property(
            "n_segments", [](const rt::Args& a) { return rt::getattr(a[0], "_n_segments"); }, nullptr,
            "Number of discrete segments of the arc.")
            .returns(b.int_);
        // Both angles come from one transformed reading, in the order (end, start).
        c.property(
            "theta1_theta2",
            [](const rt::Args& a) {
                auto [theta1, theta2] = angles_of(transformed_arc(a[0]));
                return py::object(py::make_tuple(float_of(theta1), float_of(theta2)));
            },
            nullptr, "Angles of the end point (theta1) and of the start point (theta2) from the x-axis, in radians.")
            .returns(t.pair);
        c.property(
            "theta1", [](const rt::Args& a) { return float_of(angles_of(transformed_arc(a[0])).first); }, nullptr,
            "Angle of the end point from the x-axis, in radians.")
            .returns(b.float_);
        c.property(
            "theta2", [](const rt::Args& a) { return float_of(angles_of(transformed_arc(a[0])).second); }, nullptr,
            "Angle of the start point from the x-axis, in radians.")
            .returns(b.float_);
        c.property(
            "short_arc", [](const rt::Args& a) { return rt::getattr(a[0], "_short_arc"); }, nullptr,
            "Whether the arc angle is smaller than pi.")
            .returns(b.bool_);
        c.property(
            "geometries",
            [](const rt::Args& a) {
                ArcPoints p = transformed_arc(a[0]);
                return py::object(py::make_tuple(make_point(p.start), make_point(p.end), make_point(p.centre)));
            },
            nullptr, ":meta private:")
            .returns(rt::subscript(tuple, {point, point, point}));
        // The arc core picks the arc's angle from the two angles and the short_arc flag.
        c.property(
            "angle",
            [](const rt::Args& a) {
                auto [theta1, theta2] = angles_of(transformed_arc(a[0]));
                return float_of(ac::arc_angle(theta1, theta2, short_arc_of(a[0])));
            },
            nullptr, "Absolute angle of the arc in radians, the difference between theta1 and theta2.")
            .returns(b.float_);
        // Angle times radius, both from the same transformed points. Example: radius 2 and angle
        // pi/2 give a length of pi.
        c.property(
            "length",
            [](const rt::Args& a) {
                ArcPoints p = transformed_arc(a[0]);
                auto [theta1, theta2] = angles_of(p);
                return float_of(ac::arc_angle(theta1, theta2, short_arc_of(a[0])) * radius_of(p));
            },
            nullptr, "Arc length.")
            .returns(b.float_);
        // `num` is checked before the points are read; refusals of the arc core become Python
        // errors through guarded.
        c.method("discretize", {rt::arg("num", py::int_(2)).annot(b.int_)}, [](const rt::Args& a) {
             const long num = point_count(a[1]);
             ArcPoints p = transformed_arc(a[0]);
             bool short_arc = short_arc_of(a[0]);
             return point_list(guarded([&] { return ac::discretize(p.centre, p.start, p.end, num, short_arc); }));
         })
            .doc("`num` points on the arc (`num` larger than 1).")
            .returns(rt::subscript(list, {point}));
        // Only short arcs are checked: start and end x of opposite signs mean the arc crosses the
        // y-axis; a product of zero, with an end on the axis, is allowed. Long arcs go on to
        // ArcRevolve unchecked here.
        c.method("revolve",
                 {rt::kwonly("rotation_angle", py::none()).annot(b.float_),
                  rt::kwonly("material", py::none()).annot(material), identifier_param(),
                  rt::varkw("kwargs").annot(any)},
                 [](const rt::Args& a) {
                     if (short_arc_of(a[0])) {
                         ArcPoints p = transformed_arc(a[0]);
                         if (p.start.x * p.end.x < 0)
                             rt::raise(PyExc_ValueError, "Arc cannot be revolved when it intersects the y-axis");
                     }
                     // The extra keywords are copied, so the caller's dict is left as it was, and
                     // the three named keywords are added after them.
                     py::dict keywords = rt::steal(PyDict_Copy(a[4].ptr()));
                     keywords["rotation_angle"] = a[1];
                     keywords["material"] = a[2];
                     keywords["identifier"] = a[3];
                     py::tuple args = py::make_tuple(a[0]);
                     // ArcRevolve is looked up among the module's globals at call time and called
                     // with the arc as its only positional argument.
                     return rt::steal(PyObject_Call(rt::global("ArcRevolve"_n).ptr(), args.ptr(), keywords.ptr()));
                 })
            .doc("The arc revolved about the global y-axis.\n\n"
                 ":param rotation_angle: angle of the revolution in radians (a full revolution when None).\n"
                 ":param material: material of the revolved object.\n"
                 ":param identifier: object identifier (new in v14.10.0).")
            .returns(py::str("ArcRevolve"));
        // The local points are used because the scene edge carries the transformation; applying it
        // here too would place the path twice.
        c.method("_to_trimesh", {}, [](const rt::Args& a) {
             // The arc's own frame: its stored points, the transformation is the scene's.
             ArcPoints p = local_arc(a[0]);
             // n_segments + 1 points give n_segments segments, e.g. 30 segments from 31 points;
             // __init__ keeps n_segments at least 1, so the count passes point_count.
             py::object count = rt::steal(PyNumber_Add(rt::getattr(a[0], "_n_segments").ptr(), py::int_(1).ptr()));
             const long num = point_count(count);
             bool short_arc = short_arc_of(a[0]);
             std::vector<lc::XYZ> points = guarded([&] { return ac::discretize(p.centre, p.start, p.end, num, short_arc); });
             // The discretized points become a path coloured with the arc's current `color`
             // attribute.
             return colored_path(points, rt::getattr(a[0], "color"));
         }).returns(t.geometry3d);
    });
}

}  // namespace brivet::geometry
