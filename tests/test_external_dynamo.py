"""Dynamo graph files, output XML results and geometry converted to GLB."""
import base64
import io
import json
import logging
import struct
import types
import xml.etree.ElementTree as ET

import numpy as np
import pytest

from brivet.core import File
from brivet.external import dynamo
from brivet.external.dynamo import DynamoFile, convert_geometry_to_glb, get_dynamo_result
from glb_reader import read_glb
from worker_support import assert_raised_as_rebound

GRAPH = {
    "Uuid": "u-1",
    "Nodes": [{"Id": "id-a", "InputValue": 1, "Extra": [1.5]}, {"Id": "id-b"}, {"Id": "id-c", "InputValue": "x"}],
    "View": {"NodeViews": [{"Name": "Width", "Id": "id-a"}, {"Name": "Area", "Id": "id-b"},
                           {"Name": "Area", "Id": "id-c"}, {"Name": "Caf\u00e9 \U0001d11e", "Id": "id-c"},
                           {"Name": None, "Id": None}, {"Name": "Ghost", "Id": "id-z"}, {"Name": 5, "Id": "id-5"}]},
}


def graph_file(data=GRAPH, encoding="utf-8"):
    return File.from_data(json.dumps(data).encode(encoding))


@pytest.mark.parametrize("encoding", ["utf-8", "utf-8-sig", "utf-16"])
def test_graph_file_in_any_unicode_encoding(encoding):
    assert DynamoFile(graph_file(encoding=encoding))._data == GRAPH


def test_node_ids_and_updates():
    dynamo = DynamoFile(graph_file())
    assert dynamo.get_node_id("Area") == "id-b"  # the first of two node views with that name
    assert dynamo.get_node_id(None) is None
    dynamo.update("Area", [1, 2])
    dynamo.update("Width", 5)
    dynamo.update("Width", "5")
    nodes = dynamo._data["Nodes"]
    assert nodes[0]["InputValue"] == "5" and list(nodes[0]) == ["Id", "InputValue", "Extra"]
    assert nodes[1] == {"Id": "id-b", "InputValue": [1, 2]} and nodes[2]["InputValue"] == "x"

    generated = dynamo.generate()
    assert isinstance(generated, File) and generated is not dynamo.generate()
    assert generated.getvalue_binary() == json.dumps(dynamo._data, indent=2).encode("ascii")
    assert b"\\u00e9 \\ud834\\udd1e" in generated.getvalue_binary()


@pytest.mark.parametrize("call, error, text", [
    (lambda d: d.get_node_id("area"), ValueError, "Could not find Node with name 'area'"),
    (lambda d: d.get_node_id("Area "), ValueError, "Could not find Node with name 'Area '"),
    (lambda d: d.update("Ghost", 1), ValueError, "Could not find Node with name 'Ghost'"),
    (lambda d: d.get_node_id(b"Area"), TypeError, "Argument 'name' has incorrect type (expected str, got bytes)"),
    (lambda d: d.update(5, 1), TypeError, "Argument 'name' has incorrect type (expected str, got int)"),
])
def test_graph_errors(call, error, text):
    dynamo = DynamoFile(graph_file())
    with pytest.raises(error) as raised:
        call(dynamo)
    assert str(raised.value) == text


def test_graph_shape_errors():
    with pytest.raises(TypeError, match="^Expected unicode, got int$"):
        DynamoFile(graph_file({"View": {"NodeViews": [{"Name": "a", "Id": 3}]}})).get_node_id("a")
    with pytest.raises(KeyError, match="NodeViews"):
        DynamoFile(graph_file({"View": {}})).get_node_id("a")
    with pytest.raises(KeyError, match="Nodes"):
        DynamoFile(graph_file({"View": {"NodeViews": [{"Name": "a", "Id": "i"}]}})).update("a", 1)
    with pytest.raises(ValueError):
        DynamoFile(File.from_data(b"{not json"))
    with pytest.raises(AttributeError):
        DynamoFile(io.BytesIO(b"{}"))
    dynamo = DynamoFile(graph_file())
    dynamo.update("Width", {1, 2})
    with pytest.raises(TypeError, match="not JSON serializable"):
        dynamo.generate()


