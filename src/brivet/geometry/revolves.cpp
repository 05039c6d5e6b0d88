// Revolve, the abstract base of the revolved objects, and its two kinds:
// LineRevolve and ArcRevolve. Areas and volumes are computed by the arc core
// (core/arcs.hpp); the meshes are trimesh's revolutions of the profiles.
#include <utility>
#include <vector>

#include "arc_access.hpp"
#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

namespace {

// super(owner, self).__init__(*args, **kwargs, rotation_angle=rotation_angle,
// material=material, identifier=identifier), the given rotation angle in place
// of one among kwargs.
void init_revolve(const rt::Args& a, py::handle args, py::handle kwargs, py::handle rotation_angle,
                  py::handle material, py::handle identifier) {
    // The keyword dict is copied so the caller's kwargs are never changed. Any rotation_angle,
    // material or identifier entry in the copy is replaced below, so the explicit arguments always
    // win.
    py::dict keywords = rt::steal(PyDict_Copy(kwargs.ptr()));
    // PyDict_DelItemString sets a KeyError when kwargs has no rotation_angle. That error is
    // cleared through clear_expected, so an absent key is not a failure.
    if (PyDict_DelItemString(keywords.ptr(), "rotation_angle") < 0) rt::clear_expected({PyExc_KeyError});
    keywords["rotation_angle"] = rotation_angle;
    keywords["material"] = material;
    keywords["identifier"] = identifier;
    // The parent __init__ is looked up through rt::super on the bound arguments. It receives the
    // positional args unchanged together with the rebuilt keywords.
    py::object init = rt::getattr(rt::super(a), "__init__");
    // The call's result is only held so its reference is released; the value itself is unused.
    rt::steal(PyObject_Call(init.ptr(), args.ptr(), keywords.ptr()));
}

// The measured parts of any arc-like object, read through its public members.
struct ArcReading {
    lc::XYZ centre, start, end;
    double radius;
    bool short_arc;
};

// Reads the five measured members from any object exposing start_point, end_point, centre_point,
// radius and short_arc. It does not check that the object is an Arc.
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
    // Divides the stored angle by the full turn, so an angle of half ac::kFullTurn gives 0.5.
    // Areas and volumes computed for a full revolution are scaled by this factor.
    return rt::to_double(rt::getattr(revolve, "_rotation_angle")) / ac::kFullTurn;
}

// The rotation that lays trimesh's revolve axis (+z) along the global y axis.
py::object z_to_y() {
    // Read row by row, this matrix sends (x, y, z) to (x, z, -y). A profile point's second
    // coordinate, which trimesh revolves about z, therefore ends up as the global y height.
    const double m[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    return new_float64_array(m, {4, 4});
}

py::object revolve_mesh(py::handle self) {
    py::object linestring = rt::getattr(self, "_trimesh_linestring");
    py::object angle = rt::getattr(self, "_rotation_angle");
    py::object creation = rt::getattr(rt::global("trimesh"_n), "creation");
    // The mesh is built with 60 sections over the stored angle. The z_to_y transform is applied,
    // and process=False is passed on to trimesh.
    py::object mesh = rt::call_method(creation, "revolve"_n, {linestring},
                                      rt::keywords<"angle", "sections", "transform", "process">(),
                                      {angle, py::int_(60), z_to_y(), py::bool_(false)});
    paint_mesh(mesh, self);
    // A partial turn leaves out the face that comes last.
    if (!lc::close_default(rt::to_double(angle), ac::kFullTurn)) {
        py::object faces = rt::getattr(mesh, "faces");
        // Builds slice(None, -1, None), so faces[:-1] keeps every row except the last. A null
        // result means Python raised an error, which is rethrown.
        py::object all_but_last = py::reinterpret_steal<py::object>(PySlice_New(nullptr, py::int_(-1).ptr(), nullptr));
        if (!all_but_last) rt::throw_current();
        rt::setattr(mesh, "faces", rt::item(faces, all_but_last));
    }
    return mesh;
}

// The revolved line's transformed end points.
lc::Segment revolved_line(py::handle self) { return segment_of(rt::getattr(self, "_line")); }

}  // namespace

