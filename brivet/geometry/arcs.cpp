// Arcs, revolved solids, cones, spheres and tori. The measures are computed
// by the arc core (core/arcs.hpp); these bodies read the objects, call it and
// build the meshes and scenes through trimesh.
#include <algorithm>
#include <cmath>
#include <span>

#include "core/arcs.hpp"
#include "definitions.hpp"
#include "geometry.hpp"
#include "line_access.hpp"
#include "paths.hpp"
#include "scene.hpp"

namespace brivet::geometry {

namespace {

namespace ac = arcs_core;

// Maps each refusal kind of the arc core to a Python exception type and message; a fault refusal
// is handed to raise_fault, and a kind value outside the listed cases raises SystemError.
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

// Runs a computation of the arc core, turning its refusals into Python errors.
template <class F>
auto guarded(F&& compute) -> decltype(compute()) {
    // Only ac::Refusal is turned into a Python error here; any other exception leaves compute
    // unchanged, and the result type is whatever compute returns.
    try {
        return compute();
    } catch (const ac::Refusal& refusal) {
        raise_refusal(refusal);
    }
}

// super(owner, self).__init__(*args, **keywords)
void init_super(const rt::Args& a, py::handle args, py::handle keywords) {
    // PyObject_Call needs args to be a tuple and keywords a dict; the call's return value is taken
    // over and dropped, as __init__ returns None.
    py::object init = rt::getattr(rt::super(a), "__init__");
    rt::steal(PyObject_Call(init.ptr(), args.ptr(), keywords.ptr()));
}

// The scene of a solid's parts, each under its own transform, without metadata.
py::object parts_scene(py::handle parts) {
    // Interned once and reused on every call.
    static py::handle to_trimesh_name = rt::interned("_to_trimesh");
    static py::handle transformation_name = rt::interned("_transformation");
    py::object scene = new_scene();
    // Each part's own mesh is hung in the scene under that part's _transformation, so the parts
    // keep their individual rotations and shifts, and each gets an empty metadata dict.
    py::object iterator = rt::steal(PyObject_GetIter(parts.ptr()));
    while (PyObject* raw = PyIter_Next(iterator.ptr())) {
        py::object part = py::reinterpret_steal<py::object>(raw);
        py::object content = rt::call_method(part, to_trimesh_name);
        hang(scene, content, rt::getattr(part, transformation_name), py::dict());
    }
    // PyIter_Next returns null both at the end and on error, so only a pending error turns the
    // loop's end into an exception.
    if (PyErr_Occurred()) rt::throw_current();
    return scene;
}

// ------------------------------------------------------------------ arcs

// The arc's stored (untransformed) points.
struct ArcPoints {
    // Centre, start and end of an arc, in the frame given by the caller: local_arc returns them as
    // stored, transformed_arc after the object's transformation.
    lc::XYZ centre, start, end;
};

// These are the points stored by Arc.__init__, before any transformation the object later
// receives.
ArcPoints local_arc(py::handle arc) {
    return {xyz_of(rt::getattr(arc, "_orig_centre_point")), xyz_of(rt::getattr(arc, "_orig_start_point")),
            xyz_of(rt::getattr(arc, "_orig_end_point"))};
}

// Each public measurement of Arc goes through this, so radius, angles and points follow the
// object's current 4x4 transformation; only _to_trimesh uses the untransformed points.
ArcPoints transformed_arc(py::handle arc) {
    const ArcPoints local = local_arc(arc);
    const core::Mat4 matrix = transformation_of(arc);
    const std::span<const double, 16> m(matrix);
    return {lc::apply_transform(m, local.centre), lc::apply_transform(m, local.start),
            lc::apply_transform(m, local.end)};
}

bool short_arc_of(py::handle arc) { return rt::truthy(rt::getattr(arc, "_short_arc")); }

// Uses only x and y, so z is ignored; e.g. centre (0, 0) and point (0, 1) give pi/2.
double atan2_about(const lc::XYZ& p, const lc::XYZ& centre) { return std::atan2(p.y - centre.y, p.x - centre.x); }

// (theta1, theta2): the angles of the end and of the start point about the centre.
std::pair<double, double> angles_of(const ArcPoints& p) {
    // The end point's angle comes first, matching the order that ac::arc_angle and the
    // theta1_theta2 property use.
    return {atan2_about(p.end, p.centre), atan2_about(p.start, p.centre)};
}

double radius_of(const ArcPoints& p) {
    // Only the start point is used; Arc.__init__ has already required the end point to lie at the
    // same distance within tolerance.
    const lc::Result<double> r = lc::magnitude(lc::vector_to(p.centre, p.start));
    if (!r.ok()) raise_fault(r.fault);
    return r.value;
}

py::object point_list(const std::vector<lc::XYZ>& points) {
    py::list out;
    for (const lc::XYZ& p : points) out.append(make_point(p));
    return py::object(std::move(out));
}

// A num below 2 is refused before any conversion, e.g. 1 raises the too_few_points ValueError;
// PyNumber_Index then rejects non-integers such as 2.5 with TypeError, and a value beyond
// Py_ssize_t raises OverflowError.
long point_count(py::handle num) {
    if (rt::compare(num, py::int_(2), Py_LT)) raise_refusal({ac::Refusal::Kind::too_few_points});
    py::object index = rt::steal(PyNumber_Index(num.ptr()));
    const Py_ssize_t n = PyNumber_AsSsize_t(index.ptr(), PyExc_OverflowError);
    // -1 is also a valid result, so only a pending error marks a failed conversion.
    if (n == -1 && PyErr_Occurred()) rt::throw_current();
    return static_cast<long>(n);
}

// The measured parts of any arc-like object, read through its public members.
struct ArcReading {
    lc::XYZ centre, start, end;
    double radius;
    bool short_arc;
};

ArcReading read_arc(py::handle arc) {
    ArcReading r;
    r.start = xyz_of(rt::getattr(arc, "start_point"));
    r.end = xyz_of(rt::getattr(arc, "end_point"));
    r.centre = xyz_of(rt::getattr(arc, "centre_point"));
    r.radius = rt::to_double(rt::getattr(arc, "radius"));
    r.short_arc = rt::truthy(rt::getattr(arc, "short_arc"));
    return r;
}

// The revolved object's share of a full turn.
double turn_share(py::handle revolve) {
    // E.g. a rotation angle of half of ac::kFullTurn gives 0.5, which scales a full-turn area or
    // volume to half.
    return rt::to_double(rt::getattr(revolve, "_rotation_angle")) / ac::kFullTurn;
}

// ------------------------------------------------------------------ revolves

// The rotation that lays trimesh's revolve axis (+z) along the global y axis.
py::object z_to_y() {
    // The 16 values form a row-major 4x4 array; with column vectors, row 2 gives y' = z and row 3
    // gives z' = -y, so (0, 0, 1) maps to (0, 1, 0).
    const double m[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    return new_float64_array(m, {4, 4});
}

// trimesh revolves the (x, y) profile around its z axis in 60 sections, the z_to_y transform lays
// that axis along global y, and process=False asks trimesh not to post-process the mesh.
py::object revolve_mesh(py::handle self) {
    py::object linestring = rt::getattr(self, "_trimesh_linestring");
    py::object angle = rt::getattr(self, "_rotation_angle");
    static py::handle names = rt::kwnames({"angle", "sections", "transform", "process"});
    py::object creation = rt::getattr(global("trimesh"), "creation");
    py::object mesh = rt::call_method(creation, rt::interned("revolve"), {linestring}, names,
                                      {angle, py::int_(60), z_to_y(), py::bool_(false)});
    py::object vertices = rt::getattr(mesh, "vertices");
    // The vertex count is passed to the material's _to_trimesh so the visual it builds can match
    // the mesh's vertices.
    py::object count = py::int_(rt::length(vertices));
    rt::setattr(mesh, "visual", rt::call_method(rt::getattr(self, "material"), "_to_trimesh", {count}));
    // A partial turn leaves out the face that comes last.
    if (!lc::close_default(rt::to_double(angle), ac::kFullTurn)) {
        py::object faces = rt::getattr(mesh, "faces");
        // The slice [:-1] keeps every face row but the last; a null slice means the Python call
        // failed.
        py::object all_but_last = py::reinterpret_steal<py::object>(PySlice_New(nullptr, py::int_(-1).ptr(), nullptr));
        if (!all_but_last) rt::throw_current();
        rt::setattr(mesh, "faces", rt::item(faces, all_but_last));
    }
    return mesh;
}

// The revolved line's transformed end points.
lc::Segment revolved_line(py::handle self) { return segment_of(rt::getattr(self, "_line")); }

}  // namespace

// The classes are defined in dependency order, since later ones subclass or annotate with earlier
// ones; Arc.revolve looks up ArcRevolve only when called, so that class can follow Arc.
void define_revolves_and_arc(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object any = m.get("Any");
    py::object material = m.get("Material");
    py::object point = m.get("Point");
    py::object line = m.get("Line");
    py::object tuple = m.get("Tuple");
    py::object list = m.get("List");
    // The annotation for a list of (x, y) pairs, used by both subclasses' _trimesh_linestring.
    py::object linestring = rt::subscript(list, {t.pair});
    py::handle ellipsis = Py_Ellipsis;
    py::object full_turn = float_of(ac::kFullTurn);

    // Holds what every revolved object shares: rotation angle, material, wall thickness, mass and
    // mesh building; subclasses supply surface_area, inner_volume and _trimesh_linestring.
    py::object revolve = rt::def_class(
        m, "Revolve", {m.get("TransformableObject"), m.get("ABC")},
        "Abstract base class of a revolved object.\n\n"
        "A profile in the x-y plane is revolved about the global y-axis; angles are in radians and\n"
        "`rotation_angle` is the angle of the revolution by the right-hand rule, starting in the positive\n"
        "z-direction (a full revolution of 2 pi when not given).",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::varargs("args").annot(any), rt::kwonly("rotation_angle", py::none()).annot(b.float_),
                      rt::kwonly("material", py::none()).annot(material), identifier_param(),
                      rt::varkw("kwargs").annot(any)},
                     [full_turn](const rt::Args& a) {
                         // Argument layout is self, args, rotation_angle, material, identifier,
                         // kwargs; only the identifier is handed to init_base here.
                         init_base(a, {}, a[4]);
                         // Thickness starts at 0, so mass is 0 until the thickness setter is used.
                         rt::setattr(a[0], "_thickness", float_of(0.0));
                         // A None rotation angle becomes a full turn.
                         rt::setattr(a[0], "_rotation_angle", a[2].is_none() ? py::handle(full_turn) : a[2]);
                         rt::setattr(a[0], "material", material_or_default(a[3]));
                         return py::none();
                     });
            c.property("surface_area", rt::slotted<Getter>(not_yet)).returns(b.float_).abstract();
            c.property("inner_volume", rt::slotted<Getter>(not_yet)).returns(b.float_).abstract();
            c.property(
                "thickness", [](const rt::Args& a) { return rt::getattr(a[0], "_thickness"); },
                rt::arg("thickness").annot(b.float_).as_float(),
                [](const rt::Args& a) {
                    rt::setattr(a[0], "_thickness", a[1]);
                    return py::none();
                },
                "Wall thickness used by `mass`.")
                .returns(b.float_);
            // E.g. density 2, surface_area 3 and thickness 0.5 give 3.0; a material without a
            // density raises ValueError before the area is computed.
            c.property(
                "mass",
                [](const rt::Args& a) {
                    py::object density = rt::getattr(rt::getattr(a[0], "material"), "density");
                    if (density.is_none())
                        rt::raise(PyExc_ValueError,
                                  "Mass can not be calculated, since material does not have a density assigned");
                    py::object area = rt::getattr(a[0], "surface_area");
                    // Multiplication goes through the Python number protocol, so any numeric types
                    // that multiply are accepted.
                    py::object product = rt::steal(PyNumber_Multiply(density.ptr(), area.ptr()));
                    py::object thickness = rt::getattr(a[0], "_thickness");
                    return rt::steal(PyNumber_Multiply(product.ptr(), thickness.ptr()));
                },
                nullptr, "Mass of the wall: rho * area * thickness, rho being the density of the Material.")
                .returns(b.float_);
            // Abstract here; _to_trimesh feeds its result to trimesh's revolve as the profile.
            c.property("_trimesh_linestring", rt::slotted<Getter>(not_yet))
                .returns(rt::subscript(m.get("Sequence"), {t.pair}))
                .abstract();
            c.method("_to_trimesh", {}, [](const rt::Args& a) { return revolve_mesh(a[0]); }).returns(t.geometry3d);
        });

    // Argument layout is self, line, args, material, identifier, kwargs; rotation_angle is not one
    // of its parameters and ends up in kwargs if a caller passes it.
    rt::def_class(m, "LineRevolve", {revolve}, "A Line revolved about the global y-axis.", [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("line").annot(line), rt::varargs("args").annot(any),
                  rt::kwonly("material", py::none()).annot(material), identifier_param(),
                  rt::varkw("kwargs").annot(any)},
                 [](const rt::Args& a) {
                     // Only a line in the xy plane can be revolved about the y-axis.
                     for (const char* end : {"start_point", "end_point"}) {
                         // Both end points must have z within tolerance of 0, since the profile
                         // drops z before revolving.
                         double z = rt::to_double(rt::getattr(rt::getattr(a[1], end), "z"));
                         if (!lc::close_default(z, 0.0))
                             rt::raise(PyExc_NotImplementedError, "Line revolve only implemented in xy plane (z=0)");
                     }
                     // A line revolve is always a full turn.
                     py::dict keywords = rt::steal(PyDict_Copy(a[5].ptr()));
                     if (PyDict_DelItemString(keywords.ptr(), "rotation_angle") < 0) {
                         if (!PyErr_ExceptionMatches(PyExc_KeyError)) rt::throw_current();
                         PyErr_Clear();
                     }
                     // None makes Revolve.__init__ store a full turn, whatever the caller asked
                     // for.
                     keywords["rotation_angle"] = py::none();
                     keywords["material"] = a[3];
                     keywords["identifier"] = a[4];
                     // Positional args and the rebuilt keywords go to the next __init__ along the
                     // method resolution order, Revolve's for a direct LineRevolve.
                     init_super(a, a[2], keywords);
                     rt::setattr(a[0], "_line", a[1]);
                     // A new time-based uuid1 is made per instance; this property returns the UUID
                     // object, while ArcRevolve.uuid returns its string form.
                     rt::setattr(a[0], "_uuid", rt::call_method(global("uuid"), "uuid1"));
                     return py::none();
                 })
            .doc(":param line: the line to revolve.\n"
                 ":param material: material of the object.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        c.property(
            "line", [](const rt::Args& a) { return rt::getattr(a[0], "_line"); }, nullptr, "The revolved line.")
            .returns(line);
        c.property(
            "uuid", [](const rt::Args& a) { return rt::getattr(a[0], "_uuid"); })
            .returns(rt::getattr(m.get("uuid"), "UUID"));
        c.property(
            "height",
            [](const rt::Args& a) {
                lc::Segment s = revolved_line(a[0]);
                // Signed: start y 1 and end y 3 give 2.0, the reversed line gives -2.0.
                return float_of(s.end.y - s.start.y);
            },
            nullptr, "Height of the object.")
            .returns(b.float_);
        c.property(
            "surface_area",
            [](const rt::Args& a) {
                lc::Segment s = revolved_line(a[0]);
                // Equal end points make the core refuse with point_revolve, raised as ValueError.
                return float_of(guarded([&] { return ac::line_area(s.start, s.end); }));
            },
            nullptr, "Total exterior area of the revolved object.")
            .returns(b.float_);
        c.property(
            "inner_volume",
            [](const rt::Args& a) {
                lc::Segment s = revolved_line(a[0]);
                // The core refuses horizontal lines (ValueError) and inner oriented ones
                // (NotImplementedError), as raise_refusal maps them.
                return float_of(guarded([&] { return ac::line_volume(s.start, s.end); }));
            },
            nullptr,
            "Inner volume of the object; only for a line that is not horizontal and runs in the positive\n"
            "y-direction (start y below end y).")
            .returns(b.float_);
        c.property(
            "geometries", [](const rt::Args& a) { return py::object(py::make_tuple(rt::getattr(a[0], "_line"))); },
            nullptr, ":meta private:")
            .returns(rt::subscript(tuple, {line, ellipsis}));
        c.property(
            "_trimesh_linestring",
            [](const rt::Args& a) {
                // Two (x, y) pairs from the transformed end points; z is dropped, which __init__
                // checked to be near 0.
                lc::Segment s = revolved_line(a[0]);
                py::list profile;
                profile.append(py::make_tuple(float_of(s.start.x), float_of(s.start.y)));
                profile.append(py::make_tuple(float_of(s.end.x), float_of(s.end.y)));
                return py::object(std::move(profile));
            })
            .returns(linestring);
    });

    py::object point_or_triple = rt::subscript(m.get("Union"), {point, t.triple});
    // Built once at definition, so every Arc created without a colour shares this same Color
    // object.
    py::object black = rt::call_method(m.get("Color"), "black");  // one default colour for every Arc
    py::object arc = rt::def_class(m, "Arc", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("centre_point").annot(point_or_triple), rt::arg("start_point").annot(point_or_triple),
                  rt::arg("end_point").annot(point_or_triple), rt::arg("short_arc", py::bool_(true)).annot(b.bool_),
                  rt::kwonly("n_segments", py::int_(30)).annot(b.int_),
                  rt::kwonly("color", black).annot(m.get("Color")), identifier_param()},
                 [](const rt::Args& a) {
                     // Argument layout is self, centre, start, end, short_arc, n_segments, color,
                     // identifier; each point may be a Point or an (x, y, z) triple.
                     init_base(a, {}, a[7]);
                     py::object centre = make_point(xyz_from_items(a[1]));
                     py::object start = make_point(xyz_from_items(a[2]));
                     py::object end = make_point(xyz_from_items(a[3]));
                     const lc::XYZ o = xyz_of(centre), s = xyz_of(start), e = xyz_of(end);
                     // Squared distances are compared to skip a square root; e.g. centre (0, 0),
                     // start (1, 0) and end (0, 1) both give 1 and pass.
                     auto squared = [&](const lc::XYZ& p) {
                         lc::Result<double> r = lc::squared_magnitude(lc::vector_to(o, p));
                         if (!r.ok()) raise_fault(r.fault);
                         return r.value;
                     };
                     if (!lc::close_default(squared(s), squared(e)))
                         rt::raise(PyExc_ValueError, "Only circular arcs are possible. start_point and end-point "
                                                     "should have the same distance to the centre.");
                     // All three points must lie at z near 0.
                     if (!lc::close_default(o.z, 0.0) || !lc::close_default(s.z, 0.0) || !lc::close_default(e.z, 0.0))
                         rt::raise(PyExc_ValueError, "Arc can only be drawn in xy plane (z=0)");
                     // n_segments is compared through Python, so 0 or any negative value is
                     // refused and 1 is the least accepted.
                     if (rt::compare(a[5], py::int_(1), Py_LT))
                         rt::raise(PyExc_ValueError, "Arc argument 'n_segments' should be larger than 0");
                     // Points are stored untransformed under _orig_*; the public properties apply
                     // the current transformation each time they are read.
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
        // Measured from the transformed centre to the transformed start point.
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
        c.property(
            "theta1_theta2",
            [](const rt::Args& a) {
                // theta1 belongs to the end point and theta2 to the start point, as angles_of
                // returns them.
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
        c.property(
            "angle",
            [](const rt::Args& a) {
                auto [theta1, theta2] = angles_of(transformed_arc(a[0]));
                // The core combines both angles with short_arc; see ac::arc_angle for how the
                // short or long side is chosen.
                return float_of(ac::arc_angle(theta1, theta2, short_arc_of(a[0])));
            },
            nullptr, "Absolute angle of the arc in radians, the difference between theta1 and theta2.")
            .returns(b.float_);
        c.property(
            "length",
            [](const rt::Args& a) {
                ArcPoints p = transformed_arc(a[0]);
                auto [theta1, theta2] = angles_of(p);
                // E.g. an angle of pi/2 at radius 2 gives a length of pi.
                return float_of(ac::arc_angle(theta1, theta2, short_arc_of(a[0])) * radius_of(p));
            },
            nullptr, "Arc length.")
            .returns(b.float_);
        c.method("discretize", {rt::arg("num", py::int_(2)).annot(b.int_)}, [](const rt::Args& a) {
             // num is checked before any point is computed; the returned points come from the
             // transformed arc and become Point objects.
             const long num = point_count(a[1]);
             ArcPoints p = transformed_arc(a[0]);
             bool short_arc = short_arc_of(a[0]);
             return point_list(guarded([&] { return ac::discretize(p.centre, p.start, p.end, num, short_arc); }));
         })
            .doc("`num` points on the arc (`num` larger than 1).")
            .returns(rt::subscript(list, {point}));
        c.method("revolve",
                 {rt::kwonly("rotation_angle", py::none()).annot(b.float_),
                  rt::kwonly("material", py::none()).annot(material), identifier_param(),
                  rt::varkw("kwargs").annot(any)},
                 [](const rt::Args& a) {
                     // Only short arcs are checked: a negative product of the end x values means
                     // the ends lie on opposite sides of the y axis, e.g. x -1 and 2 give -2 and
                     // raise, while an end exactly on the axis gives 0 and passes.
                     if (short_arc_of(a[0])) {
                         ArcPoints p = transformed_arc(a[0]);
                         if (p.start.x * p.end.x < 0)
                             rt::raise(PyExc_ValueError, "Arc cannot be revolved when it intersects the y-axis");
                     }
                     // The caller's kwargs are copied and the three named options are written over
                     // any keys of the same name before ArcRevolve(self, **keywords) is called.
                     py::dict keywords = rt::steal(PyDict_Copy(a[4].ptr()));
                     keywords["rotation_angle"] = a[1];
                     keywords["material"] = a[2];
                     keywords["identifier"] = a[3];
                     py::tuple args = py::make_tuple(a[0]);
                     return rt::steal(PyObject_Call(global("ArcRevolve").ptr(), args.ptr(), keywords.ptr()));
                 })
            .doc("The arc revolved about the global y-axis.\n\n"
                 ":param rotation_angle: angle of the revolution in radians (a full revolution when None).\n"
                 ":param material: material of the revolved object.\n"
                 ":param identifier: object identifier (new in v14.10.0).")
            .returns(py::str("ArcRevolve"));
        c.method("_to_trimesh", {}, [](const rt::Args& a) {
             // The arc's own frame: its stored points, the transformation is the scene's.
             ArcPoints p = local_arc(a[0]);
             // n_segments segments need one more point than segments, e.g. 30 segments become 31
             // points; point_count also checks that there are at least 2.
             py::object count = rt::steal(PyNumber_Add(rt::getattr(a[0], "_n_segments").ptr(), py::int_(1).ptr()));
             const long num = point_count(count);
             bool short_arc = short_arc_of(a[0]);
             // The points stay in the arc's own frame, and colored_path builds a path coloured
             // with the arc's color.
             std::vector<lc::XYZ> points = guarded([&] { return ac::discretize(p.centre, p.start, p.end, num, short_arc); });
             return colored_path(points, rt::getattr(a[0], "color"));
         }).returns(t.geometry3d);
    });

    // Argument layout is self, arc, args, rotation_angle, material, identifier, kwargs; the named
    // options are copied into a fresh keywords dict that goes on to Revolve.
    rt::def_class(m, "ArcRevolve", {revolve}, "An Arc revolved about the global y-axis.", [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("arc").annot(arc), rt::varargs("args").annot(any),
                  rt::kwonly("rotation_angle", py::none()).annot(b.float_),
                  rt::kwonly("material", py::none()).annot(material), identifier_param(),
                  rt::varkw("kwargs").annot(any)},
                 [](const rt::Args& a) {
                     py::dict keywords = rt::steal(PyDict_Copy(a[6].ptr()));
                     keywords["rotation_angle"] = a[3];
                     keywords["material"] = a[4];
                     keywords["identifier"] = a[5];
                     init_super(a, a[2], keywords);
                     // The arc is kept by reference, so later changes to it, such as new
                     // transformations, show up in the measurements below.
                     rt::setattr(a[0], "_arc", a[1]);
                     rt::setattr(a[0], "_uuid", rt::call_method(global("uuid"), "uuid1"));
                     return py::none();
                 })
            .doc(":param arc: the arc to revolve.\n"
                 ":param rotation_angle: angle of the revolution in radians (a full revolution when None).\n"
                 ":param material: material of the object.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        c.property(
            "arc", [](const rt::Args& a) { return rt::getattr(a[0], "_arc"); }, nullptr, "The revolved arc.")
            .returns(arc);
        // Returned as a string, unlike LineRevolve.uuid, which returns the UUID object.
        c.property(
            "uuid", [](const rt::Args& a) { return py::object(rt::str(rt::getattr(a[0], "_uuid"))); })
            .returns(b.str);
        // Reads the arc through its public, transformed properties; the centre's x is the distance
        // passed to the core, and the full-turn area is scaled by turn_share, e.g. a half turn
        // halves it.
        c.property(
            "surface_area",
            [](const rt::Args& a) {
                py::object arc_object = rt::getattr(a[0], "_arc");
                py::object pair[2];
                unpack_exactly(rt::getattr(arc_object, "theta1_theta2"), pair, 2);
                const double theta1 = rt::to_double(pair[0]), theta2 = rt::to_double(pair[1]);
                const double centre_x = rt::to_double(rt::getattr(rt::getattr(arc_object, "centre_point"), "x"));
                const double r = rt::to_double(rt::getattr(arc_object, "radius"));
                const bool short_arc = rt::truthy(rt::getattr(arc_object, "short_arc"));
                const double share = turn_share(a[0]);
                return float_of(share * guarded([&] { return ac::arc_area(theta1, theta2, r, centre_x, short_arc); }));
            },
            nullptr, "Total exterior area of the object.")
            .returns(b.float_);
        c.property(
            "inner_volume",
            [](const rt::Args& a) {
                ArcReading r = read_arc(rt::getattr(a[0], "_arc"));
                // The core refuses a long arc, start and end on different sides of the centre, or
                // an inner oriented arc, each as NotImplementedError.
                const double volume =
                    guarded([&] { return ac::arc_volume(r.start, r.end, r.centre, r.radius, r.short_arc); });
                return float_of(turn_share(a[0]) * volume);
            },
            nullptr,
            "Inner volume of the object; only for a short arc whose start and end points lie on the same\n"
            "side of the vertical line through its centre and which runs clockwise.")
            .returns(b.float_);
        c.property(
            "height",
            [](const rt::Args& a) {
                ArcReading r = read_arc(rt::getattr(a[0], "_arc"));
                // The height is computed from the start and end points taken relative to the
                // centre, together with the radius and short_arc.
                const lc::XYZ start = lc::vector_to(r.centre, r.start);
                const lc::XYZ end = lc::vector_to(r.centre, r.end);
                return float_of(ac::arc_height(start, end, r.radius, r.short_arc));
            },
            nullptr, "Height of the object.")
            .returns(b.float_);
        c.property(
            "geometries", [](const rt::Args& a) { return py::object(py::make_tuple(rt::getattr(a[0], "_arc"))); },
            nullptr, ":meta private:")
            .returns(rt::subscript(tuple, {arc, ellipsis}));
        c.property(
            "_trimesh_linestring",
            [](const rt::Args& a) {
                // 20 transformed points from Arc.discretize, reordered by the core into a
                // counter-clockwise (x, y) profile; z is dropped.
                py::object points = rt::call_method(rt::getattr(a[0], "_arc"), "discretize", {py::int_(20)});
                std::vector<lc::XYZ> read;
                py::object iterator = rt::steal(PyObject_GetIter(points.ptr()));
                while (PyObject* raw = PyIter_Next(iterator.ptr())) {
                    py::object p = py::reinterpret_steal<py::object>(raw);
                    read.push_back(xyz_of(p));
                }
                // Separates a failed iteration from its normal end, as in parts_scene.
                if (PyErr_Occurred()) rt::throw_current();
                py::list profile;
                for (const auto& [x, y] : ac::counter_clockwise_profile(read))
                    profile.append(py::make_tuple(float_of(x), float_of(y)));
                return py::object(std::move(profile));
            })
            .returns(linestring);
    });
}

