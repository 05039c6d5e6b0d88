"""Arcs, revolved lines and arcs, the dome and cone formulas, cones, spheres
and tori: measures, meshes and their export."""
import gc
import random
import math
import uuid
import weakref

import numpy as np
import pytest

import brivet.geometry as g
from brivet.core import Color
from brivet.geometry import (Arc, ArcRevolve, Cone, Group, Line, LineRevolve, Material, Point, Revolve, Sphere,
                             Torus, Vector, _GLTF)
from glb_reader import load_scene, read_glb

PI = math.pi


def xyz(point):
    return (point.x, point.y, point.z)


def approx_points(points):
    return [pytest.approx(xyz(p), abs=1e-12) for p in points]


# ------------------------------------------------------------------ revolved-object base


class Flat(Revolve):
    """A revolved object with a fixed profile and area."""

    surface_area = 2.0
    inner_volume = 1.0
    _trimesh_linestring = [(1.0, 0.0), (2.0, 1.0)]


def test_revolve_is_abstract_and_keeps_its_angle():
    with pytest.raises(TypeError):
        Revolve()
    assert Flat()._rotation_angle == 2 * PI and Flat(rotation_angle=None)._rotation_angle == 2 * PI
    assert Flat(rotation_angle=0)._rotation_angle == 0
    assert Flat("ignored", rotation_angle=1, extra=3)._rotation_angle == 1


@pytest.mark.parametrize("angle, vertices, faces", [
    (None, 120, 120),  # a full turn: 60 rings of the two profile points
    (PI, 122, 119),  # 61 rings, and the last face left out
    (2 * PI * (1 + 5e-10), 122, 120),  # within 1e-9 relative: no face left out (trimesh adds the last ring)
])
def test_revolve_mesh(angle, vertices, faces):
    material = Material("steel", color=Color(10, 20, 30))
    mesh = Flat(rotation_angle=angle, material=material)._to_trimesh()
    assert (len(mesh.vertices), len(mesh.faces)) == (vertices, faces)
    assert mesh.visual.material.name == "steel" and len(mesh.visual.uv) == vertices
    # swept about the global y axis: heights kept, radii |x|
    assert sorted(set(np.round(mesh.vertices[:, 1], 12))) == [0.0, 1.0]
    radii = np.hypot(mesh.vertices[:, 0], mesh.vertices[:, 2])
    assert np.allclose(radii[mesh.vertices[:, 1] == 0.0], 1.0) and np.allclose(radii[mesh.vertices[:, 1] == 1.0], 2.0)


def test_mass_and_thickness():
    with pytest.raises(ValueError, match="^Mass can not be calculated, since material does not have a density "
                                         "assigned$"):
        Flat().mass
    revolve = Flat(material=Material("steel", 7850))
    assert revolve.mass == 0.0
    revolve.thickness = 0.01
    assert revolve.mass == 157.0
    first, second = Flat(), Flat()
    assert first.material is not second.material and first.material.name == "default-material"
    assert first.material.density is None


# ------------------------------------------------------------------ revolved line


@pytest.mark.parametrize("start, end, height, area, volume", [
    ((1, 1), (3, 2), 1.0, 4 * PI * math.sqrt(5), 13 * PI / 3),
    ((3, 2), (1, 1), -1.0, 4 * PI * math.sqrt(5), NotImplementedError),  # drawn downwards: the same area
    ((2, 0), (2, 3), 3.0, 12 * PI, 12 * PI),
    ((2, 3), (2, 0), -3.0, 12 * PI, NotImplementedError),
    ((-2, 0), (-2, 3), 3.0, 12 * PI, 12 * PI),  # on the negative side: the area is not negative
    ((-1, 1), (-3, 2), 1.0, 4 * PI * math.sqrt(5), 13 * PI / 3),
    ((1, 1), (3, 1), 0.0, 8 * PI, ValueError),
    ((3, 1), (1, 1), 0.0, 8 * PI, ValueError),
    ((-3, 1), (-1, 1), 0.0, 8 * PI, ValueError),
    ((-1, 0), (2, 0), 0.0, 4 * PI, ValueError),  # across the axis: the larger disc
    ((-1, 0), (1, 2), 2.0, 2 * PI * math.sqrt(2), 2 * PI / 3),  # across the axis: two cones tip to tip
])
def test_line_revolve_measures(start, end, height, area, volume):
    revolve = LineRevolve(Line(start, end))
    assert revolve.height == height
    assert revolve.surface_area == pytest.approx(area, rel=1e-12)
    if isinstance(volume, type):
        with pytest.raises(volume):
            revolve.inner_volume
    else:
        assert revolve.inner_volume == pytest.approx(volume, rel=1e-12)


