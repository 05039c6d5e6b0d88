/*
 * Polyline operations on lists of points: splitting into segments, bounds and ordering checks,
 * intersections, cutting at an x value, splitting at a point, taking the part between two points,
 * finding overlaps, joining polylines, and picking the lower or higher of two profiles piece by
 * piece. `segments` drops zero-length pairs, and the searches over another polyline go through a
 * `BoxIndex` of its segment boxes, which returns candidates in the polyline's own order. `split`
 * feeds `between`, `overlaps` feeds `combine`, and all of them feed the profile choice at the end.
 * Failures are thrown as `Failure` values, and line-core faults are wrapped as the `fault` kind.
 */
#include "core/polyline.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace brivet::geometry::polyline_core {

namespace {

// Gives the query boxes in `overlaps` an unbounded y range, so only x narrows the candidates
// there.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Throws a `Failure` that carries only its kind. The other fields keep their defaults.
[[noreturn]] void fail(Failure::Kind kind) { throw Failure{kind}; }

// Wraps a line-core fault so that callers such as `between` can inspect its error kind and decide
// whether to swallow it.
[[noreturn]] void fail_fault(lc::Fault fault) {
    Failure failure{Failure::Kind::fault};
    failure.fault = fault;
    throw failure;
}

// Unwraps a line-core result. A failing result becomes a thrown fault `Failure`, so callers only
// ever see valid values.
template <class T>
T checked(const lc::Result<T>& result) {
    if (!result.ok()) fail_fault(result.fault);
    return result.value;
}

bool same(const XYZ& a, const XYZ& b, Tolerances tol) noexcept { return lc::points_equal(a, b, tol); }

// Axis 0 gives x and 1 gives y. Any other value gives z.
double coordinate(const XYZ& p, int axis) noexcept { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// ------------------------------------------------------------------ box index

struct Box {
    // Only the xy projection is kept, so the index prunes by x and y and ignores z entirely.
    double min_x, min_y, max_x, max_y;
};

bool has_nan(const Box& b) noexcept {
    return std::isnan(b.min_x) || std::isnan(b.min_y) || std::isnan(b.max_x) || std::isnan(b.max_y);
}

Box box_of(const Segment& s) noexcept {
    return {std::min(s.start.x, s.end.x), std::min(s.start.y, s.end.y), std::max(s.start.x, s.end.x),
            std::max(s.start.y, s.end.y)};
}

// Boxes that touch count as meeting (the inclusive test of the line core).
bool meet(const Box& a, const Box& b) noexcept {
    // Every comparison with NaN is false, so a box with a NaN bound always meets any box here.
    return !(a.max_x < b.min_x || a.min_x > b.max_x || a.max_y < b.min_y || a.min_y > b.max_y);
}

// Only boxes without NaN bounds reach the tree, so the min and max here never see NaN.
Box unite(const Box& a, const Box& b) noexcept {
    return {std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
            std::max(a.max_y, b.max_y)};
}

// A static packed R-tree over the boxes of one polyline's segments (sort-tile-recursive packing).
// A query lists, in ascending order, every box that meets the query box, so callers walk the
// candidates in the polyline's own order. Boxes with NaN bounds compare with nothing, so they are
// always listed, and a query box with NaN bounds lists everything.
class BoxIndex {
public:
    // Packing works like this. Boxes with a NaN bound go to `always_`, and the rest are sorted by
    // min_x. They are then cut into slabs of ceil(sqrt(leaves)) * 16 entries, and each slab is
    // sorted by min_y. For example, 300 boxes give 19 leaves and 5 slabs, so the slabs hold 80,
    // 80, 80 and 60 entries.
    explicit BoxIndex(const std::vector<Box>& boxes) : count_(boxes.size()) {
        std::vector<std::size_t> order;
        order.reserve(boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) (has_nan(boxes[i]) ? always_ : order).push_back(i);
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return boxes[a].min_x < boxes[b].min_x; });
        const std::size_t leaves = (order.size() + kNode - 1) / kNode;
        const auto slabs = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
        const std::size_t slab = std::max<std::size_t>(1, slabs) * kNode;
        for (std::size_t begin = 0; begin < order.size(); begin += slab) {
            const auto end = order.begin() + static_cast<std::ptrdiff_t>(std::min(order.size(), begin + slab));
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(begin), end,
                      [&](std::size_t a, std::size_t b) { return boxes[a].min_y < boxes[b].min_y; });
        }
        for (std::size_t id : order) {
            boxes_.push_back(boxes[id]);
            ids_.push_back(id);
        }
        // The levels are built bottom up, each node covering 16 consecutive entries of the level
        // below, until one node remains. For 300 leaves the level sizes are 19, 2 and 1, and
        // `level_start_` becomes [0, 300, 319, 321, 322].
        level_start_.push_back(0);
        std::size_t begin = 0;
        std::size_t end = boxes_.size();
        while (end - begin > 1) {
            level_start_.push_back(end);
            for (std::size_t first = begin; first < end; first += kNode) {
                Box united = boxes_[first];
                for (std::size_t i = first + 1; i < std::min(first + kNode, end); ++i) united = unite(united, boxes_[i]);
                boxes_.push_back(united);
                ids_.push_back(first);
            }
            begin = end;
            end = boxes_.size();
        }
        // The closing entry means every level L, including the root's, has the end bound
        // level_start_[L + 1].
        level_start_.push_back(end);
    }

    // `out` is overwritten. The result is sorted, so it follows the polyline's order whatever
    // order the tree walk produced.
    void query(const Box& q, std::vector<std::size_t>& out) const {
        out.clear();
        if (has_nan(q)) {
            // `count_` includes the NaN boxes, so this lists every original index from 0 to count_
            // - 1.
            out.resize(count_);
            std::iota(out.begin(), out.end(), std::size_t{0});
            return;
        }
        if (!boxes_.empty()) {
            // Level L holds the nodes [level_start_[L], level_start_[L + 1]); the top level one node.
            const std::size_t top = level_start_.size() - 2;
            stack_.clear();
            stack_.emplace_back(boxes_.size() - 1, top);
            while (!stack_.empty()) {
                const auto [node, level] = stack_.back();
                stack_.pop_back();
                if (!meet(boxes_[node], q)) continue;
                if (level == 0) {
                    out.push_back(ids_[node]);
                    continue;
                }
                const std::size_t first = ids_[node];
                // level_start_[level] is the end of the level below, so the last node of a level
                // takes only the children that remain.
                const std::size_t last = std::min(first + kNode, level_start_[level]);
                for (std::size_t child = first; child < last; ++child) stack_.emplace_back(child, level - 1);
            }
        }
        // NaN boxes are added unconditionally because `meet` cannot be relied on for them during
        // the tree walk.
        out.insert(out.end(), always_.begin(), always_.end());
        std::sort(out.begin(), out.end());
    }

