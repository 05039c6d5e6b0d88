"""Polyline: construction and queries, intersections and point location,
cutting, overlaps and combination, lowest and highest profile, export."""
import gc
import math
import random
import weakref

import numpy as np
import pytest

import brivet.geometry as g
from brivet.core import Color
from brivet.geometry import Line, Point, Polyline, _GLTF
from glb_reader import read_glb


def pl(*coordinates):
    return Polyline([Point(*c) for c in coordinates])


def xy(polyline_or_points):
    points = polyline_or_points.points if isinstance(polyline_or_points, Polyline) else polyline_or_points
    return [(p.x, p.y) for p in points]


def plain(polyline):
    """A result polyline is a fresh plain one: black, no identifier, identity transform."""
    assert type(polyline) is Polyline
    assert tuple(polyline.color) == (0, 0, 0) and polyline._identifier is None
    assert np.array_equal(polyline._transformation, np.eye(4))
    return xy(polyline)


# ------------------------------------------------------------------ construction and queries


def test_points_follow_the_transformation_and_the_callers_list():
    given = [Point(0, 0, 0), Point(1, 0, 0)]
    polyline = Polyline(given, color=Color(255, 0, 0), identifier="p")
    assert polyline._orig_points is given and polyline._identifier == "p"
    polyline.translate((1, 2, 3))
    assert [tuple(p) for p in polyline.points] == [(1.0, 2.0, 3.0), (2.0, 2.0, 3.0)]
    assert tuple(polyline.start_point) == (1.0, 2.0, 3.0) and tuple(polyline.end_point) == (2.0, 2.0, 3.0)
    assert [(tuple(line.start_point), tuple(line.end_point)) for line in polyline.lines] == [
        ((1.0, 2.0, 3.0), (2.0, 2.0, 3.0))]
    assert (polyline.x_min, polyline.x_max, polyline.y_min, polyline.z_max) == (1.0, 2.0, 2.0, 3.0)
    assert polyline.serialize() == [{"x": 1.0, "y": 2.0}, {"x": 2.0, "y": 2.0}]
    given.append(Point(5, 5, 5))  # the caller's list is read afresh
    assert polyline.x_max == 6.0 and polyline.points[0] is not polyline.points[0]
    # the export keeps the stored points; the scene carries the transformation
    assert polyline._to_trimesh().vertices.tolist() == [[0, 0, 0], [1, 0, 0], [5, 5, 5]]


def test_default_colour_is_shared_and_stored_points_are_checked_when_read():
    assert Polyline([]).color is Polyline([]).color
    broken = Polyline([(1.0, 2.0)])  # the constructor checks nothing
    with pytest.raises(ValueError, match="three coordinates"):
        broken.points
    with pytest.raises(TypeError):
        Polyline([("a", 1, 2)]).x_min
    assert xy(Polyline([(1, 2, 3), np.array([4.0, 5.0, 6.0])])) == [(1.0, 2.0), (4.0, 5.0)]


def test_empty_and_one_point_polylines():
    empty = Polyline([])
    assert empty.points == [] and empty.lines == [] and empty.serialize() == []
    assert [getattr(empty, n) for n in ("x_min", "x_max", "y_min", "y_max", "z_min", "z_max")] == [None] * 6
    assert plain(empty.get_reversed_polyline()) == [] and empty.is_equal_to(Polyline([]))
    assert empty.is_monotonic_ascending_x() and empty.is_monotonic_ascending_y(strict=False)
    for query in (lambda: empty.start_point, lambda: empty.end_point, empty.filter_duplicate_points):
        with pytest.raises(IndexError):
            query()
    single = pl((1, 2))
    assert single.lines == [] and single.start_point == single.end_point == Point(1, 2)


def test_duplicates_lines_and_filter():
    a, b = (0, 0), (1, 0)
    polyline = pl(a, a, b)
    assert [(tuple(l.start_point), tuple(l.end_point)) for l in polyline.lines] == [((0, 0, 0), (1, 0, 0))]
    assert plain(polyline.filter_duplicate_points()) == [a, b] and len(polyline.serialize()) == 3
    # each point is compared with its predecessor in the input, not with the last one kept
    chain = pl((0, 0), (0.8e-9, 0), (1.6e-9, 0))
    assert plain(chain.filter_duplicate_points()) == [(0.0, 0.0)]


