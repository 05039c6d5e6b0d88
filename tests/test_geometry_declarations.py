"""The declared interface of the lines, coordinate conversions, geographic
shapes, polylines, arcs, solids, polygons, extrusions and meshes: members,
signatures, keyword-only boundaries and the argument checks made before a body
runs."""
import inspect
import math

import numpy as np
import pytest

import brivet.geometry as g
from brivet.core import Color
from typing_text import as_written_here

# Members in source order: @p property, @ps property with setter, @ap abstract property,
# @s static method, @c class method; name=value a class attribute.
MEMBERS = {
    "Line": "__init__ __getitem__ __iter__ __eq__ start_point@p end_point@p length@p direction collinear "
            "project_point distance_to_point length_vector@p unit_vector@p geometries@p horizontal@p vertical@p "
            "discretize revolve get_line_function_parameters find_overlap _check_overlap_sign_x "
            "_check_overlap_sign_y _to_trimesh",
    "Revolve": "__init__ surface_area@ap inner_volume@ap thickness@ps mass@p _trimesh_linestring@ap _to_trimesh",
    "LineRevolve": "__init__ line@p uuid@p height@p surface_area@p inner_volume@p geometries@p _trimesh_linestring@p",
    "Arc": "__init__ radius@p centre_point@p start_point@p end_point@p n_segments@p theta1_theta2@p theta1@p "
           "theta2@p short_arc@p geometries@p angle@p length@p discretize revolve _to_trimesh",
    "ArcRevolve": "__init__ arc@p uuid@p surface_area@p inner_volume@p height@p geometries@p _trimesh_linestring@p",
    "Triangle": "__init__ area centroid@p moment_of_inertia@p __repr__",
    "CartesianAxes": "__init__",
    "RDWGSConverter": "X0=155000 Y0=463000 phi0=52.1551744 lam0=5.38720621 from_rd_to_wgs@s from_wgs_to_rd@s",
    "Extrusion": "__init__ children@p profile@p material@ps line@p length@p uuid@p geometries@p transformation@p "
                 "_generate_transformation_matrix _create_visualisation_elements _to_trimesh",
    "ArcExtrusion": "__init__ children@p _construct_segments _to_trimesh",
    "CircularExtrusion": "__init__ line@p length@p diameter@p radius@p shell_thickness@p cross_sectional_area@p "
                         "_generate_transformation_matrix _to_trimesh",
    "RectangularExtrusion": "__init__ width@p height@p cross_sectional_area@p inner_volume@p",
    "SquareBeam": "__init__",
    "Polygon": "__init__ _verify _is_simple@s has_clockwise_circumference cross_sectional_area@p centroid@p "
               "moment_of_inertia@p extrude _convex_angle_when_ccw@s _on_triangle@s _in_triangle@s _get_ear "
               "_triangulate_by_earclipping _triangle_vertices_and_faces _triangles _check_duplicate_points "
               "_to_trimesh",
    "Polyline": "__init__ points@p _deserialize@c from_lines@c is_equal_to start_point@p end_point@p lines@p "
                "x_min@p x_max@p y_min@p y_max@p z_min@p z_max@p get_reversed_polyline serialize "
                "filter_duplicate_points is_monotonic_ascending_x is_monotonic_ascending_y "
                "intersections_with_polyline intersections_with_x_location point_is_on_polyline "
                "get_polyline_between find_overlaps combine_with _concatenate@s split "
                "get_lowest_or_highest_profile_x@c _find_lowest_or_highest_profile@s _to_trimesh",
    "Cone": "__init__ from_line@c _create_cone _to_trimesh",
    "Sphere": "__init__ diameter circumference surface_area volume _to_trimesh",
    "Torus": "__init__ _construct_torus children@p inner_volume@p material@ps _to_trimesh",
    "TriangleAssembly": "__init__ _get_vertices_and_faces _to_trimesh",
    "GeoPoint": "__init__ __eq__ __repr__ from_rd@c rd@p",
    "GeoPolyline": "__init__ __eq__ __repr__ points@p",
    "GeoPolygon": "__init__ __eq__ __repr__ points@p",
    "_Mesh": "__init__ from_obj@c _to_trimesh",
    "_MeshAssembly": "__init__ from_obj@c",
}