private:
    static constexpr std::size_t kNode = 16;
    std::size_t count_;
    std::vector<Box> boxes_;          // the leaves in packing order, then each level of nodes
    std::vector<std::size_t> ids_;    // leaf: the box's index; node: the position of its first child
    std::vector<std::size_t> level_start_;
    std::vector<std::size_t> always_;  // boxes with NaN bounds
    // This scratch stack is reused across queries to avoid reallocation, which is why the const
    // `query` still writes to the object.
    mutable std::vector<std::pair<std::size_t, std::size_t>> stack_;
};

std::vector<Box> boxes_of(const std::vector<Segment>& segments) {
    std::vector<Box> boxes;
    boxes.reserve(segments.size());
    for (const Segment& s : segments) boxes.push_back(box_of(s));
    return boxes;
}

// Orders `items` by the squared distance of key(item) from `from`, stably; NaN distances last.
template <class T, class Key>
void sort_by_distance(const XYZ& from, std::vector<T>& items, Key key) {
    // Squared distances go through the line core, so an overflow fault is thrown rather than
    // stored as a distance.
    if (items.size() < 2) return;
    std::vector<double> distances;
    distances.reserve(items.size());
    for (const T& item : items) distances.push_back(checked(lc::squared_magnitude(lc::vector_to(from, key(item)))));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const double da = distances[a];
        const double db = distances[b];
        // A NaN `db` puts `a` first unless `a` is NaN too. A NaN `da` makes `da < db` false.
        // Together these keep NaN items last while the stable sort keeps ties in input order.
        if (std::isnan(db)) return !std::isnan(da);
        return da < db;
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order) sorted.push_back(items[i]);
    items.swap(sorted);
}

