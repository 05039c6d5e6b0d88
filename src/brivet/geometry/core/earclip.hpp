#pragma once
// Ear-clipping triangulation of a polygon in plain C++.
//
// The outline is brought into counter-clockwise order (a clockwise polygon is read backwards) and
// one ear at a time is cut off: the first vertex in outline order whose angle is convex (or
// straight) and whose triangle holds no other remaining outline point, by the strict inside test
// and the tolerant on-edge test of core/polygon.hpp. Before every cut the remaining outline must
// still run counter-clockwise. The result is fixed by these rules; `triangulate` finds it with a
// spatial grid, per-vertex blocker counts and an incremental orientation sum, and falls back to
// the plain search for input where those shortcuts could differ (non-finite or huge coordinates,
// coinciding points, unusual tolerances).

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/polygon.hpp"

namespace brivet::geometry::polygon_core {

using TriangleIndices = std::array<std::size_t, 3>;

// One ear search on an open outline (_get_ear): the index of the point cut off, or nothing when the
// outline has exactly three points (then the ear is the whole outline). Throws kNotCounterClockwise,
// kTooFewPoints, kNoEar and the errors of the tests.
std::optional<std::size_t> find_ear(std::span<const XYZ> outline, Tolerances tol);

// The whole triangulation (_triangulate_by_earclipping) of the implicitly closed polygon `points`:
// the ears in the order they are cut, as indices into `points` in the ear's point order.
std::vector<TriangleIndices> triangulate(std::span<const XYZ> points, Tolerances tol);

// The same by the plain search only (for comparison and for input the fast search refuses).
std::vector<TriangleIndices> triangulate_plainly(std::span<const XYZ> points, Tolerances tol);

}  // namespace brivet::geometry::polygon_core