P3 = "Union[brivet.geometry.Point, Tuple[float, float, float]]"
MAT = "material: brivet.geometry.Material = None"
ID = "identifier: str = None"

CONSTRUCTORS = [
    ("Line", f"(self, start_point: {P3}, end_point: {P3}, *, color: brivet.core.Color = Color(r=0, g=0, b=0), {ID})"),
    ("Revolve", f"(self, *args: Any, rotation_angle: float = None, {MAT}, {ID}, **kwargs: Any)"),
    ("LineRevolve", f"(self, line: brivet.geometry.Line, *args: Any, {MAT}, {ID}, **kwargs: Any)"),
    ("Arc", f"(self, centre_point: {P3}, start_point: {P3}, end_point: {P3}, short_arc: bool = True, *, "
            f"n_segments: int = 30, color: brivet.core.Color = Color(r=0, g=0, b=0), {ID})"),
    ("ArcRevolve", f"(self, arc: brivet.geometry.Arc, *args: Any, rotation_angle: float = None, {MAT}, {ID}, "
                   "**kwargs: Any)"),
    ("Triangle", "(self, point1: brivet.geometry.Point, point2: brivet.geometry.Point, "
                 "point3: brivet.geometry.Point)"),
    ("CartesianAxes", "(self, origin: brivet.geometry.Point = Point(0.0, 0.0, 0.0), axis_length: float = 1.0, "
                      "axis_diameter: float = 0.05)"),
    ("Extrusion", f"(self, profile: List[brivet.geometry.Point], line: brivet.geometry.Line, "
                  f"profile_rotation: float = 0.0, *, {MAT}, {ID})"),
    ("ArcExtrusion", f"(self, profile: List[brivet.geometry.Point], arc: brivet.geometry.Arc, "
                     f"profile_rotation: float = 0.0, n_segments: int = 50, *, {MAT}, {ID})"),
    ("CircularExtrusion", f"(self, diameter: float, line: brivet.geometry.Line, *, shell_thickness: float = None, "
                          f"{MAT}, {ID})"),
    ("RectangularExtrusion", f"(self, width: float, height: float, line: brivet.geometry.Line, "
                             f"profile_rotation: float = 0.0, *, {MAT}, {ID})"),
    ("SquareBeam", f"(self, length_x: float, length_y: float, length_z: float, *, {MAT}, {ID})"),
    ("Polygon", f"(self, points: List[brivet.geometry.Point], *, surface_orientation: bool = False, {MAT}, "
                f"skip_duplicate_vertices_check: bool = False, {ID})"),
    ("Polyline", f"(self, points: List[brivet.geometry.Point], *, color: brivet.core.Color = Color(r=0, g=0, b=0), "
                 f"{ID})"),
    ("Cone", f"(self, diameter: float, height: float, *, origin: brivet.geometry.Point = None, "
             f"orientation: brivet.geometry.Vector = None, {MAT}, {ID})"),
    ("Sphere", f"(self, centre_point: brivet.geometry.Point, radius: float, width_segments: float = 30.0, "
               f"height_segments: float = 30.0, {MAT}, *, {ID})"),
    ("Torus", f"(self, radius_cross_section: float, radius_rotation_axis: float, "
              f"rotation_angle: float = 6.283185307179586, *, {MAT}, {ID})"),
    ("TriangleAssembly", f"(self, triangles: List[brivet.geometry.Triangle], *, {MAT}, "
                         f"skip_duplicate_vertices_check: bool = False, {ID})"),
    ("GeoPoint", "(self, lat: float, lon: float)"),
    ("GeoPolyline", "(self, *points: brivet.geometry.GeoPoint)"),
    ("GeoPolygon", "(self, *points: brivet.geometry.GeoPoint)"),
    ("_Mesh", f"(self, vertices: List[List[float]], faces: List[List[int]], {MAT}, *, {ID})"),
    ("_MeshAssembly", f"(self, meshes: List[brivet.geometry._Mesh], *, {ID})"),
]

