"""Line, the line functions (intersections, bounds), overlaps of regions and
lines, and the point-set and plane functions."""
import math

import numpy as np
import pytest

import brivet.geometry as g
from brivet.core import Color
from brivet.geometry import Line, Point, Vector
from glb_reader import read_glb


def xyz(point):
    assert type(point) is Point
    return (point.x, point.y, point.z)


def ends(line):
    assert type(line) is Line
    return xyz(line.start_point), xyz(line.end_point)


# ------------------------------------------------------------------ Line


def test_construction_copies_points_and_refuses_coinciding_ends():
    given = Point(1, 2, 3)
    line = Line(given, (4, 5))
    assert line._orig_start_point is not given and ends(line) == ((1.0, 2.0, 3.0), (4.0, 5.0, 0.0))
    assert ends(Line((0, 0), (1, 0))) == ((0.0, 0.0, 0.0), (1.0, 0.0, 0.0))
    with pytest.raises(ValueError, match=r"^Start and end point may not coincide$"):
        Line((0, 0, 0), (1e-10, 1e-10, 1e-10))
    assert Line((0, 0, 0), (2e-9, 0, 0)).length == 2e-9  # one coordinate beyond the tolerance is enough
    with pytest.raises(TypeError, match="Cannot instantiate a Point with None."):
        Line((0, None), (1, 0))
    with pytest.raises(TypeError):
        Line(5, (1, 0))


def test_default_colour_identifier_and_no_hash():
    first, second = Line((0, 0), (1, 0)), Line((0, 0), (2, 0), color=Color(1, 2, 3), identifier="x")
    assert first.color is Line((0, 0), (3, 0)).color and tuple(first.color) == (0, 0, 0)
    assert tuple(second.color) == (1, 2, 3) and second._identifier == "x" and first._identifier is None
    assert np.array_equal(first._transformation, np.eye(4))
    with pytest.raises(TypeError):
        hash(first)


def test_indexing_iteration_and_equality():
    line = Line((0, 0, 0), (1, 2, 3))
    assert xyz(line[0]) == xyz(line[False]) == (0.0, 0.0, 0.0)
    assert xyz(line[1]) == xyz(line[True]) == (1.0, 2.0, 3.0)
    for index in (2, -1, 2**70):
        with pytest.raises(IndexError, match=r"^list index out of range$"):
            line[index]
    with pytest.raises(TypeError, match=r"^list indices must be integers, not float$"):
        line[0.0]
    start, end = line
    assert start == Point(0, 0, 0) and end == Point(1, 2, 3)

    assert line == Line((1e-12, 0, 0), (1, 2, 3)) and not line != Line((0, 0, 0), (1, 2, 3))
    assert line != Line((1, 2, 3), (0, 0, 0)) and line != (Point(0, 0, 0), Point(1, 2, 3))
    assert (line == object()) is False


def test_iteration_computes_both_points_at_the_first_request():
    line = Line((0, 0, 0), (1, 0, 0))
    points = iter(line)
    line.translate((0, 5, 0))  # before the first request: counts
    first = next(points)
    line.translate((0, 5, 0))  # after it: both points were already computed
    assert xyz(first) == (0.0, 5.0, 0.0) and xyz(next(points)) == (1.0, 5.0, 0.0)
    with pytest.raises(StopIteration):
        next(points)


def test_queries_answer_for_the_transformed_line():
    line = Line((0, 0, 0), (3, 0, 0)).rotate(math.pi / 2, (0, 0, 1)).translate((1, 1, 1))
    start, end = ends(line)
    assert start == (1.0, 1.0, 1.0) and end == pytest.approx((1.0, 4.0, 1.0))
    assert line.length == pytest.approx(3.0) and line.vertical and not line.horizontal
    assert line.direction(False) == Vector(0, 3, 0) and line.direction() == Vector(0, 1, 0)
    assert type(line.direction()) is Vector
    # export still hands over the local points: the scene applies the transform
    assert line._to_trimesh().vertices.tolist() == [[0.0, 0.0, 0.0], [3.0, 0.0, 0.0]]

    scaled = Line((1, 1, 1), (2, 2, 2)).scale((0, 0, 0))  # both ends on one point: length 0, no refusal
    assert scaled.length == 0.0 and scaled.direction(normalize=False) == Vector(0, 0, 0)
    with pytest.raises(ValueError, match="^Null vector can't be normalized$") as raised:
        scaled.direction()
    assert isinstance(raised.value.__cause__, ZeroDivisionError)
    for query in (lambda: scaled.unit_vector, lambda: scaled.project_point((0, 0, 0)), lambda: scaled.collinear((5, 5))):
        with pytest.raises(ValueError, match="^Null vector can't be normalized$"):
            query()


