"""Polygons, their ear-clipping triangulation and section properties, triangles
and triangle assemblies."""
import gc
import itertools
import math
import random
import sys
import weakref

import numpy as np
import pytest
import trimesh

import brivet.geometry as g
from brivet.geometry import (Line, Material, Point, Polygon, Triangle, TriangleAssembly, get_vertices_faces,
                             point_is_on_bounded_line)
from glb_reader import load_scene


def P(x, y, z=0.0):
    return Point(x, y, z)


def corners(triangles):
    return [tuple((p.x, p.y) for p in t.profile) for t in triangles]


# ------------------------------------------------------------------ a plain transcription of the ear search
# The ear search written out step by step on the module's own Point, Line and
# point_is_on_bounded_line; the kit's search must give exactly its triangles and errors.

def _clockwise(closed):
    if not closed[0] == closed[-1]:
        raise ValueError("Startpoint is not equal to endpoint")
    for p in closed:
        if not math.isclose(p.z, 0):
            raise ValueError("Points should line in x,y-plane")
    total = 0
    for a, b in zip(closed, closed[1:]):
        total += (b.x - a.x) * (b.y + a.y)
    return total >= 0


def _in_triangle(p1, p2, p3, p):
    d = (p2.y - p3.y) * (p1.x - p3.x) + (p3.x - p2.x) * (p1.y - p3.y) + 1e-7
    alpha = ((p2.y - p3.y) * (p.x - p3.x) + (p3.x - p2.x) * (p.y - p3.y)) / d
    beta = ((p3.y - p1.y) * (p.x - p3.x) + (p1.x - p3.x) * (p.y - p3.y)) / d
    gamma = 1 - alpha - beta
    return all(0 < v < 1 for v in (alpha, beta, gamma))


def _on_triangle(p1, p2, p3, p):
    return any(point_is_on_bounded_line(p, Line(a, b)) for a, b in ((p1, p2), (p2, p3), (p3, p1)))


def _get_ear(c):
    if _clockwise(c + [c[0]]):
        raise ValueError("Circumference should be counter clockwise")
    n = len(c)
    if n == 3:
        return (c[0], c[1], c[2]), []
    for i in range(n):
        p1, p2, p3 = c[i - 1], c[i], c[(i + 1) % n]
        if (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x) < 0:
            continue
        blocked = [p for p in c if p != p1 and p != p2 and p != p3
                   and (_in_triangle(p1, p2, p3, p) or _on_triangle(p1, p2, p3, p))]
        if not blocked:
            return (p1, p2, p3), c[:i] + c[i + 1:]
    raise ValueError("No ear found, unexpected error")


def reference_triangulation(points):
    outline = list(reversed(points)) if _clockwise(points + [points[0]]) else list(points)
    ears = []
    while len(outline) >= 3:
        if _clockwise(outline + [outline[0]]):
            raise ValueError("Circumference should be counter clockwise")
        ear, outline = _get_ear(outline)
        ears.append(tuple((p.x, p.y) for p in ear))
    return ears


def star(rng, n, centre=(0.0, 0.0), scale=1.0):
    """A random star-shaped (hence simple) polygon, counter-clockwise."""
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    radii = [rng.uniform(0.3, 1.0) * scale for _ in range(n)]
    return [(centre[0] + r * math.cos(a), centre[1] + r * math.sin(a)) for a, r in zip(angles, radii)]


def with_points_on_edges(rng, points):
    """Extra points on some edges: straight vertices and points on the lines of other ears."""
    out = []
    for i, p in enumerate(points):
        out.append(p)
        if rng.random() < 0.5:
            q = points[(i + 1) % len(points)]
            t = rng.choice([0.25, 0.5, 0.75])
            out.append((p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t))
    return out


def shoelace(points):
    return abs(sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(points, points[1:] + points[:1]))) / 2


# ------------------------------------------------------------------ triangulation

SQUARE_CCW = [(0, 0), (1, 0), (1, 1), (0, 1)]
SQUARE_CW = [(0, 0), (0, 1), (1, 1), (1, 0)]


