"""The load of brivet.geometry: names and their order, defaults made at load,
loggers, the deprecation decorators of Material and the import guards."""
import importlib
import inspect
import logging
import typing
import warnings

import pytest

import brivet.core as core
import brivet.geometry as geometry
from fresh_interpreter import run_python

ALL = ["Arc", "ArcExtrusion", "ArcRevolve", "BidirectionalPattern", "CartesianAxes", "CircularExtrusion", "Cone",
       "Extrusion", "GeoPoint", "GeoPolygon", "GeoPolyline", "Group", "Line", "LineRevolve", "LinearPattern",
       "Material", "Pattern", "Point", "Polygon", "Polyline", "RDWGSConverter", "RectangularExtrusion", "Revolve",
       "Sphere", "SquareBeam", "Torus", "TransformableObject", "Triangle", "TriangleAssembly", "Vector"]

# Every name of the namespace after the module attributes, in the order the load binds them.
ORDER = [
    "copy", "logging", "math", "uuid", "warnings", "abstractmethod", "ABC", "tee",
    "Iterator", "TextIO", "Dict", "List", "Optional", "Tuple", "TypeVar", "Union", "cast", "Sequence", "Any",
    "Color", "ISCLOSE_ATOL", "ISCLOSE_RTOL", "File", "_renamed_argument_deprecation",
    "_removed_argument_deprecation", "np", "trimesh", "__all__", "trimesh_logger", "logger", "T",
    "Vector", "_GLTF", "Material", "TransformableObject", "Group", "Point", "Line",
    "calculate_intersection_bounded_line_with_y", "calculate_intersection_extended_line_with_y",
    "line_is_horizontal", "line_is_vertical", "_between_bounds", "x_between_bounds", "y_between_bounds",
    "point_is_on_bounded_line", "calculate_intersection_extended_line_with_x", "get_line_function_parameters",
    "calculate_intersection_extended_lines", "calculate_intersection_bounded_line_extended_line",
    "calculate_intersection_bounded_lines", "Revolve", "LineRevolve", "Arc", "ArcRevolve", "Triangle",
    "CartesianAxes", "RDWGSConverter", "spherical_to_cartesian", "cartesian_to_spherical",
    "cylindrical_to_cartesian", "cartesian_to_cylindrical", "Extrusion", "ArcExtrusion", "CircularExtrusion",
    "RectangularExtrusion", "SquareBeam", "points_are_coplanar", "lines_in_same_plane",
    "calculate_distance_vector", "convert_points_for_lathe", "translation_matrix", "scaling_matrix",
    "rotation_matrix", "reflection_matrix", "unit_vector", "mirror_object", "volume_cone",
    "surface_cone_without_base", "surface_area_dome", "circumference_is_clockwise", "add_point",
    "get_vertices_faces", "find_overlap", "Pattern", "LinearPattern", "BidirectionalPattern", "Polygon", "Polyline",
    "Cone", "Sphere", "Torus", "TriangleAssembly", "_current_next", "GeoPoint", "GeoPolyline", "GeoPolygon", "_Mesh",
    "_parse_vertices_and_faces_from_obj", "_MeshAssembly", "_parse_vertices_and_grouped_faces_from_obj",
    "_parse_obj_material_library",
]

NO_BASE = ["Vector", "_GLTF", "Material", "Point", "Triangle", "RDWGSConverter", "GeoPoint", "GeoPolyline",
           "GeoPolygon"]


def test_namespace_holds_the_definitions_in_load_order():
    names = [n for n in vars(geometry) if not (n.startswith("__") and n.endswith("__")) or n == "__all__"]
    assert names == ORDER
    assert geometry.__all__ == ALL
    assert geometry.__doc__ is None
    assert geometry.__package__ == "brivet"
    assert not hasattr(geometry, "__path__")


def test_imported_names_and_star_import():
    assert geometry.np is importlib.import_module("numpy")
    assert geometry.trimesh is importlib.import_module("trimesh")
    assert geometry.Color is core.Color and geometry.File is core.File
    assert geometry.Optional is typing.Optional and geometry.tee.__module__ == "itertools"
    namespace = {}
    exec("from brivet.geometry import *", namespace)
    assert sorted(n for n in namespace if n != "__builtins__") == sorted(ALL)
    from brivet.geometry import _GLTF, logger, np, translation_matrix  # noqa: F401  (importable by name)


