// The numeric core of the geometry module in plain C++: the one vector type,
// its algebra, the tolerant float comparison and the power operation. Every
// function rounds as the equivalent Python expression on floats does (the
// build turns floating-point contraction off).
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

// x * o.x + y * o.y + z * o.z, summed left to right.
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The closeness rule of the standard library's math.isclose: equal values
// (equal infinities included) are close, any other infinity is not, NaN is
// close to nothing; otherwise |a - b| is at most rel_tol times the larger
// magnitude or abs_tol. The tolerances must be non-negative (the caller checks).
inline bool isclose(double a, double b, double rel_tol, double abs_tol) {
    if (a == b) return true;
    if (std::isinf(a) || std::isinf(b)) return false;
    double diff = std::fabs(b - a);
    return diff <= std::fabs(rel_tol * b) || diff <= std::fabs(rel_tol * a) || diff <= abs_tol;
}

// `base ** exponent` of two Python floats, for a finite integral exponent:
// the interpreter's special cases, then the C library's pow on the positive
// base (never rewritten as a product). False when a finite base overflows
// (the power operation's OverflowError); an underflow gives 0.0.
bool power(double base, double exponent, double& out);

// x ** 2 + y ** 2 + z ** 2; false on overflow as `power`.
bool squared_magnitude(const Vec3& v, double& out);

}  // namespace brivet::geometry::core
