"""Deep and cyclic input of the form module ends in RecursionError (or, where a guarded handler catches it, in its
record), never in a full C stack: constraint operands, parameter values, field specs, dotted keys and groups."""
import logging

import pytest
from munch import Munch

import brivet.parametrization as form
from depth_support import nested, raises_recursion_error
from parametrization_support import CONTEXT

DEPTH = 100_000


def _echo(value):
    return value


def _itself(make):
    """An operand made by `make` whose own operand is then replaced by itself."""
    operand = make()
    if isinstance(operand, (form.And, form.Or)):
        operand._operands = (operand,)
    elif isinstance(operand, form.FunctionLookup):
        operand._func_args = (operand,)
    elif isinstance(operand, (form.IsEqual, form.IsNotEqual)):
        operand._operand1 = operand
    else:
        operand._operand = operand
    return operand


def _array_constraint(inner):
    constraint = form.DynamicArrayConstraint("arr", form.Lookup("a"))
    constraint._operand = inner
    return constraint


OPERAND_CHAINS = {
    "And": lambda inner: form.And(inner, True),
    "Or": lambda inner: form.Or(inner, False),
    "Not": lambda inner: form.Not(inner),
    "IsEqual": lambda inner: form.IsEqual(inner, True),
    "IsNotEqual": lambda inner: form.IsNotEqual(inner, False),
    "FunctionLookup": lambda inner: form.FunctionLookup(_echo, inner),
    "DynamicArrayConstraint": _array_constraint,
}

CYCLIC_OPERANDS = {
    "And": lambda: form.And(True),
    "Or": lambda: form.Or(False),
    "Not": lambda: form.Not(True),
    "IsEqual": lambda: form.IsEqual(1, 1),
    "FunctionLookup": lambda: form.FunctionLookup(_echo, 1),
    "DynamicArrayConstraint": lambda: form.DynamicArrayConstraint("arr", form.Lookup("a")),
}

PARAMS = Munch(a=True, arr=[{"a": True}])


def _deep(kind):
    return nested(lambda inner: OPERAND_CHAINS[kind](form.Lookup("a") if inner is None else inner), DEPTH)


@pytest.mark.parametrize("kind", OPERAND_CHAINS)
def test_deep_operands_end_in_recursion_error(kind):
    operand = _deep(kind)
    raises_recursion_error(lambda: operand._evaluate(PARAMS))


@pytest.mark.parametrize("kind", CYCLIC_OPERANDS)
def test_operands_holding_themselves_end_in_recursion_error(kind):
    operand = _itself(CYCLIC_OPERANDS[kind])
    raises_recursion_error(lambda: operand._evaluate(PARAMS))


def _generate_raising_what_was_logged(element):
    """`_generate` of `element`, which records the evaluation's failure; raises the exception it logged."""
    logged = []
    handler = logging.Handler()
    handler.emit = logged.append
    logger = logging.getLogger("brivet.parametrization")
    logger.addHandler(handler)
    try:
        result = element._generate("f", PARAMS, **CONTEXT)
    finally:
        logger.removeHandler(handler)
    assert result["parametrization"]["visible"] is None
    assert [entry["message"] for entry in result["callback_exceptions"]] == [None]
    raise logged[-1].exc_info[1]


@pytest.mark.parametrize("make", [lambda: _deep("And"), lambda: _itself(CYCLIC_OPERANDS["Or"])],
                         ids=["deep", "cyclic"])
def test_visibility_too_deep_to_evaluate_is_recorded_during_generation(make):
    operand = make()
    for element in (form.NumberField("n", visible=operand), form.Section("s", visible=operand)):
        raises_recursion_error(lambda: _generate_raising_what_was_logged(element))


def test_visibility_too_deep_to_evaluate_fails_validation():
    class Form(form.Parametrization):
        n = form.NumberField("n", visible=_deep("Not"))

    raises_recursion_error(lambda: Form()._create_valid_params({"n": 1, "a": True}))


def test_deep_and_cyclic_parameter_values_end_in_recursion_error():
    deep_list = nested(lambda inner: [inner], DEPTH)
    deep_mapping = nested(lambda inner: Munch(a=inner), DEPTH)
    cyclic = {"a": 1}
    cyclic["self"] = cyclic
    for value in (deep_list, deep_mapping, cyclic, (deep_list,)):
        raises_recursion_error(lambda: form._serialize_params({"p": value}))


def test_deep_and_cyclic_field_specs_end_in_recursion_error():
    cyclic = {"name": "a", "content": []}
    cyclic["content"].append(cyclic)
    deep = nested(lambda inner: {"name": "a", "content": [] if inner is None else [inner]}, DEPTH)
    for spec in (cyclic, deep):
        raises_recursion_error(lambda: form.Parametrization()._validate_field_name([spec]))


@pytest.mark.parametrize("keys", [".".join(["k"] * DEPTH), ["k"] * DEPTH, ("k",) * DEPTH], ids=["str", "list", "tuple"])
def test_keys_of_many_components_end_in_recursion_error(keys):
    raises_recursion_error(lambda: form._add_key_recursive({}, keys, 1))


def test_many_components_are_added_in_full_below_the_limit():
    result = form._add_key_recursive({"k": {"x": 1}}, ["k"] * 200 + ["v"], 1)
    level = result
    for _ in range(200):
        level = level["k"]
    assert level == {"v": 1} and result["k"]["x"] == 1


def test_groups_holding_themselves_end_in_recursion_error():
    page = form.Page("p")
    page.inner = page
    array = form.DynamicArray("a")
    array.inner = array
    raises_recursion_error(lambda: page._generate("p", PARAMS, **CONTEXT))
    raises_recursion_error(lambda: page._validate("p", {"p": {}}, {}))
    raises_recursion_error(lambda: array._generate_entity_type("a"))
    raises_recursion_error(lambda: array._generate("a", PARAMS, **CONTEXT))
