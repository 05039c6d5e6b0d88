"""The fast paths against the portable way: each script runs with the fast paths on and with
BRIVET_FAST_PATHS=0 (each in a fresh copy of an interpreter that loaded the kit, see
parity_support.py), and both must print the same. The scripts are app code that lays out instance
attributes its own way, replaces class members, sets hooks on instances, changes classes from
finalizers and hands in subclasses."""
import difflib
import sys
from concurrent.futures import ThreadPoolExecutor

import pytest

from parity_support import run_scripts

# The Points every Point script reads, and what reads them.
POINTS = """
from brivet.geometry import Arc, Line, Point, Polygon, Polyline, Vector
p, q, r = Point(1.0, 2.0, 3.0), Point(4.0, 6.0, 3.0), Point(7.0, 1.0, 5.0)
c, s, e = Point(1.0, 1.0, 0.0), Point(3.0, 1.0, 0.0), Point(1.0, 3.0, 0.0)
"""
POINT_USES = """
show("Line.length", lambda: Line(p, q).length)
show("Line.translate", lambda: Line(p, q).translate((1.0, 0.0, 0.0)).start_point)
show("Line.distance_to_point", lambda: Line(p, q).distance_to_point(r))
show("Line.project_point", lambda: Line(p, q).project_point(r))
show("Line.collinear", lambda: Line(p, q).collinear(r))
show("Line ==", lambda: Line(p, q) == Line(p, (4.0, 6.0, 3.0)))
show("Line.rotate", lambda: Line(p, q).rotate(0.5, (0.0, 0.0, 1.0), r).end_point)
show("Line.mirror", lambda: Line(p, q).mirror(r, (1.0, 0.0, 0.0)).end_point)
show("Polyline.points", lambda: Polyline([p, q, r]).points)
show("Point.vector_to", lambda: p.vector_to(q))
show("Point ==", lambda: p == Point(1.0, 2.0, 3.0))
show("Point.copy", lambda: p.copy())
show("tuple(point)", lambda: tuple(p))
show("Arc.radius", lambda: Arc(c, s, e).radius)
show("Polygon._in_triangle", lambda: Polygon._in_triangle(c, s, e, Point(1.5, 1.5, 0.0)))
show("Polygon._convex_angle_when_ccw", lambda: Polygon._convex_angle_when_ccw(s, e, c))
"""

# Two Vectors, and the operations on them.
VECTOR_OPERANDS = "from brivet.geometry import Line, Point, Vector\nv, w = Vector(1.0, 2.0, 3.0), Vector(4.0, 5.0, 7.0)\n"
VECTOR_USES = """
from brivet.geometry import rotation_matrix, translation_matrix
show("v + w", lambda: v + w)
show("v - w", lambda: v - w)
show("Vector.__add__", lambda: Vector.__add__(v, w))
show("v.dot(w)", lambda: v.dot(w))
show("v.cross(w)", lambda: v.cross(w))
show("-v", lambda: -v)
show("v * 2.0", lambda: v * 2.0)
show("v == w", lambda: v == w)
show("list(v)", lambda: list(v))
show("v[0]", lambda: v[0])
show("v.coordinates", lambda: v.coordinates)
show("v.magnitude", lambda: v.magnitude)
show("translation_matrix", lambda: translation_matrix(v).tolist())
show("rotation_matrix", lambda: rotation_matrix(0.5, v).round(12).tolist())
"""

# The scia model's classes, and a cross-section for Beams.
SCIA = """
import brivet.external.scia.object as scia
material = scia.Material(1, "C30/37")
section = scia.RectangularCrossSection(2, "R1", material, 0.3, 0.6)
"""