def test_projective_last_row_is_not_divided_out():
    line = Line((1, 2, 3), (4, 5, 6))
    line._transformation = np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 2]], dtype=float)
    assert ends(line) == ((1.0, 2.0, 3.0), (4.0, 5.0, 6.0))
    line._transformation = np.eye(4, dtype=np.float32) * 2  # converted, not refused
    assert xyz(line.end_point) == (8.0, 10.0, 12.0)


def test_vectors_and_private_members():
    line = Line((1, 1, 1), (4, 5, 1))
    assert line.length_vector.tolist() == [3.0, 4.0, 0.0] and line.length_vector.dtype == np.float64
    assert line.unit_vector.tolist() == [0.6, 0.8, 0.0]
    assert [xyz(p) for p in line.geometries] == [(1.0, 1.0, 1.0), (4.0, 5.0, 1.0)]
    assert [xyz(p) for p in line.discretize()] == [xyz(p) for p in line.discretize(2.0)] == [xyz(p) for p in line]
    with pytest.raises(NotImplementedError, match=r"^Discretization of line not support for num != 2 $"):
        line.discretize(3)


@pytest.mark.parametrize("start, end, horizontal, vertical", [
    ((0, 0, 0), (0, 0, 5), False, False),  # along z: neither
    ((0, 1, 0), (4, 1, 3), True, False),
    ((2, 0, 0), (2, 3, 0), False, True),
    ((0, 0, 0), (1, 1, 0), False, False),
])
def test_orientation(start, end, horizontal, vertical):
    line = Line(start, end)
    assert (line.horizontal, line.vertical) == (horizontal, vertical)
    assert g.line_is_horizontal(line) is horizontal and g.line_is_vertical(line) is vertical


def test_collinear_projection_and_distance():
    line = Line((0, 0, 0), (10, 0, 0))
    for point in ((0, 0, 0), (10, 0), (5, 0, 0), (15, 0, 0), (-3, 0, 0)):
        assert line.collinear(point) is True
    assert line.collinear((5, 1, 0)) is False and line.collinear((1, 2)) is False
    assert xyz(line.project_point((0, 5, 0))) == (0.0, 0.0, 0.0) and line.distance_to_point((0, 5, 0)) == 5.0
    assert xyz(line.project_point(Point(3, 0, 0))) == (3.0, 0.0, 0.0)
    with pytest.raises(IndexError):
        line.project_point((1, 2))
    with pytest.raises(IndexError):
        line.distance_to_point((1, 2))


def test_line_function_parameters():
    vertical = Line((2, 0), (2, 5)).get_line_function_parameters()
    assert vertical[0] is np.nan and vertical[1] is np.nan
    assert Line((0, 3), (5, 3)).get_line_function_parameters() == (0.0, 3.0)
    assert Line((0, 0), (2, 2)).get_line_function_parameters() == (1.0, 0.0)
    assert g.get_line_function_parameters(Line((0, 1), (2, 5))) == (2.0, 1.0)