# --- output XML ---------------------------------------------------------------------------------

OUTPUT = (b'<?xml version="1.0" encoding="utf-8"?>\n<Results>'
          b'<Node guid="0a1b2c3d-0000-1111-2222-333344445555"><output0 value="42.5"/><output1 value="x"/></Node>'
          b'<Node guid="ffff"><output0 value="first"/></Node>'
          b'<Node guid="ffff"><output0 value="second"/></Node>'
          b'<Node guid="ab"><output0 value="a &amp; b &#233;"/></Node>'
          b'<Node guid="e"><output0 value=""/></Node>'
          b'<Node guid="nv"><output0/></Node>'
          b'<Node guid="no-output"><other value="1"/></Node>'
          b'</Results>')


@pytest.mark.parametrize("id_, value", [
    ("0a1b2c3d0000111122223333444455555", None),
    ("0a1b2c3d00001111222233334444555", None),
    ("0a1b2c3d000011112222333344445555", "42.5"),
    ("0A1B2C3D000011112222333344445555", None),
    ("0a1b2c3d-0000-1111-2222-333344445555", None),
    ("ffff", "first"),
    ("ab", "a & b \u00e9"),
    ("e", ""),
    ("nv", None),
    (None, None),
])
def test_results_by_node_id(id_, value):
    stream = io.BytesIO(OUTPUT)
    stream.seek(20)
    if value is None:
        with pytest.raises(ValueError) as raised:
            get_dynamo_result(stream, id_=id_)
        assert str(raised.value) == f"Could not find output Node with id '{id_}'"
        assert stream.tell() != 20
    else:
        assert get_dynamo_result(stream, id_=id_) == value
        assert stream.tell() == 20 and not stream.closed


def test_the_first_reported_element_is_searched_too():
    # The matching node's output ends first in the document, and a second output follows it.
    document = b'<Node guid="a-b"><output0 value="v"/><output1 value="w"/></Node>'
    assert get_dynamo_result(io.BytesIO(document), "ab") == "v"


def test_a_node_without_children_is_compared():
    with pytest.raises(AttributeError):  # it matches, and has no output0
        get_dynamo_result(io.BytesIO(b'<Root><Node guid="x"/></Root>'), "x")


def test_result_reading_stops_at_the_match():
    assert get_dynamo_result(io.BytesIO(b'<R><Node guid="a"><output0 value="1"/></Node><broken'), "a") == "1"
    with pytest.raises(ET.ParseError):
        get_dynamo_result(io.BytesIO(b'<R><broken<Node guid="a"><output0 value="1"/></Node></R>'), "a")
    with pytest.raises(ET.ParseError):
        get_dynamo_result(io.BytesIO(b""), "a")
    with pytest.raises(AttributeError):
        get_dynamo_result(io.BytesIO(b'<R><Node><output0 value="1"/></Node></R>'), "a")
    with pytest.raises(ValueError):
        get_dynamo_result(io.BytesIO(b"<Other/>"), "a")
    with pytest.raises(TypeError, match="Argument 'id_' has incorrect type"):
        get_dynamo_result(io.BytesIO(OUTPUT), 5)


def test_output_xml_does_not_resolve_external_entities(platform):
    for declaration in (f'<!DOCTYPE R SYSTEM "{platform.url}/dtd">',
                        f'<!DOCTYPE R [<!ENTITY ext SYSTEM "{platform.url}/secret">]>'):
        document = f'<?xml version="1.0"?>{declaration}<R><Node guid="a"><output0 value="v"/>&ext;</Node></R>'
        with pytest.raises(ET.ParseError, match="undefined entity"):
            get_dynamo_result(io.BytesIO(document.encode()), "a")
    assert platform.requests == []


# --- geometry to GLB -----------------------------------------------------------------------------

def packed(fmt, values):
    return base64.b64encode(struct.pack("<" + fmt * len(values), *values)).decode()


