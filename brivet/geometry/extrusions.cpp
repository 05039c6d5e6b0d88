// Coordinate axes and the extrusions along lines and arcs: their declared
// interface. Members whose behaviour is not provided yet raise
// NotImplementedError.
#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

// Registers CartesianAxes with the module's Group as its base and no class docstring. It reads
// Point and Group from `m`, so both must already be defined there before this runs.
void define_cartesian_axes(rt::Module& m) {
    const Annotations& t = annotations();
    py::object point = m.get("Point");
    py::object origin = point(0, 0, 0);  // one object, shared by every call that omits it
    rt::def_class(m, "CartesianAxes", {m.get("Group")}, nullptr, [&](rt::ClassBody& c) {
        // `axis_length` and `axis_diameter` default to Python floats and are marked `as_float`, so
        // an int from a caller is converted like any other float argument. `origin` only carries
        // an annotation and gets no conversion.
        c.method("__init__",
                 {rt::arg("origin", origin).annot(point), rt::arg("axis_length", py::float_(1.0)).annot(t.float_).as_float(),
                  rt::arg("axis_diameter", py::float_(0.05)).annot(t.float_).as_float()},
                 not_yet)
            .doc("A visual aid that shows the positive x (red), y (green) and z (blue) axes from an origin.\n\n"
                 ":param origin: origin of the axes.\n"
                 ":param axis_length: length of the axes.\n"
                 ":param axis_diameter: diameter of the axes.");
    });
}

