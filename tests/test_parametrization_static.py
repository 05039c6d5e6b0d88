"""The output field, the static and hidden elements, the action buttons and the map interaction."""
import numpy as np
import pytest

import brivet.parametrization as form
from bad_input import FloatSub
from brivet.errors import UserError
from parametrization_support import CONTEXT, ERROR, caught, logged, params, raises, returns




# ------------------------------------------------------------------ output field

def test_output_static_element():
    element = form.OutputField("Total")._generate_entity_type("main.total")
    assert element == {"name": "main.total", "description": None, "parametrization_path": "main.total",
                       "view": "main.total", "type": "output", "disabled": None, "ui_name": "Total", "prefix": None,
                       "suffix": None, "options": {}, "flex": None, "visible": None, "callback_exceptions": []}
    assert list(element)[:5] == ["name", "description", "parametrization_path", "view", "type"]


@pytest.mark.parametrize("value, options, message", [
    (None, {"value": None}, "-"), (0, {"value": 0}, "-"), (0.0, {"value": 0.0}, "-"), ("", {"value": ""}, "-"),
    (True, {}, "-"), (form.Lookup("x"), {"value": 2}, "-"), (form.Lookup("missing"), {"value": None}, "-"),
    (form.IsEqual(form.Lookup("x"), 2), {"value": True}, "-"),
    (form.FunctionLookup(lambda x: x * 10, form.Lookup("x")), {"value": 20}, "-"),
    (returns(7), {"value": 7}, "-"), (raises(UserError("m")), {"value": None}, "m"),
    (raises(KeyError("k")), {"value": None}, None),
])
def test_output_values(value, options, message, caplog):
    result = form.OutputField("Out", value=value)._generate("o", params(x=2), **CONTEXT)
    element = result["parametrization"]
    assert element["options"] == options and element["visible"] is True
    if message == "-":
        assert element["callback_exceptions"] == [] and result["callback_exceptions"] == [] and logged(caplog) == []
    else:
        assert element["callback_exceptions"] == [{"origin": "value", "message": message}]
        assert result["callback_exceptions"] == [{"label": "Out", "parametrization_path": "o", "message": message}]
        assert [r[0] for r in logged(caplog)] == [ERROR]


@pytest.mark.parametrize("value", [[1], {"a": 1}, FloatSub(1.5), np.float64(1.5), form.RowLookup("x")])
def test_output_values_of_an_unsupported_kind(value):
    field = form.OutputField("Out", value=value)
    with pytest.raises(NotImplementedError) as info:
        field._generate("o", params(), **CONTEXT)
    assert str(info.value) == ""


def test_output_records_both_failures_and_reports_them_inside_an_array():
    field = form.OutputField("Out", value=raises(UserError("v")), visible=raises(UserError("s")))
    result = field._generate("o", params(arr=[]), **CONTEXT, dynamic_array_name="arr")
    assert result["parametrization"]["visible"] is None
    assert [r["origin"] for r in result["parametrization"]["callback_exceptions"]] == ["visible", "value"]
    assert [r["message"] for r in result["callback_exceptions"]] == ["s", "v"]


def test_output_construction_and_validation():
    with pytest.raises(TypeError, match="^Signature of callback function 'f' in field 'Out'"):
        def f(params, **kw):
            return 1
        form.OutputField("Out", value=f)
    with pytest.raises(ValueError, match=r"\(201 / 200\)$"):
        form.OutputField("Out", description="d" * 201)
    form.OutputField("Out", description="d" * 200)
    field = form.OutputField("Out")
    assert field._validate("s.o", params(s=params(o=3)), {}) == {"s": {"o": 3}}
    with pytest.raises(form._ParamNotFoundError) as info:
        field._validate("s.o", params(s=params(o=None)), {})
    assert info.value._key == "s.o"
    assert form.OutputField("Out", visible=False)._validate("missing", params(), {"k": 1}) == {"k": 1}


# ------------------------------------------------------------------ static and hidden elements

def test_text():
    short = form.Text("t" * 20)
    assert short._ui_name == "Text ('" + "t" * 20 + "')"
    long = form.Text("u" * 21)
    assert long._ui_name == "Text ('" + "u" * 20 + "...')"
    assert long._generate_entity_type("x") == {"type": "text_output", "flex": 100, "visible": None,
                                               "parametrization_path": "x", "value": "u" * 21,
                                               "callback_exceptions": []}
    form.Text("v" * 1800)
    with pytest.raises(ValueError) as info:
        form.Text("w" * 1801)
    assert str(info.value) == ("The 'value' in field 'Text ('" + "w" * 20 + "...')' exceeds the maximum number of "
                               "characters (1801 / 1800)")
    with pytest.raises(TypeError, match="has no len"):
        form.Text(None)
    result = form.Text("hi", visible=raises(UserError("m")))._generate("x", params(), **CONTEXT)
    assert result["parametrization"]["visible"] is None
    assert result["callback_exceptions"] == [{"label": "Text ('hi')", "parametrization_path": "x", "message": "m"}]


def test_image():
    image = form.Image("img/a.png", align="top", caption="c" * 200)
    assert image._generate_entity_type("x") == {
        "type": "image_output", "flex": 100, "visible": None, "parametrization_path": "x", "callback_exceptions": [],
        "path": "img/a.png", "align": "top", "caption": "c" * 200, "max_width": None}
    assert form.Image("p")._align == "center"
    with pytest.raises(ValueError) as info:
        form.Image("p", caption="c" * 201)
    assert str(info.value) == "The 'caption' in field 'Image ('p')' exceeds the maximum number of characters (201 / 200)"


