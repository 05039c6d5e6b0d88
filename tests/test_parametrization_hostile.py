"""App objects that change what the form module is reading while it reads it, replaced members and module
globals, and subclass hooks that return what no form element would: each ends as the same Python code would end,
never in a crash or an internal error."""
import gc
import logging
import threading
import warnings
import weakref

import pytest
import brivet.parametrization as form
from bad_input import run_row
from brivet.core import Color
from parametrization_support import CONTEXT, Probe, params, raises
from threads import run_in_threads


def test_a_class_dropped_by_its_instance_during_evaluation_stays_in_use_until_the_call_ends():
    seen = {}

    def make():
        class Shifting(form.NumberField):
            @staticmethod
            def _get_valid_visible_evaluation(operand, params, **kwargs):
                field = seen["field"]
                if type(field) is not form.NumberField:
                    field.__class__ = form.NumberField  # the instance held the last reference to its class
                    gc.collect()
                    seen["alive"] = seen["cls"]() is not None
                return True

        seen["cls"] = weakref.ref(Shifting)
        return Shifting("n", visible=form.RowLookup("v"))

    seen["field"] = field = make()
    rows = params(arr=[{"v": True}, {"v": False}, {"v": True}])
    result = field._generate("arr.n", rows, dynamic_array_name="arr", **CONTEXT)
    # Every row went through the class the evaluation started with.
    assert result["parametrization"]["visible"] == [True, True, True] and seen["alive"]
    gc.collect()
    assert seen["cls"]() is None


def test_colour_channels_are_held_while_the_next_one_is_looked_up():
    alive, freed = [], []

    class Channel(int):
        def __del__(self):
            freed.append(int(self))

    class Green(str):
        """A key that compares equal to "g" and meanwhile drops the "r" entry of the dict being read."""

        def __hash__(self):
            return hash("g")

        def __eq__(self, other):
            if "r" in value:
                del value["r"]
                alive.append(not freed)
            return other == "g"

    value = {"r": Channel(200), Green("g"): 2, "b": 3}
    decoded = form.ColorField._deserialize_param(value)
    # As Python's value["r"], value["g"], value["b"]: the red channel read first is used.
    assert alive == [True] and decoded == Color(200, 2, 3)


def test_function_lookup_arguments_are_never_seen_half_made():
    class Walking(form.Lookup):
        """A lookup whose evaluation walks every tuple the collector knows, as a memory profiler would."""

        def _evaluate(self, params):
            for obj in gc.get_objects():
                if type(obj) is tuple:
                    list(obj)
            return params["a"]

    lookup = form.FunctionLookup(lambda x, y: (x, y), Walking("a"), form.Lookup("b"))
    assert lookup._evaluate(params(a=1, b=2)) == (1, 2)


def test_members_replaced_on_the_module_classes_are_the_ones_called(monkeypatch):
    calls = []
    monkeypatch.setattr(form.Step, "_get_step_enabled",
                        staticmethod(lambda operand, params, **kwargs: calls.append("enabled") or False))
    monkeypatch.setattr(form.NumberField, "_validate_parameters", lambda self: calls.append("parameters"))
    step = form.Step("S")
    step.n = form.NumberField("N", min=2, max=1)  # the replaced check lets the reversed bounds pass
    result = step._generate("s", params(s={"n": 1}), **CONTEXT)
    assert result["parametrization"]["enabled"] is False and set(calls) == {"parameters", "enabled"}


class _Recorder:
    """A logger replacement that keeps what it is asked to log."""

    def __init__(self):
        self.calls = []

    def exception(self, message, exc_info=None):
        self.calls.append((message, type(exc_info)))


