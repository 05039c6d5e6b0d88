#include "core/earclip.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace brivet::geometry::polygon_core {

namespace lc = lines_core;

namespace {

constexpr double kUnitRoundoff = 0x1p-53;

[[noreturn]] void fail(Error::Kind kind, const char* message) { throw Error{kind, message}; }

// The outline of the triangulation: the polygon's points, read backwards when they run clockwise.
std::vector<std::size_t> outline_order(std::span<const XYZ> points, Tolerances tol) {
    const bool clockwise = outline_is_clockwise(points, tol);
    std::vector<std::size_t> ids(points.size());
    std::iota(ids.begin(), ids.end(), std::size_t{0});
    if (clockwise) std::reverse(ids.begin(), ids.end());
    return ids;
}

// ------------------------------------------------------------------------------ plain search

// Whether a point of the outline blocks the ear p1, p2, p3. The whole outline is scanned, as the
// search does, so an error of a later point is raised even when an earlier one blocks.
bool blocked_plainly(std::span<const XYZ> c, const XYZ& p1, const XYZ& p2, const XYZ& p3, Tolerances tol) {
    bool blocked = false;
    for (const XYZ& p : c) {
        if (lc::points_equal(p, p1, tol) || lc::points_equal(p, p2, tol) || lc::points_equal(p, p3, tol)) continue;
        if (in_triangle(p1, p2, p3, p) || on_triangle(p1, p2, p3, p, tol)) blocked = true;
    }
    return blocked;
}

std::optional<std::size_t> search_plainly(std::span<const XYZ> c, Tolerances tol) {
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
        const XYZ& p1 = c[(i + n - 1) % n];
        const XYZ& p2 = c[i];
        const XYZ& p3 = c[(i + 1) % n];
        if (!convex_angle_when_ccw(p1, p2, p3)) continue;
        if (!blocked_plainly(c, p1, p2, p3, tol)) return i;
    }
    fail(Error::Kind::value_error, kNoEar);
}

// ------------------------------------------------------------------------------ fast search

// A sum kept as an unevaluated pair of doubles (error-free additions).
struct DoubleDouble {
    double hi = 0.0, lo = 0.0;
    void add(double x) noexcept {
        const double s = hi + x;
        const double v = s - hi;
        const double e = (hi - (s - v)) + (x - v);
        const double t = lo + e;
        hi = s + t;
        lo = t - (hi - s);
    }
    double value() const noexcept { return hi + lo; }
};

