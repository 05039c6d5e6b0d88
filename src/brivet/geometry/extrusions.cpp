// Coordinate axes and the solids swept along a line or an arc: Extrusion with
// its rectangular forms, CircularExtrusion and ArcExtrusion. Each solid is
// built in a local frame (profile in the xy plane, axis along +z) and placed by
// its own transformation, computed by core/placement.hpp.
#include <numbers>

#include "core/placement.hpp"
#include "definitions.hpp"
#include "geometry.hpp"
#include "polygon_access.hpp"
#include "scene.hpp"

namespace brivet::geometry {

namespace {

// Copies the coordinates one by one into the core vector type that core/placement.hpp takes.
core::Vec3 vec_of(const lc::XYZ& p) { return {p.x, p.y, p.z}; }

// The end points of a line as its start_point and end_point report them.
std::pair<core::Vec3, core::Vec3> ends_of(py::handle line) {
    const lc::Segment s = segment_of(line);
    return {vec_of(s.start), vec_of(s.end)};
}

// Returns the line's Python `length` attribute unconverted, so callers get whatever object that
// property gives; the callers that need a number apply rt::to_double.
py::object length_of(py::handle line) { return rt::getattr(line, "length"); }

// The scene of a composite solid: its parts below one base frame, each with
// its own transformation and no node metadata.
py::object parts_scene(py::handle solid) {
    py::object scene = new_scene();
    // The solid's parts are added as members under the scene graph's base frame, so the scene's
    // structure follows the children that init_base stored.
    Assembly(scene, false).members(rt::getattr(rt::getattr(scene, "graph"), "base_frame"), solid, false);
    return scene;
}

// ------------------------------------------------------------ Extrusion

void warn_about_profile(py::handle profile) {
    py::object first = rt::steal(PySequence_GetItem(profile.ptr(), 0));
    py::object last = rt::steal(PySequence_GetItem(profile.ptr(), -1));
    const char* message = nullptr;
    // The ends are compared with Python ==, so Point's own equality and its tolerances decide. An
    // open profile gets only the open-profile warning, and the orientation is checked only on a
    // closed one.
    if (!rt::truthy(rt::steal(PyObject_RichCompare(first.ptr(), last.ptr(), Py_EQ)))) {
        message = "An Extrusion is made with non-matching start and end-point. This is not supported.";
    } else {
        const PointList points = read_points(profile);
        const lc::Tolerances tol = current_tolerances();
        // A profile that is_clockwise rejects under the current tolerances is reported as
        // counter-clockwise. Neither warning stops construction; both only go to the module's
        // logger.
        if (!guarded([&] { return pc::is_clockwise(points.xyz, tol); }))
            message = "An Extrusion is made with a counter-clockwise circumference. This is not supported.";
    }
    if (message) rt::call_method(rt::global("logger"_n), "warning"_n, {py::str(message)});
}

// (start cap, side mesh, end cap) in the local frame.
py::object visualisation_elements(py::handle self) {
    py::object profile = rt::getattr(self, "_profile");
    py::object material = rt::getattr(self, "_material");
    // The extrusion's length is the line's length, and the local frame puts it along +z.
    const double length = rt::to_double(length_of(rt::getattr(self, "_line")));

    // The slice 0..-1 drops the repeated closing point, so both caps get each corner once; a
    // closed rectangle of 5 points gives 4.
    py::object open = rt::steal(PySequence_GetSlice(profile.ptr(), 0, -1));
    py::object reversed = rt::steal(PySequence_List(open.ptr()));
    // The reversal works in place on a fresh list, so the stored profile keeps its order. The
    // start cap, with the opposite winding, faces the other way from the end cap.
    if (PyList_Reverse(reversed.ptr()) < 0) rt::throw_current();
    py::object polygon = rt::global("Polygon"_n);
    py::object start = rt::call(polygon, {reversed},
                                rt::keywords<"surface_orientation", "material">(), {Py_True, material});
    py::object end = rt::call(polygon, {open}, rt::keywords<"surface_orientation", "material">(), {Py_True, material});
    // The end cap is the same polygon moved by the length along local +z, the far end of the
    // extrusion.
    rt::call_method(end, "translate", {py::make_tuple(0, 0, float_of(length))});

    // Two triangles per profile edge, facing out of a clockwise profile.
    const PointList points = read_points(profile);
    py::list sides;
    // The full closed profile is walked, so the last pair is the closing edge. A 5-point rectangle
    // gives 4 edges and 8 triangles.
    for (std::size_t k = 0; k + 1 < points.xyz.size(); ++k) {
        const lc::XYZ& c = points.xyz[k];
        const lc::XYZ& n = points.xyz[k + 1];
        py::object top_next = make_point({n.x, n.y, n.z + length});
        py::object top_current = make_point({c.x, c.y, c.z + length});
        // Each edge gives the triangles (next, current, top next) and (top next, current, top
        // current). The bottom corners reuse the profile's points, and the top corners are new
        // points raised by the length.
        sides.append(make_triangle(points[k + 1], points[k], top_next));
        sides.append(make_triangle(top_next, points[k], top_current));
    }
    // The side mesh takes the same material as both caps.
    py::object assembly = rt::call(rt::global("TriangleAssembly"_n), {sides}, rt::keywords<"material">(), {material});
    // The order start cap, side mesh, end cap matches the method's Tuple annotation.
    return py::make_tuple(start, assembly, end);
}

py::object extrusion_matrix(py::handle self) {
    // Recomputed from the current line and profile rotation on each call, with the line's ends as
    // the segment core reads them.
    const auto [start, end] = ends_of(rt::getattr(self, "_line"));
    const double rotation = rt::to_double(rt::getattr(self, "_profile_rotation"));
    return to_array(core::extrusion_placement(start, end, rotation));
}

void init_extrusion(const rt::Args& a, py::handle profile, py::handle line, py::handle rotation,
                    py::handle material, py::handle identifier) {
    py::handle self = a[0];
    // The warning comes first, before any attribute is set, so it is logged even if a later step
    // fails.
    warn_about_profile(profile);
    rt::setattr(self, "_uuid", rt::call_method(rt::global("uuid"_n), "uuid1"));
    rt::setattr(self, "_profile", profile);
    rt::setattr(self, "_line", line);
    // The rotation is stored as a Python float, which extrusion_matrix reads back.
    rt::setattr(self, "_profile_rotation", rt::to_float(rotation));
    rt::setattr(self, "_material", material_or_default(material));
    // _create_visualisation_elements reads _profile, _material and _line, so those must be set
    // above. Its tuple becomes the list of three parts handed to init_base.
    py::object parts = rt::steal(PySequence_List(rt::call_method(self, "_create_visualisation_elements").ptr()));
    init_base(a, {parts}, identifier);
    // The transformation is computed only after init_base, from the stored line and rotation.
    rt::setattr(self, "_transformation", rt::call_method(self, "_generate_transformation_matrix"));
}

// ------------------------------------------------------------ CircularExtrusion

py::object circular_matrix(py::handle self) {
    const auto [start, end] = ends_of(rt::getattr(self, "_line"));
    return to_array(core::rod_placement(start, end));
}

py::object circular_mesh(py::handle self) {
    py::object height = length_of(rt::getattr(self, "_line"));
    py::object r_max = rt::getattr(self, "radius");
    py::object shell = rt::getattr(self, "_shell_thickness");
    py::object r_min;
    // With no shell the annulus has inner radius 0.0, a solid rod.
    if (shell.is_none()) r_min = float_of(0.0);
    else if (rt::truthy(rt::steal(PyObject_RichCompare(shell.ptr(), py::int_(0).ptr(), Py_EQ)))) r_min = r_max;
    else r_min = rt::steal(PyNumber_Subtract(r_max.ptr(), shell.ptr()));
    py::object trimesh = rt::global("trimesh"_n);
    // The annulus is built about z, and this rotation turns that axis onto +y before the placement
    // transform is applied.
    py::object z_to_y = rt::call_method(rt::getattr(trimesh, "geometry"), "align_vectors",
                                        {py::make_tuple(0, 0, 1), py::make_tuple(0, 1, 0)});
    py::object mesh = rt::call(rt::getattr(rt::getattr(trimesh, "creation"), "annulus"), {},
                               rt::keywords<"r_min", "r_max", "height", "transform">(),
                               {r_min, r_max, height, z_to_y});
    paint_mesh(mesh, self);
    return mesh;
}

// ------------------------------------------------------------ ArcExtrusion

py::object arc_segments(py::handle self, py::handle n_segments, py::handle material) {
    py::object one = py::int_(1);
    // n segments need n + 1 points from the arc, so 50 segments discretize it into 51 points.
    py::object count = rt::steal(PyNumber_Add(n_segments.ptr(), one.ptr()));
    py::object points = rt::call_method(rt::getattr(self, "_arc"), "discretize", {count});
    // The segment count goes through __index__. A value too large for Py_ssize_t raises
    // OverflowError, and the -1 check tells that failure apart from a real -1.
    const Py_ssize_t n = PyNumber_AsSsize_t(rt::steal(PyNumber_Index(n_segments.ptr())).ptr(), PyExc_OverflowError);
    if (n == -1 && PyErr_Occurred()) rt::throw_current();
    py::object profile = rt::getattr(self, "_profile");
    py::object rotation = rt::getattr(self, "_profile_rotation");
    py::object line_class = rt::global("Line"_n);
    py::object extrusion_class = rt::global("Extrusion"_n);
    py::list segments;
    // Segment i joins discretized points i and i + 1, so consecutive segments share their end
    // points. Each one becomes an Extrusion with the same profile, rotation and material.
    for (Py_ssize_t i = 0; i < n; ++i) {
        py::object start = rt::steal(PySequence_GetItem(points.ptr(), i));
        py::object end = rt::steal(PySequence_GetItem(points.ptr(), i + 1));
        py::object line = rt::call(line_class, {start, end});
        // Each segment is a full Extrusion, so each runs its own profile warning and computes its
        // own transformation.
        segments.append(rt::call(extrusion_class, {profile, line},
                                 rt::keywords<"profile_rotation", "material">(), {rotation, material}));
    }
    return segments;
}

}  // namespace

void define_cartesian_axes(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object point = m.get("Point");
    // The default is built once, so every CartesianAxes made without an origin shares this one
    // Point object.
    py::object origin = point(0, 0, 0);  // one object, shared by every call that omits it
    rt::def_class(m, "CartesianAxes", {m.get("Group")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("origin", origin).annot(point),
                  rt::arg("axis_length", py::float_(1.0)).annot(b.float_).as_float(),
                  rt::arg("axis_diameter", py::float_(0.05)).annot(b.float_).as_float()},
                 [](const rt::Args& a) {
                     const lc::XYZ o = xyz_of(a[1]);
                     // as_float has already made axis_length a Python float, which is what
                     // PyFloat_AS_DOUBLE relies on.
                     const double length = PyFloat_AS_DOUBLE(a[2].ptr());
                     // Each axis ends one length from the origin along +x, +y and +z in turn.
                     const lc::XYZ ends[3] = {{o.x + length, o.y, o.z}, {o.x, o.y + length, o.z}, {o.x, o.y, o.z + length}};
                     // The colours are RGB in axis order: red for x, green for y, blue for z.
                     const int colors[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
                     py::list axes;
                     for (int k = 0; k < 3; ++k) {
                         // Every axis line starts at the origin object itself, not at a copy.
                         py::object line = rt::call(rt::global("Line"_n), {a[1], make_point(ends[k])});
                         py::object color = rt::call(rt::global("Color"_n), {py::int_(colors[k][0]), py::int_(colors[k][1]),
                                                                      py::int_(colors[k][2])});
                         py::object material = rt::call(rt::global("Material"_n), {py::str("line")},
                                                        rt::keywords<"color">(), {color});
                         // axis_diameter (a[3]) becomes each axis rod's diameter.
                         axes.append(rt::call(rt::global("CircularExtrusion"_n), {a[3], line},
                                              rt::keywords<"material">(), {material}));
                     }
                     // The three rods are the group's children, and the axes carry no identifier.
                     init_base(a, {axes}, py::none());
                     return py::none();
                 })
            .doc(
                "A visual aid that shows the positive x (red), y (green) and z (blue) axes from an origin.\n\n"
                ":param origin: origin of the axes.\n"
                ":param axis_length: length of the axes.\n"
                ":param axis_diameter: diameter of the axes.");
    });
}

