/*
 * Implements the line operations declared in core/lines.hpp on plain Vec3 end points, returning a
 * Fault in place of a raised Python exception; error_kind and fault_message turn each fault into
 * the exception class and text. Transformed end points come from transformed_segment, and most
 * tests then compare coordinates with close_both. line_function_parameters feeds the x and y
 * crossings and the overlap code, and its NaN slope marks a line with no usable y = a x + b.
 * Segment crossings first reject on bounding boxes, then require the crossing to pass each
 * segment's own bounds test. Overlaps run find_overlap_of with plain float operators, then orient
 * each axis to match `self`; no function keeps state between calls.
 */
#include "core/lines.hpp"

#include <cerrno>
#include <cmath>
#include <limits>

// Products and sums must round one by one, as the equivalent Python expressions do: no fused
// multiply-add, whatever the target architecture.

namespace brivet::geometry::lines_core {

namespace {

// Slope and intercept of an undefined line function; later steps detect it only through
// std::isnan, since NaN compares unequal to everything.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Python's max([p, q]) and min([p, q]): the later item wins only when strictly greater (smaller),
// which fixes the answer when NaN is involved.
double list_max(double p, double q) noexcept { return q > p ? q : p; }
// With NaN: list_min(NaN, 1.0) is NaN because 1.0 < NaN is false, while list_min(1.0, NaN) is 1.0,
// so argument order matters.
double list_min(double p, double q) noexcept { return q < p ? q : p; }

// Used only to reject a crossing computed from an undefined line function.
bool has_nan(const XYZ& p) noexcept { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

// The point of the unbounded line at x, without the degeneracy check.
XYZ point_at_x(const Segment& line, double x, Tolerances tol) noexcept {
    // For a line whose x extent is close to 0, both a and b are NaN, so the returned y is NaN and
    // intersection_extended_lines drops the point.
    const LineFunction f = line_function_parameters(line, tol);
    return {x, f.a * x + f.b, 0.0};
}

}  // namespace

// The default branch maps Fault::none and every ValueError fault to value_error; callers are
// expected not to ask for Fault::none.
ErrorKind error_kind(Fault fault) noexcept {
    switch (fault) {
        case Fault::overflow: return ErrorKind::overflow_error;
        case Fault::zero_division: return ErrorKind::zero_division_error;
        default: return ErrorKind::value_error;
    }
}

// The trailing return is reached only for a value outside the enumerators.
const char* fault_message(Fault fault) noexcept {
    switch (fault) {
        case Fault::none: return "";
        case Fault::null_vector: return "Null vector can't be normalized";
        case Fault::coincident_ends: return "Start and end point may not coincide";
        case Fault::overflow: return "(34, 'Numerical result out of range')";
        case Fault::zero_division: return "float division by zero";
        case Fault::math_domain: return "math domain error";
        case Fault::no_single_x_intersection:
            return "The line has no single point at the given x: its end points have the same x coordinate";
    }
    return "";
}

bool close_both(double a, double b, Tolerances tol) noexcept { return isclose(a, b, tol.rtol, tol.atol); }

// Mixes math.isclose's relative 1e-9 with the package's absolute tolerance: with atol 1e-9,
// close_abs(1e-12, 0.0) holds through the absolute term, whereas close_default(1e-12, 0.0) fails
// because its absolute tolerance is 0.
bool close_abs(double a, double b, double atol) noexcept { return isclose(a, b, kDefaultRelTol, atol); }

bool close_default(double a, double b) noexcept { return isclose(a, b, kDefaultRelTol, 0.0); }

// On overflow the value core::power left in `result` still travels with the fault; callers must
// check ok() before using it.
Result<double> py_pow(double base, double exponent) noexcept {
    double result = 0.0;
    if (!core::power(base, exponent, result)) return {result, Fault::overflow};
    return {result};
}

bool points_equal(const XYZ& a, const XYZ& b, Tolerances tol) noexcept {
    return close_both(a.x, b.x, tol) && close_both(a.y, b.y, tol) && close_both(a.z, b.z, tol);
}

XYZ vector_to(const XYZ& from, const XYZ& to) noexcept { return {to.x - from.x, to.y - from.y, to.z - from.z}; }

XYZ negated(const XYZ& v) noexcept { return {-v.x, -v.y, -v.z}; }

Result<double> squared_magnitude(const XYZ& v) noexcept {
    double squared = 0.0;
    if (!core::squared_magnitude(v, squared)) return {squared, Fault::overflow};
    return {squared};
}

// A faulting square passes through unchanged, so no square root is taken of an overflowed value.
Result<double> magnitude(const XYZ& v) noexcept {
    Result<double> squared = squared_magnitude(v);
    if (!squared.ok()) return squared;
    return {std::sqrt(squared.value)};
}

// Only an exact zero magnitude is refused; a very short but nonzero vector is divided normally.
Result<XYZ> normalized(const XYZ& v) noexcept {
    const Result<double> m = magnitude(v);
    if (!m.ok()) return {{}, m.fault};
    if (m.value == 0.0) return {{}, Fault::null_vector};
    return {{v.x / m.value, v.y / m.value, v.z / m.value}};
}

// The `* 1.0` term keeps the four-term left-to-right sum of the homogeneous product; rows 12 to 15
// of the matrix are never read.
XYZ apply_transform(std::span<const double, 16> m, const XYZ& p) noexcept {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3] * 1.0,
            m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7] * 1.0,
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11] * 1.0};
}

