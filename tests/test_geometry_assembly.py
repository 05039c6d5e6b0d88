"""The export builds groups, patterns and extrusions straight into one scene.
The file must be the one that hanging every level's own scene into its parent
gives: that route is taken by classes that override _to_trimesh, so each case
is exported once as it is and once with every composite turned into such a
class of the same name."""
import builtins
import collections
import collections.abc
import re

import numpy as np
import pytest
import trimesh

from brivet.geometry import (BidirectionalPattern, Extrusion, Group, Line, LinearPattern, Pattern, Point, Polygon,
                             Polyline, SquareBeam, TransformableObject, _GLTF)
from glb_reader import normalised, read_glb

builtins_zip = builtins.zip

COMPOSITES = (Group, Pattern, LinearPattern, BidirectionalPattern, Extrusion, SquareBeam)
calls = []


def merging_twin(cls):
    """A subclass of the same name whose _to_trimesh is its own (calling the kit's)."""

    def _to_trimesh(self):
        calls.append(type(self).__name__)
        return super(twin, self)._to_trimesh()

    twin = type(cls.__name__, (cls,), {"_to_trimesh": _to_trimesh})
    return twin


TWINS = {cls: merging_twin(cls) for cls in COMPOSITES}


def to_twins(obj):
    for child in getattr(obj, "_children", []):
        to_twins(child)
    if type(obj) in TWINS:
        obj.__class__ = TWINS[type(obj)]



class Foreign(TransformableObject):
    """Content with frames and names of its own."""

    def _to_trimesh(self):
        scene = trimesh.Scene(base_frame="world")
        scene.add_geometry(trimesh.creation.box((1, 2, 3)), node_name="a", geom_name="ga")
        scene.add_geometry(trimesh.creation.icosphere(1), node_name="b", geom_name="gb", parent_node_name="a",
                           transform=np.diag([1.0, 2.0, 1.0, 1.0]))
        return scene


def triangle():
    return Polygon([Point(0, 0), Point(1, 0), Point(1, 1)])


def polyline():
    return Polyline([Point(0, 0, 0), Point(1, 2, 3), Point(4, 1, 0)])


def nested():
    inner = Group([SquareBeam(1, 1, 1), polyline()], identifier="inner").rotate(0.3, (0, 0, 1))
    middle = Group([inner, Line(Point(0, 0, 0), Point(1, 1, 1)), Group([])]).translate((1, 0, 0))
    profile = [Point(0, 0), Point(0, 1), Point(1, 1), Point(1, 0), Point(0, 0)]
    return [Group([middle, Extrusion(profile, Line(Point(0, 0, 0), Point(0, 0, 2))), triangle()]),
            SquareBeam(1, 2, 3, identifier="beam")]


def added_member():
    pattern = LinearPattern(SquareBeam(1, 1, 1), [1, 0, 0], 3, 2)
    pattern.add(Line(Point(0, 0, 3), Point(1, 0, 3)))
    return [Group([pattern])]


CASES = {
    "nested groups": nested,
    "pattern of a mesh": lambda: [LinearPattern(triangle(), [1, 0, 0], 4, 2.0, identifier="p")],
    "pattern of a solid": lambda: [LinearPattern(SquareBeam(1, 1, 1, identifier="x"), [0, 1, 0], 3, 1.5)],
    "pattern of groups": lambda: [BidirectionalPattern(Group([SquareBeam(1, 1, 1), Group([polyline()])]),
                                                       [1, 0, 0], [0, 1, 0], 2, 3, 2, 2)],
    "pattern of a pattern": lambda: [LinearPattern(Group([LinearPattern(SquareBeam(1, 1, 1), [1, 0, 0], 3, 2),
                                                          polyline()]), [0, 0, 1], 3, 4, identifier="pp")],
    "pattern of an empty group": lambda: [LinearPattern(Group([]), [1, 0, 0], 3, 1)],
    "member added to a pattern": added_member,
    "foreign scenes": lambda: [Group([Foreign(), LinearPattern(Foreign(), [1, 0, 0], 3, 2)])],
}