bool on_segment(const Segment& s, const XYZ& point, Tolerances tol) {
    // Any position other than `off` counts as on the segment, so both ends are included.
    return checked(lc::point_on_bounded_line(point, s.start, s.end, tol)) != lc::OnLine::off;
}

}  // namespace

// ------------------------------------------------------------------ queries

std::vector<Segment> segments(const Points& points, Tolerances tol) {
    // Consecutive pairs whose ends coincide within tolerance are skipped. For example, [A, A, B]
    // yields only A-B. Fewer than two points give no segments.
    std::vector<Segment> result;
    if (points.size() < 2) return result;
    result.reserve(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (!lc::ends_coincide(points[i], points[i + 1], tol)) result.push_back({points[i], points[i + 1]});
    }
    return result;
}

// Applies the same test as `segments` but stops at the first valid pair instead of building the
// list.
bool has_segment(const Points& points, Tolerances tol) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (!lc::ends_coincide(points[i], points[i + 1], tol)) return true;
    return false;
}

// Empty input gives nullopt. The first value is always taken, and a later NaN never replaces it
// because both comparisons with NaN are false.
std::optional<double> bound(const Points& points, int axis, bool highest) noexcept {
    std::optional<double> held;
    for (const XYZ& p : points) {
        const double v = coordinate(p, axis);
        if (!held || (highest ? v > *held : v < *held)) held = v;
    }
    return held;
}

// Strict mode fails on any pair that is close or falling. Otherwise only a fall beyond closeness
// fails. For example, 1.0 then 1.0 passes only in non-strict mode. Fewer than two points always
// pass.
bool monotonic_ascending(const Points& points, int axis, bool strict) noexcept {
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double previous = coordinate(points[i - 1], axis);
        const double value = coordinate(points[i], axis);
        const bool close = lc::close_default(value, previous);
        if (strict ? (close || value < previous) : (!close && value < previous)) return false;
    }
    return true;
}

bool equal(const Points& a, const Points& b, Tolerances tol) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i], tol)) return false;
    return true;
}

// Removes only consecutive duplicates, each point compared with its original predecessor. A slowly
// drifting run A, A', A'' in which each point is close to the previous one collapses to A, even if
// A'' is far from A.
Points without_duplicates(const Points& points, Tolerances tol) {
    Points kept;
    if (points.empty()) return kept;
    kept.push_back(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        if (!same(points[i], points[i - 1], tol)) kept.push_back(points[i]);
    return kept;
}

Points reversed(const Points& points) { return Points(points.rbegin(), points.rend()); }

// ------------------------------------------------------------------ intersections

Points intersections(const Points& own, const Points& other, Tolerances tol) {
    // Own segments are walked in order, and each one queries the index built over the other
    // polyline's segments.
    Points result;
    const std::vector<Segment> own_segments = segments(own, tol);
    const std::vector<Segment> other_segments = segments(other, tol);
    if (own_segments.empty() || other_segments.empty()) return result;
    const BoxIndex index(boxes_of(other_segments));
    std::vector<std::size_t> candidates;
    Points found;
    for (const Segment& s : own_segments) {
        index.query(box_of(s), candidates);
        found.clear();
        for (std::size_t j : candidates) {
            const std::optional<XYZ> point = lc::intersection_bounded_lines(s, other_segments[j], true, tol);
            if (!point) continue;
            // Skips a point equal to the last one already stored. This removes the shared vertex
            // found by two consecutive own segments, but it is not checked against earlier
            // results.
            if (!result.empty() && same(*point, result.back(), tol)) continue;
            if (!found.empty() && same(*point, found.back(), tol)) continue;
            found.push_back(*point);
        }
        // Points found on one segment are ordered along it, by distance from its start, before
        // being appended.
        sort_by_distance(s.start, found, [](const XYZ& p) { return p; });
        result.insert(result.end(), found.begin(), found.end());
    }
    return result;
}

// Zero-length pairs are skipped, and fewer than two points give false.
bool point_on(const Points& points, const XYZ& point, Tolerances tol) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (lc::ends_coincide(points[i], points[i + 1], tol)) continue;
        if (on_segment({points[i], points[i + 1]}, point, tol)) return true;
    }
    return false;
}