FUNCTIONS = [
    ("calculate_intersection_bounded_line_with_y",
     "(line: brivet.geometry.Line, y_intersection: float) -> Optional[float]"),
    ("_between_bounds", "(x: float, x1: float, x2: float, inclusive: bool = True) -> bool"),
    ("y_between_bounds", "(y: float, y1: float, y2: float, inclusive: bool = True) -> bool"),
    ("point_is_on_bounded_line", f"(point: {P3}, line: Union[brivet.geometry.Line, Tuple[Tuple[float, float, float], "
                                 "Tuple[float, float, float]]], inclusive: bool = True) -> bool"),
    ("calculate_intersection_bounded_lines", "(bounded_line1: brivet.geometry.Line, bounded_line2: "
                                             "brivet.geometry.Line, inclusive: bool = True) -> "
                                             "Optional[brivet.geometry.Point]"),
    ("find_overlap", "(region_a: Tuple[float, float], region_b: Tuple[float, float], inclusive: bool = False) -> "
                     "Union[None, Tuple[float, float]]"),
    ("_current_next", "(lst: List[~T]) -> Iterator[Tuple[~T, ~T]]"),
    ("points_are_coplanar", f"(points: Sequence[{P3}]) -> bool"),
    ("lines_in_same_plane", "(line1: 'Line', line2: 'Line') -> bool"),
    ("cartesian_to_spherical", "(cartesian_coordinates: Tuple[float, float, float]) -> numpy.ndarray"),
    ("volume_cone", "(r: float, h: float) -> float"),
    ("surface_area_dome", "(theta1: float, theta2: float, r: float, R: float) -> float"),
    ("add_point", "(unique_points: List[brivet.geometry.Point], point: brivet.geometry.Point) -> "
                  "Tuple[List[brivet.geometry.Point], int]"),
    ("get_vertices_faces", "(triangles: List[brivet.geometry.Triangle]) -> Tuple[list, list]"),
    ("_parse_vertices_and_grouped_faces_from_obj", "(file: <class 'TextIO'>) -> Tuple[List[List[float]], "
                                                   "List[Tuple[List[List[int]], Optional[str]]]]"),
]


def describe(cls):
    out = []
    for name, value in vars(cls).items():
        if name in ("__module__", "__qualname__", "__doc__", "__dict__", "__weakref__", "__abstractmethods__",
                    "_abc_impl", "__hash__", "__slotnames__"):  # (copyreg caches __slotnames__ at a deep copy)
            continue
        if isinstance(value, property):
            out.append(f"{name}@{'ap' if value.__isabstractmethod__ else 'ps' if value.fset else 'p'}")
        elif isinstance(value, staticmethod):
            out.append(f"{name}@s")
        elif isinstance(value, classmethod):
            out.append(f"{name}@c")
        elif callable(value):
            out.append(name)
        else:
            out.append(f"{name}={value!r}")
    return " ".join(out)


@pytest.mark.parametrize("name", sorted(MEMBERS))
def test_members_in_source_order(name):
    assert describe(getattr(g, name)) == MEMBERS[name]


@pytest.mark.parametrize("name, signature", CONSTRUCTORS)
def test_constructor_signatures(name, signature):
    assert str(inspect.signature(getattr(g, name).__init__)) == signature


@pytest.mark.parametrize("name, signature", FUNCTIONS)
def test_function_signatures(name, signature):
    assert str(inspect.signature(getattr(g, name))) == as_written_here(signature)


