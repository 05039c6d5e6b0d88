"""Transform matrices, transformable objects and groups."""
import math
import tracemalloc
import uuid

import numpy as np
import pytest
import trimesh

from brivet.geometry import (Group, Point, TransformableObject, Vector, mirror_object, reflection_matrix,
                             rotation_matrix, scaling_matrix, translation_matrix, unit_vector)


class Thing(TransformableObject):
    """A minimal 3D object: a unit box."""

    def _to_trimesh(self):
        return trimesh.creation.box()


class MirrorOnly:
    pass


def apply(matrix, point):
    return (matrix @ np.array([*point, 1.0]))[:3]


def origin_of(obj):
    return obj._transformation[:3, 3]


# ------------------------------------------------------------------ matrices


def test_translation_and_scaling():
    identity = translation_matrix((0, 0, 0))
    assert identity.dtype == np.float64 and identity.shape == (4, 4) and (identity == np.eye(4)).all()
    expected = np.eye(4)
    expected[:3, 3] = (1.0, 2.0, 3.0)
    for direction in (Vector(1, 2, 3), [1, 2, 3], (1.0, 2.0, 3.0), np.array([1.0, 2.0, 3.0]), np.array([1, 2, 3])):
        assert (translation_matrix(direction) == expected).all()
    assert (translation_matrix(5)[:3, 3] == 5.0).all()  # broadcast like the array library does
    with pytest.raises(ValueError):
        translation_matrix((1, 2))
    assert (scaling_matrix((2, 3, 4)) == np.diag([2.0, 3.0, 4.0, 1.0])).all()
    assert (scaling_matrix((2, 3, 4, 5)) == np.diag([2.0, 3.0, 4.0, 1.0])).all()
    assert (scaling_matrix(Vector(2, 3, 4)) == np.diag([2.0, 3.0, 4.0, 1.0])).all()
    with pytest.raises(IndexError):
        scaling_matrix((2, 3))
    with pytest.raises(TypeError):
        scaling_matrix(2)


def test_rotation_matrix():
    quarter = rotation_matrix(math.pi / 2, (0, 0, 1))
    assert apply(quarter, (1, 0, 0)) == pytest.approx((0, 1, 0))
    assert (rotation_matrix(math.pi / 2, (0, 0, 2)) == quarter).all()
    assert (rotation_matrix(math.pi / 2, (0, 0, 1, 7)) == quarter).all()  # only three items are read
    assert (rotation_matrix(math.pi / 2, Vector(0, 0, 1)) == quarter).all()
    assert (rotation_matrix(1, (1, 1, 0)) == rotation_matrix(1.0, [1.0, 1.0, 0.0])).all()
    about = rotation_matrix(math.pi / 2, (0, 0, 1), (1, 0, 0))
    assert apply(about, (0, 0, 0)) == pytest.approx((1, -1, 0))
    assert apply(about, (1, 0, 5)) == pytest.approx((1, 0, 5))
    assert (rotation_matrix(0.3, (1, 2, 3), Point(1, 2, 3)) == rotation_matrix(0.3, (1, 2, 3), (1, 2, 3))).all()
    general = rotation_matrix(0.3, np.array([1, 2, 3], dtype=np.int32), [1, 2, 3])  # the array library's path
    assert general == pytest.approx(rotation_matrix(0.3, (1, 2, 3), (1, 2, 3)))
    linear = rotation_matrix(0.7, (1, -2, 0.5))[:3, :3]
    assert linear @ linear.T == pytest.approx(np.eye(3)) and np.linalg.det(linear) == pytest.approx(1.0)
    with pytest.raises(TypeError):
        rotation_matrix("a", (0, 0, 1))
    with pytest.raises(TypeError):
        rotation_matrix(1.0, 5)


@pytest.mark.parametrize("direction", [(0, 0, 0), Vector(0, 0, 0), np.zeros(3), (1e-200, 0, 0), [0, 0, 0, 1]])
def test_zero_length_rotation_axis_is_refused(direction):
    with pytest.raises(ValueError, match="zero-length"):
        rotation_matrix(1.0, direction)
    thing = Thing()
    with pytest.raises(ValueError, match="zero-length"):
        thing.rotate(1.0, direction)
    assert (thing._transformation == np.eye(4)).all()


