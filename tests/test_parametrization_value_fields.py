"""The value fields: number and integer, text and text area, boolean, date and colour."""
import datetime

import numpy as np
import pytest

import brivet.parametrization as form
from brivet.core import Color
from brivet.errors import UserError
from parametrization_support import CONTEXT, ERROR, caught, logged, params, raises



# ------------------------------------------------------------------ golden static element descriptions

GOLDEN = [
    (lambda: form.NumberField("Length", prefix="L", suffix="m", default=2, min=0, max=10, step=2, num_decimals=1,
                              flex=50, description="d"),
     {"name": "p", "description": "d", "parametrization_path": "p", "type": "number", "ui_name": "Length",
      "prefix": "L", "suffix": "m", "options": {"min": 0, "max": 10}, "default": 2, "num_decimals": 1, "flex": 50,
      "visible": None, "callback_exceptions": [], "step": 2, "variant": "standard"}),
    (lambda: form.IntegerField("Count", "count", min=form.Lookup("x")),
     {"name": "count", "description": None, "parametrization_path": "p", "type": "integer", "ui_name": "Count",
      "prefix": None, "suffix": None, "options": {}, "default": None, "num_decimals": 0, "flex": None,
      "visible": None, "callback_exceptions": []}),
    (lambda: form.TextField("Name"),
     {"name": "p", "description": None, "parametrization_path": "p", "type": "text", "ui_name": "Name",
      "prefix": None, "suffix": None, "options": [], "default": "", "flex": None, "visible": None,
      "callback_exceptions": []}),
    (lambda: form.TextAreaField("Notes", default="x"),
     {"name": "p", "description": None, "parametrization_path": "p", "type": "textarea", "ui_name": "Notes",
      "default": "x", "flex": 100, "visible": None, "callback_exceptions": []}),
    (lambda: form.BooleanField("On"),
     {"name": "p", "description": None, "parametrization_path": "p", "type": "toggle", "ui_name": "On",
      "options": [], "default": False, "flex": None, "alwaysAvailable": False, "visible": None,
      "callback_exceptions": []}),
    (lambda: form.DateField("Day", default=datetime.date(2024, 3, 5)),
     {"name": "p", "description": None, "parametrization_path": "p", "type": "date", "ui_name": "Day",
      "prefix": None, "suffix": None, "options": [], "default": "2024-03-05", "flex": None, "visible": None,
      "callback_exceptions": []}),
    (lambda: form.ColorField("Colour", default=Color(255, 0, 0)),
     {"name": "p", "description": None, "parametrization_path": "p", "type": "color", "ui_name": "Colour",
      "default": {"r": 255, "g": 0, "b": 0}, "flex": None, "visible": None, "callback_exceptions": []}),
]


@pytest.mark.parametrize("make, expected", GOLDEN, ids=[g[1]["type"] for g in GOLDEN])
def test_static_element(make, expected):
    field, _ = caught(make)
    element = field._generate_entity_type("p")
    assert element == expected and list(element) == list(expected)
    assert field._generate_entity_type("p") is not element


@pytest.mark.parametrize("make, expected", GOLDEN, ids=[g[1]["type"] for g in GOLDEN])
def test_evaluated_element_fills_visibility_in_place(make, expected):
    field, _ = caught(make)
    result, _ = caught(lambda: field._generate("p", params(x=1), **CONTEXT))
    element = result["parametrization"]
    assert list(element) == list(expected) and element["visible"] is True
    assert result["callback_exceptions"] == [] and element["callback_exceptions"] == []


# ------------------------------------------------------------------ number fields

@pytest.mark.parametrize("kwargs, error", [
    ({"min": 0, "max": 10, "step": 3}, "Provided step not valid"),
    ({"min": 0, "max": 1, "step": 0.1}, None),
    ({"min": 0, "max": 10, "step": -2}, None),
    ({"min": 0, "max": 10, "step": -3}, "Provided step not valid"),
    ({"min": 5, "max": 5, "step": 2}, None),
    ({"min": 6, "max": 5}, "min is larger than max"),
    ({"min": "1"}, "Min or max is of type str!"),
    ({"min": 6, "max": form.Lookup("x"), "step": 7}, None),
    ({"max": 3, "step": 7}, None),
])
def test_parameter_check_runs_at_generation(kwargs, error):
    field = form.NumberField("N", **kwargs)  # construction tests nothing of this
    if error is None:
        field._generate_entity_type("n")
    else:
        with pytest.raises(ValueError, match=f"^{error}$"):
            field._generate_entity_type("n")


