#pragma once
// Flat polygons and triangles of the geometry module in plain C++: the orientation test, the
// geometric tests of the ear search, triangle measures, the polygon's validation and the vertex
// merging of triangle meshes. No Python types: the bindings read coordinates into `XYZ` values,
// read the package tolerances and turn an `Error` into the Python exception it names.
//
// Formulas that the module documents as Python expressions keep their operation order (sums left
// to right, no fused multiply-add), so results round exactly as the interpreter would.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/lines.hpp"

namespace brivet::geometry::polygon_core {

using lines_core::Tolerances;
using lines_core::XYZ;

// A failure that the bindings raise as a Python exception. Thrown by value.
struct Error {
    enum class Kind : std::uint8_t { value_error, index_error, zero_division_error, line_fault };
    Kind kind;
    const char* message;                                  // for every kind but line_fault
    lines_core::Fault fault = lines_core::Fault::none;    // for line_fault: the line core's fault
};

inline constexpr const char* kStartNotEnd = "Startpoint is not equal to endpoint";
inline constexpr const char* kNotInPlane = "Points should line in x,y-plane";
inline constexpr const char* kNotCounterClockwise = "Circumference should be counter clockwise";
inline constexpr const char* kTooFewPoints = "Insufficient number of points on circumference, minimum of 3";
inline constexpr const char* kNoEar = "No ear found, unexpected error";
inline constexpr const char* kIndexOutOfRange = "list index out of range";
inline constexpr const char* kFloatDivision = "float division by zero";

// ---------------------------------------------------------------------------------------------
// Orientation and the tests of the ear search
// ---------------------------------------------------------------------------------------------

// circumference_is_clockwise of an explicitly closed list: its first point must equal its last
// (kStartNotEnd), every z must be exactly 0 (kNotInPlane), then the sum of
// (x_next - x) * (y_next + y) over consecutive pairs is >= 0. Empty: IndexError.
bool is_clockwise(std::span<const XYZ> closed, Tolerances tol);
// The same test of an open list with its first point appended (has_clockwise_circumference).
bool outline_is_clockwise(std::span<const XYZ> outline, Tolerances tol);
// One term of that sum: (b.x - a.x) * (b.y + a.y).
inline double orientation_term(const XYZ& a, const XYZ& b) noexcept { return (b.x - a.x) * (b.y + a.y); }

// The angle p1, p2, p3 is convex (or straight) on a counter-clockwise outline.
bool convex_angle_when_ccw(const XYZ& p1, const XYZ& p2, const XYZ& p3) noexcept;

// p strictly inside the triangle by barycentric coefficients whose denominator carries the
// fixed addend 1e-7. Throws ZeroDivisionError when the denominator is exactly 0.
bool in_triangle(const XYZ& p1, const XYZ& p2, const XYZ& p3, const XYZ& p);

// The parts of in_triangle that depend on the triangle only; `test` gives in_triangle for a point.
struct InTriangle {
    XYZ p3;
    double a, b, c, e;  // p2.y - p3.y, p3.x - p2.x, p3.y - p1.y, p1.x - p3.x
    double area2;       // the denominator without the addend
    double d;           // the denominator
    InTriangle(const XYZ& p1, const XYZ& p2, const XYZ& p3) noexcept;
    bool test(const XYZ& p) const noexcept;  // d != 0
};

// p on one of the edges p1-p2, p2-p3, p3-p1 (ends included), tested in that order with the
// tolerant point_is_on_bounded_line; an edge whose ends coincide throws the line fault.
bool on_triangle(const XYZ& p1, const XYZ& p2, const XYZ& p3, const XYZ& p, Tolerances tol);

// ---------------------------------------------------------------------------------------------
// Triangles
// ---------------------------------------------------------------------------------------------

// Half the magnitude of (p1 -> p2) x (p1 -> p3): the area in space. Throws on overflow.
double triangle_area(const XYZ& p1, const XYZ& p2, const XYZ& p3);
// ((x1 + x2 + x3) / 3, ...) of the coordinates.
XYZ triangle_centroid(const XYZ& p1, const XYZ& p2, const XYZ& p3) noexcept;
// Second moments of area (Ix, Iy) of the triangle's projection on the xy plane about the axes
// through its centroid parallel to x and y: A / 12 * sum of the squared distances of the corners
// from the centroid. Computed from the corners in a canonical order, so the result does not
// depend on the order in which the corners are given.
std::array<double, 2> triangle_moments(const XYZ& p1, const XYZ& p2, const XYZ& p3) noexcept;

// ---------------------------------------------------------------------------------------------
// Polygon validation
// ---------------------------------------------------------------------------------------------

// The lowest index whose point equals another point of the list (tolerant equality), if any.
std::optional<std::size_t> first_duplicate(std::span<const XYZ> points, Tolerances tol);
// No two non-adjacent edges of the closed list meet (touching counts, collinear overlaps are not
// found). Empty: IndexError; an edge whose ends coincide throws the line fault.
bool is_simple(std::span<const XYZ> points, Tolerances tol);
// Every point from the third on lies on the line through the first two. Fewer than two points:
// IndexError; coinciding first points throw the line fault.
bool all_collinear(std::span<const XYZ> points, Tolerances tol);

// ---------------------------------------------------------------------------------------------
// Triangle meshes
// ---------------------------------------------------------------------------------------------

// Vertex merging of a triangle list. `corners` holds the three points of every triangle in
// order. Returns, per corner, the index of its vertex, and the vertices as indices into
// `corners` (the corner stored first). When `merge` is set a corner takes the index of the last
// stored vertex equal to it, a stored vertex that equals an earlier corner of the same triangle
// being passed over for the later ones; the corners of one triangle are not compared with each
// other.
struct MergedMesh {
    std::vector<std::int64_t> faces;      // three per triangle
    std::vector<std::size_t> vertices;    // corner index of each vertex
};
MergedMesh merge_vertices(std::span<const XYZ> corners, bool merge, Tolerances tol);

}  // namespace brivet::geometry::polygon_core
