"""Materials, the GLB export of geometry views and patterns. The GLB files are
read back: the glTF JSON itself and through trimesh."""
import logging
import math
import uuid

import numpy as np
import pytest
import trimesh

from brivet.core import Color, File
from brivet.geometry import (BidirectionalPattern, Group, LinearPattern, Material, Pattern, TransformableObject,
                             Vector, _GLTF)
from glb_reader import children, load_scene, read_glb, root_node


class Box(TransformableObject):
    """A unit box with a material, as the solids of the kit export."""

    def __init__(self, material=None, *, identifier=None):
        super().__init__(identifier=identifier)
        self.material = material or Material("box")

    def _to_trimesh(self):
        mesh = trimesh.creation.box()
        mesh.visual = self.material._to_trimesh(len(mesh.vertices))
        return mesh


class Beam(Box):
    pass


class Broken(TransformableObject):
    def _to_trimesh(self):
        raise RuntimeError("no content")


def export(*objects):
    file = _GLTF.to_gltf(*objects)
    assert isinstance(file, File)
    data = file.getvalue_binary()
    document, _ = read_glb(data)
    return document, data


def names(document):
    return [node.get("name") for node in document["nodes"]]


def world_origin(document, node_index):
    """Translation of a node in world coordinates (product of the matrices from the root down)."""
    parents = {child: i for i, node in enumerate(document["nodes"]) for child in node.get("children", [])}
    matrix = np.eye(4)
    index = node_index
    while index is not None:
        local = document["nodes"][index].get("matrix")
        if local is not None:
            matrix = np.array(local).reshape(4, 4).T @ matrix
        index = parents.get(index)
    return matrix[:3, 3]


# ------------------------------------------------------------------ Material


def test_material_defaults_and_argument_checks():
    material = Material()
    assert (material.name, material.density, material.price) == (None, None, None)
    assert (material.roughness, material.metalness, material.opacity) == (1.0, 0.5, 1.0)
    assert material.color.rgb == (221, 221, 221) and material.color is Material().color
    assert isinstance(material.uuid, uuid.UUID) and material.uuid.version == 1 and material.uuid != Material().uuid
    steel = Material("steel", 7850, 2, roughness=1, metalness=0, opacity=0.5, color=Color(1, 2, 3))
    assert (steel.name, steel.density, steel.price) == ("steel", 7850, 2)
    assert type(steel.roughness) is float and (steel.roughness, steel.metalness, steel.opacity) == (1.0, 0.0, 0.5)

    class Text(str):
        pass

    with pytest.raises(TypeError, match=r"^Argument 'name' has incorrect type \(expected str, got Text\)$"):
        Material(Text("steel"))
    with pytest.raises(TypeError):
        Material(roughness="rough")
    with pytest.warns(DeprecationWarning):
        assert Material("a", 1, 2, "MeshStandardMaterial").name == "a"  # the removed argument is dropped
    with pytest.raises(TypeError), pytest.warns(DeprecationWarning):
        Material("a", 1, 2, "MeshStandardMaterial", 0.5)  # the rest is keyword-only


def test_material_visual():
    visual = Material()._to_trimesh(8)
    assert isinstance(visual, trimesh.visual.TextureVisuals)
    pbr = visual.material
    assert isinstance(pbr, trimesh.visual.material.PBRMaterial)
    assert pbr.name is None and (pbr.metallicFactor, pbr.roughnessFactor) == (0.5, 1.0)
    assert (pbr.alphaMode, pbr.alphaCutoff) == ("OPAQUE", 1.0)
    assert list(pbr.baseColorFactor) == [221, 221, 221, 255]
    assert visual.uv.shape == (8, 2) and visual.uv.dtype == np.float64 and not visual.uv.any()
    assert Material()._to_trimesh(0).uv.shape == (0, 2)
    for opacity, mode in ((0.9999999999, "OPAQUE"), (0.99, "BLEND"), (1.5, "BLEND")):
        assert Material(opacity=opacity)._to_trimesh(3).material.alphaMode == mode
    material = Material("late")
    material.metalness = 0.25  # attributes are read when the visual is made
    assert material._to_trimesh(3).material.metallicFactor == 0.25
    material.color = None
    with pytest.raises(AttributeError):
        material._to_trimesh(3)


