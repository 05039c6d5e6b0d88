"""The `.fod` report parsers: the choice of parser from the report's header, the dump-file
section, the version-19 tables, the calculation parameters and the version-17 tension results.
The scanning is compared with the documented regular expressions on generated reports."""
import io
import random
import re
import shlex
import warnings

import pandas as pd
import pytest

import brivet.external.pelwick as pw
from brivet.core import File
from brivet.errors import Error, ParsingError
from brivet.external.pelwick import OutputFileParser

# The readers build their frames without deprecated or soon-changing pandas
# calls: such warnings fail the tests here (pandas points them at the line
# that called the reader, so no module filter can tell them apart).
pytestmark = [pytest.mark.filterwarnings("error::DeprecationWarning"), pytest.mark.filterwarnings("error::FutureWarning")]


def report(version="19.2.1", model_type="1", model_name="Tension Piles (EC7-NL)", main="0", dump="x", lb="\n",
           dump_open="[DUMPFILE OUTPUT]", dump_close="[END OF DUMPFILE OUTPUT]"):
    lines = ["[VERSION EXTERNALS]", f"ZIVIzidorizavEvud.dll={version}", "[END OF VERSION EXTERNALS]", "[MODEL]",
             f"{model_type} : Model = {model_name}", "[END OF MODEL]", "[CALCULATIONTYPE]",
             f"    {main} : Main calculationtype = ", "    2 : Sub calculationtype = ", "[END OF CALCULATIONTYPE]",
             "[END OF INPUT DATA]", dump_open, dump, dump_close]
    return lb.join(lines)


def parse(text):
    return OutputFileParser(io.StringIO(text))


def table_block(name, columns, rows, lb="\n"):
    return lb.join([f"[{name}]", "[TABLE]", "[COLUMN INDICATION]", *columns, "[END OF COLUMN INDICATION]", "[DATA]",
                    *rows, "[END OF DATA]", "[END OF TABLE]", f"[END OF {name}]"])


# --- dispatch --------------------------------------------------------------------------------

@pytest.mark.parametrize("version, model_type, main, parser", [
    ("19.2.1", "1", "0", "_PreliminaryTensionParserV19"),
    ("19", "1", "0", "_PreliminaryTensionParserV19"),
    ("19.0", "7", "1", "_VerificationParserV19"),
    ("19.0", "0", "1", "_VerificationParserV19"),
    ("17.1.0", "0", "0", "_PreliminaryBearingParserV17"),
    ("17", "1", "2", "_PreliminaryTensionParserV17"),
])
def test_dispatch(version, model_type, main, parser):
    result = parse(report(version, model_type, main=main))
    assert type(result).__name__ == parser and result.raw_results == "x"


@pytest.mark.parametrize("text, message", [
    (report(version="18.0"), "Parser for model type '1: Tension Piles (EC7-NL)' is not (yet) implemented for version 18."),
    (report(model_type="2", model_name="Other"), "Parser for model type '2: Other' is not (yet) implemented for version 19."),
    (report(lb="\r\n", model_type="3"),
     "Parser for model type '3: Tension Piles (EC7-NL)\r' is not (yet) implemented for version 19."),
    (report(version="17", main="1"), "Parser for calculation type 'Verification' is not (yet) implemented for version v17."),
    (report(version="17", main="1", model_type="1", dump_close="[END]"),
     "Parser for calculation type 'Verification' is not (yet) implemented for version v17."),
    (report(model_type="0"), "Parser for model type 'Bearing Piles', calculation type 'Preliminary Design' is not "
                             "(yet)implemented for version v19."),
    (report().replace("[VERSION EXTERNALS]\n", "[VERSION EXTERNALS]\nother.dll=1\n"),
     "Could not extract version number ([VERSION EXTERNALS]) from the output file."),
    (report().replace("[VERSION EXTERNALS]", "").replace("[MODEL]", ""),
     "Could not extract version number ([VERSION EXTERNALS]) from the output file."),
    (report().replace("[MODEL]", "[MODELS]"), "Could not extract model-type ([MODEL]) from the output file."),
    (report().replace("    0 : Main", "0 : Main"),
     "Could not extract calculation-type ([CALCULATIONTYPE]) from the output file."),
    (report(dump_close="[END OF DUMP]"), "Could not extract output ([DUMPFILE OUTPUT]) from the output file."),
    (report().replace("[END OF INPUT DATA]\n", "[END OF INPUT DATA]\n\n"),
     "Could not extract output ([DUMPFILE OUTPUT]) from the output file."),
    (report().replace("\nx\n", "\n"), "Could not extract output ([DUMPFILE OUTPUT]) from the output file."),
])
def test_refused_reports(text, message):
    with pytest.raises(ParsingError) as error:
        parse(text)
    assert str(error.value) == message and isinstance(error.value, Error)
    assert error.value.__cause__ is None


