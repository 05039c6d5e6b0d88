"""The shared bad-input table: hostile values every public constructor and
function of the kit must survive with an ordinary Python exception or a result.

Each module adds a file `rows_<module>.py` here with `ROWS`: a list of
(label, call) pairs, where `call(value)` puts one hostile value into one
argument of a public constructor or function (the other arguments valid).
`tests/test_bad_input.py` runs every row with every value of `HOSTILE`, and
with a fresh value of each kind in `CHANGING` (containers that shrink, grow or
get new items, and items that rebind the kit's globals, while the kit reads
them); rows that need a value of their own are ordinary tests beside the
module's other tests.
"""
import sys
import warnings


class FloatSub(float):
    pass


class StrSub(str):
    pass


class ListSub(list):
    pass


class DictSub(dict):
    pass


class IntSub(int):
    pass


class Raising:
    """Every special method an argument check might call raises."""

    def _fail(self, *args, **kwargs):
        raise ArithmeticError("hostile")

    __float__ = __index__ = __int__ = __bool__ = __len__ = __iter__ = __eq__ = __lt__ = __hash__ = _fail
    __getitem__ = __getattr__ = __str__ = __repr__ = __format__ = __add__ = __mul__ = _fail


class Attributes:
    """x, y and z that are properties returning a new float at each read."""

    @property
    def x(self):
        return float("1.5")

    @property
    def y(self):
        return float("2.5")

    @property
    def z(self):
        return float("3.5")


class LyingDict(dict):
    """A dict whose items(), keys(), values(), iteration and length lie about what it holds."""

    def items(self):
        return [1.0, 2.0]

    def keys(self):
        return [None]

    def values(self):
        return iter(())

    def __iter__(self):
        return iter([object(), None])

    def __len__(self):
        return sys.maxsize


class LyingList(list):
    """A list whose iteration and length disagree with what it holds."""

    def __iter__(self):
        return iter([None, "x"])

    def __len__(self):
        return sys.maxsize

    def __getitem__(self, index):
        raise IndexError(index)


class HugeLength:
    """A sized, iterable object whose length is sys.maxsize and which yields nothing."""

    def __len__(self):
        return sys.maxsize

    def __iter__(self):
        return iter(())

    def __getitem__(self, index):
        raise IndexError(index)


class Reading:
    """An item whose every read by the kit (a conversion, comparison, hash, text or attribute) first
    runs `hook`, then answers as the number 1.5 would: app code that changes, while the kit reads
    it, the container the kit is reading or the globals the kit reads."""

    def __init__(self, hook):
        object.__setattr__(self, "_hook", hook)

    def _read(self):
        object.__getattribute__(self, "_hook")()

    def __float__(self):
        self._read()
        return 1.5

    def __index__(self):
        self._read()
        return 1

    __int__ = __index__

    def __bool__(self):
        self._read()
        return True

    def __eq__(self, other):
        self._read()
        return False

    def __lt__(self, other):
        self._read()
        return False

    __le__ = __gt__ = __ge__ = __lt__

    def __hash__(self):
        self._read()
        return 1

    def __str__(self):
        self._read()
        return "1.5"

    __repr__ = __str__

    def __format__(self, spec):
        self._read()
        return format(1.5, spec)

    def __getattr__(self, name):  # x, y, z and any other attribute of a point, a field, a record
        if name.startswith("__"):
            raise AttributeError(name)
        self._read()
        return 1.5


def _shrinking_list():
    items = []
    items.extend(Reading(items.clear) for _ in range(4))
    return items


def _growing_list():
    items = []

    def grow():  # moves the list's storage while an item is read
        if len(items) < 2_000:
            items.extend(Reading(grow) for _ in range(64))

    items.extend(Reading(grow) for _ in range(4))
    return items


def _replaced_list():
    items = []

    def replace():
        items[:] = [Reading(lambda: None) for _ in range(len(items))]

    items.extend(Reading(replace) for _ in range(4))
    return items


def _shrinking_dict():
    mapping = {}
    mapping.update((f"k{i}", Reading(mapping.clear)) for i in range(4))
    return mapping


_ORIGINALS = {}  # (module, name) -> the value a global had before the running row rebound it


