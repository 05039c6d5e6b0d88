from brivet import geometry as g

P = g.Point


def _square():
    return [P(0, 0), P(1, 0), P(1, 1), P(0, 1)]


def _polygon():
    return g.Polygon(_square())


def _triangle():
    return g.Triangle(P(0, 0), P(1, 0), P(0, 1))


def _with_points(v):
    polygon = _polygon()
    polygon.points = v
    return polygon


def _triangle_with(attribute, v):
    triangle = _triangle()
    setattr(triangle, attribute, v)
    return triangle


ROWS = [
    ("Polygon(points)", lambda v: g.Polygon(v)),
    ("Polygon(points item)", lambda v: g.Polygon([P(0, 0), v, P(0, 1)])),
    ("Polygon(material)", lambda v: g.Polygon(_square(), material=v)._to_trimesh()),
    ("Polygon(surface_orientation)", lambda v: g.Polygon(_square(), surface_orientation=v)._to_trimesh()),
    ("Polygon(skip_duplicate_vertices_check)",
     lambda v: g.Polygon(_square(), skip_duplicate_vertices_check=v)._triangle_vertices_and_faces()),
    ("Polygon.points", lambda v: _with_points(v)._triangles()),
    ("Polygon.points: area", lambda v: _with_points(v).cross_sectional_area),
    ("Polygon.points: moments", lambda v: _with_points(v).moment_of_inertia),
    ("Polygon.points: mesh", lambda v: _with_points(v)._to_trimesh()),
    ("Polygon.points: centroid", lambda v: _with_points(v).centroid),
    ("Polygon.points: triangulation", lambda v: _with_points(v)._triangulate_by_earclipping()),
    ("Polygon.points: orientation", lambda v: _with_points(v).has_clockwise_circumference()),
    ("Polygon.points: duplicates", lambda v: _with_points(v)._check_duplicate_points()),
    ("Polygon.points: export", lambda v: g._GLTF.to_gltf(_with_points(v))),
    ("Polygon.points item", lambda v: _with_points([P(0, 0), v, P(0, 1)])._triangle_vertices_and_faces()),
    ("Polygon.points item: centroid", lambda v: _with_points([P(0, 0), v, P(1, 1), P(0, 1)]).centroid),
    ("Polygon.extrude(line)", lambda v: g.Polygon(_square()[::-1]).extrude(v)),
    ("Polygon.extrude(profile_rotation)",
     lambda v: g.Polygon(_square()[::-1]).extrude(g.Line((0, 0, 0), (0, 0, 1)), profile_rotation=v)),
    ("Polygon._is_simple(points)", lambda v: g.Polygon._is_simple(v)),
    ("Polygon._in_triangle(p)", lambda v: g.Polygon._in_triangle(P(0, 0), P(1, 0), P(0, 1), v)),
    ("Polygon._on_triangle(p)", lambda v: g.Polygon._on_triangle(P(0, 0), P(1, 0), P(0, 1), v)),
    ("Polygon._convex_angle_when_ccw(p2)", lambda v: g.Polygon._convex_angle_when_ccw(P(0, 0), v, P(0, 1))),
    ("Polygon._is_simple(points item)", lambda v: g.Polygon._is_simple([P(0, 0), v, P(1, 1), P(0, 1)])),
    ("Polygon._get_ear(circumference)", lambda v: _polygon()._get_ear(v)),
    ("Polygon._get_ear(circumference item)", lambda v: _polygon()._get_ear([P(0, 0), v, P(1, 1), P(0, 1)])),
    ("Triangle(point1)", lambda v: g.Triangle(v, P(1, 0), P(0, 1))),
    ("Triangle.profile", lambda v: _triangle_with("profile", v).area()),
    ("Triangle.profile: text", lambda v: repr(_triangle_with("profile", v))),
    ("Triangle.vertices: centroid", lambda v: _triangle_with("vertices", v).centroid),
    ("Triangle.vertices: moments", lambda v: _triangle_with("vertices", v).moment_of_inertia),
    ("TriangleAssembly(triangles)", lambda v: g.TriangleAssembly(v)._to_trimesh()),
    ("TriangleAssembly(triangles item)", lambda v: g.TriangleAssembly([_triangle(), v])._get_vertices_and_faces()),
    ("TriangleAssembly(material)", lambda v: g.TriangleAssembly([_triangle()], material=v)._to_trimesh()),
    ("TriangleAssembly(skip_duplicate_vertices_check)",
     lambda v: g.TriangleAssembly([_triangle()], skip_duplicate_vertices_check=v)._to_trimesh()),
    ("circumference_is_clockwise(circumference)", lambda v: g.circumference_is_clockwise(v)),
    ("circumference_is_clockwise(circumference item)",
     lambda v: g.circumference_is_clockwise([P(0, 0), v, P(1, 1), P(0, 0)])),
    ("add_point(unique_points)", lambda v: g.add_point(v, P(0, 0))),
    ("add_point(unique_points item)", lambda v: g.add_point([P(0, 0), v], P(1, 1))),
    ("add_point(point)", lambda v: g.add_point([P(0, 0)], v)),
    ("get_vertices_faces(triangles)", lambda v: g.get_vertices_faces(v)),
]