def test_reversed_drops_colour_identifier_and_transformation():
    polyline = Polyline([Point(0, 0), Point(1, 0)], color=Color(255, 0, 0), identifier="x").translate((0, 1, 0))
    assert plain(polyline.get_reversed_polyline()) == [(1.0, 1.0), (0.0, 1.0)]


def test_from_lines_and_deserialize():
    assert Polyline.from_lines([]).points == []
    assert xy(Polyline.from_lines([Line((0, 0), (1, 0))])) == [(0.0, 0.0), (1.0, 0.0)]
    lines = [Line((0, 0), (1, 0)), Line((1, 0), (1, 1)), Line((2, 1), (3, 1))]
    with pytest.raises(ValueError, match=r"^Start point of line 2 does not coincide with end point of previous line\.$"):
        Polyline.from_lines(lines)

    class Mine(Polyline):
        pass

    made = Mine._deserialize([{"x": 1, "y": 2, "z": 5}])
    assert type(made) is Mine and [tuple(p) for p in made.points] == [(1.0, 2.0, 0.0)]
    assert type(Mine.from_lines(lines[:2])) is Mine
    with pytest.raises(KeyError):
        Polyline._deserialize([{"x": 1}])


def test_equality_compares_transformed_points_only():
    moved = pl((0, 0), (1, 0)).translate((1, 0, 0))
    assert moved.is_equal_to(pl((1, 0), (2, 0)))
    assert not moved.is_equal_to(pl((1, 0), (2, 0), (3, 0))) and not moved.is_equal_to(pl((1, 0), (2, 1e-3)))


@pytest.mark.parametrize("xs, strict, expected", [
    ((1.0, 1.0000000001), True, False),  # close under relative 1e-9
    ((1.0, 1.0000000001), False, True),
    ((0.0, 1e-12), True, True),  # no absolute tolerance
    ((0.0, 1e-12), False, True),
    ((0, 2, 1), True, False),
    ((0, 2, 1), False, False),
    ((0, 0, 1), True, False),
    ((0, 0, 1), False, True),
])
def test_monotonicity(xs, strict, expected):
    assert pl(*[(x, 0) for x in xs]).is_monotonic_ascending_x(strict) is expected
    assert pl(*[(0, x) for x in xs]).is_monotonic_ascending_y(strict=strict) is expected


def test_subclass_overriding_points_is_read_through_points():
    class Shifted(Polyline):
        @property
        def points(self):
            return [Point(p.x, p.y + 10) for p in self._orig_points]

    shifted = Shifted([Point(0, 0), Point(2, 0)])
    assert shifted.y_min == 10.0 and xy(shifted.get_reversed_polyline()) == [(2.0, 10.0), (0.0, 10.0)]
    assert xy(shifted.intersections_with_polyline(pl((1, 0), (1, 20)))) == [(1.0, 10.0)]


def test_a_cycle_through_the_stored_points_is_collected():
    points = [Point(0, 0)]
    polyline = Polyline(points)
    points.append(polyline)
    ref = weakref.ref(polyline)
    del polyline, points
    gc.collect()
    assert ref() is None


# ------------------------------------------------------------------ intersections and point location


def reference_intersections(own, other):
    """The documented walk, on the module's own segment function."""
    result = []
    for s in own.lines:
        found = []
        for t in other.lines:
            p = g.calculate_intersection_bounded_lines(s, t, True)
            if p is None or (result and p == result[-1]) or (found and p == found[-1]):
                continue
            found.append(p)
        found.sort(key=lambda p: s.start_point.vector_to(p).squared_magnitude)
        result.extend(found)
    return result