// ------------------------------------------------------------------ cutting

Points x_crossings(const Points& points, double x, Tolerances tol) {
    Points result;
    // A vertical reference line at x in the xy plane. It is extended, so every piece that reaches
    // x crosses it whatever its y.
    const Segment reference{{x, 0.0, 0.0}, {x, 1.0, 0.0}};
    auto append = [&](const XYZ& p) {
        if (result.empty() || !same(p, result.back(), tol)) result.push_back(p);
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const XYZ& start = points[i];
        const XYZ& end = points[i + 1];
        std::optional<XYZ> crossing;
        // A zero-length pair is never intersected. It only adds points through the vertical-piece
        // branch below.
        if (!lc::ends_coincide(start, end, tol))
            crossing = lc::intersection_bounded_line_extended_line({start, end}, reference, true, tol);
        if (crossing) {
            append(*crossing);
        } else if (lc::close_abs(start.x, x, tol.atol) && lc::close_abs(end.x, x, tol.atol)) {
            // A vertical piece on x (or a zero-length pair at x): its own ends.
            append(start);
            append(end);
        }
    }
    return result;
}

// Throws `not_on_polyline` with copies of the point and the list before walking. So once the walk
// starts, the point lies on some segment.
Parts split(const Points& points, const XYZ& point, Tolerances tol) {
    if (!point_on(points, point, tol)) {
        Failure failure{Failure::Kind::not_on_polyline};
        failure.point = point;
        failure.points = points;
        throw failure;
    }
    Parts parts;
    bool found = false;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const XYZ& start = points[i];
        const XYZ& end = points[i + 1];
        // For [A, B, C] split at B, `before` becomes [A, B] and `after` becomes [B, C]. Split at a
        // point P inside A-B, they become [A, P] and [P, B, C].
        if (i == 0) parts.before.push_back(start);
        const bool on = lc::ends_coincide(start, end, tol) ? same(start, point, tol)
                                                            : on_segment({start, end}, point, tol);
        if (on) {
            const bool at_start = same(point, start, tol);
            const bool at_end = same(point, end, tol);
            // A zero-length pair at the point is skipped, its end not pushed either, so the
            // repeated point appears in neither part.
            if (at_start && at_end) continue;
            if (!at_start && !at_end) {
                parts.before.push_back(point);
                parts.after.push_back(point);
                found = true;
            } else if (at_start) {
                parts.after.push_back(point);
                found = true;
            }
        }
        (found ? parts.after : parts.before).push_back(end);
    }
    return parts;
}

Points between(const Points& points, const XYZ& start, const XYZ& end, bool inclusive, Tolerances tol) {
    // Both points are checked first so that each one reports its own failure kind.
    if (!point_on(points, start, tol)) fail(Failure::Kind::start_point_off);
    if (!point_on(points, end, tol)) fail(Failure::Kind::end_point_off);
    const Points after_start = split(points, start, tol).after;
    Points part;
    try {
        // Splitting the part after `start` at `end` fails when `end` lies only before `start`.
        // Such failures give an empty result instead of an error.
        part = split(after_start, end, tol).before;
    } catch (const Failure& failure) {
        // The end point does not follow the start point (a ValueError of the second split).
        const bool value_error = failure.kind == Failure::Kind::not_on_polyline ||
                                 (failure.kind == Failure::Kind::fault &&
                                  lc::error_kind(failure.fault) == lc::ErrorKind::value_error);
        if (!value_error) throw;
        return {};
    }
    if (inclusive) return part;
    // Non-inclusive mode drops both ends. For example, [A, B, C] from A to C gives [B], and a
    // two-point part gives nothing.
    if (part.size() < 3) return {};
    return Points(part.begin() + 1, part.end() - 1);
}

