"""Field's evaluation of visibility and min/max constraints: constraint kind x inside or outside a dynamic array x
outcome, with the result, the warnings and what was logged."""
import numpy as np
import pytest

import brivet.parametrization as form
from brivet.errors import UserError
from parametrization_support import CONTEXT, ERROR, caught, logged, params, raises, returns

NOT_BOOLEAN = ("Operand '{}' that is used to set visibility of an input field does not evaluate to a boolean, please "
               "check your logic. Visibility will be set to True.")
NOT_FOUND_VISIBLE = ("Operand 'Lookup({})' that is used to set visibility of an input field points to a target which "
                     "cannot be found in the parametrization, please check your logic. Visibility will be set to True.")
NOT_BOOLEANS = ("Operand '{}' that is used to set visibility of an input field does not evaluate to a list of "
                "booleans, please check your logic. Visibility will be set to True.")
OUTSIDE_VISIBLE = ("Operand {} is used on a field which is not part of a dynamic array. Constraint is ignored and "
                   "visibility will be set to True.")
ROWS_CALLBACK = ("Callback function '{}' used to set the visibility of a field within a dynamic array does not "
                 "evaluate to the correct amount of rows. Constraint is ignored and will be set to True for each row.")
ROWS_OPERAND = ("Operand {} that is used to set the visibility of a field within a dynamic array does not evaluate to "
                "the correct amount of rows. Constraint is ignored and will be set to True for each row.")
NOT_NUMBER = ("Operand '{}' that is used to set the min / max of an input field does not evaluate to a number, please "
              "check your logic. Boundary will be set to None.")
NOT_FOUND_BOUND = ("Operand '{}' that is used to set the min / max of an input field points to a target which cannot "
                   "be found in the parametrization, please check your logic. Boundary will be set to None.")
NOT_NUMBERS = ("Operand '{}' that is used to set the min / max of an input field does not evaluate to a list of "
               "numbers, please check your logic. Boundary will be set to None.")
OUTSIDE_BOUND = ("Operand {} is used on a field which is not part of a dynamic array. Constraint is ignored and will be "
                 "set to None.")
ROWS_LOOKUP_BOUND = ("Constraint '{}' used to set the min or max of a field within a dynamic array does not evaluate "
                     "to the correct amount of rows.")
ROWS_CALLBACK_BOUND = ("Callback function '{}' used to set the min or max of a field within a dynamic array does not "
                       "evaluate to the correct amount of rows. Constraint is ignored and will be set to None for each "
                       "row.")

ROWS = [{"x": 1, "y": True}, {"x": 2.5, "y": False}, {"x": 4, "y": True}]


def sample():
    return params(b=True, n=1, t="text", pair=[True, False], nums=[1, 2.0], arr=[dict(r) for r in ROWS], none=None)




UE = UserError("shown to the user")