def reference_overlaps(own, other):
    """The documented walk of find_overlaps, on Line.find_overlap."""
    polylines, run = [], []
    for s, e in zip(own.points, own.points[1:]):
        if s == e:
            continue
        segment, local = Line(s, e), []
        for t in other.lines:
            found = segment.find_overlap(t)
            if isinstance(found, Point):
                local.append((found, found))
            elif found is not None:
                local.append((found.start_point, found.end_point))
        if not local:
            continue
        local.sort(key=lambda stretch: s.vector_to(stretch[1]).squared_magnitude)
        if run and not local[0][0] == run[-1][1]:
            polylines.append([run[0][0]] + [stretch[1] for stretch in run])
            run = []
        run.extend(local)
    if run:
        polylines.append([run[0][0]] + [stretch[1] for stretch in run])
    return polylines


def random_polyline(rng, n, grid):
    if grid:  # small integer grid: shared vertices, collinear pieces, duplicates
        return pl(*[(rng.randint(0, 4), rng.randint(0, 4), rng.choice((0, 1))) for _ in range(n)])
    return pl(*[(rng.uniform(0, 10), rng.uniform(0, 10)) for _ in range(n)])


@pytest.mark.parametrize("grid, sizes", [(True, range(0, 7)), (False, range(20, 60))])
def test_intersections_and_overlaps_match_a_brute_force_walk(grid, sizes):
    rng = random.Random(7)
    for _ in range(150 if grid else 20):
        own = random_polyline(rng, rng.choice(sizes), grid)
        other = random_polyline(rng, rng.choice(sizes), grid)
        assert [tuple(p) for p in own.intersections_with_polyline(other)] == \
               [tuple(p) for p in reference_intersections(own, other)]
        assert [[tuple(p) for p in o.points] for o in own.find_overlaps(other)] == \
               [[tuple(p) for p in chain] for chain in reference_overlaps(own, other)]


@pytest.mark.parametrize("own, other, expected", [
    ([(0, 0), (4, 0)], [(0, 1), (1, 1)], []),
    ([(0, 0), (4, 0)], [(3, -1), (3, 1), (1, 1), (1, -1)], [(1, 0), (3, 0)]),  # sorted along own
    ([(0, 0), (2, 0), (2, 2)], [(1, 1), (3, -1)], [(2, 0)]),  # at own's inner vertex: once
    ([(0, 0), (4, 0)], [(1, 1), (2, 0), (3, 1)], [(2, 0)]),  # other's vertex inside own: once
    ([(0, 0), (2, 0)], [(2, 0), (3, 5)], [(2, 0)]),  # touching at an end point counts
    ([(0, 0), (2, 0)], [(2, 0), (3, 0)], []),  # collinear and touching: parallel
    ([(0, 0), (0, 2)], [(0, 0), (0, 2)], []),
    ([(0, -1), (0, 0), (2, 0), (2, -1)], [(0, 1), (0, 0), (2, 0), (2, 1)], [(0, 0), (2, 0)]),  # common stretch
    ([], [(0, 0), (1, 1)], []),
    ([(0, 0)], [(0, 0), (1, 1)], []),
])
def test_intersections(own, other, expected):
    assert xy(pl(*own).intersections_with_polyline(pl(*other))) == expected


def test_intersections_ignore_height_and_give_z_zero():
    found = pl((0, 0, 5), (2, 2, 5)).intersections_with_polyline(pl((0, 2, -3), (2, 0, -3)))
    assert [tuple(p) for p in found] == [(1.0, 1.0, 0.0)]


def test_point_location():
    polyline = pl((0, 0, 0), (2, 0, 0), (2, 2, 0))
    assert polyline.point_is_on_polyline(Point(2, 0)) and polyline.point_is_on_polyline(Point(1, 0))
    assert not polyline.point_is_on_polyline(Point(3, 0))  # on the extension
    assert not polyline.point_is_on_polyline(Point(1, 0, 1))  # above in z
    assert not Polyline([]).point_is_on_polyline(Point(0, 0)) and not pl((0, 0)).point_is_on_polyline(Point(0, 0))
    assert not Polyline([]).point_is_on_polyline("not a point")  # no segment: nothing is read
    assert polyline.point_is_on_polyline((1, 0))


# ------------------------------------------------------------------ cutting


