"""Extrusions along lines and arcs, rectangular extrusions and square beams,
circular extrusions and Cartesian axes: placement, parts, warnings and the
exported geometry."""
import inspect
import logging
import math

import numpy as np
import pytest

import brivet.geometry as g
from brivet.core import Color
from brivet.geometry import (ArcExtrusion, CartesianAxes, CircularExtrusion, Extrusion, Line, Material, Point, Polygon,
                             RectangularExtrusion, SquareBeam)
from glb_reader import load_scene, read_glb

P = Point
SQUARE = [(1, 1), (1, 2), (2, 2), (2, 1), (1, 1)]  # clockwise, closed
CENTRED = [(-0.5, -0.5), (-0.5, 0.5), (0.5, 0.5), (0.5, -0.5), (-0.5, -0.5)]


def profile(points):
    return [P(x, y) for x, y in points]


def exported(*objects):
    return load_scene(g._GLTF.to_gltf(*objects).getvalue_binary())


def warnings_of(caplog):
    return [r.getMessage() for r in caplog.records if r.name == "brivet"]


def local_axes(matrix):
    """Where the placement takes local x, y and z (directions) and the origin."""
    m = np.asarray(matrix)
    return m[:3, 0], m[:3, 1], m[:3, 2], m[:3, 3]


# ------------------------------------------------------------------ placement

@pytest.mark.parametrize("end, x, y, z", [
    ((0, 0, 1), (1, 0, 0), (0, 1, 0), (0, 0, 1)),
    ((0, 0, -1), (-1, 0, 0), (0, 1, 0), (0, 0, -1)),
    ((1, 0, 0), (0, 0, -1), (0, 1, 0), (1, 0, 0)),
    ((-1, 0, 0), (0, 0, 1), (0, 1, 0), (-1, 0, 0)),
    ((0, 1, 0), (1, 0, 0), (0, 0, -1), (0, 1, 0)),
    ((0, -1, 0), (1, 0, 0), (0, 0, 1), (0, -1, 0)),
])
def test_placement_along_each_axis(end, x, y, z):
    start = np.array([3.0, -2.0, 5.0])
    line = Line(tuple(start), tuple(start + end))
    local_x, local_y, local_z, origin = local_axes(Extrusion(profile(CENTRED), line).transformation)
    assert local_x == pytest.approx(x, abs=1e-12) and local_y == pytest.approx(y, abs=1e-12)
    assert local_z == pytest.approx(z, abs=1e-12) and origin.tolist() == start.tolist()


def test_placement_of_a_sloping_line_and_of_a_turned_profile():
    d = np.array([1.0, 2.0, 2.0])
    _, _, local_z, _ = local_axes(Extrusion(profile(CENTRED), Line((0, 0, 0), tuple(d))).transformation)
    assert local_z == pytest.approx(d / 3)
    turned = Extrusion(profile(CENTRED), Line((1, 1, 1), (1, 1, 2)), 90)
    assert turned._profile_rotation == 90.0 and type(turned._profile_rotation) is float
    assert (turned.transformation @ [1, 0, 0, 1])[:3] == pytest.approx([1, 2, 1])  # (1, 0) turns to (0, 1)


def test_extrusion_along_z():
    line = Line((4, 1, 0), (4, 1, 1))
    extrusion = Extrusion(profile(SQUARE), line)
    assert extrusion.transformation.tolist() == [[1, 0, 0, 4], [0, 1, 0, 1], [0, 0, 1, 0], [0, 0, 0, 1]]
    start, sides, end = extrusion._children
    assert isinstance(start, Polygon) and isinstance(end, Polygon) and isinstance(sides, g.TriangleAssembly)
    assert len(start.points) == len(end.points) == 4 and len(sides._triangles) == 8
    assert [(p.x, p.y) for p in start.points] == [(2, 1), (2, 2), (1, 2), (1, 1)]
    assert end._transformation[:3, 3].tolist() == [0, 0, 1] and start._transformation.tolist() == np.eye(4).tolist()
    assert exported(extrusion).bounds.tolist() == [[5, 2, 0], [6, 3, 1]]
    centred = Extrusion(profile(CENTRED), Line((2, 2, 0), (2, 2, 1)))
    assert exported(centred).bounds.tolist() == [[1.5, 1.5, 0], [2.5, 2.5, 1]]