def test_revolve_refuses_lines_outside_the_xy_plane():
    for line in (Line((1, 0, 1), (2, 3, 1)), Line((1, 0, 0), (2, 3, 1)),
                 Line((1, 0, 0), (2, 3, 0)).translate((0, 0, 1e-12))):
        with pytest.raises(NotImplementedError, match=r"^Line revolve only implemented in xy plane \(z=0\)$"):
            line.revolve()
        with pytest.raises(NotImplementedError, match=r"^Line revolve only implemented in xy plane \(z=0\)$"):
            g.LineRevolve(line, material=None)
    # a line in the plane passes the check (the solid itself may still be pending)
    in_plane = Line((1, 0, 1), (2, 3, 1)).translate((0, 0, -1))
    try:
        assert isinstance(in_plane.revolve(rotation_angle=1.0), g.LineRevolve)
    except NotImplementedError as error:
        assert "is not available yet" in str(error)


def test_export_as_a_path_and_in_a_glb():
    line = Line((0, 0, 0), (1, 2, 3), color=Color(10, 20, 30), identifier="beam").translate((5, 0, 0))
    path = line._to_trimesh()
    assert path.vertices.tolist() == [[0.0, 0.0, 0.0], [1.0, 2.0, 3.0]] and len(path.entities) == 1
    assert path.colors.tolist() == [[10, 20, 30, 255]]

    document, _ = read_glb(g._GLTF.to_gltf(line, g.Group([Line((0, 0), (1, 0))])).getvalue_binary())
    beam = next(node for node in document["nodes"] if node.get("name") == "beam")
    assert beam["matrix"][12:15] == [5.0, 0.0, 0.0]
    primitive = document["meshes"][beam["mesh"]]["primitives"][0]
    assert primitive["mode"] == 1  # LINES
    position = document["accessors"][primitive["attributes"]["POSITION"]]
    assert position["count"] == 2 and position["max"] == [1.0, 2.0, 3.0]
    assert document["accessors"][primitive["attributes"]["COLOR_0"]]["max"] == [10, 20, 30, 255]
    assert len(document["meshes"]) == 2


class Offset(Line):
    """A subclass whose end points are read through its own properties."""

    @property
    def start_point(self):
        return Point(100, 0, 0)


def test_subclasses_are_lines_and_their_properties_count():
    line = Offset((0, 0), (1, 0))
    assert isinstance(line, Line) and line == Offset((5, 0), (1, 0))
    assert line.length == 99.0 and xyz(line[0]) == (100.0, 0.0, 0.0)
    assert Line((100, 0), (1, 0)) == line and line == Line((100, 0), (1, 0))


# ------------------------------------------------------------------ bounds and intersections


@pytest.mark.parametrize("args, expected", [
    ((5, 0, 10), True), ((5, 10, 0), True), ((10, 0, 10), True), ((10, 0, 10, False), False),
    ((11, 0, 10), False), ((10 + 5e-10, 0, 10, False), False), ((3, 3, 3), True), ((4, 3, 3), False),
    ((math.nan, 0, 10), False), ((math.nan, 0, 10, False), False),
])
def test_between_bounds(args, expected):
    for function in (g._between_bounds, g.x_between_bounds, g.y_between_bounds):
        assert function(*args) is expected


def test_between_bounds_returns_the_inclusive_object_on_a_bound():
    marker = object()
    assert g._between_bounds(10 + 5e-10, 0, 10, marker) is marker
    assert g.y_between_bounds(y=2, y1=2, y2=2, inclusive=marker) is marker
    assert g.x_between_bounds(5, 0, 10, marker) is True


def test_extended_intersections():
    vertical, sloped = Line((3, 0), (3, 1)), Line((0, 1), (1, 3))  # x = 3 and y = 2x + 1
    for pair in ((vertical, sloped), (sloped, vertical)):
        assert xyz(g.calculate_intersection_extended_lines(*pair)) == (3.0, 7.0, 0.0)
    assert g.calculate_intersection_extended_lines(vertical, Line((5, 0), (5, 1))) is None
    assert g.calculate_intersection_extended_lines(vertical, vertical) is None
    assert g.calculate_intersection_extended_lines(sloped, Line((0, 0), (1, 2))) is None  # parallel
    assert g.calculate_intersection_extended_lines(sloped, sloped) is None  # coincident
    raised = Line((0, 0, 5), (2, 2, 5)), Line((0, 2, 5), (2, 0, 5))
    assert xyz(g.calculate_intersection_extended_lines(*raised)) == (1.0, 1.0, 0.0)

    assert xyz(g.calculate_intersection_extended_line_with_x(sloped, 2)) == (2.0, 5.0, 0.0)
    assert g.calculate_intersection_extended_line_with_y(sloped, 5) == 2.0
    assert math.isnan(g.calculate_intersection_extended_line_with_y(vertical, 5))
    with pytest.raises(ZeroDivisionError, match="^float division by zero$"):
        g.calculate_intersection_extended_line_with_y(Line((0, 1), (4, 1)), 1)


