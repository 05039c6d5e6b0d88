"""The export writes the GLB of the kit's own content itself. Its file must be
the one trimesh's glTF writer gives for the same scene after the kit's node
naming, byte for byte (up to the fresh geometry names); content it does not
know goes to trimesh's writer."""
import uuid

import numpy as np
import pytest
import trimesh

from brivet.core import Color
from brivet.geometry import (Arc, ArcExtrusion, CartesianAxes, CircularExtrusion, Cone, Extrusion, Group, Line,
                             LinearPattern, Material, Point, Polygon, Polyline, Sphere, SquareBeam, Torus,
                             TransformableObject, _GLTF)
from glb_reader import normalised


EXPORT_GLB = trimesh.exchange.gltf.export_glb  # trimesh's writer, whatever a test patches


def name_nodes(base_frame):
    """The node naming of the export, written out plainly."""

    def postprocess(tree):
        nodes = tree["nodes"]
        if not any(node.get("name") == base_frame for node in nodes):
            scene = tree["scenes"][0]
            root = {"name": base_frame}
            if scene.get("nodes"):
                root["children"] = list(scene["nodes"])
            scene["nodes"] = [len(nodes)]
            nodes.append(root)
        for material in tree.get("materials", []):
            pbr = material.get("pbrMetallicRoughness", {})
            for factor in ("metallicFactor", "roughnessFactor"):
                if factor in pbr and not 0 <= pbr[factor] <= 1:
                    pbr[factor] = 0.0 if pbr[factor] < 0 else 1.0
        explicit = any("explicit-identifier" in node.get("extras", {}) for node in nodes)
        for node in nodes:
            del node["name"]
            extras = node.get("extras")
            if extras is None:
                continue
            explicit_id = extras.pop("explicit-identifier", None)
            default_id = extras.pop("default-identifier", None)
            if not explicit and default_id:
                node["name"] = default_id
            elif explicit_id:
                node["name"] = explicit_id
            if not extras:
                del node["extras"]
        return tree

    return postprocess


def trimesh_file(*objects):
    scene = trimesh.Scene(base_frame=uuid.uuid4().hex)
    for obj in objects:
        metadata = {"default-identifier": type(obj).__name__}
        if obj._identifier:
            metadata["explicit-identifier"] = obj._identifier
        _GLTF.add_geometry_to_scene(scene, obj._to_trimesh(), transform=obj._transformation, **metadata)
    return EXPORT_GLB(scene, tree_postprocessor=name_nodes(scene.graph.base_frame))



@pytest.fixture
def writer_calls(monkeypatch):
    """Counts the exports that went to trimesh's writer."""
    calls = []

    def counting(*args, **kwargs):
        calls.append(args)
        return EXPORT_GLB(*args, **kwargs)

    monkeypatch.setattr(trimesh.exchange.gltf, "export_glb", counting)
    return calls


class Content(TransformableObject):
    """Whatever content a test gives it."""

    def __init__(self, make, *, identifier=None):
        super().__init__(identifier=identifier)
        self.make = make

    def _to_trimesh(self):
        return self.make()


def kit_mesh(metadata=None, material=None, faces=((0, 1, 2),)):
    vertices = [[0, 0, 0], [1, 0, 0], [0, 1e-7, 2.5]]
    mesh = trimesh.Trimesh(vertices=vertices, faces=np.array(faces, dtype=np.int64).reshape(-1, 3), process=False,
                           metadata=metadata or {})
    mesh.visual = (material or Material("m"))._to_trimesh(len(mesh.vertices))
    return mesh


def two_entity_path(colors):
    entities = [trimesh.path.entities.Line(np.array([0, 1, 2]), color=colors[0]),
                trimesh.path.entities.Line(np.array([2, 3]), color=colors[1])]
    vertices = np.array([[0, 0, 0], [1, 2, 3], [4, 1, 0], [-1.5, 0.25, 1e16]])
    return trimesh.path.Path3D(entities=entities, vertices=vertices, process=False)


def float32_placement():
    beam = SquareBeam(1, 1, 1)
    beam._transformation = np.eye(4, dtype=np.float32) * np.float32(0.1)
    return beam


def profile():
    return [Point(0, 0), Point(0, 1), Point(1, 1), Point(1, 0), Point(0, 0)]


