"""Import time of brivet.parametrization against importing its third-party
dependencies alone.

Each measurement runs in a fresh interpreter and takes the best of several
runs. The kit's own share is the time of `import brivet.parametrization` once
numpy, munch, trimesh and brivet.core (the platform's module, which brings in
requests) are loaded: the modules it imports (brivet.tollan, brivet.errors,
brivet.geometry), the standard-library imports and the creation of its 73
classes with their functions, defaults and annotations.

Target: the kit's own share stays under 60 ms."""
from harness import FRESH_RUNS, fresh_seconds
DEPENDENCIES = "import numpy, munch, trimesh"


def main():
    deps = fresh_seconds("", DEPENDENCIES)
    everything = fresh_seconds("", DEPENDENCIES + ", brivet.parametrization")
    core = fresh_seconds(DEPENDENCIES, "import brivet.core")
    own = fresh_seconds(DEPENDENCIES + ", brivet.core", "import brivet.parametrization")
    form_only = fresh_seconds(DEPENDENCIES + ", brivet.core, brivet.tollan, brivet.errors, brivet.geometry",
                             "import brivet.parametrization")
    print(f"\nImport of brivet.parametrization  (baseline: numpy, munch and trimesh alone; best of {FRESH_RUNS} fresh "
          "interpreters)")
    print(f"  {'numpy + munch + trimesh alone':<74} {deps * 1e3:8.1f} ms")
    print(f"  {'numpy + munch + trimesh + brivet.parametrization':<74} {everything * 1e3:8.1f} ms")
    print(f"  {'  of which brivet.core (platform module, with requests)':<74} {core * 1e3:8.1f} ms")
    print(f"  {'  of which the kit: tollan, errors, geometry, parametrization (< 60 ms)':<74} {own * 1e3:8.1f} ms")
    print(f"  {'    of which the form module itself':<74} {form_only * 1e3:8.1f} ms")


if __name__ == "__main__":
    main()