def _fresh_copy(value):
    """An object equal to `value` but not the same one, for plain data; None for anything else."""
    if type(value) is float:
        return float.fromhex(value.hex())
    if type(value) is int and not -5 <= value <= 256:
        return int(str(value))
    if type(value) is str and len(value) > 1:
        return "".join(list(value))
    if type(value) in (tuple, bytes) and value:
        return type(value)(list(value))
    return None


def rebind_kit_globals():
    """Rebinds every global of plain data of the kit's native modules to an equal new object. The
    first call of a row keeps the originals aside (the row puts them back); each later call releases
    the objects the call before made, while the kit may still be reading them."""
    released = []
    for module in [m for name, m in list(sys.modules.items()) if name.startswith("brivet") and m is not None]:
        if not getattr(module, "__file__", "").endswith((".so", ".pyd")):
            continue
        for name in list(vars(module)):
            value = vars(module)[name]
            copy = None if name.startswith("__") else _fresh_copy(value)
            if copy is not None:
                _ORIGINALS.setdefault((module, name), value)
                setattr(module, name, copy)
                released.append(value)
        value = copy = None
    # With the interpreter's list of free floats full, a released float goes back to the memory
    # allocator (and under PYTHONMALLOC=debug is overwritten at once).
    [float(i) + 0.5 for i in range(300)]
    del released[:]


def rebinding_item():
    """An item whose reads rebind the kit's globals, made after a first rebinding, so that the
    globals the kit reads are held by their modules alone."""
    rebind_kit_globals()
    return Reading(rebind_kit_globals)


def _restore_globals():
    while _ORIGINALS:
        (module, name), value = _ORIGINALS.popitem()
        setattr(module, name, value)


# Hostile values that change while the kit reads them, made afresh for each row.
CHANGING = {
    "shrinking list": _shrinking_list,
    "growing list": _growing_list,
    "list with replaced items": _replaced_list,
    "shrinking dict": _shrinking_dict,
    "item rebinding globals": rebinding_item,
    "list rebinding globals": lambda: [rebinding_item() for _ in range(3)],
}


def _cyclic_list():
    items = [1.0, 2.0]
    items.append(items)
    return items


def _cyclic_dict():
    mapping = {"a": 1}
    mapping["self"] = mapping
    return mapping


def _deep_list(depth=10_000):
    items = []
    for _ in range(depth):
        items = [items]
    return items


HOSTILE = {
    "None": None,
    "object": object(),
    "text": "text",
    "lone surrogate": "\ud800",
    "bytes": b"\x00\xff",
    "nan": float("nan"),
    "inf": float("inf"),
    "-inf": float("-inf"),
    "huge int": 10**400,
    "negative": -1,
    "zero": 0,
    "bool": True,
    "float subclass": FloatSub(1.5),
    "str subclass": StrSub("x"),
    "int subclass": IntSub(2),
    "list subclass": ListSub([1.0, 2.0, 3.0]),
    "dict subclass": DictSub(a=1),
    "empty list": [],
    "ragged list": [[1.0, 2.0], [1.0]],
    "raising": Raising(),
    "property attributes": Attributes(),
    "cyclic list": _cyclic_list(),
    "cyclic dict": _cyclic_dict(),
    "deep list": _deep_list(),
    "lying dict": LyingDict(a=1),
    "lying list": LyingList([1.0, 2.0, 3.0]),
    "huge length": HugeLength(),
}

# Texts that only a fault of the native code can produce.
INTERNAL_TEXTS = ("pybind11", "Internal error", "Unable to cast", "Unable to convert", "native error",
                  "error return without exception set", "returned NULL", "returned a result with an exception set",
                  "a value of an unsupported type was given", "failed unexpectedly",
                  "bad argument to internal function", "is not a BaseException subclass")


def _check_text(text, what):
    for internal in INTERNAL_TEXTS:
        if internal in text:
            raise AssertionError(f"internal error text: {what!r}")


def run_row(call, value):
    """Runs one row; fails on an internal error, passes on a result or an ordinary exception.
    Warnings are part of the outcome (a hostile value may well be warned about): each must be an
    ordinary warning with a text of its own."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            call(value)
        except SystemError as error:
            raise AssertionError(f"internal error: {error!r}") from error
        except Exception as error:  # an ordinary exception is the expected outcome
            if not isinstance(error, RecursionError):
                _check_text(str(error), error)
        finally:
            _restore_globals()
    for warning in caught:
        assert issubclass(warning.category, Warning), warning
        _check_text(str(warning.message), warning.message)