# (id, constraint, dynamic array, visible, record message or "-" for no record, warnings)
VISIBILITY = [
    ("bool", False, None, False, "-", []),
    ("lookup", form.Lookup("b"), None, True, "-", []),
    ("lookup of a number", form.Lookup("n"), None, True, "-", [NOT_BOOLEAN.format("Lookup('n')")]),
    ("lookup of a list of booleans", form.Lookup("pair"), None, [True, False], "-", []),
    ("lookup of a list of numbers", form.Lookup("nums"), None, [True, True], "-", [NOT_BOOLEANS.format("Lookup('nums')")]),
    ("missing target", form.Lookup("missing"), None, True, "-", [NOT_FOUND_VISIBLE.format("missing")]),
    ("missing target in an operator", form.Not(form.Lookup("a.b")), None, True, "-",
     [NOT_FOUND_VISIBLE.format("a.b")]),
    ("operator over a number", form.And(form.Lookup("n")), None, True, "-", [NOT_BOOLEAN.format("<And>")]),
    ("operator", form.IsEqual(form.Lookup("n"), 1), None, True, "-", []),
    ("function lookup", form.FunctionLookup(lambda n: n > 0, form.Lookup("n")), None, True, "-", []),
    ("callback", returns(False), None, False, "-", []),
    ("callback returning a number", returns(1), None, True, "-", [NOT_BOOLEAN.format("<callback>")]),
    ("callback returning a numpy bool", returns(np.bool_(True)), None, True, "-", [NOT_BOOLEAN.format("<callback>")]),
    ("user error", raises(UE), None, None, "shown to the user", []),
    ("other exception", raises(ValueError("hidden")), None, None, None, []),
    ("type error", raises(TypeError("wrong")), None, True, "-", [NOT_BOOLEAN.format("<callback>")]),
    ("row lookup outside", form.RowLookup("y"), None, True, "-", [OUTSIDE_VISIBLE.format("RowLookup('y')")]),
    ("array constraint outside", form.DynamicArrayConstraint("arr", form.Lookup("$row.y")), None, True, "-",
     [OUTSIDE_VISIBLE.format("DynamicArrayConstraint('arr', ...)")]),
    ("None", None, None, None, None, []),
    ("bool in an array", True, "arr", [True, True, True], "-", []),
    ("row lookup", form.RowLookup("y"), "arr", [True, False, True], "-", []),
    ("row lookup of a number", form.RowLookup("x"), "arr", [True, True, True], "-",
     [NOT_BOOLEAN.format("RowLookup('x')")] * 3),
    ("row lookup, missing target", form.RowLookup("z"), "arr", [True, True, True], "-",
     [NOT_FOUND_VISIBLE.format("z")] * 3),
    ("array constraint", form.DynamicArrayConstraint("arr", form.IsTrue(form.Lookup("$row.y"))), "arr",
     [True, False, True], "-", []),
    ("lookup in an array", form.Lookup("b"), "arr", [True, True, True], "-", []),
    ("lookup, wrong number of rows", form.Lookup("pair"), "arr", [True, True, True], "-",
     [ROWS_OPERAND.format("Lookup('pair')")]),
    ("callback, wrong number of rows", returns([True, False]), "arr", [True, True, True], "-",
     [ROWS_CALLBACK.format("callback")]),
    ("callback per row", returns([False, True, False]), "arr", [False, True, False], "-", []),
    ("user error in an array", raises(UE), "arr", None, "shown to the user", []),
    ("missing array", True, "nothing", None, None, []),
    ("array of None", True, "none", [], "-", []),
]


def _expected_warnings(texts, constraint):
    name = "<callback>"
    if callable(constraint) and not isinstance(constraint, form.FunctionLookup):
        name = str(constraint)
    return [t.replace("<callback>", name).replace("<And>", str(constraint)) for t in texts]


@pytest.mark.parametrize("case", VISIBILITY, ids=[c[0] for c in VISIBILITY])
def test_visibility(case, caplog):
    _, constraint, array, visible, message, warnings = case
    result, texts = caught(lambda: form.Field._handle_visible_constraint(constraint, sample(), array, **CONTEXT))
    assert result[0] == visible and type(result[0]) is type(visible)
    if message == "-":
        assert result[1] is None and logged(caplog) == []
    else:
        assert result[1] == {"origin": "visible", "message": message}
        assert list(result[1]) == ["origin", "message"]
        [(level, text, kind)] = logged(caplog)
        assert level == ERROR and text == "" and kind is not None
    assert texts == _expected_warnings(warnings, constraint)


def test_callbacks_receive_the_whole_parameter_set_and_the_context():
    calls = []

    def callback(**kwargs):
        calls.append(kwargs)
        return [True, True, True]

    values = sample()
    assert form.Field._get_visibility(callback, values, "arr", **CONTEXT) == [True, True, True]
    assert calls == [{"params": values, **CONTEXT}]