def test_documentation_and_hashes():
    assert g.Line.__doc__ is None and "may not coincide" in g.Line.__init__.__doc__
    assert g.Triangle.__doc__ and g.SquareBeam.__doc__ and "(0, 0, 0)" in g.SquareBeam.__doc__
    for name in ("Extrusion", "ArcExtrusion", "CircularExtrusion", "RectangularExtrusion", "Polygon",
                 "TriangleAssembly", "_Mesh", "_MeshAssembly", "CartesianAxes"):
        assert getattr(g, name).__doc__ is None, name
    assert "v14.10.0" in g.Polygon.__init__.__doc__ and "v14.10.0" in g.Pattern.__init__.__doc__
    assert "300000" in g.RDWGSConverter.__doc__
    for name in ("Line", "GeoPoint", "GeoPolyline", "GeoPolygon"):
        assert getattr(g, name).__hash__ is None


def test_families():
    for name in ("Extrusion", "ArcExtrusion", "RectangularExtrusion", "SquareBeam", "CartesianAxes",
                 "_MeshAssembly", "Torus"):
        assert issubclass(getattr(g, name), g.Group), name
    for name in ("CircularExtrusion", "Polygon", "TriangleAssembly", "_Mesh", "Arc", "Cone", "Sphere", "LineRevolve",
                 "ArcRevolve", "Line", "Polyline"):
        cls = getattr(g, name)
        assert issubclass(cls, g.TransformableObject) and not issubclass(cls, g.Group), name
    assert issubclass(g.LineRevolve, g.Revolve) and issubclass(g.ArcRevolve, g.Revolve)
    assert not issubclass(g.Triangle, g.TransformableObject)


class Text(str):
    pass


IDENTIFIER_CALLS = [
    lambda v: g.Line((0, 0, 0), (1, 0, 0), identifier=v),
    lambda v: g.Polyline([], identifier=v),
    lambda v: g.Arc((0, 0, 0), (1, 0, 0), (0, 1, 0), identifier=v),
    lambda v: g.Cone(1, 2, identifier=v),
    lambda v: g.Cone.from_line(1, g.Line((0, 0, 0), (0, 0, 1)), identifier=v),
    lambda v: g.Sphere(g.Point(0, 0, 0), 1, identifier=v),
    lambda v: g.Torus(1, 2, identifier=v),
    lambda v: g.LineRevolve(g.Line((0, 0, 0), (1, 0, 0)), identifier=v),
    lambda v: g.ArcRevolve(None, identifier=v),
    lambda v: g.Polygon([g.Point(0, 0), g.Point(1, 0), g.Point(0, 1)], identifier=v),
    lambda v: g.TriangleAssembly([], identifier=v),
    lambda v: g.Extrusion([g.Point(0, 0), g.Point(0, 1), g.Point(1, 0), g.Point(0, 0)],
                          g.Line((0, 0, 0), (0, 0, 1)), identifier=v),
    lambda v: g.RectangularExtrusion(1, 2, g.Line((0, 0, 0), (0, 0, 1)), identifier=v),
    lambda v: g.SquareBeam(1, 2, 3, identifier=v),
    lambda v: g.CircularExtrusion(1, g.Line((0, 0, 0), (0, 0, 1)), identifier=v),
    lambda v: g._Mesh([], [], identifier=v),
    lambda v: g._MeshAssembly([], identifier=v),
]


@pytest.mark.parametrize("call", IDENTIFIER_CALLS)
def test_identifier_is_checked_before_the_body(call):
    with pytest.raises(TypeError, match=r"^Argument 'identifier' has incorrect type \(expected str, got int\)$"):
        call(5)
    with pytest.raises(TypeError, match=r"expected str, got Text"):
        call(Text("x"))
    try:
        call("id")  # the arguments pass
    except NotImplementedError as error:  # behaviour still to come
        assert "is not available yet" in str(error)


@pytest.mark.parametrize("call", [
    lambda: g.Line((0, 0, 0), (1, 0, 0), Color.black()),
    lambda: g.Polyline([], Color.black()),
    lambda: g.Arc((0, 0, 0), (1, 0, 0), (0, 1, 0), True, 10),
    lambda: g.Cone(1, 2, g.Point(0, 0, 0)),
    lambda: g.Sphere(None, 1, 30, 30, None, "id"),
    lambda: g.Polygon([], True),
    lambda: g.TriangleAssembly([], None),
    lambda: g.CircularExtrusion(1, None, 0.1),
    lambda: g.Extrusion([], None, 0.0, None),
    lambda: g.GeoPolyline(points=[]),
    lambda: g.Polyline.get_lowest_or_highest_profile_x(None, None),
])
def test_keyword_only_boundaries(call):
    with pytest.raises(TypeError):
        call()