def test_faces_point_out_of_the_solid():
    for points, volume in ((SQUARE, 3.0), (SQUARE[::-1], -3.0)):  # a counter-clockwise profile faces inwards
        mesh = exported(Extrusion(profile(points), Line((5, 0, 0), (5, 0, 3)))).to_mesh()
        mesh.merge_vertices()
        assert mesh.is_watertight and mesh.volume == pytest.approx(volume)


def test_profile_warnings(caplog):
    caplog.set_level(logging.WARNING, logger="brivet")
    line = Line((0, 0, 0), (0, 0, 1))
    Extrusion(profile(SQUARE), line)
    assert warnings_of(caplog) == []
    Extrusion(profile(SQUARE[::-1]), line)
    assert warnings_of(caplog) == ["An Extrusion is made with a counter-clockwise circumference. This is not supported."]
    caplog.clear()
    open_profile = Extrusion(profile(SQUARE[:-1]), line)
    assert warnings_of(caplog) == ["An Extrusion is made with non-matching start and end-point. This is not supported."]
    start, sides, end = open_profile._children
    assert len(start.points) == 3 and len(sides._triangles) == 6


@pytest.mark.parametrize("points, error, message", [
    ([], IndexError, None),
    ([(0, 0, 1), (0, 1, 0), (1, 1, 0), (0, 0, 1)], ValueError, "Points should line in x,y-plane"),
    ([(0, 0), (0, 1), (0, 0)], ValueError, "All points of the polygon are collinear."),
    ([(0, 0), (0, 1), (1, 1), (0, 1), (0, 0)], ValueError, "Duplicate points are not supported"),
])
def test_invalid_profiles(points, error, message):
    with pytest.raises(error, match=message):
        Extrusion([P(*p) for p in points], Line((0, 0, 0), (0, 0, 1)))


def test_extrusion_members():
    points = profile(SQUARE)
    line = Line((0, 0, 0), (0, 3, 4))
    first, second = Extrusion(points, line), Extrusion(points, line, identifier="beam")
    assert first.profile is points and first.line is line and first.geometries is line and first.length == 5.0
    assert len(first.uuid) == 36 and first.uuid != second.uuid and second._identifier == "beam"
    assert first.material.name == "default-material" and first.material is not second.material
    assert all(part.material is first.material for part in first._children)
    steel = Material("steel")
    first.material = steel
    assert first.material is steel and all(part.material is steel for part in first._children)
    with pytest.raises(AttributeError, match="^'Extrusion' has no attribute 'children'$"):
        first.children
    placed = first.transformation.copy()
    first.translate((1, 0, 0))
    assert first.transformation == pytest.approx(g.translation_matrix((1, 0, 0)) @ placed)
    assert first._children[2]._transformation[:3, 3].tolist() == [0, 0, 5]
    scene = first._to_trimesh()
    edges = scene.graph.transforms.edge_data.values()
    assert len(scene.graph.nodes_geometry) == 3 and len(scene.graph.base_frame) == 32
    assert [edge["metadata"] for edge in edges] == [{}, {}, {}]
    assert isinstance(first.duplicate(), g.Group)


def test_polygon_extrude():
    polygon = Polygon(profile(SQUARE[:-1]))
    red = Material("red")
    extrusion = polygon.extrude(Line((0, 0, 0), (0, 0, 2)), profile_rotation=5, material=red, identifier="slab")
    assert isinstance(extrusion, Extrusion) and extrusion.material is red and extrusion._identifier == "slab"
    assert [(p.x, p.y, p.z) for p in extrusion.profile] == [(1, 1, 0), (1, 2, 0), (2, 2, 0), (2, 1, 0), (1, 1, 0)]
    assert extrusion.profile[0] is extrusion.profile[-1] and extrusion._profile_rotation == 5.0
    assert polygon.extrude(Line((0, 0, 0), (0, 0, 2))).material is not polygon.material
    with pytest.raises(ValueError, match="^Polygon must be defined in clockwise direction to support extrusion.$"):
        Polygon(profile(SQUARE[:-1][::-1])).extrude(Line((0, 0, 0), (0, 0, 1)))


# ------------------------------------------------------------------ rectangular extrusions and beams

