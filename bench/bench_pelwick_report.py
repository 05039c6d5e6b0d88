"""Reading the result tables of a generated 20 MB version-19 report with OutputFileParser, against a
pure-Python parser that applies the same regular expressions, the shell-like splitter and the same
pandas conversion.

Target: at least 5x faster than the pure-Python parser.

Second part: the version-17 tension results of a report that opens many result sections and never
closes them, each section followed by one pile-group block, at two sizes: the time must grow in
proportion to the size (a ratio near 2 for twice the sections). Before the reader kept what it knew
of the blocks across sections, 4,000, 8,000 and 16,000 such sections (0.5, 1.0 and 2.1 MB) took 1.8 s,
6.9 s and 44 s (the last on a busy machine): doubling the input quadrupled the time. Now 16,000 take
about 6 ms."""
import io
import random
import shlex
import time

from harness import Case, compare

SIZE = 20 * 1024 * 1024

CANDIDATE = """
tables = OutputFileParser(io.StringIO(report)).results()
assert len(tables) == TABLES
"""

BASELINE = """
tables = python_results(io.StringIO(report))
assert len(tables) == TABLES
"""


def generate_report(size):
    """A version-19 verification report whose dump-file section holds table blocks of about `size` characters."""
    rng = random.Random(19)
    header = "\n".join([
        "[VERSION EXTERNALS]", "ZIVIzidorizavEvud.dll=19.3.1.2567", "[END OF VERSION EXTERNALS]", "[MODEL]",
        "0 : Model = Bearing Piles (EC7-NL)", "[END OF MODEL]", "[CALCULATIONTYPE]", "    1 : Main calculationtype = ",
        "    0 : Sub calculationtype = ", "[END OF CALCULATIONTYPE]", "[END OF INPUT DATA]", "[DUMPFILE OUTPUT]"])
    columns = ["CPT", "Pile tip level [m]", "Rc;k [kN]", "Rb;cal [kN]", "Rs;cal [kN]", "Fnk [kN]", "s [mm]", "Group"]
    blocks, total, number = [], len(header), 0
    while total < size:
        number += 1
        rows = []
        for i in range(rng.randint(800, 2400)):
            level = -5 - i * 0.05
            rows.append(f"'CPT {number:04d}' {level:.2f} {rng.uniform(100, 5000):.1f} {rng.uniform(50, 4000):.1f} "
                        f"{rng.uniform(10, 900):.1f} {rng.uniform(0, 200):.2f} {rng.uniform(0, 40):.1f} {i % 7}")
        block = "\n".join([f"[RESULTS PER CPT {number}]", "[TABLE]", "[COLUMN INDICATION]", *columns,
                           "[END OF COLUMN INDICATION]", "[DATA]", *rows, "[END OF DATA]", "[END OF TABLE]",
                           f"[END OF RESULTS PER CPT {number}]"])
        blocks.append(block)
        total += len(block) + 1
    return "\n".join([header, *blocks, "[END OF DUMPFILE OUTPUT]"]), number


def python_parser(patterns):
    """The parser written in Python: the header and dump-file expressions of the report and the table
    expression, shlex for the rows, the same pandas frame and conversion."""
    import pandas as pd

    def numeric(column):
        try:
            return pd.to_numeric(column)
        except (ValueError, TypeError):
            return column

    def results(fod_file):
        text = fod_file.getvalue()  # the choice of parser
        version = patterns._VERSION_PATTERN.search(text).group("version").split(".")[0]
        model = patterns._MODEL_PATTERN.search(text).group("model_type")
        main = patterns._CALCULATION_TYPE_PATTERN.search(text).group("main_calculation_type")
        assert (version, main) == ("19", "1") and model
        dump = patterns._OUTPUT_PATTERN.search(fod_file.getvalue()).group("data")  # the parser's own read
        out = {}
        for match in patterns._DATAFRAME_PATTERN.finditer(dump):
            rows = [shlex.split(line, posix=False) for line in match.group("data").splitlines()]
            columns = match.group("columns").splitlines()
            out[match.group("name")] = pd.DataFrame(rows, columns=columns).apply(numeric)
        return out

    return results


def unclosed_sections(count):
    """The dump-file text of `count` result sections that never close, one pile-group block each."""
    def section(i):
        return "\n".join([f"[RESULTS {i}]", "Pile type A", f"   PILE GROUP {i % 50 + 1}",
                          "   1 : Number of piles in group", f"   {i}", "   1 : Number of data rows", "Level Rc",
                          "-10.0 100", "", ""])
    return "".join(section(i) for i in range(count))


def unclosed_scaling(counts=(16_000, 32_000)):
    from brivet.external.pelwick import _PreliminaryTensionParserV17

    print("\nVersion-17 tension results of sections that never close (one pile-group block each); "
          "a scaling check, no baseline: twice the sections must take about twice the time")
    previous = None
    for count in counts:
        parser = _PreliminaryTensionParserV17.__new__(_PreliminaryTensionParserV17, None)
        parser._raw_results = unclosed_sections(count)
        best = float("inf")
        for _ in range(3):
            start = time.perf_counter()
            assert parser.results(False) == {"pile_groups": [], "data": {}}
            best = min(best, time.perf_counter() - start)
        growth = f"  {best / previous:5.2f}x the time of half as many" if previous else ""
        print(f"  {count:>6} sections, {len(parser._raw_results) / 1e6:4.1f} MB  {best * 1e3:8.1f} ms{growth}")
        previous = best


def main():
    unclosed_scaling()
    from brivet.external.pelwick import OutputFileParser, _VerificationParserV19

    report, count = generate_report(SIZE)
    python_results = python_parser(_VerificationParserV19)
    namespace = {"io": io, "report": report, "OutputFileParser": OutputFileParser, "python_results": python_results,
                 "TABLES": count}
    compare(f"Version-19 report of {len(report) / 2**20:.1f} MB, {count} tables", "pure-Python parser (re, shlex, pandas)",
            [Case("results()", CANDIDATE, BASELINE)], namespace, number=1, repeat=2)


if __name__ == "__main__":
    main()
