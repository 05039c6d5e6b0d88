#pragma once
// Placement of swept solids in plain C++: the 4x4 matrices that carry a solid built along local +z
// (from z = 0) onto a line of model space.

#include "core/transform.hpp"

namespace brivet::geometry::core {

// The turn that maps local +z onto the direction `d`: a rotation by alpha = atan2(d.x, d.z) about
// y after one by -beta about x, beta = atan2(d.y, sqrt(d.x**2 + d.z**2)), i.e. rot_y(alpha) .
// rot_x(-beta). Global y serves as the up direction; a direction along y needs no case of its own.
Mat4 turn_onto(const Vec3& d);

// An extrusion along the line from `start` to `end` whose profile is turned by `profile_rotation`
// degrees about local z first: turn_onto(end - start) . rot_z(radians(profile_rotation)), with
// `start` as its translation.
Mat4 extrusion_placement(const Vec3& start, const Vec3& end, double profile_rotation);

// A rod generated along local +y and centred on the origin, placed on the line from `start` to
// `end`: turn_onto(end - start) . rot_x(pi / 2), with the line's midpoint start + 0.5 (end - start)
// as its translation.
Mat4 rod_placement(const Vec3& start, const Vec3& end);

}  // namespace brivet::geometry::core
