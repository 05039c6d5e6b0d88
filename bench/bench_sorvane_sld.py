"""Reading a generated 50 MB .sld report (verticals with their depths,
stresses, time-settlement and time-dependent tables, and the residual
settlements) against a pure-Python reader of the same tables built on the
format's regular expressions.

Target: speed-up >= 5. (The regular expressions take most of their time on the
lazy coordinate pattern, which is tried at every position of every line.)"""
import io
import pathlib
import sys

from harness import Case, compare

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests"))

from sld_reports import RegexParser, generate  # noqa: E402

from brivet.external.sorvane import OutputFileParser  # noqa: E402

SIZE = 50_000_000


def read_native(text):
    parser = OutputFileParser(io.StringIO(text))
    return parser.vertical_results, parser.residual_times


def read_regex(text):
    parser = RegexParser(text)
    return parser.vertical_results, parser.residual_times


def setup():
    sample = generate(1_000_000)
    assert read_native(sample) == read_regex(sample)
    text = generate(SIZE)
    return {"text": text, "read_native": read_native, "read_regex": read_regex}


CASES = [Case("50 MB report: results and residual settlements", "read_native(text)", "read_regex(text)", setup)]


def main():
    # The baseline takes about two minutes per run on the 50 MB report, so one run each.
    compare("Settlement report reader", "regular-expression reader in pure Python", CASES, number=1, repeat=1)


if __name__ == "__main__":
    main()
