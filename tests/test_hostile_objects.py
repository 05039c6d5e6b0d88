"""What app code can do to the native modules without crashing them, leaking or seeing an internal
error: objects whose attributes are computed afresh or rebind what is being read, recursion through
native calls, rebound module globals, blocked dependencies, text with lone surrogates, objects kept
by functions made at run time."""
import gc
import sys
import warnings
import weakref

import numpy as np
import pytest

import brivet.geometry as geometry
import brivet.tollan as tollan
from brivet.errors import ComputeError, UserError
from brivet.geometry import GeoPoint, GeoPolyline, Group, Line, Pattern, Point, Vector, _GLTF
from depth_support import nested, raises_recursion_error
from tollan_support import api, parametrization, personal_api  # noqa: F401
from fresh_interpreter import run_python

SURROGATE = "\ud800"


# --- values read while Python code runs -----------------------------------------------------------

class PropertyVector(Vector):
    """Components made afresh at each read: nothing holds them but the reader. What the constructor
    stores is kept aside under given_x, given_y and given_z."""
    x = property(lambda self: float("1.5"), lambda self, value: vars(self).__setitem__("given_x", value))
    y = property(lambda self: float("2.5"), lambda self, value: vars(self).__setitem__("given_y", value))
    z = property(lambda self: float("3.5"), lambda self, value: vars(self).__setitem__("given_z", value))


class PropertyPoint(Point):
    _x = property(lambda self: float("1.5"), lambda self, value: None)
    _y = property(lambda self: float("2.5"), lambda self, value: None)
    _z = property(lambda self: float("3.5"), lambda self, value: None)


class Components:
    x = property(lambda self: float("1.5"))
    y = property(lambda self: float("2.5"))
    z = property(lambda self: float("3.5"))


VECTOR_OPERATIONS = [
    lambda v, o: v + o, lambda v, o: v - o, lambda v, o: v * 2.0, lambda v, o: -v, lambda v, o: v.dot(o),
    lambda v, o: v.cross(o), lambda v, o: v == o, lambda v, o: repr(v), lambda v, o: v.normalize(),
    lambda v, o: v.magnitude, lambda v, o: list(v), lambda v, o: v.coordinates, lambda v, o: geometry.translation_matrix(v),
    lambda v, o: geometry.rotation_matrix(1.0, v), lambda v, o: geometry.scaling_matrix(v),
]


def test_computed_components_are_held_while_in_use():
    # Run under the debug allocator, which poisons freed memory at once.
    out = run_python("""
        from brivet.geometry import Line, Point, Vector
        class V(Vector):
            x = property(lambda self: float("1.5"), lambda self, value: None)
        class P(Point):
            _y = property(lambda self: float("2.5"), lambda self, value: None)
        class C:
            x = property(lambda self: float("1.5"))
            y = property(lambda self: float("2.5"))
            z = property(lambda self: float("3.5"))
        class Rebinding:
            def __float__(self):
                w.y = float("nan")
                return 1.0
        v, p, w = V(1, 2, 3), P(1, 2, 3), Vector(1, 2, 3)
        for _ in range(50):
            w.x, w.y = Rebinding(), float("2.5")
            assert w != Vector(1, 2.5, 3)
            results = [v + v, v - C(), v.dot(C()), v.cross(v), v == v, repr(v), v.normalize(), v.magnitude, list(v),
                       p == p, repr(p), list(p), p.copy(), p.vector_to((0, 0, 0)), Line(p, (0, 0, 0)).length]
        print(results[5], results[10])
    """, PYTHONMALLOC="debug")
    assert out.split() == ["Vector(1.5,", "2.0,", "3.0)", "Point(1.0,", "2.5,", "3.0)"]


def plain(result):
    """A result as plain data: a vector as the components its constructor got, an array as lists."""
    if isinstance(result, PropertyVector):
        return "Vector", *(vars(result)["given_" + name] for name in "xyz")
    if isinstance(result, Vector):
        return "Vector", result.x, result.y, result.z
    return result.tolist() if isinstance(result, np.ndarray) else result


@pytest.mark.parametrize("operation", VECTOR_OPERATIONS)
def test_vector_operations_on_computed_components(operation):
    # Each result is the one a plain Vector of the same components gives.
    same = Vector(1.5, 2.5, 3.5)
    assert plain(operation(PropertyVector(1, 2, 3), Components())) == plain(operation(same, Components()))
    assert plain(operation(Vector(1, 2, 3), PropertyVector(0, 0, 0))) == plain(operation(Vector(1, 2, 3), same))


