import math

from brivet import geometry as g


def _arc(**keywords):
    return g.Arc(g.Point(2, 0), g.Point(2, 1), g.Point(3, 0), **keywords)


def _measure(revolve):
    """Every measure and the mesh of a revolved object; the first failure ends the row."""
    return revolve.surface_area, revolve.height, revolve._trimesh_linestring, revolve._to_trimesh(), revolve.inner_volume


def _with_thickness(value):
    revolve = g.Line((1, 0), (2, 1)).revolve(material=g.Material("m", 7850))
    revolve.thickness = value
    return revolve.mass


def _torus_material(value):
    torus = g.Torus(0.5, 2)
    torus.material = value
    return torus._to_trimesh()


ROWS = [
    ("Arc(centre_point)", lambda v: g.Arc(v, (1, 0), (0, 1))),
    ("Arc(start_point)", lambda v: g.Arc((0, 0), v, (0, 1))),
    ("Arc(short_arc)", lambda v: (_arc(), g.Arc((2, 0), (2, 1), (3, 0), v).discretize(5))),
    ("Arc(n_segments) export", lambda v: _arc(n_segments=v)._to_trimesh()),
    ("Arc(color) export", lambda v: _arc(color=v)._to_trimesh()),
    ("Arc(identifier)", lambda v: _arc(identifier=v)),
    ("Arc coordinate, every measure", lambda v: (lambda arc: (arc.radius, arc.angle, arc.length, arc.theta1_theta2,
                                                               arc.discretize(4), arc._to_trimesh(), _measure(
                                                                   arc.revolve())))(g.Arc((v, 0), (v, 1), (v, -1)))),
    ("Arc.discretize(num)", lambda v: _arc().discretize(v)),
    ("Arc.revolve(rotation_angle)", lambda v: _measure(_arc().revolve(rotation_angle=v))),
    ("Arc.revolve(material)", lambda v: _arc().revolve(material=v)._to_trimesh()),
    ("ArcRevolve(arc)", lambda v: _measure(g.ArcRevolve(v))),
    ("LineRevolve(line)", lambda v: _measure(g.LineRevolve(v))),
    ("LineRevolve line coordinate", lambda v: _measure(g.LineRevolve(g.Line((v, 0), (2, v))))),
    ("Revolve.thickness", _with_thickness),
    ("Revolve.mass density", lambda v: g.Line((1, 0), (2, 1)).revolve(material=g.Material("m", v)).mass),
    ("volume_cone(r)", lambda v: g.volume_cone(v, 1)),
    ("surface_cone_without_base(h)", lambda v: g.surface_cone_without_base(1, v)),
    ("surface_area_dome(theta1)", lambda v: g.surface_area_dome(v, 1, 1, 1)),
    ("surface_area_dome(R)", lambda v: g.surface_area_dome(0, 1, 1, v)),
    ("Cone(diameter)", lambda v: g.Cone(v, 1)._to_trimesh()),
    ("Cone(height)", lambda v: g.Cone(1, v)._to_trimesh()),
    ("Cone(origin)", lambda v: g.Cone(1, 1, origin=v)._to_trimesh()),
    ("Cone(orientation)", lambda v: g.Cone(1, 1, orientation=v)._to_trimesh()),
    ("Cone(material)", lambda v: g.Cone(1, 1, material=v)._to_trimesh()),
    ("Cone.from_line(line)", lambda v: g.Cone.from_line(1, v)._to_trimesh()),
    ("Sphere(centre_point)", lambda v: g.Sphere(v, 1)._to_trimesh()),
    ("Sphere(radius)", lambda v: (lambda s: (s.volume(), s.surface_area(), s._to_trimesh()))(g.Sphere((0, 0, 0), v))),
    ("Sphere(width_segments)", lambda v: g.Sphere((0, 0, 0), 1, v)._to_trimesh()),
    ("Sphere(material)", lambda v: g.Sphere((0, 0, 0), 1, material=v)._to_trimesh()),
    ("Torus(radius_cross_section)", lambda v: g.Torus(v, 2).inner_volume),
    ("Torus(radius_rotation_axis)", lambda v: g.Torus(0.5, v)._to_trimesh()),
    ("Torus(rotation_angle)", lambda v: (lambda t: (t.inner_volume, t._to_trimesh()))(g.Torus(0.5, 2, v))),
    ("Torus(material)", lambda v: g.Torus(0.5, 2, material=v)._to_trimesh()),
    ("Torus.material", _torus_material),
    ("Torus half turn", lambda v: g.Torus(0.5, 2, math.pi, identifier=v)),
]