// Defines Revolve first, then LineRevolve, which looks up "Revolve" from the module. The module
// must already hold Any, Material, Line, Tuple, List, Sequence, TransformableObject and ABC.
void define_revolves(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object any = m.get("Any");
    py::object material = m.get("Material");
    py::object line = m.get("Line");
    py::object tuple = m.get("Tuple");
    py::object list = m.get("List");
    py::object linestring = rt::subscript(list, {t.pair});
    py::handle ellipsis = Py_Ellipsis;
    // Captured by value in Revolve.__init__ and used whenever rotation_angle is None.
    py::object full_turn = float_of(ac::kFullTurn);

    rt::def_class(
        m, "Revolve", {m.get("TransformableObject"), m.get("ABC")},
        "Abstract base class of a revolved object.\n\n"
        "A profile in the x-y plane is revolved about the global y-axis; angles are in radians and\n"
        "`rotation_angle` is the angle of the revolution by the right-hand rule, starting in the positive\n"
        "z-direction (a full revolution of 2 pi when not given).",
        [&](rt::ClassBody& c) {
            // The bound arguments are a[0] self, a[1] args, a[2] rotation_angle, a[3] material,
            // a[4] identifier and a[5] kwargs. Only the identifier is handed to init_base.
            c.method("__init__",
                     {rt::varargs("args").annot(any), rt::kwonly("rotation_angle", py::none()).annot(b.float_),
                      rt::kwonly("material", py::none()).annot(material), identifier_param(),
                      rt::varkw("kwargs").annot(any)},
                     [full_turn](const rt::Args& a) {
                         init_base(a, {}, a[4]);
                         // Thickness starts at 0.0, so mass is 0 until a thickness is assigned.
                         rt::setattr(a[0], "_thickness", float_of(0.0));
                         // None becomes the full-turn float. Any other value is stored unchanged,
                         // with no range check.
                         rt::setattr(a[0], "_rotation_angle", a[2].is_none() ? py::handle(full_turn) : a[2]);
                         rt::setattr(a[0], "material", material_or_default(a[3]));
                         return py::none();
                     });
            // Abstract placeholders; each subclass overrides surface_area and inner_volume with
            // its own computation.
            c.property("surface_area", not_yet).returns(b.float_).abstract();
            c.property("inner_volume", not_yet).returns(b.float_).abstract();
            // The setter converts its argument with as_float before storing it in _thickness.
            c.property(
                "thickness", [](const rt::Args& a) { return rt::getattr(a[0], "_thickness"); },
                rt::arg("thickness").annot(b.float_).as_float(),
                [](const rt::Args& a) {
                    rt::setattr(a[0], "_thickness", a[1]);
                    return py::none();
                },
                "Wall thickness used by `mass`.")
                .returns(b.float_);
            // Uses Python number multiplication, so density's own type decides the arithmetic. For
            // example, density 7850, area 2 and thickness 0.01 give 157. A material without a
            // density raises ValueError before the area is read.
            c.property(
                "mass",
                [](const rt::Args& a) {
                    py::object density = rt::getattr(rt::getattr(a[0], "material"), "density");
                    if (density.is_none())
                        rt::raise(PyExc_ValueError,
                                  "Mass can not be calculated, since material does not have a density assigned");
                    py::object area = rt::getattr(a[0], "surface_area");
                    py::object product = rt::steal(PyNumber_Multiply(density.ptr(), area.ptr()));
                    py::object thickness = rt::getattr(a[0], "_thickness");
                    return rt::steal(PyNumber_Multiply(product.ptr(), thickness.ptr()));
                },
                nullptr, "Mass of the wall: rho * area * thickness, rho being the density of the Material.")
                .returns(b.float_);
            // Subclasses return the (x, y) profile points that revolve_mesh passes to trimesh.
            c.property("_trimesh_linestring", not_yet)
                .returns(rt::subscript(m.get("Sequence"), {t.pair}))
                .abstract();
            // The shared mesh path: revolve_mesh reads _trimesh_linestring and _rotation_angle, so
            // both must be available on the instance.
            c.method("_to_trimesh", {}, [](const rt::Args& a) { return revolve_mesh(a[0]); }).returns(t.geometry3d);
        });

    rt::def_class(
        m, "LineRevolve", {m.get("Revolve")}, "A Line revolved about the global y-axis.", [&](rt::ClassBody& c) {
            // The bound arguments are a[1] line, a[2] args, a[3] material, a[4] identifier and
            // a[5] kwargs. There is no rotation_angle parameter: one given by keyword lands in
            // kwargs, is deleted by init_revolve and replaced with None, so Revolve stores a full
            // turn.
            c.method("__init__",
                     {rt::arg("line").annot(line), rt::varargs("args").annot(any),
                      rt::kwonly("material", py::none()).annot(material), identifier_param(),
                      rt::varkw("kwargs").annot(any)},
                     [](const rt::Args& a) {
                         // Only a line in the xy plane can be revolved about the y-axis.
                         for (const char* end : {"start_point", "end_point"}) {
                             // Both end points must have z within close_default's tolerance of 0;
                             // otherwise NotImplementedError is raised before any state is set.
                             double z = rt::to_double(rt::getattr(rt::getattr(a[1], end), "z"));
                             if (!lc::close_default(z, 0.0))
                                 rt::raise(PyExc_NotImplementedError,
                                           "Line revolve only implemented in xy plane (z=0)");
                         }
                         // A line revolve is always a full turn.
                         init_revolve(a, a[2], a[5], py::none(), a[3], a[4]);
                         // Set after the parent __init__, so revolved_line reads the stored Line
                         // through segment_of.
                         rt::setattr(a[0], "_line", a[1]);
                         // Each instance gets its own uuid.uuid1 value, and the uuid property
                         // returns it as a UUID object.
                         rt::setattr(a[0], "_uuid", rt::call_method(rt::global("uuid"_n), "uuid1"));
                         return py::none();
                     })
                .doc(
                    ":param line: the line to revolve.\n"
                    ":param material: material of the object.\n"
                    ":param identifier: object identifier (new in v14.10.0).");
            // Read-only: no setter is given, so the line cannot be swapped after construction.
            c.property(
                 "line", [](const rt::Args& a) { return rt::getattr(a[0], "_line"); }, nullptr, "The revolved line.")
                .returns(line);
            c.property("uuid", [](const rt::Args& a) {
                 return rt::getattr(a[0], "_uuid");
             }).returns(rt::getattr(m.get("uuid"), "UUID"));
            // Signed difference of end y and start y. A line from y=1 to y=3 gives 2; reversing it
            // gives -2.
            c.property(
                 "height",
                 [](const rt::Args& a) {
                     lc::Segment s = revolved_line(a[0]);
                     return float_of(s.end.y - s.start.y);
                 },
                 nullptr, "Height of the object.")
                .returns(b.float_);
            // Not scaled by turn_share, which matches the fixed full turn of a line revolve.
            // Errors from ac::line_area pass through guarded.
            c.property(
                 "surface_area",
                 [](const rt::Args& a) {
                     lc::Segment s = revolved_line(a[0]);
                     return float_of(guarded([&] { return ac::line_area(s.start, s.end); }));
                 },
                 nullptr, "Total exterior area of the revolved object.")
                .returns(b.float_);
            // Works from the same transformed end points as surface_area, through ac::line_volume.
            c.property(
                 "inner_volume",
                 [](const rt::Args& a) {
                     lc::Segment s = revolved_line(a[0]);
                     return float_of(guarded([&] { return ac::line_volume(s.start, s.end); }));
                 },
                 nullptr,
                 "Inner volume of the object; only for a line that is not horizontal and runs in the positive\n"
                 "y-direction (start y below end y).")
                .returns(b.float_);
            // A single-element tuple holding the stored line.
            c.property(
                 "geometries", [](const rt::Args& a) { return py::object(py::make_tuple(rt::getattr(a[0], "_line"))); },
                 nullptr, ":meta private:")
                .returns(rt::subscript(tuple, {line, ellipsis}));
            // A two-point profile of the transformed segment. x acts as the distance from the axis
            // and y as the height, after z_to_y.
            c.property("_trimesh_linestring", [](const rt::Args& a) {
                 lc::Segment s = revolved_line(a[0]);
                 py::list profile;
                 profile.append(py::make_tuple(float_of(s.start.x), float_of(s.start.y)));
                 profile.append(py::make_tuple(float_of(s.end.x), float_of(s.end.y)));
                 return py::object(std::move(profile));
             }).returns(linestring);
        });
}

