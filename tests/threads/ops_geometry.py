import io

import brivet.geometry as g
from glb_reader import normalised

MODULES = [g]

P = g.Point

OBJ_TEXT = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\ng side\nf 1 2 3\n"


def _square():
    return [P(0, 0), P(1, 0), P(1, 1), P(0, 1)]


def _vectors():
    return g.Vector(1.5, -2.0, 0.25), g.Vector(0.5, 4.0, -3.0)


def _vector_arithmetic(state):
    v, w = state
    results = [v + w, v - w, v * 2.5, 3.0 * w, -v, v.cross(w), v.normalize()]
    return ([r.coordinates for r in results], v.dot(w), v.magnitude, w.squared_magnitude, v == w, repr(v), list(w))


def _transforms(_):
    line = g.Line(P(0, 0, 0), P(1, 2, 3)).translate((1, 0, 0)).rotate(0.5, (0, 0, 1), (1, 1, 0))
    line.mirror((0, 0, 1), (0, 0, 1)).scale((2, 1, 1))
    matrices = [g.translation_matrix((1, 2, 3)), g.rotation_matrix(0.3, (1, 1, 0)), g.scaling_matrix((1, 2, 3)),
                g.reflection_matrix((0, 0, 0), (0, 1, 0))]
    return line.start_point.coordinates.tolist(), line.end_point.coordinates.tolist(), [m.tolist() for m in matrices]


def _lines_and_shapes(_):
    line = g.Line(P(0, 0, 0), P(2, 1, 0))
    polyline = g.Polyline([P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(3, 1, 0)])
    polygon = g.Polygon(_square())
    triangles = polygon._triangles()
    overlap = line.find_overlap(g.Line(P(1, 0.5, 0), P(3, 1.5, 0)))
    return (line.length, line.direction().coordinates, overlap.start_point.coordinates.tolist(),
            [p.coordinates.tolist() for p in polyline.points], polyline.serialize(), polyline.x_max,
            [p.coordinates.tolist() for p in polyline.intersections_with_x_location(0.5)],
            polygon.cross_sectional_area, polygon.centroid, polygon.moment_of_inertia,
            polygon._triangle_vertices_and_faces(), g.get_vertices_faces(triangles),
            g.circumference_is_clockwise(_square() + [P(0, 0)]))


def _point_lists(_):
    square = _square()
    ear, rest = g.Polygon(square)._get_ear(square)
    profile = _square()[::-1]
    profile.append(profile[0])
    extrusion = g.Extrusion(profile, g.Line(P(0, 0, 0), P(0, 0, 1)))
    start, sides, end = extrusion._create_visualisation_elements()
    return ([p.coordinates.tolist() for p in ear.profile], [p.coordinates.tolist() for p in rest],
            g.Polygon._is_simple(square), start.centroid, end.moment_of_inertia, sides._get_vertices_and_faces())


def _arcs(_):
    arc = g.Arc(P(0, 0), P(1, 0), P(0, 1))
    long_arc = g.Arc(P(0, 0), P(1, 0), P(0, 1), short_arc=False)
    return arc.length, long_arc.angle, [p.coordinates.tolist() for p in arc.discretize(7)]


def _extrusion(_):
    profile = _square()[::-1]
    profile.append(profile[0])
    scene = g.Extrusion(profile, g.Line((0, 0, 0), (0, 0, 2)))._to_trimesh()
    return [(part.vertices.tolist(), part.faces.tolist()) for part in scene.geometry.values()]


def _obj_import(_):
    mesh = g._Mesh.from_obj(io.StringIO(OBJ_TEXT))
    assembly = g._MeshAssembly.from_obj(io.StringIO(OBJ_TEXT))
    return mesh._vertices, mesh._faces, [child._faces for child in assembly.children]


def _scene():
    polygon = g.Polygon(_square(), identifier="floor")
    group = g.Group([g.Line(P(0, 0, 0), P(1, 0, 0)), polygon, g.Group([polygon], identifier="inner")])
    return g.LinearPattern(group, [1, 0, 0], 3, 2.0, identifier="row")


def _glb_export(state):
    return normalised(g._GLTF.to_gltf(state, g.Line(P(0, 0, 1), P(0, 1, 1))).getvalue_binary())


def _duplicate(state):
    copy = state.duplicate()
    return type(copy).__name__, len(copy.children), [type(child).__name__ for child in copy.children]


OPERATIONS = [
    ("vector arithmetic", _vectors, _vector_arithmetic),
    ("transforms", lambda: None, _transforms),
    ("lines, polylines, polygons and triangulation", lambda: None, _lines_and_shapes),
    ("point lists read into the polygon core", lambda: None, _point_lists),
    ("arcs", lambda: None, _arcs),
    ("extrusion", lambda: None, _extrusion),
    ("OBJ import", lambda: None, _obj_import),
    ("GLB export", _scene, _glb_export),
    ("duplicate", _scene, _duplicate),
]