def test_point_operations_on_computed_coordinates():
    p = PropertyPoint(0, 0, 0)
    assert p == Point(1.5, 2.5, 3.5) and list(p) == [1.5, 2.5, 3.5] and repr(p) == "Point(1.5, 2.5, 3.5)"
    assert Line(p, (0, 0, 0)).length == Vector(1.5, 2.5, 3.5).magnitude
    assert p.vector_to(Point(0, 0, 0)) == Vector(-1.5, -2.5, -3.5)


def test_a_component_that_rebinds_the_others_while_being_read():
    # Each pair is read when its turn comes, as `isclose(self.x, other.x) and isclose(self.y, ...)` reads.
    v = Vector(1, 2, 3)

    class Rebinding:
        def __format__(self, spec):
            v.y = float("nan")  # the value of y dropped while v is being read
            return "r"

        def __float__(self):
            v.y = float("nan")
            return 1.0

    for _ in range(20):
        v.x, v.y = Rebinding(), float("2.5")
        assert repr(v) == "Vector(r, nan, 3.0)"
        v.x, v.y = Rebinding(), float("2.5")
        assert v != Vector(1, 2.5, 3)


# --- iteration ------------------------------------------------------------------------------------

@pytest.mark.parametrize("make, attribute", [(Vector, "y"), (Point, "_y")])
def test_iteration_reads_the_components_at_its_first_step(make, attribute):
    value = make(1, 2, 3)
    items = iter(value)
    setattr(value, attribute, 7.0)
    assert next(items) == 1.0
    setattr(value, attribute, 8.0)  # a change after the first step is not seen
    assert list(items) == [7.0, 3.0]


def test_a_page_function_that_iterates_its_own_pager_gets_the_generators_error():
    state = {}

    def page(limit, offset):
        return 5, [next(state["records"])]

    state["records"] = tollan._iter_paginated_response(page)
    with pytest.raises(ValueError, match="^generator already executing$"):
        next(state["records"])
    assert list(state["records"]) == []  # finished after the failure


# --- deep and cyclic input -----------------------------------------------------------------------

def _group_holding_itself():
    group = Group([])
    group.add(group)
    return group


@pytest.fixture(scope="module")
def deep_groups():
    """Groups and patterns nested deeper than any stack: their levels recurse natively."""
    group = nested(lambda inner: Group([] if inner is None else [inner]), 200_000)
    pattern = nested(lambda inner: Pattern(Group([]) if inner is None else inner, []), 200_000)
    return {"group": group, "pattern": pattern}


@pytest.mark.parametrize("operation", [
    lambda group: group.duplicate(),
    lambda group: group._to_trimesh(),
    lambda group: _GLTF.to_gltf(group),
    lambda group: _GLTF.to_gltf(Pattern(group, [])),
    lambda group: Pattern(group, [[1.0, 0.0, 0.0]]),
], ids=["duplicate", "scene", "export", "pattern export", "pattern copies"])
def test_groups_holding_themselves(operation):
    raises_recursion_error(lambda: operation(_group_holding_itself()))


@pytest.mark.parametrize("kind, operation", [
    ("group", lambda group: group.duplicate()),
    ("group", lambda group: _GLTF.to_gltf(group)),
    ("pattern", lambda pattern: pattern._to_trimesh()),
    ("pattern", lambda pattern: _GLTF.to_gltf(pattern)),
], ids=["group duplicate", "group export", "pattern scene", "pattern export"])
def test_deeply_nested_groups(deep_groups, kind, operation):
    raises_recursion_error(lambda: operation(deep_groups[kind]))


def test_a_vector_holding_itself():
    v = Vector(1, 2, 3)
    v.x = v
    raises_recursion_error(lambda: v + v)


def test_memoize_applied_a_hundred_thousand_times():
    def read(*args, **kwargs):
        return 1

    wrapped = read
    for _ in range(100_000):
        wrapped = tollan._memoize(wrapped)
    raises_recursion_error(lambda: wrapped(object()))  # an instance without __dict__: not cached, called through
    del wrapped  # freed without recursing on the C stack


# --- module globals and attributes rebound by app code ----------------------------------------------

