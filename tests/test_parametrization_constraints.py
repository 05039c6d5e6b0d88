"""The constraint operands: lookups, function lookups, boolean operators and comparisons, the string-operand test and
the dynamic-array constraint."""
import pytest

import brivet.parametrization as form
from bad_input import StrSub
from parametrization_support import caught, params


def multiply(a, b=10):
    return a * b


@pytest.mark.parametrize("values, target, expected", [
    ({"section": {"x": 3}}, "section.x", 3),
    ({"section.x": 4}, "section.x", 4),  # a flat entry
    ({"section": {}, "section.x": 2}, "section.x", 2),
    ({"a": None}, "a", None),
    ({"": 1}, "", 1),
])
def test_lookup_reads_a_dotted_key(values, target, expected):
    assert form.Lookup(target)._evaluate(params(**values)) == expected
    assert form.RowLookup(target)._evaluate(values) == expected


@pytest.mark.parametrize("values, error", [({"section": {"y": 1}}, form._ParamNotFoundError),
                                           ({"section": 5}, TypeError), ({"section": [1]}, TypeError)])
def test_lookup_failures(values, error):
    with pytest.raises(error) as info:
        form.Lookup("section.x")._evaluate(params(**values))
    if error is form._ParamNotFoundError:
        assert info.value._key == "section.x"
        assert info.value.__cause__ is None and info.value.__suppress_context__


def test_lookup_construction_and_text_forms():
    with pytest.raises(NotImplementedError, match="^Can only lookup string$"):
        form.Lookup(None)
    with pytest.raises(NotImplementedError, match="^Can only lookup string$"):
        form.RowLookup(None)
    assert repr(form.Lookup("a.b")) == "Lookup('a.b')" and repr(form.RowLookup("x")) == "RowLookup('x')"
    assert repr(form.FunctionLookup(multiply, 1)) == "FunctionLookup(multiply, ...)"
    assert repr(form.FunctionLookup(lambda: 1)) == "FunctionLookup(<lambda>, ...)"


@pytest.mark.parametrize("args, text", [
    ((), "Lookup function multiply requires from 1 to 2 arguments (0 given)"),
    ((1, 2, 3), "Lookup function multiply requires from 1 to 2 arguments (3 given)"),
])
def test_function_lookup_argument_count(args, text):
    with pytest.raises(TypeError, match=rf"^{text.replace('(', '[(]').replace(')', '[)]')}$"):
        form.FunctionLookup(multiply, *args)


def test_function_lookup_evaluation():
    values = params(field_1=2, field_2=3, flag=True)
    assert form.FunctionLookup(multiply, 8, form.Lookup("field_2"))._evaluate(values) == 24
    assert form.FunctionLookup(multiply, form.Lookup("field_1"))._evaluate(values) == 20
    assert form.FunctionLookup(multiply, 2, b=5)._evaluate(values) == 20  # keywords are dropped
    lookup = form.FunctionLookup(multiply, 2, b=5)
    assert (lookup._func, lookup._func_args, lookup._nargs, lookup._ndefaults) == (multiply, (2,), 2, 1)
    # Nested lookups first, operators evaluated, row lookups and strings passed as they are.
    nested = form.FunctionLookup(lambda a, b, c, d: (a, b, c, d), form.FunctionLookup(multiply, form.Lookup("field_1")),
                                 form.Not(form.Lookup("flag")), form.RowLookup("x"), "field_1")
    result, warnings = caught(lambda: nested._evaluate(values))
    assert result[:2] == (20, False) and isinstance(result[2], form.RowLookup) and result[3] == "field_1"
    assert warnings == ["Operand 'field_1' is found in the params. Did you mean to use Lookup('field_1') instead?"]


def test_function_lookup_counts_as_getfullargspec_does():
    def varargs(a, *rest):
        return a

    form.FunctionLookup(varargs, 1)
    with pytest.raises(TypeError, match=r"from 1 to 1 arguments \(2 given\)"):
        form.FunctionLookup(varargs, 1, 2)

    def keyword_only(a, *, k):
        return a

    with pytest.raises(TypeError, match="missing 1 required keyword-only argument"):
        form.FunctionLookup(keyword_only, 1)._evaluate(params())

    calls = []

    def inner(a):
        raise ValueError("inner")

    with pytest.raises(ValueError, match="inner"):
        form.FunctionLookup(lambda a: calls.append(a), form.FunctionLookup(inner, 1))._evaluate(params())
    assert calls == []


