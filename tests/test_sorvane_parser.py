"""The .sld report reader: results as the regular expressions of the format
read them, for LF, CR LF and CR line ends alike."""
import io
import random
import re

import pytest

from sld_reports import RegexParser, StubMatch, StubPattern, generate, report, residual_block, vertical_block

from brivet.errors import ParsingError
import brivet.external.sorvane as sorvane
from brivet.external.sorvane import OutputFileParser


def parse(text):
    return OutputFileParser(io.StringIO(text))


def results_of(parser):
    return parser.raw_results, parser.vertical_results, parser.residual_times


def outcome(make):
    """The results, or the kind of error, that reading a report gives."""
    try:
        return ("ok", results_of(make()))
    except (ValueError, IndexError, ParsingError) as error:
        return ("error", "ParsingError" if isinstance(error, ParsingError) or type(error) is ValueError
                and "contains no" in str(error) else type(error).__name__)


def test_full_report_matches_regular_expressions():
    text = report(verticals=[vertical_block(x=10.0), vertical_block(x=20.0, leakages=(1.5, 2.5))],
                  residual=residual_block(rows=((2, 1.0, 0.1), (1, 1.0, 0.3), (2, 10.0, 0.2))))
    parser = parse(text)
    reference = RegexParser(text)
    assert results_of(parser) == (reference.raw_results, reference.vertical_results, reference.residual_times)
    first = parser.vertical_results[1]
    assert list(first) == ["coordinates", "depths", "leakages", "drained_layers", "stresses",
                           "time_settlement_per_load", "vertical_data"]
    assert first["coordinates"] == {"x": 10.0, "z": 0.0}
    assert first["depths"] == [0.0, -1.0, -2.0]
    assert first["stresses"] == {"Depth": [0.0, -1.0], "Effective stress": [10.0, 20.0]}
    assert first["time_settlement_per_load"] == {"load_step_count": 2, "time_step_count": 2, "time": [0.0, 1.0],
                                                 "load_1": [0.0, 0.1], "load_2": [0.0, 0.2]}
    assert first["vertical_data"] == {1.0: {"Depth": [0.0, -1.0], "Settlement": [0.01, 0.02]}}
    assert list(parser.residual_times) == [2, 1]
    assert parser.residual_times[2] == {"Time": [1.0, 10.0], "Settlement": [0.1, 0.2]}


@pytest.mark.parametrize("line_end", ["\r\n", "\r"])
def test_line_ends_read_alike(line_end):
    verticals = [vertical_block(x=1.0), vertical_block(x=2.0, drained_layers=(3.0,), data_blocks=(
        (1.0, ((0.0, 1.0),)), (10.0, ((0.0, 2.0), (1.0, 3.0)))))]
    lf = parse(report(verticals=verticals, residual=residual_block()))
    other = parse(report(verticals=verticals, residual=residual_block(), line_end=line_end))
    assert other.vertical_results == lf.vertical_results
    assert other.residual_times == lf.residual_times
    assert other.raw_results.replace(line_end, "\n") == lf.raw_results


def test_generated_report_matches_regular_expressions():
    text = generate(300_000)
    parser = parse(text)
    reference = RegexParser(text)
    assert parser.vertical_results == reference.vertical_results
    assert parser.residual_times == reference.residual_times


# Lines that stress the block boundaries: markers out of place, empty bodies,
# near-miss count and coordinate lines, blank lines and stray text.
_NOISE = ["", "   ", "junk text", "[Depths]", "[End of Depths]", "[Stresses]", "[Column Indication]",
          "[End of Column Indication]", "[Stress Data]", "  3 = Depth step count", "3 = Depth step count ",
          "[End of Stress Data]", "[End of Stresses]", "[Time-Settlement per Load]", " 2 = Time step count",
          "2 = Load step count", "[End of Time-Settlement per Load]", "[Vertical Data at Time]",
          "  2.500 = Time in days", "[End of Vertical Data at Time]", "[Time-dependent Data]",
          "[End of Time dependent Data]", "  7.000 = X co-ordinate", "  7.000 = Z  co-ordinate", "8.0 =  | co-ordinate",
          "1.0 2.0", "1.0", "x = 1", "[Vertical]", "[End of Vertical]", "[Leakages]", "[End of Leakages]",
          "[Drained Layers]", "[End of Drained Layers]", "[DATA COUNT]", "[END OF DATA COUNT]",
          "[RESIDUAL SETTLEMENTS]", "[RESIDUAL SETTLEMENT DATA]", "[END OF RESIDUAL SETTLEMENT DATA]",
          "1 2.0 3.0", "[Results]", "[End of Results]", "\u00a0 4.0", "1_000", "inf"]


