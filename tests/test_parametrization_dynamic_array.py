"""The dynamic array and its ordered attribute group: construction, static and evaluated element descriptions, row bounds
and validation."""
import datetime
import gc
import weakref

import pytest

import brivet.parametrization as form
from brivet.errors import UserError
from parametrization_support import CONTEXT, ERROR, Probe, caught, logged, params, raises



def test_attribute_group_keeps_assignment_order():
    group = form._AttrGroup()
    group.b = 1
    group.a = 2
    group.b = 3
    assert list(group._attrs.items()) == [("b", 3), ("a", 2)] and group.a == 2
    assert "_attrs" in vars(group) and "b" not in vars(group)
    with pytest.raises(AttributeError) as info:
        group.missing
    assert info.value.args == ("missing",) and info.value.__suppress_context__
    with pytest.raises(AttributeError):
        form._AttrGroup.__new__(form._AttrGroup).anything  # no _attrs yet


def test_construction():
    array = form.DynamicArray("Layers")
    assert (array._min, array._max, array._copylast, array._visible, array._default, array._description,
            array._row_label) == (None, None, None, True, [], None, None)
    assert list(array._attrs) == ["_ui_name", "_description", "_min", "_max", "_copylast", "_visible", "_default",
                                  "_row_label"]
    array = form.DynamicArray("L", row_label="r" * 30, description="d" * 200,
                              default=[{"d": datetime.date(2024, 5, 6), "t": (1, 2)}])
    assert array._default == [{"d": "2024-05-06", "t": [1, 2]}]


@pytest.mark.parametrize("kwargs, error, text", [
    ({"row_label": "r" * 31}, ValueError,
     "The 'row_label' in DynamicArray 'Layers' exceeds the maximum number of characters (31 / 30)"),
    ({"description": "d" * 201}, ValueError,
     "The 'description' in DynamicArray 'Layers' exceeds the maximum number of characters (201 / 200)"),
    ({"min": lambda params: 1}, TypeError,
     "Signature of callback function '<lambda>' in field 'Layers' should be of format func(..., **kwargs)"),
    ({"visible": lambda **kw: 1}, TypeError,
     "Signature of callback function '<lambda>' in field 'Layers' should be of format func(..., **kwargs)"),
])
def test_construction_refusals(kwargs, error, text):
    with pytest.raises(error) as info:
        form.DynamicArray("Layers", **kwargs)
    assert str(info.value) == text


def layers(**kwargs):
    array = form.DynamicArray("Layers", **kwargs)
    array.depth = Probe("Depth", visible=form.RowLookup("on"))
    array._hidden = Probe("Hidden")  # a leading underscore: never a child
    array.on = Probe("On")
    return array


ROWS = [{"depth": 1, "on": True}, {"depth": 2, "on": False}]


def test_static_element():
    element = layers(copylast=False)._generate_entity_type("tab.layers")
    assert element == {"ui_name": "Layers", "name": "tab.layers", "description": None, "row_label": None,
                    "parametrization_path": "tab.layers", "type": "DynamicArray", "dynamic": True,
                    "options": {"copylast": False},
                    "arrayItems": [{"name": "depth", "type": "probe", "visible": None, "callback_exceptions": []},
                                   {"name": "on", "type": "probe", "visible": None, "callback_exceptions": []}],
                    "default": [], "visible": None, "callback_exceptions": []}
    assert list(element) == ["ui_name", "name", "description", "row_label", "parametrization_path", "type", "dynamic",
                          "options", "arrayItems", "default", "visible", "callback_exceptions"]
    assert form.DynamicArray("E")._generate_entity_type("e")["options"] == {}


def bare(cls):
    """An element made without its constructor: only its class matters here."""
    return cls.__new__(cls)


@pytest.mark.parametrize("child, text", [
    (bare(form.ActionButton), "Action buttons are not allowed in a dynamic array. Please remove field 'arr.c'."),
    (bare(form.HiddenField), "A HiddenField is not allowed in a dynamic array. Please remove field 'arr.c'."),
    (bare(form.OutputField), "An OutputField is not allowed in a dynamic array. Please remove field 'arr.c'."),
    (bare(form.Text), "A Text is not allowed in a dynamic array. Please remove field 'arr.c'."),
    (bare(form.ChildEntityManager), "A ChildEntityManager is not allowed in a dynamic array. Please remove field "
                                   "'arr.c'."),
    (bare(form.Image), "An Image is not allowed in a dynamic array. Please remove field 'arr.c'."),
    (Probe("P", name="a.b"), "Setting 'name' using dot-notation of a field within a dynamic array is not supported. "
                             "Please fix field 'arr.c'."),
])
def test_forbidden_children(child, text):
    array = form.DynamicArray("A")
    array.ok = Probe("Fine")
    array.c = child
    for call in (lambda: array._generate_entity_type("arr"), lambda: array._generate("arr", params(arr=[]), **CONTEXT)):
        with pytest.raises(ValueError) as info:
            call()
        assert str(info.value) == text


