from bad_input import INTERNAL_TEXTS
from brivet.geometry import Line, Point, Polyline


def _polyline():
    return Polyline([Point(0, 0), Point(2, 0), Point(2, 2), Point(4, 2)])


def _transformed(value):
    polyline = _polyline()
    polyline._transformation = value
    return polyline


def _every_operation(polyline):
    """Runs every operation of `polyline`; ordinary exceptions are expected, internal ones are not."""
    other = _polyline()
    operations = [
        lambda: polyline.points, lambda: polyline.lines, lambda: polyline.x_min, lambda: polyline.y_max,
        lambda: polyline.serialize(), polyline.filter_duplicate_points, polyline.get_reversed_polyline,
        polyline.is_monotonic_ascending_x, lambda: polyline.is_equal_to(other),
        lambda: polyline.intersections_with_polyline(other), lambda: other.intersections_with_polyline(polyline),
        lambda: polyline.intersections_with_x_location(1), lambda: polyline.point_is_on_polyline(Point(1, 0)),
        lambda: polyline.split(Point(2, 1)), lambda: polyline.get_polyline_between(Point(1, 0), Point(2, 1)),
        lambda: polyline.find_overlaps(other), lambda: other.find_overlaps(polyline),
        lambda: polyline.combine_with(other), lambda: other.combine_with(polyline),
        lambda: Polyline.get_lowest_or_highest_profile_x(polyline, other, True),
        lambda: Polyline.get_lowest_or_highest_profile_x(other, polyline, False), polyline._to_trimesh,
    ]
    for operation in operations:
        try:
            operation()
        except SystemError:
            raise
        except Exception as error:
            if any(text in str(error) for text in INTERNAL_TEXTS):
                raise


ROWS = [
    ("Polyline(points)", lambda v: Polyline(v).points),
    ("Polyline(points) element", lambda v: Polyline([Point(0, 0), v]).lines),
    ("Polyline(points) export", lambda v: Polyline([v, Point(1, 1)])._to_trimesh()),
    ("Polyline(color) export", lambda v: Polyline([Point(0, 0)], color=v)._to_trimesh()),
    ("Polyline(identifier)", lambda v: Polyline([], identifier=v)),
    ("Polyline._transformation", lambda v: _every_operation(_transformed(v))),
    ("Polyline coordinate, every operation", lambda v: _every_operation(_polyline().__class__(
        [Point(0, 0), Point(v, 1), Point(2, 2), Point(3, v)]))),
    ("Polyline.from_lines(lines)", lambda v: Polyline.from_lines(v)),
    ("Polyline.from_lines(lines) item", lambda v: Polyline.from_lines([Line((0, 0), (1, 0)), v])),
    ("Polyline._deserialize(points)", lambda v: Polyline._deserialize(v)),
    ("Polyline._deserialize(points) value", lambda v: Polyline._deserialize([{"x": v, "y": 1}])),
    ("Polyline.is_equal_to(other)", lambda v: _polyline().is_equal_to(v)),
    ("Polyline.is_monotonic_ascending_x(strict)", lambda v: _polyline().is_monotonic_ascending_x(v)),
    ("Polyline.intersections_with_polyline(other)", lambda v: _polyline().intersections_with_polyline(v)),
    ("Polyline.intersections_with_x_location(x)", lambda v: _polyline().intersections_with_x_location(v)),
    ("Polyline.point_is_on_polyline(point)", lambda v: _polyline().point_is_on_polyline(v)),
    ("Polyline.split(point)", lambda v: _polyline().split(v)),
    ("Polyline.get_polyline_between(start_point)", lambda v: _polyline().get_polyline_between(v, Point(2, 1))),
    ("Polyline.get_polyline_between(end_point)", lambda v: _polyline().get_polyline_between(Point(1, 0), v)),
    ("Polyline.get_polyline_between(inclusive)",
     lambda v: _polyline().get_polyline_between(Point(1, 0), Point(2, 1), v)),
    ("Polyline.find_overlaps(other)", lambda v: _polyline().find_overlaps(v)),
    ("Polyline.combine_with(other)", lambda v: _polyline().combine_with(v)),
    ("Polyline._concatenate(polyline_2)", lambda v: Polyline._concatenate(_polyline(), v)),
    ("Polyline.get_lowest_or_highest_profile_x(profile_1)",
     lambda v: Polyline.get_lowest_or_highest_profile_x(v, _polyline(), True)),
    ("Polyline.get_lowest_or_highest_profile_x(lowest)",
     lambda v: Polyline.get_lowest_or_highest_profile_x(_polyline(), Polyline([Point(0, 1), Point(4, 1)]), v)),
    ("Polyline._find_lowest_or_highest_profile(lowest)",
     lambda v: Polyline._find_lowest_or_highest_profile(_polyline(), Polyline([Point(0, 1), Point(4, 1)]), v)),
]