def test_reflection_matrix():
    mirror = reflection_matrix((0, 0, 2), (0, 0, 5))
    assert apply(mirror, (1, 2, 3)) == pytest.approx((1, 2, 1))
    assert apply(mirror, (7, -1, 0)) == pytest.approx((7, -1, 4))
    assert np.linalg.det(mirror[:3, :3]) == pytest.approx(-1.0)
    assert (reflection_matrix(Point(0, 0, 2), Vector(0, 0, 5)) == mirror).all()
    with pytest.raises(ValueError):
        reflection_matrix((0, 0, 0), (0, 0, 1, 0))  # normalised whole, then the shapes do not fit
    for normal in ((0, 0, 0), Vector(0, 0, 0)):
        with pytest.raises(ValueError, match="zero-length"):
            reflection_matrix((1, 2, 3), normal)
        with pytest.raises(ValueError, match="zero-length"):
            Thing().mirror((1, 2, 3), normal)


def numpy_refusal(normal):
    """What numpy says when the 3x3 block takes 2 * outer(n, n) of this normal, as the reflection does."""
    block = np.identity(4)[:3, :3]
    n = np.asarray(normal, dtype=float)
    with pytest.raises(ValueError) as raised:
        block -= 2.0 * np.outer(n, n)
    return str(raised.value)


MIRRORS = [lambda normal: reflection_matrix((0, 0, 0), normal), lambda normal: Thing().mirror((0, 0, 0), normal),
           lambda normal: mirror_object(Thing(), Point(0, 0, 0), normal)]


@pytest.mark.parametrize("size", [2, 4, 7])
def test_a_normal_of_another_size_fails_as_the_array_operation_does(size):
    message = numpy_refusal([1.0] * size)
    for mirror in MIRRORS:
        with pytest.raises(ValueError) as raised:
            mirror([1.0] * size)
        assert str(raised.value) == message


def test_a_long_normal_fails_before_its_outer_product_is_made():
    size = 20_000  # its outer product takes 3.2 GB
    message = numpy_refusal([1.0] * 4).replace("(4,4)", f"({size},{size})")
    tracemalloc.start()
    try:
        for mirror in MIRRORS:
            with pytest.raises(ValueError) as raised:
                mirror([1.0] * size)
            assert str(raised.value) == message
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    assert peak < 64 * 2**20


def test_unit_vector():
    data = [3, 4]
    result = unit_vector(data)
    assert list(result) == [0.6, 0.8] and data == [3, 4]
    rows = np.array([[3.0, 4.0], [0.0, 2.0]])
    assert unit_vector(rows, axis=1) == pytest.approx(np.array([[0.6, 0.8], [0.0, 1.0]]))
    assert unit_vector(rows) == pytest.approx(rows / math.sqrt(29))
    out = np.empty(2)
    assert unit_vector([3, 4], out=out) is None and list(out) == [0.6, 0.8]
    same = np.array([3.0, 4.0])
    assert unit_vector(same, out=same) is None and list(same) == [0.6, 0.8]
    with pytest.raises(TypeError):
        unit_vector([3, 4], out=5)


# ------------------------------------------------------------------ objects


def test_transformable_object_starts_at_identity_and_checks_identifier():
    thing = Thing()
    assert (thing._transformation == np.eye(4)).all() and thing._identifier is None
    assert Thing(identifier="").__dict__["_identifier"] == ""

    class Text(str):
        pass

    for bad, name in ((5, "int"), (Text("a"), "Text")):
        with pytest.raises(TypeError, match=rf"^Argument 'identifier' has incorrect type \(expected str, got {name}\)$"):
            Thing(identifier=bad)
    with pytest.raises(TypeError):
        Group([], "id")  # identifier is keyword-only
    with pytest.raises(TypeError):
        TransformableObject()


