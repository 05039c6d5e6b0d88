"""Representative operations of every module, for running from many threads
at once and with the module's globals rebound.

Each module adds a file `ops_<module>.py` here with
- `MODULES`: the native modules whose globals its operations read;
- `OPERATIONS`: a list of (label, setup, run) triples. `setup()` makes what one
  run works on (instances, inputs) and `run(state)` does the operation and
  returns plain data to compare: anything that differs from run to run (fresh
  uuids, temporary paths) is normalised away. `run` must not change `state`,
  since one state is shared by every thread in one of the runs.

`tests/test_threads.py` runs every operation from 8 threads at once, on one
shared state and on a state per thread, and compares every result with a
single-threaded run; it passes or crashes and measures nothing.
`tests/test_rebound_globals.py` runs every operation once with each global of
`MODULES` rebound to values of the wrong kind: each run must end in an
ordinary exception or a result.
"""
import importlib
import pathlib
import sys
import threading

THREADS = 8
ROUNDS = 40


def collect():
    """Every module's (module label, MODULES, OPERATIONS), in file order."""
    found = []
    for path in sorted(pathlib.Path(__file__).parent.glob("ops_*.py")):
        module = importlib.import_module(f"threads.{path.stem}")
        found.append((path.stem[4:], module.MODULES, module.OPERATIONS))
    return found


def run_in_threads(setup, run, shared, threads=THREADS, rounds=ROUNDS):
    """Runs `run` `rounds` times in each of `threads` threads started together;
    returns every result, or raises the first error a thread met."""
    state = setup() if shared else None
    barrier = threading.Barrier(threads)
    results = [[] for _ in range(threads)]
    errors = []

    def work(index):
        try:
            own = state if shared else setup()
            barrier.wait()
            for _ in range(rounds):
                results[index].append(run(own))
        except BaseException as error:  # handed back to the test's thread
            errors.append(error)
            barrier.abort()

    previous = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)  # hand the interpreter over as often as it can
    try:
        workers = [threading.Thread(target=work, args=(i,)) for i in range(threads)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
    finally:
        sys.setswitchinterval(previous)
    if errors:
        raise errors[0]
    return [result for per_thread in results for result in per_thread]
