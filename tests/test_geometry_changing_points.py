"""Point lists that app code changes while the kit reads them: a point whose
coordinate read empties the list that holds it (the argument, or the polygon's
or extrusion's own list), and a thread that edits a polygon's points while
others read it. Every call ends in a result or an ordinary exception."""
import sys
import threading
import warnings

import pytest

import brivet.geometry as g
from bad_input import INTERNAL_TEXTS, Reading
from brivet.geometry import Extrusion, Line, Point, Polygon, _GLTF, circumference_is_clockwise


class Emptying(Point):
    """A point whose reads of x are counted down while a list is armed: the read that reaches zero
    empties that list (and disarms)."""

    armed = None
    countdown = 0

    def __getattribute__(self, name):
        cls = type(self)
        if cls.armed is not None and name in ("x", "_x"):
            cls.countdown -= 1
            if cls.countdown == 0:
                emptied, cls.armed = cls.armed, None
                del emptied[:]
        return object.__getattribute__(self, name)

    @classmethod
    def arm(cls, points, after):
        cls.armed, cls.countdown = points, after


class PropertyPoint(Point):
    """A point whose x is read by Python code, during which another thread may run."""

    @property
    def x(self):
        return self._x


def ordinary_outcome(operation):
    """Runs `operation`: a result or an ordinary exception passes, an internal error fails."""
    try:
        operation()
    except SystemError as error:
        raise AssertionError(f"internal error: {error!r}") from error
    except Exception as error:
        assert not any(text in str(error) for text in INTERNAL_TEXTS), error


def square(*kinds):
    """The unit square, counter-clockwise; the i-th point of the class kinds[i] (Emptying by default)."""
    kinds = kinds or (Emptying,) * 4
    return [cls(x, y) for cls, (x, y) in zip(kinds, [(0, 0), (1, 0), (1, 1), (0, 1)])]


SQUARES = {"every point": square, "one point among plain ones": lambda: square(Point, Emptying, Point, Point)}

# Operations on an argument list: label -> (whether the list is closed, call with the list).
ON_ARGUMENT = {
    "circumference_is_clockwise": (True, circumference_is_clockwise),
    "Polygon._get_ear": (False, lambda points: Polygon(square(Point, Point, Point, Point))._get_ear(points)),
    "Polygon._is_simple": (False, Polygon._is_simple),
    "Polygon(points)": (False, Polygon),
}

# Operations on a polygon whose own `points` is the list.
ON_POLYGON = {
    "centroid": lambda polygon: polygon.centroid,
    "moment_of_inertia": lambda polygon: polygon.moment_of_inertia,
    "cross_sectional_area": lambda polygon: polygon.cross_sectional_area,
    "_triangulate_by_earclipping": lambda polygon: polygon._triangulate_by_earclipping(),
    "_triangles": lambda polygon: polygon._triangles(),
    "_triangle_vertices_and_faces": lambda polygon: polygon._triangle_vertices_and_faces(),
    "has_clockwise_circumference": lambda polygon: polygon.has_clockwise_circumference(),
    "_check_duplicate_points": lambda polygon: polygon._check_duplicate_points(),
    "_verify": lambda polygon: polygon._verify(),
    "extrude": lambda polygon: polygon.extrude(Line((0, 0, 0), (0, 0, 1))),
    "_to_trimesh": lambda polygon: polygon._to_trimesh(),
    "GLB export": lambda polygon: _GLTF.to_gltf(polygon).getvalue_binary(),
}

READS = range(1, 30)  # the read that empties the list: each position of every pass over it


@pytest.mark.parametrize("make", SQUARES.values(), ids=SQUARES.keys())
@pytest.mark.parametrize("operation", ON_ARGUMENT.values(), ids=ON_ARGUMENT.keys())
def test_argument_emptied_while_its_points_are_read(operation, make):
    closed, operation = operation
    for after in READS:
        points = make()
        if closed:
            points.append(points[0])
        Emptying.arm(points, after)
        ordinary_outcome(lambda: operation(points))
    Emptying.arm(None, 0)


@pytest.mark.parametrize("make", SQUARES.values(), ids=SQUARES.keys())
@pytest.mark.parametrize("operation", ON_POLYGON.values(), ids=ON_POLYGON.keys())
def test_own_points_emptied_while_they_are_read(operation, make):
    for after in READS:
        for clockwise in (False, True):
            polygon = Polygon(make()[::-1] if clockwise else make())
            Emptying.arm(polygon.points, after)
            ordinary_outcome(lambda: operation(polygon))
    Emptying.arm(None, 0)