def test_evaluated_element():
    result, warnings = caught(lambda: layers(min=1, max=5)._generate("layers", params(layers=ROWS), **CONTEXT))
    element = result["parametrization"]
    assert [item["visible"] for item in element["arrayItems"]] == [[True, False], [True, True]]
    assert element["options"] == {"min": 1, "max": 5} and element["visible"] is True and element["callback_exceptions"] == []
    assert result["callback_exceptions"] == [] and warnings == []


@pytest.mark.parametrize("error, message", [(UserError("T"), "T"), (ValueError("x"), None)])
def test_evaluated_element_reports_failures_under_the_array(error, message, caplog):
    array = form.DynamicArray("Layers", min=raises(error), visible=raises(error))
    array.child = Probe("Child", visible=raises(error))
    result = array._generate("tab.layers", params(tab=params(layers=ROWS)), **CONTEXT)
    element = result["parametrization"]
    entry = {"label": "Layers", "parametrization_path": "tab.layers", "message": message}
    assert element["options"] == {} and element["visible"] is None
    assert element["callback_exceptions"] == [entry, {"origin": "min", "message": message},
                                           {"origin": "visible", "message": message}]
    assert result["callback_exceptions"] == [entry] * 3
    assert [r[0] for r in logged(caplog)] == [ERROR] * 3


@pytest.mark.parametrize("kwargs, n, warning", [
    ({"min": 2}, 1, "There are not enough default values provided for dynamic array `Layers`. Default values: 1, "
                    "minimum length 2."),
    ({"min": 2}, 0, None),
    ({"max": 1}, 2, "There are too many default values provided for dynamic array `Layers`. Default values: 2, "
                    "maximum length 1."),
    ({"min": form.RowLookup("x")}, 1, "Operand RowLookup('x') is used on a field which is not part of a dynamic "
                                      "array. Constraint is ignored and will be set to None."),
])
def test_default_rows_against_the_bounds(kwargs, n, warning):
    array = form.DynamicArray("Layers", default=[{}] * n, **kwargs)
    result, warnings = caught(lambda: array._generate("layers", params(layers=[]), **CONTEXT))
    assert warnings == ([warning] if warning else [])
    assert result["parametrization"]["options"] == {k: v for k, v in kwargs.items() if isinstance(v, int)}


def test_row_bound_handler_refuses_another_origin():
    with pytest.raises(ValueError, match="^'origin' should be 'min' or 'max'$"):
        form.DynamicArray("A")._handle_min_max_constraint(params(), origin="mid", **CONTEXT)


def test_validation():
    array = layers()
    valid = {}
    assert array._validate("layers", params(layers=ROWS), valid) is valid
    assert valid == {"layers": [{"depth": 1, "on": True}, {"depth": 2, "on": False}]}
    assert layers(visible=False)._validate("layers", params(), {}) == {"layers": []}
    assert form.DynamicArray("E")._validate("a.layers", params(a=params(layers=ROWS)), {}) == {"a": {"layers": []}}
    assert layers()._validate("layers", params(layers=[]), {}) == {"layers": []}
    with pytest.raises(ValueError, match="^Parameter for dynamic array layers does not contain a list$"):
        layers()._validate("layers", params(layers={"depth": 1}), {})
    with pytest.raises(form._ParamNotFoundError):
        layers()._validate("layers", params(), {})


def test_validation_checks_every_child_per_row():
    array = form.DynamicArray("A")
    array.a = Probe("a")
    array.b = Probe("b", min=form.RowLookup("a"))
    rows = [{"a": 1, "b": 1}, {"a": 2, "b": 1}]
    with pytest.raises(ValueError, match="^1 is lower than 2$"):
        array._validate("arr", params(arr=rows), {})
    assert array.a.checks == [(1, rows[0]), (2, rows[1])]


def test_an_array_cycle_is_collected():
    array = form.DynamicArray("A")
    array.child = Probe("c", visible=lambda params, **kwargs: array is not None)
    ref = weakref.ref(array)
    del array
    gc.collect()
    assert ref() is None