void define_cone_formulas(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    auto f = [&](const char* name) { return rt::arg(name).annot(b.float_).as_float(); };
    // Every parameter is declared with as_float, so each argument is already a float and can be
    // read without a type check; these are plain functions, so a[0] is the first parameter, not
    // self.
    auto value = [](py::handle v) { return PyFloat_AS_DOUBLE(v.ptr()); };
    rt::def_function(m, "volume_cone", {f("r"), f("h")},
                     [value](const rt::Args& a) {
                         return float_of(guarded([&] { return ac::cone_volume(value(a[0]), value(a[1])); }));
                     })
        .doc("Volume of a cone with base radius `r` and height `h`.")
        .returns(b.float_);
    rt::def_function(m, "surface_cone_without_base", {f("r"), f("h")},
                     [value](const rt::Args& a) {
                         return float_of(guarded([&] { return ac::cone_lateral_area(value(a[0]), value(a[1])); }));
                     })
        .doc("Exterior surface of a cone with base radius `r` and height `h`, without its circular base.")
        .returns(b.float_);
    // theta1 and theta2 are passed on in the order the function takes them, followed by r and R.
    rt::def_function(m, "surface_area_dome", {f("theta1"), f("theta2"), f("r"), f("R")},
                     [value](const rt::Args& a) {
                         return float_of(guarded(
                             [&] { return ac::dome_area(value(a[0]), value(a[1]), value(a[2]), value(a[3])); }));
                     })
        .doc("Surface area of a revolved arc.\n\n"
             ":param theta1: start angle of the arc in radians.\n"
             ":param theta2: end angle of the arc in radians.\n"
             ":param r: radius of the arc.\n"
             ":param R: distance from the arc's centre to the rotation line.")
        .returns(b.float_);
}