# A str subclass whose instances hash as NAME and whose comparison runs app code: a key of it in an
# instance's own dictionary is compared with NAME at every lookup there. `compare` (given the number of
# comparisons so far) runs from the first lookup after own_dictionary().
HOSTILE_KEY = """
calls = []
class Key(str):
    def __hash__(self):
        return hash(NAME)
    def __eq__(self, other):
        calls.append(other)
        return on_compare(len(calls))
    __ne__ = object.__ne__
def own_dictionary(obj, items, compare):
    # The hostile key first, so that a lookup of NAME compares with it before finding NAME.
    global on_compare
    on_compare = lambda count: False
    d = {Key("key"): None}
    d.update(items)
    obj.__dict__ = d
    calls.clear()
    on_compare = compare
"""

# A finalizer, of an object in a reference cycle, that runs `change` (one statement) at the first
# collection after it was armed; the thresholds make that the next allocation of a tracked object.
# `operation` (one expression) runs right after, with nothing allocated between.
FINALIZER = """
import gc
class Finalizer:
    def __del__(self):
        global changed, NAMES
        {change}
        changed = True
def marked_init(self, *args):
    self.marker = "new __init__"
    for name, value in zip(NAMES, args):
        setattr(self, name, value)
changed = False
gc.disable()
f = Finalizer()
f.cycle = f
del f
padding = [[] for _ in range(10)]
gc.set_threshold(1)
gc.enable()
result = {operation}
gc.disable()
show("changed", lambda: changed)
show("result", lambda: {view})
show("attributes", lambda: {{name: value if isinstance(value, (int, float, str, type(None))) else type(value).__name__
                             for name, value in vars(result).items()}})
"""
VECTOR_INIT = 'NAMES = ("x", "y", "z"); Vector.__init__ = marked_init'


def finalizer_script(setup, change, operation, view="result"):
    return setup + FINALIZER.format(change=change, operation=operation, view=view)