def test_bounded_line_with_y():
    assert g.calculate_intersection_bounded_line_with_y(Line((1, 1), (4, 7)), 1) == 1.0
    assert g.calculate_intersection_bounded_line_with_y(Line((1, 1), (4, 7)), 3) == 2.0
    assert g.calculate_intersection_bounded_line_with_y(Line((1, 1), (4, 7)), 8) is None
    for y in (0, 3, 100):
        assert g.calculate_intersection_bounded_line_with_y(Line((2, 0), (2, 5)), y) is None
    with pytest.raises(ZeroDivisionError):
        g.calculate_intersection_bounded_line_with_y(Line((0, 1), (4, 1)), 1)


def test_bounded_line_with_extended_line():
    bounded = Line((0, 0), (10, 0))
    for inclusive in (True, False):
        assert xyz(g.calculate_intersection_bounded_line_extended_line(bounded, Line((5, -1), (5, 1)), inclusive)) \
            == (5.0, 0.0, 0.0)
    through_end = Line((10, -1), (10, 1))
    assert xyz(g.calculate_intersection_bounded_line_extended_line(bounded, through_end)) == (10.0, 0.0, 0.0)
    assert g.calculate_intersection_bounded_line_extended_line(bounded, through_end, inclusive=False) is None
    sloped = Line((0, 0), (1, 1))
    assert g.calculate_intersection_bounded_line_extended_line(sloped, Line((0, 4), (4, 0))) is None  # beyond the end
    assert xyz(g.calculate_intersection_bounded_line_extended_line(Line((0, 0), (4, 4)), Line((0, 4), (1, 3)))) \
        == (2.0, 2.0, 0.0)


def test_bounded_lines():
    for inclusive in (True, False):
        for pair in ((Line((0, 0), (2, 2)), Line((0, 2), (2, 0))), (Line((0, 2), (2, 0)), Line((0, 0), (2, 2)))):
            assert xyz(g.calculate_intersection_bounded_lines(*pair, inclusive=inclusive)) == (1.0, 1.0, 0.0)
    touching = Line((0, 0), (1, 1)), Line((1, 1), (2, 0))
    assert xyz(g.calculate_intersection_bounded_lines(*touching)) == (1.0, 1.0, 0.0)
    assert g.calculate_intersection_bounded_lines(*touching, inclusive=False) is None
    assert g.calculate_intersection_bounded_lines(Line((0, 0), (1, 1)), Line((0, 3), (3, 2))) is None  # outside
    assert g.calculate_intersection_bounded_lines(Line((0, 0), (1, 1)), Line((5, 5), (6, 7))) is None  # boxes apart
    assert xyz(g.calculate_intersection_bounded_lines(Line((0, 0), (10, 0)), Line((4, -2), (4, 3)))) == (4.0, 0.0, 0.0)
    moved = Line((0, 0), (2, 2)).translate((1, 0, 0))
    assert xyz(g.calculate_intersection_bounded_lines(moved, Line((1, 2), (3, 0)))) == (2.0, 1.0, 0.0)


def test_bounded_lines_whose_crossings_differ_by_rounding_give_the_crossing():
    # Steep against shallow: the crossing computed from either line differs by
    # more than the point tolerance (about 2e-9 in y); no bare ValueError.
    steep, shallow = Line((0.6, -1000.0), (0.6001, 1000.0)), Line((-10.0, 0.3), (10.0, 0.7))
    first = g.calculate_intersection_bounded_lines(steep, shallow)
    assert xyz(first) == (0.6000500256000499, 0.5120009984821081, 0.0)  # from the first line's side
    second = g.calculate_intersection_bounded_lines(shallow, steep)
    assert second.x == pytest.approx(0.60005002560005, abs=1e-12) and second.y == pytest.approx(0.5120010005, abs=1e-8)
    assert first != second