def test_rectangular_extrusion(caplog):
    line = Line((0, 0, 0), (3, 0, 4))
    box = RectangularExtrusion(2, 1, line)
    assert [(p.x, p.y, p.z) for p in box.profile] == [(-1, 0.5, 0), (1, 0.5, 0), (1, -0.5, 0), (-1, -0.5, 0),
                                                      (-1, 0.5, 0)]
    assert (box.width, box.height, box.cross_sectional_area, box.inner_volume) == (2.0, 1.0, 2.0, 10.0)
    assert type(box.width) is float
    caplog.set_level(logging.WARNING, logger="brivet")
    flipped = RectangularExtrusion(-2, 1, line)
    assert flipped.cross_sectional_area == -2.0 and len(warnings_of(caplog)) == 1
    assert RectangularExtrusion(-2, -1, line).cross_sectional_area == 2.0 and len(warnings_of(caplog)) == 1
    with pytest.raises(AttributeError, match="^'RectangularExtrusion' has no attribute 'children'$"):
        box.children


def test_square_beam():
    beam = SquareBeam(1, 2, 3, identifier="beam")
    assert (beam.line.start_point.z, beam.line.end_point.z) == (-1.5, 1.5)
    assert beam.cross_sectional_area == 2.0 and beam.inner_volume == 6.0 and beam._identifier == "beam"
    assert beam.transformation.tolist() == [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, -1.5], [0, 0, 0, 1]]
    assert exported(beam).bounds.tolist() == [[-0.5, -1, -1.5], [0.5, 1, 1.5]]
    reversed_beam = SquareBeam(1, 2, -3)
    assert reversed_beam.line.start_point.z == 1.5 and reversed_beam.inner_volume == 6.0
    with pytest.raises(ValueError, match="^Start and end point may not coincide$"):
        SquareBeam(1, 2, 0)
    with pytest.raises(TypeError):
        SquareBeam(1, "2", 3)


# ------------------------------------------------------------------ circular extrusions