@pytest.mark.parametrize("text, raw", [
    (report(dump_open="[DUMPFILE OUTPUT]", dump_close="[END OF DUMPFILE]"), "x"),
    (report(dump_open="[DUMPFILE]", dump_close="[END OF DUMPFILE OUTPUT]"), "x"),
    (report(dump="a\nb", lb="\r\n"), "a\nb"),
    (report(dump="", lb="\r\n"), ""),  # one CR LF taken for two line breaks
    (report(dump=""), ""),
    (report(dump="\n"), "\n"),
    (report().replace("   0 : Main calculationtype = ", "   0 : Main calculationtype"), "x"),
    (report(lb="\r\n").replace("    0 : Main", "0 : Main"), "x"),  # CR, then LF as the leading whitespace
])
def test_accepted_headers_and_dumps(text, raw):
    assert parse(text).raw_results == raw


def test_report_sources():
    text = report()
    assert OutputFileParser(File.from_data(text)).raw_results == "x"
    with pytest.raises(TypeError, match="bytes-like"):
        OutputFileParser(io.BytesIO(text.encode()))
    direct = pw._VerificationParserV19(io.StringIO("[END OF INPUT DATA]\n[DUMPFILE]\nonly\n[END OF DUMPFILE]"))
    assert type(direct) is pw._VerificationParserV19 and direct.raw_results == "only"
    with pytest.raises(ParsingError, match="Verification"):
        pw._VerificationParserV17(None)


# --- version-19 tables -----------------------------------------------------------------------

def test_tables():
    dump = "\n".join([
        "[CALCULATION PARAMETERS BEARING PILES EC 7]", "Xi3 = 1.39", "[END OF CALCULATION PARAMETERS BEARING PILES EC 7]",
        table_block("CPT RESULTS", ["CPT", "Depth", "Qc"], ["'CPT 1' -1.50 12", "'CPT 2' -2 13.5"]),
        "free text [with brackets]",
        table_block("PILES", [" Name ", "Load"], ["a\"b 1", "", "#c x"]),
        table_block("CPT RESULTS", ["A"], ["1"]),
        table_block("LAST", ["n"], ["7"]),  # the section's last table, with no line break after it
    ])
    parser = parse(report(dump=dump))
    tables = parser.results()
    assert list(tables) == ["CPT RESULTS", "PILES", "LAST"]
    assert tables["CPT RESULTS"].to_dict() == {"A": {0: 1}}
    piles = tables["PILES"]
    assert list(piles.columns) == [" Name ", "Load"] and piles[" Name "].tolist()[::2] == ['a"b', "#c"]
    assert piles.isna().sum().tolist() == [1, 1]  # an empty line is a row of missing values
    assert piles["Load"].tolist()[::2] == ["1", "x"]
    assert tables["LAST"]["n"].tolist() == [7]
    plain = parser.results(as_pandas=False)
    assert plain["LAST"] == {"n": {0: 7}}

    first = pw._ParserV19._parse_tables(table_block("T", ["CPT", "Depth", "Qc"], ["'CPT 1' -1.50 12", "'CPT 2' -2 13.5"]))
    assert first["T"]["CPT"].tolist() == ["'CPT 1'", "'CPT 2'"]
    assert first["T"]["Depth"].dtype.kind == "f" and first["T"]["Qc"].tolist() == [12, 13.5]
    # Text right behind a closing quote starts a word of its own.
    assert pw._ParserV19._parse_tables(table_block("T", ["a", "b", "c"], ["'x y'z 1"]))["T"].to_dict() == {
        "a": {0: "'x y'"}, "b": {0: "z"}, "c": {0: 1}}