// ------------------------------------------------------------------ overlaps and combination

std::vector<Points> overlaps(const Points& own, const Points& other, Tolerances tol) {
    std::vector<Points> result;
    const std::vector<Segment> other_segments = segments(other, tol);
    if (other_segments.empty() || own.size() < 2) return result;

    // Overlapping segments share part of their x range, except two vertical segments, whose x may
    // differ within the absolute tolerance (and math.isclose's relative one): widen by both.
    double largest_x = 0.0;
    for (const Points* chain : {&own, &other})
        for (const XYZ& p : *chain)
            if (std::fabs(p.x) > largest_x) largest_x = std::fabs(p.x);
    // The margin widens each x range by twice the absolute tolerance plus the relative tolerance
    // scaled by the largest |x| in either polyline.
    const double margin = 2.0 * (tol.atol + lc::kDefaultRelTol * largest_x);
    Box reach = box_of(other_segments.front());
    for (const Segment& s : other_segments) reach = unite(reach, box_of(s));
    // The overall x reach of the other polyline, widened by the margin, lets a segment outside it
    // skip the index query. A NaN query skips this shortcut because it must list every candidate.
    reach = {reach.min_x - margin, -kInf, reach.max_x + margin, kInf};
    const BoxIndex index(boxes_of(other_segments));

    struct Stretch {
        XYZ start;
        XYZ end;
    };
    std::vector<Stretch> run;
    std::vector<Stretch> local;
    std::vector<std::size_t> candidates;
    // A chain is the first stretch's start followed by each stretch's end, so consecutive
    // stretches are assumed to join end to start.
    auto close_run = [&] {
        Points chain{run.front().start};
        for (const Stretch& stretch : run) chain.push_back(stretch.end);
        result.push_back(std::move(chain));
        run.clear();
    };
    for (std::size_t i = 0; i + 1 < own.size(); ++i) {
        const Segment s{own[i], own[i + 1]};
        if (lc::ends_coincide(s.start, s.end, tol)) continue;
        const Box box = box_of(s);
        const Box query{box.min_x - margin, -kInf, box.max_x + margin, kInf};
        if (!has_nan(query) && !meet(query, reach)) continue;
        index.query(query, candidates);
        local.clear();
        for (std::size_t j : candidates) {
            const lc::LineOverlap found = lc::line_overlap(s, other_segments[j], false, tol);
            switch (found.kind) {
                case lc::LineOverlap::Kind::none: break;
                case lc::LineOverlap::Kind::point: local.push_back({found.first, found.first}); break;
                case lc::LineOverlap::Kind::line: local.push_back({found.first, found.second}); break;
            }
        }
        if (local.empty()) continue;
        // Stretches are ordered by the distance of their end from the segment start.
        sort_by_distance(s.start, local, [](const Stretch& stretch) { return stretch.end; });
        // A new run begins whenever this segment's first stretch does not start where the current
        // run ended.
        if (!run.empty() && !same(local.front().start, run.back().end, tol)) close_run();
        run.insert(run.end(), local.begin(), local.end());
    }
    if (!run.empty()) close_run();
    return result;
}

// [A, B] joined with [B, C] gives [A, B, C]. The second list's first point is dropped as the
// shared point. If either list is empty, the other is returned unchanged.
Points concatenate(const Points& first, const Points& second, Tolerances tol) {
    if (!first.empty() && !second.empty() && !same(first.back(), second.front(), tol))
        fail(Failure::Kind::concatenation_gap);
    if (first.empty()) return second;
    Points joined = first;
    if (!second.empty()) joined.insert(joined.end(), second.begin() + 1, second.end());
    return joined;
}