def test_line_revolve_documented_values_are_exact():
    revolve = Line((1, 1, 0), (3, 2, 0)).revolve()
    assert revolve.surface_area == (2 * PI / 0.5) * math.sqrt(1 + 1 / 0.5 ** 2) * (
        (0.5 * 2 ** 2 - 0.5 * 2) - (0.5 * 1 ** 2 - 0.5 * 1))
    assert revolve.inner_volume == (1 / 0.5 ** 2) * PI * ((1 / 3 * 2 ** 3 - 0.5 * 2 ** 2 + 0.5 ** 2 * 2)
                                                         - (1 / 3 * 1 ** 3 - 0.5 * 1 ** 2 + 0.5 ** 2 * 1))
    assert LineRevolve(Line((2, 0), (2, 3))).inner_volume == PI * 2 ** 2 * 3


def test_line_revolve_errors_and_messages():
    revolve = LineRevolve(Line((1, 1), (2, 1)))
    revolve.line.scale((0, 1, 1))  # both ends on (0, 1)
    with pytest.raises(ValueError, match=r"^Point revolve \(two equal points\) does not have a surface area$"):
        revolve.surface_area
    with pytest.raises(ValueError, match=r"^Horizontal line-revolve \(equal y\) does not have an inner volume$"):
        LineRevolve(Line((1, 1), (3, 1))).inner_volume
    with pytest.raises(NotImplementedError, match="^Inner volume of line-revolve is not defined with inner oriented "
                                                  "surface$"):
        LineRevolve(Line((1, 2), (1, 1))).inner_volume
    with pytest.raises(NotImplementedError, match=r"^Line revolve only implemented in xy plane \(z=0\)$"):
        LineRevolve(Line((1, 1, 1e-12), (2, 2, 0)))
    with pytest.raises(NotImplementedError):
        Line((0, 0, 0), (1, 0, 0)).rotate(PI / 2, (0, 1, 0)).revolve()  # moved out of the plane by its own transform


def test_line_revolve_members():
    line = Line((1, 0), (2, 1))
    first, second = LineRevolve(line, rotation_angle=1.0), line.revolve(rotation_angle=1.0, identifier="x")
    assert first._rotation_angle == second._rotation_angle == 2 * PI  # the angle is dropped
    assert first.line is line and first.geometries == (line,) and second._identifier == "x"
    assert isinstance(first.uuid, uuid.UUID) and first.uuid.version == 1 and first.uuid != second.uuid
    assert first.uuid == first.uuid and first._trimesh_linestring == [(1.0, 0.0), (2.0, 1.0)]
    area = first.surface_area
    first.translate((5, 0, 0))  # the revolve's own transformation does not count
    assert first.surface_area == area and first.height == 1.0
    line.translate((1, 0, 0))  # the line's does
    assert first.surface_area > area and first._trimesh_linestring == [(2.0, 0.0), (3.0, 1.0)]


# ------------------------------------------------------------------ arc


R2 = math.sqrt(2) / 2


@pytest.mark.parametrize("start, end, short, angle, middle", [
    ((1, 0), (0, 1), True, PI / 2, (R2, R2)),  # counter-clockwise
    ((1, 0), (0, 1), False, 3 * PI / 2, (-R2, -R2)),  # clockwise through the third quadrant
    ((0, 1), (1, 0), True, PI / 2, (R2, R2)),
    ((0, 1), (1, 0), False, 3 * PI / 2, (-R2, -R2)),
    ((1, 0), (-1, 0), True, PI, (0, -1)),  # half a turn
    ((1, 0), (-1, 0), False, PI, (0, -1)),
    ((-1, 0), (1, 0), True, PI, (0, -1)),
    ((0, 1), (0, -1), True, PI, (-1, 0)),
])
def test_arc_angles_and_discretisation(start, end, short, angle, middle):
    arc = Arc((0, 0), start, end, short)
    assert arc.angle == pytest.approx(angle) and arc.length == pytest.approx(angle) and arc.radius == 1.0
    assert arc.theta1_theta2 == (arc.theta1, arc.theta2) == (math.atan2(end[1], end[0]), math.atan2(start[1], start[0]))
    points = arc.discretize(3)
    assert [xyz(p)[:2] for p in points] == [pytest.approx(p, abs=1e-12) for p in (start, middle, end)]