@pytest.mark.parametrize("call", [
    lambda: g.x_between_bounds("1", 0, 2),
    lambda: g.calculate_intersection_extended_line_with_y(None, "y"),
    lambda: g.GeoPoint("52", 5),
    lambda: g.Cone("a", 1),
    lambda: g.Sphere(None, 1, "a"),
    lambda: g.Torus(1, "2"),
    lambda: g.SquareBeam(1, "2", 3),
    lambda: g.volume_cone("1", 2),
    lambda: g.CartesianAxes(g.Point(0, 0, 0), "long"),
    lambda: g.Polygon.extrude(None, None, profile_rotation="a"),
])
def test_float_parameters_are_converted_before_the_body(call):
    with pytest.raises(TypeError):
        call()


def test_members_are_callable_where_declared():
    assert g.x_between_bounds(1, 0, 2) is True  # converted, then the body
    assert g.RDWGSConverter.from_rd_to_wgs((155000, 463000)) == [52.1551744, 5.38720621]
    assert g.Polyline._concatenate(g.Polyline([]), g.Polyline([])).points == []  # on the class, no instance
    assert g.Polygon._is_simple([g.Point(0, 0), g.Point(1, 0), g.Point(0, 1)]) is True
    try:
        g.Line((0, 0, 0), (1, 0, 0)).revolve(material=None, colour="extra")  # further keywords are accepted
    except NotImplementedError as error:  # the revolved solid itself is still to come
        assert "is not available yet" in str(error)
    with pytest.raises(TypeError):
        g.Line.revolve(object(), None)


def test_geo_point_stores_floats_and_converter_constants():
    point = g.GeoPoint(52, 5)
    assert point.lat == 52.0 and type(point.lat) is float and point.lon == 5.0
    assert type(g.RDWGSConverter.X0) is int and g.RDWGSConverter.phi0 == 52.1551744


def test_revolve_thickness_is_converted_and_stored():
    revolve = object.__new__(g.LineRevolve)  # abstract members are all provided
    revolve.thickness = 2
    assert revolve.thickness == 2.0 and type(revolve.thickness) is float
    with pytest.raises(TypeError):
        revolve.thickness = "thick"
    assert revolve.thickness == 2.0


def test_composite_solids_hide_their_children():
    for name in ("Torus", "Extrusion", "ArcExtrusion", "RectangularExtrusion", "SquareBeam"):
        solid = object.__new__(getattr(g, name))
        with pytest.raises(AttributeError, match=f"^'{name}' has no attribute 'children'$"):
            solid.children


def test_read_only_properties():
    for cls, name in ((g.Line, "length"), (g.Line, "start_point"), (g.GeoPoint, "rd"), (g.GeoPolygon, "points"),
                      (g.Arc, "radius"), (g.Torus, "inner_volume"), (g.Extrusion, "profile"), (g.Polygon, "centroid"),
                      (g.RectangularExtrusion, "width"), (g.Polyline, "x_min")):
        assert getattr(cls, name).fset is None


def test_cartesian_to_spherical():
    assert list(g.cartesian_to_spherical((0, 0, 2))) == [2.0, 0.0, 0.0]
    r, theta, phi = g.cartesian_to_spherical(np.array([0.0, 1.0, 0.0]))
    assert (r, theta, phi) == pytest.approx((1.0, math.pi / 2, math.pi / 2))
    assert g.cartesian_to_spherical([1, 0, 0]).dtype == np.float64
    with pytest.raises(ZeroDivisionError):
        g.cartesian_to_spherical((0, 0, 0))
    with pytest.warns(RuntimeWarning):
        assert math.isnan(g.cartesian_to_spherical(np.zeros(3))[1])