// A uniform grid over the outline points, each point in the cell of its coordinates.
class Grid {
public:
    explicit Grid(std::span<const XYZ> p) {
        const std::size_t n = p.size();
        x0_ = x1_ = p[0].x;
        y0_ = y1_ = p[0].y;
        for (const XYZ& q : p) {
            x0_ = std::min(x0_, q.x);
            x1_ = std::max(x1_, q.x);
            y0_ = std::min(y0_, q.y);
            y1_ = std::max(y1_, q.y);
        }
        const double width = x1_ - x0_, height = y1_ - y0_;
        const double side = std::sqrt(std::max(width * height, 0.0) / static_cast<double>(n));
        columns_ = cells_along(width, side, n);
        rows_ = cells_along(height, side, n);
        cell_w_ = width > 0 ? width / static_cast<double>(columns_) : 1.0;
        cell_h_ = height > 0 ? height / static_cast<double>(rows_) : 1.0;
        start_.assign(columns_ * rows_ + 1, 0);
        std::vector<std::size_t> cell(n);
        for (std::size_t i = 0; i < n; ++i) {
            cell[i] = row_of(p[i].y) * columns_ + column_of(p[i].x);
            ++start_[cell[i] + 1];
        }
        for (std::size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
        items_.resize(n);
        std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
        for (std::size_t i = 0; i < n; ++i) items_[fill[cell[i]]++] = static_cast<std::uint32_t>(i);
    }

    std::size_t column_of(double x) const noexcept { return clamp((x - x0_) / cell_w_, columns_); }
    std::size_t row_of(double y) const noexcept { return clamp((y - y0_) / cell_h_, rows_); }
    double row_bottom(std::size_t r) const noexcept { return y0_ + static_cast<double>(r) * cell_h_; }
    double row_top(std::size_t r) const noexcept { return y0_ + static_cast<double>(r + 1) * cell_h_; }
    std::size_t columns() const noexcept { return columns_; }
    std::size_t rows() const noexcept { return rows_; }
    double cell_width() const noexcept { return cell_w_; }
    double cell_height() const noexcept { return cell_h_; }

    template <class F>
    void for_each_in(std::size_t row, std::size_t first_column, std::size_t last_column, F&& f) const {
        const std::size_t base = row * columns_;
        for (std::size_t k = start_[base + first_column]; k < start_[base + last_column + 1]; ++k) f(items_[k]);
    }

private:
    static std::size_t cells_along(double extent, double side, std::size_t n) {
        if (!(extent > 0) || !(side > 0)) return 1;
        const double count = std::ceil(extent / side);
        return static_cast<std::size_t>(std::clamp(count, 1.0, static_cast<double>(n)));
    }
    static std::size_t clamp(double v, std::size_t count) noexcept {
        if (!(v > 0)) return 0;
        if (v >= static_cast<double>(count - 1)) return count - 1;
        return static_cast<std::size_t>(v);  // truncation: the floor of a positive value
    }

    double x0_, x1_, y0_, y1_;
    double cell_w_ = 1.0, cell_h_ = 1.0;
    std::size_t columns_ = 1, rows_ = 1;
    std::vector<std::size_t> start_;
    std::vector<std::uint32_t> items_;
};

// Whether the fast search finds exactly what the plain one does: finite, moderate coordinates in
// the plane z = 0, tolerances for which a tolerant test never divides by a vanishing length, and
// (tested by the clipper) no two points equal. Under these conditions no test can fail for a
// single point, so the only failures left are those of a whole triangle, which the fast search
// reports in outline order.
bool fits_fast_search(std::span<const XYZ> p, Tolerances tol) {
    if (!(tol.rtol >= 0.0 && tol.rtol <= 1e-3 && tol.atol >= 1e-100 && tol.atol <= 1e100)) return false;
    for (const XYZ& q : p)
        if (!(std::fabs(q.x) <= 1e100 && std::fabs(q.y) <= 1e100 && q.z == 0.0)) return false;
    return true;
}

class FastClipper {
public:
    FastClipper(std::span<const XYZ> outline, Tolerances tol)
        : p_(outline), tol_(tol), n_(outline.size()), grid_(outline) {
        prev_.resize(n_);
        next_.resize(n_);
        alive_.assign(n_, 1);
        kind_.assign(n_, Kind::reflex);
        count_.assign(n_, 0);
        version_.assign(n_, 0);
        blocks_.resize(n_);
        eligible_.assign((n_ + 63) / 64, 0);
        dirty_.assign((n_ + 63) / 64, ~std::uint64_t{0});  // every vertex still to be tested
        if (n_ % 64) dirty_.back() = (std::uint64_t{1} << (n_ % 64)) - 1;
        double magnitude = 0.0;
        for (std::size_t v = 0; v < n_; ++v) {
            prev_[v] = static_cast<std::uint32_t>((v + n_ - 1) % n_);
            next_[v] = static_cast<std::uint32_t>((v + 1) % n_);
            const double t = orientation_term(p_[v], p_[next_[v]]);
            total_.add(t);
            absolute_.add(std::fabs(t));
            magnitude = std::max({magnitude, std::fabs(p_[v].x), std::fabs(p_[v].y)});
        }
        magnitude_ = magnitude;
        alive_count_ = n_;
    }

    // Whether two points of the outline are equal (tolerant equality): equal points lie within the
    // tolerance of each other, in the same or neighbouring grid cells.
    bool has_equal_points() const {
        const double reach = (tol_.rtol * magnitude_ + tol_.atol) * 1.01 + 4.0 * kUnitRoundoff * magnitude_;
        for (std::size_t i = 0; i < n_; ++i) {
            const XYZ& p = p_[i];
            const std::size_t c0 = grid_.column_of(p.x - reach), c1 = grid_.column_of(p.x + reach);
            const std::size_t r0 = grid_.row_of(p.y - reach), r1 = grid_.row_of(p.y + reach);
            if ((c1 - c0 + 1) * (r1 - r0 + 1) > 16) return bool(first_duplicate(p_, tol_));
            bool equal = false;
            for (std::size_t row = r0; row <= r1 && !equal; ++row)
                grid_.for_each_in(row, c0, c1, [&](std::uint32_t j) {
                    equal = equal || (j != i && lc::points_equal(p, p_[j], tol_));
                });
            if (equal) return true;
        }
        return false;
    }

