"""Every native module of the kit: it loads (which also checks every body's named
slots against its parameters), and the load guards hold for each."""
import importlib
import pathlib
import sys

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


_REFUSAL = "Interpreter change detected - this module can only be loaded into one interpreter per process."


def test_a_subinterpreter_is_refused_by_every_module_before_and_after_the_main_one_loads_it():
    # The first import of each module in the process comes from a
    # subinterpreter; then the main interpreter loads it, and a subinterpreter
    # asks again. Both are refused alike, and the main interpreter's load works.
    out = run_python(f"""
        import importlib, _testcapi
        for name in {MODULES!r}:
            code = (f"try:\\n    import {{name}}\\nexcept ImportError as error:\\n"
                    f"    print('refused', {{name!r}}, error, flush=True)")
            _testcapi.run_in_subinterp(code)
            importlib.import_module(name)
            _testcapi.run_in_subinterp(code)
        print("loaded")
    """, timeout=300)
    expected = [line for name in MODULES for line in [f"refused {name} {_REFUSAL}"] * 2] + ["loaded"]
    assert out.splitlines() == expected


@pytest.mark.skipif(sys.version_info < (3, 12), reason="isolated subinterpreters came with 3.12")
def test_an_isolated_subinterpreter_is_refused_by_the_interpreter_itself():
    # Such interpreters check what a module declares before loading it, and the
    # kit's modules declare that they do not support other interpreters.
    out = run_python(f"""
        import importlib
        try:
            import _interpreters as interpreters
        except ImportError:
            import _xxsubinterpreters as interpreters
        for name in {MODULES!r}:
            interp = interpreters.create()
            code = (f"try:\\n    import {{name}}\\nexcept ImportError as error:\\n"
                    f"    print('refused', {{name!r}}, error, flush=True)")
            interpreters.run_string(interp, code)
            interpreters.destroy(interp)
        print("done")
    """)
    expected = [f"refused {name} module {name} does not support loading in subinterpreters" for name in MODULES]
    assert out.splitlines() == expected + ["done"]