def test_degenerate_extended_intersections_give_none_or_a_clear_error():
    along_z = Line((0, 0, 0), (0, 0, 5))
    for other in (Line((0, 0), (1, 1)), Line((0, -1), (0, 1)), Line((-1, 0), (1, 0)), along_z):
        for pair in ((along_z, other), (other, along_z)):
            assert g.calculate_intersection_extended_lines(*pair) is None
            assert g.calculate_intersection_bounded_line_extended_line(*pair) is None
            assert g.calculate_intersection_bounded_lines(*pair) is None
    for line in (Line((1, 1), (1, 4)), along_z):
        with pytest.raises(ValueError, match=r"^The line has no single point at the given x: its end points have the "
                                             r"same x coordinate$"):
            g.calculate_intersection_extended_line_with_x(line, 1)


def test_point_on_bounded_line():
    line = ((0, 0, 0), (10, 0, 0))
    assert g.point_is_on_bounded_line((5, 0, 0), line) is True
    marker = object()
    assert g.point_is_on_bounded_line((10, 0), line, marker) is marker
    assert g.point_is_on_bounded_line(Point(0, 0, 0), Line(*line), inclusive=False) is False
    for point in ((15, 0, 0), (-5, 0, 0), (5, 1, 0), (5, 0, 1)):
        assert g.point_is_on_bounded_line(point, line) is False
    moved = Line(*line).translate((0, 0, 1))
    assert g.point_is_on_bounded_line((5, 0, 1), moved) is True and g.point_is_on_bounded_line((5, 0, 0), moved) is False
    with pytest.raises(ValueError, match="^Start and end point may not coincide$"):
        g.point_is_on_bounded_line((5, 0, 0), ((1, 1, 1), (1, 1, 1)))
    with pytest.raises(ValueError, match="^Start and end point may not coincide$"):
        g.point_is_on_bounded_line((5, 0, 0), Line((1, 1, 1), (2, 2, 2)).scale((0, 0, 0)))


def test_float_parameters_and_non_lines():
    assert g.calculate_intersection_extended_line_with_x(Line((0, 1), (1, 3)), np.int64(2)).y == 5.0
    with pytest.raises(TypeError):
        g.calculate_intersection_extended_line_with_x(Line((0, 1), (1, 3)), "2")
    with pytest.raises(AttributeError):
        g.calculate_intersection_bounded_lines(Line((0, 0), (1, 1)), ((0, 1), (1, 0)))


# ------------------------------------------------------------------ overlaps


@pytest.mark.parametrize("a, b, plain, inclusive", [
    ((2, 4), (3, 5), (3, 4), (3, 4)),
    ((4, 2), (5, 3), (3, 4), (3, 4)),
    ((2, 3), (3, 4), None, (3, 3)),
    ((2, 4), (2, 4), (2, 4), (2, 4)),
    ((3, 3), (3, 3), None, (3, 3)),
    ((3, 3), (2, 5), (3, 3), (3, 3)),
    ((3, 3), (3, 5), None, (3, 3)),
    ((-1, 0), (0, 1), None, (0, 0)),
    ((0, 1), (5, 6), None, None),
    ((0.0, 1.0), (1 + 1e-12, 2.0), None, (1.0, 1 + 1e-12)),  # facing ends close but apart: still ascending
    ((0, 1), (1 + 1e-12, 2), None, (1, 1 + 1e-12)),
    ((2 + 1e-12, 3), (1, 2), None, (2, 2 + 1e-12)),
])
def test_find_overlap(a, b, plain, inclusive):
    assert g.find_overlap(a, b) == plain
    assert g.find_overlap(a, b, inclusive=True) == inclusive
    assert g.find_overlap(region_a=a, region_b=b, inclusive=1) == inclusive