Segment transformed_segment(std::span<const double, 16> matrix, const XYZ& local_start,
                            const XYZ& local_end) noexcept {
    return {apply_transform(matrix, local_start), apply_transform(matrix, local_end)};
}

bool ends_coincide(const XYZ& start, const XYZ& end, Tolerances tol) noexcept {
    return points_equal(start, end, tol);
}

// Start points are compared first and the end points only when they match.
bool lines_equal(const Segment& a, const Segment& b, Tolerances tol) noexcept {
    return points_equal(a.start, b.start, tol) && points_equal(a.end, b.end, tol);
}

XYZ direction(const Segment& line) noexcept { return vector_to(line.start, line.end); }

Result<XYZ> unit_direction(const Segment& line) noexcept { return normalized(direction(line)); }

Result<double> length(const Segment& line) noexcept { return magnitude(direction(line)); }

// Measuring from `end` when `point` equals `start` avoids normalising a zero vector: for line
// (0,0,0)-(2,0,0) and point (0,0,0) the vector is (-2,0,0), whose unit (-1,0,0) matches the
// negated direction, so the answer is true.
Result<bool> collinear(const Segment& line, const XYZ& point, Tolerances tol) noexcept {
    const XYZ& anchor = points_equal(line.start, point, tol) ? line.end : line.start;
    const Result<XYZ> u = normalized(vector_to(anchor, point));
    if (!u.ok()) return {false, u.fault};
    const Result<XYZ> d = unit_direction(line);
    if (!d.ok()) return {false, d.fault};
    return {points_equal(d.value, u.value, tol) || points_equal(d.value, negated(u.value), tol)};
}

// t is the signed distance along the unit direction: line (0,0,0)-(4,0,0) and point (1,3,0) give u
// (1,0,0), t 1 and foot (1,0,0).
Result<XYZ> project_point(const Segment& line, const XYZ& point) noexcept {
    const Result<XYZ> d = unit_direction(line);
    if (!d.ok()) return d;
    const double t = dot(d.value, vector_to(line.start, point));
    const XYZ& u = d.value;
    return {{u.x * t + line.start.x, u.y * t + line.start.y, u.z * t + line.start.z}};
}

// For the example above the distance is 3; a direction fault comes back with value 0.
Result<double> distance_to_point(const Segment& line, const XYZ& point) noexcept {
    const Result<XYZ> foot = project_point(line, point);
    if (!foot.ok()) return {0.0, foot.fault};
    return magnitude(vector_to(foot.value, point));
}

// A line whose ends are close in both x and y is neither horizontal nor vertical.
bool is_horizontal(const Segment& line, Tolerances tol) noexcept {
    return close_both(line.start.y, line.end.y, tol) && !close_both(line.start.x, line.end.x, tol);
}

bool is_vertical(const Segment& line, Tolerances tol) noexcept {
    return close_both(line.start.x, line.end.x, tol) && !close_both(line.start.y, line.end.y, tol);
}