def test_step_zero_divides_by_zero():
    with pytest.raises(ZeroDivisionError):
        form.NumberField("N", min=0, max=1, step=0)._validate_parameters()


@pytest.mark.parametrize("kwargs, error, text", [
    ({"variant": "dropdown"}, ValueError, "NumberField 'dropdown' is not a valid variant."),
    ({"variant": "slider", "min": 0}, ValueError, "Both 'min' and 'max' need to be defined if variant is 'slider'"),
    ({"variant": "slider", "min": 0, "max": form.Lookup("x")}, TypeError,
     "Both 'min' and 'max' need to be static if variant is 'slider'"),
    ({"min": lambda params: 1}, TypeError,
     "Signature of callback function '<lambda>' in field 'N' should be of format func(..., **kwargs)"),
])
def test_number_construction_refusals(kwargs, error, text):
    with pytest.raises(error) as info:
        form.NumberField("N", **kwargs)
    assert str(info.value) == text


def test_number_variants():
    assert form.NumberField("N", variant="slider", min=True, max=2.5)._variant == "slider"
    assert "variant" not in form.NumberField("N", variant=None)._generate_entity_type("n")
    field = form.NumberField("N")
    assert (field._variant, field._visible, field._min, field._step, field._num_decimals) == (
        "standard", True, None, None, None)


@pytest.mark.parametrize("field, value, text", [
    (form.NumberField("N"), None, "NumberField value None is not a number but <class 'NoneType'>"),
    (form.IntegerField("I"), "3", "NumberField value 3 is not a number but <class 'str'>"),
    (form.IntegerField("I"), 2.0, "IntegerField value 2.0 is not an integer but <class 'float'>"),
    (form.NumberField("N", min=1), 0, "NumberField value 0 is lower than minimum 1"),
    (form.NumberField("N", max=form.Lookup("top")), 6, "NumberField value 6 is higher than maximum 5"),
    (form.NumberField("N", min=1, max=5), 5, None),
    (form.IntegerField("I"), True, None),
    (form.NumberField("N", min=form.Lookup("missing")), -100, None),
])
def test_number_value_check(field, value, text):
    run = lambda: field._specific_validation(value, params(top=5))  # noqa: E731
    if text is None:
        caught(run)
    else:
        with pytest.raises(ValueError) as info:
            run()
        assert str(info.value) == text


@pytest.mark.parametrize("error, message", [(UserError("too low"), "too low"), (KeyError("k"), None)])
def test_a_failing_bound_callback_is_recorded(error, message, caplog):
    field = form.NumberField("N", min=raises(error), max=3)
    result = field._generate("n", params(), **CONTEXT)
    element = result["parametrization"]
    assert element["options"] == {"max": 3}
    assert element["callback_exceptions"] == [{"origin": "min", "message": message}]
    assert result["callback_exceptions"] == [{"label": "N", "parametrization_path": "n", "message": message}]
    assert [r[0] for r in logged(caplog)] == [ERROR]
    with pytest.raises(type(error)):  # the value check does not catch it
        field._specific_validation(1, params())


def test_an_invisible_number_field_evaluates_no_bound():
    calls = []

    def bound(params, **kwargs):
        calls.append(1)
        return 1

    result = form.NumberField("N", min=bound, max=3, visible=False)._generate("n", params(), **CONTEXT)
    assert result["parametrization"]["options"] == {} and calls == []


def test_number_field_in_a_dynamic_array():
    array = form.DynamicArray("Rows")
    array.x = form.NumberField("X", min=form.RowLookup("low"), max=raises(UserError("m")))
    rows = [{"x": 1, "low": 0}, {"x": 2, "low": 3}]
    result = array._generate("rows", params(rows=rows), **CONTEXT)
    [child] = result["parametrization"]["arrayItems"]
    assert child["visible"] == [True, True] and child["options"] == {"min": [0, 3]}
    assert child["callback_exceptions"] == [{"origin": "max", "message": "m"}]
    assert result["callback_exceptions"] == [{"label": "Rows", "parametrization_path": "rows", "message": "m"}]


def test_row_bounds_are_enforced_when_an_array_is_validated():
    array = form.DynamicArray("Rows")
    array.x = form.NumberField("X", min=form.RowLookup("low"))
    array.low = form.NumberField("Low")
    ok, warnings = caught(lambda: array._validate("rows", params(rows=[{"x": 1, "low": 0}, {"x": 3, "low": 3}]), {}))
    assert ok == {"rows": [{"x": 1, "low": 0}, {"x": 3, "low": 3}]} and warnings == []
    with pytest.raises(ValueError, match="^NumberField value 2 is lower than minimum 3$"):
        array._validate("rows", params(rows=[{"x": 1, "low": 0}, {"x": 2, "low": 3}]), {})