@pytest.mark.parametrize("seed", range(40))
def test_mutated_reports_read_as_regular_expressions_read_them(seed):
    rng = random.Random(seed)
    lines = report(verticals=[vertical_block(x=float(i), leakages=(1.0, 2.0)) for i in range(2)],
                   residual=residual_block()).split("\n")
    for _ in range(rng.randint(1, 6)):
        position = rng.randrange(len(lines) + 1)
        if rng.random() < 0.3 and lines:
            del lines[min(position, len(lines) - 1)]
        else:
            lines.insert(position, rng.choice(_NOISE))
    text = "\n".join(lines)
    expected = outcome(lambda: RegexParser(text))
    assert outcome(lambda: parse(text)) == expected
    # The same report with the other line ends gives the same results.
    if expected[0] == "ok":
        assert outcome(lambda: parse(text.replace("\n", "\r\n")))[1][1:] == expected[1][1:]
        assert outcome(lambda: parse(text.replace("\n", "\r")))[1][1:] == expected[1][1:]


@pytest.mark.parametrize("text, message", [
    (report(results=False), "case1.sld contains no [Results]"),
    (report(results=False, path="plain.sld"), "plain.sld contains no [Results]"),
    (report(results=False, path=r"C:\a\b.sld", line_end="\r\n"), "b.sld\r contains no [Results]"),
    ("no header at all\n", "sld-file contains no [Results]"),
    ("[Results]\n[End of Results]\n", "sld-file contains no [Results]"),  # an empty block is no block
])
def test_report_without_results(text, message):
    with pytest.raises(ParsingError) as caught:
        parse(text)
    assert str(caught.value) == message


def test_raw_results_is_the_first_block_with_its_markers():
    text = report(verticals=[["junk"]]) + "[Results]\n[Vertical]\n[End of Vertical]\n[End of Results]\n"
    parser = parse(text)
    assert parser.raw_results == "[Results]\njunk\n[End of Results]"
    assert parser.vertical_results == {}
    assert parser.residual_times == {}


def test_vertical_parts_and_their_edge_cases():
    only_coordinates = vertical_block(depths=None, stress_headers=None, settlement_rows=None, data_headers=None)
    one_blank = ["[Vertical]", "      1.000 = X co-ordinate", "      2.000 =  Z co-ordinate",
                 "      3.000 = Z co-ordinate", "[End of Vertical]"]
    same_time = vertical_block(data_blocks=((1.0, ((0.0, 1.0),)), (1.0, ((0.0, 2.0),))))
    parser = parse(report(verticals=[only_coordinates, one_blank, same_time]))
    results = parser.vertical_results
    assert results[1] == {"coordinates": {"x": 50.0, "z": 0.0}, "depths": [], "leakages": [], "drained_layers": [],
                          "stresses": {}, "time_settlement_per_load": {}, "vertical_data": {}}
    assert results[2]["coordinates"] == {"z": 2.0}  # one blank after "=" is no coordinate line
    assert results[3]["vertical_data"] == {1.0: {"Depth": [0.0], "Settlement": [2.0]}}
    again = parser.vertical_results
    assert again == results and again is not results and again[1] is not results[1]


@pytest.mark.parametrize("vertical, error", [
    (vertical_block(depths=None) + [], None),
    (["[Vertical]", "[Depths]", "n", "1.0", "", "2.0", "[End of Depths]", "[End of Vertical]"], ValueError),
    (vertical_block(stress_rows=((1.0,),)), IndexError),
    (vertical_block(settlement_rows=((),)), IndexError),
    (["[Vertical]", "      abc =  X co-ordinate", "[End of Vertical]"], ValueError),
])
def test_values_that_cannot_be_read(vertical, error):
    parser = parse(report(verticals=[vertical]))
    if error is None:
        parser.vertical_results
        return
    with pytest.raises(error):
        parser.vertical_results


def test_residual_row_errors():
    with pytest.raises(IndexError):
        parse(report(residual=residual_block(rows=((1, 1.0),)))).residual_times
    with pytest.raises(ValueError):
        parse(report(residual=residual_block(headers=("V", "T"), rows=())).replace(
            "[RESIDUAL SETTLEMENT DATA]\n", "[RESIDUAL SETTLEMENT DATA]\nx 1.0\n")).residual_times


def test_numbers_read_as_float_reads_them():
    values = ["1", "-0", "+2.5", "1e3", ".5", "5.", "1_000.5", "inf", "-Infinity", "1e999", "4.9e-324",
              "0.1000000000000000055511151231257827", "\u0661\u0662"]
    lines = ["[Vertical]", "[Depths]", "first", *values, "[End of Depths]", "[End of Vertical]"]
    depths = parse(report(verticals=[lines])).vertical_results[1]["depths"]
    assert [repr(v) for v in depths] == [repr(float(v)) for v in values]


