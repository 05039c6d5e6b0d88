/*
 * Builds 4x4 homogeneous transforms stored row-major, with the translation in column 3 (indices 3,
 * 7, 11), and composes them by matrix product. Rotation and reflection expect unit vectors, which
 * unit() produces and refuses to produce for a zero vector.
 */
#include "core/transform.hpp"

#include <cmath>

namespace brivet::geometry::core {

Mat4 identity() {
    Mat4 m{};
    // The diagonal of a row-major 4x4 sits at indices 0, 5, 10 and 15.
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

Mat4 translation(const Vec3& d) {
    Mat4 m = identity();
    m[3] = d.x;
    m[7] = d.y;
    m[11] = d.z;
    return m;
}

Mat4 scaling(const Vec3& s) {
    Mat4 m{};
    m[0] = s.x;
    m[5] = s.y;
    m[10] = s.z;
    m[15] = 1.0;
    return m;
}

Mat4 rotation(double angle, const Vec3& unit_axis, const Vec3* point) {
    const double s = std::sin(angle), c = std::cos(angle);
    const double u[3] = {unit_axis.x, unit_axis.y, unit_axis.z};
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = (i == j ? c : 0.0) + (u[i] * u[j]) * (1.0 - c);
    const double us[3] = {u[0] * s, u[1] * s, u[2] * s};
    r[0][1] += -us[2];
    r[0][2] += us[1];
    r[1][0] += us[2];
    r[1][2] += -us[0];
    r[2][0] += -us[1];
    r[2][1] += us[0];

    Mat4 m = identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i * 4 + j] = r[i][j];
    if (point) {
        // Points of the axis through `point` stay where they are.
        const double p[3] = {point->x, point->y, point->z};
        // The translation p - R p sends p to R p + (p - R p) = p.
        for (int i = 0; i < 3; ++i) m[i * 4 + 3] = p[i] - (r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2]);
    }
    return m;
}

Mat4 reflection(const Vec3& point, const Vec3& unit_normal) {
    const double n[3] = {unit_normal.x, unit_normal.y, unit_normal.z};
    Mat4 m = identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i * 4 + j] -= 2.0 * (n[i] * n[j]);
    const double k = 2.0 * (point.x * n[0] + point.y * n[1] + point.z * n[2]);
    for (int i = 0; i < 3; ++i) m[i * 4 + 3] = k * n[i];
    return m;
}

Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 out{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[i * 4 + k] * b[k * 4 + j];
            out[i * 4 + j] = sum;
        }
    return out;
}

bool unit(const Vec3& v, Vec3& out) {
    double length = std::sqrt(dot(v, v));
    if (length == 0.0) return false;
    out = {v.x / length, v.y / length, v.z / length};
    return true;
}

}  // namespace brivet::geometry::core
