"""An example app run end to end outside the platform.

It stops a job with a UserError that marks two fields of its input form as
invalid, and prints the user-error JSON that the platform's editor receives.
"""
import json

from brivet.errors import InputViolation, UserError


def check_geometry(params):
    violations = []
    if params["width"] <= 0:
        violations.append(InputViolation("Width must be positive", ["geometry.dimensions.width"]))
    if params["height"] > 2 * params["width"]:
        violations.append(InputViolation("The beam is too slender",
                                         ["geometry.dimensions.width", "geometry.dimensions.height"]))
    if violations:
        raise UserError("The geometry is not valid", input_violations=violations)


def main():
    try:
        check_geometry({"width": -1.0, "height": 3.0})
    except UserError as error:
        print("user error:", error)
        print(json.dumps(error._serialize(), indent=2, sort_keys=True))


if __name__ == "__main__":
    main()
