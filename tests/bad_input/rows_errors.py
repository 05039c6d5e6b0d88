from brivet import errors

ROWS = [
    ("UserError(message)", lambda v: errors.UserError(v)._serialize()),
    ("UserError(input_violations)", lambda v: errors.UserError("x", input_violations=v)._serialize()),
    ("InputViolation(message)", lambda v: errors.InputViolation(v, {"a"})),
    ("InputViolation(fields)", lambda v: errors.InputViolation("x", v)),
]