def test_arc_discretisation_details():
    arc = Arc(Point(3, 0), Point(3, -1), Point(4, 0))
    assert [xyz(p)[:2] for p in arc.discretize(3)] == [pytest.approx(p, abs=1e-12)
                                                       for p in ((3, -1), (3 + R2, -R2), (4, 0))]
    long_arc = Arc(Point(3, 0), Point(3, -1), Point(4, 0), short_arc=False)
    assert [xyz(p)[:2] for p in long_arc.discretize(4)] == [pytest.approx(p, abs=1e-12)
                                                            for p in ((3, -1), (2, 0), (3, 1), (4, 0))]
    assert len(arc.discretize()) == 2 and xyz(arc.discretize()[1])[:2] == pytest.approx((4, 0))
    coincident = Arc((0, 0), (1, 0), (1, 0), False)
    assert coincident.angle == 2 * PI and Arc((0, 0), (1, 0), (1, 0)).angle == 0
    assert [xyz(p) for p in coincident.discretize(3)] == [xyz(coincident.discretize(3)[0])] * 3
    for num in (1, 0, -5):
        with pytest.raises(ValueError, match=r"^Provides at least two points \(start and end\)$"):
            arc.discretize(num)
    with pytest.raises(TypeError):
        arc.discretize(2.5)
    zero = Arc((1, 1), (1, 1), (1, 1))
    assert zero.radius == 0 and zero.length == 0 and all(math.isnan(v) for v in xyz(zero.discretize(2)[0])[:2])


def test_arc_construction_refusals():
    with pytest.raises(ValueError, match="^Only circular arcs are possible. start_point and end-point should have "
                                         "the same distance to the centre.$"):
        Arc((0, 0, 5), (1, 0), (0, 2))  # unequal radii are reported before the plane
    with pytest.raises(ValueError, match=r"^Arc can only be drawn in xy plane \(z=0\)$"):
        Arc((0, 0, 1e-12), (1, 0, 1e-12), (0, 1, 1e-12))
    with pytest.raises(ValueError, match="^Arc argument 'n_segments' should be larger than 0$"):
        Arc((0, 0), (1, 0), (0, 1), n_segments=0)
    Arc((0, 0), (1, 0), (0, math.sqrt(1.0 + 1e-10)))  # squared radii within 1e-9 relative
    with pytest.raises(ValueError, match="Only circular arcs"):
        Arc((0, 0), (1, 0), (0, math.sqrt(1.0 + 1e-8)))
    with pytest.raises(TypeError):
        Arc((0, 0, 0), (1, 0, 0), (0, 1, 0), True, 10)


def test_arc_stores_copies_and_follows_its_transformation():
    given = Point(1, 0)
    arc = Arc(Point(0, 0), given, (0, 1, 0), n_segments=1, color=Color(1, 2, 3), identifier="a")
    assert arc._orig_start_point is not given and arc.n_segments == 1 and arc.short_arc is True
    assert Arc((0, 0), (1, 0), (0, 1)).color is Arc((0, 0), (2, 0), (0, 2)).color
    angles = (arc.theta1, arc.theta2, arc.angle, arc.radius, arc.length)
    arc.translate(Vector(5, 0, 0))
    assert xyz(arc.centre_point) == (5, 0, 0) and xyz(arc.start_point) == (6, 0, 0)
    assert [xyz(p) for p in arc.geometries] == [(6, 0, 0), (5, 1, 0), (5, 0, 0)]
    assert (arc.theta1, arc.theta2, arc.angle, arc.radius, arc.length) == angles
    assert xyz(arc.discretize()[0])[:2] == pytest.approx((6, 0))
    path = arc._to_trimesh()  # the stored frame, one chord for one segment
    assert path.vertices[:, :2].tolist() == [pytest.approx([1, 0], abs=1e-12), pytest.approx([0, 1], abs=1e-12)]
    assert tuple(path.entities[0].color) == (1, 2, 3, 255)
    assert len(Arc((0, 0), (1, 0), (0, 1))._to_trimesh().vertices) == 31


# ------------------------------------------------------------------ revolved arc


