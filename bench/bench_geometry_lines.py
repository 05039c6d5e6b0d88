"""Lines and geographic conversions of brivet.geometry.

(a) 10^5 points from RD to WGS84 and back through `GeoPoint.from_rd` and
    `.rd`, against pyproj's transformer between EPSG:28992 and EPSG:4326 called
    point by point (target: speed-up >= 1.0), and the largest disagreement with
    pyproj in metres over a grid covering the Netherlands. Skipped when pyproj
    is not installed (it is in the `bench` extra).
(b) All pairs of two sets of 300 segments through
    `calculate_intersection_bounded_lines`, against a pure-Python version of the
    same formulas on plain point objects (target: speed-up >= 5.0)."""
import math
import random

from harness import Case, compare

from brivet.core import ISCLOSE_ATOL, ISCLOSE_RTOL
from brivet.geometry import GeoPoint, Line, calculate_intersection_bounded_lines

# ------------------------------------------------------------------ (a) RD <-> WGS84


def _rd_grid(nx, ny):
    """RD points on a regular grid over the Netherlands' extent."""
    return [(13_000.0 + i * (278_000.0 - 13_000.0) / (nx - 1), 306_000.0 + j * (620_000.0 - 306_000.0) / (ny - 1))
            for i in range(nx) for j in range(ny)]