def test_loggers_and_type_variable():
    assert geometry.logger is logging.getLogger("brivet") and geometry.logger.name == "brivet"
    assert geometry.trimesh_logger is logging.getLogger("trimesh")
    assert isinstance(geometry.T, typing.TypeVar) and geometry.T.__name__ == "T"
    assert geometry.T.__bound__ is None and geometry.T.__constraints__ == ()


def test_classes_bases_metaclasses_and_abstractness():
    for name in ORDER[ORDER.index("Vector"):]:
        obj = getattr(geometry, name)
        assert obj.__module__ == "brivet.geometry"
        if isinstance(obj, type):
            assert obj.__qualname__ == name
            if name in NO_BASE:
                assert obj.__bases__ == (object,) and type(obj) is type, name
            else:
                assert issubclass(obj, geometry.TransformableObject) and type(obj).__name__ == "ABCMeta", name
        else:
            assert obj.__qualname__ == name
    assert geometry.Revolve.__bases__ == (geometry.TransformableObject, geometry.ABC)
    assert geometry.TransformableObject.__abstractmethods__ == frozenset({"_to_trimesh"})
    assert geometry.Revolve.__abstractmethods__ == frozenset({"surface_area", "inner_volume", "_trimesh_linestring"})
    for name in ("TransformableObject", "Revolve"):
        with pytest.raises(TypeError, match="abstract"):
            getattr(geometry, name)()
    concrete = [n for n in ALL if n not in ("TransformableObject", "Revolve")] + ["_Mesh", "_MeshAssembly"]
    for name in concrete:
        assert not inspect.isabstract(getattr(geometry, name)), name
    geometry.Group([])  # concrete and constructible


def test_default_objects_made_at_load():
    def kwdefault(function, name):
        return inspect.signature(function).parameters[name].default

    line_color = geometry.Line.__init__.__kwdefaults__["color"]
    arc_color = geometry.Arc.__init__.__kwdefaults__["color"]
    polyline_color = geometry.Polyline.__init__.__kwdefaults__["color"]
    for color in (line_color, arc_color, polyline_color):
        assert color == core.Color.black()
    assert line_color is not arc_color and arc_color is not polyline_color and line_color is not polyline_color

    assert geometry.Material().color is geometry.Material().color
    assert kwdefault(geometry.Material.__init__, "color").rgb == (221, 221, 221)

    origin = geometry.CartesianAxes.__init__.__defaults__
    assert origin[0] == geometry.Point(0, 0, 0) and type(origin[0]) is geometry.Point
    assert origin[1:] == (1.0, 0.05)
    assert geometry.CartesianAxes.__init__.__defaults__[0] is origin[0]
    assert geometry.Torus.__init__.__defaults__ == (6.283185307179586,)


def test_material_constructor_carries_the_deprecation_decorators():
    init = geometry.Material.__init__
    assert not inspect.isbuiltin(init) and init.__wrapped__.__wrapped__.__wrapped__.__wrapped__.__qualname__ == \
        "Material.__init__"
    with pytest.warns(DeprecationWarning):
        material = geometry.Material(threejs_roughness=0.25, threejs_metalness=0.75, threejs_opacity=0.5)
    assert (material.roughness, material.metalness, material.opacity) == (0.25, 0.75, 0.5)
    with pytest.warns(DeprecationWarning):
        assert geometry.Material("steel", threejs_type="MeshBasicMaterial").name == "steel"


def test_import_again_and_reload_give_the_same_module():
    vector = geometry.Vector
    assert importlib.import_module("brivet.geometry") is geometry
    assert importlib.reload(geometry) is geometry
    assert geometry.Vector is vector


def test_load_ignores_warnings_of_numpy_and_trimesh_and_restores_the_filters():
    out = run_python("""
        import warnings
        warnings.simplefilter("error")
        warnings.filterwarnings("always", message="marker")
        import brivet.core  # the platform module adds filters of its own
        before = list(warnings.filters)
        import brivet.geometry
        assert warnings.filters == before, (warnings.filters[:3], before[:3])
        print("ok")
    """)
    assert out.strip() == "ok"


def test_warnings_raised_as_errors_do_not_break_the_load():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert importlib.import_module("brivet.geometry") is geometry