def test_table_failures():
    assert pw._ParserV19._parse_tables("no tables [here]") == {}
    assert pw._ParserV19._parse_tables(table_block("A", ["c"], ["1"]).replace("[END OF A]", "[END OF B]")) == {}
    with pytest.raises(ValueError, match="No closing quotation"):
        pw._ParserV19._parse_tables(table_block("A", ["c"], ["'open"]))
    with pytest.raises(ValueError):
        pw._ParserV19._parse_tables(table_block("A", ["c"], ["1 2"]))
    with pytest.raises(TypeError, match="has incorrect type"):
        pw._ParserV19._parse_tables(b"[A]")
    with pytest.raises(TypeError, match="NoneType"):
        pw._ParserV19._parse_tables(None)


# --- calculation parameters ------------------------------------------------------------------

V19_PARAMETERS = "[CALCULATION PARAMETERS BEARING PILES EC 7]\nXi3 = 1.39\nXi4 = 1.39\nGammaB = 1.2\nGammaS = 1.2\n" \
                 "IsXi3Used = {}\n[END OF CALCULATION PARAMETERS BEARING PILES EC 7]"


@pytest.mark.parametrize("flag, used", [("1", True), ("0", False), ("1.0", False), ("1 ", False)])
def test_verification_parameters(flag, used):
    parameters = parse(report(main="1", dump=V19_PARAMETERS.format(flag))).calculation_parameters
    assert parameters == {"Xi3": 1.39, "Xi4": 1.39, "GammaB": 1.2, "GammaS": 1.2, "IsXi3Used": used}


@pytest.mark.parametrize("dump, error, message", [
    (V19_PARAMETERS.format(1).replace("1.39\nXi4", "1,39\nXi4"), ValueError, "could not convert"),
    (V19_PARAMETERS.format(1).replace("GammaS = 1.2\n", ""), ValueError, "not enough values to unpack"),
    (V19_PARAMETERS.format(1).replace("Xi3 = 1.39", "Xi3 = 1 = 2"), ValueError, "too many values"),
    (V19_PARAMETERS.format(1).replace("EC 7]\nXi3", "EC 7 ]\nXi3"), ParsingError,
     r"^Could not extract calculation parameters \(\[CALCULATION PARAMETERS BEARING PILES EC 7\]\) from the output"),
])
def test_verification_parameter_failures(dump, error, message):
    with pytest.raises(error, match=message):
        parse(report(main="1", dump=dump)).calculation_parameters