def test_find_overlap_keeps_the_values_given():
    start, end = g.find_overlap((1, 2), (1.0, 3))
    assert type(start) is int and start == 1 and end == 2
    big, small = 7.5, 2.5
    found = g.find_overlap([small, big], iter([0.0, 10.0]))
    assert found[0] is small and found[1] is big


def test_find_overlap_errors():
    with pytest.raises(ValueError, match=r"^too many values to unpack \(expected 2\)$"):
        g.find_overlap((1, 2, 3), (1, 2))
    with pytest.raises(ValueError, match=r"^not enough values to unpack \(expected 2, got 1\)$"):
        g.find_overlap((1, 2), iter([1]))
    with pytest.raises(TypeError, match="^cannot unpack non-iterable int object$"):
        g.find_overlap(5, (1, 2))
    with pytest.raises(TypeError):
        g.find_overlap(("a", 2), (1, 2))
    with pytest.raises(TypeError, match="must be real number, not str"):
        g.find_overlap(("a", "b"), ("b", "c"))


def test_check_overlap_sign():
    overlap = (2, 4)
    assert Line((4, 0), (0, 0))._check_overlap_sign_x(overlap) == (4, 2)
    assert Line((0, 0), (4, 0))._check_overlap_sign_x(overlap) is overlap
    assert Line((1, 0), (1, 5))._check_overlap_sign_x(overlap) == (4, 2)
    assert Line((1, 5), (1, 0))._check_overlap_sign_y(overlap) == (4, 2)
    assert Line((1, 0), (1, 5))._check_overlap_sign_y([2.5, 4.5]) == [2.5, 4.5]
    assert Line((4, 0), (0, 0))._check_overlap_sign_x((3, 3)) == (3, 3)


def _overlap(first, second, inclusive=False):
    found = first.find_overlap(second, inclusive)
    return ends(found) if isinstance(found, Line) else found


@pytest.mark.parametrize("first, second, expected", [
    (((0, 0), (4, 0)), ((2, 0), (6, 0)), ((2, 0), (4, 0))),
    (((4, 0), (0, 0)), ((2, 0), (6, 0)), ((4, 0), (2, 0))),
    (((0, 0), (4, 4)), ((6, 6), (2, 2)), ((2, 2), (4, 4))),
    (((0, 4), (4, 0)), ((2, 2), (6, -2)), ((2, 2), (4, 0))),
    (((1, 0), (1, 5)), ((1, 3), (1, 8)), ((1, 3), (1, 5))),
    (((1, 5), (1, 0)), ((1, 3), (1, 8)), ((1, 5), (1, 3))),
    (((0, 0, 5), (4, 0, 5)), ((2, 0, 0), (6, 0, 0)), ((2, 0), (4, 0))),
    (((0, 0), (4, 0)), ((0, 0), (4, 0)), ((0, 0), (4, 0))),
    (((0, 0), (4, 0)), ((0, 1), (4, 1)), None),
    (((0, 0), (0, 4)), ((0, 0), (4, 0)), None),
    (((0, 0), (4, 4)), ((0, 4), (4, 0)), None),
    (((0, 0, 0), (0, 0, 5)), ((0, 0, 0), (0, 0, 5)), None),
])
def test_line_overlap(first, second, expected):
    found = _overlap(Line(*first), Line(*second))
    if expected is not None:
        expected = tuple(tuple(float(v) for v in (*p, 0)[:3]) for p in expected)
    assert found == expected


def test_touching_lines_and_short_overlaps():
    assert _overlap(Line((0, 0), (4, 0)), Line((4, 0), (6, 0))) is None
    assert xyz(_overlap(Line((0, 0), (4, 0)), Line((4, 0), (6, 0)), True)) == (4.0, 0.0, 0.0)
    assert xyz(_overlap(Line((1, 0), (1, 4)), Line((1, 4), (1, 6)), True)) == (1.0, 4.0, 0.0)
    # apart by more than the default closeness of the ranges, closer than the point tolerance
    short = _overlap(Line((0, 0), (0.5, 0)), Line((0.5 - 7e-10, 0), (1, 0)))
    assert xyz(short) == (0.5 - 7e-10, 0.0, 0.0)
    assert xyz(_overlap(Line((0.5, 0), (0, 0)), Line((0.5 - 7e-10, 0), (1, 0)))) == (0.5, 0.0, 0.0)