def _metres(lat1, lon1, lat2, lon2):
    """Great-circle distance on the mean Earth sphere."""
    p1, p2 = math.radians(lat1), math.radians(lat2)
    dp, dl = p2 - p1, math.radians(lon2 - lon1)
    h = math.sin(dp / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
    return 2 * 6_371_008.8 * math.asin(math.sqrt(h))


def _rd_disagreement(to_wgs, to_rd):
    """Largest differences with pyproj over a 60 x 70 grid: of the WGS84 position
    of RD points, and of the RD position of pyproj's WGS84 points."""
    worst_wgs = worst_rd = 0.0
    for x, y in _rd_grid(60, 70):
        point = GeoPoint.from_rd((x, y))
        lat, lon = to_wgs.transform(x, y)
        worst_wgs = max(worst_wgs, _metres(point.lat, point.lon, lat, lon))
        rd_x, rd_y = GeoPoint(lat, lon).rd
        px, py = to_rd.transform(lat, lon)
        worst_rd = max(worst_rd, math.hypot(rd_x - px, rd_y - py))
    return worst_wgs, worst_rd


def bench_rd():
    try:
        from pyproj import Transformer
    except ImportError:
        print("\nRD <-> WGS84: pyproj is not installed (pip install .[bench]); skipped")
        return
    to_wgs = Transformer.from_crs("EPSG:28992", "EPSG:4326")  # (x, y) -> (lat, lon)
    to_rd = Transformer.from_crs("EPSG:4326", "EPSG:28992")
    points = [(x + 0.5, y + 0.25) for x, y in _rd_grid(250, 400)]  # 10^5 points
    compare(
        "RD -> WGS84 -> RD, 10^5 points one by one", "pyproj Transformer (EPSG:28992 <-> EPSG:4326)",
        [Case("GeoPoint.from_rd(xy).rd",
              "for xy in points: GeoPoint.from_rd(xy).rd",
              "for x, y in points: to_rd.transform(*to_wgs.transform(x, y))")],
        namespace={"points": points, "GeoPoint": GeoPoint, "to_wgs": to_wgs, "to_rd": to_rd}, number=1, repeat=3)
    worst_wgs, worst_rd = _rd_disagreement(to_wgs, to_rd)
    print(f"  largest disagreement with pyproj over the Netherlands: from_rd {worst_wgs:.3f} m, rd {worst_rd:.3f} m")


# ------------------------------------------------------------------ (b) segment intersections


def _close(a, b):
    return math.isclose(a, b, rel_tol=ISCLOSE_RTOL, abs_tol=ISCLOSE_ATOL)


class PyPoint:
    __slots__ = ("x", "y", "z")

    def __init__(self, x, y, z=0.0):
        self.x, self.y, self.z = float(x), float(y), float(z)

    def __eq__(self, other):
        return _close(self.x, other.x) and _close(self.y, other.y) and _close(self.z, other.z)


class PyLine:
    """End points as plain objects (already transformed)."""

    def __init__(self, start, end):
        self.start_point, self.end_point = PyPoint(*start), PyPoint(*end)

    @property
    def vertical(self):
        s, e = self.start_point, self.end_point
        return _close(s.x, e.x) and not _close(s.y, e.y)

    @property
    def horizontal(self):
        s, e = self.start_point, self.end_point
        return _close(s.y, e.y) and not _close(s.x, e.x)

    def get_line_function_parameters(self):
        s, e = self.start_point, self.end_point
        if _close(e.x - s.x, 0):
            return math.nan, math.nan
        a = (e.y - s.y) / (e.x - s.x)
        return a, s.y - a * s.x


def py_between_bounds(x, x1, x2, inclusive=True):
    if math.isclose(x, x1, abs_tol=ISCLOSE_ATOL) or math.isclose(x, x2, abs_tol=ISCLOSE_ATOL):
        return inclusive
    return x1 < x < x2 or x2 < x < x1


def py_with_x(line, x):
    a, b = line.get_line_function_parameters()
    return PyPoint(x, a * x + b)


def py_extended_lines(line1, line2):
    if line1.vertical and line2.vertical:
        return None
    if line1.vertical:
        crossing = py_with_x(line2, line1.start_point.x)
    elif line2.vertical:
        crossing = py_with_x(line1, line2.start_point.x)
    else:
        a1, b1 = line1.get_line_function_parameters()
        a2, b2 = line2.get_line_function_parameters()
        if math.isclose(a1, a2, abs_tol=ISCLOSE_ATOL):
            return None
        x = (b1 - b2) / (a2 - a1)
        crossing = PyPoint(x, a1 * x + b1)
    if math.isnan(crossing.x) or math.isnan(crossing.y):
        return None
    return crossing


def py_bounded_extended(bounded, extended, inclusive=True):
    p = py_extended_lines(bounded, extended)
    if p is None:
        return None
    s, e = bounded.start_point, bounded.end_point
    if bounded.horizontal and py_between_bounds(p.x, s.x, e.x, inclusive):
        return p
    if bounded.vertical and py_between_bounds(p.y, s.y, e.y, inclusive):
        return p
    if py_between_bounds(p.x, s.x, e.x, inclusive) and py_between_bounds(p.y, s.y, e.y, inclusive):
        return p
    if inclusive and (p == s or p == e):
        return p
    return None


def py_bounded_lines(line1, line2, inclusive=True):
    s1, e1, s2, e2 = line1.start_point, line1.end_point, line2.start_point, line2.end_point
    x1, x2, y1, y2 = [s1.x, e1.x], [s2.x, e2.x], [s1.y, e1.y], [s2.y, e2.y]
    if inclusive:
        if max(x1) < min(x2) or min(x1) > max(x2) or max(y1) < min(y2) or min(y1) > max(y2):
            return None
    elif max(x1) <= min(x2) or min(x1) >= max(x2) or max(y1) <= min(y2) or min(y1) >= max(y2):
        return None
    first = py_bounded_extended(line1, line2, inclusive)
    second = py_bounded_extended(line2, line1, inclusive)
    if first is None or second is None:
        return None
    return first


def _segments(rng, n, shortest, longest):
    out = []
    for _ in range(n):
        x, y = rng.uniform(0, 100), rng.uniform(0, 100)
        angle, length = rng.uniform(0, math.pi), rng.uniform(shortest, longest)
        out.append(((x, y), (x + length * math.cos(angle), y + length * math.sin(angle))))
    return out


def bench_intersections():
    cases, namespace = [], {"f": calculate_intersection_bounded_lines, "p": py_bounded_lines}
    # Short segments, as two polylines' segments: most pairs are rejected by their boxes.
    # Long segments: most pairs go through the whole computation.
    for label, shortest, longest in (("short segments", 5, 40), ("long segments", 60, 140)):
        rng = random.Random(7)
        first, second = _segments(rng, 300, shortest, longest), _segments(rng, 300, shortest, longest)
        lines1, lines2 = [Line(*s) for s in first], [Line(*s) for s in second]
        py1, py2 = [PyLine(*s) for s in first], [PyLine(*s) for s in second]
        kit = [calculate_intersection_bounded_lines(a, b) for a in lines1 for b in lines2]
        base = [py_bounded_lines(a, b) for a in py1 for b in py2]
        assert all((k is None) == (b is None) and (k is None or (k.x, k.y) == (b.x, b.y)) for k, b in zip(kit, base))
        key = label.split()[0]
        namespace.update({f"{key}1": lines1, f"{key}2": lines2, f"py_{key}1": py1, f"py_{key}2": py2})
        cases.append(Case(f"{label} ({sum(k is not None for k in kit)} crossings)",
                          f"for a in {key}1:\n    for b in {key}2: f(a, b)",
                          f"for a in py_{key}1:\n    for b in py_{key}2: p(a, b)"))
    compare("calculate_intersection_bounded_lines, all 300 x 300 segment pairs", "pure Python, same formulas", cases,
            namespace=namespace, number=1, repeat=3)


def main():
    bench_rd()
    bench_intersections()


if __name__ == "__main__":
    main()