def test_version_17_bearing_parameters():
    section = "[CALCULATION PARAMETERS BEARING PILES EC 7 ]\r\n 1.2 \r\n1.3\r\n1.4\r\n1.5\r\n{}\r\n" \
              "[END OF CALCULATION PARAMETERS BEARING PILES EC 7]"
    parser = parse(report("17.0", "0", dump=section.format("1") + "\n" + section.format("0"), lb="\r\n"))
    assert parser.calculation_parameters == {"Ksi3Used": 1.2, "Ksi4Used": 1.3, "GammaBUsed": 1.4, "GammaSUsed": 1.5,
                                             "IsKsi3Used": True}
    for as_pandas in (True, False):
        with pytest.raises(ParsingError, match="'results' for parser of model type 'Bearing Piles'"):
            parser.results(as_pandas)
    with pytest.raises(ValueError):
        parse(report("17", "0", dump=section.format("1").replace("1.3\r\n", ""))).calculation_parameters
    with pytest.raises(ParsingError, match=r"\(\[CALCULATION PARAMETERS BEARING PILES EC 7 \]\)"):
        parse(report("17", "0", dump=V19_PARAMETERS.format(1))).calculation_parameters
    v19_bearing = pw._PreliminaryBearingParserV19.__new__(pw._PreliminaryBearingParserV19, None)
    with pytest.raises(ParsingError, match="^'calculation_parameters' for parser of model type 'Bearing Piles'"):
        v19_bearing.calculation_parameters
    verification = pw._VerificationParserV17.__new__(pw._VerificationParserV17, None)
    assert (verification.calculation_parameters, verification.results(False)) == ({}, {})


# --- version-17 tension results ----------------------------------------------------------

def pile_group(number, piles, columns, rows, pile_type="Pile type A", cpt=None, extra=None):
    lines = ([cpt] if cpt else []) + [pile_type, f"   PILE GROUP {number}", f"   {len(piles)} : Number of piles in group"]
    lines += [f"   {p}" for p in piles] + [f"   {len(rows)} : Number of data rows", columns, *rows, ""]
    if extra:
        lines += [extra, ""]
    return "\n".join(lines)


PARAMETERS = "[CALCULATION PARAMETERS TENSION PILES]\n1.35 : Xi3 \n 1.4 : Xi4\n2 : Xi3 \n" \
             "[END OF CALCULATION PARAMETERS TENSION PILES]"


def tension_report(sections, lb="\n", version="17.0"):
    dump = "\n".join([PARAMETERS] + sections).replace("\n", lb)
    return report(version, "1", dump=dump, lb=lb)


def test_tension_results():
    section = "\n".join(["[RESULTS]",
                         pile_group(1, [1, 2], "Level  Rc;cal", ["-10.0 100", "-11.0 120"], cpt="CPT 1", extra="Note"),
                         pile_group(2, [3], "Level Rc", ["-10.0 x"], pile_type="Pile type A"),
                         pile_group(1, [4], "Level Rc", ["-12 1"], cpt="CPT 1"),
                         "[END OF RESULTS]"])
    for version in ("17.0", "19.1"):
        parser = parse(tension_report([section, "[OTHER]", "[END OF OTHER]"], version=version))
        assert parser.calculation_parameters == {"Xi3 ": 2.0, "Xi4": 1.4}
        if version == "19.1":
            continue
        results = parser.results()
        assert list(results) == ["pile_groups", "data"] and results["pile_groups"] == [[4], [3]]
        data = results["data"]["RESULTS"]
        assert list(data) == ["CPT 1", "Pile type A"]
        first, third = data["CPT 1"]["Pile type A"]
        assert first.to_dict() == {"Level": {0: -10.0, 1: -11.0}, "Rc;cal": {0: 100, 1: 120}}
        assert third.to_dict() == {"Level": {0: -12}, "Rc": {0: 1}}
        assert data["Pile type A"][0]["Rc"].tolist() == ["x"]
        assert parser.results(as_pandas=False)["data"]["RESULTS"]["CPT 1"]["Pile type A"][1] == third.to_dict()


def test_windows_line_breaks_keep_the_blocks_apart():
    section = "\n".join(["[RESULTS]", pile_group(1, [1], "a b", ["1 2"], cpt="C"), pile_group(2, [2], "a b", ["3 4"]),
                         "[END OF RESULTS]"])
    for lb in ("\r\n", "\r"):
        parser = parse(tension_report([section], lb))
        results = parser.results(False)
        assert results["pile_groups"] == [[1], [2]]
        assert results["data"] == {"RESULTS": {"C": {"Pile type A": [{"a": {0: 1}, "b": {0: 2}}]},
                                               "Pile type A": [{"a": {0: 3}, "b": {0: 4}}]}}
        assert parser.calculation_parameters == {"Xi3 ": 2.0, "Xi4": 1.4}
        assert "\r" in parser.raw_results