def test_wide_text_and_lone_surrogates_pass_through():
    headers = ("Tiefe \u00e4", "Setzung \U0001f600", "bad \ud800")
    text = report(verticals=[vertical_block(stress_headers=headers, stress_rows=((1.0, 2.0, 3.0),))])
    stresses = parse(text).vertical_results[1]["stresses"]
    assert list(stresses) == list(headers)
    assert stresses[headers[2]] == [3.0]


def test_text_arguments_are_checked():
    with pytest.raises(TypeError, match="Argument 'sld_file' has incorrect type"):
        OutputFileParser(io.BytesIO(b"[Results]\n"))
    with pytest.raises(TypeError):
        OutputFileParser._parse_results(None)
    with pytest.raises(TypeError, match="Argument 'results' has incorrect type"):
        OutputFileParser._parse_verticals(b"x")


def test_patterns_are_class_attributes_a_subclass_can_replace():
    assert not OutputFileParser._FILE_NAME_PATTERN.flags & re.DOTALL
    assert not OutputFileParser._COORDINATE_PATTERN.flags & re.DOTALL
    assert OutputFileParser._VERTICAL_DATA_AT_TIME.flags & re.DOTALL

    class Upper(OutputFileParser):
        _COORDINATE_PATTERN = re.compile(r"(?P<coordinate>\S+) = (?P<axes>[XZ]) co-ordinate")

    text = report(verticals=[["[Vertical]", "1.5 = X co-ordinate", "[End of Vertical]"]])
    assert Upper(io.StringIO(text)).vertical_results[1]["coordinates"] == {"x": 1.5}
    assert parse(text).vertical_results[1]["coordinates"] == {}


def _Pattern(span):
    """A replaced pattern finding one match with the span; "whole" is the span of the whole text."""
    return StubPattern(lambda text: StubMatch((0, len(text)) if span == "whole" else span))


_VERTICAL = "[Vertical]\n[Depths]\nn\n1.0\n[End of Depths]\n[End of Vertical]"


# Each replaced pattern with the reader that uses it.
_READERS = {"_DEPTHS_PATTERN": "_parse_vertical", "_TIME_DEPENDENT_DATA_PATTERN": "_parse_vertical",
            "_VERTICAL_PATTERN": "_parse_verticals", "_RESULTS_PATTERN": "_parse_results"}


@pytest.mark.parametrize("attribute", list(_READERS))
@pytest.mark.parametrize("span, error", [
    ((0, 10**9), IndexError), ((0, len(_VERTICAL) + 1), IndexError), ((0, 2**70), IndexError), ((-5, 3), IndexError),
    ((2, -1), IndexError), ((5, 4), IndexError), ((-(2**70), -1), IndexError), ((0.0, 1.0), TypeError),
    (("0", "1"), TypeError), ((0,), ValueError), (None, TypeError),
])
def test_spans_of_a_replaced_pattern_are_checked(attribute, span, error):
    parser = type("Replaced", (OutputFileParser,), {attribute: _Pattern(span)})
    with pytest.raises(error) as caught:
        getattr(parser, _READERS[attribute])(_VERTICAL)
    if error is IndexError:
        assert re.fullmatch(r"span \(-?\d+, -?\d+\) of a match lies outside the text of \d+ characters", str(caught.value))


def test_spans_within_the_text_are_read_through_them():
    depths = type("Replaced", (OutputFileParser,), {"_DEPTHS_PATTERN": _Pattern("whole")})
    with pytest.raises(ValueError, match="could not convert string to float: '\\[Depths\\]'"):
        depths._parse_vertical(_VERTICAL)  # every line of the text but the first is read as a number
    assert depths._parse_vertical("first\n1.5\n2")["depths"] == [1.5, 2.0]
    results = type("Replaced", (OutputFileParser,), {"_RESULTS_PATTERN": _Pattern((11, 19))})
    assert results._parse_results(_VERTICAL) == "[Depths]"
    absent = type("Absent", (OutputFileParser,), {"_DEPTHS_PATTERN": _Pattern((-1, -1))})
    with pytest.raises(AttributeError, match="'NoneType' object has no attribute 'splitlines'"):
        absent._parse_vertical(_VERTICAL)


@pytest.mark.parametrize("replacement, error", [(None, TypeError), (7, TypeError), (KeyError, KeyError)])
def test_parsing_error_is_the_class_the_module_binds_when_called(monkeypatch, replacement, error):
    monkeypatch.setattr(sorvane, "ParsingError", replacement)
    with pytest.raises(error):
        parse("no header at all\n")
