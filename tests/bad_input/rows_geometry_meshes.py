import io

from brivet import geometry as g

P = g.Point


def _profile():
    return [P(0, 0), P(0, 1), P(1, 1), P(1, 0), P(0, 0)]


def _line():
    return g.Line((0, 0, 0), (0, 0, 1))


def _with_profile(value):
    extrusion = g.Extrusion(_profile(), _line())
    extrusion._profile = value
    return extrusion


class _Lines:
    """A stream whose readlines gives `value` (or its one item)."""

    def __init__(self, value, wrap=False):
        self.value = value
        self.wrap = wrap

    def readlines(self):
        return [self.value] if self.wrap else self.value


class _Arc:
    def discretize(self, num=2):
        if not 2 <= num <= 100:
            raise ValueError("num out of range")
        return [P(i, i * i) for i in range(int(num))]


ROWS = [
    ("Extrusion(profile)", lambda v: g.Extrusion(v, _line())._to_trimesh()),
    ("Extrusion(profile item)", lambda v: g.Extrusion([P(0, 0), v, P(1, 1), P(0, 0)], _line())),
    ("Extrusion(line)", lambda v: g.Extrusion(_profile(), v)),
    ("Extrusion(profile_rotation)", lambda v: g.Extrusion(_profile(), _line(), v)),
    ("Extrusion(material)", lambda v: g.Extrusion(_profile(), _line(), material=v)._to_trimesh()),
    ("Extrusion.material", lambda v: setattr(g.Extrusion(_profile(), _line()), "material", v)),
    ("Extrusion._profile: parts", lambda v: _with_profile(v)._create_visualisation_elements()),
    ("RectangularExtrusion(width)", lambda v: g.RectangularExtrusion(v, 1, _line())._to_trimesh()),
    ("RectangularExtrusion(line)", lambda v: g.RectangularExtrusion(1, 1, v)),
    ("SquareBeam(length_z)", lambda v: g.SquareBeam(1, 1, v).inner_volume),
    ("CircularExtrusion(diameter)", lambda v: g.CircularExtrusion(v, _line())._to_trimesh()),
    ("CircularExtrusion(line)", lambda v: g.CircularExtrusion(1, v)),
    ("CircularExtrusion(shell_thickness)", lambda v: g.CircularExtrusion(1, _line(), shell_thickness=v)._to_trimesh()),
    ("CircularExtrusion(material)", lambda v: g.CircularExtrusion(1, _line(), material=v)._to_trimesh()),
    ("CartesianAxes(origin)", lambda v: g.CartesianAxes(v)),
    ("CartesianAxes(axis_length)", lambda v: g.CartesianAxes(axis_length=v)),
    ("CartesianAxes(axis_diameter)", lambda v: g._GLTF.to_gltf(g.CartesianAxes(axis_diameter=v))),
    ("ArcExtrusion(arc)", lambda v: g.ArcExtrusion(_profile(), v, n_segments=2)),
    ("ArcExtrusion(n_segments)", lambda v: g.ArcExtrusion(_profile(), _Arc(), n_segments=v)),
    ("ArcExtrusion(profile)", lambda v: g.ArcExtrusion(v, _Arc(), n_segments=2)),
    ("_Mesh(vertices)", lambda v: g._Mesh(v, [[0, 0, 0]])._to_trimesh()),
    ("_Mesh(faces)", lambda v: g._Mesh([[0.0, 0.0, 0.0]], v)._to_trimesh()),
    ("_Mesh(material)", lambda v: g._Mesh([], [], v)._to_trimesh()),
    ("_Mesh.from_obj(file)", lambda v: g._Mesh.from_obj(v)),
    ("OBJ readlines()", lambda v: g._parse_vertices_and_faces_from_obj(_Lines(v))),
    ("OBJ line", lambda v: g._parse_vertices_and_grouped_faces_from_obj(_Lines(v, wrap=True))),
    ("MTL readlines()", lambda v: g._parse_obj_material_library(_Lines(v))),
    ("MTL line", lambda v: g._parse_obj_material_library(_Lines(v, wrap=True))),
    ("_MeshAssembly(meshes)", lambda v: g._MeshAssembly(v)._to_trimesh()),
    ("_MeshAssembly.from_obj(material_library)",
     lambda v: g._MeshAssembly.from_obj(io.StringIO("v 0 0 0\nusemtl a\nf 1 1 1\n"), v)),
    ("_MeshAssembly.from_obj(default_material)",
     lambda v: g._MeshAssembly.from_obj(io.StringIO("v 0 0 0\nf 1 1 1\n"), None, v)._to_trimesh()),
]