CASES = {
    "no objects": lambda: [],
    "solids": lambda: [SquareBeam(1, 2, 3).rotate(0.7, (1, 1, 0)),
                       Extrusion(profile(), Line(Point(0, 0, 0), Point(0, 0, 2)), material=Material("steel")),
                       CircularExtrusion(0.5, Line(Point(0, 0, 0), Point(1, 2, 3))), Sphere(Point(1, 1, 1), 2),
                       Cone(1, 2), Torus(3, 1), Polygon([Point(0, 0), Point(1, 0), Point(1, 1)])],
    "arcs and axes": lambda: [ArcExtrusion([Point(0, 0), Point(0, 0.1), Point(0.1, 0.1), Point(0.1, 0), Point(0, 0)],
                                           Arc(Point(0, 0), Point(1, 0), Point(0, 1)), n_segments=5),
                              CartesianAxes(), Arc(Point(0, 0), Point(1, 0), Point(0, 1))],
    "lines and polylines": lambda: [Line(Point(0, 0, 0), Point(1, 1, 1), color=Color(10, 20, 30)),
                                    Polyline([Point(0, 0, 0), Point(1, 2, 3), Point(4, 1, 0)], identifier="p")],
    "paths with several entities": lambda: [Content(lambda: two_entity_path([(1, 2, 3, 255), (200, 0, 0, 128)])),
                                            Content(lambda: two_entity_path([None, None]))],
    "identifiers to escape": lambda: [SquareBeam(1, 1, 1, identifier=text) for text in
                                      ("béton", "🏗 crane", 'a"b\\c\n\t', "\x01\x7f", "\ud800", "")],
    "materials": lambda: [
        SquareBeam(1, 1, 1, material=Material("over", roughness=1.5, metalness=-0.25)),
        SquareBeam(1, 1, 1, material=Material("see-through", opacity=0.5, color=Color(0, 128, 255))),
        SquareBeam(2, 1, 1, material=Material("over", roughness=1.5, metalness=-0.25)),  # shared
        SquareBeam(1, 1, 1, material=Material(None)), SquareBeam(1, 1, 1, material=Material(""))],
    "placements": lambda: [SquareBeam(1, 1, 1).translate((1e20, -1e-7, 123456789.125)),
                           SquareBeam(1, 1, 1).scale((1e-300, 3, 1)), SquareBeam(1, 1, 1).translate((1e-9, 0, 0)),
                           SquareBeam(1, 1, 1).translate((1234567890123456.0, 1e-5, 0.0001)), float32_placement()],
    "mesh metadata and empty meshes": lambda: [
        Content(lambda: kit_mesh({"shape": "x", "radius": 1.5, "count": 3, "ok": True, "none": None, "_hidden": 1})),
        Content(lambda: kit_mesh({"extents": np.array([0.1, 0.2, 0.3]), "ids": np.array([1, 2]),
                                  "pair": (1, "a"), "list": [0.5, None, "é"]})),
        Content(lambda: kit_mesh(faces=np.zeros((0, 3)))), Content(lambda: kit_mesh())],
    "nested with a pattern": lambda: [Group([LinearPattern(Group([SquareBeam(1, 1, 1), Polyline(
        [Point(0, 0, 0), Point(1, 0, 0)])], identifier="g"), [1, 0, 0], 3, 2)])],
}


@pytest.mark.parametrize("make", CASES.values(), ids=CASES.keys())
def test_the_file_is_the_one_of_trimeshs_writer(make, writer_calls):
    objects = make()
    native = _GLTF.to_gltf(*objects).getvalue_binary()
    assert writer_calls == []  # written by the kit
    assert normalised(native) == normalised(trimesh_file(*objects))


@pytest.mark.parametrize("make", [
    lambda: trimesh.creation.box(),  # colour visual
    lambda: kit_mesh({"nested": {"a": 1}}),
    lambda: kit_mesh({"rows": [[1, 2]], "view": memoryview(b"ab"), "single": np.float32(1.5)}),
    lambda: kit_mesh({"grid": np.zeros((2, 2))}),
    lambda: kit_mesh({"gltf_extensions": {}}),
    lambda: trimesh.PointCloud(np.zeros((3, 3))),
    lambda: two_entity_path([(1, 2, 3, 255), None]),
], ids=["colour visual", "nested metadata", "other metadata values", "2-D array metadata", "extensions",
        "point cloud", "partly coloured path"])
def test_other_content_goes_to_trimeshs_writer(make, writer_calls):
    obj = Content(make, identifier="x")
    data = _GLTF.to_gltf(obj).getvalue_binary()
    assert len(writer_calls) == 1
    assert normalised(data) == normalised(trimesh_file(obj))


def test_vertex_normals_are_left_to_trimesh(writer_calls):
    def with_normals():
        mesh = kit_mesh()
        assert len(mesh.vertex_normals) == 3  # now cached, so the writer includes them
        return mesh

    obj = Content(with_normals)
    data = _GLTF.to_gltf(obj).getvalue_binary()
    assert len(writer_calls) == 1
    assert normalised(data) == normalised(trimesh_file(obj))
