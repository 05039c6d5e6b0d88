// brivet.geometry: 3D geometry for geometry views (vectors, points, transformable
// objects, groups, materials, patterns, lines, polylines, arcs, solids,
// polygons, meshes, geographic shapes) and their export as a GLB file.
//
// The load: imports, __all__, loggers and T, then every class and function in
// one fixed order (see definitions.hpp); defaults and annotations are made as
// each definition is created.
#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

namespace {

void load(rt::Module& m) {
    refs().globals = m.ns().ptr();

    m.import("copy");
    m.import("logging");
    m.import("math");
    m.import("uuid");
    m.import("warnings");
    m.from_import("abc", {"abstractmethod", "ABC"});
    m.from_import("itertools", {"tee"});
    m.from_import("typing", {"Iterator", "TextIO", "Dict", "List", "Optional", "Tuple", "TypeVar", "Union", "cast",
                             "Sequence", "Any"});
    m.from_relative("core", {"Color", "ISCLOSE_ATOL", "ISCLOSE_RTOL", "File", "_renamed_argument_deprecation",
                             "_removed_argument_deprecation"});
    // numpy and trimesh are imported with their warnings ignored.
    rt::with_warnings_ignored([&] {
        m.import("numpy", "np");
        m.import("trimesh");
    });

    m.all({"Arc", "ArcExtrusion", "ArcRevolve", "BidirectionalPattern", "CartesianAxes", "CircularExtrusion", "Cone",
           "Extrusion", "GeoPoint", "GeoPolygon", "GeoPolyline", "Group", "Line", "LineRevolve", "LinearPattern",
           "Material", "Pattern", "Point", "Polygon", "Polyline", "RDWGSConverter", "RectangularExtrusion", "Revolve",
           "Sphere", "SquareBeam", "Torus", "TransformableObject", "Triangle", "TriangleAssembly", "Vector"});
    m.set("trimesh_logger", rt::get_logger("trimesh"));
    m.set("logger", rt::call_method(m.get("logging"), "getLogger", {rt::getattr(m.object(), "__package__")}));
    m.set("T", rt::call(m.get("TypeVar"), {py::str("T")}));

    prepare_annotations(m);
    prepare_refs(m);

    define_vector(m);
    define_gltf(m);
    define_material(m);
    define_transformable(m);
    define_point(m);
    define_line(m);
    define_line_functions(m);
    define_revolves(m);
    define_arc(m);
    define_arc_revolve(m);
    define_triangle(m);
    define_cartesian_axes(m);
    define_rd_wgs_converter(m);
    define_coordinate_conversions(m);
    define_extrusions(m);
    define_plane_functions(m);
    define_transform_functions(m);
    define_cone_formulas(m);
    define_mesh_functions(m);
    define_find_overlap(m);
    define_patterns(m);
    define_polygon(m);
    define_polyline(m);
    define_solids(m);
    define_triangle_assembly(m);
    define_current_next(m);
    define_geo_shapes(m);
    define_meshes(m);
}

}  // namespace

}  // namespace brivet::geometry

BRIVET_MODULE(geometry, "brivet.geometry", brivet::geometry::load)
