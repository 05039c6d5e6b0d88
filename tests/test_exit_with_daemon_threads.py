"""The interpreter's exit ends daemon threads wherever they are, inside a kit
call running app code included: the process exits as it would with the same
threads in pure Python, never with an abort. A thread that ends before the
exit leaves no OS thread behind, as in pure Python."""
import os
import subprocess
import sys
import textwrap

import pytest

from fresh_interpreter import run_python
from threads import collect

_MODULES = [module for module, _, _ in collect()]

_CHILD = """
    import sys, threading, time, warnings
    warnings.simplefilter("ignore")
    from threads import collect
    operations = {{module: operations for module, _, operations in collect()}}[{module!r}]

    def work(setup, run):
        state = setup()
        while True:
            run(state)

    sys.setswitchinterval(1e-6)  # threads hand over inside kit calls as often as they can
    for _, setup, run in operations:
        for _ in range(2):
            threading.Thread(target=work, args=(setup, run), daemon=True).start()
    time.sleep({seconds})
    print("exiting")
"""


@pytest.mark.parametrize("module", _MODULES)
def test_exit_with_daemon_threads_inside_kit_calls(module):
    tests = os.path.dirname(os.path.abspath(__file__))
    path = os.pathsep.join(p for p in [tests, os.environ.get("PYTHONPATH", "")] if p)
    for seconds in (0.05, 0.3):
        code = textwrap.dedent(_CHILD.format(module=module, seconds=seconds))
        result = _run_child(code, {**os.environ, "PYTHONPATH": path})
        assert result.returncode == 0 and result.stdout == "exiting\n", result.stderr[-2000:]


def _run_child(code, env):
    # 3.9's finalization can wait forever for a GIL switch that daemon threads
    # asked for just before they were ended: pure-Python threads hang there
    # too, about once in a hundred exits. Such a run is tried once more.
    attempts = 2 if sys.version_info[:2] == (3, 9) else 1
    for attempt in range(attempts):
        try:
            return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                                  timeout=60 if attempts > 1 else 120, env=env)
        except subprocess.TimeoutExpired:
            if attempt + 1 == attempts:
                raise


@pytest.mark.skipif(not os.path.isdir("/proc/self/task"), reason="counts the threads of /proc/self/task")
def test_threads_that_made_kit_calls_end_when_they_finish():
    output = run_python("""
        import os, threading, time
        from brivet.geometry import Vector

        def os_threads():
            return len(os.listdir("/proc/self/task"))

        def work():
            Vector(1.0, 2.0, 3.0) + Vector(4.0, 5.0, 6.0)

        before = os_threads()
        threads = [threading.Thread(target=work) for _ in range(50)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        # join() returns as the thread lets go of the interpreter, a moment
        # before the system has ended it.
        deadline = time.monotonic() + 30
        while os_threads() > before and time.monotonic() < deadline:
            time.sleep(0.01)
        print(before, os_threads())
    """)
    before, after = output.split()
    assert after == before
