"""Vector and Point operations of brivet.geometry against pure-Python classes
with __slots__ and the same behaviour (float conversion, results of the
receiver's class, any operand with x, y and z, tolerant equality through
math.isclose with the core tolerances).

Targets: speed-up >= 3.0 for Vector addition, subtraction and cross product,
>= 2.0 for the other cases."""
import math

from harness import Case, compare

from brivet.core import ISCLOSE_ATOL, ISCLOSE_RTOL
from brivet.geometry import Point, Vector


class PyVector:
    __slots__ = ("x", "y", "z")

    def __init__(self, x, y, z=0.0):
        x, y, z = float(x), float(y), float(z)
        self.x = x
        self.y = y
        self.z = z

    def __add__(self, other):
        return self.__class__(self.x + other.x, self.y + other.y, self.z + other.z)

    def __sub__(self, other):
        return self.__class__(self.x - other.x, self.y - other.y, self.z - other.z)

    def dot(self, other):
        return self.x * other.x + self.y * other.y + self.z * other.z

    def cross(self, other):
        return self.__class__(self.y * other.z - self.z * other.y, self.z * other.x - self.x * other.z,
                              self.x * other.y - self.y * other.x)


class PyPoint:
    __slots__ = ("_x", "_y", "_z")

    def __init__(self, x, y, z=0.0):
        if x is None or y is None or z is None:
            raise TypeError("Cannot instantiate a Point with None.")
        x, y, z = float(x), float(y), float(z)
        self._x = x
        self._y = y
        self._z = z

    def __eq__(self, other):
        if not isinstance(other, PyPoint):
            return NotImplemented
        if not math.isclose(self._x, other._x, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL):
            return False
        if not math.isclose(self._y, other._y, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL):
            return False
        return math.isclose(self._z, other._z, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL)


NAMESPACE = {
    "v": Vector(1.5, -2.0, 3.25), "w": Vector(0.5, 4.0, -1.0),
    "pv": PyVector(1.5, -2.0, 3.25), "pw": PyVector(0.5, 4.0, -1.0),
    "p": Point(1.5, -2.0, 3.25), "q": Point(1.5, -2.0, 3.25),
    "pp": PyPoint(1.5, -2.0, 3.25), "pq": PyPoint(1.5, -2.0, 3.25),
}

CASES = [
    Case("Vector addition v + w", "v + w", "pv + pw"),
    Case("Vector subtraction v - w", "v - w", "pv - pw"),
    Case("Vector.dot", "v.dot(w)", "pv.dot(pw)"),
    Case("Vector.cross", "v.cross(w)", "pv.cross(pw)"),
    Case("Point equality p == q", "p == q", "pp == pq"),
]


def main():
    compare("Vector and Point operations", "pure-Python class with __slots__ and the same behaviour", CASES,
            namespace=NAMESPACE, number=1_000_000)


if __name__ == "__main__":
    main()
