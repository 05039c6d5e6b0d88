import types

from brivet import errors

_STEP = types.SimpleNamespace(geometry=types.SimpleNamespace(width=1))


class _Violation(errors.InputViolation):
    """A violation whose fields and message are whatever the property gives."""

    def __init__(self, value):
        super().__init__("m", ["step.geometry.width"])
        self.value = value

    @property
    def fields(self):
        return self.value

    @fields.setter
    def fields(self, _):
        pass


ROWS = [
    ("UserError(message)", lambda v: errors.UserError(v)._serialize()),
    ("UserError(input_violations)", lambda v: errors.UserError("x", input_violations=v)._serialize()),
    ("UserError(input_violations): validate", lambda v: errors.UserError("x", input_violations=v)._validate(_STEP)),
    ("UserError(input_violations item)", lambda v: errors.UserError("x", input_violations=[v])._serialize()),
    ("InputViolation(message)", lambda v: errors.InputViolation(v, {"a"})),
    ("InputViolation(fields)", lambda v: errors.InputViolation("x", v)),
    ("InputViolation(fields): serialize",
     lambda v: errors.UserError("x", input_violations=[errors.InputViolation("m", v)])._serialize()),
    ("InputViolation(fields): validate", lambda v: errors.InputViolation("m", v)._validate_fields(_STEP)),
    ("InputViolation(fields item): validate",
     lambda v: errors.InputViolation("m", ["step.geometry.width", v])._validate_fields(_STEP)),
    ("InputViolation._validate_fields(step)", lambda v: errors.InputViolation("m", ["s.a.b"])._validate_fields(v)),
    ("InputViolation fields hook", lambda v: (errors.UserError("x", input_violations=[_Violation(v)])._serialize(),
                                              _Violation(v)._validate_fields(_STEP))),
    ("_ParamNotFoundError(key)", lambda v: str(errors._ParamNotFoundError(v))),
]