@pytest.mark.parametrize("points, expected", [
    (SQUARE_CCW, [((0, 1), (0, 0), (1, 0)), ((1, 0), (1, 1), (0, 1))]),
    (SQUARE_CW, [((0, 0), (1, 0), (1, 1)), ((1, 1), (0, 1), (0, 0))]),
    # vertex 0 is convex but (1, 1) lies on the closing edge of its triangle
    ([(0, 0), (2, 0), (1, 1), (2, 2), (0, 2)],
     [((0, 0), (2, 0), (1, 1)), ((0, 2), (0, 0), (1, 1)), ((1, 1), (2, 2), (0, 2))]),
    # a straight vertex is an ear like a convex one
    ([(1, 0), (2, 0), (2, 2), (0, 2), (0, 0)],
     [((0, 0), (1, 0), (2, 0)), ((0, 0), (2, 0), (2, 2)), ((2, 2), (0, 2), (0, 0))]),
    ([(0, 0), (0, 1), (1, 0)], [((1, 0), (0, 1), (0, 0))]),
])
def test_golden_triangulations(points, expected):
    polygon = Polygon([P(x, y) for x, y in points])
    triangles = polygon._triangles()
    assert corners(triangles) == expected
    assert all(p in polygon.points for t in triangles for p in t.profile)  # the polygon's own points
    assert all(any(p is q for q in polygon.points) for t in triangles for p in t.profile)


@pytest.mark.parametrize("points, orientation, vertices, faces", [
    (SQUARE_CCW, False, [[0, 1, 0], [0, 0, 0], [1, 0, 0], [1, 1, 0]], [[0, 1, 2], [2, 3, 0]]),
    (SQUARE_CCW, True, [[0, 1, 0], [0, 0, 0], [1, 0, 0], [1, 1, 0]], [[2, 1, 0], [0, 3, 2]]),
    (SQUARE_CW, False, [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], [[0, 1, 2], [2, 3, 0]]),
    (SQUARE_CW, True, [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], [[0, 1, 2], [2, 3, 0]]),
])
def test_mesh_of_a_square(points, orientation, vertices, faces):
    polygon = Polygon([P(x, y) for x, y in points], surface_orientation=orientation)
    got_vertices, got_faces = polygon._triangle_vertices_and_faces()
    assert got_vertices == vertices and got_faces == faces
    assert all(type(c) is float for row in got_vertices for c in row)
    mesh = polygon._to_trimesh()
    assert isinstance(mesh, trimesh.Trimesh)
    assert mesh.vertices.tolist() == vertices and mesh.faces.tolist() == faces
    unshared = Polygon([P(x, y) for x, y in points], skip_duplicate_vertices_check=True)._triangle_vertices_and_faces()
    assert len(unshared[0]) == 6 and unshared[1] == [[0, 1, 2], [3, 4, 5]]