// Definition order matters here. The Extrusion class object is kept and becomes the base of
// RectangularExtrusion, whose class object in turn is the base of SquareBeam. ArcExtrusion derives
// from Group and CircularExtrusion from TransformableObject, so neither inherits from Extrusion.
void define_extrusions(rt::Module& m) {
    const Annotations& t = annotations();
    py::object point = m.get("Point");
    py::object line = m.get("Line");
    py::object material = m.get("Material");
    py::object list = m.get("List");
    // The list-of-points annotation is built once and shared by the `profile` parameters and
    // properties of both Extrusion and ArcExtrusion.
    py::object profile = sub(list, point);

    // The returned class object is held in `extrusion` because RectangularExtrusion needs it as
    // its base.
    py::object extrusion = rt::def_class(m, "Extrusion", {m.get("Group")}, nullptr, [&](rt::ClassBody& c) {
        // `profile` and `line` are required and positional, and `profile_rotation` may be given
        // positionally with a default of 0.0. `material` is keyword-only and defaults to None, and
        // the shared identifier parameter comes last.
        c.method("__init__",
                 {rt::arg("profile").annot(profile), rt::arg("line").annot(line),
                  rt::arg("profile_rotation", py::float_(0.0)).annot(t.float_).as_float(),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 not_yet)
            .doc("A solid made by extruding a profile of points along a line.\n\n"
                 "The profile is closed (its start point repeated at the end), lies in the z=0 plane and runs\n"
                 "clockwise; its coordinates are local, relative to the start point of the line.\n\n"
                 ":param profile: the points of the profile.\n"
                 ":param line: sets the direction and the length (thickness) of the extrusion.\n"
                 ":param profile_rotation: rotation of the profile about the z-axis, in degrees.\n"
                 ":param material: material of the extrusion.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        // `children` uses the `hidden_children` getter rather than `not_yet` and is annotated
        // None. It is kept out of the documentation through the private meta marker.
        def_property(c, "children", hidden_children, t.none, ":meta private:");
        def_property(c, "profile", not_yet, profile, "The points of the profile.");
        // `material` is the only property here given a setter argument spec and a second handler,
        // so it is declared writable, while the other properties get a getter only.
        def_property(c, "material", not_yet, material, rt::arg("material").annot(material), not_yet,
                     "Material of the extrusion.");
        def_property(c, "line", not_yet, line, "The line along which the profile is extruded.");
        def_property(c, "length", not_yet, t.float_, "Length of the extrusion.");
        def_property(c, "uuid", not_yet, t.str_, ":meta private:");
        // `geometries` is annotated with the Line class itself, which matches the `line` argument
        // the extrusion is built from.
        def_property(c, "geometries", not_yet, line, ":meta private:");
        def_property(c, "transformation", not_yet, t.ndarray, ":meta private:");
        // `_generate_transformation_matrix` takes no arguments beyond self and is annotated to
        // return an ndarray. The `transformation` property above carries the same annotation.
        c.method("_generate_transformation_matrix", {}, not_yet)
            .doc("Turns the extrusion, drawn in +z with the profile in the x-y plane, into the line's direction.")
            .returns(t.ndarray);
        // The tuple annotation names Polygon and TriangleAssembly as strings, so those classes do
        // not have to exist in `m` when this runs.
        c.method("_create_visualisation_elements", {}, not_yet)
            .returns(sub(m.get("Tuple"), {py::str("Polygon"), py::str("TriangleAssembly"), py::str("Polygon")}));
        c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
    });

    // ArcExtrusion derives from Group, not from Extrusion. According to its docstring, its
    // segments are straight extrusions built per call.
    rt::def_class(m, "ArcExtrusion", {m.get("Group")}, nullptr, [&](rt::ClassBody& c) {
        // `n_segments` defaults to the int 50 and has no conversion declared, unlike the float
        // arguments, so the value is passed through as given.
        c.method("__init__",
                 {rt::arg("profile").annot(profile), rt::arg("arc").annot(m.get("Arc")),
                  rt::arg("profile_rotation", py::float_(0.0)).annot(t.float_).as_float(),
                  rt::arg("n_segments", py::int_(50)).annot(t.int_),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 not_yet)
            .doc("A profile extruded along an arc as a row of straight extrusion segments.\n\n"
                 "The profile's coordinates are local to the arc: the z-axis runs along the arc from its start to\n"
                 "its end, the x-axis is the global +z axis and the y-axis follows from the right-hand rule.\n\n"
                 ":param profile: the points of the profile.\n"
                 ":param arc: the arc along which the profile is extruded.\n"
                 ":param profile_rotation: rotation of the profile about the local z-axis (right-hand rule), in\n"
                 "    degrees.\n"
                 ":param n_segments: number of straight segments the arc is divided into.\n"
                 ":param material: material of the extrusion.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        def_property(c, "children", hidden_children, t.none, ":meta private:");
        // `_construct_segments` takes the segment count and material as its own arguments instead
        // of reading them from the instance. `material` defaults to None here as well.
        c.method("_construct_segments",
                 {rt::arg("n_segments").annot(t.int_), rt::arg("material", py::none()).annot(material)}, not_yet)
            .doc("The n extrusions along the arc.")
            .returns(t.list_);
        c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
    });

    // CircularExtrusion derives from TransformableObject rather than Group, so it does not get
    // Group's `children` handling that the other extrusions override.
    rt::def_class(m, "CircularExtrusion", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        // `diameter` is the only float here marked for conversion. `shell_thickness` is
        // keyword-only with a None default and no conversion, so None reaches the handler
        // unchanged, which the docstring reads as a solid extrusion.
        c.method("__init__",
                 {rt::arg("diameter").annot(t.float_).as_float(), rt::arg("line").annot(line),
                  rt::kwonly("shell_thickness", py::none()).annot(t.float_),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 not_yet)
            .doc("An extrusion with a circular cross-section along a line, such as a circular foundation pile:\n"
                 "solid, or hollow with a shell thickness.\n\n"
                 ":param diameter: outer diameter.\n"
                 ":param line: the axis along which the cross-section is extruded.\n"
                 ":param shell_thickness: thickness of the shell; None means solid (new in v13.6.0).\n"
                 ":param material: material of the extrusion.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        def_property(c, "line", not_yet, line, "The axis of the extrusion.");
        def_property(c, "length", not_yet, t.float_, "Length of the extrusion.");
        def_property(c, "diameter", not_yet, t.float_, "Outer diameter.");
        def_property(c, "radius", not_yet, t.float_, "Outer radius.");
        def_property(c, "shell_thickness", not_yet, sub(m.get("Optional"), t.float_), "Thickness of the shell.");
        def_property(c, "cross_sectional_area", not_yet, t.float_, "Area of the cross-section.");
        // Unlike Extrusion's method of the same name, this one is annotated to return None.
        c.method("_generate_transformation_matrix", {}, not_yet)
            .doc("Builds the transformation matrix from the line.")
            .returns(py::none());
        c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
    });

    // RectangularExtrusion inherits from Extrusion and adds only width and height. Its `__init__`
    // gets no docstring of its own, and its class object is kept as SquareBeam's base.
    py::object rectangular = rt::def_class(m, "RectangularExtrusion", {extrusion}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("width").annot(t.float_).as_float(), rt::arg("height").annot(t.float_).as_float(),
                  rt::arg("line").annot(line), rt::arg("profile_rotation", py::float_(0.0)).annot(t.float_).as_float(),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 not_yet);
        def_property(c, "width", not_yet, t.float_, "Width of the extrusion.");
        def_property(c, "height", not_yet, t.float_, "Height of the extrusion.");
        def_property(c, "cross_sectional_area", not_yet, t.float_, "Width x height.");
        def_property(c, "inner_volume", not_yet, t.float_, "Inner volume of the extruded object.");
    });

    // SquareBeam passes its class docstring directly as the third argument, where the other
    // classes in this function pass nullptr.
    rt::def_class(m, "SquareBeam", {rectangular},
                  "A rectangular beam around the origin, whose centroid lies at the origin (0, 0, 0).",
                  [&](rt::ClassBody& c) {
                      // SquareBeam takes three edge lengths and no line or profile rotation.
                      // Material and identifier follow the same keyword-only pattern as its bases.
                      c.method("__init__",
                               {rt::arg("length_x").annot(t.float_).as_float(),
                                rt::arg("length_y").annot(t.float_).as_float(),
                                rt::arg("length_z").annot(t.float_).as_float(),
                                rt::kwonly("material", py::none()).annot(material), identifier_param()},
                               not_yet)
                          .doc(":param length_x: width in x.\n"
                               ":param length_y: length in y.\n"
                               ":param length_z: height in z.\n"
                               ":param material: material of the beam.\n"
                               ":param identifier: object identifier (new in v14.10.0).");
                  });
}

}  // namespace brivet::geometry