@pytest.mark.parametrize("make", CASES.values(), ids=CASES.keys())
def test_direct_assembly_writes_the_file_of_the_per_level_scenes(make):
    objects = make()
    direct = _GLTF.to_gltf(*objects).getvalue_binary()
    for obj in objects:
        to_twins(obj)
    calls.clear()
    merged = _GLTF.to_gltf(*objects).getvalue_binary()
    assert calls  # the overrides were asked for the content
    assert normalised(direct) == normalised(merged)


def test_overrides_on_the_instance_are_used():
    group = Group([SquareBeam(1, 1, 1)])
    group._to_trimesh = lambda: trimesh.Scene(base_frame="own")
    document, _ = read_glb(_GLTF.to_gltf(Group([group])).getvalue_binary())
    assert "meshes" not in document  # the group's own (empty) scene, not its beam


def test_errors_of_members_propagate_from_any_depth():
    class Broken(TransformableObject):
        def _to_trimesh(self):
            raise RuntimeError("no content")

    with pytest.raises(RuntimeError, match="no content"):
        _GLTF.to_gltf(Group([LinearPattern(Group([Group([Broken()])]), [1, 0, 0], 2, 1)]))
    with pytest.raises(AttributeError):
        _GLTF.to_gltf(Group([Group(["not an object"])]))


def test_nested_group_scenes_keep_fresh_frame_names():
    scene = Group([Group([SquareBeam(1, 1, 1)]), LinearPattern(Group([]), [1, 0, 0], 2, 1)])._to_trimesh()
    frames = set(scene.graph.transforms.node_data)
    # root, group, beam and its three parts, pattern and its two elements
    assert all(re.fullmatch("[0-9a-f]{32}", frame) for frame in frames) and len(frames) == 9


def test_scenes_handed_out_are_named_by_uuid4(monkeypatch):
    import uuid
    counter = iter(range(1, 1000))
    monkeypatch.setattr(uuid, "uuid4", lambda: uuid.UUID(int=next(counter), version=4))
    scene = Group([Group([SquareBeam(1, 1, 1)]), LinearPattern(triangle(), [1, 0, 0], 2, 1)])._to_trimesh()
    drawn = {uuid.UUID(int=i, version=4).hex for i in range(1, next(counter))}
    assert set(scene.graph.transforms.node_data) <= drawn and set(scene.geometry) <= drawn


def test_edge_data_of_content_scenes_is_read_as_python_would():
    class Content(TransformableObject):
        def __init__(self, edge_data):
            super().__init__()
            self.scene = trimesh.Scene(base_frame="content")
            self.scene.graph.transforms.edge_data = edge_data

        def _to_trimesh(self):
            return self.scene

    class Attributes(collections.abc.Mapping):
        def __getitem__(self, key):
            return {"matrix": np.eye(4)}[key]

        def __iter__(self):
            return iter(["matrix"])

        def __len__(self):
            return 1

    for export in (lambda content: _GLTF.to_gltf(Group([content])),
                   lambda content: _GLTF.add_geometry_to_scene(trimesh.Scene(), content.scene)):
        with pytest.raises(ValueError, match="not enough values to unpack"):
            export(Content({("content",): {}}))
        with pytest.raises(TypeError, match="cannot unpack non-iterable int object"):
            export(Content(collections.UserDict({7: {}})))
        with pytest.raises(TypeError, match="argument after \\*\\* must be a mapping, not list"):
            export(Content({("content", "a"): []}))
        # Any mapping of attributes is copied as keywords are.
        export(Content({("content", "a"): Attributes()}))


def test_bidirectional_pattern_pairs_directions_through_zip(monkeypatch):
    expected = [child._transformation.tolist() for child in
                BidirectionalPattern(Group([]), [1, 0, 0], [0, 1, 0], 2, 2, 1.0, 1.0).children]
    monkeypatch.setattr(builtins, "zip", lambda a, b: [[x, y] for x, y in builtins_zip(a, b)])
    assert [child._transformation.tolist() for child in
            BidirectionalPattern(Group([]), [1, 0, 0], [0, 1, 0], 2, 2, 1.0, 1.0).children] == expected
    monkeypatch.setattr(builtins, "zip", lambda a, b: [1])
    with pytest.raises(TypeError, match="cannot unpack non-iterable int object"):
        BidirectionalPattern(Group([]), [1, 0, 0], [0, 1, 0], 2, 2, 1.0, 1.0)
