"""Vector and Point: construction, tolerant comparison, arithmetic, text form."""
import math
import pickle
import copy
import warnings
import weakref

import numpy as np
import pytest

from brivet.core import ISCLOSE_ATOL, ISCLOSE_RTOL
from brivet.geometry import Point, Vector
from fresh_interpreter import run_python


class MyVector(Vector):
    pass


class MyPoint(Point):
    pass


# ------------------------------------------------------------------ Vector


def test_vector_construction_converts_to_floats():
    v = Vector(1, 2)
    assert (v.x, v.y, v.z) == (1.0, 2.0, 0.0)
    assert all(type(c) is float for c in (v.x, v.y, v.z))
    assert repr(v) == "Vector(1.0, 2.0, 0.0)"
    assert Vector(True, 0).x == 1.0
    assert Vector(x=1, y=2, z=3).coordinates == (1.0, 2.0, 3.0)
    assert Vector(np.float32(0.5), np.int64(2)).coordinates == (0.5, 2.0, 0.0)
    assert vars(Vector(1, 2, 3)) == {"x": 1.0, "y": 2.0, "z": 3.0}  # plain instance attributes


@pytest.mark.parametrize("args, error", [((None, 1), TypeError), (("1", 2), TypeError), ((1,), TypeError),
                                         ((10 ** 400, 1), OverflowError), ((1, 2, 3, 4), TypeError)])
def test_vector_construction_errors(args, error):
    with pytest.raises(error):
        Vector(*args)


def test_vector_indexing_and_iteration():
    v = Vector(1, 2, 3)
    assert (v[0], v[1], v[2], v[True]) == (1.0, 2.0, 3.0, 2.0)
    for index in (3, -1, 10 ** 30):
        with pytest.raises(IndexError, match="^list index out of range$"):
            v[index]
    for index, name in ((1.0, "float"), ("x", "str"), (slice(0, 2), "slice")):
        with pytest.raises(TypeError, match=f"^list indices must be integers, not {name}$"):
            v[index]
    assert list(v) == [1.0, 2.0, 3.0]
    x, y, z = v
    assert (x, y, z) == (1.0, 2.0, 3.0)
    assert v.coordinates == (1.0, 2.0, 3.0) and v.coordinates is not v.coordinates


def test_vector_equality_is_tolerant_and_typed():
    v = Vector(1, 2, 3)
    close = Vector(1 + ISCLOSE_RTOL / 2, 2, 3 + ISCLOSE_ATOL / 2)
    assert v == close and not (v != close)
    assert v != Vector(1, 2, 3.1)
    assert Vector(0, 0, 0) == Vector(ISCLOSE_ATOL / 2, 0, 0)
    assert v != Point(1, 2, 3) and v != (1.0, 2.0, 3.0)
    assert v == MyVector(1, 2, 3) and MyVector(1, 2, 3) == v
    nan = Vector(math.nan, 0, 0)
    assert nan != nan
    assert Vector(math.inf, 0, 0) == Vector(math.inf, 0, 0) and Vector(math.inf, 0, 0) != Vector(1e308, 0, 0)
    with pytest.raises(TypeError, match="unhashable"):
        hash(v)


def test_vector_arithmetic():
    a, b = Vector(1, 2, 3), Vector(4, 5, 6)
    assert -a == Vector(-1, -2, -3) and repr(-a) == "Vector(-1.0, -2.0, -3.0)"
    assert a + a == Vector(2, 4, 6) and b - a == Vector(3, 3, 3) and repr(a - a) == "Vector(0.0, 0.0, 0.0)"
    assert a * 3 == Vector(3, 6, 9) and 3 * a == Vector(3, 6, 9) and a * True == a
    assert a + Point(1, 1, 1) == Vector(2, 3, 4)
    assert a.dot(a) == 14.0 and type(a.dot(a)) is float
    assert Vector(1, 0, 0).cross(Vector(0, 1, 0)) == Vector(0, 0, 1)
    assert a.cross(b) == Vector(-3, 6, -3)
    assert (a.x, a.y, a.z) == (1.0, 2.0, 3.0)  # operands unchanged
    c = a
    c += b
    assert c == Vector(5, 7, 9) and a == Vector(1, 2, 3)
    with pytest.raises(TypeError):
        a * a
    with pytest.raises(TypeError):
        a * "2"
    with pytest.raises(TypeError):
        a / 2
    with pytest.raises(TypeError):
        (1, 2, 3) + a  # no reflected addition
    with pytest.raises(AttributeError):
        a + (1, 2, 3)
    with pytest.raises(AttributeError):
        a.dot(1)


