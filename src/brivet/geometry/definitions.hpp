// The definitions of brivet.geometry, one function per group, named in the
// order in which the module load makes them (module.cpp calls them in this
// order). Each group lives in the source file named beside it.
#pragma once

#include "brivet/runtime.hpp"

namespace brivet::geometry {

namespace rt = brivet::rt;

void define_vector(rt::Module& m);                  // Vector                              vector.cpp
void define_gltf(rt::Module& m);                    // _GLTF                               gltf.cpp
void define_material(rt::Module& m);                // Material                            material.cpp
void define_transformable(rt::Module& m);           // TransformableObject, Group          objects.cpp
void define_point(rt::Module& m);                   // Point                               point.cpp
void define_line(rt::Module& m);                    // Line                                line.cpp
void define_line_functions(rt::Module& m);          // calculate_intersection_... etc.     line_functions.cpp
void define_revolves(rt::Module& m);                // Revolve, LineRevolve                revolves.cpp
void define_arc(rt::Module& m);                     // Arc                                 arcs.cpp
void define_arc_revolve(rt::Module& m);             // ArcRevolve                          revolves.cpp
void define_triangle(rt::Module& m);                // Triangle                            triangles.cpp
void define_cartesian_axes(rt::Module& m);          // CartesianAxes                       extrusions.cpp
void define_rd_wgs_converter(rt::Module& m);        // RDWGSConverter                      geo.cpp
void define_coordinate_conversions(rt::Module& m);  // spherical_to_cartesian ...          geo.cpp
void define_extrusions(rt::Module& m);              // Extrusion ... SquareBeam            extrusions.cpp
void define_plane_functions(rt::Module& m);         // points_are_coplanar ...             line_functions.cpp
void define_transform_functions(rt::Module& m);     // translation_matrix ... mirror_object  transforms.cpp
void define_cone_formulas(rt::Module& m);           // volume_cone ...                     solids.cpp
void define_mesh_functions(rt::Module& m);          // circumference_is_clockwise ...      triangles.cpp
void define_find_overlap(rt::Module& m);            // find_overlap                        overlap.cpp
void define_patterns(rt::Module& m);                // Pattern, LinearPattern, BidirectionalPattern  patterns.cpp
void define_polygon(rt::Module& m);                 // Polygon                             polygons.cpp
void define_polyline(rt::Module& m);                // Polyline                            polyline.cpp
void define_solids(rt::Module& m);                  // Cone, Sphere, Torus                 solids.cpp
void define_triangle_assembly(rt::Module& m);       // TriangleAssembly                    triangles.cpp
void define_current_next(rt::Module& m);            // _current_next                       line_functions.cpp
void define_geo_shapes(rt::Module& m);              // GeoPoint, GeoPolyline, GeoPolygon   geo.cpp
void define_meshes(rt::Module& m);                  // _Mesh ... _parse_obj_material_library  meshes.cpp

}  // namespace brivet::geometry
