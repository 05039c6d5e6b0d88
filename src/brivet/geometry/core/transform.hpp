// 4x4 homogeneous transforms acting on column vectors (x, y, z, 1), row-major,
// in plain C++.
#pragma once

#include <array>

#include "core/vector.hpp"

namespace brivet::geometry::core {

using Mat4 = std::array<double, 16>;  // element (row, column) at row * 4 + column

Mat4 identity();
Mat4 translation(const Vec3& direction);
Mat4 scaling(const Vec3& factors);
// Rotation by `angle` radians about the axis along the unit vector `unit_axis`
// through `point` (the origin when null), right-hand rule (Rodrigues).
Mat4 rotation(double angle, const Vec3& unit_axis, const Vec3* point);
// Mirror in the plane through `point` perpendicular to the unit vector `unit_normal`.
Mat4 reflection(const Vec3& point, const Vec3& unit_normal);
// a . b: b applied first, then a.
Mat4 multiply(const Mat4& a, const Mat4& b);

// `v` divided by its Euclidean length; false (and `out` untouched) when the
// length is zero (also when its square underflows), which has no direction.
bool unit(const Vec3& v, Vec3& out);

}  // namespace brivet::geometry::core
