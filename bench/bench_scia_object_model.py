"""Building and serialising a SCIA model of 10,000 nodes, 20,000 beams and 1,000
point supports with brivet.external.scia.object, against pure-Python classes
of the same behaviour (the same argument checks, stored attributes,
properties and dictionaries).

Target: the kit is at least 2x faster (speed-up >= 2) building and
serialising the model."""
from abc import ABC, abstractmethod

from harness import Case, compare

NODES, BEAMS, SUPPORTS = 10_000, 20_000, 1_000


# ---------------------------------------------------------------- the baseline

def _refuse(name, value):
    raise TypeError(f"Argument '{name}' has incorrect type (expected str, got {type(value).__name__})")


def _as_float(value):
    if type(value) is float:
        return value
    if isinstance(value, (str, bytes)) or value is None:
        raise TypeError(f"must be real number, not {type(value).__name__}")
    return float(value)


class SciaObject(ABC):
    def __init__(self, object_id, name):
        if name is not None and type(name) is not str:
            _refuse("name", name)
        self._object_id = object_id
        self._name = name

    @property
    def object_id(self):
        return self._object_id

    @property
    def name(self):
        return self._name

    @abstractmethod
    def _serialize_properties(self):
        raise NotImplementedError

    def _serialize(self):
        return {type(self).__name__: {"object_id": self._object_id, "name": self._name,
                                      **self._serialize_properties()}}


class Material:
    def __init__(self, object_id, name):
        if name is not None and type(name) is not str:
            _refuse("name", name)
        self.object_id = object_id
        self.name = name


class RectangularCrossSection(SciaObject):
    def __init__(self, object_id, name, material, width, height):
        width, height = _as_float(width), _as_float(height)
        if name is not None and type(name) is not str:
            _refuse("name", name)
        super().__init__(object_id, name)
        self.material = material
        self.width = width
        self.height = height

    def _serialize_properties(self):
        return {"material": self.material, "width": self.width, "height": self.height}


class Node(SciaObject):
    def __init__(self, object_id, name, x, y, z):
        x, y, z = _as_float(x), _as_float(y), _as_float(z)
        if name is not None and type(name) is not str:
            _refuse("name", name)
        super().__init__(object_id, name)
        self.x = x
        self.y = y
        self.z = z

    def _serialize_properties(self):
        return {"x": self.x, "y": self.y, "z": self.z}


class Beam(SciaObject):
    def __init__(self, object_id, name, begin_node, end_node, cross_section, ez=None, lcs_rotation=None, layer=None):
        if name is not None and type(name) is not str:
            _refuse("name", name)
        super().__init__(object_id, name)
        self._begin_node = begin_node
        self._end_node = end_node
        self._cross_section = cross_section
        self._ez = ez
        self.lcs_rotation = lcs_rotation
        self._layer = layer

    @property
    def begin_node(self):
        return self._begin_node

    @property
    def end_node(self):
        return self._end_node

    def _serialize_properties(self):
        properties = {"begin_node": self._begin_node.object_id, "end_node": self._end_node.object_id,
                      "cross_section": self._cross_section.object_id}
        if self._ez is not None:
            properties["ez"] = self._ez
        if self.lcs_rotation is not None:
            properties["lcs_rotation"] = self.lcs_rotation
        if self._layer is not None:
            properties["layer"] = self._layer.object_id
        return properties


class PointSupport(SciaObject):
    class Constraint:
        CUSTOM = 3

    def __init__(self, object_id, name, node, spring_type, freedom, stiffness, c_sys, default_size=0.2,
                 angle=None):
        default_size = _as_float(default_size)
        if name is not None and type(name) is not str:
            _refuse("name", name)
        super().__init__(object_id, name)
        self._node = node
        self.spring_type = spring_type
        self.freedom = freedom
        self.stiffness = stiffness
        self.default_size = default_size
        self.c_sys = c_sys
        self._angle = angle

    @property
    def node(self):
        return self._node

    @property
    def constraint(self):
        return self.Constraint.CUSTOM

    def _serialize_properties(self):
        properties = {"node": self._node.object_id, "constraint": self.constraint,
                      "spring_type": self.spring_type.value, "freedom": tuple(f.value for f in self.freedom),
                      "stiffness": self.stiffness, "default_size": self.default_size, "c_sys": self.c_sys.value}
        if self._angle:
            properties["angle"] = self._angle
        return properties


# ---------------------------------------------------------------- the model

# The names and coordinates are the app's, made beforehand; the statements
# time the kit's objects.
MODEL = """
material = Material(1, "S235")
section = RectangularCrossSection(1, "R", material, 0.2, 0.4)
nodes = [Node(i, name, x, y, 0.0) for i, name, x, y in node_rows]
beams = [Beam(i, name, nodes[i % NODES], nodes[(i + 1) % NODES], section) for i, name in beam_rows]
supports = [PointSupport(i, name, nodes[i], spring_type, freedom, stiffness, c_sys) for i, name in support_rows]
"""
SERIALISE = """
out = [section._serialize()]
out += [n._serialize() for n in nodes]
out += [b._serialize() for b in beams]
out += [s._serialize() for s in supports]
"""


def _namespace(classes):
    import brivet.external.scia.object as kit

    namespace = dict(classes, NODES=NODES,
                     node_rows=[(i, f"N{i}", float(i % 100), float(i // 100)) for i in range(NODES)],
                     beam_rows=[(i, f"B{i}") for i in range(BEAMS)],
                     support_rows=[(i, f"S{i}") for i in range(SUPPORTS)],
                     spring_type=kit.PointSupport.Type.STANDARD, c_sys=kit.PointSupport.CSys.GLOBAL,
                     freedom=(kit.PointSupport.Freedom.RIGID,) * 6, stiffness=(0.0,) * 6)
    exec(MODEL, namespace)
    return namespace


def main():
    import brivet.external.scia.object as kit

    names = ("Material", "RectangularCrossSection", "Node", "Beam", "PointSupport")
    kit_classes = {name: getattr(kit, name) for name in names}
    python_classes = {name: globals()[name] for name in names}
    kit_namespace, python_namespace = _namespace(kit_classes), _namespace(python_classes)
    # Both write the same dictionaries.
    exec(SERIALISE, kit_namespace)
    exec(SERIALISE, python_namespace)
    assert repr(kit_namespace["out"][1:]) == repr(python_namespace["out"][1:])

    namespace = {"kit": kit_namespace, "python": python_namespace, "MODEL": MODEL, "SERIALISE": SERIALISE}
    cases = [
        Case("build the model", "exec(MODEL, kit)", "exec(MODEL, python)"),
        Case("serialise the model", "exec(SERIALISE, kit)", "exec(SERIALISE, python)"),
        Case("build and serialise", "exec(MODEL, kit); exec(SERIALISE, kit)",
             "exec(MODEL, python); exec(SERIALISE, python)"),
    ]
    compare(f"SCIA model of {NODES:,} nodes, {BEAMS:,} beams and {SUPPORTS:,} point supports",
            "pure-Python classes of the same behaviour", cases, namespace, number=3, repeat=5)


if __name__ == "__main__":
    main()
