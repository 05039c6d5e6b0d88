"""The shared bad-input table: hostile values every public constructor and
function of the kit must survive with an ordinary Python exception or a result.

Each module adds a file `rows_<module>.py` here with `ROWS`: a list of
(label, call) pairs, where `call(value)` puts one hostile value into one
argument of a public constructor or function (the other arguments valid).
`tests/test_bad_input.py` runs every row with every value of `HOSTILE`; rows
that need a value of their own (an object that mutates what is being read)
are ordinary tests beside the module's other tests.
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
    for warning in caught:
        assert issubclass(warning.category, Warning), warning
        _check_text(str(warning.message), warning.message)
