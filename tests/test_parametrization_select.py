"""The selection fields and their option list elements."""
import pytest

import brivet.parametrization as form
from brivet.errors import UserError
from parametrization_support import CONTEXT, ERROR, caught, logged, params, raises, returns

OLE = form.OptionListElement




# ------------------------------------------------------------------ option list elements

@pytest.mark.parametrize("args, value, label", [
    (("apple",), "apple", "apple"), ((33,), 33, "33"), (("apple", "Delicious apple"), "apple", "Delicious apple"),
    ((0,), 0, "0"), ((0.0,), 0.0, "0.0"), ((0.1,), 0.1, "0.1"),
])
def test_option_list_element(args, value, label):
    option = OLE(*args)
    assert option.value == value and type(option.value) is type(value) and option.label == label
    assert option._serialize(params()) == {"label": label, "value": value, "visible": True}


@pytest.mark.parametrize("args, error, text", [
    (("", "x"), ValueError, "Empty string is not allowed as value."),
    ((True,), TypeError, "You are using an OptionListElement value which is not one of types 'int' | 'float' | 'str'."),
    ((None,), TypeError, "You are using an OptionListElement value which is not one of types 'int' | 'float' | 'str'."),
    (("a", 2), TypeError, "Argument 'label' has incorrect type (expected str, got int)"),
    (("", 2), TypeError, "Argument 'label' has incorrect type (expected str, got int)"),
])
def test_option_list_element_refusals(args, error, text):
    with pytest.raises(error) as info:
        OLE(*args)
    assert str(info.value) == text


def test_option_visibility():
    values = params(show=False)
    assert OLE("a", visible=False)._serialize(values)["visible"] is False
    assert OLE("a", visible=form.Lookup("show"))._is_visible(values) is False
    result, warnings = caught(lambda: OLE("a", visible=form.Lookup("missing"))._serialize(values))
    assert result["visible"] is True and len(warnings) == 1


# ------------------------------------------------------------------ construction and sanitising

def test_sanitising_drops_duplicates_and_warns_about_mixed_kinds():
    field, warnings = caught(lambda: form.OptionField("Colour", ["red", "green", "red"]))
    assert [o.value for o in field._options] == ["red", "green"]
    assert warnings == ["There is a duplicate option in selection field Colour: red, only the first option is used."]
    kept, warnings = caught(lambda: form._SelectField._sanitize_and_check_options([1, 1.0, 2, OLE(2, "two")]))
    assert [o.value for o in kept] == [1, 2] and type(kept[0].value) is int
    assert warnings == ["There is a duplicate option in selection field : 1.0, only the first option is used.",
                        "There is a duplicate option in selection field : 2, only the first option is used."]
    kept, warnings = caught(lambda: form._SelectField._sanitize_and_check_options([1, "a"], "F"))
    assert len(kept) == 2 and len(warnings) == 1
    assert warnings[0] in ("Mixed types are used in selection field F: {<class 'float'>, <class 'str'>}",
                           "Mixed types are used in selection field F: {<class 'str'>, <class 'float'>}")


@pytest.mark.parametrize("make, error, text", [
    (lambda: form.OptionField("F", ("a", "b")), TypeError, "Use explicit option list or function"),
    (lambda: form.MultiSelectField("F", None), TypeError, "Use explicit option list or function"),
    (lambda: form.OptionField("F", lambda params: []), TypeError,
     "Signature of callback function '<lambda>' in field 'F' should be of format func(..., **kwargs)"),
    (lambda: form.OptionField("F", ["a"], variant="dropdown"), ValueError, "OptionField 'dropdown' is not a valid variant."),
    (lambda: form.AutocompleteField("F", [[1]]), TypeError,
     "You are using an OptionListElement value which is not one of types 'int' | 'float' | 'str'."),
])
def test_construction_refusals(make, error, text):
    with pytest.raises(error) as info:
        make()
    assert str(info.value) == text


def test_construction_settings():
    option = form.OptionField("F", ["a"], variant="radio-inline", autoselect_single_option=1)
    assert (option._multiple, option._variant, option._autoselect_single_option) == (False, "radio-inline", 1)
    multi = form.MultiSelectField("F", returns([]))
    assert (multi._multiple, multi._default, multi._options, multi._dynamic_options.__name__) == (
        True, [], [], "callback")
    assert form.AutocompleteField("F", ["a"])._multiple is False
    assert form.MultipleSelectField is form.MultiSelectField


def test_static_elements():
    assert form.OptionField("F", ["a"], default="a")._generate_entity_type("p") == {
        "name": "p", "description": None, "parametrization_path": "p", "type": "select", "ui_name": "F",
        "prefix": None, "suffix": None, "options": [], "default": "a", "multiple": False, "flex": None,
        "visible": None, "callback_exceptions": [], "variant": "standard", "autoselect_single_option": False}
    element = form.MultiSelectField("F", returns(["a"]))._generate_entity_type("p")
    assert list(element)[-2:] == ["visible", "callback_exceptions"] and element["default"] == []
    assert element["multiple"] is True
    assert form.AutocompleteField("F", ["a"])._generate_entity_type("p")["type"] == "autocomplete"


