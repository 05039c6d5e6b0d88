#pragma once
// Arcs and solids of revolution of the geometry module in plain C++: arc angles, sweeps and
// discretisation, the measures of revolved lines and arcs, the dome and cone formulas and the
// size figures of tori and spheres. No Python types: the bindings read the points and make the
// results.
//
// The formulas keep the operation order of the Python expressions they document (products left
// to right, `**` through the line core's py_pow), so they round like those expressions. A refused
// input comes back as a thrown `Refusal`.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/lines.hpp"

namespace brivet::geometry::arcs_core {

namespace lc = lines_core;
using lc::XYZ;

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kFullTurn = 2 * kPi;  // 2 * math.pi

struct Refusal {
    enum class Kind : std::uint8_t {
        fault,                     // a fault of the line core (`fault`)
        point_revolve,             // ValueError: no surface between two equal points or angles
        horizontal_line_volume,    // ValueError: a horizontal revolved line encloses no volume
        inner_oriented_line,       // NotImplementedError: a revolved line drawn downwards
        long_arc_volume,           // NotImplementedError: the inner volume of a long arc
        arc_sides,                 // NotImplementedError: arc ends on both sides of the centre's vertical
        inner_oriented_arc,        // NotImplementedError: an arc revolved into an inward surface
        too_few_points,            // ValueError: discretize asked for fewer than two points
    };
    Kind kind;
    lc::Fault fault = lc::Fault::none;
};

// ------------------------------------------------------------------ formulas

// |2 pi r ((R theta2 + r sin theta2) - (R theta1 + r sin theta1))|: the area a circular arc sweeps
// in a full turn about an axis at distance R from its centre, the angles taken as given.
double dome_area(double theta1, double theta2, double r, double R);
// pi r sqrt(r ** 2 + h ** 2).
double cone_lateral_area(double r, double h);
// 1/3 pi r ** 2 h.
double cone_volume(double r, double h);

// ------------------------------------------------------------------ revolved lines

// The area the line from `start` to `end` (x the distance from the y axis, y the height) sweeps
// in a full turn: never negative, whichever side of the axis the line lies and whichever way it
// runs; a line crossing the axis sweeps two cones (or, when horizontal, the larger disc).
double line_area(const XYZ& start, const XYZ& end);
// pi * integral of x ** 2 dy from the start's height to the end's, for a line running upwards.
double line_volume(const XYZ& start, const XYZ& end);

// ------------------------------------------------------------------ arcs

// The arc's absolute angle from the angles of its end point (theta1) and start point (theta2).
double arc_angle(double theta1, double theta2, bool short_arc);
// The signed angle the arc turns through from its start point to its end point as discretize
// runs: positive counter-clockwise; the short arc takes the shorter way, the long arc the longer.
double arc_sweep(double theta1, double theta2, bool short_arc);
// `num` points from the start point along the arc about `centre` (at the start point's distance
// and polar angle), the last at the end point's azimuth.
std::vector<XYZ> discretize(const XYZ& centre, const XYZ& start, const XYZ& end, long num, bool short_arc);

// The area the arc sweeps in a full turn about the y axis, over the arc's actual sweep.
double arc_area(double theta1, double theta2, double r, double centre_x, bool short_arc);
// The vertical extent of the arc over its actual sweep; `start` and `end` relative to the centre.
double arc_height(const XYZ& start, const XYZ& end, double r, bool short_arc);
// The volume between the arc revolved a full turn and the y axis (disk method), for a short arc
// with both ends on one side of the centre's vertical that runs into an outward surface.
double arc_volume(const XYZ& start, const XYZ& end, const XYZ& centre, double r, bool short_arc);

// The profile for the revolve: the points' (x, y), reversed when the polygon they close runs
// clockwise.
std::vector<std::pair<double, double>> counter_clockwise_profile(const std::vector<XYZ>& points);

// ------------------------------------------------------------------ solids

// 2 (pi r) ** 2 R, scaled by angle / (2 pi).
double torus_volume(double r, double R, double angle);
// (4 pi) r ** 2 and (4/3 pi) r ** 3.
double sphere_area(double r);
double sphere_volume(double r);

}  // namespace brivet::geometry::arcs_core
