"""Polylines of brivet.geometry against shapely (in the `bench` extra).

(a) The crossings of two 2,000-point polylines (wavy lines along x that cross
    each other some 240 times): `Polyline.intersections_with_polyline` against
    shapely's `intersection` of the two lines (target: speed-up >= 0.5).
(b) The common stretches of two collinear 2,000-point polylines along the x
    axis, offset by half a segment: `Polyline.find_overlaps` against shapely's
    `intersection` of the two lines (target: speed-up >= 0.5).

Both sides get the same coordinates and find the same number of results."""
import math
import random

from harness import Case, compare

from brivet.geometry import Point, Polyline


def _wavy(rng, n, phase):
    return [(i * 1.0, math.sin(i * 0.37 + phase) * 10 + rng.random()) for i in range(n)]


def main():
    try:
        from shapely.geometry import LineString
    except ImportError:
        print("\nPolylines: shapely is not installed (pip install .[bench]); skipped")
        return
    rng = random.Random(1)
    crossing = _wavy(rng, 2000, 0.0), _wavy(rng, 2000, 1.0)
    collinear = [(i * 1.0, 0.0) for i in range(2000)], [(i * 1.0 + 0.5, 0.0) for i in range(2000)]
    namespace = {}
    for key, (first, second) in (("cross", crossing), ("line", collinear)):
        namespace[f"{key}_kit"] = (Polyline([Point(*p) for p in first]), Polyline([Point(*p) for p in second]))
        namespace[f"{key}_shapely"] = (LineString(first), LineString(second))

    kit_a, kit_b = namespace["cross_kit"]
    shapely_a, shapely_b = namespace["cross_shapely"]
    crossings = len(kit_a.intersections_with_polyline(kit_b))
    assert crossings == len(shapely_a.intersection(shapely_b).geoms)
    kit_a, kit_b = namespace["line_kit"]
    shapely_a, shapely_b = namespace["line_shapely"]
    overlap = kit_a.find_overlaps(kit_b)
    assert len(overlap) == 1 and len(overlap[0].points) == 3998
    assert len(shapely_a.intersection(shapely_b).geoms) == 3997  # the same stretch, one piece per segment

    compare("Polylines of 2,000 points", "shapely LineString.intersection", [
        Case(f"crossings ({crossings})", "cross_kit[0].intersections_with_polyline(cross_kit[1])",
             "cross_shapely[0].intersection(cross_shapely[1])"),
        Case("collinear overlap (1 stretch)", "line_kit[0].find_overlaps(line_kit[1])",
             "line_shapely[0].intersection(line_shapely[1])"),
    ], namespace=namespace, number=10, repeat=5)


if __name__ == "__main__":
    main()
