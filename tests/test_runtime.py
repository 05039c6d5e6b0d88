"""The native runtime on its own, through the small brivet._runtime_test module."""
import abc
import copy
import functools
import importlib
import inspect
import os
import pickle
import re
import sys
import traceback
import types
import warnings

import pytest

import brivet._runtime_test as rt
from depth_support import nested, raises_recursion_error
from fresh_interpreter import run_python


# Pure-Python twins of the native functions, for comparing error texts.
def three(x, y, z):
    pass


def first(a, b, c=3):
    pass


def keyword_only(*, x, y, z=0):
    pass


def echo(a, b=None, *rest, key, flag=False, **options):
    pass


PYTHON_TWINS = {"three": three, "first": first, "keyword_only": keyword_only, "echo": echo}


BINDING_ERRORS = [
    ("three", (1,), {}),
    ("three", (), {}),
    ("three", (1, 2, 3, 4), {}),
    ("three", (1,), {"x": 1, "y": 2, "z": 3}),
    ("three", (1, 2, 3), {"w": 1}),
    ("first", (1, 2, 3, 4), {}),
    ("first", (1,), {}),
    ("first", (1, 2, 3, 4), {"zz": 1}),
    ("keyword_only", (), {}),
    ("keyword_only", (1,), {}),
    ("keyword_only", (1,), {"x": 1, "y": 2}),
    ("keyword_only", (1, 2), {"x": 1, "y": 2}),
    ("echo", (), {}),
    ("echo", (1,), {}),
    ("echo", (1,), {"a": 2, "key": 1}),
    # Mistyped keywords: from 3.13 on the interpreter suggests the closest name.
    ("first", (1,), {"bb": 2}),
    ("first", (1, 2), {"C": 3}),
    ("keyword_only", (), {"X": 1, "y": 2}),
    ("keyword_only", (), {"x": 1, "y": 2, "zzzzzz": 3}),
    ("three", (1, 2), {"w": 3}),
]


@pytest.mark.parametrize("name, args, kwargs", BINDING_ERRORS)
def test_binding_errors_use_the_interpreters_wording(name, args, kwargs):
    twin = PYTHON_TWINS[name]
    with pytest.raises(TypeError) as expected:
        twin(*args, **kwargs)
    with pytest.raises(TypeError) as native:
        getattr(rt, name)(*args, **kwargs)
    assert str(native.value) == str(expected.value)


def test_keywords_must_be_strings():
    with pytest.raises(TypeError, match="keywords must be strings"):
        rt.first(1, 2, **{1: 2})


def test_binding_fills_defaults_varargs_and_varkw():
    assert rt.echo(1, key=2) == (1, None, (), 2, False, {})
    assert rt.echo(1, 2, 3, 4, key=5, flag=True, other=6) == (1, 2, (3, 4), 5, True, {"other": 6})
    assert rt.echo(key="k", a=0) == (0, None, (), "k", False, {})
    assert rt.given() == (False, False)
    assert rt.given(None, b=None) == (True, True)


def test_signature_and_metadata():
    sig = inspect.signature(rt.echo)
    assert str(sig) == "(a: int, b=None, *rest, key: 'Key', flag=False, **options) -> tuple"
    kinds = [p.kind for p in sig.parameters.values()]
    P = inspect.Parameter
    assert kinds == [P.POSITIONAL_OR_KEYWORD, P.POSITIONAL_OR_KEYWORD, P.VAR_POSITIONAL, P.KEYWORD_ONLY,
                     P.KEYWORD_ONLY, P.VAR_KEYWORD]
    assert rt.echo.__defaults__ == (None,)
    assert rt.echo.__kwdefaults__ == {"flag": False}
    assert rt.three.__defaults__ is None and rt.three.__kwdefaults__ is None
    assert rt.echo.__annotations__ == {"a": int, "key": "Key", "return": tuple}
    assert (rt.echo.__name__, rt.echo.__qualname__, rt.echo.__module__) == ("echo", "echo", "brivet._runtime_test")
    assert rt.echo.__doc__ == "Echoes its bound arguments."
    assert rt.Shape.describe.__qualname__ == "Shape.describe"
    assert rt.Outer.Inner.ping.__qualname__ == "Outer.Inner.ping"
    assert str(inspect.signature(rt.Shape().describe)) == "(*, upper=False)"
    assert str(inspect.signature(rt.Shape.make)) == "(name)"
    assert rt.echo.__globals__ is vars(rt)


