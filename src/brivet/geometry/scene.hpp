// Scene assembly shared by _GLTF, Group and the patterns: trimesh scenes whose
// frames and geometries are named by fresh uuid4 hex values.
#pragma once

#include <vector>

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

// The GLB that trimesh's writer and the kit's node naming make of an export
// scene, written natively; null when the scene holds content other than the
// kit's own (meshes, paths, identifier metadata).
py::object write_glb(py::handle scene);

// One item of a scene's edge data, `(frame_from, frame_to), attributes`,
// unpacked as a for loop would (the interpreter's errors for anything else).
struct EdgeItem {
    py::object from, to, attributes;
};
EdgeItem edge_item(py::handle item);
// A new dict of an edge's attributes, as `**attributes` passes them on
// (TypeError for anything that is not a mapping).
py::dict attributes_copy(py::handle attributes);

// A fresh frame or geometry name: a random version-4 UUID in hexadecimal form.
py::object fresh_name();
// Keeps cls.__dict__["_to_trimesh"] in `slot`: the kit's own export that
// Assembly recognises.
void register_own_export(PyObject** slot, py::handle cls);

// Builds one scene: every object hangs as add_geometry_to_scene would hang its
// _to_trimesh content, except that the kit's own composites (groups, patterns,
// extrusions) hang their parts directly instead of through a scene of their
// own. `internal` scenes are only written, never handed out: their edges share
// the objects' matrices instead of copying them.
class Assembly {
public:
    enum class Kind { content, group, pattern, parts };

    Assembly(py::handle scene, bool internal);
    // Hangs `obj` below the frame `parent` with the node metadata `metadata`.
    void object(py::handle parent, py::handle obj, py::handle metadata);
    // Hangs the members of a group (with their identifier metadata) or the
    // parts of a solid (without) below `frame`.
    void members(py::handle frame, py::handle composite, bool identified);
    // Hangs the elements of a pattern below `frame`.
    void pattern(py::handle frame, py::handle pattern);
    // Hangs content as add_geometry_to_scene does, below `parent`; returns the node name.
    py::object hang(py::handle parent, py::handle content, py::handle transform, py::handle metadata);

private:
    using Recording = std::vector<py::object>;  // (from, to, attributes) per edge added

    py::object new_name() const;
    py::object matrix(py::handle transform) const;
    void edge(py::handle from, py::handle to, const py::dict& attributes);
    void composite_edge(py::handle parent, py::handle frame, py::handle transform, py::handle metadata);
    void body(py::handle frame, py::handle obj, Kind kind);
    void copy_edges(py::handle graph);
    static py::dict copied_attributes(py::handle node_data, py::handle frame, py::handle attributes);

    py::object scene_;
    py::object geometries_;
    py::object add_edge_;
    bool internal_;
    std::vector<Recording*> recordings_;  // patterns whose base content is being hung
};

}  // namespace brivet::geometry