@pytest.mark.parametrize("points, x, expected", [
    ([], 1, []),
    ([(0, 0)], 0, []),
    ([(0, 0), (1, 1)], 5, []),
    ([(0, 0), (1, 0), (1, 2), (2, 2)], 1, [(1, 0), (1, 2)]),  # vertical piece: its two ends
    ([(0, 0), (1, 0), (1, 1), (1, 3), (2, 3)], 1, [(1, 0), (1, 1), (1, 3)]),  # a run of vertical segments
    ([(3, 0), (3, 1)], 1, []),
    ([(1, 0), (1, 1), (1, 1), (1, 2)], 1, [(1, 0), (1, 1), (1, 2)]),
    ([(0, 0), (1, 1), (2, 0)], 1, [(1, 1)]),  # at a vertex: once
    ([(0, 0), (2, 2), (0, 4), (2, 4), (1, 2)], 1, [(1, 1), (1, 3), (1, 4), (1, 2)]),
    ([(0, 0), (2, 0), (2, 1), (0, 1), (0, 2), (2, 2)], 2, [(2, 0), (2, 1), (2, 2)]),
])
def test_crossings_with_a_vertical_line(points, x, expected):
    assert xy(pl(*points).intersections_with_x_location(x)) == expected


def test_crossings_convert_x_and_keep_the_own_points_of_vertical_pieces():
    polyline = pl((0, 0, 1), (1, 0, 2), (1, 2, 3), (2, 2, 4))
    # crossings lie at z 0, the vertical piece gives its own points: equal only in plan view
    assert [tuple(p) for p in polyline.intersections_with_x_location(1)] == [
        (1.0, 0.0, 0.0), (1.0, 0.0, 2.0), (1.0, 2.0, 3.0), (1.0, 2.0, 0.0)]
    assert [tuple(p) for p in polyline.intersections_with_x_location(0.5)] == [(0.5, 0.0, 0.0)]
    with pytest.raises(TypeError):
        polyline.intersections_with_x_location("a")


ZIGZAG = [(0, 0), (2, 0), (2, 2), (4, 2)]


@pytest.mark.parametrize("points, at, before, after", [
    (ZIGZAG, (1, 0), [(0, 0), (1, 0)], [(1, 0), (2, 0), (2, 2), (4, 2)]),  # inside a segment
    (ZIGZAG, (2, 0), [(0, 0), (2, 0)], [(2, 0), (2, 2), (4, 2)]),  # at an inner vertex
    (ZIGZAG, (0, 0), [(0, 0)], [(0, 0), (2, 0), (2, 2), (4, 2)]),  # at the first point
    (ZIGZAG, (4, 2), ZIGZAG, []),  # at the last point
    ([(0, 0), (2, 0), (2, 1), (1, 1), (1, -1)], (1, 0),  # passing the point twice
     [(0, 0), (1, 0), (1, 0)], [(1, 0), (2, 0), (2, 1), (1, 1), (1, 0), (1, -1)]),
    ([(0, 0), (1, 0), (1, 0), (2, 0)], (1, 0), [(0, 0), (1, 0)], [(1, 0), (2, 0)]),  # zero-length pair at the cut
])
def test_split(points, at, before, after):
    first, second = Polyline([Point(*p) for p in points], color=Color(1, 2, 3), identifier="x").split(Point(*at))
    assert plain(first) == before and plain(second) == after


def test_split_refuses_points_off_the_polyline():
    with pytest.raises(ValueError, match=r"^Trying to split a polyline on point Point\(5\.0, 5\.0, 0\.0\) that is not "
                                         r"on the polyline \[Point\(0\.0, 0\.0, 0\.0\), Point\(1\.0, 0\.0, 0\.0\)\]$"):
        pl((0, 0), (1, 0)).split(Point(5, 5))
    for polyline in (Polyline([]), pl((1, 1)), pl((1, 1), (1, 1))):
        with pytest.raises(ValueError, match="that is not on the polyline"):
            polyline.split(Point(1, 1))


L_SHAPE = [(0, 0), (2, 0), (2, 2)]