def test_function_attributes_are_writable_and_decorators_work():
    f = rt.keyword_only
    f.__doc__ = "new doc"
    f.custom = 1
    try:
        assert f.__doc__ == "new doc"
        assert f.__dict__["custom"] == 1
    finally:
        f.__doc__ = None
        del f.custom

    wrapped = functools.wraps(rt.echo)(lambda *a, **k: rt.echo(*a, **k))
    assert wrapped.__name__ == "echo" and wrapped.__wrapped__ is rt.echo
    assert str(inspect.signature(wrapped)) == str(inspect.signature(rt.echo))


def test_platform_deprecation_decorators_wrap_native_functions():
    from brivet.core import _removed_argument_deprecation, _renamed_argument_deprecation

    renamed = _renamed_argument_deprecation("old", "key", "1")(rt.echo)
    removed = _removed_argument_deprecation("gone", argument_index=1, upgrade_id="2")(rt.first)
    with pytest.warns(DeprecationWarning):
        assert renamed(1, old=2) == (1, None, (), 2, False, {})
    with pytest.warns(DeprecationWarning):
        assert removed(1, "dropped", 2) == 1
    assert inspect.signature(renamed) == inspect.signature(rt.echo)
    renamed.__doc__ = "assignable"


def test_descriptor_binding_and_class_members():
    shape = rt.Shape()
    assert isinstance(shape.describe, types.MethodType)
    assert rt.Shape.describe.__get__(None, rt.Shape) is rt.Shape.describe
    assert shape.describe() == "shape with 0 sides"
    assert shape.describe(upper=True) == "SHAPE WITH 0 SIDES"
    assert shape.label == "<shape>"
    shape.label = "box"
    assert shape.name == "box"
    assert rt.Shape.label.__doc__ == "The name in angle brackets."
    assert rt.Shape.unit() == (1,) and shape.unit(5) == (5,)
    assert rt.Shape.make("made").name == "made"
    assert rt.OldShape is rt.Shape
    assert rt.Shape.__doc__ == "A shape with a name."
    assert (rt.Shape.__module__, rt.Shape.__qualname__) == ("brivet._runtime_test", "Shape")


def test_property_with_a_declared_setter_value():
    square = rt.Square(3)
    square.side = 5
    assert square.side == 5.0 and type(square.size) is float
    with pytest.raises(TypeError):
        square.side = "5"
    assert square.size == 5.0
    assert str(inspect.signature(rt.Square.side.fset)) == "(self, value: float) -> None"


def test_enumeration_with_integer_members():
    assert [(level.name, level.value) for level in rt.Level] == [("LOW", 0), ("HIGH", 1)]
    assert rt.Level.ZERO is rt.Level.LOW and rt.Level(1) is rt.Level.HIGH
    assert rt.Level.__doc__ == "Two levels and an alias."
    assert (rt.Level.__module__, rt.Level.__qualname__) == ("brivet._runtime_test", "Level")


def test_for_loop_and_dict_of_interned_keys():
    def broken():
        yield 1
        raise KeyError("mid-way")

    assert rt.collect(iter(range(3))) == [0, 1, 2] and rt.collect({"x": 1}) == ["x"]
    with pytest.raises(KeyError, match="mid-way"):
        rt.collect(broken())
    with pytest.raises(TypeError):
        rt.collect(5)
    assert list(rt.pair(1, None).items()) == [("a", 1), ("b", None)]


def test_regex_pattern_through_the_re_module():
    assert isinstance(rt.pattern("a.b"), re.Pattern)
    assert rt.pattern("a.b").match("a\nb") is None
    assert rt.pattern("a.b", re.DOTALL).match("a\nb")
    with pytest.raises(re.error):
        rt.pattern("(")


