"""Constraint evaluation of a 500-row dynamic array against the same evaluation
written in plain Python.

The kit evaluates a RowLookup visibility, a DynamicArrayConstraint visibility
and a RowLookup bound for every row of an array through Field's class-level
operations (and, once the value fields exist, a whole array's generation). The
baseline is a pure-Python loop doing the same lookups and checks: the dotted-key
reader, the lookup and comparison classes and the visibility and bound
evaluation with their type checks.

Target: at least 3x faster than the baseline."""
import warnings

from harness import Case, compare

ROWS = 500


class ParamNotFound(ValueError):
    def __init__(self, key):
        super().__init__()
        self._key = key


def get_key(params, key):
    try:
        value = params
        for part in key.split("."):
            value = value[part]
        return value
    except KeyError:
        if key in params:
            return params[key]
        raise ParamNotFound(key) from None


class Lookup:
    def __init__(self, target):
        self._target = target

    def _evaluate(self, params):
        return get_key(params, self._target)


class RowLookup(Lookup):
    pass


class IsEqual:
    def __init__(self, operand1, operand2):
        self._operand1, self._operand2 = operand1, operand2

    def _evaluate(self, params):
        for operand in (self._operand1, self._operand2):
            if isinstance(operand, str):
                try:
                    get_key(params, operand)
                except ParamNotFound:
                    break
                warnings.warn(f"Operand '{operand}' is found in the params.")
        a = self._operand1._evaluate(params) if isinstance(self._operand1, (Lookup, IsEqual)) else self._operand1
        b = self._operand2._evaluate(params) if isinstance(self._operand2, (Lookup, IsEqual)) else self._operand2
        if type(a) is not type(b):
            return False
        return a == b


class IsTrue(IsEqual):
    def __init__(self, operand):
        super().__init__(operand, True)


class DynamicArrayConstraint:
    def __init__(self, name, operand):
        self._dynamic_array_name, self._operand = name, operand

    def _evaluate(self, params):
        rows = get_key(params, self._dynamic_array_name)
        if not isinstance(rows, list):
            return True
        return [self._operand._evaluate({**params, "$row": row}) for row in rows]


def guarded_value(operand, params, context, wrong_type, not_found, fallback):
    """The operand's value (called with the parameter set and context when callable,
    else evaluated); a wrong type or a missing target warns and gives `fallback`."""
    try:
        if callable(operand):
            return operand(params=params, **context)
        return operand._evaluate(params)
    except TypeError:
        warnings.warn(wrong_type.format(operand))
    except ParamNotFound as error:
        warnings.warn(not_found.format(error._key))
    return fallback


def valid_visible(operand, params, **context):
    if isinstance(operand, bool):
        return operand
    value = guarded_value(operand, params, context, "Operand '{}' does not evaluate to a boolean.",
                          "Operand 'Lookup({})' cannot be found.", True)
    if isinstance(value, list):
        if not all(isinstance(item, bool) for item in value):
            warnings.warn(f"Operand '{operand}' does not evaluate to a list of booleans.")
            value = [True] * len(value)
    elif not isinstance(value, bool):
        warnings.warn(f"Operand '{operand}' does not evaluate to a boolean.")
        value = True
    return value


def get_visibility(visible, params, dynamic_array_name, **context):
    array = get_key(params, dynamic_array_name)
    if array is None:
        return []
    if isinstance(visible, RowLookup):
        return [valid_visible(visible, row, **context) for row in array]
    value = valid_visible(visible, params, **context)
    if isinstance(value, bool):
        return [value] * len(array)
    if len(value) != len(array):
        warnings.warn(f"Operand {visible} does not evaluate to the correct amount of rows.")
        return [True] * len(array)
    return value


def handle_visible_constraint(constraint, params, dynamic_array_name, **context):
    try:
        return get_visibility(constraint, params, dynamic_array_name, **context), None
    except Exception as error:  # noqa: BLE001 - mirrors the guarded handler
        return None, {"origin": "visible", "message": None, "error": error}


def valid_min_max(operand, params, **context):
    value = guarded_value(operand, params, context, "Operand '{}' does not evaluate to a number.",
                          "Operand '{}' cannot be found.", None)
    if isinstance(value, list):
        if not all(type(item) in (int, float) for item in value):
            value = [None] * len(value)
    elif value is not None and type(value) not in (int, float):
        value = None
    return value


def get_min_max(constraint, params, dynamic_array_name, **context):
    if constraint is None:
        return None
    array = get_key(params, dynamic_array_name)
    if isinstance(constraint, RowLookup):
        return [valid_min_max(constraint, row, **context) for row in array]
    return constraint


def setup():
    from munch import Munch

    import brivet.parametrization as form

    rows = [{"x": float(i), "low": i - 1, "show": i % 3 != 0} for i in range(ROWS)]
    params = Munch(arr=rows, other=1)
    context = {"entity_id": 1, "entity_name": "entity", "workspace_id": 1}
    namespace = {
        "form": form, "params": params, "context": context,
        "row_visible": form.RowLookup("show"), "py_row_visible": RowLookup("show"),
        "array_visible": form.DynamicArrayConstraint("arr", form.IsTrue(form.Lookup("$row.show"))),
        "py_array_visible": DynamicArrayConstraint("arr", IsTrue(Lookup("$row.show"))),
        "row_bound": form.RowLookup("low"), "py_row_bound": RowLookup("low"),
        "py_handle_visible_constraint": handle_visible_constraint, "py_get_min_max": get_min_max,
    }
    try:
        array = form.DynamicArray("Rows")
        array.x = form.NumberField("X", min=form.RowLookup("low"), visible=form.RowLookup("show"))
        array.y = form.NumberField("Y", visible=namespace["array_visible"])
        array._generate("arr", params, **context)
        namespace["array"] = array
    except NotImplementedError:
        namespace["array"] = None
    return namespace


def main():
    namespace = setup()
    cases = [
        Case("RowLookup visibility, 500 rows",
             "form.Field._handle_visible_constraint(row_visible, params, 'arr', **context)",
             "py_handle_visible_constraint(py_row_visible, params, 'arr', **context)"),
        Case("DynamicArrayConstraint visibility, 500 rows",
             "form.Field._handle_visible_constraint(array_visible, params, 'arr', **context)",
             "py_handle_visible_constraint(py_array_visible, params, 'arr', **context)"),
        Case("RowLookup bound, 500 rows",
             "form.Field._get_min_max(row_bound, params, 'arr', **context)",
             "py_get_min_max(py_row_bound, params, 'arr', **context)"),
    ]
    if namespace["array"] is not None:
        cases.append(Case(
            "array generation, 2 fields x 500 rows", "array._generate('arr', params, **context)",
            "(py_handle_visible_constraint(py_row_visible, params, 'arr', **context), "
            "py_get_min_max(py_row_bound, params, 'arr', **context), "
            "py_handle_visible_constraint(py_array_visible, params, 'arr', **context))"))
    compare("Constraint evaluation of a dynamic array (target: >= 3x)", "the same evaluation in plain Python", cases,
            namespace, number=200, repeat=5)


if __name__ == "__main__":
    main()