def test_vector_magnitudes_and_normalize():
    assert Vector(3, 4).squared_magnitude == 25.0 and Vector(3, 4).magnitude == 5.0
    assert Vector(0, 3, 4).normalize() == Vector(0.0, 0.6, 0.8)
    with pytest.raises(OverflowError):
        Vector(1e200, 0).magnitude
    assert Vector(1e-200, 0).squared_magnitude == 0.0
    assert Vector(math.inf, 0).magnitude == math.inf
    for null in (Vector(0, 0, 0), Vector(1e-200, 0, 0)):
        with pytest.raises(ValueError, match="^Null vector can't be normalized$") as info:
            null.normalize()
        assert isinstance(info.value.__cause__, ZeroDivisionError)


def test_vector_results_keep_the_subclass():
    a, b = MyVector(1, 2, 3), MyVector(0, 1, 0)
    for result in (-a, a + b, a - b, a * 2, 2 * a, a.normalize(), a.cross(b)):
        assert type(result) is MyVector
    assert type(Vector(1, 2, 3) + a) is Vector


def test_vector_components_assigned_by_app_code_use_the_interpreters_arithmetic():
    v = Vector(1, 2, 3)
    v.x = 2  # not validated
    assert v + v == Vector(4, 4, 6) and v.dot(v) == 17 and repr(v) == "Vector(2, 2.0, 3.0)"
    v.y = np.float64(0.5)
    assert v.squared_magnitude == pytest.approx(13.25) and v * 2 == Vector(4, 1, 6)
    v.z = "a"
    with pytest.raises(TypeError):
        v + v
    del v.x
    with pytest.raises(AttributeError):
        v.dot(Vector(1, 1, 1))


def test_vector_results_hold_ordinary_instance_attributes():
    a, b = Vector(1, 2, 3), Vector(4, 5, 6)
    for result in (a + b, a - b, -a, a * 2, a.cross(b), a.normalize()):
        assert list(vars(result)) == ["x", "y", "z"] and all(type(c) is float for c in vars(result).values())
        result.label = "r"
        del result.x
        result.x = 7
        assert list(vars(result)) == ["y", "z", "label", "x"] and result.x == 7
        assert weakref.ref(result)() is result


class RightOperand(Vector):
    def __radd__(self, other):
        return "radd"

    def __rsub__(self, other):
        return "rsub"


class OwnAddition(Vector):
    def __add__(self, other):
        return "own"


class LeftOperand:
    def __add__(self, other):
        return "left"

    def __sub__(self, other):
        return NotImplemented


def test_vector_operator_dispatch():
    a = Vector(1, 2, 3)
    # A subclass's reflected method on the right runs first, as for any class.
    assert a + RightOperand(1, 1, 1) == "radd" and a - RightOperand(1, 1, 1) == "rsub"
    assert OwnAddition(1, 2, 3) + a == "own" and type(a + OwnAddition(1, 1, 1)) is Vector
    assert LeftOperand() + a == "left"
    with pytest.raises(TypeError, match="unsupported operand"):
        LeftOperand() - a
    with pytest.raises(AttributeError):
        a + LeftOperand()
    assert type(MyVector(1, 2, 3) - a) is MyVector and type(a - MyVector(1, 2, 3)) is Vector


def test_vector_operations_follow_changes_to_the_class():
    # In a process of its own: the class is changed and restored.
    code = """
        from brivet.geometry import Vector
        a, b = Vector(1, 2, 3), Vector(4, 5, 6)
        Vector.label = "unrelated"
        assert a + b == Vector(5, 7, 9) and vars(a - b) == {"x": -3.0, "y": -3.0, "z": -3.0}
        Vector.x = property(lambda self: 10.0, lambda self, value: None)
        assert (a + b).y == 7.0 and vars(a.cross(b)) == {"y": -30.0, "z": 30.0} and a.dot(b) == 128.0
        del Vector.x
        init = Vector.__init__
        Vector.__init__ = lambda self, *args: setattr(self, "made", args)
        assert [vars(r) for r in (a + b, -a, a.cross(b))] == [{"made": (5.0, 7.0, 9.0)}, {"made": (-1.0, -2.0, -3.0)},
                                                             {"made": (-3.0, 6.0, -3.0)}]
        Vector.__init__ = init
        Vector.__setattr__ = lambda self, name, value: object.__setattr__(self, name, 2 * value)
        assert vars(a + b) == {"x": 10.0, "y": 14.0, "z": 18.0}
        del Vector.__setattr__
        assert vars(a + b) == {"x": 5.0, "y": 7.0, "z": 9.0}
        add, sub = Vector.__add__, Vector.__sub__
        del Vector.__sub__
        try:
            a - b
        except TypeError:
            print("deleted")
        Vector.__add__ = lambda self, other: "patched +"
        Vector.__sub__ = lambda self, other: "patched -"
        assert (a + b, a - b) == ("patched +", "patched -")
        Vector.__add__, Vector.__sub__ = add, sub
        assert a + b == Vector(5, 7, 9) and a - b == Vector(-3, -3, -3)
        Vector.__radd__ = lambda self, other: "reflected"
        assert 1 + a == "reflected"
        Vector.__getattribute__ = lambda self, name: 1.0 if name in "xyz" else object.__getattribute__(self, name)
        assert vars(a + b) == {"x": 2.0, "y": 2.0, "z": 2.0} and a.dot(b) == 3.0 and list(a) == [1.0, 1.0, 1.0]
    """
    assert run_python(code) == "deleted\n"


