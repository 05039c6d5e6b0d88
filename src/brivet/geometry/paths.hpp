// The 3D path that polylines and arcs export: their points in order as one
// polyline entity with one RGBA colour.
#pragma once

#include <vector>

#include "core/lines.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

// A trimesh Path3D of the points as they are (no merging), with one Line
// entity through all of them coloured (r, g, b, 255) from `color`.
py::object colored_path(const std::vector<lines_core::XYZ>& points, py::handle color);

}  // namespace brivet::geometry
