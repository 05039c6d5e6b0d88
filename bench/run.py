"""Runs the benchmarks in this folder: python bench/run.py [name ...]

A name selects every benchmark whose name contains it (`geometry` selects all
of geometry's); without names all run. Each benchmark's output starts with a
heading that gives its name. A benchmark that fails prints its error and the
others still run; the runner exits non-zero at the end when any failed, and at
once, listing the names, when a name selects nothing."""
import importlib
import pathlib
import sys
import traceback

HERE = pathlib.Path(__file__).resolve().parent
PREFIX = "bench_"


def names():
    return [path.stem[len(PREFIX):] for path in sorted(HERE.glob(f"{PREFIX}*.py"))]


def main(selected):
    available = names()
    unknown = [s for s in selected if not any(s in name for name in available)]
    if unknown:
        print(f"no benchmark is named {', '.join(map(repr, unknown))}; the benchmarks are:", file=sys.stderr)
        for name in available:
            print(f"  {name}", file=sys.stderr)
        return 2
    sys.path.insert(0, str(HERE))
    failed = []
    for name in available:
        if selected and not any(s in name for s in selected):
            continue
        print(f"\n=== {name} ===")
        sys.stdout.flush()
        try:
            importlib.import_module(PREFIX + name).main()
        except Exception:
            failed.append(name)
            print(f"\n{name} failed:", file=sys.stderr)
            traceback.print_exc()
        sys.stdout.flush()
    if failed:
        print(f"\n{len(failed)} benchmark(s) failed: {', '.join(failed)}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