def test_random_polygons_match_the_plain_ear_search():
    rng = random.Random(7)
    for trial in range(60):
        n = rng.choice([8, 11, 17, 30, 45])
        kind = trial % 4
        if kind == 0:
            points = star(rng, n)
        elif kind == 1:
            points = star(rng, n, centre=(155000.0, 463000.0), scale=10.0)  # large coordinates
        elif kind == 2:
            points = with_points_on_edges(rng, star(rng, n))
        else:
            points = [(round(x * 4) / 4, round(y * 4) / 4) for x, y in star(rng, n, scale=8.0)]  # many collinear
        if trial % 3 == 0:
            points.reverse()
        try:
            polygon = Polygon([P(x, y) for x, y in points])
        except ValueError:
            continue  # rounding to the grid can make a polygon invalid
        if trial % 5 == 4:
            # a point repeated after construction: the search must skip it as the plain one does
            polygon.points.insert(len(points) // 2, P(polygon.points[1].x, polygon.points[1].y))
        try:
            expected = reference_triangulation(list(polygon.points))
        except (ValueError, ZeroDivisionError) as error:
            with pytest.raises(type(error), match=f"^{error}$"):
                polygon._triangles()
            continue
        assert corners(polygon._triangles()) == expected, (trial, points)


def test_triangle_areas_sum_to_the_enclosed_area():
    rng = random.Random(3)
    for n in (3, 5, 12, 40, 200, 1000):
        points = star(rng, n)
        polygon = Polygon([P(x, y) for x, y in points])
        triangles = polygon._triangles()
        assert len(triangles) == n - 2
        assert sum(t.area() for t in triangles) == pytest.approx(shoelace(points), rel=1e-9)
        assert polygon.cross_sectional_area == pytest.approx(shoelace(points), rel=1e-9)
        vertices, faces = polygon._triangle_vertices_and_faces()
        assert len(vertices) == n and len(faces) == n - 2
        # every face faces +z
        v = np.array(vertices)
        normals = np.cross(v[[f[1] for f in faces]] - v[[f[0] for f in faces]],
                           v[[f[2] for f in faces]] - v[[f[0] for f in faces]])
        assert (normals[:, 2] >= 0).all()


def test_triangulation_reads_the_current_points():
    polygon = Polygon([P(x, y) for x, y in SQUARE_CCW])
    polygon.points = polygon.points[:3]
    assert len(polygon._triangles()) == 1
    polygon.points = [P(0, 0), P(1, 0)]
    assert polygon._triangles() == [] and polygon.cross_sectional_area == 0
    with pytest.raises(ZeroDivisionError):
        polygon.centroid
    polygon.points = []
    with pytest.raises(IndexError):
        polygon._triangles()


# ------------------------------------------------------------------ the tests of the ear search

@pytest.mark.parametrize("p1, p2, p3, convex", [
    ((0, 0), (1, 0), (1, 1), True),
    ((0, 0), (1, 0), (2, 0), True),
    ((0, 0), (1, 0), (1, -1), False),
])
def test_convex_angle(p1, p2, p3, convex):
    assert Polygon._convex_angle_when_ccw(P(*p1), P(*p2), P(*p3)) is convex


@pytest.mark.parametrize("p, inside, on", [
    ((0.25, 0.25), True, False),
    ((0.5, 0.0), True, True),  # edge p1-p2 counts as inside (the fixed addend)
    ((0.0, 0.5), False, True),
    ((0.5, 0.5), False, True),
    ((0.0, 0.0), False, True),
    ((1.0, 0.0), False, True),
    ((0.0, 1.0), False, True),
    ((2.0, 2.0), False, False),
])
def test_inside_and_on_edge_tests(p, inside, on):
    corners_ = (P(0, 0), P(1, 0), P(0, 1))
    assert Polygon._in_triangle(*corners_, P(*p)) is inside
    assert Polygon._on_triangle(*corners_, P(*p)) is on


def test_test_errors():
    with pytest.raises(ZeroDivisionError):  # the denominator is exactly zero
        Polygon._in_triangle(P(0, 0), P(1e-7, 0), P(0, -1), P(5, 5))
    with pytest.raises(ValueError, match="may not coincide"):
        Polygon._on_triangle(P(0, 0), P(0, 0), P(1, 1), P(5, 5))


def test_get_ear():
    polygon = Polygon([P(x, y) for x, y in SQUARE_CCW])
    outline = list(polygon.points)
    ear, rest = polygon._get_ear(outline)
    assert outline == polygon.points and rest is not outline
    assert [(p.x, p.y) for p in ear.profile] == [(0, 1), (0, 0), (1, 0)] and rest == outline[1:]
    ear, rest = polygon._get_ear(outline[:3])
    assert rest == [] and ear.profile == outline[:3]
    with pytest.raises(ValueError, match="^Circumference should be counter clockwise$"):
        polygon._get_ear(outline[::-1])
    with pytest.raises(ValueError, match="^Circumference should be counter clockwise$"):
        polygon._get_ear(outline[:2])


# ------------------------------------------------------------------ construction and orientation

@pytest.mark.parametrize("points, error, message", [
    ([], IndexError, "list index out of range"),
    ([(0, 0)], ValueError, "Start and end point may not coincide"),
    ([(0, 0), (1, 0)], ValueError, "All points of the polygon are collinear."),
    ([(0, 0), (1, 0), (2, 0)], ValueError, "All points of the polygon are collinear."),
    ([(0, 0), (1, 1), (1, 0), (0, 1)], ValueError,
     "Constructed polygon has self-intersecting lines, which is not supported."),
    ([(0, 0), (4, 0), (4, 2), (2, 0), (0, 2)], ValueError,
     "Constructed polygon has self-intersecting lines, which is not supported."),
    ([(0, 0), (1, 0), (1, 1), (0, 0)], ValueError, "Duplicate points are not supported ({0})"),
    # duplicates come first, and name the first point that has a partner
    ([(5, 5), (1, 0), (5, 5), (0, 1), (1, 1)], ValueError, "Duplicate points are not supported ({0})"),
])
def test_validation_messages(points, error, message):
    pts = [P(x, y) for x, y in points]
    with pytest.raises(error) as raised:
        Polygon(pts)
    assert str(raised.value) == message.format(*(repr(p) for p in pts[:1]))


def test_points_off_the_plane():
    polygon = Polygon([P(0, 0, 1), P(1, 0, 0), P(0, 1, 0)])  # built without error
    assert Polygon([P(0, 0, 0), P(0, 0, 1), P(1, 0, 0)])  # points differing in z only are no duplicates
    for read in (lambda: polygon.has_clockwise_circumference(), lambda: polygon.cross_sectional_area,
                 lambda: polygon.centroid, lambda: polygon.moment_of_inertia, lambda: polygon._to_trimesh(),
                 lambda: polygon.extrude(Line((0, 0, 0), (0, 0, 1)))):
        with pytest.raises(ValueError, match="^Points should line in x,y-plane$"):
            read()


def test_orientation():
    assert Polygon([P(x, y) for x, y in SQUARE_CW]).has_clockwise_circumference() is True
    assert Polygon([P(x, y) for x, y in SQUARE_CCW]).has_clockwise_circumference() is False
    assert g.circumference_is_clockwise([P(0, 0), P(1, 0), P(0, 0)]) is True  # no enclosed area
    with pytest.raises(ValueError, match="^Startpoint is not equal to endpoint$"):
        g.circumference_is_clockwise([P(0, 0, 5), P(1, 0), P(1, 1)])
    with pytest.raises(ValueError, match="^Points should line in x,y-plane$"):
        g.circumference_is_clockwise([P(0, 0), P(1, 0, 1e-300), P(0, 0)])
    with pytest.raises(IndexError):
        g.circumference_is_clockwise([])


def test_construction_keeps_its_arguments():
    points = [P(x, y) for x, y in SQUARE_CW]
    polygon = Polygon(points, surface_orientation=1, skip_duplicate_vertices_check="yes", identifier="p")
    assert polygon.points == points and polygon.points is not points and polygon.points[0] is points[0]
    assert polygon._surface_orientation == 1 and polygon._skip_duplicate_vertices_check == "yes"
    assert polygon._identifier == "p" and polygon._transformation.tolist() == np.eye(4).tolist()
    other = Polygon(points)
    assert polygon.material.name == "default-material" and polygon.material is not other.material
    red = Material("red")
    assert Polygon(points, material=red).material is red


# ------------------------------------------------------------------ section properties

def test_area_and_centroid_do_not_depend_on_orientation():
    for points in (SQUARE_CW, SQUARE_CCW):
        polygon = Polygon([P(x, y) for x, y in points])
        assert polygon.cross_sectional_area == 1.0 and polygon.centroid == (0.5, 0.5)


L_SHAPE = [(0, 0), (4, 0), (4, 1), (1, 1), (1, 3), (0, 3)]


@pytest.mark.parametrize("points, area, centroid, moments", [
    ([(1, 1), (5, 1), (5, 3), (1, 3)], 8.0, (3.0, 2.0), (4 * 2 ** 3 / 12, 2 * 4 ** 3 / 12)),
    (L_SHAPE, 6.0, (1.5, 1.0), (4.0, 8.5)),
    ([(0, 0), (4, 0), (0, 3)], 6.0, (4 / 3, 1.0), (3.0, 16 / 3)),
])
def test_section_properties_against_closed_forms(points, area, centroid, moments):
    # every start point and both orientations give the same centroidal second moments
    for k in range(len(points)):
        for ordered in (points[k:] + points[:k], (points[k:] + points[:k])[::-1]):
            polygon = Polygon([P(x, y) for x, y in ordered])
            assert polygon.cross_sectional_area == pytest.approx(area, rel=1e-12)
            assert polygon.centroid == pytest.approx(centroid, rel=1e-12)
            assert polygon.moment_of_inertia == pytest.approx(moments, rel=1e-12)


def test_triangle_moments_do_not_depend_on_vertex_order():
    for order in itertools.permutations([(0, 0), (4, 0), (0, 3)]):
        triangle = Triangle(*(P(x, y) for x, y in order))
        assert triangle.moment_of_inertia == (3.0, 16 / 3)
        assert triangle.area() == 6.0 and triangle.centroid == pytest.approx((4 / 3, 1.0, 0.0))
    rotated = Triangle(P(0, 0), P(1, 1), P(1, 0))
    assert rotated.moment_of_inertia == pytest.approx((1 / 36, 1 / 36))


def test_subclass_sums_its_own_triangles():
    class Halved(Polygon):
        def _triangles(self):
            return super()._triangles()[:1]

    class Same(Polygon):
        pass

    halved = Halved([P(x, y) for x, y in SQUARE_CCW])
    assert halved.cross_sectional_area == 0.5 and halved.centroid == pytest.approx((1 / 3, 1 / 3))
    same, plain = Same([P(x, y) for x, y in L_SHAPE]), Polygon([P(x, y) for x, y in L_SHAPE])
    assert same.moment_of_inertia == plain.moment_of_inertia and same.centroid == plain.centroid
    assert same._triangle_vertices_and_faces() == plain._triangle_vertices_and_faces()
    assert same._to_trimesh().faces.tolist() == plain._to_trimesh().faces.tolist()


# ------------------------------------------------------------------ triangles

def test_triangle():
    a, b, c = P(0, 0), P(1, 0), P(0, 1)
    triangle = Triangle(a, b, c)
    assert triangle.profile[0] is a and triangle.vertices == [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]]
    assert repr(triangle) == f"<Triangle ({a!r}, {b!r}, {c!r})>" == str(triangle)
    assert Triangle(P(0, 0, 0), P(1, 0, 0), P(0, 0, 1)).area() == 0.5  # the area in space
    assert Triangle(P(0, 0, 0), P(1, 0, 0), P(0, 0, 1)).centroid == pytest.approx((1 / 3, 0, 1 / 3))
    collinear = Triangle(P(0, 0), P(1, 1), P(2, 2))
    assert collinear.area() == 0.0 and collinear.centroid == (1.0, 1.0, 0.0) and collinear.moment_of_inertia == (0, 0)
    triangle.profile.append(a)
    with pytest.raises(ValueError, match="too many values to unpack"):
        repr(triangle)
    with pytest.raises(AttributeError):
        Triangle((0, 0, 0), (1, 0, 0), (0, 1, 0))


