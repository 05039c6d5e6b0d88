import base64
import io
import json
import struct

import brivet.external.dynamo as dynamo
from brivet.core import File
from brivet.external.dynamo import DynamoFile, convert_geometry_to_glb, get_dynamo_result
from glb_reader import read_glb
from worker_support import outcome

MODULES = [dynamo]

_GRAPH = json.dumps({"Nodes": [{"Id": "id-a", "InputValue": 1}, {"Id": "id-b"}],
                     "View": {"NodeViews": [{"Name": "Width", "Id": "id-a"}, {"Name": "Area", "Id": "id-b"}]}})
_OUTPUT = (b'<?xml version="1.0"?><Results><Node guid="0a-1b"><output0 value="1.5"/></Node>'
           b'<Node guid="ff-ff"><output0 value="last"/></Node></Results>')


def _packed(fmt, values):
    return base64.b64encode(struct.pack("<" + fmt * len(values), *values)).decode()


def _colours(*rgba):
    return _packed("I", [r | g << 8 | b << 16 | a << 24 for r, g, b, a in rgba])


_POINTS = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (2, 0, 0), (3, 0, 0), (2, 1, 0)]
_ENTRY = {"TriangleVertices": _packed("f", [c for p in _POINTS for c in p]),
          "TriangleNormals": _packed("f", [0, 0, 1] * 6),
          "TriangleVertexColors": _colours(*[(255, 0, 0, 255)] * 3, *[(0, 0, 255, 128)] * 3),
          "LineStripVertices": _packed("f", [0, 0, 0, 1, 1, 1, 2, 2, 2]),
          "LineStripColors": _colours(*[(0, 255, 0, 255)] * 3), "LineStripCounts": _packed("I", [3]),
          "PointVertices": _packed("f", [5, 5, 5]), "PointVertexColors": _colours((1, 2, 3, 4))}
_GEOMETRY = json.dumps([{"Id": "0a-1b", "GeometryEntries": [_ENTRY]}, {"Id": "z", "GeometryEntries": [_ENTRY]}])


def _graph(source):
    graph = DynamoFile(File.from_data(source))
    graph.update("Width", 7)
    return graph.get_node_id("Area"), graph.generate().getvalue_binary()


def _glb(source):
    document, binary = read_glb(convert_geometry_to_glb(File.from_data(source), ["0a1b"]).getvalue_binary())
    return document["meshes"], document["accessors"], binary


def _refusals(source):
    graph = DynamoFile(File.from_data(source))
    broken = json.dumps([{"GeometryEntries": [{**_ENTRY, "PointVertices": _packed("f", [1])[:-4] + "AAA="}]}])
    return (outcome(graph.get_node_id, "Height"), outcome(graph.update, "Height", 1),
            outcome(get_dynamo_result, io.BytesIO(_OUTPUT), "abc"), outcome(get_dynamo_result, io.BytesIO(b"<a"), "a"),
            outcome(convert_geometry_to_glb, File.from_data(broken)),
            outcome(convert_geometry_to_glb, File.from_data(b'[{"GeometryEntries": [1]}]')))


OPERATIONS = [
    ("graph file", lambda: _GRAPH, _graph),
    ("output XML result", lambda: _OUTPUT,
     lambda data: [get_dynamo_result(io.BytesIO(data), i) for i in ("0a1b", "ffff")]),
    ("geometry to GLB", lambda: _GEOMETRY, _glb),
    ("refusals", lambda: _GRAPH, _refusals),
]