@pytest.mark.parametrize("start, end, inclusive, expected", [
    ((1, 0), (1, 0), True, [(1, 0)]),
    ((1, 0), (1, 0), False, []),
    ((0.5, 0), (1.5, 0), True, [(0.5, 0), (1.5, 0)]),
    ((0.5, 0), (1.5, 0), False, []),
    ((1, 0), (2, 1), True, [(1, 0), (2, 0), (2, 1)]),
    ((1, 0), (2, 1), False, [(2, 0)]),
    ((2, 2), (1, 0), True, []),  # start at the last point
    ((2, 2), (2, 2), False, []),
    ((1.5, 0), (0.5, 0), True, []),  # end before start
    ((0, 0), (2, 2), False, [(2, 0)]),
])
def test_polyline_between(start, end, inclusive, expected):
    polyline = Polyline([Point(*p) for p in L_SHAPE], identifier="x").translate((0, 0, 0))
    assert plain(polyline.get_polyline_between(Point(*start), Point(*end), inclusive)) == expected


def test_polyline_between_checks_start_then_end():
    polyline = pl(*L_SHAPE)
    with pytest.raises(ValueError, match="^start_point not on given polyline$"):
        polyline.get_polyline_between(Point(9, 9), Point(8, 8))
    with pytest.raises(ValueError, match="^end_point not on given polyline$"):
        polyline.get_polyline_between(Point(1, 0), Point(8, 8))
    with pytest.raises(ValueError, match="^start_point not on given polyline$"):
        Polyline([]).get_polyline_between(Point(0, 0), Point(0, 0))


# ------------------------------------------------------------------ overlaps and combination


@pytest.mark.parametrize("own, other, expected", [
    ([(0, 0), (2, 0)], [(3, 0), (1, 0)], [[(1, 0), (2, 0)]]),  # runs in own's direction
    ([(3, 0), (1, 0)], [(0, 0), (2, 0)], [[(2, 0), (1, 0)]]),
    ([(0, 0), (2, 0), (4, 0)], [(1, 0), (3, 0)], [[(1, 0), (2, 0), (3, 0)]]),  # across own's vertex
    ([(0, 0), (2, 0), (2, 2), (4, 2)], [(0, 0), (3, 0), (3, 2), (4, 2)], [[(0, 0), (2, 0)], [(3, 2), (4, 2)]]),
    ([(0, 0), (4, 0)], [(0, 0), (1, 0), (1, 1), (3, 1), (3, 0), (4, 0)], [[(0, 0), (1, 0), (4, 0)]]),
    ([(0, 0), (1, 0), (1, 0), (3, 0)], [(0, 0), (3, 0), (3, 0)], [[(0, 0), (1, 0), (3, 0)]]),  # repeats
    ([(0, 0), (1, 0)], [(1, 0), (2, 0)], []),  # touching only
    ([(0, 0), (2, 2)], [(0, 2), (2, 0)], []),  # crossing
    ([(0, 0)], [(0, 0), (1, 0)], []),
    ([(0, 0), (1, 0)], [], []),
])
def test_find_overlaps(own, other, expected):
    assert [plain(o) for o in pl(*own).find_overlaps(pl(*other))] == expected


def test_concatenate():
    q = pl((1, 0), (2, 0))
    assert plain(Polyline._concatenate(Polyline([]), q)) == [(1, 0), (2, 0)]
    assert plain(Polyline._concatenate(Polyline([]), Polyline([]))) == []
    assert plain(Polyline._concatenate(pl((0, 0), (1, 0)), q)) == [(0, 0), (1, 0), (2, 0)]
    assert plain(Polyline._concatenate(q, pl((2, 0)))) == [(1, 0), (2, 0)]
    with pytest.raises(ValueError, match="^Polylines can only be concatenated if the endpoint of the first line "
                                         "coincides with the start point of the second$"):
        Polyline._concatenate(pl((0, 0), (1, 0)), pl((2, 0), (3, 0)))