# ------------------------------------------------------------------ evaluated options

def serialized(*values):
    return [{"label": str(v), "value": v, "visible": True} for v in values]


ROWS = params(arr=[{}, {}, {}])


@pytest.mark.parametrize("options, array, expected, message, warnings", [
    (["a", OLE("b", visible=False)], None, [serialized("a")[0], {"label": "b", "value": "b", "visible": False}],
     "-", 0),
    (returns(["x", "y"]), None, serialized("x", "y"), "-", 0),
    (returns(None), None, [], "-", 0),  # no options
    (raises(UserError("No data")), None, [], "No data", 0),
    (raises(KeyError("k")), None, [], None, 0),
    (returns(("x",)), None, [], None, 0),
    (returns([["a"], ["b"], ["c"]]), "arr", [serialized("a"), serialized("b"), serialized("c")], "-", 0),
    (returns([["a"], ["b"]]), "arr", serialized("a"), None, 1),
    (returns(["a", "b"]), "arr", serialized("a", "b"), "-", 0),
    (raises(UserError("No data")), "arr", [], "No data", 0),
])
def test_options_constraint(options, array, expected, message, warnings, caplog):
    field = form.OptionField("F", options)
    result, texts = caught(lambda: field._generate("p", ROWS, **CONTEXT, dynamic_array_name=array))
    element = result["parametrization"]
    assert element["options"] == expected and len(texts) == warnings
    if message == "-":
        assert element["callback_exceptions"] == [] and result["callback_exceptions"] == []
    else:
        assert element["callback_exceptions"] == [{"origin": "options", "message": message}]
        entries = [] if array else [{"label": "F", "parametrization_path": "p", "message": message}]
        assert result["callback_exceptions"] == entries
    if warnings:
        assert texts == ["Callback function 'callback' used to set the options of a selection field within a dynamic "
                         "array does not evaluate to the correct amount of rows. Options of first row will be set for "
                         "each row."]


def test_callbacks_get_the_context_and_are_called_only_when_generating(caplog):
    calls = []

    def options(**kwargs):
        calls.append(kwargs)
        return ["a"]

    field = form.OptionField("F", options)
    field._specific_validation("anything", params())
    assert calls == []
    values = params(n=1)
    field._generate("p", values, **CONTEXT)
    assert calls == [{"params": values, **CONTEXT}]


def test_record_order_and_errors_after_the_guard(caplog):
    field = form.OptionField("F", raises(UserError("o")), visible=raises(UserError("v")))
    result = field._generate("p", params(), **CONTEXT)
    assert [r["message"] for r in result["parametrization"]["callback_exceptions"]] == ["o", "v"]
    assert [r["message"] for r in result["callback_exceptions"]] == ["o", "v"]
    assert [r[0] for r in logged(caplog)] == [ERROR, ERROR]
    with pytest.raises(TypeError):  # a list of lists outside an array: each list is refused as an option value
        form.OptionField("F", returns([["a"]]))._generate("p", params(), **CONTEXT)
    with pytest.raises(form._ParamNotFoundError):
        form.OptionField("F", returns([["a"]]))._generate("p", params(), **CONTEXT, dynamic_array_name="arr")


# ------------------------------------------------------------------ validation

def static_field(cls):
    return cls("F", ["a", OLE("b", visible=False)])


@pytest.mark.parametrize("value, text", [
    ("a", None), ("b", "OptionField value b is not a visible option"), ("c", "OptionField value c is not a valid option"),
    (3.5, "OptionField value 3.5 is not a valid option"),
    (["a"], "OptionField value ['a'] is not a string but <class 'list'>"),
    (None, "OptionField value None is not a string but <class 'NoneType'>"),
])
def test_single_value_validation(value, text):
    for cls in (form.OptionField, form.AutocompleteField):
        field = static_field(cls)
        if text is None:
            assert field._specific_validation(value) is None
        else:
            with pytest.raises(ValueError) as info:
                field._specific_validation(value, params())
            assert str(info.value) == text


@pytest.mark.parametrize("value, text", [
    ([], None), (["a"], None), ("a", "Multiple select value a is not a list but <class 'str'>"),
    (["a", "c"], "OptionField value c is not a valid option"),
])
def test_multiple_value_validation(value, text):
    field = static_field(form.MultiSelectField)
    if text is None:
        assert field._specific_validation(value) is None
    else:
        with pytest.raises(ValueError) as info:
            field._specific_validation(value)
        assert str(info.value) == text


def test_callback_options_accept_any_value_of_their_kind():
    # The options of a callback are known only when the form is generated: validation accepts any text or number.
    option = form.OptionField("F", returns(["x"]))
    for value in ("x", "anything", 2, 2.5):
        assert option._specific_validation(value) is None
    with pytest.raises(ValueError, match=r"^OptionField value \[1\] is not a string but <class 'list'>$"):
        option._specific_validation([1])
    multi = form.MultiSelectField("F", returns(["x"]))
    assert multi._specific_validation(["y", 3]) is None
    with pytest.raises(ValueError, match="^Multiple select value y is not a list"):
        multi._specific_validation("y")
    valid = option._validate("choice", params(choice="picked"), {})
    assert valid == {"choice": "picked"}