@pytest.mark.parametrize("centre, start, end, angle, area, volume, height", [
    ((0, 0), (0, 1), (1, 0), None, 2 * PI, 2 * PI / 3, 1.0),  # a hemisphere
    ((0, 0), (0, 1), (1, 0), PI, PI, PI / 3, 1.0),
    ((2, 0), (2, 1), (3, 0), None, 2 * PI * (PI + 1), PI * (14 / 3 + PI), 1.0),
    ((0, 0), (1, 0), (0, 1), None, 2 * PI, "inner oriented surface", 1.0),  # running upwards
    ((5, 0), (4.5, math.sqrt(3) / 2), (5.5, math.sqrt(3) / 2), None, None, "same vertical side",
     1 - math.sqrt(3) / 2),
])
def test_arc_revolve_measures(centre, start, end, angle, area, volume, height):
    revolve = Arc(centre, start, end).revolve(rotation_angle=angle)
    if area is not None:
        assert revolve.surface_area == pytest.approx(area, rel=1e-12)
    assert revolve.height == pytest.approx(height, rel=1e-12)
    if isinstance(volume, str):
        with pytest.raises(NotImplementedError, match=volume):
            revolve.inner_volume
    else:
        assert revolve.inner_volume == pytest.approx(volume, rel=1e-12)


def test_arc_revolve_measures_follow_the_arcs_actual_sweep():
    r, R = 0.5, 2.0
    centre, bottom, outer = Point(R, 0), Point(R, -r), Point(R + r, 0)
    long_piece = Arc(centre, bottom, outer, False).revolve()
    short_piece = Arc(centre, outer, bottom).revolve()
    assert long_piece.surface_area == pytest.approx(2 * PI * r * (3 * PI * R / 2 - r), rel=1e-12)
    assert short_piece.surface_area == pytest.approx(2 * PI * r * (PI * R / 2 + r), rel=1e-12)
    assert long_piece.height == 2 * r and short_piece.height == r
    assert long_piece.surface_area + short_piece.surface_area == pytest.approx(4 * PI ** 2 * r * R)
    # a long arc over both the top and the bottom of its circle
    over_both = Arc((0, 0), (-math.cos(0.1), -math.sin(0.1)), (-math.cos(0.1), math.sin(0.1)), False)
    assert ArcRevolve(over_both).height == pytest.approx(2.0)
    with pytest.raises(NotImplementedError, match="^Inner volume of arc-revolve is not defined when using long arc$"):
        long_piece.inner_volume
    # the public formula still takes its angles as given
    assert g.surface_area_dome(0, -PI / 2, r, R) == pytest.approx(2 * PI * r * (PI * R / 2 + r))


def test_arc_revolve_members_and_profile():
    arc = Arc((0, 0), (0, 1), (1, 0))
    first, second = ArcRevolve(arc, "extra", rotation_angle=PI, extra=1), ArcRevolve(arc)
    assert first.arc is arc and first.geometries == (arc,) and first._rotation_angle == PI
    assert isinstance(first.uuid, str) and len(first.uuid) == 36 and first.uuid != second.uuid
    assert uuid.UUID(first.uuid).version == 1 and first.uuid == first.uuid
    profile = first._trimesh_linestring
    assert len(profile) == 20 and profile[0] == pytest.approx((1, 0)) and profile[-1] == pytest.approx((0, 1))
    assert all(type(x) is float and type(y) is float for x, y in profile)
    with pytest.raises(ValueError, match=r"^Point revolve \(two equal points\) does not have a surface area$"):
        Arc((0, 0), (1, 0), (1, 0)).revolve().surface_area


def test_arc_revolve_test_against_the_y_axis():
    with pytest.raises(ValueError, match="^Arc cannot be revolved when it intersects the y-axis$"):
        Arc((0, 0), (1, 1), (-1, 1)).revolve()
    assert isinstance(Arc((0, 0), (1, 1), (-1, 1), False).revolve(), ArcRevolve)
    assert isinstance(Arc((0, 0), (0, 1), (1, 0)).revolve(material=None, identifier="r"), ArcRevolve)
    with pytest.raises(ValueError, match="intersects the y-axis"):
        Arc((0, 0), (0, 1), (1, 0)).translate((-0.5, 0, 0)).revolve()
    with pytest.raises(TypeError):
        Arc((0, 0), (0, 1), (1, 0)).revolve(PI)


