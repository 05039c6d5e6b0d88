"""Import time of brivet.external.scia.object in a fresh interpreter.

Each measurement runs in a fresh interpreter and takes the best of several
runs. The module imports nothing of the package; the standard-library modules
it takes names from (abc, enum, typing) are timed apart, so the kit's own share
is the time of `import brivet.external.scia.object` once they are loaded: the
package folders and the creation of the 63 classes with their 94 nested
enumerations, defaults and annotations.

Target: the kit's own share stays under 50 ms."""
from harness import FRESH_RUNS, fresh_seconds
STANDARD = "import abc, enum, typing"


def main():
    standard = fresh_seconds("", STANDARD)
    everything = fresh_seconds("", "import brivet.external.scia.object")
    own = fresh_seconds(STANDARD, "import brivet.external.scia.object")
    print(f"\nImport of brivet.external.scia.object  (baseline: abc, enum and typing alone; best of {FRESH_RUNS} fresh "
          "interpreters)")
    print(f"  {'abc + enum + typing alone':<60} {standard * 1e3:8.1f} ms")
    print(f"  {'brivet.external.scia.object in a fresh interpreter':<60} {everything * 1e3:8.1f} ms")
    print(f"  {'  of which the kit itself (target < 50 ms)':<60} {own * 1e3:8.1f} ms")


if __name__ == "__main__":
    main()