def test_line_overlap_is_a_new_plain_line_on_transformed_ends():
    coloured = Line((0, 0), (4, 0), color=Color(1, 2, 3), identifier="a")
    same = coloured.find_overlap(coloured)
    assert same == coloured and same is not coloured and same.color is Line((0, 0), (1, 0)).color
    assert same._identifier is None and np.array_equal(same._transformation, np.eye(4))
    moved = Line((0, 0), (4, 0)).translate((2, 0, 0))
    assert ends(moved.find_overlap(Line((0, 0), (4, 0)))) == ((2.0, 0.0, 0.0), (4.0, 0.0, 0.0))
    with pytest.raises(AttributeError):
        moved.find_overlap(((0, 0), (4, 0)))


# ------------------------------------------------------------------ point sets and planes


def test_current_next():
    points = [Point(0, 0), Point(1, 0), Point(2, 0)]
    pairs = list(g._current_next(points))
    assert pairs == [(points[0], points[1]), (points[1], points[2])] and pairs[0][1] is points[1]
    assert list(g._current_next([points[0]])) == [] and list(g._current_next([])) == []
    assert list(g._current_next(i for i in range(3))) == [(0, 1), (1, 2)]
    with pytest.raises(TypeError):
        g._current_next(5)

    pulled = []

    def items():
        for i in range(3):
            pulled.append(i)
            yield i

    pairs = g._current_next(items())
    assert pulled == [0]  # the first item is read during the call, the rest lazily
    assert next(pairs) == (0, 1) and pulled == [0, 1]


def test_points_are_coplanar():
    with pytest.raises(ValueError, match="^Need at least 3 points$"):
        g.points_are_coplanar([(0, 0, 0), (1, 1, 1)])
    assert g.points_are_coplanar([(0, 0, 0)] * 3) is True
    assert g.points_are_coplanar([(0, 3, 1), (0, 5, 1), (2, 3, 4), (2, 5, 4)]) is True
    assert g.points_are_coplanar([(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]) is False
    assert g.points_are_coplanar([Point(0, 0, 0), (1, 1, 1), Point(2, 2, 2), (3, 3, 3)]) is True  # collinear
    assert g.points_are_coplanar([(0, 0), (1, 5), (7, 2), (3, 9)]) is True
    with pytest.raises(TypeError):
        g.points_are_coplanar(5)


def test_lines_in_same_plane():
    assert g.lines_in_same_plane(Line((0, 0), (2, 2)), Line((0, 2), (2, 0))) is True
    assert g.lines_in_same_plane(Line((0, 0, 0), (1, 0, 0)), Line((0, 1, 3), (1, 1, 3))) is True
    skew = Line((0, 0, 0), (1, 0, 0)), Line((0, 1, 1), (0, 2, 1))
    assert g.lines_in_same_plane(*skew) is False
    with pytest.raises(AttributeError):
        g.lines_in_same_plane(skew[0], ((0, 0), (1, 1)))


def test_distance_vector_and_lathe_points():
    vector = g.calculate_distance_vector(Point(1, 2, 3), Point(4, 6, 3))
    assert vector.tolist() == [3.0, 4.0, 0.0] and vector.dtype == np.float64
    ints = g.calculate_distance_vector((1, 2), (4, 6))
    assert ints.tolist() == [3, 4] and ints.dtype.kind == "i"
    points = g.convert_points_for_lathe([Point(1, 2, 3), Point(-1.5, 0, 0)])
    assert points == [{"x": 1.0, "y": 2.0}, {"x": -1.5, "y": 0.0}] and list(points[0]) == ["x", "y"]
    assert g.convert_points_for_lathe([]) == []
    with pytest.raises(AttributeError):
        g.convert_points_for_lathe([(1, 2)])