# ------------------------------------------------------------------ formulas


@pytest.mark.parametrize("call, expected", [
    (lambda: g.surface_area_dome(-PI / 2, PI / 2, 1, 0), 4 * PI),
    (lambda: g.surface_area_dome(PI / 2, -PI / 2, 1, 0), 4 * PI),
    (lambda: g.surface_area_dome(0, PI / 2, 2, 0), 8 * PI),
    (lambda: g.surface_area_dome(0, PI / 2, 1, 2), 2 * PI * (PI + 1)),
    (lambda: g.surface_area_dome(0, 1e-12, 1, 1), 2 * PI * 2e-12),
    (lambda: g.volume_cone(1, 3), 3.141592653589793),
    (lambda: g.volume_cone(r=2, h=-3), -4 * PI),
    (lambda: g.surface_cone_without_base(3, 4), 47.12388980384689),
])
def test_formulas(call, expected):
    assert call() == pytest.approx(expected, rel=1e-12)


def test_formulas_refuse():
    for theta1, theta2 in ((0, 0), (1.0, 1.0 + 1e-10)):
        with pytest.raises(ValueError, match="Point revolve"):
            g.surface_area_dome(theta1, theta2, 1, 1)
    with pytest.raises(TypeError):
        g.volume_cone("1", 2)
    assert g.volume_cone(1, 2) == g.volume_cone(1.0, 2.0) and g.volume_cone(1, 3) == 3.141592653589793
    with pytest.raises(OverflowError):
        g.volume_cone(1e200, 1)


# ------------------------------------------------------------------ cone


def rotation_part(revolve):
    return np.round(revolve._transformation[:3, :3], 12)


def test_cone_surfaces():
    base, lateral = Cone(1, 2)._create_cone()
    assert isinstance(base, LineRevolve) and isinstance(lateral, LineRevolve)
    assert base._trimesh_linestring == [(0.0, 0.0), (0.5, 0.0)]
    assert lateral._trimesh_linestring == [(0.5, 0.0), (0.0, 2.0)]
    tip = lateral._transformation @ [0, 2, 0, 1]
    assert tip[:3] == pytest.approx((0, 0, 2))  # the default orientation +z
    assert np.array_equal(rotation_part(base), rotation_part(Cone(1, 2, orientation=Vector(0, 0, 5))._create_cone()[0]))
    assert np.array_equal(rotation_part(Cone(1, 2, orientation=Vector(0, 1, 0))._create_cone()[0]), np.eye(3))
    down = Cone(1, 2, orientation=Vector(0, -1, 0))._create_cone()[1]
    assert (down._transformation @ [0, 2, 0, 1])[:3] == pytest.approx((0, -2, 0))
    moved = Cone(1, 2, origin=Point(1, 2, 3))._create_cone()[1]
    assert (moved._transformation @ [0, 2, 0, 1])[:3] == pytest.approx((1, 2, 5))


def test_cone_construction():
    for diameter, height, message in ((0, 1, "diameter"), (-1, -1, "diameter"), (1, 0, "height")):
        with pytest.raises(ValueError, match=f"^Cone {message} should be larger than 0$"):
            Cone(diameter, height)
    cone = Cone.from_line(1, Line((1, 1, 1), (1, 1, 3)), identifier="c")
    assert type(cone) is Cone and cone._height == 2.0 and xyz(cone._origin) == (1, 1, 1)
    assert cone._orientation == Vector(0, 0, 1) and cone._identifier == "c"
    steel = Material("steel")
    cone.material = steel
    assert all(surface.material is steel for surface in cone._create_cone())
    with pytest.raises(ValueError, match="Null vector"):
        Cone(1, 1, orientation=Vector(0, 0, 0))._to_trimesh()

    class Mine(Cone):
        pass

    assert type(Mine.from_line(1, Line((0, 0), (0, 1)))) is Mine


# ------------------------------------------------------------------ sphere