# ------------------------------------------------------------------ export


def test_export_without_objects():
    document, data = export()
    assert document["nodes"] == [{}] and root_node(document) == {}
    assert len(load_scene(data).geometry) == 0


def test_default_naming_and_file_structure():
    document, data = export(Box())
    root = root_node(document)
    assert "name" not in root and "extras" not in root
    (node,) = children(document, root)
    assert node["name"] == "Box" and "extras" not in node
    assert all("extras" not in n for n in document["nodes"])
    assert len(document["meshes"]) == 1 and node["mesh"] == 0
    primitive = document["meshes"][0]["primitives"][0]
    assert {"POSITION", "TEXCOORD_0"} <= set(primitive["attributes"]) and "indices" in primitive
    material = document["materials"][primitive["material"]]
    assert material["name"] == "box" and material["alphaMode"] == "OPAQUE" and material["alphaCutoff"] == 1.0
    assert material["pbrMetallicRoughness"]["baseColorFactor"] == pytest.approx([221 / 255] * 3 + [1.0])
    assert material["pbrMetallicRoughness"]["metallicFactor"] == 0.5
    assert material["pbrMetallicRoughness"]["roughnessFactor"] == 1.0
    assert not material.get("doubleSided", False)
    scene = load_scene(data)
    assert len(scene.geometry) == 1 and len(scene.graph.nodes_geometry) == 1


@pytest.mark.parametrize("identifiers, expected", [
    ((None, "second"), [None, "second"]),
    (("same", "same"), ["same", "same"]),
    (("", None), ["Box", "Box"]),
    (("", "x"), [None, "x"]),
])
def test_explicit_naming_switches_the_whole_file(identifiers, expected):
    document, _ = export(*(Box(identifier=i) for i in identifiers))
    top = children(document, root_node(document))
    assert [n.get("name") for n in top] == expected
    assert all("extras" not in n for n in document["nodes"])


def test_groups_nest_and_name_their_members():
    child = Box(identifier="child")
    group = Group([child, Beam()], identifier="frame").translate((1, 0, 0))
    document, data = export(group)
    (group_node,) = children(document, root_node(document))
    assert group_node["name"] == "frame" and world_origin(document, document["nodes"].index(group_node)) == \
        pytest.approx((1, 0, 0))
    assert [n.get("name") for n in children(document, group_node)] == ["child", None]

    document, _ = export(Group([Box(), Beam()]))
    (group_node,) = children(document, root_node(document))
    assert group_node["name"] == "Group"
    assert [n.get("name") for n in children(document, group_node)] == ["Box", "Beam"]
    assert len(load_scene(data).geometry) == 2


def test_one_node_per_frame():
    inner = Group([Box(), Beam()])
    document, data = export(Group([Box(), inner]), Box())
    # root, outer group, its box, inner group, its two boxes, the second top-level box
    assert len(document["nodes"]) == 7
    referenced = [c for n in document["nodes"] for c in n.get("children", [])]
    roots = document["scenes"][0]["nodes"]
    assert sorted(referenced + roots) == list(range(7))  # every node sits once in one tree
    assert len(load_scene(data).graph.nodes_geometry) == 4


def test_transforms_place_the_nodes():
    moved = Box().rotate(math.pi / 2, (0, 0, 1)).translate((3, 4, 5))
    document, data = export(Group([moved]).translate((1, 0, 0)))
    leaf = next(i for i, n in enumerate(document["nodes"]) if "mesh" in n)
    assert world_origin(document, leaf) == pytest.approx((4, 4, 5))
    scene = load_scene(data)
    (node,) = scene.graph.nodes_geometry
    assert scene.graph[node][0][:3, 3] == pytest.approx((4, 4, 5))


def test_the_same_object_twice_gives_two_meshes():
    box = Box()
    document, _ = export(box, box)
    top = children(document, root_node(document))
    assert len(top) == 2 and len(document["meshes"]) == 2 and top[0]["mesh"] != top[1]["mesh"]