def test_native_class_can_be_subclassed_with_super_calls():
    square = rt.Square(3)
    assert (square.name, square.size, square.describe()) == ("square", 3.0, "square with 4 sides")

    class Named(rt.Shape):
        def describe(self, **kwargs):
            return "named " + super().describe(**kwargs)

    assert Named("n").describe() == "named n with 0 sides"


def test_abstract_members_and_metaclasses():
    class Solid(abc.ABC):  # the same class in Python: the interpreter's refusal is the one expected
        @abc.abstractmethod
        def volume(self):
            raise NotImplementedError

    assert isinstance(rt.Solid, abc.ABCMeta)
    with pytest.raises(TypeError) as in_python:
        Solid()
    with pytest.raises(TypeError) as native:
        rt.Solid()
    assert str(native.value) == str(in_python.value) and "volume" in str(native.value)

    class Cube(rt.Solid):
        def volume(self):
            return 1

    assert Cube().volume() == 1
    assert rt.Ordered.__fields__[:2] == ("zeta", "alpha")
    assert type(rt.Ordered).__name__ == "_OrderedClass"
    assert rt.Direction.UP.flipped() is rt.Direction.DOWN
    assert [d.value for d in rt.Direction] == ["up", "down"]


def test_typed_arguments():
    assert rt.typed(1) == (1.0, 2.0, None, None)
    assert type(rt.typed(1)[0]) is float
    assert rt.typed(True, 3, 4, identifier="x") == (1.0, 3.0, 4, "x")

    class Index:
        def __index__(self):
            return 7

    assert rt.typed(Index())[0] == 7.0
    for bad in ("1", None, [1]):
        with pytest.raises(TypeError):
            rt.typed(bad)

    class Text(str):
        pass

    with pytest.raises(TypeError, match=r"^Argument 'identifier' has incorrect type \(expected str, got Text\)$"):
        rt.typed(1, identifier=Text("x"))


def _sized_by_keywords(length, *rest):
    return rt.sized(length, **dict(zip(("label", "width"), rest)))


@pytest.mark.parametrize("call", [rt.sized, _sized_by_keywords], ids=["positional", "keywords"])
def test_conversions_are_the_same_for_positional_and_keyword_calls(call):
    assert call(1) == (1.0, None, 2.0)
    assert call(True, "a", 3) == (1.0, "a", 3.0)
    assert [type(v) for v in call(1, None, 3)] == [float, type(None), float]
    # The float conversions run before the type tests.
    with pytest.raises(TypeError, match="^must be real number, not str$"):
        call("1", 5)
    with pytest.raises(TypeError, match="^must be real number, not str$"):
        call(1, 5, "2")
    with pytest.raises(TypeError, match=r"^Argument 'label' has incorrect type \(expected str, got int\)$"):
        call(1, 5, 2)


class Square:  # the Python twin of rt.Square's constructor, for its error texts
    def __init__(self, size=1.0):
        pass


def test_classes_with_a_native_init_take_keywords_and_follow_a_reassigned_init(monkeypatch):
    assert rt.Square(size=2).size == 2.0
    for args, kwargs in [((), {"side": 2}), ((1, 2), {})]:
        with pytest.raises(TypeError) as expected:
            Square(*args, **kwargs)
        with pytest.raises(TypeError) as native:
            rt.Square(*args, **kwargs)
        assert str(native.value) == str(expected.value)

    class Bigger(rt.Square):
        pass

    assert Bigger(5).size == 5.0

    def init(self, size=1):
        self.size = "replaced"
        return size

    monkeypatch.setattr(rt.Square, "__init__", init)
    with pytest.raises(TypeError, match="^__init__\\(\\) should return None, not 'int'$"):
        rt.Square()
    monkeypatch.undo()
    assert rt.Square(3).size == 3.0 and Bigger(4).size == 4.0