def test_rebound_globals_are_used_as_python_would(monkeypatch):
    monkeypatch.setattr(geometry, "tee", lambda items: ([1], [2]))
    with pytest.raises(TypeError, match="'list' object is not an iterator"):
        geometry._current_next([1, 2, 3])
    monkeypatch.setattr(geometry, "tee", lambda items: (iter([1, 2]),))
    with pytest.raises(ValueError, match="not enough values to unpack"):
        geometry._current_next([1, 2, 3])

    monkeypatch.delitem(vars(geometry), "__name__")
    assert _GLTF.to_gltf(Line(Point(0, 0, 0), Point(1, 0, 0))).getvalue_binary()[:4] == b"glTF"


def test_a_tolerance_whose_conversion_rebinds_the_other():
    # Run under the debug allocator: the tolerance released by the rebinding is overwritten at once.
    out = run_python("""
        import brivet.geometry as g
        class Rebinding:
            def __float__(self):
                g.ISCLOSE_ATOL = float.fromhex(g.ISCLOSE_ATOL.hex())  # releases the value read before
                [float(i) + 0.5 for i in range(300)]
                return 1e-9
        g.ISCLOSE_ATOL = float.fromhex(g.ISCLOSE_ATOL.hex())  # held by the module alone
        g.ISCLOSE_RTOL = Rebinding()
        line = g.Line((0, 0, 0), (1, 1, 0))
        square = g.Polygon([g.Point(0, 0), g.Point(2, 0), g.Point(2, 2), g.Point(0, 2)])
        print(g.Vector(1, 2, 3) == g.Vector(1, 2, 3), g.Point(1, 2) == g.Point(1, 2),
              line == g.Line((0, 0, 0), (1, 1, 0)), square.centroid)
    """, PYTHONMALLOC="debug")
    assert out.split() == ["True", "True", "True", "(1.0,", "1.0)"]


@pytest.mark.parametrize("filters", [[("app_name", None)], "text", None, 3])
def test_workspace_list_filters_that_are_no_mapping(personal_api, filters):
    workspaces = tollan.WorkspaceList(personal_api)
    workspaces._filters = filters
    for read in (len, list, lambda w: w[0]):
        with pytest.raises(TypeError, match="must be a mapping"):
            read(workspaces)


@pytest.mark.parametrize("transformation", ["abc", {}, [[1, 2], [1]], object(), np.zeros((3, 3)), None])
def test_a_line_transformation_that_is_no_4x4_matrix(transformation):
    line = Line(Point(0, 0, 0), Point(1, 0, 0))
    line._transformation = transformation
    for read in (lambda: line.start_point, lambda: line.length, lambda: line == line):
        with pytest.raises(ValueError, match="^The transformation of a geometry object must be a 4x4 matrix$"):
            read()


def test_a_memo_cache_that_iterates_empty(api, monkeypatch):
    class Hollow(dict):
        """Reports more entries than the cache may hold, but has none to drop."""

        def __len__(self):
            return 100

        def __iter__(self):
            return iter(())

    monkeypatch.setattr(tollan._Context, "api_local_cache", Hollow())
    assert tollan._memoize(lambda self: 5)(api) == 5


@pytest.mark.parametrize("module, dependency", [
    ("brivet.geometry", "numpy"), ("brivet.geometry", "trimesh"), ("brivet.tollan", "munch")])
def test_a_blocked_dependency_gives_its_import_error(module, dependency):
    out = run_python(f"""
        import importlib, sys, warnings
        import brivet.core, brivet.errors  # their own imports may add filters
        filters = list(warnings.filters)
        sys.modules["{dependency}"] = None
        try:
            importlib.import_module("{module}")
        except ImportError as error:
            print(type(error).__name__, error)
        assert warnings.filters == filters and "{module}" not in sys.modules
        del sys.modules["{dependency}"]
        print(importlib.import_module("{module}").__name__)
    """)
    assert out.splitlines() == [f"ModuleNotFoundError import of {dependency} halted; None in sys.modules", module]


# --- text with lone surrogates ----------------------------------------------------------------------