SCRIPTS = {
    # ---- attributes stored in another order on an instance no other instance of its class shares
    "vector: a lone instance given z, x, y": """
from brivet.geometry import Vector
lone(Vector)
v = Vector.__new__(Vector)
v.z, v.x, v.y = 3.0, 1.0, 2.0
w = Vector.__new__(Vector)
w.z, w.x, w.y = 30.0, 10.0, 20.0
""" + VECTOR_USES,
    "vector: a lone instance given another attribute first": """
from brivet.geometry import Vector
lone(Vector)
def made(x, y, z):
    vector = Vector.__new__(Vector)
    vector.w = 0.5
    vector.x, vector.y, vector.z = x, y, z
    return vector
v, w = made(1.0, 2.0, 3.0), made(10.0, 20.0, 30.0)
""" + VECTOR_USES,
    "vector: made while __init__ stored z, y, x, read after it was restored": """
from brivet.geometry import Vector
lone(Vector)
original = Vector.__init__
def backwards(self, x, y, z=0.0):
    self.z, self.y, self.x = z, y, x
Vector.__init__ = backwards
v, w = Vector(1.0, 2.0, 3.0), Vector(10.0, 20.0, 30.0)
Vector.__init__ = original
""" + VECTOR_USES,
    "vector: an attribute deleted and stored again": VECTOR_OPERANDS + """
del v.x
show("deleted", lambda: v + w)
v.x = 1.5
w.__dict__.pop("y")
w.y = 5.5
""" + VECTOR_USES,
    "vector: its dictionary taken, changed and replaced": VECTOR_OPERANDS + """
d = vars(v)
d["x"] = 9.0
d["y"] = d.pop("y")
w.__dict__ = {"z": 7.0, "y": 5.0, "x": 4.0}
""" + VECTOR_USES,
    "vector: an instance of a subclass given z, y, x, made a Vector": """
from brivet.geometry import Vector
class Other(Vector):
    pass
v = Other.__new__(Other)
v.z, v.y, v.x = 3.0, 2.0, 1.0
v.__class__ = Vector
w = Vector(10.0, 20.0, 30.0)
""" + VECTOR_USES,
    "point: a lone instance given _z, _x, _y": POINTS + """
from brivet.geometry import CartesianAxes
# The one Point the module keeps, a default argument, gets a dictionary of its own.
origin = CartesianAxes.__init__.__defaults__[0]
origin.__dict__ = dict(vars(origin))
del p, q, r, c, s, e
lone(Point, origin)
def made(x, y, z):
    point = Point.__new__(Point)
    point._z, point._x, point._y = z, x, y
    return point
p, q, r = made(1.0, 2.0, 3.0), made(4.0, 6.0, 3.0), made(7.0, 1.0, 5.0)
c, s, e = made(1.0, 1.0, 0.0), made(3.0, 1.0, 0.0), made(1.0, 3.0, 0.0)
""" + POINT_USES,
    "point: the module's own Point, an attribute deleted and stored again": """
from brivet.geometry import CartesianAxes, Line, Point
origin = CartesianAxes.__init__.__defaults__[0]
lone(Point, origin)
del origin._x
origin._x = 0.5
show("vector_to", lambda: origin.vector_to(Point(1.0, 1.0, 1.0)))
show("tuple", lambda: tuple(origin))
show("Line.length", lambda: Line(origin, (0.5, 3.0, 4.0)).length)
""",
    "node: a lone instance given z, y, x, _name, _object_id": SCIA + """
scia.Node(1, "first", 0.0, 0.0, 0.0)._serialize()  # the class as the module made it, checked
lone(scia.Node)
def made(object_id, name, x, y, z):
    node = scia.Node.__new__(scia.Node)
    node.z, node.y, node.x, node._name, node._object_id = z, y, x, name, object_id
    return node
n, m = made(7, "N7", 1.0, 2.0, 3.0), made(8, "N8", 4.0, 5.0, 6.0)
show("node", lambda: n._serialize())
show("beam", lambda: scia.Beam(1, "B", n, m, section)._serialize())
""",
    "beam: a lone instance given five attributes in another order": SCIA + """
n, m = scia.Node(1, "N1", 0.0, 0.0, 0.0), scia.Node(2, "N2", 1.0, 0.0, 0.0)
scia.Beam(1, "first", n, m, section)._serialize()  # the class as the module made it, checked
lone(scia.Beam)
b = scia.Beam.__new__(scia.Beam)
b._cross_section, b._end_node, b._begin_node, b._name, b._object_id = section, m, n, "B", 5
show("beam", lambda: b._serialize())
b._ez, b.lcs_rotation, b._layer = 0.5, None, None
show("completed", lambda: b._serialize())
""",

    # ---- class members replaced or deleted
    "point: x, y and z replaced": POINTS + """
Point.x = property(lambda self: self._x * 10)
Point.y = property(lambda self: self._y * 10)
Point.z = property(lambda self: self._z * 10)
""" + POINT_USES,
    "point: x deleted": POINTS + "del Point.x\n" + POINT_USES,
    "point: __iter__ replaced": POINTS + """
Point.__iter__ = lambda self: iter((self._z, self._y, self._x))
""" + POINT_USES,
    "point: __iter__ deleted": POINTS + "del Point.__iter__\n" + POINT_USES,
    "point: __getitem__ replaced": POINTS + """
Point.__getitem__ = lambda self, i: (self._x, self._y, self._z)[i] * 10
""" + POINT_USES,
    "point: __getitem__ deleted": POINTS + "del Point.__getitem__\n" + POINT_USES,
    "point: __iter__ and __getitem__ replaced, x, y and z deleted": POINTS + """
Point.__iter__ = lambda self: iter((self._z, self._y, self._x))
Point.__getitem__ = lambda self, i: (self._x, self._y, self._z)[i] * 10
del Point.x, Point.y, Point.z
""" + POINT_USES,
    "point: __init__ replaced": POINTS + """
def init(self, x, y, z=0.0):
    self._x, self._y, self._z = float(x) + 100, float(y), float(z)
    self.marked = True
Point.__init__ = init
""" + POINT_USES + "show('new', lambda: vars(Line(p, q).start_point))\n",
    "point: _x a class property": POINTS + """
Point._x = property(lambda self: 5.0, lambda self, value: None)
""" + POINT_USES,
    "vector: x a class property over the stored value": VECTOR_OPERANDS + """
Vector.x = property(lambda self: vars(self)["x"] * 10, lambda self, value: vars(self).__setitem__("x", value))
""" + VECTOR_USES,
    "vector: __init__ replaced": VECTOR_OPERANDS + """
def init(self, x, y, z=0.0):
    self.z, self.y, self.x = float(z), float(y) + 100, float(x)
Vector.__init__ = init
""" + VECTOR_USES + "show('made', lambda: vars(v + w))\n",
    "vector: __iter__ and __getitem__ replaced, __add__ deleted": VECTOR_OPERANDS + """
Vector.__iter__ = lambda self: iter((self.z, self.y, self.x))
Vector.__getitem__ = lambda self, i: (self.z, self.y, self.x)[i]
del Vector.__add__
""" + VECTOR_USES,
    "vector: __add__ replaced": VECTOR_OPERANDS + """
Vector.__add__ = lambda self, other: ("added", self.x, other.x)
""" + VECTOR_USES,
    "node: a property over a stored attribute, and object_id replaced": SCIA + """
n, m = scia.Node(1, "N1", 1.0, 2.0, 3.0), scia.Node(2, "N2", 4.0, 5.0, 6.0)
show("before", lambda: n._serialize())
scia.Node.x = property(lambda self: "x of " + self._name)
scia.SciaObject.object_id = property(lambda self: -self._object_id)
show("node", lambda: n._serialize())
show("beam", lambda: scia.Beam(3, "B", n, m, section)._serialize())
""",

    # ---- hooks set on instances
    "number field: _validate_parameters on the instance": """
import brivet.parametrization as form
field = form.NumberField("N", min=0, max=10, step=2)
calls = []
field._validate_parameters = lambda: calls.append("hook")
show("entity", lambda: field._generate_entity_type("n")["options"])
show("value", lambda: field._specific_validation(4, None))
show("calls", lambda: calls)
field._validate_parameters = lambda: 1 / 0
show("raising", lambda: field._specific_validation(4, None))
""",
    "node: _serialize_properties and a value on the instance": SCIA + """
n = scia.Node(1, "N1", 1.0, 2.0, 3.0)
n._serialize_properties = lambda: {"own": True}
show("node", lambda: n._serialize())
m = scia.Node(2, "N2", 1.0, 2.0, 3.0)
vars(m)["object_id"] = 99
m._serialize = lambda: "own"
show("other", lambda: (m.object_id, m._serialize(), scia.Node._serialize(m)))
""",

    # ---- a finalizer that changes the class while the kit makes a result
    "finalizer: Vector.__init__ replaced during v + w":
        finalizer_script(VECTOR_OPERANDS, VECTOR_INIT, "v + w"),
    "finalizer: Vector.__init__ replaced during v - w":
        finalizer_script(VECTOR_OPERANDS, VECTOR_INIT, "v - w"),
    "finalizer: Vector.__init__ replaced during v.cross(w)":
        finalizer_script(VECTOR_OPERANDS, VECTOR_INIT, "v.cross(w)"),
    "finalizer: Vector.__init__ replaced during Vector.__add__":
        finalizer_script(VECTOR_OPERANDS, VECTOR_INIT, "Vector.__add__(v, w)"),
    "finalizer: Vector.__init__ replaced during -v":
        finalizer_script(VECTOR_OPERANDS, VECTOR_INIT, "-v"),
    "finalizer: Point.__init__ replaced during Line.end_point":
        finalizer_script(VECTOR_OPERANDS + "line = Line((0.0, 0.0, 0.0), (1.0, 2.0, 3.0))\n",
                         'NAMES = ("_x", "_y", "_z"); Point.__init__ = marked_init', "line.end_point"),
    "finalizer: Vector.__init__ replaced during Point.vector_to":
        finalizer_script(VECTOR_OPERANDS + "p, q = Point(1.0, 2.0, 3.0), Point(2.0, 4.0, 8.0)\n", VECTOR_INIT,
                         "p.vector_to(q)"),
    "finalizer: Node.x made a property during Node()":
        finalizer_script(SCIA + 'scia.Node(1, "first", 0.0, 0.0, 0.0)\n',
                         'scia.Node.x = property(lambda self: "read", lambda self, value: setattr(self, "given", value))',
                         'scia.Node(2, "N", 1.0, 2.0, 3.0)', "result._serialize()"),
    "finalizer: Beam.__init__ replaced during Beam()":
        finalizer_script(SCIA + 'n = scia.Node(1, "N", 0.0, 0.0, 0.0)\nscia.Beam(1, "first", n, n, section)\n',
                         'NAMES = ("_object_id", "_name"); scia.Beam.__init__ = marked_init',
                         'scia.Beam(2, "B", n, n, section)', "result._serialize()"),

    # ---- subclasses
    "vector: subclasses, with and without properties": VECTOR_OPERANDS + """
class Plain(Vector):
    pass
class Scaled(Vector):
    x = property(lambda self: vars(self)["x"] * 10, lambda self, value: vars(self).__setitem__("x", value))
for cls in (Plain, Scaled):
    for v, w in ((cls(1.0, 2.0, 3.0), Vector(4.0, 5.0, 7.0)), (Vector(1.0, 2.0, 3.0), cls(4.0, 5.0, 7.0))):
        print(cls.__name__, type(v).__name__, type(w).__name__)
""" + "\n".join("        " + line for line in VECTOR_USES.strip().splitlines()),
    "point: a subclass with its own x and __iter__": POINTS + """
class Other(Point):
    x = property(lambda self: self._x * 10)
    __iter__ = lambda self: iter((self._z, self._y, self._x))
p, s = Other(1.0, 2.0, 3.0), Other(3.0, 1.0, 0.0)
""" + POINT_USES,
    "node: a subclass with its own object_id and a stored attribute shadowed": SCIA + """
class Other(scia.Node):
    object_id = property(lambda self: "id " + str(self._object_id))
    y = property(lambda self: "y", lambda self, value: None)
n, m = Other(1, "N1", 1.0, 2.0, 3.0), scia.Node(2, "N2", 4.0, 5.0, 6.0)
show("node", lambda: n._serialize())
show("beam", lambda: scia.Beam(3, "B", n, m, section)._serialize())
""",

    # ---- an instance's own dictionary with a key whose comparison runs app code
    "vector: a key's comparison replaces the dictionary": VECTOR_OPERANDS + HOSTILE_KEY + """
NAME = "x"
def ON_COMPARE(count):
    if count == 1:
        v.__dict__ = {"x": -1.0, "y": 0.0, "z": 0.0}
    return False
own_dictionary(v, {"x": 1.5, "y": 2.5, "z": 3.5}, ON_COMPARE)
show("v + Vector(1, 1, 1)", lambda: v + Vector(1.0, 1.0, 1.0))
show("comparisons", lambda: len(calls))
""",
    "vector: a key's comparison counted": VECTOR_OPERANDS + HOSTILE_KEY + """
NAME = "x"
def ON_COMPARE(count):
    return False
own_dictionary(v, {"x": 1.5, "y": 2.5, "z": 3}, ON_COMPARE)
show("v + w", lambda: v + w)
show("comparisons in v + w", lambda: len(calls))
calls.clear()
own_dictionary(w, {"x": 1.5, "y": 2.5, "z": 3.5}, ON_COMPARE)
show("w.dot(w)", lambda: w.dot(w))
show("comparisons in w.dot(w)", lambda: len(calls))
""",
    "vector: a key's comparison raises": VECTOR_OPERANDS + HOSTILE_KEY + """
NAME = "x"
def ON_COMPARE(count):
    if count == 1:
        raise KeyboardInterrupt("from a comparison")
    return False
own_dictionary(v, {"x": 1.5, "y": 2.5, "z": 3.5}, ON_COMPARE)
show("v + w", lambda: v + w)
show("comparisons", lambda: len(calls))
""",
    "point: a key's comparison replaces the dictionary": POINTS + HOSTILE_KEY + """
NAME = "_x"
def ON_COMPARE(count):
    if count == 1:
        p.__dict__ = {"_x": -1.0, "_y": 0.0, "_z": 0.0}
    return False
own_dictionary(p, {"_x": 1.5, "_y": 2.5, "_z": 3.5}, ON_COMPARE)
show("Point.vector_to", lambda: p.vector_to(q))
show("comparisons", lambda: len(calls))
""",
    "node: a key's comparison replaces the dictionary": SCIA + HOSTILE_KEY + """
n = scia.Node(1, "N1", 1.0, 2.0, 3.0)
NAME = "_object_id"
def ON_COMPARE(count):
    if count == 1:
        n.__dict__ = {"_object_id": 2, "_name": "new", "x": 0.0, "y": 0.0, "z": 0.0}
    return False
own_dictionary(n, {"_object_id": 1, "_name": "old", "x": 1.0, "y": 2.0, "z": 3.0}, ON_COMPARE)
show("node", lambda: n._serialize())
show("comparisons", lambda: len(calls))
""",
}

