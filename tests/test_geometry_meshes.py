"""Meshes from vertices and faces, and their import from OBJ and MTL text:
fans, slashes, groups and materials, the checks of face references and the
lines that the readers refuse."""
import gc
import io
import weakref

import numpy as np
import pytest
import trimesh

import brivet.geometry as g
from brivet.geometry import Material, _Mesh, _MeshAssembly
from glb_reader import load_scene

# Fans, slashes, normals and texture coordinates, an object line, relative
# references, groups and usemtl lines before, inside and between groups.
OBJ = """\
# a fixture
mtllib things.mtl
o things
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vn 0 0 1
usemtl red
g front
f 1 2 3 4
f 1/1/1 2/1/1 3/1/1
g back
f 1//1 3//1 4//1
usemtl blue
v 0 0 1
f -1 -2 -3
g
g empty
g side
f 1 2
usemtl missing
f 2 3 5
g last
f 5 4 3 2 1
"""

VERTICES = [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [1.0, 1.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]
GROUPS = [
    ([[0, 1, 2], [0, 2, 3], [0, 1, 2]], "red"),
    ([[0, 2, 3], [4, 3, 2]], "blue"),  # the usemtl below its first face still names the group's material
    ([[1, 2, 4]], "missing"),
    ([[4, 3, 2], [4, 2, 1], [4, 1, 0]], None),
]

MTL = """\
Kd 0.1 0.2 0.3
newmtl red
Ka 1 1 1
Kd 1 0 0
Kd 0.5 0.5 0.5
d 0.25
illum 2
newmtl blue
Kd 0 0 1
newmtl unused
newmtl shade
Ks 0.2 0.2 0.2
Ns 10
Tr 0.5
Ni 1.5
map_Kd texture.png
"""


def text(s):
    return io.StringIO(s)


def test_reading_without_groups():
    vertices, faces = g._parse_vertices_and_faces_from_obj(text(OBJ))
    assert vertices == VERTICES
    assert faces == [face for group_faces, _ in GROUPS for face in group_faces]
    assert all(type(c) is float for v in vertices for c in v) and all(type(i) is int for f in faces for i in f)


def test_reading_groups():
    vertices, groups = g._parse_vertices_and_grouped_faces_from_obj(text(OBJ))
    assert vertices == VERTICES and groups == GROUPS
    assert all(type(group) is tuple for group in groups)


@pytest.mark.parametrize("obj, groups", [
    ("v 0 0 0\nf 1 1 1\n", [([[0, 0, 0]], None)]),  # faces before any g form a group
    ("usemtl a\ng x\nv 0 0 0\nf 1 1 1\n", [([[0, 0, 0]], "a")]),  # a usemtl before a g that closes nothing carries
    ("v 0 0 0\nusemtl a\nf 1 1 1\ng y\nf 1 1 1\n", [([[0, 0, 0]], "a"), ([[0, 0, 0]], None)]),
    ("v 0 0 0\n", []),
])
def test_group_boundaries(obj, groups):
    assert g._parse_vertices_and_grouped_faces_from_obj(text(obj))[1] == groups


def test_line_handling():
    plain = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
    messy = "  v\t0  0 0 1.0 0.5\r\nv 1 0 0\r\n\n   \t\nv 0 1 0\x0b\nf\t1 2   3 \r\n"
    assert g._parse_vertices_and_faces_from_obj(text(messy)) == g._parse_vertices_and_faces_from_obj(text(plain))
    assert g._parse_vertices_and_faces_from_obj(text("v 1_0 \uff14 +3e-1\nV 1 2 3\n")) == ([[10.0, 4.0, 0.3]], [])
    binary = io.BytesIO(plain.encode())
    assert g._parse_vertices_and_faces_from_obj(binary) == g._parse_vertices_and_faces_from_obj(text(plain))


def test_stream_is_read_to_its_end_and_left_open():
    stream = text("# head\nv 0 0 0\nv 1 1 1\n")
    stream.readline()
    assert g._parse_vertices_and_faces_from_obj(stream) == ([[0.0, 0.0, 0.0], [1.0, 1.0, 1.0]], [])
    assert not stream.closed and stream.read() == ""


@pytest.mark.parametrize("obj, error, message", [
    ("v 0 0\n", IndexError, r"a vertex needs three coordinates \(OBJ line 1\)"),
    ("v 0 x 0\n", ValueError, r"^could not convert string to float: 'x' \(OBJ line 1\)$"),
    ("v 0 0 0\nf 1 2 /3\n", ValueError, r"^invalid literal for int\(\) with base 10: '' \(OBJ line 2\)$"),
    ("v 0 0 0\nf 1 1 1 # closing\n", ValueError, r"invalid literal for int.*'#' \(OBJ line 2\)$"),
    ("v 0 0 0\ng a\nusemtl\n", None, None),  # the reader without groups ignores usemtl
    # references: 0, relative ones before the first vertex, and positive ones beyond the last
    ("v 0 0 0\nf 0 1 1\n", ValueError, r"^Vertex reference 0: vertices are numbered from 1 \(OBJ line 2\)$"),
    ("v 0 0 0\nf 1 1 -2\n", ValueError,
     r"^Relative vertex reference -2 reaches before the first vertex: 1 vertices are read before it \(OBJ line 2\)$"),
    ("v 0 0 0\nf 1 1 1\nf 1 1 4\nf 9 1 1\nv 0 0 0\n", ValueError,
     r"^Vertex reference 4 is beyond the last vertex: the text has 2 vertices \(OBJ line 3\)$"),
    ("v 0 0 0\nf 1 1 123456789012345678901234567890\n", ValueError, r"^Vertex reference out of range \(OBJ line 2\)$"),
])
def test_refused_lines(obj, error, message):
    if error is None:
        g._parse_vertices_and_faces_from_obj(text(obj))
        with pytest.raises(IndexError, match=r"'usemtl' needs a material name \(OBJ line 3\)"):
            g._parse_vertices_and_grouped_faces_from_obj(text(obj))
        return
    for read in (g._parse_vertices_and_faces_from_obj, g._parse_vertices_and_grouped_faces_from_obj):
        with pytest.raises(error, match=message):
            read(text(obj))


def test_references_forward_and_relative():
    obj = "v 0 0 0\nf 1 2 3\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nf 3/1 -1/2 1//3\n"
    assert g._parse_vertices_and_faces_from_obj(text(obj))[1] == [[0, 1, 2], [0, 1, 2], [2, 2, 0]]


def test_material_library():
    materials = g._parse_obj_material_library(text(MTL))
    assert list(materials) == ["red", "blue", "shade"]  # the empty one ended by a later newmtl is dropped
    assert materials["red"] == {"Ka": (1.0, 1.0, 1.0), "Kd": (0.5, 0.5, 0.5), "d": 0.25, "illum": 2.0}
    assert list(materials["red"]) == ["Ka", "Kd", "d", "illum"]  # overwritten in place
    assert materials["shade"] == {"Ks": (0.2, 0.2, 0.2), "Ns": 10.0, "Tr": 0.5, "Ni": 1.5}
    assert g._parse_obj_material_library(text("newmtl only\n")) == {"only": {}}  # the last one is always stored
    assert g._parse_obj_material_library(text("Kd 1 1 1\n")) == {None: {"Kd": (1.0, 1.0, 1.0)}}
    assert g._parse_obj_material_library(text("")) == {None: {}}
    assert g._parse_obj_material_library(text("newmtl a\nKd 1 0 0\nnewmtl a\nKd 0 1 0\n")) == {"a": {"Kd": (0, 1, 0)}}
    with pytest.raises(IndexError, match=r"a colour needs three numbers \(MTL line 2\)"):
        g._parse_obj_material_library(text("newmtl a\nKd 1 1\n"))
    with pytest.raises(ValueError, match=r"could not convert string to float: 'x' \(MTL line 2\)"):
        g._parse_obj_material_library(text("newmtl a\nNs x\n"))
    with pytest.raises(IndexError, match=r"'newmtl' needs a material name \(MTL line 1\)"):
        g._parse_obj_material_library(text("newmtl\n"))


def test_names_stay_the_text_they_are():
    name = "r\u00f6d\ud800\U0001f600"
    obj = f"v 0 0 0\nusemtl {name} more words\nf 1 1 1\n"
    assert g._parse_vertices_and_grouped_faces_from_obj(text(obj))[1] == [([[0, 0, 0]], name)]
    assert list(g._parse_obj_material_library(text(f"newmtl {name}\nd 1\n"))) == [name]


# ------------------------------------------------------------------ meshes

def test_assembly_with_a_library():
    steel = Material("steel")
    assembly = _MeshAssembly.from_obj(text(OBJ), text(MTL), steel, identifier="things")
    assert isinstance(assembly, _MeshAssembly) and assembly._identifier == "things"
    meshes = assembly.children
    assert [m._faces for m in meshes] == [faces for faces, _ in GROUPS]
    assert all(m._vertices is meshes[0]._vertices and m._vertices == VERTICES for m in meshes)
    red, blue, missing, unnamed = (m.material for m in meshes)
    assert (red.name, red.color.rgb, red.opacity) == ("mesh_material", (127, 127, 127), 1.0)
    assert (blue.name, blue.color.rgb) == ("mesh_material", (0, 0, 255))
    # a group whose material the library lacks, or without one, gets its own default material
    assert missing.name == unnamed.name == "default-material" and missing is not unnamed
    assert all(m._identifier is None for m in meshes)


@pytest.mark.parametrize("mtl, rgb, name", [
    ("newmtl red\nKd 1 0 0\n", (255, 0, 0), "mesh_material"),
    ("newmtl red\nKd 0.999 0.5 0.0019\n", (254, 127, 0), "mesh_material"),
    ("newmtl red\nKd 2 -1 nan\n", (255, 0, 0), "mesh_material"),  # kept within 0 to 255
    ("newmtl red\nKa 1 0 0\nd 0.5\n", (221, 221, 221), "default-material"),  # no diffuse colour
])
def test_diffuse_colours(mtl, rgb, name):
    obj = "v 0 0 0\nusemtl red\nf 1 1 1\n"
    (mesh,) = _MeshAssembly.from_obj(text(obj), text(mtl)).children
    assert mesh.material.color.rgb == rgb and mesh.material.name == name and mesh.material.opacity == 1.0


def test_assembly_without_a_library():
    steel = Material("steel")
    meshes = _MeshAssembly.from_obj(text(OBJ), default_material=steel).children
    assert len(meshes) == 4 and all(m.material is steel for m in meshes)
    plain = _MeshAssembly.from_obj(text(OBJ)).children
    assert plain[0].material.name == "default-material" and plain[0].material is not plain[1].material
    assert _MeshAssembly.from_obj(text("v 0 0 0\n")).children == []


def test_mesh():
    red = Material("red")
    mesh = _Mesh([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 1, 0]], [[0, 1, 2], [0, 1, 2], [1, 1, 1]], red,
                  identifier="m")
    assert mesh.material is red and mesh._identifier == "m"
    tm = mesh._to_trimesh()
    assert isinstance(tm, trimesh.Trimesh)
    # nothing merged, dropped or re-wound
    assert tm.vertices.tolist() == [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 1, 0]]
    assert tm.faces.tolist() == [[0, 1, 2], [0, 1, 2], [1, 1, 1]] and len(tm.visual.uv) == 4
    assert _Mesh([], []).material.name == "default-material"
    odd = _Mesh(np.zeros((3, 3)), ((0, 1, 2),))._to_trimesh()  # other containers reach the mesh as they are
    assert odd.faces.tolist() == [[0, 1, 2]]


def test_mesh_from_obj():
    class Part(_Mesh):
        pass

    part = Part.from_obj(text(OBJ), Material("m"), identifier="p")
    assert type(part) is Part and part._identifier == "p" and part.material.name == "m"
    assert part._vertices == VERTICES and len(part._faces) == 9
    only_vertices = _Mesh.from_obj(text("v 0 0 0\nv 1 1 1\n"))
    assert only_vertices._faces == [] and len(only_vertices._to_trimesh().vertices) == 2


def test_meshes_in_a_glb_scene():
    assembly = _MeshAssembly.from_obj(text(OBJ), text(MTL), identifier="things")
    assembly.translate((0, 0, 1))
    scene = load_scene(g._GLTF.to_gltf(assembly).getvalue_binary())
    assert len(scene.geometry) == 4
    assert scene.bounds.tolist() == [[0, 0, 1], [1, 1, 2]]


def test_mesh_cycle_is_collected():
    vertices = [[0.0, 0.0, 0.0]]
    mesh = _Mesh(vertices, [])
    vertices.append(mesh)
    ref = weakref.ref(mesh)
    del mesh, vertices
    gc.collect()
    assert ref() is None