# ------------------------------------------------------------------ triangle assemblies

A, B, C, D = P(0, 0), P(1, 0), P(0, 1), P(1, 1)


@pytest.mark.parametrize("triangles, skip, vertices, faces", [
    ([], False, [], []),
    ([(A, B, C), (C, B, D)], False, [A, B, C, D], [[0, 1, 2], [2, 1, 3]]),
    ([(A, B, C), (C, B, D)], True, [A, B, C, C, B, D], [[0, 1, 2], [3, 4, 5]]),
    ([(A, C, B)], False, [A, C, B], [[0, 1, 2]]),  # the winding follows the point order
    ([(A, A, A)], False, [A, A, A], [[0, 1, 2]]),  # a triangle's points are not compared with each other
    # a stored vertex equal to the first point is not compared with the others
    ([(A, B, C), (P(0, 0), P(0, 0), P(0, 0))], False, [A, B, C, A, A], [[0, 1, 2], [0, 3, 4]]),
])
def test_vertex_merging(triangles, skip, vertices, faces):
    assembly = TriangleAssembly([Triangle(*t) for t in triangles], skip_duplicate_vertices_check=skip)
    got_vertices, got_faces = assembly._get_vertices_and_faces()
    assert got_vertices == [[p.x, p.y, p.z] for p in vertices] and got_faces == faces
    mesh = assembly._to_trimesh()
    assert mesh.vertices.shape == (len(vertices), 3) and mesh.faces.tolist() == faces
    assert len(mesh.visual.uv) == len(vertices)
    assert g.get_vertices_faces([Triangle(*t) for t in triangles])[1] == (faces if not skip else
                                                                          [[0, 1, 2], [2, 1, 3]])