def test_errors_warnings_and_pickling():
    with pytest.raises(ValueError, match="boom") as info:
        rt.fail("boom")
    assert isinstance(info.value.__cause__, KeyError)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        rt.warn_user("careful")
    assert caught[0].category is UserWarning and str(caught[0].message) == "careful"
    assert pickle.loads(pickle.dumps(rt.echo)) is rt.echo
    assert pickle.loads(pickle.dumps(rt.Shape.describe)) is rt.Shape.describe
    assert copy.deepcopy(rt.echo) is rt.echo
    assert repr(rt.echo).startswith("<function echo at 0x")


def test_import_again_and_reload_give_the_same_module():
    assert importlib.reload(rt) is rt
    name = rt.__name__
    saved = sys.modules.pop(name)
    try:
        assert importlib.import_module(name) is saved
    finally:
        sys.modules[name] = saved


def test_failed_load_is_forgotten_and_module_registers_itself():
    out = run_python("""
        import importlib, importlib.util, os, sys
        try:
            import brivet._runtime_test
        except ImportError as e:
            print("first:", e)
        del os.environ["BRIVET_RUNTIME_TEST_FAIL"]
        spec = importlib.util.find_spec("brivet._runtime_test")
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        print("second:", module.load_count, sys.modules["brivet._runtime_test"] is module)
    """, BRIVET_RUNTIME_TEST_FAIL="1")
    assert out.splitlines() == ["first: load failure requested", "second: 1 True"]


def test_recursion_through_native_functions_raises_recursion_error():
    def again(x):
        return rt.call_with(again, x)

    with pytest.raises(RecursionError):
        rt.call_with(again, 1)
    # The interpreter is still usable and the depth was given back.
    assert rt.call_with(lambda x: x + 1, 1) == 2


def test_native_recursion_stops_before_the_c_stack_runs_out():
    deep = nested(lambda inner: [inner], 200_000)
    raises_recursion_error(lambda: rt.depth(deep), limits=(10_000, 1_000_000))
    cyclic = []
    cyclic.append(cyclic)
    raises_recursion_error(lambda: rt.depth(cyclic))

    def again(x):
        return rt.call_with(again, x)

    raises_recursion_error(lambda: rt.call_with(again, 1), limits=(1_000_000,))
    assert rt.depth(nested(lambda inner: [inner], 500)) == 500


def _with_in_python(manager, body):
    with manager as entered:
        result = body(entered)
    return result


def _outcome(call):
    try:
        return "result", call()
    except Exception as error:
        return type(error), str(error)


def test_with_statement_as_the_interpreter_runs_it():
    class Manager:
        def __init__(self, suppress):
            self.suppress, self.seen = suppress, []

        def __enter__(self):
            return "entered"

        def __exit__(self, *error):
            self.seen.append(error[0])
            return self.suppress

    class EnterOnly:
        def __enter__(self):
            return 1

    class ExitOnly:
        def __exit__(self, *error):
            return False

    def fail(_):
        raise KeyError("inner")

    shadowed = Manager(True)
    shadowed.__exit__ = lambda *error: False  # the statement looks __exit__ up on the class
    cases = [(Manager(False), lambda entered: entered + "!"), (Manager(False), lambda _: None),
             (Manager(False), fail), (Manager(True), fail), (shadowed, fail), (EnterOnly(), len), (ExitOnly(), len)]
    for manager, body in cases:
        expected = _outcome(lambda: _with_in_python(manager, body))
        seen = list(getattr(manager, "seen", []))
        assert _outcome(lambda: rt.with_assigned(manager, body)) == expected, (manager, body)
        assert getattr(manager, "seen", [])[len(seen):] == seen


def test_an_error_through_a_with_statement_keeps_its_traceback():
    tracebacks = []

    class Manager:
        def __enter__(self):
            return None

        def __exit__(self, kind, error, error_traceback):
            tracebacks.append(error_traceback)
            return False

    def fail(_):
        raise KeyError("inner")

    with pytest.raises(KeyError) as raised:
        rt.with_assigned(Manager(), fail)
    tracebacks.append(raised.value.__traceback__)
    assert [traceback.extract_tb(entries)[-1].name for entries in tracebacks] == ["fail", "fail"]


