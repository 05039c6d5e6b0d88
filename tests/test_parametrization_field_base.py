"""The field base: construction checks, validation inside and outside a dynamic array, and the default generation."""
import gc
import weakref

import pytest

import brivet.parametrization as form
from brivet.errors import UserError
from parametrization_support import CONTEXT, Probe, caught, params, raises


def with_kwargs(params, **kwargs):
    return True


def with_kw(params, **kw):
    return True


def test_construction_stores_the_settings():
    field = Probe("Label", name="a.b", prefix="$", suffix="m", default=3, flex=50, visible=with_kwargs,
                  description="d" * 200)
    assert (field._ui_name, field._name, field._prefix, field._suffix, field._default, field._flex, field._visible,
            field._description) == ("Label", "a.b", "$", "m", 3, 50, with_kwargs, "d" * 200)
    Probe("L", visible=lambda **kwargs: True)
    Probe("L", visible=form.Lookup("x"))


@pytest.mark.parametrize("kwargs, error, text", [
    ({"description": "d" * 201}, ValueError,
     "The 'description' in field 'Label' exceeds the maximum number of characters (201 / 200)"),
    ({"visible": with_kw}, TypeError,
     "Signature of callback function 'with_kw' in field 'Label' should be of format func(..., **kwargs)"),
    ({"prefix": 1}, TypeError, "Argument 'prefix' has incorrect type (expected str, got int)"),
])
def test_construction_refusals(kwargs, error, text):
    with pytest.raises(error) as info:
        Probe("Label", **kwargs)
    assert str(info.value) == text


def test_the_label_of_a_refusal_may_be_none():
    with pytest.raises(ValueError, match="in field 'None' exceeds"):
        Probe(None, description="d" * 201)


def test_validation_outside_an_array():
    field = Probe("A")
    valid = {"kept": 1}
    values = params(section=params(a=4))
    assert field._validate("section.a", values, valid) is valid and valid == {"kept": 1, "section": {"a": 4}}
    assert field.checks == [(4, values)]
    hidden = Probe("B", visible=False)
    assert hidden._validate("missing", values, valid) is valid and hidden.checks == []
    named = Probe("C", name="other.place")
    assert named._validate("ignored", params(other=params(place=5)), {}) == {"other": {"place": 5}}
    with pytest.raises(form._ParamNotFoundError):
        Probe("D")._validate("missing", values, {})


def test_validation_inside_an_array():
    field = Probe("A")
    rows = [{"a": 1}, {"a": 2}]
    values = params(arr=rows)
    valid = {}
    assert field._validate("arr.a", values, valid, "arr") == [{"a": 1}, {"a": 2}] and valid == {}
    assert field.checks == [(1, rows[0]), (2, rows[1])] and field.checks[0][1] is rows[0]
    assert field._validate("arr.a", params(arr=[]), valid, "arr") is valid
    assert Probe("B", name="b")._validate("arr.x", params(arr=[{"b": 3}]), {}, "arr") == [{"b": 3}]


def test_a_row_bound_is_enforced_per_row_in_validation():
    # The value check of each row evaluates a RowLookup bound against that row: no warning, row 2 fails.
    field = Probe("A", min=form.RowLookup("low"))
    ok = params(arr=[{"a": 5, "low": 1}, {"a": 5, "low": 5}])
    result, warnings = caught(lambda: field._validate("arr.a", ok, {}, "arr"))
    assert result == [{"a": 5}, {"a": 5}] and warnings == []
    bad = params(arr=[{"a": 5, "low": 1}, {"a": 2, "low": 3}])
    with pytest.raises(ValueError, match="^2 is lower than 3$"):
        field._validate("arr.a", bad, {}, "arr")
    # Asked for outside the validation of a row, a RowLookup bound is still refused with its warning.
    result, warnings = caught(lambda: field._specific_validation(0, {"low": 1}))
    assert result is None and warnings == ["Operand RowLookup('low') is used on a field which is not part of a "
                                           "dynamic array. Constraint is ignored and will be set to None."]



@pytest.mark.parametrize("visible, array, shown, message", [
    (True, None, True, "-"),
    (True, "arr", [True, True], "-"),
    (raises(UserError("T")), None, None, "T"),
    (raises(ValueError("hidden")), None, None, None),
    (raises(TypeError("misuse")), None, True, "-"),
    (raises(UserError("T")), "arr", None, "T"),
])
def test_default_generation(visible, array, shown, message):
    field = Probe("Label", visible=visible)
    result, _ = caught(lambda: field._generate("path.to", params(arr=[{}, {}]), **CONTEXT, dynamic_array_name=array))
    assert list(result) == ["parametrization", "callback_exceptions"]
    element = result["parametrization"]
    assert list(element) == ["name", "type", "visible", "callback_exceptions"] and element["visible"] == shown
    if message == "-":
        assert element["callback_exceptions"] == [] and result["callback_exceptions"] == []
    else:
        assert element["callback_exceptions"] == [{"origin": "visible", "message": message}]
        expected = [] if array else [{"label": "Label", "parametrization_path": "path.to", "message": message}]
        assert result["callback_exceptions"] == expected


def test_generation_appends_missing_keys_and_passes_the_context():
    seen = []

    class Bare(Probe):
        def _generate_entity_type(self, name):
            return {"name": name}

    def visible(params, **kwargs):
        seen.append(kwargs)
        return False

    result = Bare("L", visible=visible)._generate("x", params(), **CONTEXT)
    assert list(result["parametrization"]) == ["name", "visible", "callback_exceptions"]
    assert seen == [CONTEXT]


def test_a_field_cycle_is_collected():
    field = Probe("L")
    field._visible = field  # the field refers to itself through its settings
    ref = weakref.ref(field)
    del field
    gc.collect()
    assert ref() is None