def test_vector_copies_and_pickles():
    v = Vector(1, 2, 3)
    for other in (copy.copy(v), copy.deepcopy(v), pickle.loads(pickle.dumps(v))):
        assert other == v and other is not v and other + v == Vector(2, 4, 6)


# ------------------------------------------------------------------ Point


def test_point_construction():
    p = Point(1, 2)
    assert (p.x, p.y, p.z) == (1.0, 2.0, 0.0) and repr(p) == "Point(1.0, 2.0, 0.0)"
    assert all(type(c) is float for c in p)
    assert vars(Point(1, 2, 3)) == {"_x": 1.0, "_y": 2.0, "_z": 3.0}
    for args in ((None, 2), (1, 2, None), (1, None)):
        with pytest.raises(TypeError, match=r"^Cannot instantiate a Point with None\.$"):
            Point(*args)
    with pytest.raises(TypeError, match="must be real number, not str"):
        Point("1", 2)
    with pytest.raises(AttributeError):
        p.x = 5
    assert p.x == 1.0


def test_point_indexing_iteration_and_equality():
    p = Point(1, 2, 3)
    assert (p[0], p[1], p[2]) == (1.0, 2.0, 3.0) and tuple(p) == (1.0, 2.0, 3.0)
    for index in (3, -1):
        with pytest.raises(IndexError, match="^list index out of range$"):
            p[index]
    with pytest.raises(TypeError, match="^list indices must be integers, not float$"):
        p[1.5]
    assert p == Point(1, 2, 3) and p.coincides_with(Point(1, 2, 3))
    assert p == Point(1 + ISCLOSE_RTOL / 2, 2, 3) and p != Point(1, 2, 3.001)
    assert not (p == Vector(1, 2, 3)) and not (p == (1, 2, 3)) and not p.coincides_with((1, 2, 3))
    assert p == MyPoint(1, 2, 3)
    with pytest.raises(TypeError, match="unhashable"):
        hash(p)
    with pytest.raises(TypeError):
        p - Point(0, 0, 0)


def test_point_coordinates_copy_and_vector_to():
    p = Point(1, 2, 3)
    c = p.coordinates
    assert c.dtype == np.float64 and c.shape == (3,) and list(c) == [1.0, 2.0, 3.0]
    assert p.coordinates is not c
    c[0] = 9
    assert p.x == 1.0
    for source in (p, MyPoint(1, 2, 3)):
        duplicate = source.copy()
        assert duplicate == source and duplicate is not source and type(duplicate) is type(source)
    assert p.vector_to(Point(0, 0, 0)) == Vector(-1, -2, -3)
    assert p.vector_to((0, 0, 0)) == Vector(-1, -2, -3)
    assert p.vector_to(np.array([1.0, 2.0, 4.0])) == Vector(0, 0, 1)
    assert type(MyPoint(1, 2, 3).vector_to((0, 0, 0))) is Vector
    with pytest.raises(IndexError):
        p.vector_to((1, 2))
    with pytest.raises(TypeError):
        p.vector_to(("a", 1, 2))


def test_point_local_coordinates():
    p = Point(1, 2, 3)
    assert list(p.get_local_coordinates(Point(1, 1, 1))) == [0.0, 1.0, 2.0]
    assert list(p.get_local_coordinates((1, 1, 1))) == [0.0, 1.0, 2.0]
    assert list(p.get_local_coordinates((1,))) == [0.0, 1.0, 2.0]  # broadcast
    with pytest.raises(ValueError):
        p.get_local_coordinates((1, 1))
    with pytest.raises(TypeError):
        p.get_local_coordinates(5)
    origin = Point(0, 0, 0)
    assert list(Point(0, 0, 2).get_local_coordinates(origin, True)) == [2.0, 0.0, 0.0]
    for point, expected in ((Point(1, 0, 0), (1.0, math.pi / 2, 0.0)), (Point(0, 1, 0), (1.0, math.pi / 2, math.pi / 2)),
                            (Point(-1, 0, 0), (1.0, math.pi / 2, math.pi))):
        assert point.get_local_coordinates(origin, spherical=True) == pytest.approx(expected)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        r, theta, phi = origin.get_local_coordinates(origin, True)
    assert r == 0.0 and phi == 0.0 and math.isnan(theta)