def test_sphere():
    sphere = Sphere(Point(1, 2, 3), 2)
    assert (sphere.diameter(), sphere.circumference(), sphere.surface_area(), sphere.volume()) == (
        4.0, 12.566370614359172, 50.26548245743669, 33.510321638291124)
    assert Sphere(Point(0, 0), 1).volume() == 4.1887902047863905
    assert np.array_equal(sphere._transformation[:3, 3], [1, 2, 3])
    assert np.allclose(np.linalg.norm(sphere._to_trimesh().vertices, axis=1), 2.0)
    assert (sphere.width_segments, sphere.height_segments) == (30.0, 30.0) and type(Sphere((0, 0, 0), 1, 5).width_segments) is float
    negative = Sphere(Point(0, 0), -1)
    assert negative.diameter() < 0 and negative.volume() < 0 and negative.surface_area() > 0
    sphere.centre_point = Point(9, 9, 9)  # the position was fixed at construction
    sphere.radius = 3
    assert np.array_equal(sphere._transformation[:3, 3], [1, 2, 3]) and sphere.diameter() == 6.0


# ------------------------------------------------------------------ torus


def test_torus():
    torus = Torus(0.5, 2)
    assert torus.inner_volume == 9.869604401089358 and Torus(0.5, 2, PI).inner_volume == 4.934802200544679
    assert isinstance(torus, Group) and Torus(1, 2, 3)._rotation_angle == 3
    first, second = torus._children
    assert (xyz(first.arc.start_point), xyz(first.arc.end_point), first.arc.short_arc) == ((2, -0.5, 0), (2.5, 0, 0), False)
    assert (xyz(second.arc.start_point), xyz(second.arc.end_point), second.arc.short_arc) == ((2.5, 0, 0), (2, -0.5, 0), True)
    assert first._rotation_angle == second._rotation_angle == 2 * PI
    assert first.material is second.material is torus.material
    steel = Material("steel")
    torus.material = steel
    assert torus._material is first.material is second.material is steel
    with pytest.raises(AttributeError, match="^'Torus' has no attribute 'children'$"):
        torus.children

    class Ring(Torus):
        pass

    with pytest.raises(AttributeError, match="^'Ring' has no attribute 'children'$"):
        Ring(1, 2).children
    with pytest.raises(ValueError, match="^Arc cannot be revolved when it intersects the y-axis$"):
        Torus(0.5, -0.25)
    Torus(1, 0.5)  # self-intersecting, but built


def test_a_cycle_through_a_solids_material_is_collected():
    material = Material("loop")
    torus = Torus(0.5, 2, material=material)
    material.owner = torus
    ref = weakref.ref(torus)
    del torus, material
    gc.collect()
    assert ref() is None


# ------------------------------------------------------------------ meshes and export


@pytest.mark.parametrize("make, counts", [
    (lambda: Line((1, 0), (2, 1)).revolve(), [(120, 120)]),
    (lambda: Line((1, 0), (2, 1)).revolve(rotation_angle=1.0), [(120, 120)]),  # the angle is dropped
    (lambda: Arc((2, 0), (2, 1), (3, 0)).revolve(), [(1200, 2280)]),
    (lambda: Arc((2, 0), (2, 1), (3, 0)).revolve(rotation_angle=PI), [(1220, 2279)]),
    (lambda: Cone(1, 2), [(120, 60), (120, 60)]),  # points on the axis give no faces of their own
    (lambda: Sphere(Point(0, 0), 1), [(1682, 3360)]),
    (lambda: Sphere(Point(0, 0), 1, 5, 5), [(50, 96)]),
    (lambda: Torus(0.5, 2), [(1200, 2280), (1200, 2280)]),
    (lambda: Torus(0.5, 2, PI), [(1220, 2279), (1220, 2279)]),
])
def test_vertex_and_face_counts(make, counts):
    content = make()._to_trimesh()
    meshes = list(content.geometry.values()) if hasattr(content, "geometry") else [content]
    assert [(len(m.vertices), len(m.faces)) for m in meshes] == counts


def test_one_scene_with_every_solid_exports_and_loads_back():
    solids = [Line((1, 0), (2, 1)).revolve(identifier="line"), Arc((2, 0), (2, 1), (3, 0)).revolve(identifier="arc"),
              Cone(1, 2, origin=Point(5, 0, 0), identifier="cone"), Sphere(Point(0, 5, 0), 1, identifier="sphere"),
              Torus(0.5, 2, identifier="torus").translate((0, 0, 5)), Arc((0, 0), (1, 0), (0, 1), identifier="path")]
    data = _GLTF.to_gltf(*solids).getvalue_binary()
    document, _ = read_glb(data)
    names = [node.get("name") for node in document["nodes"]]
    assert {"line", "arc", "cone", "sphere", "path"} <= set(names)
    scene = load_scene(data)
    assert len(scene.geometry) == 8  # 1 + 1 + 2 + 1 + 2 meshes and the arc's path
    bounds = scene.bounds
    assert bounds[1][2] == pytest.approx(7.5) and bounds[0][0] == pytest.approx(-3.0)


