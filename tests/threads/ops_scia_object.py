import brivet.external.scia.object as scia
from scia_support import model

MODULES = [scia]


def _plain(value):
    """Data to compare between runs: model objects as their class and id, the
    other objects a dictionary holds (materials, section elements, profile
    spans) as their own dictionaries."""
    if isinstance(value, dict):
        return {_plain(key): _plain(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return type(value)(_plain(item) for item in value)
    if isinstance(value, scia.SciaObject):
        return type(value).__name__, value.object_id
    if hasattr(value, "_serialize"):
        return ("object", _plain(value._serialize()))
    return value


def _properties(obj):
    names = sorted(name for name in dir(type(obj)) if isinstance(getattr(type(obj), name), property))
    return {name: _plain(getattr(obj, name)) for name in names}


class _Tagged(scia.Node):
    """An app's node: its own constructor and dictionary on top of the kit's."""

    def __init__(self, object_id, name, x, y, z, tag):
        self.tag = tag
        super().__init__(object_id, name, x, y, z)

    def _serialize_properties(self):
        return {**super()._serialize_properties(), "tag": self.tag}


def _build_and_write(_):
    return [_plain(obj._serialize()) for obj in model().values()]


def _write(made):
    return [_plain(obj._serialize()) for obj in made.values()]


def _read(made):
    return [(list(vars(obj)), _properties(obj)) for obj in made.values()]


def _frame(_):
    material = scia.Material(1, "S235")
    section = scia.RectangularCrossSection(1, "R", material, 0.2, 0.4)
    nodes = [_Tagged(i, f"N{i}", i, 0, 0, i % 3) if i % 2 else scia.Node(i, f"N{i}", i, 0, 0) for i in range(40)]
    beams = [scia.Beam(i, f"B{i}", nodes[i], nodes[i + 1], section) for i in range(39)]
    free = scia.PointSupport.Freedom
    supports = [scia.PointSupport(i, f"S{i}", nodes[i], scia.PointSupport.Type.STANDARD, (free.RIGID,) * 6,
                                  (0.0,) * 6, scia.PointSupport.CSys.GLOBAL) for i in (0, 39)]
    return [_plain(obj._serialize()) for obj in [section, *nodes, *beams, *supports]]


OPERATIONS = [
    ("build a model of every class and write it", lambda: None, _build_and_write),
    ("write a shared model", model, _write),
    ("read the attributes and properties of a shared model", model, _read),
    ("build and write a frame with app nodes", lambda: None, _frame),
]
