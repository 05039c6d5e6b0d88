"""The kit's test sessions (python -m pip install nox && python -m nox runs all of them).

    tests-3.8 ... tests-3.13   build the kit for that CPython and run the whole suite
    fast-paths-off-<version>   the whole suite on 3.8, 3.11 and 3.13 with BRIVET_FAST_PATHS=0, one session each
                               (nox -t fast-paths-off runs the three)
    malloc-debug               the bad-input and rebound-globals tests on 3.11 under Python's debug allocator
    sanitize                   tools/sanitize.sh --core on 3.11 (AddressSanitizer and UBSan)

Every session uses the CPython that pyenv installed (`pyenv root`/versions/<version>.N, the
newest patch release), never another interpreter found on the PATH. The environments are
kept: .nox/kit-<version> holds the kit and its dependencies, build/nox-<version> the CMake
build, so a second run rebuilds only what changed. fast-paths-off-<version> uses the environment
and kit of tests-<version>; malloc-debug and sanitize use the environment of tests-3.11,
malloc-debug its kit too, sanitize builds its own. Arguments after `--` go to pytest:
nox -s tests-3.12 -- tests/test_errors.py -x
"""
from __future__ import annotations

import os
import re
import shutil
import subprocess
import time
from pathlib import Path

import nox

nox.needs_version = ">=2024.4.15"
nox.options.stop_on_first_error = False  # every session runs; nox exits non-zero if any failed

VERSIONS = ("3.8", "3.9", "3.10", "3.11", "3.12", "3.13")
MAIN_VERSION = "3.11"  # the version of the malloc-debug and sanitizer runs
# The fast-paths-off runs: the oldest and newest instance layouts, and the main version.
FAST_PATHS_OFF_VERSIONS = ("3.8", MAIN_VERSION, "3.13")

ROOT = Path(__file__).resolve().parent
_prepared: set[tuple[str, str]] = set()  # (version, "venv" or "kit") done in this nox run


def _pyenv_root() -> Path:
    try:
        return Path(subprocess.run(["pyenv", "root"], capture_output=True, text=True, check=True).stdout.strip())
    except (OSError, subprocess.CalledProcessError):
        return Path(os.environ.get("PYENV_ROOT") or Path.home() / ".pyenv")


PYENV_VERSIONS = _pyenv_root() / "versions"


def pyenv_python(version: str) -> Path | None:
    """The interpreter of the newest CPython <version>.N that pyenv installed, or None."""
    patches = []
    for folder in PYENV_VERSIONS.glob(f"{version}.*"):
        match = re.fullmatch(re.escape(version) + r"\.(\d+)", folder.name)
        if match and (folder / "bin" / f"python{version}").is_file():
            patches.append((int(match[1]), folder))
    return max(patches)[1] / "bin" / f"python{version}" if patches else None


def _build_jobs() -> str:
    # Every core the run may use (taskset limits them), at most 4 on a shared machine.
    cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1
    return os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(4, cores))


def _venv_home(venv: Path) -> str | None:
    config = venv / "pyvenv.cfg"
    if not config.is_file():
        return None
    for line in config.read_text().splitlines():
        key, _, value = line.partition("=")
        if key.strip() == "home":
            return value.strip()
    return None