def test_each_thread_checks_its_own_stack():
    # Threads of different stack sizes, started and ended in turn (a new
    # thread's stack may be mapped where an ended one's was): each stops deep
    # input in time for its own stack, and no sooner.
    out = run_python("""
        import sys, threading
        import brivet._runtime_test as rt
        sys.setrecursionlimit(1_000_000)
        deep, shallow = [], []
        for _ in range(1_000_000):
            deep = [deep]
        for _ in range(500):
            shallow = [shallow]
        outcomes = []

        def run():
            try:
                rt.depth(deep)
                outcomes.append("no error")
            except RecursionError:
                outcomes.append(rt.depth(shallow))

        # The smallest stack (512 KiB) still holds the shallow input in the
        # sanitizer's build, whose frames are several times larger.
        for size in [192, 2, 192, 4, 2, 192, 2, 8] * 3:
            threading.stack_size(size * 256 * 1024)
            thread = threading.Thread(target=run)
            thread.start()
            thread.join()
        print(outcomes)
    """)
    assert out == str([501] * 24) + "\n"


def test_bodies_read_named_slots_checked_against_the_parameters():
    assert rt.span(1, stop=5) == (1, 5, 1)
    with pytest.raises(RuntimeError, match=re.escape(
            "the body of span reads the slots (start, stop, step_) but its parameters are (start, end, step)")):
        rt.define_mismatched()


FAST_PATHS = os.environ.get("BRIVET_FAST_PATHS") != "0"  # the suite also runs with them switched off


@pytest.mark.parametrize("setting, expected", [("1", "(True, True)"), ("0", "(False, False)")])
def test_fast_paths_are_on_and_the_instance_layout_confirmed_unless_switched_off(setting, expected):
    out = run_python('''
        import brivet._runtime_test as rt
        print(rt.fast_paths())
    ''', BRIVET_FAST_PATHS=setting)
    assert out == expected + "\n"
    assert rt.fast_paths() == (FAST_PATHS, FAST_PATHS)


def test_a_class_watch_sees_every_change_that_matters():
    def fresh_class():
        class Base:
            def __init__(self):
                pass

        class Watched(Base):
            pass

        return Base, Watched

    def unrelated(cls):
        cls.note = 1

    cases = [
        (lambda base, cls: None, True),
        (lambda base, cls: unrelated(cls), True),  # the tag moves, the state stays
        (lambda base, cls: setattr(cls, "__init__", lambda self: None), False),
        (lambda base, cls: setattr(base, "__init__", lambda self: None), False),
        (lambda base, cls: setattr(cls, "__setattr__", lambda self, name, value: None), False),
        (lambda base, cls: setattr(cls, "__getattribute__", lambda self, name: None), False),
        (lambda base, cls: setattr(cls, "__setattr__", object.__setattr__), True),  # the same slot as before
    ]
    for change, kept in cases:
        base, cls = fresh_class()
        expected = (True, kept) if FAST_PATHS else (False, False)  # switched off, nothing counts as unchanged
        assert rt.watch(cls, ["__init__"], lambda: change(base, cls)) == expected


def test_filling_a_fresh_instance_is_what_assignments_leave():
    class Value:
        pass

    first = Value()
    first.a, first.b, first.c = 1.0, 2.0, 3.0  # the class's attribute keys: a, b, c
    fresh = Value()
    names, values = ("a", "b", "c"), ("x", "y", "z")
    if not FAST_PATHS:
        assert not rt.fill_fresh(fresh, names, values) and vars(fresh) == {}
        return
    assert rt.fill_fresh(fresh, names, values)
    assert vars(fresh) == {"a": "x", "b": "y", "c": "z"} and list(vars(fresh)) == ["a", "b", "c"]
    fresh.d = 4
    assert list(vars(fresh)) == ["a", "b", "c", "d"]
    used = Value()
    used.a = 0
    assert not rt.fill_fresh(used, names, values)
    assert vars(used) == {"a": 0}