@pytest.mark.parametrize("operator, expected", [
    (form.And(), True), (form.Or(), False), (form.And(True, False), False), (form.Or(False, True), True),
    (form.Not(True), False), (form.Not(form.Lookup("off")), True), (form.And(form.Lookup("on"), True), True),
    (form.IsEqual(form.Lookup("five"), 5), True), (form.IsEqual(form.Lookup("five_f"), 5), False),
    (form.IsEqual(form.Lookup("on"), 1), False), (form.IsEqual(form.Lookup("x"), 5.0), True),
    (form.IsEqual(form.Lookup("y"), 5.0), False), (form.IsEqual(0.1 + 0.2, 0.3), True),
    (form.IsEqual(1000.0, 1000.0100001), True), (form.IsEqual(1000.0100001, 1000.0), False),
    (form.IsEqual(float("nan"), float("nan")), False), (form.IsEqual(float("inf"), float("inf")), True),
    (form.IsEqual(form.Lookup("x"), form.FunctionLookup(multiply, 1)), False),
    (form.IsNotEqual(form.Lookup("x"), form.FunctionLookup(multiply, 1)), True),
    (form.IsEqual(form.Lookup("section"), {"a": 1}), False),  # a Munch is not a dict
    (form.IsTrue(form.Lookup("one")), False), (form.IsFalse(form.Lookup("none")), False),
    (form.IsNotNone(form.Lookup("zero")), True), (form.IsNotNone(form.Lookup("none")), False),
    (form.IsTrue(form.Lookup("on")), True), (form.IsFalse(form.Lookup("off")), True),
])
def test_operators(operator, expected):
    values = params(on=True, off=False, five=5, five_f=5.0, x=5.00001, y=5.0001, one=1, zero=0, none=None,
                    section=params(a=1))
    result = operator._evaluate(values)
    assert result is expected


def test_operators_evaluate_every_operand():
    values = params(n=5)
    with pytest.raises(form._ParamNotFoundError):
        form.Or(True, form.Lookup("missing"))._evaluate(values)
    with pytest.raises(TypeError) as info:
        form.And(False, form.Lookup("n"))._evaluate(values)
    assert str(info.value) == "Lookup('n')" and info.value.args == (info.value.args[0],)
    with pytest.raises(TypeError, match=r"^Lookup\('b'\)$"):
        form.Not(form.Lookup("b"))._evaluate(params(b=0))


@pytest.mark.parametrize("make, text", [
    (lambda: form.And(5), "5"), (lambda: form.Not(1), "1"), (lambda: form.And(form.RowLookup("x")), "RowLookup('x')"),
    (lambda: form.Or(True, form.FunctionLookup(multiply, 1)), "FunctionLookup(multiply, ...)"),
])
def test_boolean_operands_are_admitted_at_construction(make, text):
    with pytest.raises(TypeError) as info:
        make()
    assert str(info.value) == (f"Operand '{text}' cannot evaluate to a boolean. Please use types Lookup, BoolOperator, "
                               "or boolean.")


def test_operator_classes():
    assert isinstance(form.IsNotNone(1), form.IsNotEqual) and isinstance(form.IsTrue(1), form.IsEqual)
    assert isinstance(form.IsFalse(1), form.BoolOperator)
    assert (form.IsTrue(1)._operand2, form.IsFalse(1)._operand2, form.IsNotNone(1)._operand2) == (True, False, None)
    assert form.And(True, form.Lookup("a"))._operands[0] is True


@pytest.mark.parametrize("operands, warned", [
    (("field_1", "field_1"), ["field_1", "field_1"]),
    (("missing", "field_1"), []),
    (("field_1", "missing", "field_1"), ["field_1"]),
    ((1, "field_1"), ["field_1"]),
    (("section.x",), ["section.x"]),
])
def test_string_operand_test(operands, warned):
    values = params(field_1=1, section=params(x=1))
    result, warnings = caught(lambda: form._check_string_in_params(values, *operands))
    assert result is None
    assert warnings == [f"Operand '{w}' is found in the params. Did you mean to use Lookup('{w}') instead?"
                        for w in warned]


def test_string_operands_are_compared_literally_after_the_test():
    values = params(field_1=1, a=5)
    result, warnings = caught(lambda: form.IsEqual("field_1", "field_1")._evaluate(values))
    assert result is True and len(warnings) == 2
    with pytest.raises(TypeError):
        form.IsEqual("a.b", 1)._evaluate(values)  # the parameter a holds a number
    with pytest.raises(TypeError, match="Argument 'key' has incorrect type"):
        form.IsEqual(StrSub("a"), 1)._evaluate(values)


def test_dynamic_array_constraint():
    rows = [{"flag": True}, {"flag": False}]
    values = params(layers=rows, other=1)
    constraint = form.DynamicArrayConstraint("layers", form.IsTrue(form.Lookup("$row.flag")))
    assert constraint._evaluate(values) == [True, False] and "$row" not in values
    assert repr(constraint) == "DynamicArrayConstraint('layers', ...)"
    assert (constraint._dynamic_array_name, type(constraint._operand)) == ("layers", form.IsTrue)
    assert form.DynamicArrayConstraint("layers", form.Lookup("other"))._evaluate(values) == [1, 1]
    assert constraint._evaluate(params(layers=[])) == []
    for not_a_list in (None, {"flag": True}):
        assert constraint._evaluate(params(layers=not_a_list)) is True
    seen = []
    form.DynamicArrayConstraint("layers", form.FunctionLookup(lambda row: seen.append(row), form.Lookup("$row")))._evaluate(
        values)
    assert seen == rows and seen[0] is rows[0]
    with pytest.raises(form._ParamNotFoundError):
        constraint._evaluate(params())
    for operand in (True, 1, "x", lambda **kwargs: True, form.RowLookup("flag")):
        with pytest.raises(NotImplementedError, match="^Can only invert Lookup, BoolOperator, FunctionLookup$"):
            form.DynamicArrayConstraint("layers", operand)