# ------------------------------------------------------------------ the formulas against their Python expressions


def py_discretize(c, s, e, num, short):
    """The documented discretisation in plain Python floats."""
    def spherical(p):
        x, y, z = p[0] - c[0], p[1] - c[1], p[2] - c[2]
        r = math.sqrt(x ** 2 + y ** 2 + z ** 2)
        return r, math.acos(z / r), math.atan2(y, x)

    r, theta, phi_s = spherical(s)
    phi_e = spherical(e)[2]
    start_phi = phi_s if phi_s > 0 else 2 * math.pi + phi_s
    end_phi = phi_e if phi_e > 0 else 2 * math.pi + phi_e
    diff = end_phi - start_phi
    if short:
        diff = diff + 2 * math.pi if diff < -math.pi else diff - 2 * math.pi if diff > math.pi else diff
    elif -math.pi < diff < 0:
        diff += 2 * math.pi
    elif 0 < diff < math.pi:
        diff -= 2 * math.pi
    d_angle = diff / (num - 1)
    points = []
    for i in range(num):
        angle = start_phi if i == 0 else end_phi if i == num - 1 else (start_phi + i * d_angle) % (2 * math.pi)
        if math.pi < angle <= 2 * math.pi:
            angle -= 2 * math.pi
        points.append((r * math.sin(theta) * math.cos(angle) + c[0], r * math.sin(theta) * math.sin(angle) + c[1],
                       r * math.cos(theta) + c[2]))
    return points


def test_numeric_cores_match_the_python_expressions_bit_for_bit():
    rng = random.Random(3)
    for _ in range(300):
        r, h, big_r = rng.uniform(0.1, 5), rng.uniform(-5, 5), rng.uniform(-5, 5)
        t1, t2, angle = rng.uniform(-PI, PI), rng.uniform(-PI, PI), rng.uniform(0, 2 * PI)
        assert g.surface_area_dome(t1, t2, r, big_r) == abs(
            2 * math.pi * r * ((big_r * t2 + r * math.sin(t2)) - (big_r * t1 + r * math.sin(t1))))
        assert g.volume_cone(r, h) == 1 / 3 * math.pi * r ** 2 * h
        assert g.surface_cone_without_base(r, h) == math.pi * r * math.sqrt(r ** 2 + h ** 2)
        assert Torus(r, big_r + 10, angle).inner_volume == angle / (2 * math.pi) * (2 * (math.pi * r) ** 2 * (big_r + 10))
        sphere = Sphere(Point(0, 0), h)
        assert (sphere.surface_area(), sphere.volume()) == (4 * math.pi * h ** 2, 4 / 3 * math.pi * h ** 3)

        # a short arc with both ends right of the centre, running downwards
        xc, yc = rng.uniform(0, 5), rng.uniform(-5, 5)
        a_start, a_end = rng.uniform(0, PI / 2), rng.uniform(-PI / 2, 0)
        start, end = (xc + r * math.cos(a_start), yc + r * math.sin(a_start)), (xc + r * math.cos(a_end), yc + r * math.sin(a_end))
        arc = Arc((xc, yc), start, end)
        revolve = arc.revolve()
        radius, (theta1, theta2) = arc.radius, arc.theta1_theta2

        def antiderivative(t):
            return (1 / 12 * radius ** 3 * (9 * math.sin(t) + math.sin(3 * t)) + radius ** 2 * xc * (t + math.sin(t) * math.cos(t))
                    + xc ** 2 * radius * math.sin(t))

        assert revolve.inner_volume == 2 * math.pi / (2 * math.pi) * abs(math.pi * (antiderivative(theta1) - antiderivative(theta2)))
        assert revolve.surface_area == 2 * math.pi / (2 * math.pi) * g.surface_area_dome(theta1, theta2, radius, xc)
        short = rng.random() < 0.5
        num = rng.randint(2, 12)
        arc = Arc((xc, yc), start, end, short)
        assert [xyz(p) for p in arc.discretize(num)] == py_discretize((xc, yc, 0.0), (*start, 0.0), (*end, 0.0), num, short)
