import numpy as np

from brivet import geometry as g

_P, _Q = g.Point(0, 0, 0), g.Point(1, 2, 0)
_V = g.Vector(1, 2, 3)


def _line(**kwargs):
    return g.Line(_P, _Q, **kwargs)


def _line_with_transformation(value):
    line = _line()
    line._transformation = value
    return line.length


def _vector_with_components(value):
    v = g.Vector(1, 2, 3)
    v.y = value
    return v + v, v - v, v * 2, v.dot(v), v.cross(v), v == v, repr(v), list(v), v.magnitude, v.normalize()


def _point_with_coordinates(value):
    p = g.Point(1, 2, 3)
    p._y = value
    return p == p, repr(p), list(p), p.coordinates, p.copy(), p.vector_to((0, 0, 0))


def _geo_shape_with_points(value):
    shape = g.GeoPolygon(g.GeoPoint(52, 5), g.GeoPoint(52, 6), g.GeoPoint(53, 5))
    shape._points = value
    return shape == shape, repr(shape), shape.points


def _group_export(value):
    return g._GLTF.to_gltf(g.Group([value]))


ROWS = [
    # Values: constructors, operators with a hostile operand, components replaced afterwards.
    ("Vector(x)", lambda v: g.Vector(v, 0)),
    ("Vector(z)", lambda v: g.Vector(0, 0, v)),
    ("Vector + other", lambda v: _V + v),
    ("Vector - other", lambda v: _V - v),
    ("Vector * factor", lambda v: _V * v),
    ("factor * Vector", lambda v: v * _V),
    ("Vector.dot(other)", lambda v: _V.dot(v)),
    ("Vector.cross(other)", lambda v: _V.cross(v)),
    ("Vector == other", lambda v: _V == v),
    ("Vector[index]", lambda v: _V[v]),
    ("Vector with a hostile component", _vector_with_components),
    ("Point(x)", lambda v: g.Point(v, 0)),
    ("Point == other", lambda v: _P == v),
    ("Point[index]", lambda v: _P[v]),
    ("Point.vector_to(point)", lambda v: _P.vector_to(v)),
    ("Point.get_local_coordinates(origin)", lambda v: _P.get_local_coordinates(v)),
    ("Point.get_local_coordinates(spherical)", lambda v: _Q.get_local_coordinates(_P, spherical=v)),
    ("Point with a hostile coordinate", _point_with_coordinates),
    # Lines and the functions on them.
    ("Line(start_point)", lambda v: g.Line(v, _Q)),
    ("Line(end_point)", lambda v: g.Line(_P, v)),
    ("Line(color)", lambda v: _line(color=v)._to_trimesh()),
    ("Line(identifier)", lambda v: _line(identifier=v)),
    ("Line == other", lambda v: _line() == v),
    ("Line[index]", lambda v: _line()[v]),
    ("Line.collinear(point)", lambda v: _line().collinear(v)),
    ("Line.project_point(point)", lambda v: _line().project_point(v)),
    ("Line.distance_to_point(point)", lambda v: _line().distance_to_point(v)),
    ("Line.direction(normalize)", lambda v: _line().direction(v)),
    ("Line.find_overlap(other)", lambda v: _line().find_overlap(v)),
    ("Line.discretize(num)", lambda v: _line().discretize(v)),
    ("Line._check_overlap_sign_x(overlap)", lambda v: _line()._check_overlap_sign_x(v)),
    ("Line._transformation", _line_with_transformation),
    ("calculate_intersection_extended_line_with_y(line)", lambda v: g.calculate_intersection_extended_line_with_y(v, 1)),
    ("calculate_intersection_bounded_line_with_y(y)", lambda v: g.calculate_intersection_bounded_line_with_y(_line(), v)),
    ("calculate_intersection_bounded_lines(line)", lambda v: g.calculate_intersection_bounded_lines(_line(), v)),
    ("calculate_intersection_extended_lines(line)", lambda v: g.calculate_intersection_extended_lines(v, _line())),
    ("calculate_intersection_bounded_line_extended_line(inclusive)",
     lambda v: g.calculate_intersection_bounded_line_extended_line(_line(), _line(), v)),
    ("calculate_intersection_extended_line_with_x(x)", lambda v: g.calculate_intersection_extended_line_with_x(_line(), v)),
    ("x_between_bounds(x)", lambda v: g.x_between_bounds(v, 0, 1)),
    ("y_between_bounds(inclusive)", lambda v: g.y_between_bounds(0, 0, 1, v)),
    ("point_is_on_bounded_line(point)", lambda v: g.point_is_on_bounded_line(v, _line())),
    ("point_is_on_bounded_line(line)", lambda v: g.point_is_on_bounded_line(_P, v)),
    ("line_is_horizontal(line)", lambda v: g.line_is_horizontal(v)),
    ("get_line_function_parameters(line)", lambda v: g.get_line_function_parameters(v)),
    ("points_are_coplanar(points)", lambda v: g.points_are_coplanar(v)),
    ("points_are_coplanar(points item)", lambda v: g.points_are_coplanar([(0, 0, 0), v, (1, 0, 0), (0, 1, 0)])),
    ("lines_in_same_plane(line)", lambda v: g.lines_in_same_plane(v, _line())),
    ("calculate_distance_vector(start)", lambda v: g.calculate_distance_vector(v, _P)),
    ("convert_points_for_lathe(points)", lambda v: g.convert_points_for_lathe(v)),
    ("find_overlap(region_a)", lambda v: g.find_overlap(v, (0.0, 1.0))),
    ("find_overlap(region_b)", lambda v: g.find_overlap((0, 1), v, inclusive=True)),
    ("find_overlap(inclusive)", lambda v: g.find_overlap((0, 1), (1, 2), v)),
    ("_current_next(lst)", lambda v: list(g._current_next(v))),
    # Coordinates and the RD/WGS converter.
    ("spherical_to_cartesian(coordinates)", lambda v: g.spherical_to_cartesian(v)),
    ("cartesian_to_spherical(coordinates)", lambda v: g.cartesian_to_spherical(v)),
    ("cylindrical_to_cartesian(coordinates)", lambda v: g.cylindrical_to_cartesian(v)),
    ("cartesian_to_cylindrical(coordinates)", lambda v: g.cartesian_to_cylindrical(v)),
    ("cartesian_to_spherical(x item)", lambda v: g.cartesian_to_spherical([v, 1.0, 1.0])),
    ("RDWGSConverter.from_rd_to_wgs(coords)", lambda v: g.RDWGSConverter.from_rd_to_wgs(v)),
    ("RDWGSConverter.from_rd_to_wgs(x item)", lambda v: g.RDWGSConverter.from_rd_to_wgs((v, 463000))),
    ("RDWGSConverter.from_wgs_to_rd(lat item)", lambda v: g.RDWGSConverter.from_wgs_to_rd((v, 5.0))),
    ("GeoPoint(lat)", lambda v: g.GeoPoint(v, 5)),
    ("GeoPoint == other", lambda v: g.GeoPoint(52, 5) == v),
    ("GeoPoint.from_rd(coords)", lambda v: g.GeoPoint.from_rd(v)),
    ("GeoPolyline(points)", lambda v: repr(g.GeoPolyline(v, v))),
    ("GeoPolygon == other", lambda v: g.GeoPolygon(v, v, v) == g.GeoPolygon(v, v, v)),
    ("GeoPolygon._points", _geo_shape_with_points),
    # Transforms, objects, materials, patterns and the export.
    ("translation_matrix(direction)", lambda v: g.translation_matrix(v)),
    ("scaling_matrix(scaling_vector)", lambda v: g.scaling_matrix(v)),
    ("rotation_matrix(angle)", lambda v: g.rotation_matrix(v, (0, 0, 1))),
    ("rotation_matrix(direction)", lambda v: g.rotation_matrix(1.0, v)),
    ("rotation_matrix(point)", lambda v: g.rotation_matrix(1.0, (0, 0, 1), v)),
    ("reflection_matrix(point)", lambda v: g.reflection_matrix(v, (0, 0, 1))),
    ("reflection_matrix(normal)", lambda v: g.reflection_matrix((0, 0, 0), v)),
    ("unit_vector(data)", lambda v: g.unit_vector(v)),
    ("unit_vector(axis)", lambda v: g.unit_vector(np.ones((2, 3)), axis=v)),
    ("mirror_object(obj)", lambda v: g.mirror_object(v, _P, (0, 0, 1))),
    ("TransformableObject.translate(vector)", lambda v: _line().translate(v)),
    ("TransformableObject.rotate(direction)", lambda v: _line().rotate(1.0, v)),
    ("TransformableObject.mirror(point)", lambda v: _line().mirror(v, (0, 0, 1))),
    ("TransformableObject.scale(vector)", lambda v: _line().scale(v)),
    ("Group(objects)", lambda v: g.Group(v).duplicate()),
    ("Group.add(objects)", lambda v: g.Group([]).add(v)),
    ("Group export of a member", _group_export),
    ("Material(name)", lambda v: g.Material(v)),
    ("Material(roughness)", lambda v: g.Material(roughness=v)),
    ("Material(color)", lambda v: g.Material(color=v)),
    ("LinearPattern(direction)", lambda v: g.LinearPattern(g.Group([_line()]), v, 2, 1.0)),
    ("LinearPattern(number_of_elements)", lambda v: g.LinearPattern(g.Group([]), [1, 0, 0], v, 1.0)),
    ("BidirectionalPattern(spacing_1)",
     lambda v: g.BidirectionalPattern(g.Group([]), [1, 0, 0], [0, 1, 0], 2, 2, v, 1.0)),
    ("Pattern(base_object)", lambda v: g.Pattern(v, [[1, 0, 0]])),
    ("Pattern(duplicate_translation_list)", lambda v: g.Pattern(_line(), v)),
    ("Pattern(duplicate_translation_list item)", lambda v: g.Pattern(_line(), [[1, 0, 0], v])),
]