@pytest.mark.parametrize("end, rotation, translation", [
    ((0, 0, 2), [[1, 0, 0], [0, 0, -1], [0, 1, 0]], [0, 0, 1]),
    ((0, 3, 0), [[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0, 1.5, 0]),
    ((3, 0, 0), None, [1.5, 0, 0]),
])
def test_circular_placement(end, rotation, translation):
    rod = CircularExtrusion(2, Line((0, 0, 0), end))
    if rotation is not None:
        assert rod._transformation[:3, :3] == pytest.approx(np.array(rotation), abs=1e-12)
    assert rod._transformation[:3, 3] == pytest.approx(translation)
    assert (rod._transformation @ [0, 1, 0, 0])[:3] == pytest.approx(np.array(end) / np.linalg.norm(end))


def test_circular_extrusion():
    line = Line((1, 2, 3), (1, 2, 5))
    rod = CircularExtrusion(1, line, material=None)
    assert (rod.diameter, rod.radius, rod.length) == (1.0, 0.5, 2.0) and type(rod.diameter) is float
    assert rod.line is line and rod.shell_thickness is None
    assert CircularExtrusion(2, line, shell_thickness=0.5).cross_sectional_area == pytest.approx(math.pi)
    assert exported(rod).bounds == pytest.approx(np.array([[0.5, 1.5, 3], [1.5, 2.5, 5]]))
    assert rod.material.name == "default-material" and rod.material is not CircularExtrusion(1, line).material


@pytest.mark.parametrize("shell, inner", [(None, 0.0), (1, 0.0), (0, 1.0), (0.25, 0.75)])
def test_shell_thickness(shell, inner):
    rod = CircularExtrusion(2, Line((0, 0, 0), (0, 0, 1)), shell_thickness=shell)
    assert rod.shell_thickness == shell
    radii = np.linalg.norm(rod._to_trimesh().vertices[:, [0, 2]], axis=1)
    assert radii.max() == pytest.approx(1.0) and radii.min() == pytest.approx(inner, abs=1e-9)


@pytest.mark.parametrize("diameter, shell, message", [
    (4, 3, r"^'shell_thickness' of CircularExtrusion cannot be larger than its radius \(3/2\.0\)$"),
    (1, 0.75, r"^'shell_thickness' of CircularExtrusion cannot be larger than its radius \(0\.75/0\.5\)$"),
    (4, -1, r"^'shell_thickness' of CircularExtrusion cannot be smaller than 0$"),
])
def test_shell_thickness_errors(diameter, shell, message):
    with pytest.raises(ValueError, match=message):
        CircularExtrusion(diameter, Line((0, 0, 0), (0, 0, 1)), shell_thickness=shell)


# ------------------------------------------------------------------ Cartesian axes

def test_cartesian_axes():
    axes = CartesianAxes()
    assert [(r.line.end_point.x, r.line.end_point.y, r.line.end_point.z) for r in axes.children] == [
        (1, 0, 0), (0, 1, 0), (0, 0, 1)]
    assert [r.material.color.rgb for r in axes.children] == [(255, 0, 0), (0, 255, 0), (0, 0, 255)]
    assert all(r.material.name == "line" and r.diameter == 0.05 for r in axes.children)
    assert len({id(r.material) for r in axes.children}) == 3
    assert axes._identifier is None and axes._transformation.tolist() == np.eye(4).tolist()
    default = inspect.signature(CartesianAxes.__init__).parameters["origin"].default
    assert default == P(0, 0, 0) and CartesianAxes.__init__.__defaults__[0] is default
    other = CartesianAxes(P(1, 2, 3), 2, 0.1)
    assert [(r.line.end_point.x, r.line.end_point.y, r.line.end_point.z) for r in other.children] == [
        (3, 2, 3), (1, 4, 3), (1, 2, 5)]
    assert other.children[0].diameter == 0.1
    axes.translate((1, 0, 0))
    assert exported(axes).bounds == pytest.approx(np.array([[0.975, -0.025, -0.025], [2, 1, 1]]))
    with pytest.raises(ValueError, match="^Start and end point may not coincide$"):
        CartesianAxes(axis_length=0)


# ------------------------------------------------------------------ arc extrusions

class QuarterArc:
    """An arc of radius 2 about (1, 1) from (3, 1) to (1, 3), discretised at equal angles."""

    def discretize(self, num=2):
        if num < 2:
            raise ValueError("Provides at least two points (start and end)")
        angles = [i * (math.pi / 2) / (num - 1) for i in range(num)]
        return [P(1 + 2 * math.cos(a), 1 + 2 * math.sin(a)) for a in angles]


RECTANGLE = [(1, 1), (1, 2), (3, 2), (3, 1), (1, 1)]


def test_arc_extrusion_segments():
    red = Material("red")
    solid = ArcExtrusion(profile(RECTANGLE), QuarterArc(), 10, 10, material=red, identifier="ring")
    segments = solid._children
    assert len(segments) == 10 and all(isinstance(s, Extrusion) for s in segments)
    assert (segments[0].line.start_point.x, segments[0].line.start_point.y) == (3, 1)
    assert (segments[-1].line.end_point.x, segments[-1].line.end_point.y) == pytest.approx((1, 3))
    assert all(s.material is red and s._profile_rotation == 10.0 and s.profile is solid._profile for s in segments)
    assert segments[3].line.start_point == segments[2].line.end_point
    plain = ArcExtrusion(profile(RECTANGLE), QuarterArc(), n_segments=2)
    assert plain._children[0].material is not plain._children[1].material and plain._profile_rotation == 0.0
    assert len(ArcExtrusion(profile(RECTANGLE), QuarterArc())._children) == 50
    with pytest.raises(AttributeError, match="^'ArcExtrusion' has no attribute 'children'$"):
        solid.children
    scene = solid._to_trimesh()
    assert len(scene.graph.nodes_geometry) == 30
    segment_edges = [e for (parent, _), e in scene.graph.transforms.edge_data.items() if parent == scene.graph.base_frame]
    assert len(segment_edges) == 10 and all(e["metadata"] == {} for e in segment_edges)
    names = [node.get("name") for node in read_glb(g._GLTF.to_gltf(solid).getvalue_binary())[0]["nodes"]]
    assert names.count("ring") == 1


@pytest.mark.parametrize("n_segments, error", [(0, ValueError), (2.5, TypeError), ("3", TypeError)])
def test_arc_extrusion_segment_count(n_segments, error):
    with pytest.raises(error):
        ArcExtrusion(profile(RECTANGLE), QuarterArc(), n_segments=n_segments)


def test_arc_extrusion_along_an_arc():
    arc = g.Arc(P(1, 1), P(3, 1), P(1, 3))
    solid = ArcExtrusion(profile(RECTANGLE), arc, profile_rotation=10, n_segments=10)
    assert len(solid._children) == 10
    first, last = solid._children[0].line, solid._children[-1].line
    assert first.start_point == P(3, 1) and last.end_point == P(1, 3)
