"""The report readers split fields and read numbers with the whitespace of
Python's str (str.split, \\s, float()): every such character, the ASCII
separators 0x1C to 0x1F included, as the reference readers take it."""
import io

import pytest

from sld_reports import RegexParser, report, residual_block, vertical_block
import test_pelwick_parsers as pile_reports

import brivet.external.pelwick as pw
from brivet.external.sorvane import OutputFileParser

# Whitespace of str.isspace (0x1C to 0x1F among it, which float() and int()
# do not strip), and two characters that are not whitespace.
SEPARATORS = ["\t", "\x0b", "\x0c", "\x1c", "\x1d", "\x1e", "\x1f", "\x85", "\xa0", "\u1680", "\u2000", "\u200a",
              "\u2028", "\u202f", "\u205f", "\u3000", "\u200b", "\x84"]


def outcome(function):
    try:
        return "ok", function()
    except Exception as error:  # the same kind of failure counts as the same outcome
        return "error", type(error).__name__


def numeric_lines_with(text, separator):
    """`text` with the spaces of its lines of numbers (count lines among them) replaced by `separator`."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if line.strip() and line.strip()[0] in "-0123456789":
            lines[i] = line.replace(" ", separator)
    return "\n".join(lines)


@pytest.mark.parametrize("separator", SEPARATORS)
def test_settlement_report_fields(separator):
    text = numeric_lines_with(report(verticals=[vertical_block(leakages=(1.5,)), vertical_block(x=2.0)],
                                     residual=residual_block()), separator)
    reference = outcome(lambda: (lambda r: (r.vertical_results, r.residual_times))(RegexParser(text)))
    native = outcome(lambda: (lambda p: (p.vertical_results, p.residual_times))(OutputFileParser(io.StringIO(text))))
    assert native == reference


@pytest.mark.parametrize("separator", SEPARATORS)
def test_pile_report_table_rows(separator):
    raw = "\n".join(["[R]", "Pile type A", "  PILE GROUP 1", "  1 : Number of piles in group", "  3",
                     "  2 : Number of data rows", f"Level{separator}Rc", f"-10.0{separator}100",
                     f"{separator}-11.0{separator}{separator}x{separator}", "", "[END OF R]"])
    parser = pw._PreliminaryTensionParserV17.__new__(pw._PreliminaryTensionParserV17, None)
    parser._raw_results = raw
    assert repr(outcome(lambda: parser.results(False))) == repr(outcome(lambda: pile_reports.reference_tension(raw)))