// Cone, Sphere and Torus are built from the LineRevolve and ArcRevolve classes defined earlier.
void define_solids(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object material = m.get("Material");
    py::object point = m.get("Point");
    py::object list = m.get("List");

    rt::def_class(m, "Cone", {m.get("TransformableObject")}, "A cone object with a circular base.",
                  [&](rt::ClassBody& c) {
                      c.method("__init__",
                               {rt::arg("diameter").annot(b.float_).as_float(),
                                rt::arg("height").annot(b.float_).as_float(),
                                rt::kwonly("origin", py::none()).annot(point),
                                rt::kwonly("orientation", py::none()).annot(m.get("Vector")),
                                rt::kwonly("material", py::none()).annot(material), identifier_param()},
                               [](const rt::Args& a) {
                                   // Argument layout is self, diameter, height, origin,
                                   // orientation, material, identifier; a zero or negative
                                   // diameter or height raises ValueError after init_base has run.
                                   init_base(a, {}, a[6]);
                                   if (PyFloat_AS_DOUBLE(a[1].ptr()) <= 0)
                                       rt::raise(PyExc_ValueError, "Cone diameter should be larger than 0");
                                   if (PyFloat_AS_DOUBLE(a[2].ptr()) <= 0)
                                       rt::raise(PyExc_ValueError, "Cone height should be larger than 0");
                                   rt::setattr(a[0], "_diameter", a[1]);
                                   rt::setattr(a[0], "_height", a[2]);
                                   // A falsy origin or orientation becomes the default Point(0, 0,
                                   // 0) or Vector(0, 0, 1).
                                   rt::setattr(a[0], "_origin",
                                               rt::truthy(a[3]) ? py::reinterpret_borrow<py::object>(a[3])
                                                                : make_point({0.0, 0.0, 0.0}));
                                   rt::setattr(a[0], "_orientation", rt::truthy(a[4])
                                                                 ? py::reinterpret_borrow<py::object>(a[4])
                                                                 : make_vector({0.0, 0.0, 1.0}));
                                   rt::setattr(a[0], "material", material_or_default(a[5]));
                                   return py::none();
                               })
                          .doc(":param diameter: diameter of the base.\n"
                               ":param height: height from base to tip.\n"
                               ":param origin: centroid of the base; Point(0, 0, 0) when None.\n"
                               ":param orientation: points from the origin to the tip; Vector(0, 0, 1) when None.\n"
                               ":param material: material of the cone.\n"
                               ":param identifier: object identifier (new in v14.10.0).");
                      c.class_method("from_line",
                                     {rt::arg("diameter").annot(b.float_).as_float(),
                                      rt::arg("line").annot(m.get("Line")),
                                      rt::kwonly("material", py::none()).annot(material), identifier_param()},
                                     [](const rt::Args& a) {
                                         static py::handle names =
                                             rt::kwnames({"origin", "orientation", "material", "identifier"});
                                         // The line's length becomes the height, its start point
                                         // the origin and its direction the orientation; a[0] is
                                         // the class, so a subclass gets an instance of itself.
                                         py::object length = rt::getattr(a[2], "length");
                                         py::object origin = rt::getattr(a[2], "start_point");
                                         py::object orientation = rt::call_method(a[2], "direction");
                                         return rt::call(a[0], {a[1], length}, names, {origin, orientation, a[3], a[4]});
                                     })
                          .doc(
                              "A cone along a line from the centre of the base (start point) to the tip (end "
                              "point).\n\n"
                              ":param diameter: diameter of the base.\n"
                              ":param line: from the centre of the base to the tip.\n"
                              ":param material: material of the cone.\n"
                              ":param identifier: object identifier (new in v14.10.0).")
                          .returns(py::str("Cone"));
                      // Builds the cone along +y from two revolved lines, base (0, 0) to (r, 0)
                      // and side (r, 0) to (0, height); e.g. diameter 2 and height 3 give (0,
                      // 0)-(1, 0) and (1, 0)-(0, 3).
                      c.method("_create_cone", {}, [](const rt::Args& a) {
                           static py::handle material_name = rt::kwnames({"material"});
                           py::object cone_material = rt::getattr(a[0], "material");
                           const double r = rt::to_double(rt::getattr(a[0], "_diameter")) / 2;
                           const double height = rt::to_double(rt::getattr(a[0], "_height"));
                           auto surface = [&](const lc::XYZ& from, const lc::XYZ& to) {
                               py::object line = make_line(from, to);
                               return rt::call(rt::getattr(line, "revolve"), {}, material_name, {cone_material});
                           };
                           py::object base = surface({0.0, 0.0, 0.0}, {r, 0.0, 0.0});
                           py::object lateral = surface({r, 0.0, 0.0}, {0.0, height, 0.0});
                           // Turn the cone, built along +y, onto its orientation; then move it to its origin.
                           py::object up = make_vector({0.0, 1.0, 0.0});
                           py::object direction = rt::call_method(rt::getattr(a[0], "_orientation"), "normalize");
                           py::object axis = rt::call_method(up, "cross", {direction});
                           // When the orientation is parallel to +y the cross product is zero, so
                           // the x axis is used instead; the angle is then 0, or pi for (0, -1,
                           // 0), which flips the cone.
                           if (rt::equal(axis, make_vector({0.0, 0.0, 0.0}))) axis = make_vector({1.0, 0.0, 0.0});
                           const double cosine = rt::to_double(rt::call_method(up, "dot", {direction}));
                           // Clamping keeps a dot product pushed just past plus or minus 1 by
                           // rounding from making acos return NaN.
                           py::object angle = float_of(std::acos(std::clamp(cosine, -1.0, 1.0)));
                           py::object shift = rt::call_method(make_point({0.0, 0.0, 0.0}), "vector_to",
                                                              {rt::getattr(a[0], "_origin")});
                           // Both parts get the same rotation and then the same shift, so base and
                           // side stay joined; every rotation runs before any translation.
                           for (const py::object& part : {base, lateral}) rt::call_method(part, "rotate", {angle, axis});
                           for (const py::object& part : {base, lateral}) rt::call_method(part, "translate", {shift});
                           py::list parts;
                           parts.append(base);
                           parts.append(lateral);
                           return py::object(std::move(parts));
                       }).returns(rt::subscript(list, {m.get("LineRevolve")}));
                      c.method("_to_trimesh", {}, [](const rt::Args& a) {
                           // The parts are rebuilt on each call, so current diameter, height,
                           // orientation, origin and material are used.
                           return parts_scene(rt::call_method(a[0], "_create_cone"));
                       }).returns(t.geometry3d);
                  });

    rt::def_class(m, "Sphere", {m.get("TransformableObject")},
                  "A spherical object around a given centre.\n\n"
                  "Its smoothness is set by `width_segments` (in the xz-plane) and `height_segments` (in the\n"
                  "yz-plane), 30 by default.",
                  [&](rt::ClassBody& c) {
                      c.method("__init__",
                               {rt::arg("centre_point").annot(point), rt::arg("radius").annot(b.float_).as_float(),
                                rt::arg("width_segments", py::float_(30.0)).annot(b.float_).as_float(),
                                rt::arg("height_segments", py::float_(30.0)).annot(b.float_).as_float(),
                                rt::arg("material", py::none()).annot(material), identifier_param()},
                               [](const rt::Args& a) {
                                   // Argument layout is self, centre, radius, width_segments,
                                   // height_segments, material, identifier; the segment counts are
                                   // stored as floats.
                                   init_base(a, {}, a[6]);
                                   rt::setattr(a[0], "centre_point", a[1]);
                                   rt::setattr(a[0], "radius", a[2]);
                                   rt::setattr(a[0], "width_segments", a[3]);
                                   rt::setattr(a[0], "height_segments", a[4]);
                                   rt::setattr(a[0], "material", material_or_default(a[5]));
                                   // The sphere is moved to its centre through its transformation,
                                   // so the mesh built by _to_trimesh stays centred on the global
                                   // origin.
                                   py::object shift =
                                       rt::call_method(make_point({0.0, 0.0, 0.0}), "vector_to", {a[1]});
                                   rt::call_method(a[0], "translate", {shift});
                                   return py::none();
                               })
                          .doc(":param centre_point: centre of the sphere.\n"
                               ":param radius: radius of the sphere.\n"
                               ":param width_segments: number of segments in the xz-plane.\n"
                               ":param height_segments: number of segments in the yz-plane.\n"
                               ":param material: material of the sphere.\n"
                               ":param identifier: object identifier (new in v14.10.0).");
                      auto radius = [](py::handle self) { return rt::to_double(rt::getattr(self, "radius")); };
                      c.method("diameter", {}, [radius](const rt::Args& a) { return float_of(2 * radius(a[0])); })
                          .returns(b.float_);
                      // The full turn times the radius.
                      c.method("circumference", {},
                               [radius](const rt::Args& a) { return float_of(ac::kFullTurn * radius(a[0])); })
                          .returns(b.float_);
                      c.method("surface_area", {},
                               [radius](const rt::Args& a) {
                                   double r = radius(a[0]);
                                   return float_of(guarded([&] { return ac::sphere_area(r); }));
                               })
                          .returns(b.float_);
                      c.method("volume", {},
                               [radius](const rt::Args& a) {
                                   double r = radius(a[0]);
                                   return float_of(guarded([&] { return ac::sphere_volume(r); }));
                               })
                          .returns(b.float_);
                      c.method("_to_trimesh", {}, [](const rt::Args& a) {
                           // uv_sphere gets the radius and the (width, height) segment counts; the
                           // vertex count then sizes the material's visual.
                           py::object counts = py::make_tuple(rt::getattr(a[0], "width_segments"),
                                                              rt::getattr(a[0], "height_segments"));
                           py::object creation = rt::getattr(global("trimesh"), "creation");
                           py::object mesh =
                               rt::call_method(creation, "uv_sphere", {rt::getattr(a[0], "radius"), counts});
                           py::object count = py::int_(rt::length(rt::getattr(mesh, "vertices")));
                           rt::setattr(mesh, "visual",
                                       rt::call_method(rt::getattr(a[0], "material"), "_to_trimesh", {count}));
                           return mesh;
                       }).returns(t.geometry3d);
                  });

    py::object full_turn = float_of(ac::kFullTurn);
    // A Group whose two children are ArcRevolves that together sweep the full circular
    // cross-section.
    rt::def_class(m, "Torus", {m.get("Group")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("radius_cross_section").annot(b.float_).as_float(),
                  rt::arg("radius_rotation_axis").annot(b.float_).as_float(),
                  rt::arg("rotation_angle", full_turn).annot(b.float_),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 [](const rt::Args& a) {
                     // These attributes must be set before _construct_torus runs, as it reads
                     // them; the pieces it returns are then handed to init_base.
                     rt::setattr(a[0], "_radius_cross_section", a[1]);
                     rt::setattr(a[0], "_radius_rotation_axis", a[2]);
                     rt::setattr(a[0], "_rotation_angle", a[3]);
                     rt::setattr(a[0], "_material", material_or_default(a[4]));
                     py::object pieces = rt::call_method(a[0], "_construct_torus");
                     init_base(a, {pieces}, a[5]);
                     return py::none();
                 })
            .doc("A torus.\n\n"
                 ":param radius_cross_section: radius of the cross-section.\n"
                 ":param radius_rotation_axis: radius from the central axis to the centre of the cross-section.\n"
                 ":param rotation_angle: how large a section of the torus is built; 2 pi gives the complete torus.\n"
                 ":param material: material of the torus.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        // The cross-section circle lies in the x-y plane around (R, 0); e.g. R 2 and r 0.5 give
        // centre (2, 0), bottom (2, -0.5) and outer (2.5, 0).
        c.method("_construct_torus", {}, [](const rt::Args& a) {
             static py::handle revolve_names = rt::kwnames({"rotation_angle", "material"});
             const double r = rt::to_double(rt::getattr(a[0], "_radius_cross_section"));
             const double R = rt::to_double(rt::getattr(a[0], "_radius_rotation_axis"));
             py::object angle = rt::getattr(a[0], "_rotation_angle");
             py::object torus_material = rt::getattr(a[0], "_material");
             py::object centre = make_point({R, 0.0, 0.0});
             py::object bottom = make_point({R, -r, 0.0});
             py::object outer = make_point({R + r, 0.0, 0.0});
             py::object arc_class = global("Arc");
             // The long three quarters from the bottom over the top to the outside, then the short quarter back.
             py::object long_piece = rt::call(arc_class, {centre, bottom, outer, py::bool_(false)});
             py::object short_piece = rt::call(arc_class, {centre, outer, bottom, py::bool_(true)});
             py::list pieces;
             for (const py::object& piece : {long_piece, short_piece})
                 pieces.append(rt::call(rt::getattr(piece, "revolve"), {}, revolve_names, {angle, torus_material}));
             return py::object(std::move(pieces));
         }).returns(rt::subscript(list, {m.get("ArcRevolve")}));
        // Children are hidden from the public interface and annotated as None.
        c.property("children", rt::slotted<Getter>(hidden_children), nullptr, ":meta private:").returns(py::none());
        c.property(
            "inner_volume",
            [](const rt::Args& a) {
                const double r = rt::to_double(rt::getattr(a[0], "_radius_cross_section"));
                const double R = rt::to_double(rt::getattr(a[0], "_radius_rotation_axis"));
                const double angle = rt::to_double(rt::getattr(a[0], "_rotation_angle"));
                // Computed by the core from both radii and the rotation angle, not from the
                // children.
                return float_of(guarded([&] { return ac::torus_volume(r, R, angle); }));
            },
            nullptr, "Inner volume of the torus.")
            .returns(b.float_);
        c.property(
            "material", [](const rt::Args& a) { return rt::getattr(a[0], "_material"); },
            rt::arg("value").annot(material),
            [](const rt::Args& a) {
                // The new material is stored and also set on each child, so the revolved pieces
                // render with it.
                rt::setattr(a[0], "_material", a[1]);
                py::object children = rt::getattr(a[0], "_children");
                py::object iterator = rt::steal(PyObject_GetIter(children.ptr()));
                while (PyObject* raw = PyIter_Next(iterator.ptr())) {
                    py::object child = py::reinterpret_steal<py::object>(raw);
                    rt::setattr(child, "material", a[1]);
                }
                if (PyErr_Occurred()) rt::throw_current();
                return py::none();
            },
            "Material of the torus.")
            .returns(material);
        c.method("_to_trimesh", {}, [](const rt::Args& a) {
             // Each child ArcRevolve is meshed and hung under its own transformation.
             return parts_scene(rt::getattr(a[0], "_children"));
         }).returns(t.geometry3d);
    });
}

}  // namespace brivet::geometry