void define_extrusions(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object point = m.get("Point");
    py::object line = m.get("Line");
    py::object material = m.get("Material");
    py::object list = m.get("List");
    // The profile annotation is List[Point], reused by Extrusion, ArcExtrusion and the class
    // property.
    py::object profile = rt::subscript(list, {point});

    py::object extrusion = rt::def_class(m, "Extrusion", {m.get("Group")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("profile").annot(profile), rt::arg("line").annot(line),
                  rt::arg("profile_rotation", py::float_(0.0)).annot(b.float_).as_float(),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 [](const rt::Args& a) {
                     // The arguments are, in order, profile, line, profile_rotation, material and
                     // identifier.
                     init_extrusion(a, a[1], a[2], a[3], a[4], a[5]);
                     return py::none();
                 })
            .doc("A solid made by extruding a profile of points along a line.\n\n"
                 "The profile is closed (its start point repeated at the end), lies in the z=0 plane and runs\n"
                 "clockwise; its coordinates are local, relative to the start point of the line.\n\n"
                 ":param profile: the points of the profile.\n"
                 ":param line: sets the direction and the length (thickness) of the extrusion.\n"
                 ":param profile_rotation: rotation of the profile about the z-axis, in degrees.\n"
                 ":param material: material of the extrusion.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        c.property("children", hidden_children, nullptr, ":meta private:").returns(py::none());
        c.property(
            "profile", [](const rt::Args& a) { return rt::getattr(a[0], "_profile"); }, nullptr,
            "The points of the profile.")
            .returns(profile);
        c.property(
            "material", [](const rt::Args& a) { return rt::getattr(a[0], "_material"); },
            rt::arg("material").annot(material),
            [](const rt::Args& a) {
                // Assignment goes through set_parts_material and not to _material directly.
                set_parts_material(a[0], a[1]);
                return py::none();
            },
            "Material of the extrusion; assigning it gives every part the material.")
            .returns(material);
        c.property(
            "line", [](const rt::Args& a) { return rt::getattr(a[0], "_line"); }, nullptr,
            "The line along which the profile is extruded.")
            .returns(line);
        c.property(
            "length", [](const rt::Args& a) { return length_of(rt::getattr(a[0], "_line")); }, nullptr,
            "Length of the extrusion.")
            .returns(b.float_);
        c.property(
            "uuid", [](const rt::Args& a) { return rt::str(rt::getattr(a[0], "_uuid")); }, nullptr, ":meta private:")
            .returns(b.str);
        c.property(
            "geometries", [](const rt::Args& a) { return rt::getattr(a[0], "_line"); }, nullptr, ":meta private:")
            .returns(line);
        c.property(
            "transformation", [](const rt::Args& a) { return rt::getattr(a[0], "_transformation"); }, nullptr,
            ":meta private:")
            .returns(t.ndarray);
        // Only computes and returns the matrix; init_extrusion stores the result in
        // _transformation.
        c.method("_generate_transformation_matrix", {}, [](const rt::Args& a) { return extrusion_matrix(a[0]); })
            .doc("Turns the extrusion, drawn in +z with the profile in the x-y plane, into the line's direction.")
            .returns(t.ndarray);
        c.method("_create_visualisation_elements", {}, [](const rt::Args& a) { return visualisation_elements(a[0]); })
            .returns(
                rt::subscript(m.get("Tuple"), {py::str("Polygon"), py::str("TriangleAssembly"), py::str("Polygon")}));
        c.method("_to_trimesh", {}, [](const rt::Args& a) { return parts_scene(a[0]); }).returns(t.geometry3d);
    });
    register_own_export(&refs().parts_export[0], extrusion);

    py::object arc_extrusion = rt::def_class(m, "ArcExtrusion", {m.get("Group")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("profile").annot(profile), rt::arg("arc").annot(m.get("Arc")),
                  rt::arg("profile_rotation", py::float_(0.0)).annot(b.float_).as_float(),
                  rt::arg("n_segments", py::int_(50)).annot(b.int_),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 [](const rt::Args& a) {
                     py::handle self = a[0];
                     rt::setattr(self, "_profile", a[1]);
                     rt::setattr(self, "_arc", a[2]);
                     rt::setattr(self, "_profile_rotation", a[3]);
                     // The segments must exist before init_base, because they are its parts. They
                     // read _profile, _arc and _profile_rotation, which are set just above.
                     py::object segments = rt::call_method(self, "_construct_segments", {a[4], a[5]});
                     init_base(a, {segments}, a[6]);
                     return py::none();
                 })
            .doc("A profile extruded along an arc as a row of straight extrusion segments: given an Arc and a\n"
                 "cross-section, a discretized extrusion object is returned.\n\n"
                 "The profile's coordinates are local to the arc: the z-axis runs along the arc from its start to\n"
                 "its end, the x-axis is the global +z axis and the y-axis follows from the right-hand rule.\n\n"
                 ":param profile: Coordinates of cross-section.\n"
                 ":param arc: An Arc object is used to define the direction of the extrusion.\n"
                 ":param profile_rotation: Rotation of the profile around its local Z-axis in degrees.\n"
                 ":param n_segments: Number of discrete segments of the arc, which is 50 by default.\n"
                 ":param material: material of the extrusion.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        c.property("children", hidden_children, nullptr, ":meta private:").returns(py::none());
        // n_segments comes in as the Python object given, and arc_segments applies __index__ to
        // it.
        c.method("_construct_segments",
                 {rt::arg("n_segments").annot(b.int_), rt::arg("material", py::none()).annot(material)},
                 [](const rt::Args& a) { return arc_segments(a[0], a[1], a[2]); })
            .doc("Returns a list of n extrusions along the arc.")
            .returns(b.list);
        c.method("_to_trimesh", {}, [](const rt::Args& a) { return parts_scene(a[0]); }).returns(t.geometry3d);
    });
    register_own_export(&refs().parts_export[1], arc_extrusion);

    rt::def_class(m, "CircularExtrusion", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("diameter").annot(b.float_).as_float(), rt::arg("line").annot(line),
                  rt::kwonly("shell_thickness", py::none()).annot(b.float_),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 [](const rt::Args& a) {
                     py::handle self = a[0];
                     py::handle shell = a[3];
                     // The base is set up before the shell checks, so a failing check raises after
                     // init_base has already run.
                     init_base(a, {}, a[5]);
                     if (!shell.is_none()) {
                         py::object zero = py::int_(0);
                         // A negative shell raises. Zero is accepted, and so is a shell equal to
                         // the radius.
                         if (rt::compare(shell, zero, Py_LT))
                             rt::raise(PyExc_ValueError, "'shell_thickness' of CircularExtrusion cannot be smaller than 0");
                         py::object radius = float_of(PyFloat_AS_DOUBLE(a[1].ptr()) * 0.5);
                         if (rt::compare(shell, radius, Py_GT)) {
                             // %S formats both values with str(). For diameter 1.0 and shell 0.6
                             // the message ends "(0.6/0.5)".
                             py::object text = rt::steal(PyUnicode_FromFormat(
                                 "'shell_thickness' of CircularExtrusion cannot be larger than its radius (%S/%S)",
                                 shell.ptr(), radius.ptr()));
                             rt::raise(PyExc_ValueError, text);
                         }
                     }
                     rt::setattr(self, "_line", a[2]);
                     rt::setattr(self, "_diameter", a[1]);
                     // The material is stored under the public name `material`, with no
                     // underscore.
                     rt::setattr(self, "material", material_or_default(a[4]));
                     rt::setattr(self, "_shell_thickness", shell);
                     // The transformation needs _line, so it is generated only after the line is
                     // stored.
                     rt::call_method(self, "_generate_transformation_matrix");
                     return py::none();
                 })
            .doc("An extrusion with a circular cross-section along a line, such as a circular foundation pile:\n"
                 "solid, or hollow with a shell thickness.\n\n"
                 ":param diameter: Outer diameter of the cross-section.\n"
                 ":param line: Line object along which the circular cross-section is extruded.\n"
                 ":param shell_thickness: Optional shell thickness. None for solid (default: None)\n"
                 "    ::version(v13.6.0)\n"
                 ":param material: Optional material.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        c.property(
            "line", [](const rt::Args& a) { return rt::getattr(a[0], "_line"); }, nullptr,
            "The axis of the extrusion.")
            .returns(line);
        c.property(
            "length", [](const rt::Args& a) { return length_of(rt::getattr(a[0], "_line")); }, nullptr,
            "Length of the extrusion.")
            .returns(b.float_);
        c.property(
            "diameter", [](const rt::Args& a) { return rt::getattr(a[0], "_diameter"); }, nullptr, "Outer diameter.")
            .returns(b.float_);
        c.property(
            "radius",
            [](const rt::Args& a) {
                py::object two = py::int_(2);
                // Python true division of the stored diameter, so an int diameter still yields a
                // float radius.
                return rt::steal(PyNumber_TrueDivide(rt::getattr(a[0], "_diameter").ptr(), two.ptr()));
            },
            nullptr, "Outer radius.")
            .returns(b.float_);
        c.property(
            "shell_thickness", [](const rt::Args& a) { return rt::getattr(a[0], "_shell_thickness"); }, nullptr,
            "Thickness of the shell; None for a solid rod.")
            .returns(rt::subscript(m.get("Optional"), {b.float_}));
        c.property(
            "cross_sectional_area",
            [](const rt::Args& a) {
                const double radius = rt::to_double(rt::getattr(a[0], "radius"));
                // The square goes through the Python-style power, so a radius whose square
                // overflows raises the module's fault. Diameter 2.0 gives radius 1.0 and area π.
                const lc::Result<double> squared = lc::py_pow(radius, 2.0);
                if (!squared.ok()) raise_fault(squared.fault);
                return float_of(std::numbers::pi * squared.value);
            },
            nullptr, "Area of the full outer disc (a shell does not reduce it).")
            .returns(b.float_);
        c.method("_generate_transformation_matrix", {}, [](const rt::Args& a) {
             // Stores the matrix in _transformation and returns None, unlike Extrusion's version,
             // which returns it.
             rt::setattr(a[0], "_transformation", circular_matrix(a[0]));
             return py::none();
         })
            .doc("From the line definition of the extrusion, the transformation matrix is constructed.")
            .returns(py::none());
        c.method("_to_trimesh", {}, [](const rt::Args& a) { return circular_mesh(a[0]); }).returns(t.geometry3d);
    });

    py::object rectangular = rt::def_class(m, "RectangularExtrusion", {extrusion}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("width").annot(b.float_).as_float(), rt::arg("height").annot(b.float_).as_float(),
                  rt::arg("line").annot(line), rt::arg("profile_rotation", py::float_(0.0)).annot(b.float_).as_float(),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 [](const rt::Args& a) {
                     py::handle self = a[0];
                     // Width and height are kept for their properties before the base Extrusion is
                     // initialised.
                     rt::setattr(self, "_width", a[1]);
                     rt::setattr(self, "_height", a[2]);
                     const double w = PyFloat_AS_DOUBLE(a[1].ptr()), h = PyFloat_AS_DOUBLE(a[2].ptr());
                     const double left = w * -0.5, right = w * 0.5, top = h * 0.5, bottom = h * -0.5;
                     py::list profile;
                     // The corners run top-left, top-right, bottom-right, bottom-left and back to
                     // top-left. That is clockwise with the closing point repeated, so both
                     // profile checks pass. For width 2 and height 1: (-1, 0.5), (1, 0.5), (1,
                     // -0.5), (-1, -0.5), (-1, 0.5).
                     for (const lc::XYZ& p : {lc::XYZ{left, top, 0.0}, lc::XYZ{right, top, 0.0},
                                              lc::XYZ{right, bottom, 0.0}, lc::XYZ{left, bottom, 0.0},
                                              lc::XYZ{left, top, 0.0}})
                         profile.append(make_point(p));
                     // The arguments are line a[3], rotation a[4] and the keyword-only material
                     // a[5] and identifier a[6], forwarded to Extrusion's __init__.
                     rt::call(rt::getattr(rt::super(a), "__init__"), {profile, a[3], a[4]},
                              rt::keywords<"material", "identifier">(), {a[5], a[6]});
                     return py::none();
                 });
        c.property(
            "width", [](const rt::Args& a) { return rt::getattr(a[0], "_width"); }, nullptr, "Width of the extrusion.")
            .returns(b.float_);
        c.property(
            "height", [](const rt::Args& a) { return rt::getattr(a[0], "_height"); }, nullptr,
            "Height of the extrusion.")
            .returns(b.float_);
        c.property(
            "cross_sectional_area",
            [](const rt::Args& a) {
                // Python multiplication of the stored width and height.
                return rt::steal(PyNumber_Multiply(rt::getattr(a[0], "_width").ptr(), rt::getattr(a[0], "_height").ptr()));
            },
            nullptr, "Returns the area of the cross-section (width x height).")
            .returns(b.float_);
        c.property(
            "inner_volume",
            [](const rt::Args& a) {
                // Reads cross_sectional_area and line through attribute lookup, so any override of
                // those properties is used.
                py::object area = rt::getattr(a[0], "cross_sectional_area");
                py::object length = length_of(rt::getattr(a[0], "line"));
                return rt::steal(PyNumber_Multiply(area.ptr(), length.ptr()));
            },
            nullptr, "Returns the inner volume of the extruded object.")
            .returns(b.float_);
    });

    rt::def_class(m, "SquareBeam", {rectangular},
                  "A rectangular beam around the origin, whose centroid lies at the origin (0, 0, 0).",
                  [&](rt::ClassBody& c) {
                      c.method("__init__",
                               {rt::arg("length_x").annot(b.float_).as_float(),
                                rt::arg("length_y").annot(b.float_).as_float(),
                                rt::arg("length_z").annot(b.float_).as_float(),
                                rt::kwonly("material", py::none()).annot(material), identifier_param()},
                               [](const rt::Args& a) {
                                   // The line runs from -length_z / 2 to +length_z / 2 along z,
                                   // centring the beam on the origin. length_z 4 gives half = -2
                                   // and a line from (0, 0, -2) to (0, 0, 2).
                                   const double half = -PyFloat_AS_DOUBLE(a[3].ptr()) / 2;
                                   py::object line = rt::call(rt::global("Line"_n), {make_point({0.0, 0.0, half}),
                                                                                make_point({0.0, 0.0, -half})});
                                   // length_x becomes the width, length_y the height, and the
                                   // profile rotation is fixed at 0.0.
                                   rt::call(rt::getattr(rt::super(a), "__init__"), {a[1], a[2], line, float_of(0.0)},
                                            rt::keywords<"material", "identifier">(), {a[4], a[5]});
                                   return py::none();
                               })
                          .doc(":param length_x: Width of the extrusion in x-direction.\n"
                               ":param length_y: Length of the extrusion in y-direction.\n"
                               ":param length_z: Height of the extrusion in z-direction.\n"
                               ":param material: optional material.\n"
                               ":param identifier: object identifier (new in v14.10.0).");
                  });
}

}  // namespace brivet::geometry