@pytest.mark.parametrize("numbers, groups", [
    ([1, 2, 3], [[1], [2], [3]]),
    ([1, 2, 3, 2], [[1], [4], [3]]),
    ([3], [[], [], [1]]),
    ([2, 1], [[2], [1]]),
    ([0], [[1]]),
    ([1, 2, 0], [[1], [3]]),
])
def test_pile_group_placement(numbers, groups):
    blocks = [pile_group(n, [i + 1], "a", ["1"]) for i, n in enumerate(numbers)]
    parser = parse(tension_report(["\n".join(["[S]", *blocks, "[END OF S]"])]))
    assert parser.results(False)["pile_groups"] == groups


def test_tension_failures():
    with pytest.raises(ParsingError, match=r"^Could not extract calculation parameters \(\[CALCULATION PARAMETERS "
                                           r"TENSION PILES\]\) from the output file\.$"):
        parse(report("17", "1", dump="nothing")).calculation_parameters
    assert parse(report("17", "1", dump="nothing")).results() == {"pile_groups": [], "data": {}}
    with pytest.raises(ValueError, match="not enough values"):
        parse(report("17", "1", dump=PARAMETERS.replace("1.35 : Xi3", "1.35"))).calculation_parameters
    blank_pile = pile_group(1, [1], "a", ["1"]).replace("   1\n   1 : Number of data", "\n   1\n   1 : Number of data")
    with pytest.raises(ValueError, match="invalid literal for int"):
        parse(tension_report(["\n".join(["[S]", blank_pile, "[END OF S]"])])).results()


# --- the scanning against the documented expressions ------------------------------------

def numeric(column):
    try:
        return pd.to_numeric(column)
    except (ValueError, TypeError):
        return column


