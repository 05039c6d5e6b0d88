#pragma once
// Straight lines of the geometry module in plain C++: transformed end points, lengths and
// directions, orientation tests, projections, intersections in the xy-plane, bounds tests and
// overlaps. No Python types: the module's bindings convert at the edges.
//
// Every formula keeps the operation order of the Python semantics the module offers (left-to-right
// sums, `**` through the C library's pow, math.isclose), so results round exactly like the
// equivalent Python expressions on floats. The package tolerances ISCLOSE_RTOL and ISCLOSE_ATOL
// are read by the caller at each use and passed in as `Tolerances`.
//
// Failures that Python would raise come back as a `Fault` inside a `Result`; "no result" (None)
// comes back as an empty std::optional.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/vector.hpp"

namespace brivet::geometry::lines_core {

// The module's one vector type (core/vector.hpp).
using XYZ = core::Vec3;

// ISCLOSE_RTOL and ISCLOSE_ATOL of brivet.core, as read for the current call.
struct Tolerances {
    double rtol;
    double atol;
};

// math.isclose's own relative tolerance.
inline constexpr double kDefaultRelTol = 1e-9;

enum class Fault : std::uint8_t {
    none,
    null_vector,               // ValueError "Null vector can't be normalized"
    coincident_ends,           // ValueError "Start and end point may not coincide"
    overflow,                  // OverflowError "(34, 'Numerical result out of range')" of float **
    zero_division,             // ZeroDivisionError "float division by zero"
    math_domain,               // ValueError "math domain error" of the math module
    no_single_x_intersection,  // ValueError: a line of constant x asked for its point at an x
};

enum class ErrorKind : std::uint8_t { value_error, overflow_error, zero_division_error };

// The Python exception class and exact message text for a fault (not for Fault::none).
ErrorKind error_kind(Fault fault) noexcept;
const char* fault_message(Fault fault) noexcept;

template <class T>
struct Result {
    T value{};
    Fault fault = Fault::none;
    [[nodiscard]] bool ok() const noexcept { return fault == Fault::none; }
};

// ---------------------------------------------------------------------------------------------
// Numbers and vectors with Python float semantics
// ---------------------------------------------------------------------------------------------

using core::dot;
using core::isclose;
// Closeness with both package tolerances (Point, Vector and Line comparisons, orientation tests).
bool close_both(double a, double b, Tolerances tol) noexcept;
// Closeness with the absolute tolerance alone (rel 1e-9, abs ISCLOSE_ATOL): bounds, parallel slopes.
bool close_abs(double a, double b, double atol) noexcept;
// math.isclose with its own defaults (rel 1e-9, abs 0).
bool close_default(double a, double b) noexcept;

// Python's `base ** exponent` for floats (CPython's float power on the C library's pow), for a
// finite integral exponent >= 0: overflow of a finite base is Fault::overflow.
Result<double> py_pow(double base, double exponent) noexcept;

// Point equality (and Vector equality): x, y and z each close with both tolerances, compared in
// that order.
bool points_equal(const XYZ& a, const XYZ& b, Tolerances tol) noexcept;

// `to` minus `from`: Point.vector_to, the vector from `from` to `to`.
XYZ vector_to(const XYZ& from, const XYZ& to) noexcept;
XYZ negated(const XYZ& v) noexcept;
// x ** 2 + y ** 2 + z ** 2 (Fault::overflow as Python's ** raises it).
Result<double> squared_magnitude(const XYZ& v) noexcept;
Result<double> magnitude(const XYZ& v) noexcept;
// Each component divided by the magnitude; Fault::null_vector for a magnitude of exactly 0.
Result<XYZ> normalized(const XYZ& v) noexcept;

// ---------------------------------------------------------------------------------------------
// Line
// ---------------------------------------------------------------------------------------------

// The 4x4 homogeneous transform, row-major, times the column (x, y, z, 1); the fourth component
// is dropped without dividing by it. Each row is summed left to right.
XYZ apply_transform(std::span<const double, 16> matrix, const XYZ& local) noexcept;

// A line's end points after its transform (start_point, end_point).
struct Segment {
    XYZ start;
    XYZ end;
};

Segment transformed_segment(std::span<const double, 16> matrix, const XYZ& local_start,
                            const XYZ& local_end) noexcept;

// The constructor's refusal: the two (local) end points are equal as Points.
bool ends_coincide(const XYZ& start, const XYZ& end, Tolerances tol) noexcept;
// Line equality: start points equal, then end points equal.
bool lines_equal(const Segment& a, const Segment& b, Tolerances tol) noexcept;

// direction(normalize=False) and length_vector: end minus start.
XYZ direction(const Segment& line) noexcept;
// direction(normalize=True) and unit_vector.
Result<XYZ> unit_direction(const Segment& line) noexcept;
Result<double> length(const Segment& line) noexcept;

Result<bool> collinear(const Segment& line, const XYZ& point, Tolerances tol) noexcept;
// Foot of the perpendicular from `point` on the unbounded line.
Result<XYZ> project_point(const Segment& line, const XYZ& point) noexcept;
Result<double> distance_to_point(const Segment& line, const XYZ& point) noexcept;

bool is_horizontal(const Segment& line, Tolerances tol) noexcept;
bool is_vertical(const Segment& line, Tolerances tol) noexcept;

// (a, b) of y = a x + b; both NaN when end.x - start.x is close to 0 (both tolerances).
struct LineFunction {
    double a;
    double b;
};
LineFunction line_function_parameters(const Segment& line, Tolerances tol) noexcept;

// ---------------------------------------------------------------------------------------------
// Bounds and intersections (xy-plane; returned points have z = 0)
// ---------------------------------------------------------------------------------------------

// _between_bounds: `on_bound` when x is close (abs tolerance) to x1 or x2 (the caller then answers
// with its `inclusive` object), `inside` when strictly between them in either order.
enum class BoundsTest : std::uint8_t { on_bound, inside, outside };
BoundsTest bounds_test(double x, double x1, double x2, double atol) noexcept;
bool between_bounds(double x, double x1, double x2, bool inclusive, double atol) noexcept;

// The point of the unbounded line at the given x. A line whose end points share their x (its line
// function is undefined) has no such single point: Fault::no_single_x_intersection.
Result<XYZ> intersection_extended_line_with_x(const Segment& line, double x, Tolerances tol) noexcept;
// The x of the unbounded line at height y: (y - b) / a. A horizontal line (a == 0) is
// Fault::zero_division; a line of constant x gives NaN.
Result<double> intersection_extended_line_with_y(const Segment& line, double y, Tolerances tol) noexcept;
// The same x when it lies between the line's end x values (inclusive), else empty.
Result<std::optional<double>> intersection_bounded_line_with_y(const Segment& line, double y,
                                                               Tolerances tol) noexcept;
// Crossing of two unbounded lines; empty when both are vertical, when their slopes are close, or
// when the lines have no single crossing (a line without extent in the xy-plane).
std::optional<XYZ> intersection_extended_lines(const Segment& line1, const Segment& line2,
                                               Tolerances tol) noexcept;
std::optional<XYZ> intersection_bounded_line_extended_line(const Segment& bounded, const Segment& extended,
                                                           bool inclusive, Tolerances tol) noexcept;
// The bounding-box rejection of intersection_bounded_lines (exact comparisons): the boxes lie apart,
// or with `inclusive` false only touch.
bool bounding_boxes_apart(const Segment& line1, const Segment& line2, bool inclusive) noexcept;
// Crossing of two segments. When the crossings computed from either side differ by rounding, the
// one computed from `line1`'s side is returned.
std::optional<XYZ> intersection_bounded_lines(const Segment& line1, const Segment& line2, bool inclusive,
                                              Tolerances tol) noexcept;

// point_is_on_bounded_line, three-dimensional. `at_end`: the point equals an end point (the caller
// answers with its `inclusive` object). Fault::coincident_ends when the line's ends coincide.
enum class OnLine : std::uint8_t { at_end, on, off };
Result<OnLine> point_on_bounded_line(const XYZ& point, const XYZ& start, const XYZ& end,
                                     Tolerances tol) noexcept;

// ---------------------------------------------------------------------------------------------
// Overlaps
// ---------------------------------------------------------------------------------------------

// The module function find_overlap over any comparable values. `ops` answers the comparisons the
// way the values' own operators do: gt(p, q) is p > q, ge(p, q) is p >= q, lt(p, q) is p < q, and
// close(p, q) is math.isclose(p, q) with its defaults. Comparisons run in the documented order and
// may throw. Returns the chosen values themselves (on a tie the one of region a), always ordered
// start <= end.
template <class T, class Ops>
std::optional<std::pair<T, T>> find_overlap_of(const T& first_a, const T& second_a, const T& first_b,
                                               const T& second_b, bool inclusive, Ops&& ops) {
    const T* start_a = &first_a;
    const T* end_a = &second_a;
    const T* start_b = &first_b;
    const T* end_b = &second_b;
    if (ops.gt(*start_a, *end_a)) std::swap(start_a, end_a);
    if (ops.gt(*start_b, *end_b)) std::swap(start_b, end_b);
    if (inclusive) {
        if (!ops.close(*start_a, *end_b) && !ops.close(*start_b, *end_a) &&
            (ops.gt(*start_a, *end_b) || ops.gt(*start_b, *end_a)))
            return std::nullopt;
    } else {
        if (ops.close(*start_a, *end_b) || ops.close(*start_b, *end_a) || ops.ge(*start_a, *end_b) ||
            ops.ge(*start_b, *end_a))
            return std::nullopt;
    }
    const T& start = ops.gt(*start_b, *start_a) ? *start_b : *start_a;
    const T& end = ops.lt(*end_b, *end_a) ? *end_b : *end_a;
    // Facing ends that are close but apart count as touching; keep the pair ascending then.
    if (ops.gt(start, end)) return std::pair<T, T>(end, start);
    return std::pair<T, T>(start, end);
}

// find_overlap on floats.
std::optional<std::pair<double, double>> find_overlap(double first_a, double second_a, double first_b,
                                                      double second_b, bool inclusive) noexcept;

// _check_overlap_sign_x / _y: whether the region must come back reversed, given the line's
// end-minus-start along that axis.
bool overlap_needs_reversal(double overlap_first, double overlap_second, double line_delta) noexcept;

// Line.find_overlap: nothing, a point (overlap of length 0) or a line from `first` to `second`
// running in the direction of `self`. Points have z = 0.
struct LineOverlap {
    enum class Kind : std::uint8_t { none, point, line };
    Kind kind = Kind::none;
    XYZ first;
    XYZ second;
};
LineOverlap line_overlap(const Segment& self, const Segment& other, bool inclusive, Tolerances tol) noexcept;

}  // namespace brivet::geometry::lines_core
