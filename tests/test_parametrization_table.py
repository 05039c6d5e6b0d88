"""The table input: accepted columns, column checks and both element descriptions."""
import pytest

import brivet.parametrization as form
from brivet.errors import UserError
from parametrization_support import CONTEXT, caught, params, raises



def planets():
    table = form.Table("Input table", default=[{"name": "Earth", "period": 1.0}])
    table.name = form.TextField("Name")
    table.period = form.NumberField("Period")
    table.eccentricity = form.NumberField("Eccentricity")
    return table


def test_static_element():
    element, warnings = caught(lambda: planets()._generate_entity_type("tab.planets"))
    assert warnings == []
    assert list(element) == ["name", "description", "parametrization_path", "type", "ui_name", "options", "default",
                             "column_fields", "visible", "callback_exceptions"]
    assert element["name"] == "tab.planets" and element["type"] == "table" and element["options"] == []
    assert element["default"] == [{"name": "Earth", "period": 1.0}]
    assert [c["parametrization_path"] for c in element["column_fields"]] == ["name", "period", "eccentricity"]
    assert element["column_fields"][1] == form.NumberField("Period")._generate_entity_type("period")
    for default in (None, []):
        assert form.Table("T", default=default)._default == []
    assert form.TableInput is form.Table


class MyText(form.TextField):
    pass


@pytest.mark.parametrize("column, warnings", [
    (form.DateField("D"), ["Field of type '<class 'brivet.parametrization.DateField'>' not allowed in a table, 'c' "
                           "will be ignored."]),
    (form.MultiSelectField("M", ["a"]), ["Field of type '<class 'brivet.parametrization.MultiSelectField'>' not "
                                         "allowed in a table, 'c' will be ignored."]),
    (MyText("T"), [f"Field of type '{MyText}' not allowed in a table, 'c' will be ignored."]),
    (5, ["Field of type '<class 'int'>' not allowed in a table, 'c' will be ignored."]),
    (form.NumberField("N", default=5), ["Setting default values of a field within a table is not supported. Default "
                                        "of table field 'c' will be ignored."]),
    (form.NumberField("N", default=0), []),
    (form.TextField("T"), []),
    (form.BooleanField("B"), []),
    (form.NumberField("N", flex=10), ["Setting a flex value of a field within a table is not supported. Flex of table "
                                      "field 'c' will be ignored."]),
    (form.NumberField("N", min=1, max=2), [
        "Setting a minimum value of a field within a table is not supported. Min. boundary of table field 'c' will be "
        "ignored.",
        "Setting a maximum value of a field within a table is not supported. Max. boundary of table field 'c' will be "
        "ignored."]),
    (form.TextField("T", visible=form.Lookup("x")), [
        "Setting visibility of a field within a table is not supported. Visibility of table field 'c' will be "
        "ignored."]),
    (form.OptionField("O", [form.OptionListElement("a", visible=False), form.OptionListElement("b", visible=False)]),
     ["Setting visibility of an OptionListElement within a table is not supported. Visibility of table field 'c' "
      "options will be ignored."] * 2),
    (form.OptionField("O", [1, 2]), ["Using a number as an option value within a table is not supported. Please fix "
                                       "field 't.c'."]),
])
def test_columns(column, warnings):
    table = form.Table("T")
    table.c = column
    table._hidden = form.DateField("ignored silently")
    _, texts = caught(lambda: table._generate_entity_type("t"))
    texts = [t for t in texts if not t.startswith("Mixed types") and not t.startswith("No columns")]
    assert texts == warnings


@pytest.mark.parametrize("column, text", [
    (form.TextField("T", name="a.b"), "Setting 'name' using dot-notation of a field within a table is not supported. "
                                      "Please fix field 't.c'."),
    (form.OptionField("O", ["a"], autoselect_single_option=True),
     "Setting 'autoselect_single_option=True' for an OptionField within a table is not supported. Please fix field "
     "'t.c'."),
])
def test_refused_columns(column, text):
    table = form.Table("T")
    table.c = column
    for call in (lambda: table._generate_entity_type("t"), lambda: table._generate("t", params(), **CONTEXT)):
        with pytest.raises(ValueError) as info:
            call()
        assert str(info.value) == text


def test_a_column_with_its_own_plain_name():
    table = form.Table("T")
    table.c = form.TextField("T", name="own")
    assert table._generate_entity_type("t")["column_fields"][0]["name"] == "own"


def test_no_columns():
    result, warnings = caught(lambda: form.Table("T")._generate_entity_type("t"))
    assert result["column_fields"] == [] and warnings == ["No columns defined on table 't'!"]


@pytest.mark.parametrize("array, returned", [(None, 2), ("arr", 0)])
def test_evaluated_element(array, returned):
    table = form.Table("T", visible=raises(UserError("hidden")))
    table.a = form.OptionField("A", raises(UserError("no options")))
    table.b = form.NumberField("B")
    result, _ = caught(lambda: table._generate("t", params(arr=[{}]), **CONTEXT, dynamic_array_name=array))
    element = result["parametrization"]
    assert element["visible"] is None and len(element["column_fields"]) == 2
    assert element["column_fields"][1]["visible"] == ([True] if array else True)
    assert element["callback_exceptions"] == [
        {"label": "T", "parametrization_path": "t", "message": "no options"}, {"origin": "visible", "message": "hidden"}]
    assert result["callback_exceptions"] == [{"label": "T", "parametrization_path": "t", "message": m}
                                             for m in ("no options", "hidden")][:returned]


def test_table_values_are_not_checked():
    assert planets()._specific_validation([{"anything": 1}]) is None
    assert planets()._validate("p", params(p=[1, 2]), {}) == {"p": [1, 2]}
    with pytest.raises(KeyError):
        planets()._validate_column("missing")
