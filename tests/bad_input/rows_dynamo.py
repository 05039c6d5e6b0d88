import io
import json

from brivet.core import File
from brivet.external.dynamo import DynamoFile, convert_geometry_to_glb, get_dynamo_result
from worker_support import replaced


_GRAPH = File.from_data(json.dumps({"Nodes": [{"Id": "i"}], "View": {"NodeViews": [{"Name": "n", "Id": "i"}]}}))
_OUTPUT = b'<R><Node guid="a-b"><output0 value="1"/></Node></R>'


class _Positioned(io.BytesIO):
    """A stream whose position reads return the value."""

    def __init__(self, data, value):
        super().__init__(data)
        self.value = value

    def tell(self):
        return self.value


def _geometry(document):
    return File.from_data(json.dumps(document, default=repr))


def _entry(**members):
    entry = {"TriangleVertices": "", "LineStripVertices": "", "PointVertices": ""}
    entry.update(members)
    return [{"Id": "a", "GeometryEntries": [entry]}]


ROWS = [
    ("DynamoFile(file)", lambda v: DynamoFile(v)),
    ("DynamoFile.get_node_id(name)", lambda v: DynamoFile(_GRAPH).get_node_id(v)),
    ("DynamoFile.update(name)", lambda v: DynamoFile(_GRAPH).update(v, 1)),
    ("DynamoFile.update(value)", lambda v: (lambda d: (d.update("n", v), d.generate()))(DynamoFile(_GRAPH))),
    ("DynamoFile document", lambda v: DynamoFile(_geometry(v)).update("n", 1)),
    ("get_dynamo_result(file)", lambda v: get_dynamo_result(v, "ab")),
    ("get_dynamo_result(id_)", lambda v: get_dynamo_result(io.BytesIO(_OUTPUT), v)),
    ("convert_geometry_to_glb(file)", lambda v: convert_geometry_to_glb(v)),
    ("convert_geometry_to_glb(filter)", lambda v: convert_geometry_to_glb(_geometry(_entry()), v)),
    ("convert_geometry_to_glb document", lambda v: convert_geometry_to_glb(_geometry(v))),
    ("convert_geometry_to_glb entry", lambda v: convert_geometry_to_glb(_geometry([{"GeometryEntries": [v]}]))),
    ("convert_geometry_to_glb member", lambda v: convert_geometry_to_glb(_geometry(_entry(TriangleVertices=v)))),
    ("convert_geometry_to_glb counts",
     lambda v: convert_geometry_to_glb(_geometry(_entry(LineStripVertices="AACAPwAAgD8AAIA/", LineStripColors="/////w==",
                                                        LineStripCounts=v)))),
    ("DynamoFile._data", lambda v: (lambda d: replaced(d, "_data", v, lambda: (
        d.get_node_id("n"), d.update("n", 1), d.generate())))(DynamoFile(_GRAPH))),
    ("DynamoFile._data nodes",
     lambda v: (lambda d: (d._data.update(Nodes=v), d.update("n", 1)))(DynamoFile(_GRAPH))),
    ("DynamoFile._data views",
     lambda v: (lambda d: (d._data["View"].update(NodeViews=v), d.get_node_id("n")))(DynamoFile(_GRAPH))),
    ("get_dynamo_result stream position", lambda v: get_dynamo_result(_Positioned(_OUTPUT, v), "ab")),
]