def test_merging_within_tolerance_keeps_the_stored_point_and_the_last_match():
    near = P(1e-12, 0)
    assembly = TriangleAssembly([Triangle(A, B, C), Triangle(near, D, B)])
    vertices, faces = assembly._get_vertices_and_faces()
    assert vertices == [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [1.0, 1.0, 0.0]]
    assert faces == [[0, 1, 2], [0, 3, 1]]
    # two stored vertices equal to a point: the later one wins
    twice = TriangleAssembly([Triangle(A, A, B), Triangle(C, D, P(0, 0))], skip_duplicate_vertices_check=False)
    assert twice._get_vertices_and_faces()[1] == [[0, 1, 2], [3, 4, 1]]


def test_assembly_of_points_with_their_own_equality():
    class Loose(Point):
        def __eq__(self, other):
            return abs(self.x - other.x) < 0.5 and abs(self.y - other.y) < 0.5

    triangles = [Triangle(Loose(0, 0), Loose(1, 0), Loose(0, 1)), Triangle(Loose(0.2, 0), Loose(1, 1), Loose(1, 0.2))]
    vertices, faces = TriangleAssembly(triangles)._get_vertices_and_faces()
    assert faces == [[0, 1, 2], [0, 3, 1]] and len(vertices) == 4


def test_assembly_construction_and_errors():
    red = Material("red")
    assembly = TriangleAssembly([], material=red, identifier="t")
    assert assembly.material is red and assembly._identifier == "t"
    assert TriangleAssembly([]).material.name == "default-material"
    assert TriangleAssembly([]).material is not TriangleAssembly([]).material
    with pytest.raises(TypeError):
        TriangleAssembly(iter([Triangle(A, B, C)]))._get_vertices_and_faces()
    broken = Triangle(A, B, C)
    broken.profile.pop()
    with pytest.raises(ValueError, match="not enough values to unpack"):
        TriangleAssembly([broken])._get_vertices_and_faces()


