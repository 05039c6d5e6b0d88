"""Polygon triangulation of brivet.geometry.

A 2,000-vertex simple (star-shaped) polygon is triangulated by ear clipping,
against mapbox-earcut on the same ring (in the `bench` extra). The ear clipping
is fixed to cut the first ear in outline order with tolerant on-edge blocking,
so its result differs from earcut's; the ratio shows what that rule costs.
Reported: `Polygon._triangles()` (Triangle objects holding the polygon's
points), `_triangle_vertices_and_faces()` (the merged mesh as lists) and
`cross_sectional_area` (the triangulation summed in C++), each against
`mapbox_earcut.triangulate_float64`."""
import math
import random

from harness import Case, compare

from brivet.geometry import Point, Polygon


def star_ring(n, seed=5):
    rng = random.Random(seed)
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    return [(r * math.cos(a), r * math.sin(a)) for a in angles for r in [rng.uniform(0.5, 1.0)]]


def main():
    try:
        import numpy as np
        import mapbox_earcut
    except ImportError:
        print("\nPolygon triangulation: mapbox-earcut is not installed (pip install .[bench]); skipped")
        return
    ring = star_ring(2000)
    polygon = Polygon([Point(x, y) for x, y in ring])
    assert len(polygon._triangles()) == 1998
    namespace = {"polygon": polygon, "earcut": mapbox_earcut.triangulate_float64, "ring": np.array(ring),
                 "ends": np.array([len(ring)], dtype=np.uint32)}
    compare("Ear clipping of a 2,000-vertex star-shaped polygon", "mapbox-earcut on the same ring",
            [Case("Polygon._triangles()", "polygon._triangles()", "earcut(ring, ends)"),
             Case("Polygon._triangle_vertices_and_faces()", "polygon._triangle_vertices_and_faces()",
                  "earcut(ring, ends)"),
             Case("Polygon.cross_sectional_area", "polygon.cross_sectional_area", "earcut(ring, ends)")],
            namespace=namespace, number=20, repeat=5)


if __name__ == "__main__":
    main()
