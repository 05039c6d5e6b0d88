"""Timing harness shared by the benchmarks: each case times the kit's code and a
named baseline in the same run and prints their ratio."""
import pathlib
import subprocess
import sys
import timeit
from dataclasses import dataclass
from typing import Callable, Optional


@dataclass
class Case:
    label: str
    candidate: str  # statement timed for the kit
    baseline: str  # statement timed for the baseline
    setup: Optional[Callable[[], dict]] = None  # returns the globals both statements run with


def _best_seconds_per_run(statement: str, namespace: dict, number: int, repeat: int) -> float:
    timer = timeit.Timer(statement, globals=namespace)
    return min(timer.repeat(repeat=repeat, number=number)) / number


def _unit(seconds: float) -> str:
    for scale, name in ((1e-9, "ns"), (1e-6, "us"), (1e-3, "ms")):
        if seconds < scale * 1000:
            return f"{seconds / scale:8.1f} {name}"
    return f"{seconds:8.2f} s "


def compare(title: str, baseline_name: str, cases, namespace: Optional[dict] = None, number: int = 100_000,
            repeat: int = 5) -> list:
    """Times every case and prints kit time, baseline time and speed-up (baseline / kit)."""
    print(f"\n{title}  (baseline: {baseline_name}; best of {repeat} x {number})")
    print(f"  {'case':<40} {'kit':>11} {'baseline':>11} {'speed-up':>9}")
    results = []
    for case in cases:
        ns = dict(namespace or {})
        if case.setup:
            ns.update(case.setup())
        kit = _best_seconds_per_run(case.candidate, ns, number, repeat)
        base = _best_seconds_per_run(case.baseline, ns, number, repeat)
        ratio = base / kit
        results.append((case.label, kit, base, ratio))
        print(f"  {case.label:<40} {_unit(kit)} {_unit(base)} {ratio:8.2f}x")
    return results


FRESH_RUNS = 7

_PRELOAD_AND_TIME = """
import time
{preload}
start = time.perf_counter()
{measured}
print(time.perf_counter() - start)
"""


BENCH_FOLDER = pathlib.Path(__file__).resolve().parent


def run_child(code: str) -> str:
    """Runs `code` in a fresh interpreter started as this one was (the same
    flags), with the benchmark folder importable; returns what it printed. A
    failing child raises with its error output."""
    prelude = f"import sys; sys.path.insert(0, {str(BENCH_FOLDER)!r})\n"
    command = [sys.executable, *subprocess._args_from_interpreter_flags(), "-c", prelude + code]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"a child interpreter failed (exit {result.returncode}):\n{result.stderr}")
    return result.stdout


def fresh_seconds(preload: str, measured: str, runs: int = FRESH_RUNS) -> float:
    """Best time of the statement `measured` over `runs` fresh interpreters, each
    having run `preload` first (for import times)."""
    code = _PRELOAD_AND_TIME.format(preload=preload, measured=measured)
    return min(float(run_child(code).strip().splitlines()[-1]) for _ in range(runs))
