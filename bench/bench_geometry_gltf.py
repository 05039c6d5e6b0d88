"""GLB export of brivet.geometry against building the same trimesh scene by hand
and exporting it.

(a) A Group of boxes and a LinearPattern: both sides export the same prebuilt
box meshes (with the kit's material visual), so the difference is the kit's
scene assembly (groups, patterns, identifier metadata) and its node naming.

(b) A mixed scene of 10,000 objects: boxes, L-profile extrusions and polylines
in groups three levels deep, and a pattern of boxes. The kit exports its
objects (every object building its meshes through its own _to_trimesh); the
baseline builds the same meshes, paths and node tree with trimesh's public
API from arrays made beforehand (meshes with one shared material per kind,
geometry shared by the pattern's elements, plain counter names, no
metadata, no post-processing) and exports it with the same GLB writer.

Targets: the kit at least as fast as the hand-built scene (speed-up >= 1.0),
its time per object the same at 2,000 and at 10,000 objects (linear), and
its peak memory during the export no more than the hand-built scene's
(measured as the Python heap's peak and as the growth of the resident set,
which includes the kit's native buffers)."""
import gc
import itertools
import time
import tracemalloc
import uuid

import numpy as np
import trimesh

from harness import Case, compare, run_child

from brivet.core import Color
from brivet.geometry import (Extrusion, Group, Line, LinearPattern, Material, Point, Polyline, SquareBeam,
                             TransformableObject, _GLTF)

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


MIXED = 10_000
BAY = (20, 15, 15)  # boxes, extrusions and polylines per bay
L_PROFILE = [(0, 0), (0, 0.2), (0.02, 0.2), (0.02, 0.02), (0.2, 0.02), (0.2, 0), (0, 0)]