def frame_of(rows, columns):
    """pandas' own frame of the rows, short rows padded by pandas itself (which warns about it)."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return pd.DataFrame(rows, columns=columns).apply(numeric)


def reference_tables(text):
    tables = {}
    for m in pw._ParserV19._DATAFRAME_PATTERN.finditer(text):
        rows = [shlex.split(line, posix=False) for line in m.group("data").splitlines()]
        tables[m.group("name")] = frame_of(rows, m.group("columns").splitlines()).to_dict()
    return tables


def outcome(function, *arguments):
    try:
        return function(*arguments)
    except Exception as error:  # the same kind of failure counts as the same outcome
        return type(error)


TABLE_PIECES = ["[A]", "[B]", "[A", "]", "[TABLE]", "[COLUMN INDICATION]", "[END OF COLUMN INDICATION]", "[DATA]",
                "[END OF DATA]", "[END OF TABLE]", "[END OF A]", "[END OF B]", "c", "1 2", "'x y' 3", "\r\n", "\n",
                "\r", "\n", "x"]


@pytest.mark.parametrize("seed", range(3))
def test_table_scanning_matches_the_expression(seed):
    rng = random.Random(seed)
    for _ in range(300):
        parts = []
        for _ in range(rng.randint(1, 5)):
            if rng.random() < 0.4:
                columns = [f"c{i}" for i in range(rng.randint(1, 3))]
                rows = [" ".join(rng.choice(["1", "2.5", "a", "'q r'"]) for _ in columns) for _ in range(rng.randint(0, 3))]
                parts.append(table_block(rng.choice(["A", "B", "A B"]), columns, rows, rng.choice(["\n", "\r\n", "\r"])))
            else:
                parts.append("".join(rng.choice(TABLE_PIECES) for _ in range(rng.randint(1, 8))))
            parts.append(rng.choice(["\n", "\r\n", "\r", "", "\n\n"]))
        text = "".join(parts)
        assert repr(outcome(pw._ParserV19._parse_tables, text, False)) == repr(outcome(reference_tables, text)), repr(text)


def reference_tension(raw):
    parser = pw._PreliminaryTensionParserV17
    text = parser._CALCULATION_PARAMETERS_PATTERN.sub("", raw.replace("\r\n", "\n").replace("\r", "\n"))
    result = {"pile_groups": [], "data": {}}
    for section in parser._RESULTS_PATTERN.finditer(text):
        tables = {}
        for m in parser._DATA_PATTERN.finditer(section.group("data")):
            piles = [int(line) for line in m.group("piles").splitlines()]
            groups, number = result["pile_groups"], int(m.group("pile_group"))
            if number == 0:
                groups[-1:] = [piles]
            else:
                groups.extend([] for _ in range(number - 1 - len(groups)))
                groups[number - 1:number] = [piles]
            rows = [line.split() for line in m.group("frame").splitlines()]
            frame = frame_of(rows, m.group("columns").split()).to_dict()
            target = tables.setdefault(m.group("cpt_name"), {}) if m.group("cpt_name") is not None else tables
            target.setdefault(m.group("pile_type"), []).append(frame)
        result["data"][section.group("name")] = tables
    return result


def generated_block(rng):
    lines = [rng.choice(["CPT 1", "X"])] if rng.random() < 0.5 else []
    lines += [rng.choice(["Pile type A", "   "]), rng.choice(["", " ", "\n"]) + rng.choice(["  PILE GROUP ", "PILE GROUP "])
              + rng.choice(["1", "2", "3", "0", "x"])]
    piles = rng.randint(0, 2)
    lines.append(f"   {piles} : Number of piles in group")
    lines += [rng.choice(["   1", "  23", ""]) for _ in range(piles)]
    rows = rng.randint(0, 2)
    lines += [f"  {rows} : Number of data rows", rng.choice(["a b", ""])]
    lines += [rng.choice(["1 2", "2.5 z", "3"]) for _ in range(rows)] + [""]
    if rng.random() < 0.3:
        lines += [rng.choice(["extra", "[END OF S]"]), ""]
    return "\n".join(lines)


@pytest.mark.parametrize("seed", range(3))
def test_tension_scanning_matches_the_expressions(seed):
    rng = random.Random(seed)
    for _ in range(300):
        lb = rng.choice(["\n", "\r\n", "\r"])
        sections = []
        for _ in range(rng.randint(1, 3)):
            name = rng.choice(["S", "T"])
            blocks = [generated_block(rng) for _ in range(rng.randint(1, 3))]
            sections.append("\n".join([f"[{name}]", *blocks, rng.choice([f"[END OF {name}]", "[END OF S]", "junk"])]))
        raw = "\n".join(sections).replace("\n", lb)
        parser = pw._PreliminaryTensionParserV17.__new__(pw._PreliminaryTensionParserV17, None)
        parser._raw_results = raw
        assert repr(outcome(parser.results, False)) == repr(outcome(reference_tension, raw)), repr(raw)


def many_sections(rng, count):
    """Sections opened by name, each followed by one pile-group block, that mostly never close; some
    closing lines stand between blocks, in tables or as extra lines, some with names holding "]"."""
    names = ["S", "T", "S]", "R 1"] + [f"N{i}" for i in range(count // 4)]
    lines = []
    for _ in range(count):
        name = rng.choice(names)
        lines += [f"[{name}]", generated_block(rng)]
        roll = rng.random()
        if roll < 0.05:
            lines.append(f"[END OF {rng.choice(names)}]")
        elif roll < 0.1:
            lines += [rng.choice(["Pile type A", "X"]), "  PILE GROUP 1", "  1 : Number of piles in group", "  3",
                      "  1 : Number of data rows", "a b", f"[END OF {rng.choice(names)}]", ""]
    return "\n".join(lines)


@pytest.mark.parametrize("seed", range(4))
def test_reports_with_many_unclosed_sections_read_as_the_expressions_read_them(seed):
    rng = random.Random(seed)
    for _ in range(8):
        raw = many_sections(rng, rng.randint(20, 150)).replace("\n", rng.choice(["\n", "\r\n"]))
        parser = pw._PreliminaryTensionParserV17.__new__(pw._PreliminaryTensionParserV17, None)
        parser._raw_results = raw
        assert repr(outcome(parser.results, False)) == repr(outcome(reference_tension, raw)), repr(raw)


def test_unclosed_sections_give_no_results():
    block = pile_group(1, [1], "Level Rc", ["-10.0 100"]) + "\n"
    raw = "".join(f"[RESULTS {i}]\n{block}" for i in range(3000)) + "[END OF RESULTS 2999]\n"
    parser = pw._PreliminaryTensionParserV17.__new__(pw._PreliminaryTensionParserV17, None)
    parser._raw_results = raw
    results = parser.results(False)
    assert results["pile_groups"] == [[1]] and list(results["data"]) == ["RESULTS 2999"]
    parser._raw_results = raw[:-len("[END OF RESULTS 2999]\n")]
    assert parser.results(False) == {"pile_groups": [], "data": {}}


@pytest.mark.parametrize("lb", ["\n", "\r\n", "\r"])
@pytest.mark.parametrize("number", [100001, 16777217, 10**20])
def test_pile_group_numbers_above_100000_are_refused(number, lb):
    section = "\n".join(["[S]", pile_group(2, [1], "a", ["1"]), pile_group(number, [2], "a", ["1"]), "[END OF S]"])
    parser = parse(tension_report([section, PARAMETERS, "[T]", "[END OF T]"], lb=lb))
    line = next(i for i, text in enumerate(parser.raw_results.splitlines(), 1) if f"GROUP {number}" in text)
    with pytest.raises(ParsingError, match=fr"^Pile group number {number} on line {line} is larger than 100000\.$"):
        parser.results()


def test_the_largest_pile_group_number_is_placed():
    section = "\n".join(["[S]", pile_group(100000, [7], "a", ["1"]), pile_group(2, [8], "a", ["1"]), "[END OF S]"])
    groups = parse(tension_report([section])).results(False)["pile_groups"]
    assert len(groups) == 100000 and groups[1] == [8] and groups[-1] == [7] and groups[2:-1] == [[]] * 99997


def test_short_rows_are_padded_as_pandas_pads_them_without_a_warning():
    # pytestmark turns any deprecation warning of the readers into a failure.
    rows = ["1 2 3", "4", "", "5 'x y'"]
    tables = pw._ParserV19._parse_tables(table_block("T", ["a", "b", "c"], rows))
    expected = frame_of([tuple(shlex.split(row, posix=False)) for row in rows], ["a", "b", "c"])
    pd.testing.assert_frame_equal(tables["T"], expected)
    assert repr(pw._ParserV19._parse_tables(table_block("T", ["a", "b", "c"], rows), False)["T"]) == repr(
        expected.to_dict())

    section = "\n".join(["[S]", pile_group(1, [1], "Level Rc Rt", ["-10.0 100 1", "-11.0", "-12.0 x"]), "[END OF S]"])
    frame = parse(tension_report([section])).results()["data"]["S"]["Pile type A"][0]
    expected = frame_of([("-10.0", "100", "1"), ("-11.0",), ("-12.0", "x")], ["Level", "Rc", "Rt"])
    pd.testing.assert_frame_equal(frame, expected)
    with pytest.raises(ValueError, match="2 columns passed, passed data had 3 columns"):
        pw._ParserV19._parse_tables(table_block("T", ["a", "b"], ["1", "1 2 3"]))
