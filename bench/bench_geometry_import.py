"""Import time of brivet.geometry against importing numpy and trimesh alone.

Each measurement runs in a fresh interpreter and takes the best of several
runs. The module's own share is the time of `import brivet.geometry` once
numpy, trimesh and brivet.core (the platform's module, which brings in
requests) are loaded: the standard-library imports the module makes and the
creation of its classes, functions and defaults.

Target: the module's own share stays under 30 ms."""
from harness import FRESH_RUNS, fresh_seconds


def main():
    deps = fresh_seconds("", "import numpy, trimesh")
    everything = fresh_seconds("", "import numpy, trimesh, brivet.geometry")
    core = fresh_seconds("import numpy, trimesh", "import brivet.core")
    own = fresh_seconds("import numpy, trimesh, brivet.core", "import brivet.geometry")
    print(f"\nImport of brivet.geometry  (baseline: numpy and trimesh alone; best of {FRESH_RUNS} fresh interpreters)")
    print(f"  {'numpy + trimesh alone':<56} {deps * 1e3:8.1f} ms")
    print(f"  {'numpy + trimesh + brivet.geometry':<56} {everything * 1e3:8.1f} ms")
    print(f"  {'  of which brivet.core (platform module, with requests)':<56} {core * 1e3:8.1f} ms")
    print(f"  {'  of which the geometry module itself (target < 30 ms)':<56} {own * 1e3:8.1f} ms")


if __name__ == "__main__":
    main()