def venv_env(session: nox.Session, version: str) -> dict[str, str]:
    """The environment of commands run on the kept venv of `version`, made from pyenv's
    interpreter, with the kit's dependencies and build tools installed in it (once per nox run)."""
    venv = ROOT / ".nox" / f"kit-{version}"
    python = venv / "bin" / "python"
    env = {"PATH": f"{venv / 'bin'}{os.pathsep}{os.environ['PATH']}", "VIRTUAL_ENV": str(venv), "PYTHON": str(python),
           "CMAKE_BUILD_PARALLEL_LEVEL": _build_jobs()}
    if (version, "venv") in _prepared:
        return env
    started = time.monotonic()
    base = pyenv_python(version)
    if base is None:
        session.error(f"CPython {version} is not installed with pyenv (no {version}.N in {PYENV_VERSIONS}): "
                      f"run `pyenv install {version}` to get it")
    if not python.is_file() or _venv_home(venv) != str(base.parent):
        shutil.rmtree(venv, ignore_errors=True)
        session.run(str(base), "-m", "venv", str(venv), external=True)
    # The pips of 3.8 to 3.10 lack -C. The kit builds without isolation (so a kept build folder
    # rebuilds only what changed): its build requirements, CMake and Ninja go into the venv.
    pyproject = nox.project.load_toml(ROOT / "pyproject.toml")
    requirements = [*pyproject["build-system"]["requires"], "cmake", "ninja",
                    *pyproject["project"]["dependencies"], *pyproject["project"]["optional-dependencies"]["test"]]
    session.run(str(python), "-m", "pip", "install", "-q", "pip>=23.1", *requirements, env=env, external=True)
    installed = session.run(str(python), "-m", "pip", "list", "--format=freeze", env=env, external=True, silent=True)
    session.log(f"CPython {version} ({base}), environment ready in {time.monotonic() - started:.0f} s: "
                + " ".join(installed.split()))
    _prepared.add((version, "venv"))
    return env


def kit_env(session: nox.Session, version: str) -> dict[str, str]:
    """venv_env() with the kit built into build/nox-<version> and installed (once per nox run)."""
    env = venv_env(session, version)
    if (version, "kit") not in _prepared:
        started = time.monotonic()
        session.run(env["PYTHON"], "-m", "pip", "install", "-q", "--no-build-isolation", "--no-deps",
                    f"-Cbuild-dir=build/nox-{version}", "-Ccmake.define.BRIVET_RUNTIME_TEST=ON", ".",
                    env=env, external=True)
        session.log(f"CPython {version}: the kit built and installed in {time.monotonic() - started:.0f} s")
        _prepared.add((version, "kit"))
    return env


def run_timed(session: nox.Session, what: str, *args: str, env: dict[str, str]) -> None:
    started = time.monotonic()
    try:
        session.run(*args, env=env, external=True)
    finally:
        session.log(f"{what} took {time.monotonic() - started:.0f} s")


def _tests_session(version: str):
    def tests(session: nox.Session) -> None:
        env = kit_env(session, version)
        run_timed(session, f"pytest on {version}", env["PYTHON"], "-m", "pytest", *session.posargs, env=env)

    tests.__doc__ = f"Build the kit for CPython {version} and run the whole suite."
    return tests


for _version in VERSIONS:
    nox.session(name=f"tests-{_version}", python=False)(_tests_session(_version))


def _fast_paths_off_session(version: str):
    def fast_paths_off(session: nox.Session) -> None:
        env = kit_env(session, version)
        run_timed(session, f"pytest on {version} with BRIVET_FAST_PATHS=0", env["PYTHON"], "-m", "pytest", "-q",
                  *session.posargs, env={**env, "BRIVET_FAST_PATHS": "0"})

    fast_paths_off.__doc__ = (f"Run the whole suite on CPython {version} with the fast paths over the interpreter's "
                              "private interfaces off.")
    return fast_paths_off


for _version in FAST_PATHS_OFF_VERSIONS:
    nox.session(name=f"fast-paths-off-{_version}", python=False, tags=["fast-paths-off"])(
        _fast_paths_off_session(_version))


@nox.session(name="malloc-debug", python=False)
def malloc_debug(session: nox.Session) -> None:
    """Run the bad-input and rebound-globals tests on 3.11 under Python's debug allocator.

    The debug allocator catches overruns and uses of freed memory, which it overwrites at once.
    """
    env = kit_env(session, MAIN_VERSION)
    run_timed(session, "pytest under PYTHONMALLOC=debug", env["PYTHON"], "-m", "pytest", "-q",
              *(session.posargs or ["tests/test_bad_input.py", "tests/test_rebound_globals.py"]),
              env={**env, "PYTHONMALLOC": "debug"})


@nox.session(python=False)
def sanitize(session: nox.Session) -> None:
    """Run the runtime's and geometry's tests on 3.11 under AddressSanitizer and UBSan (tools/sanitize.sh --core)."""
    env = venv_env(session, MAIN_VERSION)  # the script builds its own sanitized modules
    run_timed(session, "the sanitizer build and run", "bash", "tools/sanitize.sh", "--core", *session.posargs, env=env)
