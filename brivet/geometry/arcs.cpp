// Arcs, revolved solids, cones, spheres and tori: their declared interface.
// Members whose behaviour is not provided yet raise NotImplementedError.
#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

void define_revolves_and_arc(rt::Module& m) {
    const Annotations& t = annotations();
    py::object any = m.get("Any");
    py::object material = m.get("Material");
    py::object point = m.get("Point");
    py::object line = m.get("Line");
    py::object tuple = m.get("Tuple");
    py::object list = m.get("List");
    py::object linestring = sub(list, t.pair);
    py::handle ellipsis = Py_Ellipsis;

    py::object revolve = rt::def_class(
        m, "Revolve", {m.get("TransformableObject"), m.get("ABC")},
        "Abstract base class of a revolved object.\n\n"
        "A profile in the x-y plane is revolved about the global y-axis; angles are in radians and\n"
        "`rotation_angle` is the angle of the revolution by the right-hand rule, starting in the positive\n"
        "z-direction (a full revolution of 2 pi when not given).",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::varargs("args").annot(any), rt::kwonly("rotation_angle", py::none()).annot(t.float_),
                      rt::kwonly("material", py::none()).annot(material), identifier_param(),
                      rt::varkw("kwargs").annot(any)},
                     not_yet);
            def_abstract_property(c, "surface_area", t.float_);
            def_abstract_property(c, "inner_volume", t.float_);
            def_property(
                c, "thickness", [](const rt::Args& a) { return a[0].attr("_thickness"); }, t.float_,
                rt::arg("thickness").annot(t.float_).as_float(),
                [](const rt::Args& a) {
                    a[0].attr("_thickness") = a[1];
                    return py::none();
                },
                "Wall thickness used by `mass`.");
            def_property(c, "mass", not_yet, t.float_,
                         "Mass of the wall: rho * area * thickness, rho being the density of the Material.");
            def_abstract_property(c, "_trimesh_linestring", sub(m.get("Sequence"), t.pair));
            c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
        });

    rt::def_class(m, "LineRevolve", {revolve}, "A Line revolved about the global y-axis.", [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("line").annot(line), rt::varargs("args").annot(any),
                  rt::kwonly("material", py::none()).annot(material), identifier_param(),
                  rt::varkw("kwargs").annot(any)},
                 [](const rt::Args& a) {
                     // Only a line in the xy plane can be revolved about the y-axis.
                     static PyObject* z_name = rt::interned("z").ptr();
                     for (const char* end : {"start_point", "end_point"}) {
                         py::object point = a[1].attr(end);
                         py::object z = py::reinterpret_steal<py::object>(PyObject_GetAttr(point.ptr(), z_name));
                         if (!z) rt::throw_current();
                         if (rt::to_double(z) != 0.0)
                             rt::raise(PyExc_NotImplementedError, "Line revolve only implemented in xy plane (z=0)");
                     }
                     // A line revolve is always a full turn.
                     py::dict keywords = py::reinterpret_steal<py::dict>(PyDict_Copy(a[5].ptr()));
                     if (PyDict_DelItemString(keywords.ptr(), "rotation_angle") < 0) PyErr_Clear();
                     keywords["rotation_angle"] = py::none();
                     keywords["material"] = a[3];
                     keywords["identifier"] = a[4];
                     py::handle super = reinterpret_cast<PyObject*>(&PySuper_Type);
                     py::object init = super(a.owner(), a[0]).attr("__init__");
                     py::object done = py::reinterpret_steal<py::object>(PyObject_Call(init.ptr(), a[2].ptr(), keywords.ptr()));
                     if (!done) rt::throw_current();
                     a[0].attr("_line") = a[1];
                     return py::none();
                 })
            .doc(":param line: the line to revolve.\n"
                 ":param material: material of the object.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        def_property(c, "line", not_yet, line, "The revolved line.");
        def_property(c, "uuid", not_yet, m.get("uuid").attr("UUID"));
        def_property(c, "height", not_yet, t.float_, "Height of the object.");
        def_property(c, "surface_area", not_yet, t.float_, "Total exterior area of the revolved object.");
        def_property(c, "inner_volume", not_yet, t.float_,
                     "Inner volume of the object; only for a line that is not horizontal and runs in the positive\n"
                     "y-direction (start y below end y).");
        def_property(c, "geometries", not_yet, sub(tuple, {line, ellipsis}), ":meta private:");
        def_property(c, "_trimesh_linestring", not_yet, linestring);
    });

    py::object point_or_triple = sub(m.get("Union"), {point, t.triple});
    py::object black = m.get("Color").attr("black")();  // one default colour for every Arc
    py::object arc = rt::def_class(m, "Arc", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("centre_point").annot(point_or_triple), rt::arg("start_point").annot(point_or_triple),
                  rt::arg("end_point").annot(point_or_triple), rt::arg("short_arc", py::bool_(true)).annot(t.bool_),
                  rt::kwonly("n_segments", py::int_(30)).annot(t.int_), rt::kwonly("color", black).annot(m.get("Color")),
                  identifier_param()},
                 not_yet)
            .doc("A constant-radius arc in the x-y plane; its start and end points lie at the same distance from\n"
                 "the centre. A clockwise rotation creates an outward surface.\n\n"
                 ":param centre_point: centre of the arc.\n"
                 ":param start_point: start point of the arc.\n"
                 ":param end_point: end point of the arc.\n"
                 ":param short_arc: True for an arc angle smaller than pi, False for one larger than pi.\n"
                 ":param n_segments: number of discrete segments of the arc (new in v13.5.0).\n"
                 ":param color: visualisation colour (new in v13.5.0).\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        def_property(c, "radius", not_yet, t.float_, "Radius of the arc.");
        def_property(c, "centre_point", not_yet, point, "Centre of the arc.");
        def_property(c, "start_point", not_yet, point, "Start point of the arc.");
        def_property(c, "end_point", not_yet, point, "End point of the arc.");
        def_property(c, "n_segments", not_yet, t.int_, "Number of discrete segments of the arc.");
        def_property(c, "theta1_theta2", not_yet, t.pair,
                     "Angles of the end point (theta1) and of the start point (theta2) from the x-axis, in radians.");
        def_property(c, "theta1", not_yet, t.float_, "Angle of the end point from the x-axis, in radians.");
        def_property(c, "theta2", not_yet, t.float_, "Angle of the start point from the x-axis, in radians.");
        def_property(c, "short_arc", not_yet, t.bool_, "Whether the arc angle is smaller than pi.");
        def_property(c, "geometries", not_yet, sub(tuple, {point, point, point}), ":meta private:");
        def_property(c, "angle", not_yet, t.float_,
                     "Absolute angle of the arc in radians, the difference between theta1 and theta2.");
        def_property(c, "length", not_yet, t.float_, "Arc length.");
        c.method("discretize", {rt::arg("num", py::int_(2)).annot(t.int_)}, not_yet)
            .doc("`num` points on the arc (`num` larger than 1).")
            .returns(sub(list, point));
        c.method("revolve",
                 {rt::kwonly("rotation_angle", py::none()).annot(t.float_),
                  rt::kwonly("material", py::none()).annot(material), identifier_param(),
                  rt::varkw("kwargs").annot(any)},
                 not_yet)
            .doc("The arc revolved about the global y-axis.\n\n"
                 ":param rotation_angle: angle of the revolution in radians (a full revolution when None).\n"
                 ":param material: material of the revolved object.\n"
                 ":param identifier: object identifier (new in v14.10.0).")
            .returns(py::str("ArcRevolve"));
        c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
    });

    rt::def_class(m, "ArcRevolve", {revolve}, "An Arc revolved about the global y-axis.", [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("arc").annot(arc), rt::varargs("args").annot(any),
                  rt::kwonly("rotation_angle", py::none()).annot(t.float_),
                  rt::kwonly("material", py::none()).annot(material), identifier_param(),
                  rt::varkw("kwargs").annot(any)},
                 not_yet)
            .doc(":param arc: the arc to revolve.\n"
                 ":param rotation_angle: angle of the revolution in radians (a full revolution when None).\n"
                 ":param material: material of the object.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        def_property(c, "arc", not_yet, arc, "The revolved arc.");
        def_property(c, "uuid", not_yet, t.str_);
        def_property(c, "surface_area", not_yet, t.float_, "Total exterior area of the object.");
        def_property(c, "inner_volume", not_yet, t.float_,
                     "Inner volume of the object; only for a short arc whose start and end points lie on the same\n"
                     "side of the vertical line through its centre and which runs clockwise.");
        def_property(c, "height", not_yet, t.float_, "Height of the object.");
        def_property(c, "geometries", not_yet, sub(tuple, {arc, ellipsis}), ":meta private:");
        def_property(c, "_trimesh_linestring", not_yet, linestring);
    });
}

