"""Every native module of the kit: it loads (which also checks every body's named
slots against its parameters), and the load guards hold for each."""
import importlib
import pathlib

import pytest

from fresh_interpreter import definition_run_again, run_python

_SOURCE = pathlib.Path(__file__).resolve().parent.parent / "src" / "brivet"
MODULES = sorted("brivet." + ".".join(path.parent.relative_to(_SOURCE).parts)
                 for path in _SOURCE.rglob("module.cpp"))


def test_every_module_loads_in_a_fresh_interpreter():
    out = run_python(f"""
        import importlib
        for name in {MODULES!r}:
            importlib.import_module(name)
        print("loaded")
    """)
    assert out == "loaded\n"


@pytest.mark.parametrize("name", MODULES)
def test_running_the_definition_on_another_module_object_is_refused(name):
    short_name = name.rsplit(".", 1)[-1]
    assert definition_run_again(name).strip() == (
        f"Module '{short_name}' has already been imported. Re-initialisation is not supported.")


def test_a_second_interpreter_is_refused_by_every_module():
    out = run_python(f"""
        import _xxsubinterpreters as interpreters
        import importlib
        for name in {MODULES!r}:
            path = importlib.import_module(name).__file__
            interp = interpreters.create()
            # The module's own library, whatever it would import first.
            code = f"import importlib.util as u; u.module_from_spec(u.spec_from_file_location({{name!r}}, {{path!r}}))"
            try:
                interpreters.run_string(interp, code)
            except Exception as error:
                print(name, error)
            interpreters.destroy(interp)
    """)
    refusal = "Interpreter change detected - this module can only be loaded into one interpreter per process."
    lines = out.splitlines()
    assert len(lines) == len(MODULES)
    for name, line in zip(MODULES, lines):
        assert line.startswith(name + " ") and refusal in line, line
