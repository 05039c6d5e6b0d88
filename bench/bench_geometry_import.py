"""Import time of brivet.geometry against importing numpy and trimesh alone.

Each measurement runs in a fresh interpreter and takes the best of several
runs. The module's own share is the time of `import brivet.geometry` once
numpy, trimesh and brivet.core (the platform's module, which brings in
requests) are loaded: the standard-library imports the module makes and the
creation of its classes, functions and defaults.

Target: the module's own share stays under 30 ms."""
import subprocess
import sys

RUNS = 7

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
    deps = best_seconds("", "import numpy, trimesh")
    everything = best_seconds("", "import numpy, trimesh, brivet.geometry")
    core = best_seconds("import numpy, trimesh", "import brivet.core")
    own = best_seconds("import numpy, trimesh, brivet.core", "import brivet.geometry")
    print(f"\nImport of brivet.geometry  (baseline: numpy and trimesh alone; best of {RUNS} fresh interpreters)")
    print(f"  {'numpy + trimesh alone':<56} {deps * 1e3:8.1f} ms")
    print(f"  {'numpy + trimesh + brivet.geometry':<56} {everything * 1e3:8.1f} ms")
    print(f"  {'  of which brivet.core (platform module, with requests)':<56} {core * 1e3:8.1f} ms")
    print(f"  {'  of which the geometry module itself (target < 30 ms)':<56} {own * 1e3:8.1f} ms")


if __name__ == "__main__":
    main()
