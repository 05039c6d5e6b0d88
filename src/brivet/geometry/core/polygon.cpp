/*
 * Planar polygon and triangle predicates, triangle measures and mesh vertex merging, built on the
 * line tests of lines_core under a shared tolerance. Errors are thrown as Error: argument problems
 * carry their own kind, and faults reported by lines_core are forwarded as line_fault. Points pass
 * through through_identity before forming segments, so non-finite coordinates behave as they would
 * in a Line. When every coordinate is finite, the duplicate search, the simplicity test and vertex
 * merging prune candidate pairs with equality_reach, a bound on how far apart equal points can be;
 * otherwise they compare against every candidate.
 */
#include "core/polygon.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace brivet::geometry::polygon_core {

namespace lc = lines_core;

namespace {

// The unit roundoff of IEEE double precision, 2^-53.
constexpr double kUnitRoundoff = 0x1p-53;

[[noreturn]] void fail(Error::Kind kind, const char* message) { throw Error{kind, message}; }
[[noreturn]] void fail_line(lc::Fault fault) { throw Error{Error::Kind::line_fault, nullptr, fault}; }

template <class T>
T checked(const lc::Result<T>& result) {
    // Unwraps a lines_core result, throwing its fault as a line_fault error.
    if (!result.ok()) fail_line(result.fault);
    return result.value;
}

bool finite(const XYZ& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool all_finite(std::span<const XYZ> points) noexcept {
    return std::all_of(points.begin(), points.end(), [](const XYZ& p) { return finite(p); });
}

// A point as a Line made from it reports it: the line applies its identity transform, which leaves
// finite coordinates as they are (up to the sign of a zero) and turns a 0 * inf into NaN.
XYZ through_identity(const XYZ& p) noexcept {
    if (finite(p)) return p;
    // Example: (inf, 0, 0) becomes (inf, NaN, NaN), since 0 * inf is NaN.
    return {1.0 * p.x + 0.0 * p.y + 0.0 * p.z + 0.0, 0.0 * p.x + 1.0 * p.y + 0.0 * p.z + 0.0,
            0.0 * p.x + 0.0 * p.y + 1.0 * p.z + 0.0};
}

// The largest coordinate magnitude of finite points.
double max_magnitude(std::span<const XYZ> points) noexcept {
    double m = 0.0;
    for (const XYZ& p : points) m = std::max({m, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return m;
}

// An upper bound of the distance, per coordinate, between two finite points that compare equal
// (coordinates at most `magnitude` in size), rounding included.
double equality_reach(double magnitude, Tolerances tol) noexcept {
    // With rtol 1e-9, atol 0 and magnitude 1000: 1e-6 * 1.01 + 4 * 2^-53 * 1000 is about
    // 1.0100004e-6.
    return (tol.rtol * magnitude + tol.atol) * 1.01 + 4.0 * kUnitRoundoff * magnitude;
}

}  // namespace

// ------------------------------------------------------------------------------ orientation

bool is_clockwise(std::span<const XYZ> closed, Tolerances tol) {
    // An empty list fails as indexing its first point would.
    if (closed.empty()) fail(Error::Kind::index_error, kIndexOutOfRange);
    // The ring must repeat its first point at the end.
    if (!lc::points_equal(closed.front(), closed.back(), tol)) fail(Error::Kind::value_error, kStartNotEnd);
    // Every point must lie in the z = 0 plane under the default closeness test.
    for (const XYZ& p : closed)
        if (!lc::close_default(p.z, 0.0)) fail(Error::Kind::value_error, kNotInPlane);
    double total = 0.0;
    for (std::size_t k = 0; k + 1 < closed.size(); ++k) total += orientation_term(closed[k], closed[k + 1]);
    // A total of exactly zero, as from a degenerate ring, is reported as clockwise.
    return total >= 0;
}

bool outline_is_clockwise(std::span<const XYZ> outline, Tolerances tol) {
    if (outline.empty()) fail(Error::Kind::index_error, kIndexOutOfRange);
    const XYZ& first = outline.front();
    if (!lc::points_equal(first, first, tol)) fail(Error::Kind::value_error, kStartNotEnd);
    for (const XYZ& p : outline)
        if (!lc::close_default(p.z, 0.0)) fail(Error::Kind::value_error, kNotInPlane);
    double total = 0.0;
    for (std::size_t k = 0; k + 1 < outline.size(); ++k) total += orientation_term(outline[k], outline[k + 1]);
    // The outline does not repeat its first point, so the closing edge is added here.
    total += orientation_term(outline.back(), first);
    return total >= 0;
}

bool convex_angle_when_ccw(const XYZ& p1, const XYZ& p2, const XYZ& p3) noexcept {
    // The z component of (p2 - p1) x (p3 - p1): for (0,0), (1,0), (0,1) it is 1, and a collinear
    // triple gives 0, which also counts as convex.
    return (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x) >= 0;
}

// Precomputes the barycentric coefficients so each test costs two products per coordinate. area2
// is twice the signed area, positive for a counterclockwise triangle, and d adds a fixed offset to
// it.
InTriangle::InTriangle(const XYZ& p1, const XYZ& p2, const XYZ& p3_) noexcept
    : p3(p3_),
      a(p2.y - p3_.y),
      b(p3_.x - p2.x),
      c(p3_.y - p1.y),
      e(p1.x - p3_.x),
      area2(a * e + b * (p1.y - p3_.y)),
      d(area2 + 1e-7) {}

// For (0,0), (1,0), (0,1) and p = (0.25, 0.25): a = b = -1, c = 1, e = 0, area2 = 1, along_a =
// 0.5, along_b = 0.25, giving about 0.5, 0.25 and 0.25, so p is inside.
bool InTriangle::test(const XYZ& p) const noexcept {
    const double along_a = a * (p.x - p3.x) + b * (p.y - p3.y);
    const double along_b = c * (p.x - p3.x) + e * (p.y - p3.y);
    // With a positive denominator a quotient has the sign of its numerator.
    if (d > 0.0 && (along_a <= 0.0 || along_b <= 0.0)) return false;
    const double alpha = along_a / d;
    const double beta = along_b / d;
    const double gamma = 1.0 - alpha - beta;
    for (double v : {alpha, beta, gamma})
        if (v >= 1 || v <= 0) return false;
    return true;
}

bool in_triangle(const XYZ& p1, const XYZ& p2, const XYZ& p3, const XYZ& p) {
    const InTriangle t(p1, p2, p3);
    // A zero denominator is refused before test divides by it.
    if (t.d == 0.0) fail(Error::Kind::zero_division_error, kFloatDivision);
    return t.test(p);
}

bool on_triangle(const XYZ& p1, const XYZ& p2, const XYZ& p3, const XYZ& p, Tolerances tol) {
    const XYZ* edges[3][2] = {{&p1, &p2}, {&p2, &p3}, {&p3, &p1}};
    for (const auto& edge : edges) {
        const lc::Result<lc::OnLine> on =
            lc::point_on_bounded_line(p, through_identity(*edge[0]), through_identity(*edge[1]), tol);
        if (!on.ok()) fail_line(on.fault);
        // Any result other than off, on the segment or at an end, places p on the triangle.
        if (on.value != lc::OnLine::off) return true;
    }
    return false;
}

// ------------------------------------------------------------------------------ triangles

double triangle_area(const XYZ& p1, const XYZ& p2, const XYZ& p3) {
    const XYZ u = lc::vector_to(p1, p2);
    const XYZ v = lc::vector_to(p1, p3);
    const XYZ w{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    // Half the length of the cross product; a lines_core fault in magnitude is thrown.
    return checked(lc::magnitude(w)) / 2;
}

XYZ triangle_centroid(const XYZ& p1, const XYZ& p2, const XYZ& p3) noexcept {
    return {(p1.x + p2.x + p3.x) / 3, (p1.y + p2.y + p3.y) / 3, (p1.z + p2.z + p3.z) / 3};
}

std::array<double, 2> triangle_moments(const XYZ& p1, const XYZ& p2, const XYZ& p3) noexcept {
    std::array<XYZ, 3> c{p1, p2, p3};
    const auto before = [](const XYZ& a, const XYZ& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    if (before(c[1], c[0])) std::swap(c[0], c[1]);
    if (before(c[2], c[1])) std::swap(c[1], c[2]);
    // These three compare-swaps sort the corners by x, then y, so the sums below round the same
    // whatever order the corners arrive in.
    if (before(c[1], c[0])) std::swap(c[0], c[1]);
    const double cx = (c[0].x + c[1].x + c[2].x) / 3;
    const double cy = (c[0].y + c[1].y + c[2].y) / 3;
    const double area2 = std::fabs((c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[1].y - c[0].y) * (c[2].x - c[0].x));
    double sx = 0.0, sy = 0.0;
    for (const XYZ& p : c) {
        sx += (p.x - cx) * (p.x - cx);
        sy += (p.y - cy) * (p.y - cy);
    }
    // The first value uses the y spread (moment about the centroidal x axis): for (0,0), (1,0),
    // (0,1), area2 = 1 and sy = 2/3, giving 1/36. z is ignored.
    return {area2 * sy / 24, area2 * sx / 24};
}

// ------------------------------------------------------------------------------ validation

std::optional<std::size_t> first_duplicate(std::span<const XYZ> points, Tolerances tol) {
    const std::size_t n = points.size();
    // NaN breaks the x ordering below, so all ordered pairs are compared and the first i with any
    // equal partner is returned.
    if (!all_finite(points)) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                if (j != i && lc::points_equal(points[i], points[j], tol)) return i;
        return std::nullopt;
    }
    // Equal points lie within `reach` of each other along x: sweep the points in x order and
    // compare each with the points that follow it within that reach. Equality is symmetric, so
    // the answer is the lowest index found in any equal pair.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return points[i].x < points[j].x; });
    const double reach = equality_reach(max_magnitude(points), tol);
    std::optional<std::size_t> lowest;
    for (std::size_t a = 0; a < n; ++a) {
        const XYZ& p = points[order[a]];
        // Points are sorted by x, so once the gap exceeds reach no later point can equal p.
        for (std::size_t b = a + 1; b < n && points[order[b]].x - p.x <= reach; ++b) {
            if (lc::points_equal(p, points[order[b]], tol)) {
                // Both members of a pair are duplicates; the lower index is kept.
                const std::size_t found = std::min(order[a], order[b]);
                if (!lowest || found < *lowest) lowest = found;
            }
        }
    }
    return lowest;
}

bool is_simple(std::span<const XYZ> points, Tolerances tol) {
    if (points.empty()) fail(Error::Kind::index_error, kIndexOutOfRange);
    const std::size_t n = points.size();
    std::vector<lc::Segment> edges(n);
    for (std::size_t k = 0; k < n; ++k) {
        const XYZ& a = points[k];
        // The last edge wraps to the first point, so the polygon is closed implicitly.
        const XYZ& b = points[(k + 1) % n];
        // A zero-length edge is a line fault.
        if (lc::ends_coincide(a, b, tol)) fail_line(lc::Fault::coincident_ends);
        edges[k] = {through_identity(a), through_identity(b)};
    }
    // Whether two edges meet (a symmetric test) at other than their shared corner.
    const auto crossing = [&](std::size_t i, std::size_t j) {
        const lc::Segment& e1 = edges[i];
        const lc::Segment& e2 = edges[j];
        if (!lc::intersection_bounded_lines(e1, e2, true, tol)) return false;
        // Adjacent edges, including the wrapped pair (n - 1, 0), touch at their shared corner,
        // which is not a crossing.
        return !lc::points_equal(e1.end, e2.start, tol) && !lc::points_equal(e2.end, e1.start, tol);
    };
    if (!all_finite(points)) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                if (crossing(i, j)) return false;
        return true;
    }
    // Edges whose closed bounding boxes do not overlap never meet: sweep the edges in the order
    // of their lowest x and test only the pairs whose boxes overlap.
    std::vector<double> min_x(n), max_x(n), min_y(n), max_y(n);
    for (std::size_t k = 0; k < n; ++k) {
        min_x[k] = std::min(edges[k].start.x, edges[k].end.x);
        max_x[k] = std::max(edges[k].start.x, edges[k].end.x);
        min_y[k] = std::min(edges[k].start.y, edges[k].end.y);
        max_y[k] = std::max(edges[k].start.y, edges[k].end.y);
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return min_x[i] < min_x[j]; });
    for (std::size_t a = 0; a < n; ++a) {
        const std::size_t i = order[a];
        // Edges are sorted by min_x, so once one starts past max_x[i] no later edge can overlap it
        // in x.
        for (std::size_t b = a + 1; b < n && min_x[order[b]] <= max_x[i]; ++b) {
            const std::size_t j = order[b];
            // Boxes that overlap in x but not in y cannot meet.
            if (max_y[i] < min_y[j] || min_y[i] > max_y[j]) continue;
            if (crossing(i, j)) return false;
        }
    }
    return true;
}

bool all_collinear(std::span<const XYZ> points, Tolerances tol) {
    if (points.size() < 2) fail(Error::Kind::index_error, kIndexOutOfRange);
    // The first two points define the reference line and must be distinct.
    if (lc::ends_coincide(points[0], points[1], tol)) fail_line(lc::Fault::coincident_ends);
    const lc::Segment line{through_identity(points[0]), through_identity(points[1])};
    for (std::size_t k = 2; k < points.size(); ++k)
        if (!checked(lc::collinear(line, points[k], tol))) return false;
    return true;
}

// ------------------------------------------------------------------------------ meshes

namespace {

// Stored vertices by the grid cell of their coordinates, for the corners that may equal a point.
class CellIndex {
public:
    // Capacity is a power of two, at least 16 and at least twice expected (expected 30 gives 64),
    // so the mask replaces a modulo and the table stays at most half full. A head of -1 marks an
    // empty slot.
    CellIndex(double cell, std::size_t expected) : cell_(cell) {
        std::size_t capacity = 16;
        while (capacity < 2 * expected) capacity *= 2;
        keys_.resize(capacity);
        heads_.assign(capacity, -1);
        mask_ = capacity - 1;
    }

    // Newest first: the chain of the stored vertices in the cell of `c`.
    std::int64_t head(const std::array<std::int64_t, 3>& c) const {
        // Linear probing: an empty slot ends the search, meaning the cell holds no vertex.
        for (std::size_t slot = hash(c) & mask_;; slot = (slot + 1) & mask_) {
            if (heads_[slot] < 0) return -1;
            if (keys_[slot] == c) return heads_[slot];
        }
    }

    // next gains exactly one entry per insert, so vertex must equal next.size() before the call
    // for next[vertex] to hold its older neighbour.
    void insert(const std::array<std::int64_t, 3>& c, std::int64_t vertex, std::vector<std::int64_t>& next) {
        for (std::size_t slot = hash(c) & mask_;; slot = (slot + 1) & mask_) {
            if (heads_[slot] < 0) {
                keys_[slot] = c;
                next.push_back(-1);
                heads_[slot] = vertex;
                return;
            }
            if (keys_[slot] == c) {
                next.push_back(heads_[slot]);
                heads_[slot] = vertex;
                return;
            }
        }
    }

    // floor sends negatives to the lower cell: with cell 0.5, v = -0.1 falls in cell -1.
    std::int64_t cell_of(double v) const { return static_cast<std::int64_t>(std::floor(v / cell_)); }

private:
    static std::size_t hash(const std::array<std::int64_t, 3>& c) {
        std::uint64_t h = static_cast<std::uint64_t>(c[0]) * 0x9E3779B97F4A7C15ULL;
        h ^= static_cast<std::uint64_t>(c[1]) * 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(c[2]) * 0x165667B19E3779F9ULL + (h << 6) + (h >> 2);
        // The final shift folds high bits into the low bits that mask_ keeps.
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    double cell_;
    std::vector<std::array<std::int64_t, 3>> keys_;
    std::vector<std::int64_t> heads_;
    std::size_t mask_;
};

MergedMesh merge_quadratic(std::span<const XYZ> corners, Tolerances tol) {
    MergedMesh out;
    const std::size_t triangles = corners.size() / 3;
    out.faces.reserve(corners.size());
    for (std::size_t t = 0; t < triangles; ++t) {
        const XYZ* p[3] = {&corners[3 * t], &corners[3 * t + 1], &corners[3 * t + 2]};
        std::int64_t index[3] = {-1, -1, -1};
        // A later match overwrites an earlier one, so each corner maps to the highest equal stored
        // vertex.
        for (std::size_t k = 0; k < out.vertices.size(); ++k) {
            const XYZ& s = corners[out.vertices[k]];
            for (int c = 0; c < 3; ++c) {
                if (lc::points_equal(s, *p[c], tol)) {
                    index[c] = static_cast<std::int64_t>(k);
                    break;
                }
            }
        }
        // New vertices are stored only after the whole triangle is searched, so corners of one
        // triangle never match each other.
        for (int c = 0; c < 3; ++c) {
            if (index[c] < 0) {
                index[c] = static_cast<std::int64_t>(out.vertices.size());
                // A vertex records the index of the corner that first produced it.
                out.vertices.push_back(3 * t + c);
            }
            out.faces.push_back(index[c]);
        }
    }
    return out;
}

}  // namespace

MergedMesh merge_vertices(std::span<const XYZ> corners, bool merge, Tolerances tol) {
    // Without merging, each corner is its own vertex and faces index them in order.
    if (!merge) {
        MergedMesh out;
        out.faces.resize(corners.size());
        std::iota(out.faces.begin(), out.faces.end(), std::int64_t{0});
        out.vertices.resize(corners.size());
        std::iota(out.vertices.begin(), out.vertices.end(), std::size_t{0});
        return out;
    }
    // Equal points lie within `reach` of each other per coordinate; with grid cells twice that
    // size a point's candidates lie in at most two cells per axis.
    const double magnitude = max_magnitude(corners);
    const double reach = equality_reach(magnitude, tol);
    const double cell = 2 * reach;
    // Non-finite coordinates, a cell that is zero or NaN, or a cell that is very small against the
    // coordinates all fall back to the search over every stored vertex.
    if (!all_finite(corners) || !(cell > 0.0) || magnitude / cell > 0x1p50) return merge_quadratic(corners, tol);

    MergedMesh out;
    const std::size_t triangles = corners.size() / 3;
    out.faces.reserve(corners.size());
    std::vector<std::int64_t> next_in_cell;  // per stored vertex: the older vertex of its cell
    std::vector<std::array<std::int64_t, 3>> cell_of_vertex;
    // There are at most as many cells as corners, so this bound keeps the table at most half full.
    CellIndex index(cell, corners.size());
    const auto cell_key = [&](const XYZ& p) {
        return std::array<std::int64_t, 3>{index.cell_of(p.x), index.cell_of(p.y), index.cell_of(p.z)};
    };
    // The highest stored vertex equal to `p` and to none of `skip` (the triangle's earlier corners).
    const auto last_equal = [&](const XYZ& p, const XYZ* const* skip, int skipped) {
        std::int64_t best = -1;
        // p's candidates lie within reach on each axis; a span of 2 * reach covers at most two
        // cells per axis, so at most eight cells are scanned.
        const std::int64_t lo[3] = {index.cell_of(p.x - reach), index.cell_of(p.y - reach), index.cell_of(p.z - reach)};
        const std::int64_t hi[3] = {index.cell_of(p.x + reach), index.cell_of(p.y + reach), index.cell_of(p.z + reach)};
        for (std::int64_t ix = lo[0]; ix <= hi[0]; ++ix)
            for (std::int64_t iy = lo[1]; iy <= hi[1]; ++iy)
                for (std::int64_t iz = lo[2]; iz <= hi[2]; ++iz) {
                    // Chains run from newest to oldest, so ids fall along a chain and the walk
                    // stops once it cannot beat best.
                    for (std::int64_t v = index.head({ix, iy, iz}); v > best; v = next_in_cell[v]) {
                        const XYZ& s = corners[out.vertices[v]];
                        if (!lc::points_equal(s, p, tol)) continue;
                        bool passed = false;
                        // A stored vertex equal to one of this triangle's earlier corners is
                        // skipped.
                        for (int k = 0; k < skipped && !passed; ++k) passed = lc::points_equal(s, *skip[k], tol);
                        if (passed) continue;
                        best = v;  // the newest match of this cell
                        break;
                    }
                }
        return best;
    };
    for (std::size_t t = 0; t < triangles; ++t) {
        const XYZ* p[3] = {&corners[3 * t], &corners[3 * t + 1], &corners[3 * t + 2]};
        std::int64_t found[3];
        // All three lookups run before any insert, so no corner matches a vertex created for its
        // own triangle.
        for (int c = 0; c < 3; ++c) found[c] = last_equal(*p[c], p, c);
        for (int c = 0; c < 3; ++c) {
            if (found[c] < 0) {
                found[c] = static_cast<std::int64_t>(out.vertices.size());
                out.vertices.push_back(3 * t + c);
                // Inserting right after the push keeps next_in_cell aligned with vertex ids.
                index.insert(cell_key(*p[c]), found[c], next_in_cell);
            }
            out.faces.push_back(found[c]);
        }
    }
    return out;
}

}  // namespace brivet::geometry::polygon_core
