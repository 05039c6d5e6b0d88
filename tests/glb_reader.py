"""Reads a glTF 2.0 binary (GLB) file back for the tests: header, JSON chunk and
binary chunk, checked against the layout the format prescribes."""
import io
import json
import re
import struct

import trimesh


def read_glb(data: bytes):
    """Returns (document, binary buffer) of a GLB file."""
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    assert magic == b"glTF" and version == 2 and length == len(data)
    json_length, json_type = struct.unpack_from("<I4s", data, 12)
    assert json_type == b"JSON" and json_length % 4 == 0
    document = json.loads(data[20:20 + json_length])
    offset = 20 + json_length
    binary = b""
    if offset < len(data):
        binary_length, binary_type = struct.unpack_from("<I4s", data, offset)
        assert binary_type == b"BIN\x00"
        binary = data[offset + 8:offset + 8 + binary_length]
        assert sum(buffer["byteLength"] for buffer in document.get("buffers", [])) <= len(binary)
    return document, binary


def load_scene(data: bytes) -> trimesh.Scene:
    return trimesh.load(io.BytesIO(data), file_type="glb")


def root_node(document):
    roots = document["scenes"][document["scene"]]["nodes"]
    assert len(roots) == 1
    return document["nodes"][roots[0]]


def children(document, node):
    return [document["nodes"][i] for i in node.get("children", [])]


def normalised(data: bytes):
    """The file's JSON text with its geometry names (fresh uuid values) replaced
    by their order of appearance, and its binary part."""
    length = struct.unpack_from("<I", data, 12)[0]
    text = data[20:20 + length].decode()
    for i, name in enumerate(dict.fromkeys(re.findall(r'"name":"([0-9a-f]{32})"', text))):
        text = text.replace(name, f"mesh-{i}")
    return text, data[20 + length:]
