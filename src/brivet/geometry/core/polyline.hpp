#pragma once
// Polylines of the geometry module in plain C++: chains of points (already transformed) and the
// operations on them (segments, intersections, point location, cutting, overlaps, combination,
// lowest and highest profile). No Python types: the bindings read the points and make the results.
//
// Every comparison of points is the module's point equality (both package tolerances) and every
// segment computation is the line core's, so a polyline answers exactly as its `lines` would.
// Failures come back as a thrown `Failure`, which the bindings turn into the Python error.

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/lines.hpp"

namespace brivet::geometry::polyline_core {

namespace lc = lines_core;
using lc::Segment;
using lc::Tolerances;
using lc::XYZ;
using Points = std::vector<XYZ>;

// Why an operation failed.
struct Failure {
    enum class Kind {
        fault,               // a fault of the line core (`fault`)
        not_on_polyline,     // split: `point` is not on the polyline `points`
        start_point_off,     // get_polyline_between: start point not on the polyline
        end_point_off,       // get_polyline_between: end point not on the polyline
        concatenation_gap,   // _concatenate: the joint points differ
        overlap_count,       // combine_with: not exactly one overlap (`count`), no shared end
        overlap_not_at_end,  // combine_with: the overlap lies neither at an end nor over a whole polyline
        no_crossing,         // a crossing list that had to hold an element was empty (IndexError)
        not_monotonic_1,     // profile_1 is not monotonic ascending in x
        not_monotonic_2,     // profile_2 is not monotonic ascending in x
        ranges_apart,        // the x ranges of two profiles do not overlap
    };
    Kind kind;
    lc::Fault fault = lc::Fault::none;
    std::size_t count = 0;
    XYZ point{};
    Points points{};
};

// ------------------------------------------------------------------ queries

// The consecutive pairs of `points` whose ends do not coincide, in order: the polyline's lines.
std::vector<Segment> segments(const Points& points, Tolerances tol);
bool has_segment(const Points& points, Tolerances tol);

// Lowest (or highest) value of one coordinate (0 x, 1 y, 2 z); empty for no points. A value
// replaces the one held only when strictly lower (higher).
std::optional<double> bound(const Points& points, int axis, bool highest) noexcept;

// Consecutive values of one coordinate never descend; with `strict` they rise, values close under
// math.isclose's defaults counting as equal.
bool monotonic_ascending(const Points& points, int axis, bool strict) noexcept;

// Pairwise equal points, same count.
bool equal(const Points& a, const Points& b, Tolerances tol) noexcept;

// The first point, then every point that differs from its predecessor in `points`.
Points without_duplicates(const Points& points, Tolerances tol);

Points reversed(const Points& points);

// ------------------------------------------------------------------ intersections

// Where `other` crosses or touches `own`, ordered along `own` (xy-plane, z = 0).
Points intersections(const Points& own, const Points& other, Tolerances tol);

// Whether `point` lies on one of the lines (three-dimensional, end points included).
bool point_on(const Points& points, const XYZ& point, Tolerances tol);

// ------------------------------------------------------------------ cutting

// Where the polyline crosses the vertical line at `x`; vertical pieces on `x` give their ends.
Points x_crossings(const Points& points, double x, Tolerances tol);

struct Parts {
    Points before;
    Points after;
};
// The parts before and after `point` (Failure::not_on_polyline when it is not on the polyline).
Parts split(const Points& points, const XYZ& point, Tolerances tol);

// The part from `start` to `end` (both on the polyline); empty when `end` does not follow `start`.
// Without `inclusive` only the points strictly between them.
Points between(const Points& points, const XYZ& start, const XYZ& end, bool inclusive, Tolerances tol);

// ------------------------------------------------------------------ overlaps and combination

// The stretches that `own` shares with `other`, each as a chain in the direction of `own`.
std::vector<Points> overlaps(const Points& own, const Points& other, Tolerances tol);

// `first` followed by `second` without its first point (Failure::concatenation_gap when both have
// points and the joint differs).
Points concatenate(const Points& first, const Points& second, Tolerances tol);

// `own` and `other` joined into one chain in the direction of `own`, over their one common
// stretch or at a shared end.
Points combine(const Points& own, const Points& other, Tolerances tol);

// ------------------------------------------------------------------ profiles

// 0 when the part `p1` lies lower (with `lowest`, else higher) than `p2` where they differ, 1 when
// `p2` does; ties go to `p1`. `lowest` is asked each time it decides.
int lower_or_higher(const Points& p1, const Points& p2, const std::function<bool()>& lowest, Tolerances tol);

// The lowest (or highest) of two profiles over their common x range; empty (nullopt) when no
// section had two parts to compare. The caller has checked that both profiles have points and
// ascend in x.
std::optional<Points> lowest_or_highest_profile(const Points& profile_1, const Points& profile_2,
                                                const std::function<bool()>& lowest, Tolerances tol);

}  // namespace brivet::geometry::polyline_core