def vertices(*points):
    return packed("f", [c for p in points for c in p])


def colours(*rgba):
    return packed("I", [r | g << 8 | b << 16 | a << 24 for r, g, b, a in rgba])


def counts(*values):
    return packed("I", values)


EMPTY_ENTRY = {"TriangleVertices": "", "LineStripVertices": "", "PointVertices": ""}
RED, BLUE, GREEN = (255, 0, 0, 255), (0, 0, 255, 128), (0, 255, 0, 255)
TRIANGLES = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (2, 0, 0), (3, 0, 0), (2, 1, 0), (4, 0, 0), (5, 0, 0), (4, 1, 0)]


def triangle_entry(colour_of_triangle=(RED, BLUE, RED)):
    return {**EMPTY_ENTRY, "TriangleVertices": vertices(*TRIANGLES),
            "TriangleNormals": vertices(*[(0, 0, 1)] * 9),
            "TriangleVertexColors": colours(*[c for c in colour_of_triangle for _ in range(3)])}


def glb_of(document, filter=None):
    result = convert_geometry_to_glb(File.from_data(json.dumps(document).encode()), filter)
    assert isinstance(result, File)
    return read_glb(result.getvalue_binary())[0]


def primitives(gltf):
    return [(p["mode"], gltf["materials"][p["material"]] if "material" in p else None, p)
            for mesh in gltf.get("meshes", []) for p in mesh["primitives"]]


def test_triangles_are_grouped_by_colour_with_their_materials():
    gltf = glb_of([{"Id": "n", "GeometryEntries": [triangle_entry()]}])
    prims = primitives(gltf)
    assert [mode for mode, _, _ in prims] == [4, 4]
    (_, red, red_prim), (_, blue, blue_prim) = prims
    assert red["pbrMetallicRoughness"]["baseColorFactor"] == [1.0, 0.0, 0.0, 1.0]
    assert red["alphaMode"] == "OPAQUE" and red["doubleSided"] is True
    assert "metallicFactor" not in red["pbrMetallicRoughness"]
    assert blue["pbrMetallicRoughness"]["baseColorFactor"] == pytest.approx([0, 0, 1.0, 128 / 255])
    assert blue["alphaMode"] == "BLEND"
    accessors = gltf["accessors"]
    assert accessors[red_prim["indices"]]["count"] == 6 and accessors[blue_prim["indices"]]["count"] == 3
    assert {"NORMAL", "TEXCOORD_0", "POSITION"} <= set(red_prim["attributes"])
    red_positions = accessors[red_prim["attributes"]["POSITION"]]
    assert red_positions["min"] == [0, 0, 0] and red_positions["max"] == [5, 1, 0]  # triangles 0 and 2


def test_line_strips_and_points_follow_the_meshes():
    entry = {**triangle_entry((GREEN, GREEN, GREEN)),
             "LineStripVertices": vertices((0, 0, 0), (1, 0, 0), (2, 0, 0), (3, 0, 0), (4, 0, 0)),
             "LineStripColors": colours(RED, RED, BLUE, BLUE, BLUE),
             "LineStripCounts": counts(2, 0, 3),
             "PointVertices": vertices((9, 9, 9), (8, 8, 8)),
             "PointVertexColors": colours(RED, GREEN, BLUE)}  # a longer colour list converts
    gltf = glb_of([{"GeometryEntries": [entry]}])
    modes = [mode for mode, _, _ in primitives(gltf)]
    assert modes == [4, 1, 0]
    _, _, lines = primitives(gltf)[1]
    assert gltf["accessors"][lines["attributes"]["POSITION"]]["count"] == 6  # two segments of 2-3-4 and one of 0-1
    _, _, points = primitives(gltf)[2]
    assert gltf["accessors"][points["attributes"]["POSITION"]]["count"] == 2
    assert gltf["accessors"][points["attributes"]["COLOR_0"]]["count"] == 2