def test_emptied_list_gives_what_its_points_gave_when_the_read_began():
    # The points are read from the list as it was when the call began.
    points = square()
    points.append(points[0])
    expected = circumference_is_clockwise(list(points))
    Emptying.arm(points, 1)
    assert circumference_is_clockwise(points) == expected and points == []
    polygon = Polygon(square())
    Emptying.arm(polygon.points, 1)
    assert len(polygon._triangulate_by_earclipping()) == 2 and polygon.points == []


@pytest.mark.parametrize("operation", [
    lambda extrusion: extrusion._create_visualisation_elements(),
    lambda extrusion: Extrusion(extrusion._profile, extrusion.line),
], ids=["_create_visualisation_elements", "Extrusion(profile)"])
def test_extrusion_profile_emptied_while_it_is_read(operation):
    for after in range(1, 80):
        profile = square()[::-1]
        profile.append(profile[0])
        extrusion = Extrusion(profile, Line((0, 0, 0), (0, 0, 2)))
        Emptying.arm(extrusion._profile, after)
        ordinary_outcome(lambda: operation(extrusion))
    Emptying.arm(None, 0)


@pytest.mark.parametrize("cls", [Point, PropertyPoint])
def test_points_edited_while_eight_threads_read_the_polygon(cls):
    polygon = Polygon(square(cls, cls, cls, cls))
    operations = [lambda: polygon.centroid, lambda: polygon.moment_of_inertia, polygon._triangulate_by_earclipping,
                  lambda: _GLTF.to_gltf(polygon).getvalue_binary()]
    stop = threading.Event()
    failures = []

    def edit():
        while not stop.is_set():
            polygon.points.insert(2, cls(2, 0.5))
            polygon.points.insert(2, cls(1.5, 0.2))
            del polygon.points[4:]

    def read(first):
        try:
            for i in range(40):
                ordinary_outcome(operations[(first + i) % len(operations)])
        except BaseException as error:  # handed back to the test's thread
            failures.append(error)

    previous = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            editor = threading.Thread(target=edit)
            readers = [threading.Thread(target=read, args=(k,)) for k in range(8)]
            editor.start()
            for reader in readers:
                reader.start()
            for reader in readers:
                reader.join()
            stop.set()
            editor.join()
    finally:
        sys.setswitchinterval(previous)
    assert not failures, failures[0]


# ------------------------------------------------------------------ numbers handed on to numpy


def emptying_rows(rows, columns):
    """A list of `rows` lists of `columns` numbers (a flat list when rows is 0); reading a number
    empties the list that holds it and the outer list."""
    outer = []
    for _ in range(rows or 1):
        row = []
        row.extend(Reading(lambda row=row: (row.clear(), outer.clear())) for _ in range(columns))
        outer.append(row)
    return outer if rows else outer[0]


def with_transformation(value):
    line = Line(Point(0, 0, 0), Point(1, 1, 1))
    line._transformation = value
    return line.length


TO_NUMPY = {
    "Line._transformation, 4x4": lambda: with_transformation(emptying_rows(4, 4)),
    "Line._transformation, flat": lambda: with_transformation(emptying_rows(0, 4)),
    "translation_matrix": lambda: g.translation_matrix(emptying_rows(0, 3)),
    "translation_matrix, nested": lambda: g.translation_matrix(emptying_rows(3, 1)),
    "rotation_matrix direction": lambda: g.rotation_matrix(0.5, emptying_rows(0, 3)),
    "rotation_matrix point": lambda: g.rotation_matrix(0.5, (0, 0, 1), emptying_rows(3, 1)),
    "reflection_matrix point": lambda: g.reflection_matrix(emptying_rows(0, 3), (0, 0, 1)),
    "reflection_matrix normal": lambda: g.reflection_matrix((0, 0, 0), emptying_rows(3, 1)),
    "unit_vector": lambda: g.unit_vector(emptying_rows(3, 3)),
    "calculate_distance_vector": lambda: g.calculate_distance_vector(emptying_rows(3, 1), (1, 2, 3)),
    "Point.get_local_coordinates": lambda: Point(1, 2, 3).get_local_coordinates(emptying_rows(3, 1)),
}


@pytest.mark.parametrize("operation", TO_NUMPY.values(), ids=TO_NUMPY.keys())
def test_lists_emptied_while_numpy_converts_them(operation):
    # numpy 1.x read such lists through pointers into their storage (a crash on 3.8).
    ordinary_outcome(operation)