# (id, constraint, dynamic array, bound, warnings)
BOUNDS = [
    ("None", None, None, None, []),
    ("constant", 5, None, 5, []),
    ("constant in an array", 10, "arr", 10, []),
    ("operator passed through", form.IsTrue(form.Lookup("b")), None, "<operator>", []),
    ("lookup", form.Lookup("n"), None, 1, []),
    ("lookup of a bool", form.Lookup("b"), None, None, [NOT_NUMBER.format("Lookup('b')")]),
    ("missing target", form.Lookup("missing"), None, None, [NOT_FOUND_BOUND.format("missing")]),
    ("lookup in an array", form.Lookup("n"), "arr", 1, []),
    ("callback", returns(2.5), None, 2.5, []),
    ("callback returning a list", returns([1, 2.0]), None, [1, 2.0], []),
    ("callback returning a list with None", returns([1, None]), None, [None, None],
     [NOT_NUMBERS.format("<callback>")]),
    ("callback returning True", returns(True), None, None, [NOT_NUMBER.format("<callback>")]),
    ("callback returning a numpy float", returns(np.float64(1.0)), None, None, [NOT_NUMBER.format("<callback>")]),
    ("callback returning None", returns(None), None, None, []),
    ("type error", raises(TypeError("wrong")), None, None, [NOT_NUMBER.format("<callback>")]),
    ("row lookup outside", form.RowLookup("x"), None, None, [OUTSIDE_BOUND.format("RowLookup('x')")]),
    ("row lookup", form.RowLookup("x"), "arr", [1, 2.5, 4], []),
    ("row lookup of a bool", form.RowLookup("y"), "arr", [None, None, None], [NOT_NUMBER.format("RowLookup('y')")] * 3),
    ("lookup, wrong number of rows", form.Lookup("nums"), "arr", [1, 2.0], [ROWS_LOOKUP_BOUND.format("Lookup('nums')")]),
    ("callback, wrong number of rows", returns([1, 2]), "arr", [None, None, None],
     [ROWS_CALLBACK_BOUND.format("callback")]),
]


@pytest.mark.parametrize("case", BOUNDS, ids=[c[0] for c in BOUNDS])
def test_bounds(case, caplog):
    _, constraint, array, bound, warnings = case
    result, texts = caught(lambda: form.Field._get_min_max(constraint, sample(), array, **CONTEXT))
    if bound == "<operator>":
        assert result is constraint
    else:
        assert result == bound and type(result) is type(bound)
    assert texts == _expected_warnings(warnings, constraint)
    assert logged(caplog) == []


@pytest.mark.parametrize("error, message", [(UE, "shown to the user"), (ValueError("hidden"), None)])
def test_bound_failures_are_recorded_by_the_array_handler(error, message, caplog):
    array = form.DynamicArray("Rows", min=raises(error))
    result, texts = caught(lambda: array._handle_min_constraint(sample(), **CONTEXT))
    assert result == (None, {"origin": "min", "message": message}) and texts == []
    [(level, text, kind)] = logged(caplog)
    assert level == ERROR and text == "" and kind is type(error)
    with pytest.raises(type(error)):  # unguarded
        form.Field._get_min_max(raises(error), sample(), **CONTEXT)


def test_unguarded_evaluation_passes_other_errors_on():
    with pytest.raises(AttributeError):
        form.Field._get_valid_visible_evaluation(object(), sample(), **CONTEXT)
    with pytest.raises(form._ParamNotFoundError):  # the array itself is looked up unguarded
        form.Field._get_visibility(True, sample(), "nothing", **CONTEXT)
    with pytest.raises(TypeError):  # counting an array whose value is None
        form.Field._get_min_max(form.RowLookup("x"), sample(), "none", **CONTEXT)
    with pytest.raises(KeyboardInterrupt):  # outside the Exception family: not recorded
        form.Field._handle_visible_constraint(raises(KeyboardInterrupt()), sample(), **CONTEXT)


def test_class_level_operations_go_through_the_class_they_are_called_on():
    calls = []

    class Custom(form.Field):
        @staticmethod
        def _get_valid_visible_evaluation(operand, params, *, entity_id, entity_name, workspace_id):
            calls.append(operand)
            return False

    assert Custom._handle_visible_constraint(form.RowLookup("y"), sample(), "arr", **CONTEXT) == (
        [False, False, False], None)
    assert len(calls) == 3