def test_counts_below_the_vertex_count_convert():
    entry = {**EMPTY_ENTRY, "LineStripVertices": vertices((0, 0, 0), (1, 0, 0), (2, 0, 0)),
             "LineStripColors": colours(RED, RED, RED), "LineStripCounts": counts(2)}
    assert [mode for mode, _, _ in primitives(glb_of([{"GeometryEntries": [entry]}]))] == [1]


@pytest.mark.parametrize("filter, kept", [
    (None, 3), ([], 3), (["0a1b"], 2), (["0a-1b"], 0), (["0A1B"], 0), (["0a1b", "zz"], 3),
])
def test_filter_by_node_id(filter, kept):
    items = [{"Id": "0a1b", "GeometryEntries": [triangle_entry((RED,) * 3)]},
             {"Id": "0a-1b", "GeometryEntries": [triangle_entry((RED,) * 3)]},
             {"Id": "z-z", "GeometryEntries": [triangle_entry((RED,) * 3)]}]
    assert len(primitives(glb_of(items, filter))) == kept


def test_items_without_id_convert_when_nothing_is_filtered():
    assert len(primitives(glb_of([{"GeometryEntries": [triangle_entry((RED,) * 3)]}], []))) == 1
    with pytest.raises(KeyError, match="Id"):
        glb_of([{"GeometryEntries": []}], ["a"])


@pytest.mark.parametrize("document", [[], [{"GeometryEntries": [EMPTY_ENTRY]}],
                                      [{"GeometryEntries": [{**EMPTY_ENTRY, "TriangleVertices": vertices((1, 2, 3)),
                                                             "TriangleNormals": vertices((0, 0, 1)),
                                                             "TriangleVertexColors": colours(RED)}]}],
                                      [{"GeometryEntries": [{**EMPTY_ENTRY, "PointVertices": packed("f", [1, 2])}]}]])
def test_documents_without_geometry_give_an_empty_scene(document):
    assert primitives(glb_of(document)) == []


def entry_with(**members):
    return [{"GeometryEntries": [{**EMPTY_ENTRY, **members}]}]


@pytest.mark.parametrize("document, error, text", [
    ({"a": 1}, TypeError, "Expected list, got dict"),
    (None, TypeError, "'NoneType' object is not iterable"),
    ([{"GeometryEntries": [[1]]}], TypeError, "Expected dict, got list"),
    ([{"GeometryEntries": [None]}], TypeError, "'NoneType' object is not subscriptable"),
    ([{}], KeyError, "GeometryEntries"),
    ([{"GeometryEntries": [{"TriangleVertices": ""}]}], KeyError, "LineStripVertices"),
    (entry_with(TriangleVertices=5), TypeError, "Expected unicode, got int"),
    (entry_with(PointVertices=base64.b64encode(b"\0" * 13).decode()), struct.error, "unpack requires a buffer"),
    (entry_with(PointVertices="QUJD"), struct.error, None),  # 3 bytes: not a packed array
    (entry_with(TriangleVertices=vertices(*TRIANGLES[:3]), TriangleNormals=vertices((0, 0, 1)),
                TriangleVertexColors=colours(RED, RED, RED)), IndexError, None),
    (entry_with(TriangleVertices=vertices(*TRIANGLES[:3]), TriangleNormals=vertices(*[(0, 0, 1)] * 3),
                TriangleVertexColors=colours(RED)), IndexError, None),
    (entry_with(LineStripVertices=vertices((0, 0, 0), (1, 0, 0)), LineStripColors=colours(RED, RED),
                LineStripCounts=counts(2, 1)), ValueError, "A line strip of 1 vertices from vertex 2 runs past the 2"),
    (entry_with(LineStripVertices=vertices((0, 0, 0), (1, 0, 0)), LineStripColors=colours(RED, RED),
                LineStripCounts=counts(2 ** 32 - 1)), ValueError, "runs past"),
    (entry_with(LineStripVertices=vertices((0, 0, 0), (1, 0, 0)), LineStripColors=colours(RED),
                LineStripCounts=counts(1, 1)), IndexError, None),
    (entry_with(PointVertices=vertices((0, 0, 0), (1, 1, 1)), PointVertexColors=colours(RED)), ValueError,
     "Fewer point colours (1) than points (2)"),
])
def test_conversion_errors(document, error, text):
    with pytest.raises(error) as raised:
        glb_of(document)
    if text is not None:
        assert text in str(raised.value)


