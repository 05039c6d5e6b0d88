import gc
import sys
import types
import warnings

import pytest

import brivet.errors as errors
from brivet.errors import Error, InputViolation, UserError, _ParamNotFoundError

ALL = ["ComputeError", "EntityCreateError", "EntityDeleteError", "EntityError", "EntityNotFoundError",
       "EntityReviseError", "Error", "ExecutionError", "GEFClassificationError", "GEFParsingError",
       "InputViolation", "InternalError", "LicenseError", "ModelError", "ParsingError", "PermissionDeniedError",
       "ResourceNotFoundError", "SciaParsingError", "SpreadsheetError", "SummaryError", "UserError", "ViewError",
       "WordFileError"]

CLASSES = [
    ("_OldExcelWorkerError", Exception), ("_ParamNotFoundError", ValueError), ("Error", Exception),
    ("ResourceNotFoundError", "Error"), ("PermissionDeniedError", "Error"), ("EntityError", "Error"),
    ("EntityCreateError", "EntityError"), ("EntityDeleteError", "EntityError"),
    ("EntityNotFoundError", "EntityError"), ("EntityReviseError", "EntityError"), ("ExecutionError", "Error"),
    ("GEFClassificationError", Exception), ("GEFParsingError", Exception), ("InternalError", "Error"),
    ("ComputeError", "Error"), ("InputViolation", object), ("LicenseError", "Error"), ("ModelError", "Error"),
    ("ParsingError", "Error"), ("SciaParsingError", Exception), ("SpreadsheetError", Exception),
    ("SummaryError", Exception), ("UserError", Exception), ("ViewError", Exception), ("WordFileError", Exception),
]


def test_module_namespace():
    assert errors.__all__ == ALL
    assert errors.__doc__ is None
    namespace = {}
    exec("from brivet.errors import *", namespace)
    assert sorted(set(namespace) - {"__builtins__"}) == sorted(ALL)
    names = [n for n, v in vars(errors).items() if getattr(v, "__module__", None) == "brivet.errors"]
    assert names == [n for n, _ in CLASSES]
    assert errors.warnings is warnings
    import typing
    assert (errors.Sequence, errors.Any, errors.TYPE_CHECKING) == (typing.Sequence, typing.Any, False)
    assert not hasattr(errors, "Step")


@pytest.mark.parametrize("name, base", CLASSES)
def test_class_tree(name, base):
    cls = getattr(errors, name)
    base = getattr(errors, base) if isinstance(base, str) else base
    assert cls.__bases__ == (base,)
    assert (cls.__module__, cls.__qualname__) == ("brivet.errors", name)
    assert type(cls) is type
    assert (cls.__doc__ is None) == (name == "Error")


def test_catching():
    for name in ["EntityCreateError", "EntityDeleteError", "EntityNotFoundError", "EntityReviseError"]:
        with pytest.raises(errors.EntityError):
            raise getattr(errors, name)("x")
    for name in ["UserError", "ViewError", "SummaryError", "WordFileError", "GEFParsingError",
                 "GEFClassificationError", "SciaParsingError", "SpreadsheetError", "_OldExcelWorkerError"]:
        assert not issubclass(getattr(errors, name), Error)
    assert issubclass(_ParamNotFoundError, ValueError) and not issubclass(_ParamNotFoundError, Error)
    with pytest.raises(TypeError):
        raise InputViolation("m", [])
    assert str(errors.InternalError()) == ""
    assert str(errors.ModelError("bad model")) == "bad model"


def test_param_not_found_error():
    key = "section.field"
    error = _ParamNotFoundError(key)
    assert error._key is key and error.args == () and str(error) == ""
    assert _ParamNotFoundError(key=None)._key is None
    with pytest.raises(TypeError, match=r"^Argument 'key' has incorrect type \(expected str, got int\)$"):
        _ParamNotFoundError(1)
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'key'"):
        _ParamNotFoundError()


def test_user_error_text_and_arguments():
    assert str(UserError()) == "" and UserError()._serialize() == {}
    assert str(UserError("only")) == "only"
    assert str(UserError("a", "b")) == "('a', 'b')"
    violations = [InputViolation("m", ["a"])]
    error = UserError("x", input_violations=violations)
    assert error.input_violations is violations and error.args == ("x",)
    # A list passed by position is one more message.
    assert UserError("x", violations).args == ("x", violations)
    with pytest.raises(TypeError):
        UserError(unknown=1)


def test_input_violation_arguments():
    fields = ["s.a"]
    violation = InputViolation(message=None, fields=fields)
    assert violation.message is None and violation.fields is fields
    with pytest.raises(TypeError, match=r"^Argument 'message' has incorrect type \(expected str, got int\)$"):
        InputViolation(1, [])

    class Text(str):
        pass

    with pytest.raises(TypeError):
        InputViolation(Text("x"), [])
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'fields'"):
        InputViolation("x")


def test_serialize_merges_paths_across_violations():
    error = UserError(input_violations=[
        InputViolation("first", ["s.a", "s.a", "s.b"]),
        InputViolation("second", ["s.a"]),
        InputViolation(None, []),
        InputViolation("same", ["s.c"]),
        InputViolation("same", ["s.c", "s.unknown"]),
    ])
    assert error._serialize() == {"s.a": ["first", "second"], "s.b": ["first"], "s.c": ["same", "same"],
                                  "s.unknown": ["same"]}
    assert list(error._serialize())[0] in ("s.a", "s.b")
    # A string as fields is walked character by character.
    assert UserError(input_violations=[InputViolation("m", "ab")])._serialize() == {"a": ["m"], "b": ["m"]}
    # Violations set after construction are read at call time.
    error.input_violations = None
    assert error._serialize() == {}


