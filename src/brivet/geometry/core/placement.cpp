/*
 * Builds the 4x4 placement matrices that carry a solid built along local +z onto a segment of
 * model space. turn_onto computes the yaw and pitch of the direction, and the two placements
 * compose it with an extra local rotation and then write the translation.
 */
#include "core/placement.hpp"

#include <cmath>
#include <numbers>

namespace brivet::geometry::core {

namespace {

constexpr Vec3 kXAxis{1.0, 0.0, 0.0};
constexpr Vec3 kYAxis{0.0, 1.0, 0.0};
constexpr Vec3 kZAxis{0.0, 0.0, 1.0};

void set_translation(Mat4& m, const Vec3& t) {
    m[3] = t.x;
    m[7] = t.y;
    m[11] = t.z;
}

}  // namespace

Mat4 turn_onto(const Vec3& d) {
    const double alpha = std::atan2(d.x, d.z);
    const double length_xz = std::sqrt(d.x * d.x + d.z * d.z);
    const double beta = std::atan2(d.y, length_xz);
    // For d = (0, 1, 0), alpha = atan2(0, 0) = 0 and beta = pi/2, and rot_x(-pi/2) sends +z to +y.
    return multiply(rotation(alpha, kYAxis, nullptr), rotation(-beta, kXAxis, nullptr));
}

Mat4 extrusion_placement(const Vec3& start, const Vec3& end, double profile_rotation) {
    const double radians = profile_rotation * (std::numbers::pi / 180.0);
    Mat4 m = multiply(turn_onto(end - start), rotation(radians, kZAxis, nullptr));
    set_translation(m, start);
    return m;
}

Mat4 rod_placement(const Vec3& start, const Vec3& end) {
    const Vec3 d = end - start;
    Mat4 m = multiply(turn_onto(d), rotation(std::numbers::pi / 2, kXAxis, nullptr));
    set_translation(m, start + d * 0.5);
    return m;
}

}  // namespace brivet::geometry::core