@pytest.mark.parametrize("before", [False, True])
def test_trimesh_logger_is_restored_in_every_case(before):
    logger = logging.getLogger("trimesh")
    logger.disabled = before
    try:
        glb_of([])
        assert logger.disabled is before
        with pytest.raises(TypeError):
            glb_of({"a": 1})
        assert logger.disabled is before
    finally:
        logger.disabled = False


def test_filter_that_cannot_be_a_set():
    with pytest.raises(TypeError):
        convert_geometry_to_glb(File.from_data(b"[]"), 5)
    with pytest.raises(TypeError):
        convert_geometry_to_glb(File.from_data(b"[]"), [[1]])


def test_large_meshes_convert_whole():
    n = 3000
    rng = np.random.default_rng(1)
    points = rng.random((3 * n, 3)).astype(np.float32)
    entry = {**EMPTY_ENTRY, "TriangleVertices": base64.b64encode(points.tobytes()).decode(),
             "TriangleNormals": base64.b64encode(np.tile([0, 0, 1], (3 * n, 1)).astype(np.float32).tobytes()).decode(),
             "TriangleVertexColors": colours(*[RED] * (3 * n))}
    gltf = glb_of([{"GeometryEntries": [entry]}])
    [(_, _, prim)] = primitives(gltf)
    assert gltf["accessors"][prim["indices"]]["count"] == 3 * n
    position = gltf["accessors"][prim["attributes"]["POSITION"]]
    assert position["min"] == pytest.approx(points.min(axis=0).tolist())


def test_packed_members_are_read_only_from_bytes_like_data(monkeypatch):
    points = entry_with(PointVertices=vertices((1, 2, 3)), PointVertexColors=colours(RED))
    decoder = types.SimpleNamespace(b64decode=lambda text: bytearray(base64.b64decode(text)))
    monkeypatch.setattr(dynamo, "base64", decoder)
    [(mode, _, _)] = primitives(glb_of(points))
    assert mode == 0
    for made, name in [(str, "str"), (lambda data: memoryview(data).tolist(), "list")]:
        decoder.b64decode = lambda text, made=made: made(base64.b64decode(text))
        with pytest.raises(TypeError, match=f"^a bytes-like object is required, not '{name}'$"):
            glb_of(points)


def test_a_rebound_struct_error_is_looked_up_when_raised(monkeypatch):
    rebound = types.SimpleNamespace(error=struct.error)
    monkeypatch.setattr(dynamo, "struct", rebound)
    assert_raised_as_rebound(monkeypatch, rebound, "error", lambda: glb_of(entry_with(PointVertices="QUJD")),
                             "unpack requires a buffer of 4 bytes")


class ChangingName(str):
    """A node name whose comparison first runs `change` (once)."""

    change = None

    def __eq__(self, other):
        change, type(self).change = type(self).change, None
        if change:
            change()
        return str.__eq__(self, other)

    __hash__ = str.__hash__


@pytest.mark.parametrize("change, found", [
    (lambda views: views.clear(), None),
    (lambda views: views.append({"Name": "Late", "Id": "id-late"}), "id-late"),
    (lambda views: views.__setitem__(slice(None), [{"Name": "Late", "Id": "id-1"}] * 2), "id-1"),
])
def test_node_views_changed_while_their_names_are_compared(change, found):
    # The views are searched as a for loop searches them, over the list as it is at each step.
    dynamo = DynamoFile(graph_file())
    views = dynamo._data["View"]["NodeViews"]
    views[0]["Name"] = ChangingName("Width")
    ChangingName.change = lambda: change(views)
    if found is None:
        with pytest.raises(ValueError, match="Could not find Node with name 'Late'"):
            dynamo.get_node_id("Late")
    else:
        assert dynamo.get_node_id("Late") == found