void define_cone_formulas(rt::Module& m) {
    const Annotations& t = annotations();
    auto f = [&](const char* name) { return rt::arg(name).annot(t.float_).as_float(); };
    rt::def_function(m, "volume_cone", {f("r"), f("h")}, not_yet)
        .doc("Volume of a cone with base radius `r` and height `h`.")
        .returns(t.float_);
    rt::def_function(m, "surface_cone_without_base", {f("r"), f("h")}, not_yet)
        .doc("Exterior surface of a cone with base radius `r` and height `h`, without its circular base.")
        .returns(t.float_);
    rt::def_function(m, "surface_area_dome", {f("theta1"), f("theta2"), f("r"), f("R")}, not_yet)
        .doc("Surface area of a revolved arc.\n\n"
             ":param theta1: start angle of the arc in radians.\n"
             ":param theta2: end angle of the arc in radians.\n"
             ":param r: radius of the arc.\n"
             ":param R: distance from the arc's centre to the rotation line.")
        .returns(t.float_);
}

void define_solids(rt::Module& m) {
    const Annotations& t = annotations();
    py::object material = m.get("Material");
    py::object point = m.get("Point");
    py::object list = m.get("List");

    rt::def_class(m, "Cone", {m.get("TransformableObject")}, "A cone object with a circular base.",
                  [&](rt::ClassBody& c) {
                      c.method("__init__",
                               {rt::arg("diameter").annot(t.float_).as_float(),
                                rt::arg("height").annot(t.float_).as_float(),
                                rt::kwonly("origin", py::none()).annot(point),
                                rt::kwonly("orientation", py::none()).annot(m.get("Vector")),
                                rt::kwonly("material", py::none()).annot(material), identifier_param()},
                               not_yet)
                          .doc(":param diameter: diameter of the base.\n"
                               ":param height: height from base to tip.\n"
                               ":param origin: centroid of the base; Point(0, 0, 0) when None.\n"
                               ":param orientation: points from the origin to the tip; Vector(0, 0, 1) when None.\n"
                               ":param material: material of the cone.\n"
                               ":param identifier: object identifier (new in v14.10.0).");
                      c.class_method("from_line",
                                     {rt::arg("diameter").annot(t.float_).as_float(), rt::arg("line").annot(m.get("Line")),
                                      rt::kwonly("material", py::none()).annot(material), identifier_param()},
                                     not_yet)
                          .doc("A cone along a line from the centre of the base (start point) to the tip (end point).\n\n"
                               ":param diameter: diameter of the base.\n"
                               ":param line: from the centre of the base to the tip.\n"
                               ":param material: material of the cone.\n"
                               ":param identifier: object identifier (new in v14.10.0).")
                          .returns(py::str("Cone"));
                      c.method("_create_cone", {}, not_yet).returns(sub(list, m.get("LineRevolve")));
                      c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
                  });

    rt::def_class(m, "Sphere", {m.get("TransformableObject")},
                  "A spherical object around a given centre.\n\n"
                  "Its smoothness is set by `width_segments` (in the xz-plane) and `height_segments` (in the\n"
                  "yz-plane), 30 by default.",
                  [&](rt::ClassBody& c) {
                      c.method("__init__",
                               {rt::arg("centre_point").annot(point), rt::arg("radius").annot(t.float_).as_float(),
                                rt::arg("width_segments", py::int_(30)).annot(t.float_).as_float(),
                                rt::arg("height_segments", py::int_(30)).annot(t.float_).as_float(),
                                rt::arg("material", py::none()).annot(material), identifier_param()},
                               not_yet)
                          .doc(":param centre_point: centre of the sphere.\n"
                               ":param radius: radius of the sphere.\n"
                               ":param width_segments: number of segments in the xz-plane.\n"
                               ":param height_segments: number of segments in the yz-plane.\n"
                               ":param material: material of the sphere.\n"
                               ":param identifier: object identifier (new in v14.10.0).");
                      c.method("diameter", {}, not_yet).returns(t.float_);
                      c.method("circumference", {}, not_yet).returns(t.float_);
                      c.method("surface_area", {}, not_yet).returns(t.float_);
                      c.method("volume", {}, not_yet).returns(t.float_);
                      c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
                  });

    py::object full_turn = py::float_(2.0) * m.get("math").attr("pi");
    rt::def_class(m, "Torus", {m.get("Group")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("radius_cross_section").annot(t.float_).as_float(),
                  rt::arg("radius_rotation_axis").annot(t.float_).as_float(),
                  rt::arg("rotation_angle", full_turn).annot(t.float_),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 not_yet)
            .doc("A torus.\n\n"
                 ":param radius_cross_section: radius of the cross-section.\n"
                 ":param radius_rotation_axis: radius from the central axis to the centre of the cross-section.\n"
                 ":param rotation_angle: how large a section of the torus is built; 2 pi gives the complete torus.\n"
                 ":param material: material of the torus.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        c.method("_construct_torus", {}, not_yet).returns(sub(list, m.get("ArcRevolve")));
        def_property(c, "children", hidden_children, t.none, ":meta private:");
        def_property(c, "inner_volume", not_yet, t.float_, "Inner volume of the torus.");
        def_property(c, "material", not_yet, material, rt::arg("value").annot(material), not_yet,
                     "Material of the torus.");
        c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
    });
}

}  // namespace brivet::geometry