namespace {

Points up_to(const Points& points, const XYZ& point, Tolerances tol) { return split(points, point, tol).before; }
Points from(const Points& points, const XYZ& point, Tolerances tol) { return split(points, point, tol).after; }

}  // namespace

Points combine(const Points& own, const Points& other, Tolerances tol) {
    const std::vector<Points> found = overlaps(own, other, tol);
    // With zero or several overlaps, the polylines are only joined end to end, trying four
    // orientations in turn and reversing `other` where needed. An empty input simply yields the
    // other polyline.
    if (found.size() != 1) {
        // Polylines that meet end to end are joined, whether or not they overlap elsewhere.
        if (own.empty() || other.empty() || same(own.back(), other.front(), tol)) return concatenate(own, other, tol);
        if (same(own.back(), other.back(), tol)) return concatenate(own, reversed(other), tol);
        if (same(own.front(), other.back(), tol)) return concatenate(other, own, tol);
        if (same(own.front(), other.front(), tol)) return concatenate(reversed(other), own, tol);
        Failure failure{Failure::Kind::overlap_count};
        failure.count = found.size();
        throw failure;
    }
    const Points& overlap = found.front();
    const XYZ& o_start = overlap.front();
    const XYZ& o_end = overlap.back();
    auto join = [&](const Points& a, const Points& b, const Points& c) {
        return concatenate(concatenate(a, b, tol), c, tol);
    };
    // Each branch below is chosen by where the single overlap's ends fall on the two polylines.
    // Any other layout throws `overlap_not_at_end`.
    if (same(o_end, own.back(), tol) && !same(o_start, own.front(), tol)) {
        // The overlap lies at the end of this polyline: the other one goes on beyond it.
        Points combined = concatenate(up_to(own, o_start, tol), overlap, tol);
        if (same(o_start, other.front(), tol)) return concatenate(combined, from(other, o_end, tol), tol);
        if (same(o_start, other.back(), tol)) return concatenate(combined, from(reversed(other), o_end, tol), tol);
        fail(Failure::Kind::overlap_not_at_end);
    }
    if (same(o_start, own.front(), tol) && !same(o_end, own.back(), tol)) {
        // The overlap lies at the start of this polyline: the other one comes before it.
        Points head;
        if (same(o_end, other.back(), tol)) head = up_to(other, o_start, tol);
        else if (same(o_end, other.front(), tol)) head = up_to(reversed(other), o_start, tol);
        else fail(Failure::Kind::overlap_not_at_end);
        return join(head, overlap, from(own, o_end, tol));
    }
    if ((same(o_start, other.front(), tol) && same(o_end, other.back(), tol)) ||
        (same(o_start, other.back(), tol) && same(o_end, other.front(), tol))) {
        // The other polyline lies within this one.
        return join(up_to(own, o_start, tol), overlap, from(own, o_end, tol));
    }
    if (same(o_start, own.front(), tol) && same(o_end, own.back(), tol)) {
        // This polyline lies within the other one, which may run either way.
        const std::vector<Points> along = overlaps(other, overlap, tol);
        if (along.empty()) fail(Failure::Kind::no_crossing);
        const Points outer = equal(along.front(), overlap, tol) ? other : reversed(other);
        return join(up_to(outer, o_start, tol), overlap, from(outer, o_end, tol));
    }
    // The overlap lies inside this polyline and the other one branches off beside it.
    fail(Failure::Kind::overlap_not_at_end);
}

// ------------------------------------------------------------------ profiles

