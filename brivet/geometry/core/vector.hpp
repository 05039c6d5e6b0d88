// Three-component vector algebra and the tolerant float comparison of the
// geometry module, in plain C++.
#pragma once

#include <cmath>

namespace brivet::geometry::core {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// Summed left to right, as the products are written.
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The closeness rule of the standard library's math.isclose: equal values
// (equal infinities included) are close, any other infinity is not, NaN is
// close to nothing; otherwise |a - b| is at most rel_tol times the larger
// magnitude or abs_tol.
inline bool isclose(double a, double b, double rel_tol, double abs_tol) {
    if (a == b) return true;
    if (std::isinf(a) || std::isinf(b)) return false;
    double diff = std::fabs(b - a);
    return diff <= std::fabs(rel_tol * b) || diff <= std::fabs(rel_tol * a) || diff <= abs_tol;
}

// x squared the way the interpreter's power operation does it: a finite
// value whose square leaves the double range is an overflow (returns false);
// underflow gives 0.0.
inline bool checked_square(double x, double& out) {
    out = x * x;
    return !(std::isinf(out) && std::isfinite(x));
}

}  // namespace brivet::geometry::core
