// Triangles, polygons, triangle assemblies and the mesh helper functions:
// their declared interface. Members whose behaviour is not provided yet raise
// NotImplementedError.
#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

namespace {

// Tuple[List[List[float]], List[List[int]]]
py::object vertices_and_faces(rt::Module& m) {
    // Built afresh on each call from m's List and Tuple; it serves as the return annotation of
    // Polygon._triangle_vertices_and_faces and TriangleAssembly._get_vertices_and_faces.
    const Annotations& t = annotations();
    py::object list = m.get("List");
    return sub(m.get("Tuple"), {sub(list, sub(list, t.float_)), sub(list, sub(list, t.int_))});
}

}  // namespace

// Triangle is given no base classes, unlike Polygon and TriangleAssembly, and its class docstring
// is passed to def_class instead of being attached to __init__.
void define_triangle(rt::Module& m) {
    const Annotations& t = annotations();
    py::object point = m.get("Point");
    rt::def_class(m, "Triangle", {}, "A triangle made from three 3D vertices.", [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("point1").annot(point), rt::arg("point2").annot(point), rt::arg("point3").annot(point)},
                 not_yet)
            .doc(":param point1: first vertex.\n"
                 ":param point2: second vertex.\n"
                 ":param point3: third vertex.");
        c.method("area", {}, not_yet).doc("Area of the triangle.").returns(t.float_);
        // This def_property overload has no setter, so `centroid` is read-only; t.triple is
        // Tuple[float, float, float].
        def_property(c, "centroid", not_yet, t.triple, "The centroid (X, Y, Z).");
        // Annotated as t.pair, Tuple[float, float], with only the x-y components even though the
        // vertices are 3D.
        def_property(c, "moment_of_inertia", not_yet, t.pair, "(Ix, Iy), in the x-y plane only.");
        c.method("__repr__", {}, not_yet).returns(t.str_);
    });
}

// Registers three module-level helpers. get_vertices_faces reads m.get("Triangle") while its
// annotation is built, so define_triangle has to run before this function for that lookup.
void define_mesh_functions(rt::Module& m) {
    const Annotations& t = annotations();
    py::object point = m.get("Point");
    py::object list = m.get("List");
    py::object tuple = m.get("Tuple");
    rt::def_function(m, "circumference_is_clockwise", {rt::arg("circumference").annot(sub(list, point))}, not_yet)
        .doc("Whether a circumference in the x-y plane runs clockwise (True) or counter-clockwise (False).")
        .returns(t.bool_);
    // Returns Tuple[List[Point], int]: the list of unique points after the call, and the index of
    // `point` in it, whether that point was appended or already present.
    rt::def_function(m, "add_point", {rt::arg("unique_points").annot(sub(list, point)), rt::arg("point").annot(point)},
                     not_yet)
        .doc("Adds `point` to the list of unique points only when it is not already present; returns the list and\n"
             "the index of the point in it.")
        .returns(sub(tuple, {sub(list, point), t.int_}));
    // Annotated Tuple[list, list] with bare builtins, unlike the typed vertices_and_faces
    // annotation used by the methods.
    rt::def_function(m, "get_vertices_faces", {rt::arg("triangles").annot(sub(list, m.get("Triangle")))}, not_yet)
        .doc("The vertices and faces of a list of triangles.")
        .returns(sub(tuple, {t.list_, t.list_}));
}