def test_records_show_text_with_lone_surrogates(api):
    user = tollan.User(api, id_=1, first_name=SURROGATE, last_name="x", email="e", job_title="j")
    assert user.full_name == SURROGATE + " x"
    label = tollan.Label(api, 1, SURROGATE, "d", "#ff0000")
    assert repr(label) == f"Label(id=1, name={SURROGATE}, color={label.color})"
    assert repr(tollan.App(api, 1, SURROGATE)) == f"App(id=1, name={SURROGATE})"
    assert repr(tollan.AppVersion(api, 1, SURROGATE, "s", "t", "1", "3", "now")) == \
        f"AppVersion(id=1, tag={SURROGATE}, status=s, app_type=t)"
    assert repr(tollan.EntityType(api, 1, SURROGATE)) == f"EntityType(id=1, name={SURROGATE})"
    workspace = tollan.Workspace(api, 1, SURROGATE, "d", "p", "c", "u", True, None, None, [])
    assert repr(workspace) == f"Workspace(id=1, name={SURROGATE}) [Archived]"
    assert repr(tollan.Job(api, 1, SURROGATE)) == f"Job(id={SURROGATE})"
    with pytest.raises(TypeError) as raised:
        tollan.Entity(api, 1, SURROGATE, [])
    assert str(raised.value) == f"Incorrect entity id '{SURROGATE}' (must be integer)"
    with pytest.raises(TypeError, match="Incorrect entity id"):
        api.get_entity_file(SURROGATE, workspace_id=1)
    with pytest.raises(TypeError, match="Argument 'entity_id' has incorrect type"):
        api.delete_entity(SURROGATE, workspace_id=1)


def test_geographic_shapes_show_text_with_lone_surrogates():
    class Named(GeoPoint):
        def __repr__(self):
            return SURROGATE

    point = GeoPoint(52, 5)
    point.lat = SURROGATE
    assert repr(point) == f"GeoPoint(lat={SURROGATE}, lon=5.0)"
    assert repr(GeoPolyline(Named(52, 5), Named(52, 6))) == f"GeoPolyline({SURROGATE}, {SURROGATE})"


def test_client_host_and_names_keep_lone_surrogates(api, platform):
    assert tollan.API(environment=f"a/{SURROGATE}", token="t").host == f"https://a{SURROGATE}/api/"
    platform.route("GET", "/workspaces/1/entity_types/", json={"count": 0, "results": []})
    with pytest.raises(ValueError) as raised:
        api._request_entity_type_id(1, SURROGATE)
    assert str(raised.value) == f"Entity type '{SURROGATE}' does not exist"


def test_a_failed_job_with_lone_surrogates_raises_compute_error(api, platform, parametrization):
    platform.route("GET", "/jobs/7/", json={"status": "failed", "error": {"type": SURROGATE, "message": SURROGATE}})
    with pytest.raises(ComputeError) as raised:
        tollan.Job(api, 1, 7).get_result()
    assert str(raised.value) == f"Computation failed with an error (type: {SURROGATE}, details: {SURROGATE})"


def test_input_violation_warnings_keep_lone_surrogates():
    from brivet.errors import InputViolation

    error = UserError("x", input_violations=[InputViolation("m", [f"step.{SURROGATE}"])])
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        error._validate(object())
    assert [str(w.message) for w in caught] == [f"InputViolation field 'step.{SURROGATE}' does not exist in current step."]


# --- checked results of the C API -------------------------------------------------------------------

def test_entity_text_form_with_operations_that_have_no_length(api):
    with pytest.raises(TypeError, match="has no len"):
        repr(tollan.Entity(api, 1, 7, None))


class Undecided:
    def __bool__(self):
        raise ArithmeticError("no truth")


@pytest.mark.parametrize("violations, error", [(np.array([1, 2]), ValueError), (Undecided(), ArithmeticError)])
def test_user_error_violations_whose_truth_fails(violations, error):
    with pytest.raises(error):
        UserError("x", input_violations=violations)._serialize()


# --- objects kept by functions made at run time -----------------------------------------------------

def _collected(make_holder):
    holder = make_holder()
    gone = weakref.ref(holder)
    del holder
    gc.collect()
    return gone() is None


def test_memoized_methods_of_an_instance_are_collected(api):
    class Holder:
        def __init__(self):
            self.payload = bytearray(100_000)
            self.fetch = tollan._memoize(self._fetch)

        def _fetch(self):
            return len(self.payload)

    assert _collected(Holder)


def test_a_pager_kept_by_its_instance_is_collected():
    class Holder:
        def __init__(self):
            self.payload = bytearray(100_000)
            self.records = tollan._iter_paginated_response(self.page)

        def page(self, limit, offset):
            return 1, [self.payload]

    holder = Holder()
    assert next(holder.records) is holder.payload
    assert _collected(Holder)