def test_serialize_and_validate_refuse_a_bare_violation():
    error = UserError(input_violations=InputViolation("m", ["s.a"]))
    with pytest.raises(TypeError):
        error._serialize()
    with pytest.raises(TypeError):
        error._validate(object())
    with pytest.raises(TypeError):
        UserError(input_violations=[InputViolation("m", None)])._serialize()


@pytest.fixture
def form(monkeypatch):
    """A stand-in for the form module: the four classes and a step with a tab, a section and fields."""
    module = types.ModuleType("brivet.parametrization")

    class _AttrGroup:
        def __init__(self, **children):
            self._attrs = children

        def __getattr__(self, name):
            try:
                return self.__dict__["_attrs"][name]
            except KeyError:
                raise AttributeError(name) from None

    for name in ("Tab", "Section", "Step"):
        setattr(module, name, type(name, (_AttrGroup,), {}))
    for name in ("HiddenField", "OutputField", "NumberField"):
        setattr(module, name, type(name, (), {}))
    monkeypatch.setitem(sys.modules, "brivet.parametrization", module)
    step = module.Step(
        tab=module.Tab(section=module.Section(width=module.NumberField(), hidden=module.HiddenField()),
                       out=module.OutputField()),
        length=module.NumberField(),
    )
    return step


def _warnings_of(call):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        call()
    assert all(w.category is UserWarning for w in caught)
    return [str(w.message) for w in caught]


def test_validate_fields_warnings(form):
    violation = InputViolation("m", [
        "step.tab.section.width", "step.length", "length", "step.tab", "step.tab.section", "step.tab.section.hidden",
        "step.tab.out", "step.tab.nothing", "step.length", "step.length",
    ])
    assert _warnings_of(lambda: violation._validate_fields(form)) == [
        "InputViolation field 'step.tab' is of type 'Tab' which is not supported.",
        "InputViolation field 'step.tab.section' is of type 'Section' which is not supported.",
        "InputViolation field 'step.tab.section.hidden' is of type 'HiddenField' which is not supported.",
        "InputViolation field 'step.tab.out' is of type 'OutputField' which is not supported.",
        "InputViolation field 'step.tab.nothing' does not exist in current step.",
        "InputViolation field 'step.length' is a duplicate entry.",
        "InputViolation field 'step.length' is a duplicate entry.",
    ]
    assert _warnings_of(lambda: InputViolation("m", [])._validate_fields(form)) == []


def test_validate_runs_every_violation_and_lets_other_errors_through(form):
    error = UserError(input_violations=[InputViolation("a", ["s.nothing"]), InputViolation("b", ["s.tab"])])
    assert _warnings_of(lambda: error._validate(form)) == [
        "InputViolation field 's.nothing' does not exist in current step.",
        "InputViolation field 's.tab' is of type 'Tab' which is not supported.",
    ]
    assert error._serialize() == {"s.nothing": ["a"], "s.tab": ["b"]}

    class Exploding:
        def __getattr__(self, name):
            raise KeyError(name)

    with pytest.raises(KeyError):
        InputViolation("m", ["s.x"])._validate_fields(Exploding())
    with pytest.raises(AttributeError):
        InputViolation("m", [1])._validate_fields(form)


def test_validate_without_violations_imports_nothing(monkeypatch):
    monkeypatch.setitem(sys.modules, "brivet.parametrization", None)
    assert UserError("x")._validate(object()) is None
    with pytest.raises(ImportError):
        InputViolation("m", ["s.a"])._validate_fields(object())


def test_validate_fields_warns_through_the_module_warnings(form, monkeypatch):
    shown = []
    monkeypatch.setattr(errors, "warnings", types.SimpleNamespace(warn=shown.append))
    InputViolation("m", ["step.tab.nothing"])._validate_fields(form)
    assert shown == ["InputViolation field 'step.tab.nothing' does not exist in current step."]
    monkeypatch.setattr(errors, "warnings", None)
    with pytest.raises(AttributeError, match="'NoneType' object has no attribute 'warn'"):
        InputViolation("m", ["step.tab.nothing"])._validate_fields(form)


# --- violations and fields that change while they are read -----------------------------------------

def test_violations_emptied_while_serialised_or_validated(form):
    class Emptying(InputViolation):
        @property
        def fields(self):
            violations.clear()
            gc.collect()
            return ["s.length"]

        @fields.setter
        def fields(self, value):
            pass

    violations = [Emptying("first", []), InputViolation("second", ["s.tab"])]
    assert UserError(input_violations=violations)._serialize() == {"s.length": ["first"]}
    violations[:] = [Emptying("first", []), InputViolation("second", ["s.tab"])]
    # Only the first violation was still there when its turn came.
    assert _warnings_of(lambda: UserError(input_violations=violations)._validate(form)) == []


def test_fields_emptied_while_their_paths_are_compared(form):
    class Path(str):
        def __eq__(self, other):
            fields.clear()
            gc.collect()
            return str.__eq__(self, other)

        __hash__ = str.__hash__

    fields = ["s.length", Path("s.tab"), "s.nothing"]
    # The second path is compared with the first one seen, which empties the list: the loop ends there.
    assert _warnings_of(lambda: InputViolation("m", fields)._validate_fields(form)) == [
        "InputViolation field 's.tab' is of type 'Tab' which is not supported."]