// Looks up Point, Triangle, Material, Line and Extrusion in `m` while building annotations, so
// those names are read at registration time.
void define_polygon(rt::Module& m) {
    const Annotations& t = annotations();
    py::object point = m.get("Point");
    py::object triangle = m.get("Triangle");
    py::object material = m.get("Material");
    py::object list = m.get("List");
    py::object tuple = m.get("Tuple");
    // List[Point], shared by the annotations of __init__, _is_simple and _get_ear.
    py::object points = sub(list, point);

    rt::def_class(m, "Polygon", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        // Only `points` and the identifier parameter are passed without kwonly;
        // `surface_orientation`, `material` and `skip_duplicate_vertices_check` are keyword-only,
        // with defaults False, None and False.
        c.method("__init__",
                 {rt::arg("points").annot(points),
                  rt::kwonly("surface_orientation", py::bool_(false)).annot(t.bool_),
                  rt::kwonly("material", py::none()).annot(material),
                  rt::kwonly("skip_duplicate_vertices_check", py::bool_(false)).annot(t.bool_), identifier_param()},
                 not_yet)
            .doc("A closed two-dimensional polygon without holes in the x-y plane. The start point is not repeated\n"
                 "at the end; only the x and y coordinates count.\n\n"
                 ":param points: the points of the circumference.\n"
                 ":param surface_orientation: True: the left-hand rule around the circumference gives the surface\n"
                 "    direction; False: the surface always faces +z.\n"
                 ":param material: material of the polygon.\n"
                 ":param skip_duplicate_vertices_check: True: duplicate vertices are not filtered when the triangles\n"
                 "    are serialised, which is faster.\n"
                 ":param identifier: object identifier (new in v14.10.0).\n\n"
                 ":raises ValueError: for fewer than 3 points, duplicate points, self-intersecting edges and points\n"
                 "    that are all collinear.");
        // Annotated to return None; the ValueError conditions it enforces are listed in the
        // __init__ docstring.
        c.method("_verify", {}, not_yet).returns(py::none());
        // A static method with no self, so it tests any list of points, not only the polygon's own
        // circumference.
        c.static_method("_is_simple", {rt::arg("points").annot(points)}, not_yet)
            .doc("Whether no two edges intersect.")
            .returns(t.bool_);
        c.method("has_clockwise_circumference", {}, not_yet)
            .doc("True for a clockwise, False for a counter-clockwise circumference.")
            .returns(t.bool_);
        // Read-only property; the three properties here carry float, (X, Y) and (Ix, Iy)
        // annotations, all restricted to the x-y plane.
        def_property(c, "cross_sectional_area", not_yet, t.float_, "Area of the polygon.");
        def_property(c, "centroid", not_yet, t.pair, "The centroid (X, Y).");
        def_property(c, "moment_of_inertia", not_yet, t.pair, "(Ix, Iy) in the x-y plane.");
        // `line` is the only positional argument; `profile_rotation` (default 0.0, in degrees),
        // `material` and the identifier follow. The result is annotated with the Extrusion class
        // looked up from `m`.
        c.method("extrude",
                 {rt::arg("line").annot(m.get("Line")),
                  rt::kwonly("profile_rotation", py::float_(0.0)).annot(t.float_).as_float(),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 not_yet)
            .doc("Extrudes the polygon along `line`, which sets the length (thickness). The polygon must be\n"
                 "clockwise.\n\n"
                 ":param line: the line along which the polygon is extruded.\n"
                 ":param profile_rotation: rotation of the profile about the z-axis, in degrees.\n"
                 ":param material: material of the extrusion.\n"
                 ":param identifier: object identifier (new in v14.10.0).\n\n"
                 ":raises ValueError: for an anti-clockwise polygon.")
            .returns(m.get("Extrusion"));
        // This and the next two predicates are static and take Points, so they run without a
        // Polygon instance; the convexity test assumes counter-clockwise order.
        c.static_method("_convex_angle_when_ccw",
                        {rt::arg("p1").annot(point), rt::arg("p2").annot(point), rt::arg("p3").annot(point)}, not_yet)
            .doc("Whether the angle p1, p2, p3 is convex; the points lie on a counter-clockwise circumference.")
            .returns(t.bool_);
        // Separate from _in_triangle: this one covers only points on an edge, while _in_triangle
        // uses barycentric coefficients.
        c.static_method("_on_triangle",
                        {rt::arg("p1").annot(point), rt::arg("p2").annot(point), rt::arg("p3").annot(point),
                         rt::arg("p").annot(point)},
                        not_yet)
            .doc("Whether p lies on an edge of the triangle p1, p2, p3.")
            .returns(t.bool_);
        c.static_method("_in_triangle",
                        {rt::arg("p1").annot(point), rt::arg("p2").annot(point), rt::arg("p3").annot(point),
                         rt::arg("p").annot(point)},
                        not_yet)
            .doc("Whether p lies in the triangle p1, p2, p3, by its barycentric coefficients.")
            .returns(t.bool_);
        // Returns Tuple[Triangle, list]: one clipped ear and a plain list, with the orientation
        // and not-closed precondition stated in its docstring.
        c.method("_get_ear", {rt::arg("circumference").annot(points)}, not_yet)
            .doc("The circumference must be counter-clockwise and not closed.")
            .returns(sub(tuple, {triangle, t.list_}));
        // Annotated List[Triangle], the same type _triangles returns.
        c.method("_triangulate_by_earclipping", {}, not_yet).returns(sub(list, triangle));
        // Annotated with the vertices_and_faces helper: Tuple[List[List[float]], List[List[int]]].
        c.method("_triangle_vertices_and_faces", {}, not_yet)
            .doc("The vertices and the faces (in clockwise orientation) of the triangulation.")
            .returns(vertices_and_faces(m));
        c.method("_triangles", {}, not_yet).returns(sub(list, triangle));
        // Annotated to return None; it signals duplicates only by raising ValueError.
        c.method("_check_duplicate_points", {}, not_yet)
            .doc(":raises ValueError: when points repeat.")
            .returns(py::none());
        // Annotated Geometry3D like _Mesh._to_trimesh, so each of these classes declares the same
        // trimesh conversion.
        c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
    });
}

// TriangleAssembly derives from TransformableObject. Triangle and Material are looked up in `m` at
// registration, so Triangle has to be defined before this runs.
void define_triangle_assembly(rt::Module& m) {
    const Annotations& t = annotations();
    rt::def_class(m, "TriangleAssembly", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        // `triangles` is the only positional parameter; `material` and
        // `skip_duplicate_vertices_check` are keyword-only, with defaults None and False.
        c.method("__init__",
                 {rt::arg("triangles").annot(sub(m.get("List"), m.get("Triangle"))),
                  rt::kwonly("material", py::none()).annot(m.get("Material")),
                  rt::kwonly("skip_duplicate_vertices_check", py::bool_(false)).annot(t.bool_), identifier_param()},
                 not_yet)
            .doc("A visual surface built from Triangle objects; the right-hand rule on each triangle's\n"
                 "circumference gives the surface direction.\n\n"
                 ":param triangles: the triangles.\n"
                 ":param material: material of the surface.\n"
                 ":param skip_duplicate_vertices_check: True: duplicate vertices are not filtered when the triangles\n"
                 "    are serialised, which is faster.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        // Shares the typed return annotation with Polygon._triangle_vertices_and_faces through
        // vertices_and_faces(m).
        c.method("_get_vertices_and_faces", {}, not_yet)
            .doc("The vertices and faces of its triangles.")
            .returns(vertices_and_faces(m));
        c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
    });
}

}  // namespace brivet::geometry
