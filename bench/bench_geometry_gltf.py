"""GLB export of brivet.geometry against building the same trimesh scene by hand
and exporting it.

Both sides export the same prebuilt box meshes (with the kit's material
visual), so the difference is the kit's scene assembly (groups, patterns,
identifier metadata) and its node naming.

Target: the kit takes at most 1.5x the time of the hand-built path
(speed-up >= 0.67)."""
import uuid

import numpy as np
import trimesh

from harness import Case, compare

from brivet.geometry import Group, LinearPattern, Material, TransformableObject, _GLTF

COUNT = 2_000


class Box(TransformableObject):
    """A small box whose mesh is built once."""

    def __init__(self, mesh, *, identifier=None):
        super().__init__(identifier=identifier)
        self.mesh = mesh

    def _to_trimesh(self):
        return self.mesh


def box_mesh(material):
    mesh = trimesh.creation.box((0.1, 0.1, 0.1))
    mesh.visual = material._to_trimesh(len(mesh.vertices))
    return mesh


def name():
    return uuid.uuid4().hex


def hand_group(meshes, transforms):
    """Root -> one group frame -> one node per box, each with its own mesh."""
    scene = trimesh.Scene(base_frame=name())
    group = name()
    scene.graph.update(frame_to=group, matrix=np.eye(4), metadata={"default-identifier": "Group"})
    for mesh, transform in zip(meshes, transforms):
        n = name()
        scene.add_geometry(mesh, node_name=n, geom_name=n, parent_node_name=group, transform=transform,
                           metadata={"default-identifier": "Box"})
    return trimesh.exchange.gltf.export_glb(scene)


def hand_pattern(mesh, transforms):
    """Root -> one pattern frame -> one node per element, all showing one mesh."""
    scene = trimesh.Scene(base_frame=name())
    pattern = name()
    scene.graph.update(frame_to=pattern, matrix=np.eye(4), metadata={"default-identifier": "LinearPattern"})
    first = name()
    scene.add_geometry(mesh, node_name=first, geom_name=first, parent_node_name=pattern, transform=transforms[0],
                       metadata={"default-identifier": "Box"})
    for transform in transforms[1:]:
        scene.graph.update(frame_to=name(), frame_from=pattern, geometry=first, matrix=transform,
                           metadata={"default-identifier": "Box"})
    return trimesh.exchange.gltf.export_glb(scene)


def group_setup():
    material = Material("steel")
    boxes = [Box(box_mesh(material)).translate((0.2 * i, 0, 0)) for i in range(COUNT)]
    return {"group": Group(boxes), "meshes": [b.mesh for b in boxes],
            "transforms": [b._transformation for b in boxes]}


def pattern_setup():
    base = Box(box_mesh(Material("steel")))
    pattern = LinearPattern(base, [1, 0, 0], COUNT, 0.2)
    return {"pattern": pattern, "mesh": base.mesh, "transforms": [c._transformation for c in pattern.children]}


CASES = [
    Case(f"Group of {COUNT} boxes", "_GLTF.to_gltf(group)", "hand_group(meshes, transforms)", group_setup),
    Case(f"LinearPattern of {COUNT} copies", "_GLTF.to_gltf(pattern)", "hand_pattern(mesh, transforms)",
         pattern_setup),
]


def main():
    compare("GLB export", "the same trimesh scene built by hand", CASES,
            namespace={"_GLTF": _GLTF, "hand_group": hand_group, "hand_pattern": hand_pattern}, number=3)


if __name__ == "__main__":
    main()