// Looks up "Revolve" from the module, so it must run after define_revolves.
void define_arc_revolve(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object any = m.get("Any");
    py::object material = m.get("Material");
    py::object arc = m.get("Arc");
    py::object tuple = m.get("Tuple");
    py::object list = m.get("List");
    py::object linestring = rt::subscript(list, {t.pair});
    py::handle ellipsis = Py_Ellipsis;

    rt::def_class(
        m, "ArcRevolve", {m.get("Revolve")}, "An Arc revolved about the global y-axis.", [&](rt::ClassBody& c) {
            // The bound arguments are a[1] arc, a[2] args, a[3] rotation_angle, a[4] material,
            // a[5] identifier and a[6] kwargs. A None angle is passed through, and
            // Revolve.__init__ turns it into a full turn.
            c.method("__init__",
                     {rt::arg("arc").annot(arc), rt::varargs("args").annot(any),
                      rt::kwonly("rotation_angle", py::none()).annot(b.float_),
                      rt::kwonly("material", py::none()).annot(material), identifier_param(),
                      rt::varkw("kwargs").annot(any)},
                     [](const rt::Args& a) {
                         init_revolve(a, a[2], a[6], a[3], a[4], a[5]);
                         // Stored after the parent __init__; every measured property reads _arc
                         // afresh on each access.
                         rt::setattr(a[0], "_arc", a[1]);
                         rt::setattr(a[0], "_uuid", rt::call_method(rt::global("uuid"_n), "uuid1"));
                         return py::none();
                     })
                .doc(
                    ":param arc: the arc to revolve.\n"
                    ":param rotation_angle: angle of the revolution in radians (a full revolution when None).\n"
                    ":param material: material of the object.\n"
                    ":param identifier: object identifier (new in v14.10.0).");
            c.property(
                 "arc", [](const rt::Args& a) { return rt::getattr(a[0], "_arc"); }, nullptr, "The revolved arc.")
                .returns(arc);
            // Unlike LineRevolve, this returns the uuid converted to str.
            c.property("uuid", [](const rt::Args& a) {
                 return py::object(rt::str(rt::getattr(a[0], "_uuid")));
             }).returns(b.str);
            c.property(
                 "surface_area",
                 [](const rt::Args& a) {
                     py::object arc_object = rt::getattr(a[0], "_arc");
                     // theta1_theta2 must unpack into exactly two values.
                     std::vector<py::object> pair = rt::unpack(rt::getattr(arc_object, "theta1_theta2"), 2);
                     const double theta1 = rt::to_double(pair[0]), theta2 = rt::to_double(pair[1]);
                     const double centre_x = rt::to_double(rt::getattr(rt::getattr(arc_object, "centre_point"), "x"));
                     const double r = rt::to_double(rt::getattr(arc_object, "radius"));
                     const bool short_arc = rt::truthy(rt::getattr(arc_object, "short_arc"));
                     // The full-turn area from ac::arc_area is multiplied by the turn share. A
                     // half turn therefore gives half the full-revolution area.
                     const double share = turn_share(a[0]);
                     return float_of(share *
                                     guarded([&] { return ac::arc_area(theta1, theta2, r, centre_x, short_arc); }));
                 },
                 nullptr, "Total exterior area of the object.")
                .returns(b.float_);
            c.property(
                 "inner_volume",
                 [](const rt::Args& a) {
                     // Volume uses the arc's points and centre rather than its angles, and is
                     // scaled by turn_share in the same way as the area.
                     ArcReading r = read_arc(rt::getattr(a[0], "_arc"));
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
                     // Start and end are expressed as vectors from the centre before
                     // ac::arc_height is applied. This height is not scaled by the rotation angle.
                     ArcReading r = read_arc(rt::getattr(a[0], "_arc"));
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
            c.property("_trimesh_linestring", [](const rt::Args& a) {
                 // The arc is sampled by calling its discretize method with 20. The result may be
                 // any iterable of points that xyz_of accepts.
                 py::object points = rt::call_method(rt::getattr(a[0], "_arc"), "discretize", {py::int_(20)});
                 std::vector<lc::XYZ> read;
                 py::object iterator = rt::steal(PyObject_GetIter(points.ptr()));
                 // PyIter_Next returns null both at the end and on an error. The check after the
                 // loop tells the two apart and rethrows a pending error.
                 while (PyObject* raw = PyIter_Next(iterator.ptr())) {
                     py::object p = py::reinterpret_steal<py::object>(raw);
                     read.push_back(xyz_of(p));
                 }
                 if (PyErr_Occurred()) rt::throw_current();
                 py::list profile;
                 // Each (x, y) pair returned by ac::counter_clockwise_profile for the read points
                 // becomes a tuple of floats in the profile list.
                 for (const auto& [x, y] : ac::counter_clockwise_profile(read))
                     profile.append(py::make_tuple(float_of(x), float_of(y)));
                 return py::object(std::move(profile));
             }).returns(linestring);
        });
}

}  // namespace brivet::geometry