@pytest.mark.parametrize("own, other, expected", [
    ([], [(0, 0), (1, 0)], [(0, 0), (1, 0)]),
    ([(0, 0), (1, 0)], [], [(0, 0), (1, 0)]),
    ([(0, 0), (1, 0)], [(1, 0), (2, 0)], [(0, 0), (1, 0), (2, 0)]),  # end to end
    ([(0, 0), (1, 0)], [(2, 0), (1, 0)], [(0, 0), (1, 0), (2, 0)]),
    ([(0, 0), (1, 0)], [(5, 5), (0, 0)], [(5, 5), (0, 0), (1, 0)]),
    ([(1, 0), (0, 0)], [(1, 0), (5, 5)], [(5, 5), (1, 0), (0, 0)]),
    ([(0, 0), (2, 0)], [(1, 0), (3, 0)], [(0, 0), (1, 0), (2, 0), (3, 0)]),  # overlap at own's end
    ([(0, 0), (2, 0)], [(3, 0), (1, 0)], [(0, 0), (1, 0), (2, 0), (3, 0)]),
    ([(1, 0), (3, 0)], [(0, 0), (2, 0)], [(0, 0), (1, 0), (2, 0), (3, 0)]),  # overlap at own's start
    ([(1, 0), (3, 0)], [(2, 0), (0, 0)], [(0, 0), (1, 0), (2, 0), (3, 0)]),
    ([(0, 0), (3, 0)], [(1, 0), (2, 0)], [(0, 0), (1, 0), (2, 0), (3, 0)]),  # other within own
    ([(0, 0), (3, 0)], [(2, 0), (1, 0)], [(0, 0), (1, 0), (2, 0), (3, 0)]),
    ([(1, 0), (2, 0)], [(0, 0), (3, 0)], [(0, 0), (1, 0), (2, 0), (3, 0)]),  # own within other
    ([(1, 0), (2, 0)], [(3, 0), (0, 0)], [(0, 0), (1, 0), (2, 0), (3, 0)]),
    ([(0, 0), (1, 0), (2, 1)], [(0, 0), (1, 0), (2, 1)], [(0, 0), (1, 0), (2, 1)]),  # identical
    # two common stretches and a shared end: joined end to end
    ([(0, 0), (2, 0), (2, 2), (4, 2)], [(4, 2), (3, 2), (3, 0), (0, 0)],
     [(0, 0), (2, 0), (2, 2), (4, 2), (3, 2), (3, 0), (0, 0)]),
])
def test_combine_with(own, other, expected):
    assert plain(pl(*own).combine_with(pl(*other))) == expected


@pytest.mark.parametrize("own, other, message", [
    ([(0, 0), (1, 0)], [(0, 1), (1, 1)],
     r"^Only polylines with exactly one overlapping region can be combined, 0 were found\.$"),
    ([(0, 0), (2, 0), (2, 2), (4, 2)], [(0, -1), (0, 0), (1, 0), (1, 3), (3, 3), (3, 2), (4, 2), (5, 5)],
     r"^Only polylines with exactly one overlapping region can be combined, 2 were found\.$"),
    ([(0, 0), (2, 0)], [(1, 1), (1, 0), (3, 0)],
     "^The overlapping region of two combined polylines must lie at either end of those polylines$"),
    # a single overlap in the middle with the other polyline branching off
    ([(0, 0), (3, 0)], [(1, 1), (1, 0), (2, 0), (2, 1)],
     "^The overlapping region of two combined polylines must lie at either end of those polylines$"),
])
def test_combine_with_refuses(own, other, message):
    with pytest.raises(ValueError, match=message):
        pl(*own).combine_with(pl(*other))


# ------------------------------------------------------------------ lowest and highest profile


def profile(cls=Polyline, *a):
    return Polyline.get_lowest_or_highest_profile_x(*a) if cls is Polyline else cls.get_lowest_or_highest_profile_x(*a)


