"""Runs every benchmark in this folder: python bench/run.py [name ...]"""
import importlib
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent


def main(selected):
    sys.path.insert(0, str(HERE))
    for path in sorted(HERE.glob("bench_*.py")):
        if selected and not any(s in path.stem for s in selected):
            continue
        importlib.import_module(path.stem).main()


if __name__ == "__main__":
    main(sys.argv[1:])