# What the portable way must print for a script to test what it says (its app code took effect).
PORTABLE_SHOWS = {
    "vector: a lone instance given z, x, y": "v + w: Vector(11.0, 22.0, 33.0)",
    "point: x, y and z replaced": "Line.length: 50.0",
    "number field: _validate_parameters on the instance": "calls: ['hook', 'hook']",
    "beam: a lone instance given five attributes in another order": "beam: AttributeError",
    "vector: a key's comparison raises": "v + w: KeyboardInterrupt: from a comparison",
    "vector: a key's comparison replaces the dictionary": "Vector(2.5, 1.0, 1.0)\ncomparisons: 1",
    "vector: a key's comparison counted": "comparisons in v + w: 1",
}
if sys.version_info < (3, 12):  # the collector runs at the allocation that starts it
    PORTABLE_SHOWS.update({name: "'marker': 'new __init__'" for name in SCRIPTS if "__init__ replaced during" in name})
    PORTABLE_SHOWS["finalizer: Node.x made a property during Node()"] = "'given': 1.0"
# Scripts that read past what an instance holds when they go wrong: also under the debug allocator.
DEBUG_MALLOC = ["beam: a lone instance given five attributes in another order",
                "node: a lone instance given z, y, x, _name, _object_id"]

_outputs = {}


