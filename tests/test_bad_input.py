"""Every row of the shared bad-input table with every hostile value."""
import importlib
import pathlib

import pytest

from bad_input import CHANGING, HOSTILE, run_row

_ROWS = []
for _path in sorted((pathlib.Path(__file__).parent / "bad_input").glob("rows_*.py")):
    _module = importlib.import_module(f"bad_input.{_path.stem}")
    _ROWS.extend((f"{_path.stem[5:]}: {label}", call) for label, call in _module.ROWS)


@pytest.mark.parametrize("label, call", _ROWS, ids=[label for label, _ in _ROWS])
def test_row_survives_every_hostile_value(label, call):
    values = [(name, lambda value=value: value) for name, value in HOSTILE.items()] + list(CHANGING.items())
    for name, make in values:
        try:
            run_row(call, make())
        except AssertionError as error:
            raise AssertionError(f"{label} with {name}: {error}") from None