def test_module_globals_are_looked_up_when_a_call_uses_them(monkeypatch):
    recorder = _Recorder()
    monkeypatch.setattr(form, "logger", recorder)
    monkeypatch.setattr(form, "UserError", ValueError)
    field = form.TextField("T", visible=raises(ValueError("shown to the user")))
    result = field._generate("t", params(), **CONTEXT)
    assert [e["message"] for e in result["callback_exceptions"]] == ["shown to the user"]
    assert recorder.calls == [("", ValueError)]

    monkeypatch.setattr(form, "_ParamNotFoundError", KeyError)
    with pytest.raises(KeyError) as info:
        form._get_key_recursive({}, "a.b")
    assert info.value.__suppress_context__
    # Absorbed by the decoder as its own class would be.
    assert form._deserialize_params({"a.b": {"type": "color"}}, {}) == {}
    monkeypatch.setattr(form, "_ParamNotFoundError", None)
    with pytest.raises(TypeError, match="^'NoneType' object is not callable$"):
        form._get_key_recursive({}, "a.b")
    monkeypatch.setattr(form, "_ParamNotFoundError", type("NoException", (), {"__init__": lambda self, key: None}))
    with pytest.raises(TypeError, match="^exceptions must derive from BaseException$"):
        form._get_key_recursive({}, "a.b")
    with pytest.raises(TypeError, match="^catching classes that do not inherit from BaseException is not allowed$"):
        form._deserialize_params({"a.b": {"type": "color"}}, {"a": {}})


# --- parameter sets and rows that app code changes while the form reads them ------------------------

def _emptying(result):
    """An app callback that empties the parameter set it is given (and every dict in it), then answers `result`."""
    def callback(params, **kwargs):
        for value in list(params.values()):
            if isinstance(value, dict):
                value.clear()
        params.clear()
        gc.collect()
        return result
    return callback


def _page_form(visible):
    class Form(form.Parametrization):
        page = form.Page("P")
        page.a = form.NumberField("A")
        page.b = form.NumberField("B", visible=visible)
        c = form.TextField("C")
    return Form()


def test_a_visibility_callback_that_empties_the_params_being_validated():
    # Hidden: the values read before stay; the next field finds nothing.
    with pytest.raises(form._ParamNotFoundError) as info:
        _page_form(_emptying(False))._create_valid_params({"page": {"a": 1, "b": 2}, "c": "x"})
    assert info.value._key == "c"
    # Shown: its own value is gone when it is read.
    with pytest.raises(form._ParamNotFoundError) as info:
        _page_form(_emptying(True))._create_valid_params({"page": {"a": 1, "b": 2}, "c": "x"})
    assert info.value._key == "page.b"


def test_an_options_callback_that_empties_the_params_of_its_array():
    field = form.OptionField("O", _emptying([["a"], ["b"]]))
    with pytest.raises(form._ParamNotFoundError):
        field._generate("arr.o", params(arr=[{"o": "a"}, {"o": "b"}]), dynamic_array_name="arr", **CONTEXT)


def test_rows_emptied_by_a_value_check_end_the_loop_over_the_rows():
    class Emptying(Probe):
        def _specific_validation(self, value, params):
            super()._specific_validation(value, params)
            rows.clear()
            gc.collect()

    rows = [{"x": 1}, {"x": 2}, {"x": 3}]
    field = Emptying("X", min=form.RowLookup("x"))
    # As `for row in rows:` would: the rows gone before their turn are not checked.
    assert field._validate("arr.x", params(arr=rows), {}, dynamic_array_name="arr") == [{"x": 1}]
    rows[:] = [{"x": 1}, {"x": 2}]
    array = form.DynamicArray("A")
    array.x = Emptying("X")
    assert array._validate("arr", params(arr=rows), {}) == {"arr": [{"x": 1}]}


def test_rows_emptied_while_a_row_lookup_is_evaluated():
    class Emptying(form.RowLookup):
        def _evaluate(self, row_params):
            rows.clear()
            gc.collect()
            return True

    rows = [{"v": False}, {"v": False}, {"v": True}]
    result = form.TextField("T", visible=Emptying("v"))._generate("arr.t", params(arr=rows), dynamic_array_name="arr",
                                                                   **CONTEXT)
    assert result["parametrization"]["visible"] == [True]


