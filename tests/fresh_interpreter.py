"""Code run in a fresh interpreter, for what happens once per process: a
module's first load, its load guards, the imports it makes quietly."""
import os
import subprocess
import sys
import textwrap


def run_python(code, timeout=120, **env):
    """Runs `code` (dedented) with `env` added to the environment, checks that it
    succeeded and returns what it printed."""
    if "PYTHONPATH" in env:
        # Folders given first, then the ones this run has (a staged build of the kit).
        # No empty entry: it would put the working folder, a source checkout without
        # the built modules, ahead of the installed kit.
        folders = env["PYTHONPATH"].split(os.pathsep) + os.environ.get("PYTHONPATH", "").split(os.pathsep)
        env["PYTHONPATH"] = os.pathsep.join(folder for folder in folders if folder)
    result = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                            env={**os.environ, **env}, timeout=timeout)
    assert result.returncode == 0, result.stderr
    return result.stdout


def definition_run_again(module_name):
    """Runs the module definition of the loaded native module `module_name` (a
    dotted name under brivet) again: first on the module itself, which must do
    nothing, then on a new module object. Returns what that second run raised."""
    short_name = module_name.rsplit(".", 1)[-1]
    return run_python(f"""
        import ctypes, importlib, types
        module = importlib.import_module({module_name!r})
        lib = ctypes.PyDLL(module.__file__)
        init = getattr(lib, "PyInit_{short_name}")
        init.restype = ctypes.c_void_p
        definition = init()
        exec_def = ctypes.pythonapi.PyModule_ExecDef
        exec_def.argtypes = [ctypes.py_object, ctypes.c_void_p]
        assert exec_def(module, definition) == 0  # the same module object: nothing runs again
        try:
            exec_def(types.ModuleType(module.__name__), definition)
        except RuntimeError as error:
            print(error)
    """)
