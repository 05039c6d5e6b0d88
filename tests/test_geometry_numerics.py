"""The numeric core of brivet.geometry against the Python expressions it stands for, bit for bit,
over random floats of every magnitude."""
import math
import random
import struct

import pytest

from brivet.core import ISCLOSE_ATOL, ISCLOSE_RTOL
from brivet.geometry import Line, Point, Vector


def _random_float(rng):
    """Any finite double: random sign, mantissa and binary exponent."""
    while True:
        value = struct.unpack("<d", struct.pack("<Q", rng.getrandbits(64)))[0]
        if math.isfinite(value) and abs(value) < 1e150:  # squares of three of them stay finite
            return value


def _floats(count, seed):
    rng = random.Random(seed)
    values = [_random_float(rng) for _ in range(count)]
    values += [rng.uniform(-1e3, 1e3) for _ in range(count)]  # the magnitudes of real models
    return values


def _triples(count, seed):
    values = _floats(3 * count, seed)
    return [tuple(values[i:i + 3]) for i in range(0, len(values), 3)]


def _bits(value):
    return struct.pack("<d", value)


def test_squared_magnitude_is_the_power_operation():
    # x * x and x ** 2 differ in the last bit for some x; the documented expression is the power.
    x = -881.9901211891306
    assert x * x != x ** 2
    assert _bits(Vector(x, 0, 0).squared_magnitude) == _bits(x ** 2 + 0.0 ** 2 + 0.0 ** 2)
    for a, b, c in _triples(1000, 1):
        assert _bits(Vector(a, b, c).squared_magnitude) == _bits(a ** 2 + b ** 2 + c ** 2)
        assert _bits(Vector(a, b, c).magnitude) == _bits(math.sqrt(a ** 2 + b ** 2 + c ** 2))


def test_products_and_sums():
    triples = _triples(1000, 2)
    for (a, b, c), (d, e, f) in zip(triples, reversed(triples)):
        u, w = Vector(a, b, c), Vector(d, e, f)
        assert _bits(u.dot(w)) == _bits(a * d + b * e + c * f)
        assert list(map(_bits, u.cross(w))) == list(map(_bits, (b * f - c * e, c * d - a * f, a * e - b * d)))
        assert list(map(_bits, u + w)) == list(map(_bits, (a + d, b + e, c + f)))
        assert list(map(_bits, u - w)) == list(map(_bits, (a - d, b - e, c - f)))
        assert list(map(_bits, u * d)) == list(map(_bits, (a * d, b * d, c * d)))
        assert list(map(_bits, Point(a, b, c).vector_to((d, e, f)))) == list(map(_bits, (d - a, e - b, f - c)))


def test_normalize_and_line_length():
    for a, b, c in _triples(1000, 3):
        magnitude = math.sqrt(a ** 2 + b ** 2 + c ** 2)
        if magnitude == 0:
            continue
        expected = (a / magnitude, b / magnitude, c / magnitude)
        assert list(map(_bits, Vector(a, b, c).normalize())) == list(map(_bits, expected))
        if Point(a, b, c) == Point(0, 0, 0):
            continue  # no line
        line = Line(Point(0, 0, 0), Point(a, b, c))
        assert _bits(line.length) == _bits(math.sqrt((a - 0.0) ** 2 + (b - 0.0) ** 2 + (c - 0.0) ** 2))


@pytest.mark.parametrize("scale", [1.0, 1e-9, 1e-3, 1e9])
def test_equality_is_math_isclose_per_component(scale):
    rng = random.Random(4)
    for _ in range(1000):
        p = [rng.uniform(-1, 1) * scale for _ in range(3)]
        # Neighbours at distances around the tolerances, so both answers occur.
        q = [x + rng.choice([-1, 1]) * rng.uniform(0, 2) * max(ISCLOSE_ATOL, abs(x) * ISCLOSE_RTOL) for x in p]
        expected = all(math.isclose(x, y, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL) for x, y in zip(p, q))
        assert (Vector(*p) == Vector(*q)) is expected
        assert (Point(*p) == Point(*q)) is expected