    std::vector<TriangleIndices> run() {
        std::vector<TriangleIndices> out;
        out.reserve(n_ - 2);
        while (alive_count_ >= 3) {
            if (clockwise()) fail(Error::Kind::value_error, kNotCounterClockwise);
            if (alive_count_ == 3) {
                const std::size_t a = head_, b = next_[a], c = next_[b];
                out.push_back({a, b, c});
                break;
            }
            const std::size_t v = first_ear();
            if (v == n_) fail(Error::Kind::value_error, kNoEar);
            if (kind_[v] == Kind::fault) fail(Error::Kind::zero_division_error, kFloatDivision);
            out.push_back({prev_[v], v, next_[v]});
            remove(v);
        }
        return out;
    }

private:
    enum class Kind : std::uint8_t { reflex, counted, fault };
    struct Blocked {
        std::uint32_t vertex;
        std::uint32_t version;
    };

    // ---- the orientation guard

    // Whether the remaining outline runs clockwise by the orientation test's own sum. The running
    // sum decides when it is further from zero than the rounding of the test's sum can reach;
    // otherwise that sum is computed as the test computes it.
    bool clockwise() const {
        const double m = static_cast<double>(alive_count_);
        const double reach = 2.0 * m * kUnitRoundoff * absolute_.value() * 1.01 + 1e-300;
        const double s = total_.value();
        if (s > reach) return true;
        if (s < -reach) return false;
        double total = 0.0;
        std::size_t v = head_;
        do {
            total += orientation_term(p_[v], p_[next_[v]]);
            v = next_[v];
        } while (v != head_);
        return total >= 0;
    }

    // ---- eligibility

    void set(std::vector<std::uint64_t>& bits, std::size_t v, bool on) noexcept {
        const std::uint64_t bit = std::uint64_t{1} << (v % 64);
        if (on) {
            bits[v / 64] |= bit;
            lowest_word_ = std::min(lowest_word_, v / 64);
        } else {
            bits[v / 64] &= ~bit;
        }
    }
    void mark(std::size_t v, bool on) noexcept { set(eligible_, v, on); }

    // The first vertex in outline order that is an ear now (or whose test fails with an error).
    // Vertices are tested when the search reaches them: one whose neighbours changed is tested
    // again before the search passes it, so the answer is that of testing every vertex in order.
    std::size_t first_ear() {
        for (std::size_t& w = lowest_word_; w < eligible_.size();) {
            const std::uint64_t candidates = eligible_[w] | dirty_[w];
            if (!candidates) {
                ++w;
                continue;
            }
            const std::size_t v = w * 64 + static_cast<std::size_t>(std::countr_zero(candidates));
            if (!(dirty_[w] >> (v % 64) & 1)) return v;
            set(dirty_, v, false);
            evaluate(v);
        }
        return n_;
    }

    void remove(std::size_t v) {
        const std::uint32_t a = prev_[v], b = next_[v];
        alive_[v] = 0;
        mark(v, false);
        set(dirty_, v, false);
        next_[a] = b;
        prev_[b] = a;
        if (head_ == v) head_ = b;
        --alive_count_;
        const double t_av = orientation_term(p_[a], p_[v]);
        const double t_vb = orientation_term(p_[v], p_[b]);
        const double t_ab = orientation_term(p_[a], p_[b]);
        total_.add(t_ab);
        total_.add(-t_av);
        total_.add(-t_vb);
        absolute_.add(std::fabs(t_ab));
        absolute_.add(-std::fabs(t_av));
        absolute_.add(-std::fabs(t_vb));
        for (const Blocked& entry : blocks_[v]) {
            const std::size_t u = entry.vertex;
            if (!alive_[u] || version_[u] != entry.version) continue;
            if (--count_[u] == 0 && kind_[u] == Kind::counted) mark(u, true);
        }
        blocks_[v].clear();
        blocks_[v].shrink_to_fit();
        set(dirty_, a, true);
        set(dirty_, b, true);
        mark(a, false);
        mark(b, false);
    }

