"""Runs every benchmark in this folder: python bench/run.py [name ...]

A benchmark that fails prints its error and the others still run; the runner
exits non-zero at the end when any failed."""
import importlib
import pathlib
import sys
import traceback

HERE = pathlib.Path(__file__).resolve().parent


def main(selected):
    sys.path.insert(0, str(HERE))
    failed = []
    for path in sorted(HERE.glob("bench_*.py")):
        if selected and not any(s in path.stem for s in selected):
            continue
        try:
            importlib.import_module(path.stem).main()
        except Exception:
            failed.append(path.stem)
            print(f"\n{path.stem} failed:", file=sys.stderr)
            traceback.print_exc()
        sys.stdout.flush()
    if failed:
        print(f"\n{len(failed)} benchmark(s) failed: {', '.join(failed)}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