@pytest.mark.parametrize("first, second, lowest, expected", [
    ([], [(0, 0), (1, 1)], True, []),
    ([(0, 0), (1, 1)], [], False, []),
    ([(0, 0), (2, 0)], [(0, 1), (2, 1)], True, [(0, 0), (2, 0)]),  # no meeting: the whole lower one
    ([(0, 0), (2, 0)], [(0, 1), (2, 1)], False, [(0, 1), (2, 1)]),
    ([(0, 0), (2, 2)], [(0, 2), (2, 0)], True, [(0, 0), (1, 1), (2, 0)]),  # one crossing, listed once
    ([(0, 0), (2, 2)], [(0, 2), (2, 0)], False, [(0, 2), (1, 1), (2, 2)]),
    ([(0, 0), (2, 2)], [(0, 0), (2, 1)], True, [(0, 0), (2, 1)]),  # shared start point
    ([(0, 0), (1, 1), (2, 0)], [(0, 0), (1, 1), (2, 0)], True, [(0, 0), (1, 1), (2, 0)]),  # identical
    ([(-5, 0), (0, 0), (2, 2), (9, 2)], [(0, 2), (2, 0)], True, [(0, 0), (1, 1), (2, 0)]),  # common range only
    ([(0, 5), (0, 0), (2, 0), (2, -5)], [(0, 1), (2, 1)], True, [(0, 0), (2, 0)]),  # vertical pieces dropped
    ([(0, 0), (1, 0)], [(1, 1), (2, 1)], True, []),  # a common range of one x
])
def test_lowest_or_highest_profile(first, second, lowest, expected):
    assert xy(Polyline.get_lowest_or_highest_profile_x(pl(*first), pl(*second), lowest)) == expected


def test_profile_errors():
    rising, falling = pl((0, 0), (1, 0)), pl((1, 0), (0, 0))
    with pytest.raises(ValueError, match="^profile_1 is not monotonic ascending in x direction$"):
        Polyline.get_lowest_or_highest_profile_x(falling, falling, True)
    with pytest.raises(ValueError, match="^profile_2 is not monotonic ascending in x direction$"):
        Polyline.get_lowest_or_highest_profile_x(rising, falling, True)
    with pytest.raises(ValueError, match="do not overlap"):  # x ranges apart
        Polyline.get_lowest_or_highest_profile_x(rising, pl((2, 0), (3, 0)), True)
    with pytest.raises(ValueError, match="^start_point not on given polyline$"):  # vertical piece at the one x
        Polyline.get_lowest_or_highest_profile_x(pl((0, 0), (1, 0), (1, 1)), pl((1, 1), (2, 1)), True)


def test_profile_result_class_and_the_part_choice():
    class Mine(Polyline):
        pass

    assert type(Mine.get_lowest_or_highest_profile_x(pl((0, 0), (1, 0)), pl((1, 1), (2, 1)), True)) is Mine
    low, high = pl((0, 0), (2, 0)), pl((0, 0), (1, 0), (2, 1))
    assert Polyline._find_lowest_or_highest_profile(low, high, True) is low
    assert Polyline._find_lowest_or_highest_profile(low, high, False) is high
    assert Polyline._find_lowest_or_highest_profile(high, low, 1) is low
    assert Polyline._find_lowest_or_highest_profile(low, pl((0, 0), (2, 0)), False) is low  # ties: the first
    with pytest.raises(IndexError):
        Polyline._find_lowest_or_highest_profile(low, pl((5, 0), (6, 0)), True)


# ------------------------------------------------------------------ export


def test_export_path_and_glb():
    polyline = Polyline([Point(0, 0, 0), Point(0, 0, 0), Point(1, 2, 3)], color=Color(10, 20, 30), identifier="p")
    path = polyline.translate((5, 0, 0))._to_trimesh()
    assert path.vertices.tolist() == [[0, 0, 0], [0, 0, 0], [1, 2, 3]]
    assert len(path.entities) == 1 and path.entities[0].points.tolist() == [0, 1, 2]
    assert tuple(path.entities[0].color) == (10, 20, 30, 255)
    for shown in (polyline, Polyline([]), pl((1, 1))):
        document, _ = read_glb(_GLTF.to_gltf(shown).getvalue_binary())
        assert document["asset"]["version"] == "2.0"
    document, _ = read_glb(_GLTF.to_gltf(polyline).getvalue_binary())
    assert "p" in [node.get("name") for node in document["nodes"]]