// The closeness test, not an exact zero, decides the undefined case, so a very steep line within
// the tolerances also gets NaN; line (0,1)-(2,5) gives a 2 and b 1.
LineFunction line_function_parameters(const Segment& line, Tolerances tol) noexcept {
    const XYZ& s = line.start;
    const XYZ& e = line.end;
    const double dx = e.x - s.x;
    if (close_both(dx, 0.0, tol)) return {kNaN, kNaN};
    const double a = (e.y - s.y) / (e.x - s.x);
    return {a, s.y - a * s.x};
}

// x1 is tested before x2, and a bound match wins over `inside`; when x1 equals x2 a distant x is
// `outside` because both strict comparisons fail, and a NaN x is always `outside`.
BoundsTest bounds_test(double x, double x1, double x2, double atol) noexcept {
    if (close_abs(x, x1, atol)) return BoundsTest::on_bound;
    if (close_abs(x, x2, atol)) return BoundsTest::on_bound;
    if ((x1 < x && x < x2) || (x2 < x && x < x1)) return BoundsTest::inside;
    return BoundsTest::outside;
}

// The trailing return is reached only for a value outside the enumerators.
bool between_bounds(double x, double x1, double x2, bool inclusive, double atol) noexcept {
    switch (bounds_test(x, x1, x2, atol)) {
        case BoundsTest::on_bound: return inclusive;
        case BoundsTest::inside: return true;
        case BoundsTest::outside: return false;
    }
    return false;
}

// The returned point has z = 0 whatever the line's z values.
Result<XYZ> intersection_extended_line_with_x(const Segment& line, double x, Tolerances tol) noexcept {
    const LineFunction f = line_function_parameters(line, tol);
    if (std::isnan(f.a) || std::isnan(f.b)) return {{}, Fault::no_single_x_intersection};
    return {{x, f.a * x + f.b, 0.0}};
}

// The test is exact: a tiny nonzero slope divides normally into a very large x, and a NaN slope
// passes the test and yields NaN.
Result<double> intersection_extended_line_with_y(const Segment& line, double y, Tolerances tol) noexcept {
    const LineFunction f = line_function_parameters(line, tol);
    if (f.a == 0.0) return {0.0, Fault::zero_division};
    return {(y - f.b) / f.a};
}

// A NaN x from a vertical line fails every bounds comparison, so the result is empty without a
// fault.
Result<std::optional<double>> intersection_bounded_line_with_y(const Segment& line, double y,
                                                               Tolerances tol) noexcept {
    const Result<double> x = intersection_extended_line_with_y(line, y, tol);
    if (!x.ok()) return {std::nullopt, x.fault};
    if (between_bounds(x.value, line.start.x, line.end.x, true, tol.atol)) return {x.value};
    return {std::nullopt};
}

// Vertical lines are evaluated through the other line's function at the vertical's start x;
// otherwise y = x and y = -x + 2 give x = (0 - 2) / (-1 - 1) = 1 and crossing (1, 1, 0).
std::optional<XYZ> intersection_extended_lines(const Segment& line1, const Segment& line2,
                                               Tolerances tol) noexcept {
    const bool vertical1 = is_vertical(line1, tol);
    if (vertical1 && is_vertical(line2, tol)) return std::nullopt;
    XYZ crossing;
    if (vertical1) {
        crossing = point_at_x(line2, line1.start.x, tol);
    } else if (is_vertical(line2, tol)) {
        crossing = point_at_x(line1, line2.start.x, tol);
    } else {
        const LineFunction f1 = line_function_parameters(line1, tol);
        const LineFunction f2 = line_function_parameters(line2, tol);
        // Close slopes (absolute tolerance, relative 1e-9) count as parallel, which also keeps the
        // division below away from a zero denominator.
        if (close_abs(f1.a, f2.a, tol.atol)) return std::nullopt;
        const double x = (f1.b - f2.b) / (f2.a - f1.a);
        crossing = {x, f1.a * x + f1.b, 0.0};
    }
    // A line without extent in the xy-plane has an undefined line function: no single crossing.
    if (has_nan(crossing)) return std::nullopt;
    return crossing;
}

