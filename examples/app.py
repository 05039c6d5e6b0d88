"""An example app run end to end outside the platform.

It stops a job with a UserError that marks two fields of its input form as
invalid, and prints the user-error JSON that the platform's editor receives.
Then it models a small steel frame (a slab on a grid of columns), exports it
as the glTF binary file of a geometry view, writes the file to a temporary
folder and prints its path, size and node names.
"""
import json
import os
import struct
import tempfile

import trimesh

from brivet.core import Color
from brivet.errors import InputViolation, UserError
from brivet.geometry import BidirectionalPattern, Group, Material, TransformableObject, _GLTF


def check_geometry(params):
    violations = []
    if params["width"] <= 0:
        violations.append(InputViolation("Width must be positive", ["geometry.dimensions.width"]))
    if params["height"] > 2 * params["width"]:
        violations.append(InputViolation("The beam is too slender",
                                         ["geometry.dimensions.width", "geometry.dimensions.height"]))
    if violations:
        raise UserError("The geometry is not valid", input_violations=violations)


class Block(TransformableObject):
    """A box-shaped solid centred on its own origin, the way an app adds a shape of its own."""

    def __init__(self, size, material, *, identifier=None):
        super().__init__(identifier=identifier)
        self.size = size
        self.material = material

    def _to_trimesh(self):
        mesh = trimesh.creation.box(self.size)
        mesh.visual = self.material._to_trimesh(len(mesh.vertices))
        return mesh


def build_frame(bays_x=3, bays_y=2, spacing_x=2.5, spacing_y=3.0, height=3.0):
    concrete = Material("concrete", density=2400, color=Color(190, 190, 185))
    steel = Material("steel", density=7850, metalness=0.9, roughness=0.35, color=Color(70, 90, 120))
    column = Block((0.3, 0.3, height), steel, identifier="column").translate((0, 0, height / 2))
    columns = BidirectionalPattern(column, [1, 0, 0], [0, 1, 0], bays_x, bays_y, spacing_x, spacing_y)
    slab_size = (spacing_x * (bays_x - 1) + 1.0, spacing_y * (bays_y - 1) + 1.0, 0.25)
    slab = Block(slab_size, concrete, identifier="slab").translate(
        (spacing_x * (bays_x - 1) / 2, spacing_y * (bays_y - 1) / 2, height + 0.125))
    return Group([columns, slab], identifier="frame")


def glb_nodes(data):
    json_length = struct.unpack_from("<I", data, 12)[0]
    return json.loads(data[20:20 + json_length])["nodes"]


def main():
    try:
        check_geometry({"width": -1.0, "height": 3.0})
    except UserError as error:
        print("user error:", error)
        print(json.dumps(error._serialize(), indent=2, sort_keys=True))

    data = _GLTF.to_gltf(build_frame()).getvalue_binary()
    path = os.path.join(tempfile.mkdtemp(prefix="brivet-example-"), "frame.glb")
    with open(path, "wb") as stream:
        stream.write(data)
    nodes = glb_nodes(data)
    print(f"geometry view: {path} ({len(data)} bytes, {len(nodes)} nodes)")
    print("named nodes:", ", ".join(node["name"] for node in nodes if "name" in node))


if __name__ == "__main__":
    main()