def mixed_scene(count):
    """`count` objects (a multiple of 1,000): a site group of floors of bays,
    each bay a group of boxes, extrusions and polylines, and next to the bays
    one pattern of boxes holding a twentieth of the objects."""
    concrete = Material("concrete", roughness=0.9, color=Color(190, 190, 180))
    steel = Material("steel", metalness=0.9, roughness=0.3, color=Color(120, 130, 150))
    profile = [Point(x, y) for x, y in L_PROFILE]
    pattern_count = count // 20
    bays = []
    for b in range(0, (count - pattern_count) // sum(BAY)):
        members = []
        for i in range(BAY[0]):
            members.append(SquareBeam(0.3, 0.3, 3.0, material=concrete).translate((i * 0.5, 0, 1.5)))
        for i in range(BAY[1]):
            line = Line(Point(i * 0.6, 2, 0), Point(i * 0.6, 2, 2.5 + 0.01 * i))
            members.append(Extrusion(profile, line, material=steel))
        for i in range(BAY[2]):
            members.append(Polyline([Point(i, 0, 0), Point(i, 1, 0.5), Point(i + 0.5, 1.5, 1), Point(i + 1, 1, 0.2)]))
        bays.append(Group(members, identifier=f"bay-{b}" if b % 7 == 0 else None).translate((0, b % 10 * 5.0, 0)))
    floors = [Group(bays[f:f + 10]).translate((0, 0, f * 0.4)) for f in range(0, len(bays), 10)]
    columns = LinearPattern(SquareBeam(0.4, 0.4, 4.0, material=concrete), [1, 0, 0], pattern_count, 0.8)
    return Group([Group(floors, identifier="floors"), columns.rotate(0.1, (0, 0, 1))], identifier="site")


def plan_of(obj, materials):
    """What the hand-built code starts from: the tree with its matrices, the
    arrays of every mesh and path, and one trimesh material per kit material."""
    matrix = np.array(obj._transformation)
    if isinstance(obj, LinearPattern):
        base = obj.base_object
        return ("pattern", matrix, plan_of(base, materials), [np.array(c._transformation) for c in obj._children[1:]])
    if isinstance(obj, Group):
        return ("group", matrix, [plan_of(child, materials) for child in obj._children])
    content = obj._to_trimesh()
    if isinstance(content, trimesh.Trimesh):
        material = content.visual.material
        material = materials.setdefault(hash(material), material)
        return ("mesh", matrix, np.array(content.vertices), np.array(content.faces), material)
    return ("path", matrix, np.array(content.vertices), content.entities[0].color)


def hand_mixed(plan):
    """Builds the planned scene with trimesh's public API and exports it."""
    scene = trimesh.Scene(base_frame="world")
    names = (f"n{i}" for i in itertools.count())
    texture_visuals = trimesh.visual.TextureVisuals

    def place(parent, node):
        # Returns what a pattern needs to show this node again: (matrix, geometry name, children).
        kind, matrix = node[0], node[1]
        name = next(names)
        if kind == "mesh":
            vertices, faces, material = node[2], node[3], node[4]
            visual = texture_visuals(uv=np.zeros((len(vertices), 2)), material=material)
            mesh = trimesh.Trimesh(vertices=vertices, faces=faces, visual=visual, process=False)
            scene.add_geometry(mesh, node_name=name, geom_name=name, parent_node_name=parent, transform=matrix)
            return (matrix, name, [])
        if kind == "path":
            vertices, color = node[2], node[3]
            entity = trimesh.path.entities.Line(np.arange(len(vertices)), color=color)
            path = trimesh.path.Path3D(entities=[entity], vertices=vertices, process=False)
            scene.add_geometry(path, node_name=name, geom_name=name, parent_node_name=parent, transform=matrix)
            return (matrix, name, [])
        scene.graph.update(frame_to=name, frame_from=parent, matrix=matrix)
        if kind == "group":
            return (matrix, None, [place(name, child) for child in node[2]])
        base = place(name, node[2])
        for element in node[3]:
            show(name, (element, base[1], base[2]))
        return (matrix, None, [base])

    def show(parent, placed):
        matrix, geometry, children = placed
        name = next(names)
        if geometry is None:
            scene.graph.update(frame_to=name, frame_from=parent, matrix=matrix)
        else:
            scene.graph.update(frame_to=name, frame_from=parent, matrix=matrix, geometry=geometry)
        for child in children:
            show(name, child)

    place("world", plan)
    return trimesh.exchange.gltf.export_glb(scene)


def glb_counts(data):
    """Mesh, node, accessor and material counts and the binary chunk's length of a GLB."""
    import json
    import struct
    length = struct.unpack("<I", data[12:16])[0]
    tree = json.loads(data[20:20 + length])
    return ([len(tree.get(k, [])) for k in ("meshes", "nodes", "accessors", "materials")],
            len(data) - 20 - length)


def mixed_setup(count=MIXED):
    site = mixed_scene(count)
    plan = plan_of(site, {})
    kit_counts, kit_bin = glb_counts(_GLTF.to_gltf(site).getvalue_binary())
    hand_counts, hand_bin = glb_counts(hand_mixed(plan))
    # The same content. Where the installed trimesh leaves the base frame out
    # (trimesh 5), the kit's file has one node more: its root.
    if kit_counts[1] == hand_counts[1] + 1:
        kit_counts[1] -= 1
    assert (kit_counts, kit_bin) == (hand_counts, hand_bin), (kit_counts, kit_bin, hand_counts, hand_bin)
    return {"site": site, "plan": plan}


def peak_bytes(run):
    """Peak of the Python heap (tracemalloc) during run()."""
    gc.collect()
    tracemalloc.start()
    try:
        run()
        return tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()


def _status_kib(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise KeyError(field)


def peak_rss_bytes(run):
    """Growth of the resident set at its peak during run(), native buffers
    included (Linux: the peak is reset through /proc/self/clear_refs)."""
    gc.collect()
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")
    before = _status_kib("VmRSS")
    run()
    return (_status_kib("VmHWM") - before) * 1024


def peak_rss_in_fresh_process(side, count):
    """peak_rss_bytes of one side's export in a new interpreter that holds
    the same things as the other side's (the kit's objects and the plan) and
    has run that export once before."""
    code = (f"import bench_geometry_gltf as b; ns = b.mixed_setup({count}); "
            f"run = (lambda: b._GLTF.to_gltf(ns['site'])) if {side!r} == 'kit' else (lambda: b.hand_mixed(ns['plan'])); "
            f"run(); print(b.peak_rss_bytes(run))")
    return int(run_child(code).split()[-1])


def seconds(run, repeat=3):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


def mixed_extras():
    small, large = MIXED // 5, MIXED
    per_object = {}
    for count in (small, large):
        site = mixed_scene(count)
        per_object[count] = seconds(lambda: _GLTF.to_gltf(site), repeat=2) / count
    print(f"  linearity: {per_object[small] * 1e6:.1f} us per object at {small}, "
          f"{per_object[large] * 1e6:.1f} us at {large} (ratio {per_object[large] / per_object[small]:.2f})")
    ns = mixed_setup(large)
    kit = peak_bytes(lambda: _GLTF.to_gltf(ns["site"]))
    hand = peak_bytes(lambda: hand_mixed(ns["plan"]))
    print(f"  peak memory of the export, Python heap (tracemalloc): kit {kit / 2**20:.1f} MiB, "
          f"hand-built {hand / 2**20:.1f} MiB (ratio {kit / hand:.2f})")
    kit, hand = (peak_rss_in_fresh_process(side, large) for side in ("kit", "hand"))
    print(f"  peak memory of the export, resident set: kit {kit / 2**20:.1f} MiB, hand-built {hand / 2**20:.1f} MiB "
          f"(ratio {kit / hand:.2f})")


def main():
    compare("GLB export", "the same trimesh scene built by hand", CASES,
            namespace={"_GLTF": _GLTF, "hand_group": hand_group, "hand_pattern": hand_pattern}, number=3)
    compare("GLB export of a mixed scene", "the same scene built by hand with trimesh's public API",
            [Case(f"{MIXED} objects, 3 nesting levels, a pattern", "_GLTF.to_gltf(site)", "hand_mixed(plan)",
                  mixed_setup)],
            namespace={"_GLTF": _GLTF, "hand_mixed": hand_mixed}, number=1, repeat=3)
    mixed_extras()


if __name__ == "__main__":
    main()