@pytest.mark.parametrize(
    "values",
    [
        pytest.param(lambda value: [value, value], id="a value too many"),
        pytest.param(lambda value: iter([value, value, value, value]), id="an iterator with a value too many"),
        pytest.param(lambda value: [value, value, value], id="filled or refused"),
    ],
)
def test_filling_keeps_no_reference_of_a_value_it_did_not_store(values):
    class Value:
        pass

    first = Value()
    first.a, first.b, first.c = 1.0, 2.0, 3.0
    value = object()
    before = sys.getrefcount(value)
    for _ in range(20):
        try:
            rt.fill_fresh(Value(), ("a", "b", "c"), values(value))  # the instance, filled or not, goes at once
        except ValueError:
            pass
    assert sys.getrefcount(value) == before


class Sentinel(Exception):
    pass


@pytest.mark.parametrize(
    "rebound, error, text",
    [
        (None, TypeError, "'NoneType' object is not callable"),
        (str, TypeError, "exceptions must derive from BaseException"),
        (lambda message: Sentinel(message), Sentinel, "text"),
        (lambda message: Sentinel, Sentinel, ""),
        (lambda message: 1 / 0, ZeroDivisionError, "division by zero"),
    ],
)
def test_raising_through_a_rebound_name_does_what_python_raise_does(rebound, error, text):
    # As `raise name(message)` with `name` rebound by app code.
    with pytest.raises(error) as caught:
        rt.raise_with(rebound, "text")
    assert str(caught.value) == text


def test_import_reports_only_a_missing_name_as_missing(monkeypatch):
    module = types.ModuleType("brivet_lookup_fails")

    def lookup(name):
        if name == "broken":
            raise RuntimeError("lookup failed")
        raise AttributeError(name)

    module.__getattr__ = lookup
    monkeypatch.setitem(sys.modules, module.__name__, module)
    with pytest.raises(RuntimeError, match="^lookup failed$"):
        rt.import_name(module.__name__, "broken")
    with pytest.raises(ImportError, match="^cannot import name 'absent' from 'brivet_lookup_fails'$"):
        rt.import_name(module.__name__, "absent")


def test_closure_keeps_its_captures_where_the_collector_sees_them():
    import gc
    import weakref

    class Holder:
        def __init__(self):
            self.payload = bytearray(1000)
            self.fetch = rt.wrap(self.get)

        def get(self):
            return len(self.payload)

    holder = Holder()
    assert holder.fetch() == 1000
    assert holder.fetch.__qualname__ == "wrap.<locals>.wrapper"
    assert holder.fetch.__module__ == "brivet._runtime_test"
    assert holder.fetch.__doc__ == "Calls the wrapped function."
    gone = weakref.ref(holder)
    del holder
    gc.collect()
    assert gone() is None


@pytest.mark.parametrize(
    "kind, error, text",
    [
        ("cast", TypeError, "a value of an unsupported type was given"),
        ("logic", SystemError, "an operation of the kit's native code failed unexpectedly"),
        ("length", MemoryError, ""),
        ("unset", SystemError, "error return without exception set"),
        ("other", SystemError, "an operation of the kit's native code failed unexpectedly"),
    ],
)
def test_native_exceptions_reach_app_code_as_python_errors(kind, error, text):
    with pytest.raises(error) as caught:
        rt.throw_native(kind)
    assert str(caught.value) == text


def test_suppressing_expected_errors_module_globals_and_keyword_names():
    assert rt.get({"a": 1}, "a", None) == 1 and rt.get({}, "a", "none") == "none" and rt.get([], 0, 5) == 5
    with pytest.raises(TypeError):
        rt.get(None, "a", None)
    assert rt.module_global("load_count") == rt.load_count
    with pytest.raises(NameError, match="name 'missing' is not defined"):
        rt.module_global("missing")
    assert rt.call_keywords(lambda a, *, b, c: (a, b, c)) == (1, 2, 3)


def test_globals_are_looked_up_when_the_call_runs():
    assert rt.lookup("load_count") == rt.load_count
    assert rt.lookup("len") is len
    with pytest.raises(NameError, match="name 'nowhere' is not defined") as missing:
        rt.lookup("nowhere")
    try:
        nowhere  # noqa: F821 (the interpreter's own NameError, for its attributes)
    except NameError as error:
        assert getattr(missing.value, "name", None) == getattr(error, "name", None)