@pytest.mark.parametrize("handler", ["_handle_min_max_constraint"])
def test_number_bound_handler_refuses_another_origin(handler):
    with pytest.raises(ValueError, match="^'origin' should be 'min' or 'max'$"):
        getattr(form.NumberField("N"), handler)(params(), origin="mid", **CONTEXT)


# ------------------------------------------------------------------ text, boolean, date, colour

def test_text_fields():
    assert form.TextAreaField("T", visible=None)._visible is True and form.TextField("T", visible=None)._visible is None
    for field, name in ((form.TextField("T"), "TextField"), (form.TextAreaField("T"), "TextAreaField")):
        for text in ("", "two\nlines"):
            assert field._specific_validation(text) is None
        for value, kind in ((None, "NoneType"), (5, "int")):
            with pytest.raises(ValueError) as info:
                field._specific_validation(value)
            assert str(info.value) == f"{name} value {value} is not a string but <class '{kind}'>"


def test_the_removed_argument_changes_nothing():
    with pytest.warns(DeprecationWarning):
        field = form.BooleanField("On", always_available=True)
    assert field._generate_entity_type("p") == form.BooleanField("On")._generate_entity_type("p")
    with pytest.warns(DeprecationWarning):
        button = form.SetParamsButton("S", "m", always_available=True)
    assert button._generate_entity_type("b") == form.SetParamsButton("S", "m")._generate_entity_type("b")


def test_boolean_field():
    field = form.BooleanField("B", default=0)
    assert field._default == 0 and field._generate_entity_type("b")["default"] == 0
    for value in (True, False):
        assert field._specific_validation(value) is None
    for value, kind in ((1, "int"), (None, "NoneType")):
        with pytest.raises(ValueError) as info:
            field._specific_validation(value)
        assert str(info.value) == f"Value {value} is not a boolean but <class '{kind}'>"
    assert form.ToggleButton("T")._type == "toggle"


def test_date_and_colour_fields_accept_any_value():
    assert form.DateField("D")._specific_validation(3, {}) is None
    assert form.ColorField("C")._specific_validation("x", {}) is None
    assert form.DateField("D")._generate_entity_type("d")["default"] is None


@pytest.mark.parametrize("value, expected", [
    ("2024-03-05", datetime.date(2024, 3, 5)), ("2024-3-5", datetime.date(2024, 3, 5)), ("05-03-2024", None),
    ("2024-03-05T10:00:00", None), ("", None), ("2024-02-30", None), (None, None),
])
def test_date_codec(value, expected):
    assert form.DateField._deserialize_param(value) == expected
    if expected is not None:
        assert form.DateField._serialize_param(expected) == "2024-03-05"


def test_date_decoder_refuses_a_non_text():
    with pytest.raises(TypeError):
        form.DateField._deserialize_param(20240305)


class DictSub(dict):
    pass


@pytest.mark.parametrize("value, expected", [
    ({"r": 1, "g": 2, "b": 3}, Color(1, 2, 3)), ({"b": 3, "r": 1, "g": 2}, Color(1, 2, 3)), ({"r": 1, "g": 2}, None),
    ({"r": 1, "g": 2, "b": 3, "a": 4}, None), ([1, 2, 3], None), ("#010203", None), (None, None),
    (DictSub(r=1, g=2, b=3), None), ({"r": 300, "g": 2, "b": 3}, None), ({"r": "1", "g": 2, "b": 3}, None),
])
def test_colour_codec(value, expected):
    assert form.ColorField._deserialize_param(value) == expected
    assert form.ColorField._deserialize_param(value, 1, None) == expected


def test_colour_encoding_and_the_parameter_encoder():
    encoded = form.ColorField._serialize_param(Color(1, 2, 3))
    assert encoded == {"r": 1, "g": 2, "b": 3} and list(encoded) == ["r", "g", "b"]
    assert form._serialize_params({"c": [Color(1, 2, 3)], "n": np.int64(2)}) == {"c": [{"r": 1, "g": 2, "b": 3}],
                                                                                  "n": 2}
    array = form.DynamicArray("A", default=[{"c": Color(4, 5, 6)}])
    assert array._default == [{"c": {"r": 4, "g": 5, "b": 6}}]