def outputs(debug_malloc):
    """{name: (fast, portable)} of the scripts, run once per session."""
    if debug_malloc not in _outputs:
        names = DEBUG_MALLOC if debug_malloc else list(SCRIPTS)
        scripts = {name: SCRIPTS[name] for name in names}
        env = {"PYTHONMALLOC": "debug"} if debug_malloc else {}
        with ThreadPoolExecutor(2) as pool:
            fast = pool.submit(run_scripts, scripts, BRIVET_FAST_PATHS="1", **env)
            portable = pool.submit(run_scripts, scripts, BRIVET_FAST_PATHS="0", **env)
            fast, portable = fast.result(), portable.result()
        _outputs[debug_malloc] = {name: (fast[name], portable[name]) for name in names}
    return _outputs[debug_malloc]


@pytest.mark.parametrize("debug_malloc, name", [pytest.param(False, name, id=name) for name in SCRIPTS] +
                         [pytest.param(True, name, id=f"debug-malloc-{name}") for name in DEBUG_MALLOC])
def test_the_fast_paths_print_what_the_portable_way_prints(debug_malloc, name):
    fast, portable = outputs(debug_malloc)[name]
    if "!!" in portable or PORTABLE_SHOWS.get(name, "") not in portable:
        pytest.fail(f"the script did not run as written the portable way:\n{portable}", pytrace=False)
    if "!!" in fast:
        pytest.fail(f"the fast paths failed:\n{fast}\nwhere the portable way printed:\n{portable}", pytrace=False)
    if fast != portable:
        pytest.fail("the fast paths printed otherwise (-portable, +fast):\n" + "\n".join(
            difflib.unified_diff(portable.splitlines(), fast.splitlines(), "portable", "fast", lineterm="")),
            pytrace=False)