def test_rows_validated_from_many_threads_while_another_thread_edits_them():
    rows = [{"x": i} for i in range(10)]
    array = form.DynamicArray("A")
    array.x = form.NumberField("X", min=form.RowLookup("x"))
    done = threading.Event()

    def edit():
        while not done.is_set():
            rows.append({"x": len(rows)})
            rows[0] = {"x": -1}
            del rows[1:3]
            rows.insert(0, {"x": 5})

    editor = threading.Thread(target=edit)
    editor.start()
    try:
        results = run_in_threads(lambda: params(arr=rows), lambda p: array._validate("arr", p, {}), shared=True,
                                 rounds=20)
    finally:
        done.set()
        editor.join()
    assert all(isinstance(result["arr"], list) for result in results)


def _hooked(cls, hook, *args, **kwargs):
    """An instance of a subclass of `cls` whose method `hook` returns the instance itself."""
    subclass = type(f"Hooked{cls.__name__}", (cls,), {hook: lambda self, *a, **k: self})
    return subclass(*args, **kwargs)


def _in_page(element):
    page = form.Page("P")
    page.child = element
    return page


_P = params(a=1, arr=[{"x": 1}], p={"child": 1}, t=[{"c": 1}])

HOOKS_RETURNING_THEMSELVES = [
    ("field _generate_entity_type", lambda: _hooked(form.NumberField, "_generate_entity_type", "n")._generate(
        "n", _P, **CONTEXT)),
    ("option _generate_entity_type", lambda: _hooked(form.OptionField, "_generate_entity_type", "o", ["a"])._generate(
        "o", _P, **CONTEXT)),
    ("child _generate in a page", lambda: _in_page(_hooked(form.TextField, "_generate", "t"))._generate(
        "p", _P, **CONTEXT)),
    ("child _generate_entity_type in a page",
     lambda: _in_page(_hooked(form.TextField, "_generate_entity_type", "t"))._generate_entity_type("p")),
    ("child _validate in a page", lambda: _in_page(_hooked(form.NumberField, "_validate", "n"))._validate(
        "p", _P, {})),
    ("number _handle_min_constraint", lambda: _hooked(form.NumberField, "_handle_min_constraint", "n")._generate(
        "n", _P, **CONTEXT)),
    ("option _handle_options_constraint",
     lambda: _hooked(form.OptionField, "_handle_options_constraint", "o", ["a"])._generate("o", _P, **CONTEXT)),
    ("step _generate_entity_type", lambda: _hooked(form.Step, "_generate_entity_type", "s")._generate(
        "s", _P, **CONTEXT)),
    ("table _generate_entity_type", lambda: _hooked(form.Table, "_generate_entity_type", "t")._generate(
        "t", _P, **CONTEXT)),
    ("array _handle_max_constraint", lambda: _hooked(form.DynamicArray, "_handle_max_constraint", "a")._generate(
        "arr", _P, **CONTEXT)),
    ("option element _serialize",
     lambda: form.OptionField("o", [_hooked(form.OptionListElement, "_serialize", "a")])._generate(
         "o", _P, **CONTEXT)),
    ("option element _is_visible",
     lambda: form.OptionField("o", [_hooked(form.OptionListElement, "_is_visible", "a")])._specific_validation(
         "a", _P)),
    ("lookup _evaluate in And", lambda: form.And(_hooked(form.Lookup, "_evaluate", "a"))._evaluate(_P)),
    ("lookup _evaluate as visibility", lambda: form.NumberField("n", visible=_hooked(form.Lookup, "_evaluate", "a"))
     ._generate("n", _P, **CONTEXT)),
    ("interaction _serialize", lambda: form.ActionButton(
        "b", "m", interaction=_hooked(form.MapSelectInteraction, "_serialize", "v"))._generate_entity_type("b")),
]


@pytest.mark.parametrize("call", [call for _, call in HOOKS_RETURNING_THEMSELVES],
                         ids=[label for label, _ in HOOKS_RETURNING_THEMSELVES])
def test_hooks_returning_themselves_end_in_an_ordinary_exception_or_a_result(call, caplog):
    caplog.set_level(logging.CRITICAL)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        run_row(lambda _: call(), None)