def test_line_break_and_hidden_field():
    line = form.LineBreak()
    assert line._generate_entity_type("x") == {"type": "lineBreak"} and line._validate(5) is None
    assert line._generate("x", params(), **CONTEXT, dynamic_array_name="a") == {
        "parametrization": {"type": "lineBreak"}, "callback_exceptions": []}
    named = form.HiddenField("H", "n")
    assert named._generate_entity_type("p") == {"name": "n", "parametrization_path": "p", "type": "hidden",
                                                "ui_name": "H"}
    assert named._validate("p", params(n=None, p=1), {}) == {"n": None}
    assert form.HiddenField("H")._validate("a.p", params(a=params(p=[1])), {}) == {"a": {"p": [1]}}
    with pytest.raises(form._ParamNotFoundError):
        form.HiddenField("H")._validate("p", params(), {})
    assert form.HiddenField("H")._generate("p", params(), **CONTEXT)["callback_exceptions"] == []


def test_a_line_break_in_a_dynamic_array_takes_no_part_in_validation():
    array = form.DynamicArray("Rows")
    array.a = form.NumberField("A")
    array.gap = form.LineBreak()
    array.b = form.TextField("B")
    rows = [{"a": 1, "b": "x"}, {"a": 2, "b": "y"}]
    assert array._validate("rows", params(rows=rows), {}) == {"rows": rows}
    element = array._generate("rows", params(rows=rows), **CONTEXT)["parametrization"]
    assert element["arrayItems"][1] == {"type": "lineBreak"}


# ------------------------------------------------------------------ buttons and interactions

@pytest.mark.parametrize("cls, button_type, longpoll", [
    (form.DownloadButton, "download-button", False), (form.ActionButton, "analyse-button", True),
    (form.OptimizationButton, "optimise-button", True), (form.SetParamsButton, "set-params-button", True),
    (form.AnalyseButton, "analyse-button", True), (form.OptimiseButton, "optimise-button", True),
])
def test_button_static_element(cls, button_type, longpoll):
    element = cls("Run", "run_it")._generate_entity_type("b")
    assert element == {"name": "b", "parametrization_path": "b", "ui_name": "Run", "description": None,
                       "method": "run_it", "longpoll": longpoll, "type": button_type, "alwaysAvailable": False,
                       "flex": None, "visible": None, "callback_exceptions": []}
    assert list(element) == ["name", "parametrization_path", "ui_name", "description", "method", "longpoll", "type",
                             "alwaysAvailable", "flex", "visible", "callback_exceptions"]
    assert cls("Run", "m", True)._generate_entity_type("b")["longpoll"] is True


def test_button_with_an_interaction_and_a_failing_visibility(caplog):
    interaction = form.MapSelectInteraction("my_map_view", selection=["points"], min_select=2, max_select=2)
    button = form.ActionButton("Run", "m", visible=raises(UserError("m")), interaction=interaction)
    result = button._generate("b", params(), **CONTEXT)
    element = result["parametrization"]
    assert list(element)[-1] == "interaction" and len(element) == 12
    assert element["interaction"] == {"type": "map_select", "view": "my_map_view", "include": ["points"],
                                      "min_select": 2, "max_select": 2}
    assert element["visible"] is None and element["callback_exceptions"] == [{"origin": "visible", "message": "m"}]
    assert result["callback_exceptions"] == [{"label": "Run", "parametrization_path": "b", "message": "m"}]
    ok = form.DownloadButton("D", "m", visible=returns(False))._generate("b", params(), **CONTEXT)
    assert ok["parametrization"]["visible"] is False and ok["callback_exceptions"] == []


@pytest.mark.parametrize("kwargs, error, text", [
    ({"description": "d" * 201}, ValueError, "The 'description' in button 'Run' exceeds the maximum number of "
                                             "characters (201 / 200)"),
    ({"visible": lambda params: True}, TypeError, "Signature of callback function '<lambda>' in field 'Run' should be "
                                                  "of format func(..., **kwargs)"),
])
def test_button_refusals(kwargs, error, text):
    with pytest.raises(error) as info:
        form.ActionButton("Run", "m", **kwargs)
    assert str(info.value) == text
    form.ActionButton("Run", "m", description="d" * 200, visible=lambda params, **kwargs: True)


@pytest.mark.parametrize("kwargs, serialized, error", [
    ({}, {"include": None, "min_select": 1, "max_select": None}, None),
    ({"selection": []}, {"include": None, "min_select": 1, "max_select": None}, None),
    ({"min_select": 2, "max_select": 2}, {"include": None, "min_select": 2, "max_select": 2}, None),
    ({"min_select": 0}, None, "min_select must be >= 1"),
    ({"min_select": 0, "max_select": -1}, None, "min_select must be >= 1"),
    ({"min_select": 2, "max_select": 1}, None, "max_select must be >= min_select"),
    ({"min_select": 5, "max_select": None}, {"include": None, "min_select": 5, "max_select": None}, None),
])
def test_map_select_interaction(kwargs, serialized, error):
    if error:
        with pytest.raises(ValueError, match=f"^{error}$"):
            form.MapSelectInteraction("view", **kwargs)
        return
    result = form.MapSelectInteraction("view", **kwargs)._serialize()
    assert result == {"type": "map_select", "view": "view", **serialized}
    assert list(result) == ["type", "view", "include", "min_select", "max_select"]


def test_geometry_multi_select_default_is_stored_unchanged():
    ids = ["a", "b"]
    field = form.GeometryMultiSelectField("Objects", default=ids, min_select=2)
    assert field._default is ids and (field._min_select, field._max_select) == (2, None)
    assert form.GeometryMultiSelectField("Objects", default="a")._default == "a"
    with pytest.raises(ValueError, match="^max_select must be >= min_select$"):
        form.GeometryMultiSelectField("Objects", min_select=3, max_select=2)
