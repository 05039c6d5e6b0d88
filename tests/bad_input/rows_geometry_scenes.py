"""Hostile values where the export and the composites read what app code can replace: the content an
object hands over (a scene whose graph, geometries or edge data are anything), a composite's members,
hooks of app subclasses."""
import trimesh

from brivet import geometry as g

_P, _Q = g.Point(0, 0, 0), g.Point(1, 0, 0)


class _Content(g.TransformableObject):
    """An app object whose content is whatever it was given."""

    def __init__(self, content):
        super().__init__()
        self.content = content

    def _to_trimesh(self):
        return self.content


class _Items:
    """A mapping-like object whose items() gives the value."""

    def __init__(self, value):
        self.value = value

    def items(self):
        return self.value


def _scene(**forest):
    scene = trimesh.Scene(base_frame="content")
    scene.graph.transforms.node_data["a"] = {}
    for name, value in forest.items():
        setattr(scene.graph.transforms, name, value)
    return scene


def _exported(content):
    return g._GLTF.to_gltf(g.Group([_Content(content)]), g.LinearPattern(_Content(content), [1, 0, 0], 3, 1.0))


def _hung(content):
    return g._GLTF.add_geometry_to_scene(trimesh.Scene(), content)


def _with(obj, **attributes):
    for name, value in attributes.items():
        setattr(obj, name, value)
    return obj


def _group_with_children(value):
    group = _with(g.Group([]), _children=value)
    return group.duplicate(), group._to_trimesh(), g._GLTF.to_gltf(group)


def _pattern_with(**attributes):
    return g._GLTF.to_gltf(_with(g.LinearPattern(g.Line(_P, _Q), [1, 0, 0], 3, 1.0), **attributes))


def _scene_geometry(value):
    scene = _scene()
    scene.geometry = value
    return _exported(scene)


class _Material(g.Material):
    def __init__(self, visual):
        super().__init__("hook")
        self.visual = visual

    def _to_trimesh(self, n_vertices):
        return self.visual


ROWS = [
    ("content", _exported),
    ("content hung into a scene", _hung),
    ("content scene edge data", lambda v: _exported(_scene(edge_data=v))),
    ("content scene edge items", lambda v: _exported(_scene(edge_data=_Items(v)))),
    ("content scene edge item", lambda v: _exported(_scene(edge_data=_Items([v])))),
    ("content scene edge ends", lambda v: _exported(_scene(edge_data={v: {}}))),
    ("content scene edge attributes", lambda v: _exported(_scene(edge_data={("content", "a"): v}))),
    ("content scene node data", lambda v: _exported(_scene(edge_data={("content", "a"): {}}, node_data=v))),
    ("content scene geometry", _scene_geometry),
    ("hung scene edge item", lambda v: _hung(_scene(edge_data=_Items([v])))),
    ("hung scene edge attributes", lambda v: _hung(_scene(edge_data={("content", "a"): v}))),
    ("hung scene node data", lambda v: _hung(_scene(edge_data={("content", "a"): {}}, node_data=v))),
    ("Group._children", _group_with_children),
    ("Group._children item", lambda v: _group_with_children([g.Line(_P, _Q), v])),
    ("Pattern._children", lambda v: _pattern_with(_children=v)),
    ("Pattern.base_object", lambda v: _pattern_with(base_object=v)),
    ("BidirectionalPattern(direction_1)",
     lambda v: g.BidirectionalPattern(g.Group([]), v, [0, 1, 0], 2, 2, 1.0, 1.0)),
    ("TriangleAssembly._triangles", lambda v: _with(g.TriangleAssembly([]), _triangles=v)._get_vertices_and_faces()),
    ("_Mesh._vertices", lambda v: _with(g._Mesh([[0, 0, 0]], []), _vertices=v)._to_trimesh()),
    ("_Mesh._faces", lambda v: _with(g._Mesh([[0, 0, 0]], []), _faces=v)._to_trimesh()),
    ("Material._to_trimesh hook", lambda v: g._GLTF.to_gltf(g.Polygon([_P, _Q, g.Point(0, 1)], material=_Material(v)))),
]
