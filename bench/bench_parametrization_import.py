"""Import time of brivet.parametrization against importing its third-party
dependencies alone.

Each measurement runs in a fresh interpreter and takes the best of several
runs. The kit's own share is the time of `import brivet.parametrization` once
numpy, munch, trimesh and brivet.core (the platform's module, which brings in
requests) are loaded: the modules it imports (brivet.tollan, brivet.errors,
brivet.geometry), the standard-library imports and the creation of its 73
classes with their functions, defaults and annotations.

Target: the kit's own share stays under 60 ms."""
import subprocess
import sys

RUNS = 7
DEPENDENCIES = "import numpy, munch, trimesh"

PRELOAD_AND_TIME = """
import time
{preload}
start = time.perf_counter()
{measured}
print(time.perf_counter() - start)
"""


def best_seconds(preload: str, measured: str) -> float:
    code = PRELOAD_AND_TIME.format(preload=preload, measured=measured)
    times = []
    for _ in range(RUNS):
        out = subprocess.run([sys.executable, "-P", "-c", code], capture_output=True, text=True, check=True)
        times.append(float(out.stdout.strip().splitlines()[-1]))
    return min(times)


def main():
    deps = best_seconds("", DEPENDENCIES)
    everything = best_seconds("", DEPENDENCIES + ", brivet.parametrization")
    core = best_seconds(DEPENDENCIES, "import brivet.core")
    own = best_seconds(DEPENDENCIES + ", brivet.core", "import brivet.parametrization")
    form_only = best_seconds(DEPENDENCIES + ", brivet.core, brivet.tollan, brivet.errors, brivet.geometry",
                             "import brivet.parametrization")
    print(f"\nImport of brivet.parametrization  (baseline: numpy, munch and trimesh alone; best of {RUNS} fresh "
          "interpreters)")
    print(f"  {'numpy + munch + trimesh alone':<74} {deps * 1e3:8.1f} ms")
    print(f"  {'numpy + munch + trimesh + brivet.parametrization':<74} {everything * 1e3:8.1f} ms")
    print(f"  {'  of which brivet.core (platform module, with requests)':<74} {core * 1e3:8.1f} ms")
    print(f"  {'  of which the kit: tollan, errors, geometry, parametrization (< 60 ms)':<74} {own * 1e3:8.1f} ms")
    print(f"  {'    of which the form module itself':<74} {form_only * 1e3:8.1f} ms")


if __name__ == "__main__":
    main()
