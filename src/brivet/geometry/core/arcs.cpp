/*
 * Computes the measures of lines and circular arcs revolved about the y axis, turns arcs into
 * point lists, and sizes tori and spheres. Every refused input is thrown as a Refusal.
 * positive_azimuth and discretize_turn fix one turning convention that arc_sweep and discretize
 * share, so a reported sweep matches the points produced for it. swept_end builds on arc_sweep to
 * give arc_area and arc_height the far angle of an arc's real sweep. No state is kept between
 * calls.
 */
#include "core/arcs.hpp"

#include <algorithm>
#include <cmath>

#include "core/coordinates.hpp"

namespace brivet::geometry::arcs_core {

namespace {

constexpr double kHalfPi = kPi / 2;                  // math.pi / 2
constexpr double kOneThird = 0.3333333333333333;     // 1 / 3
constexpr double kOneTwelfth = 0.08333333333333333;  // 1 / 12
constexpr double kFourPi = 4 * kPi;                  // 4 * math.pi
constexpr double kFourThirdsPi = 4.0 / 3.0 * kPi;    // 4 / 3 * math.pi

[[noreturn]] void refuse(Refusal::Kind kind) { throw Refusal{kind}; }

[[noreturn]] void refuse_fault(lc::Fault fault) { throw Refusal{Refusal::Kind::fault, fault}; }

// x ** n of Python floats (OverflowError where Python raises it).
double power(double x, double n) {
    // A failed power is never returned: its fault is rethrown, so the caller gets either the value
    // or a Refusal.
    const lc::Result<double> result = lc::py_pow(x, n);
    if (!result.ok()) refuse_fault(result.fault);
    return result.value;
}

// Python's float `a % b` (the remainder takes the sign of b).
double py_mod(double a, double b) noexcept {
    // Example: py_mod(-1, 2 pi) gets -1 from fmod, whose sign differs from b, so 2 pi is added to
    // give about 5.283; a zero remainder takes b's sign.
    double mod = std::fmod(a, b);
    if (mod != 0.0) {
        if ((b < 0) != (mod < 0)) mod += b;
    } else {
        mod = std::copysign(0.0, b);
    }
    return mod;
}

// An azimuth in (0, 2 pi]: an angle of exactly 0 becomes a full turn.
double positive_azimuth(double phi) noexcept { return phi > 0 ? phi : kFullTurn + phi; }

// The turn from the start azimuth to the end azimuth as discretize takes it.
double discretize_turn(double end_phi, double start_phi, bool short_arc) noexcept {
    // The short arc folds diff into [-pi, pi], while the long arc flips any nonzero turn under pi
    // to the other way round. Example: start 2 pi, end pi/2 gives diff -3 pi/2; the short arc
    // turns +pi/2 and the long arc keeps -3 pi/2.
    double diff = end_phi - start_phi;
    if (short_arc) {
        if (diff < -kPi) diff += kFullTurn;
        else if (diff > kPi) diff -= kFullTurn;
    } else {
        if (-kPi < diff && diff < 0) diff += kFullTurn;
        else if (0 < diff && diff < kPi) diff -= kFullTurn;
    }
    return diff;
}

// Whether `angle` + 2 pi k lies strictly between the two bounds for some k.
bool strictly_within(double angle, double from, double to) noexcept {
    // Strict bounds skip an extreme at an end point, where arc_height falls back to that end's own
    // height anyway.
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    for (int k = -2; k <= 2; ++k) {
        const double candidate = angle + k * kFullTurn;
        if (lo < candidate && candidate < hi) return true;
    }
    return false;
}

// The end angle of the arc's actual sweep from `start` (theta2): the plain end angle (theta1)
// when the arc runs the direct way between them, else the start angle plus the sweep.
double swept_end(double theta1, double theta2, bool short_arc) noexcept {
    const double sweep = arc_sweep(theta1, theta2, short_arc);
    // The direct difference and the sweep differ by whole turns, so a gap under pi means they
    // agree. Example: a short arc from theta2 = 3 pi/4 to theta1 = -3 pi/4 sweeps +pi/2, so 5 pi/4
    // is returned.
    return std::fabs((theta1 - theta2) - sweep) < kPi ? theta1 : theta2 + sweep;
}

// (2 pi / a) sqrt(1 + 1 / a ** 2) ((0.5 y_to ** 2 - b y_to) - (0.5 y_from ** 2 - b y_from)): the
// signed area of revolution of the line y = a x + b between two heights.
double slanted_area(double a, double b, double y_from, double y_to) {
    // Along x = (y - b) / a, ds = sqrt(1 + 1/a ** 2) dy, and 2 pi x ds integrates to this; the
    // sign follows a and the direction of y, so callers take fabs.
    const double factor = (kFullTurn / a) * std::sqrt(1 + 1 / power(a, 2));
    return factor * ((0.5 * power(y_to, 2) - b * y_to) - (0.5 * power(y_from, 2) - b * y_from));
}

// 1/3 y ** 3 - b y ** 2 + b ** 2 y.
double volume_term(double y, double b) { return kOneThird * power(y, 3) - b * power(y, 2) + power(b, 2) * y; }

}  // namespace

// ------------------------------------------------------------------ formulas

double dome_area(double theta1, double theta2, double r, double R) {
    if (lc::close_default(theta1, theta2)) refuse(Refusal::Kind::point_revolve);
    // On x = R + r cos(theta) with ds = r d(theta), the antiderivative of x ds is r (R theta + r
    // sin theta).
    const double a2 = R * theta2 + r * std::sin(theta2);
    const double a1 = R * theta1 + r * std::sin(theta1);
    return std::fabs(kFullTurn * r * (a2 - a1));
}

double cone_lateral_area(double r, double h) { return (kPi * r) * std::sqrt(power(r, 2) + power(h, 2)); }

double cone_volume(double r, double h) { return kOneThird * kPi * power(r, 2) * h; }

// ------------------------------------------------------------------ revolved lines

double line_area(const XYZ& start, const XYZ& end) {
    const double xs = start.x, ys = start.y, xe = end.x, ye = end.y;
    // The product must be strictly negative, so an end lying on the axis does not count as
    // crossing.
    const bool crosses_axis = xs * xe < 0;
    if (lc::close_default(ys, ye)) {
        if (lc::close_default(xs, xe)) refuse(Refusal::Kind::point_revolve);
        // A flat ring; across the axis both sides sweep discs, the smaller within the larger.
        const double r1 = std::fabs(xs), r2 = std::fabs(xe);
        const double r_max = r2 > r1 ? r2 : r1;
        const double r_min = r2 < r1 ? r2 : r1;
        // Example: ends at x = -1 and 3 give 9 pi; ends at x = 1 and 3 give 9 pi - pi = 8 pi.
        if (crosses_axis) return kPi * power(r_max, 2);
        return kPi * power(r_max, 2) - kPi * power(r_min, 2);
    }
    if (lc::close_default(xs, xe)) return kFullTurn * std::fabs(xs) * std::fabs(ys - ye);  // a cylinder wall
    const double a = (ye - ys) / (xe - xs);
    const double b = ys - a * xs;
    // A cone wall; a line across the axis sweeps two cones that meet at the axis, at height b.
    if (crosses_axis) return std::fabs(slanted_area(a, b, ys, b)) + std::fabs(slanted_area(a, b, b, ye));
    return std::fabs(slanted_area(a, b, ys, ye));
}

double line_volume(const XYZ& start, const XYZ& end) {
    const double xs = start.x, ys = start.y, xe = end.x, ye = end.y;
    // The horizontal check runs first, so a nearly flat line that runs downwards is reported as
    // horizontal.
    if (lc::close_default(ys, ye)) refuse(Refusal::Kind::horizontal_line_volume);
    if (ye < ys) refuse(Refusal::Kind::inner_oriented_line);
    if (lc::close_default(xs, xe)) return kPi * power(xs, 2) * std::fabs(ye - ys);
    const double a = (ye - ys) / (xe - xs);
    const double b = ys - a * xs;
    // x ** 2 = (y - b) ** 2 / a ** 2. Example: (0, 0) to (1, 1) gives pi/3, the cone of radius 1
    // and height 1.
    return (1 / power(a, 2)) * kPi * (volume_term(ye, b) - volume_term(ys, b));
}

// ------------------------------------------------------------------ arcs

double arc_angle(double theta1, double theta2, bool short_arc) {
    // Equal angles give 0 for the short arc and 2 pi for the long arc.
    const double diff = std::fabs(theta2 - theta1);
    if (short_arc) return diff <= kPi ? diff : kFullTurn - diff;
    return diff > kPi ? diff : kFullTurn - diff;
}

double arc_sweep(double theta1, double theta2, bool short_arc) {
    // theta1 is taken as the end azimuth and theta2 as the start.
    const double turn = discretize_turn(positive_azimuth(theta1), positive_azimuth(theta2), short_arc);
    // A long arc whose ends coincide is the whole circle (its angle is 2 pi).
    if (!short_arc && turn == 0) return -kFullTurn;
    return turn;
}

std::vector<XYZ> discretize(const XYZ& centre, const XYZ& start, const XYZ& end, long num, bool short_arc) {
    if (num < 2) refuse(Refusal::Kind::too_few_points);
    auto spherical = [&](const XYZ& p) {
        const lc::XYZ local = lc::vector_to(centre, p);
        const lc::Converted3 converted =
            lc::cartesian_to_spherical(lc::Real::of(local.x), lc::Real::of(local.y), lc::Real::of(local.z));
        const lc::Fault fault = converted.fault_for_numpy_scalars();
        if (fault != lc::Fault::none) refuse_fault(fault);
        return converted.value;
    };
    // Only the end's azimuth is used; every point takes the start's radius and polar angle.
    const auto start_local = spherical(start);
    const auto end_local = spherical(end);
    const double start_phi = positive_azimuth(start_local[2]);
    const double end_phi = positive_azimuth(end_local[2]);
    const double d_angle = discretize_turn(end_phi, start_phi, short_arc) / static_cast<double>(num - 1);

    std::vector<XYZ> points;
    points.reserve(static_cast<std::size_t>(num));
    for (long i = 0; i < num; ++i) {
        // The ends take their azimuths directly, so step rounding never shifts them.
        double angle = i == 0 ? start_phi
                       : i == num - 1 ? end_phi
                                      : py_mod(start_phi + static_cast<double>(i) * d_angle, kFullTurn);
        // This moves the angle into (-pi, pi]. Example: centre at the origin, start (1, 0, 0), end
        // (0, 1, 0), num 3, short arc: the azimuths come out as 0, pi/4 and pi/2.
        if (kPi < angle && angle <= kFullTurn) angle -= kFullTurn;
        const lc::Converted3 cartesian = lc::spherical_to_cartesian(start_local[0], start_local[1], angle);
        const lc::Fault fault = cartesian.fault_for_numpy_scalars();
        if (fault != lc::Fault::none) refuse_fault(fault);
        const auto& v = cartesian.value;
        points.push_back({v[0] + centre.x, v[1] + centre.y, v[2] + centre.z});
    }
    return points;
}

double arc_area(double theta1, double theta2, double r, double centre_x, bool short_arc) {
    return dome_area(swept_end(theta1, theta2, short_arc), theta2, r, centre_x);
}

double arc_height(const XYZ& start, const XYZ& end, double r, bool short_arc) {
    const double a1 = std::atan2(start.y, start.x);
    const double a2 = std::atan2(end.y, end.x);
    const double to = swept_end(a2, a1, short_arc);
    // Example: r = 1, start (1, 0), end (-1, 0), short arc: the sweep runs from 0 to -pi through
    // -pi/2, which gives a height of 1.
    const double y_max = strictly_within(kHalfPi, a1, to) ? r : std::max(start.y, end.y);
    const double y_min = strictly_within(-kHalfPi, a1, to) ? -r : std::min(start.y, end.y);
    return std::fabs(y_max - y_min);
}

double arc_volume(const XYZ& start, const XYZ& end, const XYZ& centre, double r, bool short_arc) {
    const double start_x = start.x - centre.x, start_y = start.y - centre.y;
    const double end_x = end.x - centre.x, end_y = end.y - centre.y;
    const bool same_side = start_x * end_x >= 0;
    const bool outer = same_side && ((centre.x >= 0 && start.y > end.y) || (centre.x < 0 && start.y < end.y));
    // The flags are computed first, but the refusals are raised in this order.
    if (!short_arc) refuse(Refusal::Kind::long_arc_volume);
    if (!same_side) refuse(Refusal::Kind::arc_sides);
    if (!outer) refuse(Refusal::Kind::inner_oriented_arc);
    const double xc = centre.x;
    // Along x = xc + r cos t, y = r sin t, the three terms integrate x ** 2 dy.
    auto antiderivative = [&](double t) {
        const double first = kOneTwelfth * power(r, 3) * (9 * std::sin(t) + std::sin(3 * t));
        const double second = power(r, 2) * xc * (t + std::sin(t) * std::cos(t));
        const double third = power(xc, 2) * r * std::sin(t);
        return first + second + third;
    };
    const double theta1 = std::atan2(end_y, end_x);
    const double theta2 = std::atan2(start_y, start_x);
    return std::fabs(kPi * (antiderivative(theta1) - antiderivative(theta2)));
}

std::vector<std::pair<double, double>> counter_clockwise_profile(const std::vector<XYZ>& points) {
    std::vector<std::pair<double, double>> profile;
    profile.reserve(points.size());
    for (const XYZ& p : points) profile.emplace_back(p.x, p.y);
    // A positive sum of (x2 - x1)(y2 + y1) means clockwise. Example: the square (0,0), (1,0),
    // (1,1), (0,1) sums to -2 and is kept. An empty list never reaches the modulo.
    double sum = 0;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const auto& current = profile[i];
        const auto& next = profile[(i + 1) % profile.size()];
        sum += (next.first - current.first) * (next.second + current.second);
    }
    if (sum > 0) std::reverse(profile.begin(), profile.end());
    return profile;
}

// ------------------------------------------------------------------ solids

double torus_volume(double r, double R, double angle) {
    // This is the whole torus, 2 pi ** 2 r ** 2 R; angle = pi gives half of it.
    const double full = 2 * power(kPi * r, 2) * R;
    return angle / kFullTurn * full;
}

double sphere_area(double r) { return kFourPi * power(r, 2); }

double sphere_volume(double r) { return kFourThirdsPi * power(r, 3); }

}  // namespace brivet::geometry::arcs_core