// A horizontal segment needs only its x range and a vertical one only its y range, since the other
// range is degenerate; the final end-point test with both tolerances accepts an inclusive crossing
// that the per-axis tests missed.
std::optional<XYZ> intersection_bounded_line_extended_line(const Segment& bounded, const Segment& extended,
                                                           bool inclusive, Tolerances tol) noexcept {
    const std::optional<XYZ> crossing = intersection_extended_lines(bounded, extended, tol);
    if (!crossing) return std::nullopt;
    const XYZ& p = *crossing;
    const XYZ& s = bounded.start;
    const XYZ& e = bounded.end;
    if (is_horizontal(bounded, tol) && between_bounds(p.x, s.x, e.x, inclusive, tol.atol)) return p;
    if (is_vertical(bounded, tol) && between_bounds(p.y, s.y, e.y, inclusive, tol.atol)) return p;
    if (between_bounds(p.x, s.x, e.x, inclusive, tol.atol) && between_bounds(p.y, s.y, e.y, inclusive, tol.atol))
        return p;
    if (inclusive && (points_equal(p, s, tol) || points_equal(p, e, tol))) return p;
    return std::nullopt;
}

// With inclusive, boxes that only touch are not apart: x ranges [0, 1] and [1, 2] fail 1 < 1;
// without it, 1 <= 1 makes them apart. NaN coordinates fail every comparison and so never reject.
bool bounding_boxes_apart(const Segment& line1, const Segment& line2, bool inclusive) noexcept {
    const double max_x1 = list_max(line1.start.x, line1.end.x);
    const double min_x1 = list_min(line1.start.x, line1.end.x);
    const double max_x2 = list_max(line2.start.x, line2.end.x);
    const double min_x2 = list_min(line2.start.x, line2.end.x);
    const double max_y1 = list_max(line1.start.y, line1.end.y);
    const double min_y1 = list_min(line1.start.y, line1.end.y);
    const double max_y2 = list_max(line2.start.y, line2.end.y);
    const double min_y2 = list_min(line2.start.y, line2.end.y);
    if (inclusive) {
        return max_x1 < min_x2 || min_x1 > max_x2 || max_y1 < min_y2 || min_y1 > max_y2;
    }
    return max_x1 <= min_x2 || min_x1 >= max_x2 || max_y1 <= min_y2 || min_y1 >= max_y2;
}

// Each one-sided test checks the crossing against its own segment's bounds, so both must pass for
// the segments to meet.
std::optional<XYZ> intersection_bounded_lines(const Segment& line1, const Segment& line2, bool inclusive,
                                              Tolerances tol) noexcept {
    if (bounding_boxes_apart(line1, line2, inclusive)) return std::nullopt;
    const std::optional<XYZ> from1 = intersection_bounded_line_extended_line(line1, line2, inclusive, tol);
    const std::optional<XYZ> from2 = intersection_bounded_line_extended_line(line2, line1, inclusive, tol);
    if (!from1 || !from2) return std::nullopt;
    // The two one-sided crossings are the same point up to rounding, which can exceed the
    // tolerances for steep or almost parallel lines.
    return from1;
}

// Steps run in this order: coincident ends fault, end-point match, same unit direction (not its
// negation), then a strict length test. For start (0,0,0) and end (2,0,0), point (1,0,0) is on,
// (3,0,0) is off by distance and (-1,0,0) is off by direction.
Result<OnLine> point_on_bounded_line(const XYZ& point, const XYZ& start, const XYZ& end,
                                     Tolerances tol) noexcept {
    if (ends_coincide(start, end, tol)) return {OnLine::off, Fault::coincident_ends};
    if (points_equal(point, start, tol) || points_equal(point, end, tol)) return {OnLine::at_end};
    const Segment line{start, end};
    const XYZ v = vector_to(start, point);
    const Result<XYZ> v_unit = normalized(v);
    if (!v_unit.ok()) return {OnLine::off, v_unit.fault};
    const Result<XYZ> d = unit_direction(line);
    if (!d.ok()) return {OnLine::off, d.fault};
    if (!points_equal(v_unit.value, d.value, tol)) return {OnLine::off};
    const Result<double> distance = magnitude(v);
    const Result<double> line_length = length(line);
    if (!distance.ok()) return {OnLine::off, distance.fault};
    if (!line_length.ok()) return {OnLine::off, line_length.fault};
    return {distance.value < line_length.value ? OnLine::on : OnLine::off};
}