    // ---- the ear test of one vertex

    void evaluate(std::size_t v) {
        ++version_[v];
        const std::size_t a = prev_[v], b = next_[v];
        const XYZ& p1 = p_[a];
        const XYZ& p2 = p_[v];
        const XYZ& p3 = p_[b];
        if (!convex_angle_when_ccw(p1, p2, p3)) {
            kind_[v] = Kind::reflex;
            mark(v, false);
            return;
        }
        const InTriangle inside(p1, p2, p3);
        if (inside.d == 0.0) {
            kind_[v] = Kind::fault;
            mark(v, true);
            return;
        }
        kind_[v] = Kind::counted;
        std::int32_t count = 0;
        const std::uint32_t version = version_[v];
        const Edges edges(p1, p2, p3, on_reach(p1, p2, p3));
        const auto test = [&](std::uint32_t q) {
            if (!alive_[q] || q == a || q == v || q == b) return;
            if (inside.test(p_[q]) || edges.contain(p_[q], tol_)) {
                ++count;
                blocks_[q].push_back({static_cast<std::uint32_t>(v), version});
            }
        };
        if (!search_region(inside, p1, p2, p3, test)) {
            std::size_t q = head_;
            do {
                test(static_cast<std::uint32_t>(q));
                q = next_[q];
            } while (q != head_);
        }
        count_[v] = count;
        mark(v, count == 0);
    }

    // The three edges for the on-edge test. The tolerant test holds only within `reach` (per
    // coordinate) of the edge, so a point outside the edge's widened box, or further from the
    // edge's line than that, is passed over without it.
    struct Edges {
        struct Edge {
            const XYZ* s;
            const XYZ* t;
            double dx, dy, length;  // t - s, and |dx| + |dy|
        };
        Edge edges[3];
        double reach;
        Edges(const XYZ& p1, const XYZ& p2, const XYZ& p3, double r) : reach(r) {
            const XYZ* ends[3][2] = {{&p1, &p2}, {&p2, &p3}, {&p3, &p1}};
            for (int k = 0; k < 3; ++k) {
                const XYZ& s = *ends[k][0];
                const XYZ& t = *ends[k][1];
                edges[k] = {&s, &t, t.x - s.x, t.y - s.y, std::fabs(t.x - s.x) + std::fabs(t.y - s.y)};
            }
        }
        bool contain(const XYZ& q, Tolerances tol) const {
            for (const Edge& e : edges) {
                const XYZ& s = *e.s;
                const XYZ& t = *e.t;
                if (q.x < std::min(s.x, t.x) - reach || q.x > std::max(s.x, t.x) + reach ||
                    q.y < std::min(s.y, t.y) - reach || q.y > std::max(s.y, t.y) + reach)
                    continue;
                // |cross| / |t - s| is the distance from the line; |dx| + |dy| >= |t - s|.
                const double qx = q.x - s.x, qy = q.y - s.y;
                const double cross = e.dx * qy - e.dy * qx;
                const double error = 8.0 * kUnitRoundoff * (std::fabs(e.dx * qy) + std::fabs(e.dy * qx));
                if (std::fabs(cross) > 2.0 * reach * e.length + error) continue;
                const lc::Result<lc::OnLine> on = lc::point_on_bounded_line(q, s, t, tol);
                if (!on.ok()) throw Error{Error::Kind::line_fault, nullptr, on.fault};
                if (on.value != lc::OnLine::off) return true;
            }
            return false;
        }
    };

