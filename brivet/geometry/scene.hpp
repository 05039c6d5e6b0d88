// Scene assembly shared by _GLTF, Group and the patterns: trimesh scenes whose
// frames and geometries are named by fresh uuid4 hex values.
#pragma once

#include "geometry.hpp"

namespace brivet::geometry {

// A new trimesh Scene whose base frame is a fresh uuid4 hex name.
py::object new_scene();
// The node metadata of an object: "default-identifier" = `default_name`, and
// "explicit-identifier" = `identifier` (+ `suffix`) when the identifier is truthy.
py::dict node_metadata(py::handle default_name, py::handle identifier, const char* suffix = nullptr);
// _GLTF.add_geometry_to_scene(scene, content, transform=transform, **metadata):
// hangs the content under the scene's base frame and returns the node name.
py::object hang(py::handle scene, py::handle content, py::handle transform, const py::dict& metadata);
// Copies the frames of `source` below the base frame of `scene`, each frame
// renamed by `rename` (old name -> new name, filled with fresh names as
// frames are met; names are kept when null); geometry names are kept.
void copy_frames(py::handle scene, py::handle source, py::dict* rename);
// The 4x4 identity, as every object's transform starts.
py::object core_identity();
// The scene of a group's members (Group._to_trimesh).
py::object group_to_scene(py::handle group);

}  // namespace brivet::geometry
