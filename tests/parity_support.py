"""Runs scripts in a child interpreter that has loaded the kit, each in a forked copy of it, so that
each script starts as the load left the kit: no class changed, no instance made by another script.

As a program it reads {name: script} as JSON on stdin and prints {name: what the script printed};
a copy that crashed, timed out or stopped a script before its end adds a line starting with "!!"."""
import json
import os
import select
import signal
import subprocess
import sys
import time

CASE_TIMEOUT = 30


def show(label, read):
    """Prints `label` and what read() gives: its repr, or the exception it raised."""
    try:
        value = read()
    except BaseException as error:  # KeyboardInterrupt and SystemExit included: app code raised them
        print(f"{label}: {type(error).__name__}: {error}")
    else:
        print(f"{label}: {value!r}")


def lone(cls, *kept):
    """Refuses to go on while an instance of `cls` other than `kept` is alive: the script needs none."""
    import gc
    gc.collect()
    if any(type(obj) is cls and not any(obj is k for k in kept) for obj in gc.get_objects()):
        raise RuntimeError(f"an instance of {cls.__name__} is alive")


def _run_forked(script):
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:  # the copy: everything it prints goes to the pipe
        try:
            os.close(read_end)
            os.dup2(write_end, 1)
            os.dup2(write_end, 2)
            import faulthandler
            faulthandler.enable()
            try:
                exec(compile(script, "<script>", "exec"), {"__name__": "__script__", "show": show, "lone": lone})
            except BaseException as error:
                print(f"!! the script stopped: {type(error).__name__}: {error}")
            sys.stdout.flush()
            sys.stderr.flush()
        finally:
            os._exit(0)
    os.close(write_end)
    chunks, deadline, note = [], time.monotonic() + CASE_TIMEOUT, ""
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([read_end], [], [], left)[0]:
            os.kill(pid, signal.SIGKILL)
            note = f"\n!! timed out after {CASE_TIMEOUT} s"
            break
        data = os.read(read_end, 1 << 16)
        if not data:
            break
        chunks.append(data)
    os.close(read_end)
    _, status = os.waitpid(pid, 0)
    text = b"".join(chunks).decode("utf-8", "replace") + note
    if os.WIFSIGNALED(status) and not note:
        text += f"\n!! crashed: {signal.Signals(os.WTERMSIG(status)).name}"
    return text


def run_scripts(scripts, timeout=180, **env):
    """{name: output} of the scripts, run by this file as a program under `env` added to the
    environment; fails with the child's error output when it did not finish."""
    # One thread to fork, and the same string hashes (so the same dictionary probes) in every run.
    fixed = {"OPENBLAS_NUM_THREADS": "1", "OMP_NUM_THREADS": "1", "PYTHONHASHSEED": "0"}
    result = subprocess.run([sys.executable, os.path.abspath(__file__)], input=json.dumps(scripts),
                            capture_output=True, text=True, timeout=timeout, env={**os.environ, **fixed, **env})
    assert result.returncode == 0, f"the child interpreter failed ({env}):\n{result.stderr}"
    return json.loads(result.stdout)


if __name__ == "__main__":
    scripts = json.load(sys.stdin)
    import brivet.external.scia.object  # noqa: F401
    import brivet.geometry  # noqa: F401
    import brivet.parametrization  # noqa: F401
    out = {}
    for name, script in scripts.items():
        sys.stdout.flush()
        out[name] = _run_forked(script)
    print(json.dumps(out))