    // How far from an edge the tolerant on-edge test can hold: within the tolerance of an end
    // point, or in the direction of the edge within the tolerance of unit vectors.
    double on_reach(const XYZ& p1, const XYZ& p2, const XYZ& p3) const noexcept {
        double longest = 0.0;
        const XYZ* corners[3] = {&p1, &p2, &p3};
        for (int k = 0; k < 3; ++k) {
            const XYZ& s = *corners[k];
            const XYZ& t = *corners[(k + 1) % 3];
            longest = std::max(longest, std::fabs(t.x - s.x) + std::fabs(t.y - s.y));
        }
        return 2.0 * longest * (tol_.rtol + tol_.atol + 1e-15) + 2.0 * (tol_.rtol * magnitude_ + tol_.atol) +
               16.0 * kUnitRoundoff * magnitude_;
    }

    // Calls `test` for every outline point in the grid cells that a point passing the inside test
    // or the on-edge test can lie in; false (nothing called) when the triangle is too thin for a
    // bounded region, which leaves the caller to test every point.
    template <class F>
    bool search_region(const InTriangle& t, const XYZ& p1, const XYZ& p2, const XYZ& p3, F&& test) const {
        // The inside test holds only where both numerators are positive and their sum stays below
        // the denominator (up to rounding): a triangle about p3 spanned by W1 = (e, -c) and
        // W2 = (-b, a), scaled by d over the exact determinant, widened by the numerators' error.
        const double area2 = t.area2;
        const double area_error = 4.0 * kUnitRoundoff * (std::fabs(t.a * t.e) + std::fabs(t.b * (p1.y - p3.y)));
        const double area_low = area2 - area_error;
        if (!(area_low > 0.0)) return false;
        const double sum_limit = t.d * (1.0 + 4.0 * kUnitRoundoff);
        if (!(sum_limit / area_low <= 1e6)) return false;
        const double w1x = t.e, w1y = -t.c, w2x = -t.b, w2y = t.a;
        const double spread = std::max({std::fabs(w1x), std::fabs(w1y), std::fabs(w2x), std::fabs(w2y)});
        const double extent = sum_limit / area_low * spread;
        const double eps =
            8.0 * kUnitRoundoff * (std::fabs(t.a) + std::fabs(t.b) + std::fabs(t.c) + std::fabs(t.e)) * 2.0 * extent;
        if (!(eps <= 1e-3 * area_low)) return false;
        const double st[3][2] = {{-eps, -eps}, {sum_limit + 3 * eps, -eps}, {-eps, sum_limit + 3 * eps}};
        double cx[3], cy[3];
        for (int k = 0; k < 3; ++k) {
            cx[k] = t.p3.x + (st[k][0] * w1x + st[k][1] * w2x) / area_low;
            cy[k] = t.p3.y + (st[k][0] * w1y + st[k][1] * w2y) / area_low;
        }
        const double slack = 1e-9 * (extent + std::fabs(t.p3.x) + std::fabs(t.p3.y)) + 1e-300;
        const double r = on_reach(p1, p2, p3) + slack;

        const double ymin = std::min({cy[0], cy[1], cy[2]}) - r, ymax = std::max({cy[0], cy[1], cy[2]}) + r;
        const double xmin = std::min({cx[0], cx[1], cx[2]}) - r, xmax = std::max({cx[0], cx[1], cx[2]}) + r;
        const std::size_t row0 = grid_.row_of(ymin), row1 = grid_.row_of(ymax);
        const std::size_t col0 = grid_.column_of(xmin), col1 = grid_.column_of(xmax);
        if ((row1 - row0 + 1) * (col1 - col0 + 1) > 4 * alive_count_ + 16) return false;
        // Row by row, the x range of the triangle within the row's band (widened by r).
        struct Side {
            double ax, ay, bx, y_low, y_high, slope;  // slope: dx / dy (0 for a level side)
        };
        Side sides[3];
        for (int k = 0; k < 3; ++k) {
            const double ax = cx[k], ay = cy[k], bx = cx[(k + 1) % 3], by = cy[(k + 1) % 3];
            const double dy = by - ay;
            sides[k] = {ax, ay, bx, std::min(ay, by), std::max(ay, by), dy == 0.0 ? 0.0 : (bx - ax) / dy};
        }
        const double pad = r + 1e-9 * (grid_.cell_width() + std::fabs(xmin) + std::fabs(xmax));
        for (std::size_t row = row0; row <= row1; ++row) {
            const double lo = row == row0 ? ymin : grid_.row_bottom(row) - r - slack;
            const double hi = row == row1 ? ymax : grid_.row_top(row) + r + slack;
            double left = INFINITY, right = -INFINITY;
            for (const Side& side : sides) {
                // The part of the side within lo <= y <= hi.
                const double y0 = std::max(lo, side.y_low), y1 = std::min(hi, side.y_high);
                if (y0 > y1) continue;
                double xa = side.ax, xb = side.bx;
                if (side.y_low < side.y_high) {
                    xa = side.ax + (y0 - side.ay) * side.slope;
                    xb = side.ax + (y1 - side.ay) * side.slope;
                }
                left = std::min({left, xa, xb});
                right = std::max({right, xa, xb});
            }
            // A band that meets the triangle meets one of its sides; with none, it misses it.
            if (left > right) continue;
            const std::size_t c0 = grid_.column_of(left - pad), c1 = grid_.column_of(right + pad);
            grid_.for_each_in(row, c0, c1, test);
        }
        return true;
    }