namespace {

// The float overlap therefore uses math.isclose's defaults, not the package tolerances.
struct FloatOps {
    static bool gt(double p, double q) noexcept { return p > q; }
    static bool ge(double p, double q) noexcept { return p >= q; }
    static bool lt(double p, double q) noexcept { return p < q; }
    static bool close(double p, double q) noexcept { return close_default(p, q); }
};

}  // namespace

// Example: (0, 2) and (3, 1) sort to (0, 2) and (1, 3) and give (1, 2); (0, 1) and (1, 2) give (1,
// 1) when inclusive and nothing otherwise.
std::optional<std::pair<double, double>> find_overlap(double first_a, double second_a, double first_b,
                                                      double second_b, bool inclusive) noexcept {
    return find_overlap_of(first_a, second_a, first_b, second_b, inclusive, FloatOps{});
}

// A zero span or zero delta counts as not rising: overlap (1, 2) on a line with delta -4 is
// reversed, while a zero-width overlap reverses into itself.
bool overlap_needs_reversal(double overlap_first, double overlap_second, double line_delta) noexcept {
    const bool rising_overlap = overlap_second - overlap_first > 0;
    const bool rising_line = line_delta > 0;
    return rising_overlap != rising_line;
}

namespace {

// A line between two points of the xy-plane, or the first point alone when they coincide (the
// Line constructor's refusal).
LineOverlap overlap_result(XYZ first, XYZ second, Tolerances tol) noexcept {
    // A point result stores the same coordinates in both fields.
    if (ends_coincide(first, second, tol)) return {LineOverlap::Kind::point, first, first};
    return {LineOverlap::Kind::line, first, second};
}

std::pair<double, double> oriented(std::pair<double, double> overlap, double line_delta) noexcept {
    if (overlap_needs_reversal(overlap.first, overlap.second, line_delta)) return {overlap.second, overlap.first};
    return overlap;
}

}  // namespace

// Two vertical lines overlap only when their x values are close, and the result takes self's start
// x; one vertical line never overlaps a sloped one. Other lines need close slopes and intercepts.
// Each axis range is then oriented separately to self's delta, and an empty LineOverlap
// (Kind::none) means no overlap.
LineOverlap line_overlap(const Segment& self, const Segment& other, bool inclusive, Tolerances tol) noexcept {
    const XYZ& s = self.start;
    const XYZ& e = self.end;
    const XYZ& so = other.start;
    const XYZ& eo = other.end;
    const bool self_vertical = is_vertical(self, tol);
    if (self_vertical && is_vertical(other, tol)) {
        if (!close_abs(s.x, so.x, tol.atol)) return {};
        const double x = s.x;
        const auto overlap = find_overlap(s.y, e.y, so.y, eo.y, inclusive);
        if (!overlap) return {};
        const auto y = oriented(*overlap, e.y - s.y);
        return overlap_result({x, y.first, 0.0}, {x, y.second, 0.0}, tol);
    }
    if (self_vertical || is_vertical(other, tol)) return {};

    const LineFunction f = line_function_parameters(self, tol);
    const LineFunction fo = line_function_parameters(other, tol);
    if (!close_both(f.a, fo.a, tol)) return {};
    if (!close_both(f.b, fo.b, tol)) return {};
    const auto overlap_x = find_overlap(s.x, e.x, so.x, eo.x, inclusive);
    std::optional<std::pair<double, double>> overlap_y;
    // A horizontal line takes its y from the intercept: self (0,1)-(4,1) and other (2,1)-(6,1)
    // give x (2, 4), y (1, 1) and the line (2,1)-(4,1).
    if (close_both(f.a, 0.0, tol)) overlap_y = std::pair<double, double>(f.b, f.b);
    else overlap_y = find_overlap(s.y, e.y, so.y, eo.y, inclusive);
    if (!overlap_x || !overlap_y) return {};
    const auto x = oriented(*overlap_x, e.x - s.x);
    const auto y = oriented(*overlap_y, e.y - s.y);
    return overlap_result({x.first, y.first, 0.0}, {x.second, y.second, 0.0}, tol);
}

}  // namespace brivet::geometry::lines_core