def test_material_factors_are_clamped_in_the_file_only():
    material = Material(opacity=1.5, roughness=-0.5, metalness=3)
    document, _ = export(Box(material))
    pbr = document["materials"][0]["pbrMetallicRoughness"]
    assert (pbr["metallicFactor"], pbr["roughnessFactor"], pbr["baseColorFactor"][3]) == (1.0, 0.0, 1.0)
    assert document["materials"][0]["alphaMode"] == "BLEND"
    assert (material.opacity, material.roughness, material.metalness) == (1.5, -0.5, 3.0)
    document, _ = export(Box(Material(opacity=-1.0, color=Color(255, 0, 0))))
    assert document["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] == [1.0, 0.0, 0.0, 0.0]


@pytest.mark.parametrize("disabled", [False, True])
def test_trimesh_logger_is_left_as_it_was(disabled):
    logger = logging.getLogger("trimesh")
    seen = []

    class Probe(Box):
        def _to_trimesh(self):
            seen.append(logger.disabled)
            return super()._to_trimesh()

    logger.disabled = disabled
    try:
        export(Probe())
        assert seen == [True] and logger.disabled is disabled
        with pytest.raises(RuntimeError, match="no content"):
            _GLTF.to_gltf(Broken())
        assert logger.disabled is disabled
    finally:
        logger.disabled = False


def test_export_errors():
    with pytest.raises(TypeError):
        _GLTF.to_gltf(Box(), binary=True)
    with pytest.raises(AttributeError, match="_identifier"):
        _GLTF.to_gltf(object())


def test_add_geometry_to_scene():
    scene = trimesh.Scene(base_frame="root")
    name = _GLTF.add_geometry_to_scene(scene, trimesh.creation.box(), transform=np.eye(4), tag="x")
    assert isinstance(name, str) and len(name) == 32 and name in scene.geometry
    assert scene.graph.transforms.edge_data[("root", name)]["metadata"] == {"tag": "x"}
    sub = Group([Box(identifier="inner")])._to_trimesh()
    frame = _GLTF.add_geometry_to_scene(scene, sub)
    assert frame == sub.graph.base_frame and scene.graph.transforms.parents[frame] == "root"
    assert scene.graph.transforms.edge_data[("root", frame)]["metadata"] == {}
    assert len(scene.geometry) == 2


def test_to_gltf_hangs_objects_through_the_class_it_is_called_on():
    calls = []

    class Tagging(_GLTF):
        @staticmethod
        def add_geometry_to_scene(scene, geometry, *, transform=None, **metadata):
            calls.append(metadata)
            return _GLTF.add_geometry_to_scene(scene, geometry, transform=transform, **metadata)

    document, _ = read_glb(Tagging.to_gltf(Box(identifier="b")).getvalue_binary())
    assert calls == [{"default-identifier": "Box", "explicit-identifier": "b"}]
    assert names(document).count("b") == 1


# ------------------------------------------------------------------ patterns


def offsets(pattern):
    return [tuple(child._transformation[:3, 3]) for child in pattern.children]


def test_pattern_construction():
    base = Box(identifier="beam")
    pattern = LinearPattern(base, [1, 0, 0], 3, 2)
    assert pattern.base_object is base and pattern.children[0] is base
    assert offsets(pattern) == [(0, 0, 0), (2, 0, 0), (4, 0, 0)]
    copy = pattern.children[1]
    assert type(copy) is Box and copy is not base and copy._identifier == "beam"
    assert copy.material is not base.material
    assert offsets(LinearPattern(Box(), [2, 0, 0], 3, 2)) == [(0, 0, 0), (4, 0, 0), (8, 0, 0)]
    assert offsets(LinearPattern(Box(), [1, 1], 2, 1.5)) == [(0, 0, 0), (1.5, 1.5, 0)]
    for count in (1, 0, -3):
        assert len(LinearPattern(Box(), [1, 0, 0], count, 1).children) == 1
    grid = BidirectionalPattern(Box(), [1, 0, 0], [0, 1, 0], 2, 3, 10, 1)
    assert offsets(grid) == [(0, 0, 0), (0, 1, 0), (0, 2, 0), (10, 0, 0), (10, 1, 0), (10, 2, 0)]
    assert len(BidirectionalPattern(Box(), [1, 0, 0], [0, 1, 0], 0, 3, 1, 1).children) == 1
    assert offsets(BidirectionalPattern(Box(), [1, 0, 0], [0, 1], 1, 2, 1, 1)) == [(0, 0, 0), (0, 1, 0)]
    assert offsets(Pattern(Box(), [[1, 2], [0, 0, 3]])) == [(0, 0, 0), (1, 2, 0), (0, 0, 3)]

    group = Group([Box()], identifier="g").translate((0, 0, 1))
    grouped = LinearPattern(group, [1, 0, 0], 2, 1)
    assert type(grouped.children[1]) is Group and grouped.children[1]._identifier is None
    assert grouped.children[1].children[0] is group.children[0]
    assert offsets(grouped) == [(0, 0, 1), (1, 0, 1)]


@pytest.mark.parametrize("args, kwargs", [
    ((Box(), [1, 0, 0], 3, "wide"), {}),
    ((Box(), [1, 0, 0], 2.5, 1), {}),
    ((Box(), 5, 3, 1), {}),
    ((Box(), [1, 0, 0], 3, 1), {"identifier": 5}),
    ((Box(), [1, 0, 0], 3, 1, "id"), {}),
])
def test_linear_pattern_argument_errors(args, kwargs):
    with pytest.raises(TypeError):
        LinearPattern(*args, **kwargs)


def test_pattern_construction_errors():
    with pytest.raises(TypeError):
        Pattern(Box(), [[1]])
    with pytest.raises(TypeError):
        Pattern(Box(), [[1, 2, 3, 4]])


def test_pattern_exports_one_mesh_for_all_elements():
    pattern = LinearPattern(Box(identifier="beam"), [1, 0, 0], 3, 2)
    document, data = export(pattern)
    (pattern_node,) = children(document, root_node(document))
    assert "name" not in pattern_node  # explicit naming: the pattern itself has no identifier
    elements = children(document, pattern_node)
    assert [e["name"] for e in elements] == ["beam-1", "beam-2", "beam-3"]
    assert len(document["meshes"]) == 1 and {e["mesh"] for e in elements} == {0}
    origins = [world_origin(document, document["nodes"].index(e)) for e in elements]
    assert [tuple(o) for o in origins] == [(0, 0, 0), (2, 0, 0), (4, 0, 0)]
    assert [c._identifier for c in pattern.children] == ["beam"] * 3
    scene = load_scene(data)
    assert len(scene.geometry) == 1 and len(scene.graph.nodes_geometry) == 3


def test_pattern_default_naming_later_members_and_transforms():
    base = Beam()
    pattern = LinearPattern(base, [1, 0, 0], 3, 1)
    pattern.add(Box().translate((0, 5, 0)))
    base.translate((0, 0, 7))
    pattern.translate((100, 0, 0))
    document, _ = export(pattern)
    (pattern_node,) = children(document, root_node(document))
    assert pattern_node["name"] == "LinearPattern"
    elements = children(document, pattern_node)
    assert [e["name"] for e in elements] == ["Beam"] * 4
    origins = [tuple(world_origin(document, document["nodes"].index(e))) for e in elements]
    assert origins == [(100, 0, 7), (101, 0, 0), (102, 0, 0), (100, 5, 0)]

    named = LinearPattern(Beam(identifier="b"), [1, 0, 0], 2, 1)
    named.add(Box(identifier="ignored"))
    document, _ = export(named)
    assert [e["name"] for e in children(document, children(document, root_node(document))[0])] == \
        ["b-1", "b-2", "b-3"]


def test_pattern_of_groups_shares_the_group_geometry():
    group = Group([Box(identifier="left"), Box().translate((0, 1, 0))])
    document, data = export(LinearPattern(group, [0, 0, 1], 3, 2))
    assert len(document["meshes"]) == 2
    pattern_node = children(document, root_node(document))[0]
    elements = children(document, pattern_node)
    assert [e.get("name") for e in elements] == [None, None, None]  # explicit naming ("left"), no identifier
    leaves = [children(document, e) for e in elements]
    assert all(len(parts) == 2 for parts in leaves)
    assert sorted({part["mesh"] for parts in leaves for part in parts}) == [0, 1]
    assert [[p.get("name") for p in parts] for parts in leaves] == [["left", None]] * 3
    scene = load_scene(data)
    assert len(scene.geometry) == 2 and len(scene.graph.nodes_geometry) == 6


def test_pattern_of_an_empty_group_exports_empty_frames():
    document, data = export(LinearPattern(Group([]), [1, 0, 0], 3, 1, identifier="p"))
    (pattern_node,) = children(document, root_node(document))
    elements = children(document, pattern_node)
    assert pattern_node["name"] == "p" and len(elements) == 3
    assert all("mesh" not in e and "children" not in e for e in elements)
    assert load_scene(data) is not None


def test_pattern_vector_translation_keeps_the_vector_class():
    seen = []

    class Recording(Pattern):
        def _add_base_object_copy(self, translation_vector):
            seen.append(translation_vector)
            super()._add_base_object_copy(translation_vector)

    Recording(Box(), [[1, 2, 3]])
    assert seen == [Vector(1, 2, 3)] and type(seen[0]) is Vector


# ------------------------------------------------------------------ content of app objects


class Content(TransformableObject):
    """An object whose content is whatever it was given."""

    def __init__(self, content):
        super().__init__()
        self.content = content

    def _to_trimesh(self):
        return self.content


def trimesh_refusal(content):
    """The error trimesh's scene raises when it takes `content` in on its own."""
    with pytest.raises(Exception) as raised:
        trimesh.Scene().add_geometry(content)
    return type(raised.value), str(raised.value)


NOT_GEOMETRY = {"float": 1.0, "text": "abc", "bytes": b"xy", "object": object(),
                "many floats": [1.0] * 20_000, "text after a mesh": [trimesh.creation.box(), "abc"]}


@pytest.mark.parametrize("content", NOT_GEOMETRY.values(), ids=NOT_GEOMETRY.keys())
@pytest.mark.parametrize("hang", [
    lambda content: _GLTF.add_geometry_to_scene(trimesh.Scene(), content),
    lambda content: Group([Content(content)])._to_trimesh(),
    lambda content: _GLTF.to_gltf(LinearPattern(Content(content), [1, 0, 0], 2, 1.0)),
], ids=["add_geometry_to_scene", "group", "pattern export"])
def test_content_that_is_no_geometry_is_refused_as_trimesh_refuses_it(hang, content):
    # Refused where trimesh meets the first item it cannot take (a long list of floats took quadratic time to be
    # accepted).
    error_type, message = trimesh_refusal(content)
    with pytest.raises(error_type) as raised:
        hang(content)
    assert str(raised.value) == message


def test_sequences_and_none_are_taken_as_trimesh_takes_them():
    box = trimesh.creation.box()
    scene = trimesh.Scene(base_frame="root")
    name = _GLTF.add_geometry_to_scene(scene, [box, None, box], transform=np.eye(4))
    # trimesh names each geometry itself, as its own scene of the same list does.
    assert list(scene.geometry) == list(trimesh.Scene([box, None, box]).geometry)
    assert scene.graph.transforms.parents[name] == "root"
    geometries = dict(scene.geometry)
    assert isinstance(_GLTF.add_geometry_to_scene(scene, None), str) and scene.geometry == geometries


def test_node_list_changed_while_the_root_is_looked_for(monkeypatch):
    # The post-processor as trimesh's writer calls it, with a tree whose node names change the node list.
    postprocessors = []
    monkeypatch.setattr(trimesh.exchange.gltf, "export_glb",
                        lambda scene, tree_postprocessor: postprocessors.append(tree_postprocessor) or b"")
    _GLTF.to_gltf(Content(trimesh.creation.box()))  # content of trimesh's own: its writer is asked

    class Name(str):
        def __eq__(self, other):
            nodes.clear()
            return False

        __hash__ = str.__hash__

    nodes = [{"name": Name("a")} for _ in range(4)]
    tree = postprocessors[0]({"nodes": nodes, "scenes": [{"nodes": [0]}]})
    # As a for loop over the list gives: the loop ends, the root is appended and names no child of its own.
    assert tree["nodes"] == [{"children": [0]}] and tree["scenes"] == [{"nodes": [0]}]