int lower_or_higher(const Points& p1, const Points& p2, const std::function<bool()>& lowest, Tolerances tol) {
    // `mine` is the part whose points are walked; the answer names it when its point lies on the
    // asked side of the other part.
    auto decide = [&](const Points& walked, const Points& against, int mine) -> std::optional<int> {
        // Each walked point is compared with the first crossing of the other part at the same x.
        // Points within `atol` in y, or with a NaN comparison, decide nothing, so the next point
        // is tried.
        for (const XYZ& point : walked) {
            const Points crossings = x_crossings(against, point.x, tol);
            if (crossings.empty()) fail(Failure::Kind::no_crossing);
            const double other_y = crossings.front().y;
            if (lc::close_abs(point.y, other_y, tol.atol)) continue;
            const bool below = point.y < other_y;
            const bool above = point.y > other_y;
            if (!below && !above) continue;
            const bool want_below = lowest();
            // For example, a point at y 1 against a crossing at y 2 with `lowest()` true names the
            // walked part. `lowest` is only called once a point decides.
            return (below == want_below) ? mine : 1 - mine;
        }
        return std::nullopt;
    };
    if (auto answer = decide(p1, p2, 0)) return *answer;
    if (auto answer = decide(p2, p1, 1)) return *answer;
    // When neither part has a deciding point, the first part is chosen.
    return 0;
}

std::optional<Points> lowest_or_highest_profile(const Points& profile_1, const Points& profile_2,
                                                const std::function<bool()>& lowest, Tolerances tol) {
    const double min_1 = *bound(profile_1, 0, false);
    const double min_2 = *bound(profile_2, 0, false);
    const double max_1 = *bound(profile_1, 0, true);
    const double max_2 = *bound(profile_2, 0, true);
    // This is the shared x range. For example, profiles spanning [0, 10] and [2, 12] share [2,
    // 10]. Disjoint ranges throw `ranges_apart`.
    const double x_min = min_2 > min_1 ? min_2 : min_1;
    const double x_max = max_2 < max_1 ? max_2 : max_1;
    if (x_min > x_max) fail(Failure::Kind::ranges_apart);

    // At x_min the latest crossing along the profile is taken, and at x_max the earliest. So a
    // vertical piece standing at either end of the shared range is left out of the cut.
    auto cut_point = [&](const Points& profile, double x, bool last) {
        const Points crossings = x_crossings(profile, x, tol);
        if (crossings.empty()) fail(Failure::Kind::no_crossing);
        return last ? crossings.back() : crossings.front();
    };
    const XYZ p1_start = cut_point(profile_1, x_min, true);
    const XYZ p1_end = cut_point(profile_1, x_max, false);
    const XYZ p2_start = cut_point(profile_2, x_min, true);
    const XYZ p2_end = cut_point(profile_2, x_max, false);
    const Points cut_1 = between(profile_1, p1_start, p1_end, true, tol);
    const Points cut_2 = between(profile_2, p2_start, p2_end, true, tol);

    // The meeting points split both cuts into matching sections. `ends_1` and `ends_2` differ only
    // in their first and last entries.
    const Points meetings = intersections(cut_1, cut_2, tol);
    Points ends_1{p1_start};
    Points ends_2{p2_start};
    ends_1.insert(ends_1.end(), meetings.begin(), meetings.end());
    ends_2.insert(ends_2.end(), meetings.begin(), meetings.end());
    ends_1.push_back(p1_end);
    ends_2.push_back(p2_end);

    std::optional<Points> result;
    for (std::size_t k = 0; k + 1 < ends_1.size(); ++k) {
        // A section whose ends are one point has no part on that profile.
        std::optional<Points> part_1;
        std::optional<Points> part_2;
        if (!same(ends_1[k], ends_1[k + 1], tol)) part_1 = between(cut_1, ends_1[k], ends_1[k + 1], true, tol);
        if (!same(ends_2[k], ends_2[k + 1], tol)) part_2 = between(cut_2, ends_2[k], ends_2[k + 1], true, tol);
        if (!part_1 || !part_2) continue;
        // Each section keeps the part chosen by `lower_or_higher` and joins it onto the result
        // through `combine`. If no section has a part on both profiles, the result stays nullopt.
        const Points& part = lower_or_higher(*part_1, *part_2, lowest, tol) == 0 ? *part_1 : *part_2;
        result = combine(result ? *result : Points{}, part, tol);
    }
    return result;
}

}  // namespace brivet::geometry::polyline_core
