import traceback
import types

import brivet.errors as e

MODULES = [e]

_CLASSES = [name for name in e.__all__ if name not in ("InputViolation", "UserError")]


def _violations():
    return [e.InputViolation("Width must be positive", ["step.geometry.width", "step.geometry.depth"]),
            e.InputViolation("Too long", ("step.geometry.width",)),
            e.InputViolation("Missing", {"step.nothing"})]


def _user_error(violations):
    error = e.UserError("Invalid geometry", 3, input_violations=violations)
    try:
        raise error
    except e.UserError as caught:
        shown = traceback.format_exception_only(type(caught), caught)
    return error._serialize(), str(error), repr(error), error.args, shown


def _raised(_):
    shown = []
    for name in _CLASSES:
        try:
            raise getattr(e, name)(f"{name} happened")
        except Exception as caught:
            shown.append((type(caught).__name__, str(caught), isinstance(caught, e.Error)))
    try:
        raise e._ParamNotFoundError("width")
    except ValueError as caught:
        shown.append((caught._key, str(caught)))
    return shown


def _validated(violations):
    step = types.SimpleNamespace(geometry=types.SimpleNamespace(width=1, depth=2))
    error = e.UserError("x", input_violations=violations + violations[:1])
    return error._validate(step), [violation.fields for violation in error.input_violations]


OPERATIONS = [
    ("user error with input violations", _violations, _user_error),
    ("raising each error class", lambda: None, _raised),
    ("validating violations against a step", _violations, _validated),
]
