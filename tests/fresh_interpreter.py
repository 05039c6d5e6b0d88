"""Code run in a fresh interpreter, for what happens once per process: a
module's first load, its load guards, the imports it makes quietly."""
import os
import subprocess
import sys
import textwrap


def run_python(code, timeout=120, **env):
    """Runs `code` (dedented) with `env` added to the environment, checks that it
    succeeded and returns what it printed."""
    result = subprocess.run([sys.executable, "-P", "-c", textwrap.dedent(code)], capture_output=True, text=True,
                            env={**os.environ, **env}, timeout=timeout)
    assert result.returncode == 0, result.stderr
    return result.stdout
