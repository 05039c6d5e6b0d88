// Cone, Sphere and Torus, and the cone and dome formulas. The measures are
// computed by the arc core (core/arcs.hpp); the meshes and scenes are built
// through trimesh.
#include <algorithm>
#include <cmath>

#include "arc_access.hpp"
#include "definitions.hpp"
#include "geometry.hpp"
#include "scene.hpp"

namespace brivet::geometry {

namespace {

// The scene of a solid's parts, each under its own transform, without metadata.
py::object parts_scene(py::handle parts) {
    // PyIter_Next returns null both when the parts run out and when iterating fails, so the check
    // after the loop tells the two apart. Each part hangs its own _to_trimesh content under its
    // own _transformation, with empty metadata.
    py::object scene = new_scene();
    py::object iterator = rt::steal(PyObject_GetIter(parts.ptr()));
    while (PyObject* raw = PyIter_Next(iterator.ptr())) {
        py::object part = py::reinterpret_steal<py::object>(raw);
        py::object content = rt::call_method(part, "_to_trimesh"_n);
        hang(scene, content, rt::getattr(part, "_transformation"_n), py::dict());
    }
    // An error raised by the iterator stops the loop like a normal end; it is turned back into an
    // exception here, so a failed iteration never returns a partial scene.
    if (PyErr_Occurred()) rt::throw_current();
    return scene;
}

}  // namespace

// Each of the three functions converts its arguments to Python floats (as_float) before the body
// runs, and the body only reads the doubles and hands them to the arc core inside guarded.
void define_cone_formulas(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    auto f = [&](const char* name) { return rt::arg(name).annot(b.float_).as_float(); };
    // This reads the double with no type check. That is sound only because every parameter made by
    // `f` is converted with as_float first.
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
    // The four arguments reach ac::dome_area in their declared order: theta1, theta2, r, R.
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

// Material, Point and List are looked up once from the module and captured by the class bodies
// below, so the annotations refer to these objects as they were when the solids were defined.
void define_solids(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object material = m.get("Material");
    py::object point = m.get("Point");
    py::object list = m.get("List");

    rt::def_class(m, "Cone", {m.get("TransformableObject")}, "A cone object with a circular base.",
                  [&](rt::ClassBody& c) {
                      // Argument slots as the body reads them: a[0] self, a[1] diameter, a[2]
                      // height, a[3] origin, a[4] orientation, a[5] material, a[6] identifier.
                      c.method("__init__",
                               {rt::arg("diameter").annot(b.float_).as_float(),
                                rt::arg("height").annot(b.float_).as_float(),
                                rt::kwonly("origin", py::none()).annot(point),
                                rt::kwonly("orientation", py::none()).annot(m.get("Vector")),
                                rt::kwonly("material", py::none()).annot(material), identifier_param()},
                               [](const rt::Args& a) {
                                   // The base initialiser runs first, with only the identifier, so
                                   // a ValueError for a bad size is raised after the base part of
                                   // the object is already set up. Zero counts as invalid for both
                                   // measures.
                                   init_base(a, {}, a[6]);
                                   if (PyFloat_AS_DOUBLE(a[1].ptr()) <= 0)
                                       rt::raise(PyExc_ValueError, "Cone diameter should be larger than 0");
                                   if (PyFloat_AS_DOUBLE(a[2].ptr()) <= 0)
                                       rt::raise(PyExc_ValueError, "Cone height should be larger than 0");
                                   rt::setattr(a[0], "_diameter", a[1]);
                                   rt::setattr(a[0], "_height", a[2]);
                                   // The test is truthiness, not `is None`, so any falsy origin or
                                   // orientation gets the default point or vector.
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
                      // a[0] is the class itself, so calling it builds the subclass it was invoked
                      // on. The line's length becomes the height, its start point the origin and
                      // its direction the orientation.
                      c.class_method("from_line",
                                     {rt::arg("diameter").annot(b.float_).as_float(),
                                      rt::arg("line").annot(m.get("Line")),
                                      rt::kwonly("material", py::none()).annot(material), identifier_param()},
                                     [](const rt::Args& a) {
                                         py::object length = rt::getattr(a[2], "length");
                                         py::object origin = rt::getattr(a[2], "start_point");
                                         py::object orientation = rt::call_method(a[2], "direction");
                                         return rt::call(a[0], {a[1], length},
                                                         rt::keywords<"origin", "orientation", "material", "identifier">(), {origin, orientation, a[3], a[4]});
                                     })
                          .doc(
                              "A cone along a line from the centre of the base (start point) to the tip (end "
                              "point).\n\n"
                              ":param diameter: diameter of the base.\n"
                              ":param line: from the centre of the base to the tip.\n"
                              ":param material: material of the cone.\n"
                              ":param identifier: object identifier (new in v14.10.0).")
                          .returns(py::str("Cone"));
                      // The cone is rebuilt on every call from the stored attributes. It is made
                      // of two revolved lines with the cone's material: the base disc line from
                      // the centre out to the rim, and the slanted line from the rim up to the tip
                      // on the y axis.
                      c.method("_create_cone", {}, [](const rt::Args& a) {
                           py::object cone_material = rt::getattr(a[0], "material");
                           // Example: diameter 2 and height 3 give r = 1, so the base line runs
                           // (0,0,0) to (1,0,0) and the lateral line (1,0,0) to (0,3,0).
                           const double r = rt::to_double(rt::getattr(a[0], "_diameter")) / 2;
                           const double height = rt::to_double(rt::getattr(a[0], "_height"));
                           auto surface = [&](const lc::XYZ& from, const lc::XYZ& to) {
                               py::object line = make_line(from, to);
                               return rt::call(rt::getattr(line, "revolve"), {},
                                               rt::keywords<"material">(), {cone_material});
                           };
                           py::object base = surface({0.0, 0.0, 0.0}, {r, 0.0, 0.0});
                           py::object lateral = surface({r, 0.0, 0.0}, {0.0, height, 0.0});
                           // Turn the cone, built along +y, onto its orientation; then move it to its origin.
                           py::object up = make_vector({0.0, 1.0, 0.0});
                           py::object direction = rt::call_method(rt::getattr(a[0], "_orientation"), "normalize");
                           // With orientation (0,0,1) the cross product of (0,1,0) and (0,0,1) is
                           // (1,0,0), the dot product is 0, and the angle is acos(0), a quarter
                           // turn about x.
                           py::object axis = rt::call_method(up, "cross", {direction});
                           // When the orientation is parallel to +y or -y the cross product is
                           // zero and gives no axis, so x is used. For +y the angle is 0; for -y
                           // it is a half turn about x, which flips the cone.
                           if (rt::equal(axis, make_vector({0.0, 0.0, 0.0}))) axis = make_vector({1.0, 0.0, 0.0});
                           const double cosine = rt::to_double(rt::call_method(up, "dot", {direction}));
                           // Rounding can push the dot product of two unit vectors slightly past
                           // ±1, where acos would return NaN; clamping keeps the angle defined.
                           py::object angle = float_of(std::acos(std::clamp(cosine, -1.0, 1.0)));
                           // The shift is the vector from the world origin to the cone's stored
                           // origin, so the base centre, built at the world origin, ends up on
                           // `_origin`.
                           py::object shift = rt::call_method(make_point({0.0, 0.0, 0.0}), "vector_to",
                                                              {rt::getattr(a[0], "_origin")});
                           // Both parts are turned by the same angle about the same axis, and
                           // every part is turned before any part is moved.
                           for (const py::object& part : {base, lateral}) rt::call_method(part, "rotate", {angle, axis});
                           for (const py::object& part : {base, lateral}) rt::call_method(part, "translate", {shift});
                           py::list parts;
                           parts.append(base);
                           parts.append(lateral);
                           return py::object(std::move(parts));
                       }).returns(rt::subscript(list, {m.get("LineRevolve")}));
                      c.method("_to_trimesh", {}, [](const rt::Args& a) {
                           // A fresh pair of parts is made for each export and hung by parts_scene
                           // without identifier metadata.
                           return parts_scene(rt::call_method(a[0], "_create_cone"));
                       }).returns(t.geometry3d);
                  });

    rt::def_class(m, "Sphere", {m.get("TransformableObject")},
                  "A spherical object around a given centre.\n\n"
                  "Its smoothness is set by `width_segments` (in the xz-plane) and `height_segments` (in the\n"
                  "yz-plane), 30 by default.",
                  [&](rt::ClassBody& c) {
                      // Both segment counts default to the float 30.0 and are converted to floats;
                      // they reach trimesh's uv_sphere unchanged as its count pair.
                      c.method("__init__",
                               {rt::arg("centre_point").annot(point), rt::arg("radius").annot(b.float_).as_float(),
                                rt::arg("width_segments", py::float_(30.0)).annot(b.float_).as_float(),
                                rt::arg("height_segments", py::float_(30.0)).annot(b.float_).as_float(),
                                rt::arg("material", py::none()).annot(material), identifier_param()},
                               [](const rt::Args& a) {
                                   init_base(a, {}, a[6]);
                                   rt::setattr(a[0], "centre_point", a[1]);
                                   rt::setattr(a[0], "radius", a[2]);
                                   rt::setattr(a[0], "width_segments", a[3]);
                                   rt::setattr(a[0], "height_segments", a[4]);
                                   rt::setattr(a[0], "material", material_or_default(a[5]));
                                   // The centre is applied as a translation of the object rather
                                   // than built into the mesh; _to_trimesh makes the mesh around
                                   // the world origin.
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
                      // The radius is read from the attribute on every call, so reassigning
                      // `radius` changes every derived measure afterwards.
                      auto radius = [](py::handle self) { return rt::to_double(rt::getattr(self, "radius")); };
                      c.method("diameter", {}, [radius](const rt::Args& a) { return float_of(2 * radius(a[0])); })
                          .returns(b.float_);
                      // Example: radius 2 gives 2 * kFullTurn, and diameter gives 4.0.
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
                      // The mesh is rebuilt on each export from the current radius and counts,
                      // then painted by paint_mesh with a visual sized to its vertex count.
                      c.method("_to_trimesh", {}, [](const rt::Args& a) {
                           py::object counts = py::make_tuple(rt::getattr(a[0], "width_segments"),
                                                              rt::getattr(a[0], "height_segments"));
                           py::object creation = rt::getattr(rt::global("trimesh"_n), "creation");
                           py::object mesh =
                               rt::call_method(creation, "uv_sphere", {rt::getattr(a[0], "radius"), counts});
                           paint_mesh(mesh, a[0]);
                           return mesh;
                       }).returns(t.geometry3d);
                  });

    // Made once and shared as the default rotation_angle, so leaving the argument out builds the
    // complete torus.
    py::object full_turn = float_of(ac::kFullTurn);
    rt::def_class(m, "Torus", {m.get("Group")}, nullptr, [&](rt::ClassBody& c) {
        // rotation_angle is annotated but not converted with as_float, so it is stored as given
        // and only turned into a double where a measure needs it.
        c.method("__init__",
                 {rt::arg("radius_cross_section").annot(b.float_).as_float(),
                  rt::arg("radius_rotation_axis").annot(b.float_).as_float(),
                  rt::arg("rotation_angle", full_turn).annot(b.float_),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 [](const rt::Args& a) {
                     // These attributes must be set before _construct_torus runs, because it reads
                     // them; the pieces it returns are then passed positionally to Group's
                     // initialiser as the members.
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
        // Example: r = 1 and R = 3 put the cross-section centre at (3,0,0), the bottom point at
        // (3,-1,0) and the outer point at (4,0,0). The two arcs together trace the whole circle in
        // the xy-plane.
        c.method("_construct_torus", {}, [](const rt::Args& a) {
             const double r = rt::to_double(rt::getattr(a[0], "_radius_cross_section"));
             const double R = rt::to_double(rt::getattr(a[0], "_radius_rotation_axis"));
             py::object angle = rt::getattr(a[0], "_rotation_angle");
             py::object torus_material = rt::getattr(a[0], "_material");
             py::object centre = make_point({R, 0.0, 0.0});
             py::object bottom = make_point({R, -r, 0.0});
             py::object outer = make_point({R + r, 0.0, 0.0});
             py::object arc_class = rt::global("Arc"_n);
             // The long three quarters from the bottom over the top to the outside, then the short quarter back.
             py::object long_piece = rt::call(arc_class, {centre, bottom, outer, py::bool_(false)});
             py::object short_piece = rt::call(arc_class, {centre, outer, bottom, py::bool_(true)});
             py::list pieces;
             // Both arcs are revolved by the same rotation_angle with the torus's material, giving
             // exactly two revolved pieces.
             for (const py::object& piece : {long_piece, short_piece})
                 pieces.append(rt::call(rt::getattr(piece, "revolve"), {},
                                        rt::keywords<"rotation_angle", "material">(), {angle, torus_material}));
             return py::object(std::move(pieces));
         }).returns(rt::subscript(list, {m.get("ArcRevolve")}));
        // Reading `children` raises AttributeError through hidden_children, so the Group members
        // stay reachable only as `_children`.
        c.property("children", hidden_children, nullptr, ":meta private:").returns(py::none());
        c.property(
            "inner_volume",
            [](const rt::Args& a) {
                // The three values are read on every access, so the volume follows later changes
                // to the attributes.
                const double r = rt::to_double(rt::getattr(a[0], "_radius_cross_section"));
                const double R = rt::to_double(rt::getattr(a[0], "_radius_rotation_axis"));
                const double angle = rt::to_double(rt::getattr(a[0], "_rotation_angle"));
                return float_of(guarded([&] { return ac::torus_volume(r, R, angle); }));
            },
            nullptr, "Inner volume of the torus.")
            .returns(b.float_);
        c.property(
            "material", [](const rt::Args& a) { return rt::getattr(a[0], "_material"); },
            rt::arg("value").annot(material),
            [](const rt::Args& a) {
                // The setter stores the new material and also assigns it to each piece, so the
                // revolved parts are painted with it on the next export.
                set_parts_material(a[0], a[1]);
                return py::none();
            },
            "Material of the torus.")
            .returns(material);
        c.method("_to_trimesh", {}, [](const rt::Args& a) {
             // The pieces are exported by parts_scene, each under its own transform, not through
             // the Group's scene of identified members.
             return parts_scene(rt::getattr(a[0], "_children"));
         }).returns(t.geometry3d);
    });
}

}  // namespace brivet::geometry