def test_transforms_compose_in_the_parents_coordinates():
    thing = Thing()
    assert thing.translate((1, 0, 0)) is thing
    thing.rotate(math.pi / 2, (0, 0, 1))
    assert origin_of(thing) == pytest.approx((0, 1, 0))
    other = Thing().rotate(math.pi / 2, (0, 0, 1)).translate(Vector(1, 0, 0))
    assert origin_of(other) == pytest.approx((1, 0, 0))
    assert (Thing().rotate(1, (0, 1, 0))._transformation == Thing().rotate(1.0, (0, 1, 0))._transformation).all()
    scaled = Thing().translate((1, 2, 3)).scale((2, 2, 2))
    assert origin_of(scaled) == pytest.approx((2, 4, 6))
    mirrored = Thing().translate((0, 0, 3)).mirror((0, 0, 0), (0, 0, 1))
    assert origin_of(mirrored) == pytest.approx((0, 0, -3))
    before = thing._transformation
    thing.translate((1, 1, 1))
    assert thing._transformation is not before and origin_of(thing) == pytest.approx((1, 2, 1))
    with pytest.raises(TypeError):
        thing.rotate("a", (0, 0, 1))


def test_group_membership():
    a, b, c = Thing(), Thing(), Thing()
    objects = [a, b]
    group = Group(objects, identifier="g")
    objects.append(c)
    assert group.children == [a, b] and group._identifier == "g"
    group.children.append(c)
    assert group.children == [a, b, c] and group.children is group.children
    with pytest.raises(AttributeError):
        group.children = []
    group.add([a, b])
    group.add((c,))
    nested = Group([a])
    group.add(nested)
    assert len(group.children) == 7 and group.children[-1] is nested
    assert Group(iter([a])).children == [a]
    with pytest.raises(TypeError):
        Group(5)


def test_group_duplicate_and_transforms():
    line_like = Thing()
    inner = Group([line_like])
    group = Group([inner, line_like], identifier="g").translate((1, 0, 0))
    copy = group.duplicate()
    assert type(copy) is Group and copy._identifier is None
    assert copy._transformation is group._transformation
    assert type(copy.children[0]) is Group and copy.children[0] is not inner
    assert copy.children[0].children[0] is line_like and copy.children[1] is line_like
    copy.translate((5, 0, 0))
    assert origin_of(group) == pytest.approx((1, 0, 0))
    assert (line_like._transformation == np.eye(4)).all()  # members keep their own transforms


def test_group_scene_nests_members_with_their_transforms():
    empty = Group([])._to_trimesh()
    assert isinstance(empty, trimesh.Scene) and len(empty.graph.to_edgelist()) == 0
    assert Group([])._to_trimesh().graph.base_frame != empty.graph.base_frame
    assert len(empty.graph.base_frame) == 32 and int(empty.graph.base_frame, 16) >= 0

    child = Thing(identifier="child").translate((0, 0, 1))
    plain = Thing()
    scene = Group([child, plain, Group([Thing(identifier="")])])._to_trimesh()
    edges = {b: (a, attr) for a, b, attr in scene.graph.to_edgelist()}
    root = scene.graph.base_frame
    top = {b: attr for b, (a, attr) in edges.items() if a == root}
    metadata = [attr["metadata"] for attr in top.values()]
    assert {"default-identifier": "Thing", "explicit-identifier": "child"} in metadata
    assert {"default-identifier": "Thing"} in metadata and {"default-identifier": "Group"} in metadata
    moved = [attr for attr in top.values() if attr["metadata"].get("explicit-identifier") == "child"][0]
    assert np.array(moved["matrix"])[:3, 3] == pytest.approx((0, 0, 1))
    nested = [b for b, (a, attr) in edges.items() if a != root]
    assert len(nested) == 1 and edges[nested[0]][1]["metadata"] == {"default-identifier": "Thing"}
    assert len(scene.geometry) == 3


def test_group_export_of_a_member_that_is_not_an_object_fails():
    with pytest.raises(AttributeError, match="_identifier"):
        Group([object()])._to_trimesh()


def test_mirror_object():
    thing = Thing().translate((0, 0, 3))
    thing._uuid = uuid.uuid1()
    mirrored = mirror_object(thing, Point(0, 0, 0), (0, 0, 1))
    assert mirrored is not thing and isinstance(mirrored._uuid, uuid.UUID) and mirrored._uuid != thing._uuid
    assert (mirrored._transformation == reflection_matrix((0, 0, 0), (0, 0, 1)) @ thing._transformation).all()
    assert origin_of(thing) == pytest.approx((0, 0, 3))
    assert hasattr(mirror_object(Thing(), Point(0, 0, 0), (1, 0, 0)), "_uuid")
    with pytest.raises(AttributeError, match="^Target object has no mirror method$"):
        mirror_object(MirrorOnly(), Point(0, 0, 0), (0, 0, 1))
