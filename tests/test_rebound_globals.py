"""App code can rebind any global of a native module: the module's operations
then end in an ordinary exception or a result, never in an internal error."""
import warnings

import pytest

from bad_input import Reading, rebind_kit_globals, run_row
from threads import collect

REPLACEMENTS = {"None": None, "object": object(), "int": 7, "text": "text", "function": lambda *a, **k: None,
                # converted or compared by the kit, it rebinds the module's other globals meanwhile
                "rebinding on read": Reading(rebind_kit_globals)}

_CASES = [(module, modules, operations) for module, modules, operations in collect()]


def _globals(modules):
    return [(module, name) for module in modules for name in list(vars(module))
            if not (name.startswith("__") and name.endswith("__"))]


@pytest.mark.parametrize("label, modules, operations", _CASES, ids=[label for label, _, _ in _CASES])
def test_operations_with_each_global_rebound(label, modules, operations, monkeypatch):
    for module, name in _globals(modules):
        for replacement_name, replacement in REPLACEMENTS.items():
            with monkeypatch.context() as patch, warnings.catch_warnings():
                warnings.simplefilter("ignore")
                patch.setattr(module, name, replacement)
                if isinstance(replacement, Reading):
                    rebind_kit_globals()  # the other globals held by their modules alone
                for op_label, setup, run in operations:
                    try:
                        run_row(lambda _: run(setup()), None)
                    except AssertionError as error:
                        raise AssertionError(f"{op_label} with {module.__name__}.{name} = {replacement_name}: "
                                             f"{error}") from None