    std::span<const XYZ> p_;
    Tolerances tol_;
    std::size_t n_;
    Grid grid_;
    std::vector<std::uint32_t> prev_, next_;
    std::vector<std::uint8_t> alive_;
    std::vector<Kind> kind_;
    std::vector<std::int32_t> count_;
    std::vector<std::uint32_t> version_;
    std::vector<std::vector<Blocked>> blocks_;  // per point: the ears it blocks
    std::vector<std::uint64_t> eligible_;       // vertices whose ear test passed (or fails with an error)
    std::vector<std::uint64_t> dirty_;          // vertices whose ear test is out of date
    DoubleDouble total_, absolute_;
    double magnitude_ = 0.0;
    std::size_t alive_count_ = 0;
    std::size_t head_ = 0;  // the first remaining point in outline order
    std::size_t lowest_word_ = 0;  // no eligible or dirty vertex lies in an earlier word
};

}  // namespace

std::optional<std::size_t> find_ear(std::span<const XYZ> outline, Tolerances tol) {
    if (outline_is_clockwise(outline, tol)) fail(Error::Kind::value_error, kNotCounterClockwise);
    if (outline.size() < 3) fail(Error::Kind::value_error, kTooFewPoints);
    if (outline.size() == 3) return std::nullopt;
    return search_plainly(outline, tol);
}

std::vector<TriangleIndices> triangulate_plainly(std::span<const XYZ> points, Tolerances tol) {
    std::vector<std::size_t> ids = outline_order(points, tol);
    std::vector<XYZ> outline;
    outline.reserve(ids.size());
    for (std::size_t id : ids) outline.push_back(points[id]);
    std::vector<TriangleIndices> out;
    while (outline.size() >= 3) {
        if (outline_is_clockwise(outline, tol)) fail(Error::Kind::value_error, kNotCounterClockwise);
        const std::optional<std::size_t> ear = find_ear(outline, tol);
        if (!ear) {
            out.push_back({ids[0], ids[1], ids[2]});
            break;
        }
        const std::size_t n = outline.size(), i = *ear;
        out.push_back({ids[(i + n - 1) % n], ids[i], ids[(i + 1) % n]});
        outline.erase(outline.begin() + static_cast<std::ptrdiff_t>(i));
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return out;
}

std::vector<TriangleIndices> triangulate(std::span<const XYZ> points, Tolerances tol) {
    if (points.size() < 8 || points.size() >= (std::size_t{1} << 31)) return triangulate_plainly(points, tol);
    std::vector<std::size_t> ids = outline_order(points, tol);  // also tests z and the first point
    std::vector<XYZ> outline;
    outline.reserve(ids.size());
    for (std::size_t id : ids) outline.push_back(points[id]);
    if (!fits_fast_search(outline, tol)) return triangulate_plainly(points, tol);
    FastClipper clipper(outline, tol);
    if (clipper.has_equal_points()) return triangulate_plainly(points, tol);
    std::vector<TriangleIndices> out = clipper.run();
    for (TriangleIndices& t : out)
        for (std::size_t& k : t) k = ids[k];
    return out;
}

}  // namespace brivet::geometry::polygon_core
