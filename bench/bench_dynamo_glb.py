"""Dynamo geometry to GLB: brivet.external.dynamo against the same conversion
written in plain Python (struct.unpack per value, list building, trimesh calls
with the same arguments).

Both sides export the same scene with trimesh, whose export and mesh
processing take most of the time; the difference is the unpacking and the
grouping of the triangles by colour.

Target: the kit is at least as fast as the plain-Python conversion
(speed-up >= 1.0)."""
import base64
import json
import struct

import numpy as np
import trimesh

from harness import Case, compare

from brivet.core import File
from brivet.external.dynamo import convert_geometry_to_glb


def document(n_triangles, n_colours=4):
    rng = np.random.default_rng(7)
    positions = rng.random((3 * n_triangles, 3)).astype("<f4")
    normals = np.tile(np.array([0, 0, 1], dtype="<f4"), (3 * n_triangles, 1))
    palette = [r | g << 8 | b << 16 | 255 << 24 for r, g, b in rng.integers(0, 255, (n_colours, 3)).tolist()]
    colours = np.repeat(np.array([palette[i % n_colours] for i in range(n_triangles)], dtype="<u4"), 3)
    line = rng.random((200, 3)).astype("<f4")
    entry = {"TriangleVertices": base64.b64encode(positions.tobytes()).decode(),
             "TriangleNormals": base64.b64encode(normals.tobytes()).decode(),
             "TriangleVertexColors": base64.b64encode(colours.tobytes()).decode(),
             "LineStripVertices": base64.b64encode(line.tobytes()).decode(),
             "LineStripColors": base64.b64encode(np.full(200, palette[0], dtype="<u4").tobytes()).decode(),
             "LineStripCounts": base64.b64encode(np.full(10, 20, dtype="<u4").tobytes()).decode(),
             "PointVertices": "", "PointVertexColors": ""}
    return File.from_data(json.dumps([{"Id": "n", "GeometryEntries": [entry]}]).encode())


def python_conversion(file):
    """The conversion as plain Python code."""
    def unpack_vertices(text):
        data, result, vertex = base64.b64decode(text), [], []
        for offset in range(0, len(data), 4):
            vertex.append(struct.unpack("f", data[offset:offset + 4])[0])
            if len(vertex) == 3:
                result.append(vertex)
                vertex = []
        return result

    def unpack_words(text):
        data = base64.b64decode(text)
        return [struct.unpack("I", data[o:o + 4])[0] for o in range(0, len(data), 4)]

    def unpack_colours(text):
        return [(w & 0xFF, (w & 0xFF00) >> 8, (w & 0xFF0000) >> 16, w >> 24) for w in unpack_words(text)]

    scene = trimesh.Scene()
    for item in json.loads(file.getvalue_binary()):
        for entry in item["GeometryEntries"]:
            vertices = unpack_vertices(entry["TriangleVertices"])
            if vertices:
                normals = unpack_vertices(entry["TriangleNormals"])
                colours = unpack_colours(entry["TriangleVertexColors"])
                faces = [[3 * k, 3 * k + 1, 3 * k + 2] for k in range(len(vertices) // 3)]
                face_colours = trimesh.visual.color.vertex_to_face_color(colours, np.array(faces))
                for colour in {tuple(c) for c in face_colours}:
                    group = [i for i, c in enumerate(face_colours) if tuple(c) == colour]
                    positions, group_normals, group_faces = [], [], []
                    for k, t in enumerate(group):
                        for j in range(3):
                            positions.append(vertices[3 * t + j])
                            group_normals.append(normals[3 * t + j])
                        group_faces.append([3 * k, 3 * k + 1, 3 * k + 2])
                    material = trimesh.visual.material.PBRMaterial(
                        alphaMode="BLEND" if colour[3] < 255 else "OPAQUE", doubleSided=True,
                        baseColorFactor=[c / 255.0 for c in colour])
                    visual = trimesh.visual.TextureVisuals(material=material)
                    visual.uv = np.zeros((len(positions), 2))
                    scene.add_geometry(trimesh.Trimesh(vertices=positions, faces=group_faces,
                                                       vertex_normals=group_normals, visual=visual))
            line_vertices = unpack_vertices(entry["LineStripVertices"])
            if line_vertices:
                line_colours = unpack_colours(entry["LineStripColors"])
                entities, entity_colours, index = [], [], 0
                for count in unpack_words(entry["LineStripCounts"]):
                    if count:
                        entities.append(trimesh.path.entities.Line(points=list(range(index, index + count))))
                        entity_colours.append(line_colours[index])
                        index += count
                scene.add_geometry(trimesh.path.Path3D(entities=entities, vertices=line_vertices,
                                                       colors=entity_colours))
    return trimesh.exchange.gltf.export_glb(scene)


def main():
    cases = [Case(f"{n} triangles, 4 colours, 10 line strips", "convert_geometry_to_glb(file)",
                  "python_conversion(file)", lambda n=n: {"file": document(n)})
             for n in (1_000, 20_000)]
    compare("Dynamo geometry to GLB", "the conversion in plain Python", cases,
            {"convert_geometry_to_glb": convert_geometry_to_glb, "python_conversion": python_conversion},
            number=3, repeat=3)


if __name__ == "__main__":
    main()