def test_assembly_cycle_is_collected():
    triangles = [Triangle(A, B, C)]
    assembly = TriangleAssembly(triangles)
    triangles.append(assembly)
    ref = weakref.ref(assembly)
    del assembly, triangles
    gc.collect()
    assert ref() is None


# ------------------------------------------------------------------ module functions and export

def test_add_point():
    a, b = P(0, 0), P(1, 0)
    unique = [a, b]
    assert g.add_point(unique, P(1, 0)) == ([a, b], 1)
    new, index = g.add_point(unique, P(2, 0))
    assert index == 2 and new[:2] == [a, b] and unique == [a, b] and new is not unique
    assert g.add_point([], a) == ([a], 0)


def test_polygon_in_a_glb_scene():
    polygon = Polygon([P(x, y) for x, y in L_SHAPE], material=Material("steel"), identifier="plate")
    polygon.translate((0, 0, 2))
    scene = load_scene(g._GLTF.to_gltf(polygon).getvalue_binary())
    (mesh,) = scene.geometry.values()
    assert len(mesh.vertices) == 6 and len(mesh.faces) == 4
    assert scene.bounds.tolist() == [[0, 0, 2], [4, 3, 2]]


class _Sized:
    """Triangles that report a length of their own and hold none."""

    def __init__(self, length):
        self.length = length

    def __len__(self):
        return self.length

    def __iter__(self):
        return iter(())


@pytest.mark.parametrize("length, error", [
    (sys.maxsize, OverflowError),  # three slots per triangle: no index
    (sys.maxsize // 3, MemoryError),  # an index, but far more slots than memory holds
])
def test_a_triangle_count_too_large_for_its_slots(length, error):
    with pytest.raises(error):
        get_vertices_faces(_Sized(length))
    with pytest.raises(error):
        TriangleAssembly(_Sized(length))._to_trimesh()
    assert get_vertices_faces(_Sized(5)) == ([], [])
