"""Result readers of the ferrolo module: the results of a section per extreme, the streaming walk and
the whole-document reader."""
import gc
import io
import math
import weakref
import xml.etree.ElementTree as ET

import pytest

import ferrolo_results as rx
from brivet.errors import ParsingError
from brivet.external.ferrolo import ferrolo
from brivet.external.ferrolo.ferrolo import OutputFileParser, RcsOutputFileParser
from depth_support import raises_recursion_error
from worker_support import assert_raised_as_rebound

SectionResult = RcsOutputFileParser.SectionResult


def section_of(*extremes, section_id=1, **options):
    """A SectionResult made from the element of one section."""
    return SectionResult(section_id, ET.fromstring(rx.section(section_id, *extremes, **options)))


def stream(*sections):
    return io.BytesIO(rx.document(*sections).encode("utf-8"))


# ---------------------------------------------------------------------------------------------
# Results of a section
# ---------------------------------------------------------------------------------------------

def test_every_result_of_a_complete_extreme():
    record, = section_of(rx.full_extreme()).extremes()
    assert list(record) == ["capacity", "shear", "torsion", "interaction", "crack_width", "detailing",
                            "stress_limitation", "fatigue"]
    assert record["capacity"] == {
        "Fu": {"N": -100.5, "Qy": 0.0, "Qz": 12.25, "Mx": 0.0, "My": 210.0, "Mz": -3.0},
        "Fu1": {"N": 1.0, "My": 2.0}, "Fu2": {"N": 3.0, "My": 4.0}, "CheckValue": 0.5, "Result": "OK"}
    assert record["shear"] == {"Ved": 10.0, "Vrd": 20.0, "Vrdc": 30.0, "Vrdmax": 40.0, "Vrdr": 50.0, "Vrds": 60.0,
                               "CheckValue": 0.25, "Result": "OK"}
    assert record["torsion"] == {"Ted": 1.0, "Trdc": 2.0, "Trdmax": 3.0, "Trds": 4.0, "Trd": 5.0, "CheckValue": 0.1,
                                 "Result": "OK"}
    assert list(record["interaction"]) == ["Ned", "Medy", "Medz", "Ved", "Ted", "CheckValue",
                                           "CheckValueShearAndTorsion", "CheckValueShearTorsionAndBending", "Result"]
    term = {"N": 1.0, "My": 2.0, "Mz": 3.0, "W": 0.1, "Wlim": 0.3, "CheckValue": 0.33, "Result": "OK"}
    assert record["crack_width"] == {"short": term, "long": term}
    assert list(record["crack_width"]["short"]) == ["N", "My", "Mz", "W", "Wlim", "CheckValue", "Result"]
    assert record["detailing"] == {"longitudinal": 0.2, "shear": 0.4, "CheckValue": 0.4, "CheckValueLongReinf": 0.2,
                                   "CheckValueShearReinf": 0.4, "Result": "OK"}
    assert list(record["detailing"]) == ["longitudinal", "shear", "CheckValue", "CheckValueLongReinf",
                                         "CheckValueShearReinf", "Result"]
    stress = record["stress_limitation"]
    assert list(stress)[:3] == ["short", "long", "Check_7_2_2_Concrete_fck"] and len(stress) == 8
    assert stress["short"] == {"Check_7_2_2_Concrete_fck": 12.5} and stress["long"] == {"Check_7_2_3_Concrete_fck": 7.0}
    assert stress["Check_7_2_2_Concrete_fck"] == {"short": {"Stress": 12.5, "CheckValue": 0.5, "Result": "OK"}}
    assert stress["Check_7_2_5_Tendons_fpk"] is None
    shear_record = {"Ved": 1.0, "Vrd": 2.0, "Vrdc": 3.0, "Vrdmax": 4.0, "Vrdr": 5.0, "Vrds": 6.0, "CheckValue": 0.7,
                    "Result": "OK"}
    assert record["fatigue"] == {"fatigue": {"CheckValue": 0.9, "DecisionMethod": "Simplified", "Result": "OK"},
                                 "shear": {"max": shear_record}}


def test_one_entry_per_extreme_with_none_where_a_check_is_absent():
    section = section_of(rx.extreme(rx.capacity(), rx.group("Torsion", "<ConcreteCheckResultBase/>")),
                         rx.extreme(rx.shear()), rx.extreme())
    assert [e is None for e in section.capacity()] == [False, True, True]
    assert section.torsion() == [None, None, None]  # an item without children counts as absent
    assert [e is None for e in section.shear()] == [True, False, True]
    assert all(len(getattr(section, name)()) == 3 for name in ("interaction", "crack_width", "detailing",
                                                               "stress_limitation", "fatigue"))
    assert [sorted(k for k, v in r.items() if v is not None) for r in section.extremes()] == [
        ["capacity"], ["shear"], []]


@pytest.mark.parametrize("options", [dict(extreme_results=False), dict()], ids=["no ExtremeResults", "empty"])
def test_a_section_without_extremes_gives_empty_lists(options):
    section = section_of(**options)
    assert section.capacity() == [] and section.stress_limitation() == [] and section.fatigue() == []
    assert section.extremes() == []


def test_capacity_of_older_files_and_empty_results():
    entry, = section_of(rx.extreme(rx.capacity(fu1=False, result=None))).capacity()
    assert entry["Fu1"] is None and entry["Fu2"] is None and entry["Result"] is None
    empty_fu = rx.group("Capacity", rx.item("Capacity", body="<Fu/>", CheckValue="1", Result="OK"))
    assert section_of(rx.extreme(empty_fu)).capacity()[0]["Fu"] is None


def test_crack_width_terms_that_are_missing():
    only_short, = section_of(rx.extreme(rx.crack_width("Short"))).crack_width()
    assert only_short["long"] is None and only_short["short"]["Result"] == "OK"
    neither = rx.group("CrackWidth", rx.item("Other", CheckValue="1"))
    assert section_of(rx.extreme(neither)).crack_width() == [{"short": None, "long": None}]


def test_detailing_without_shear_reinforcement():
    entry, = section_of(rx.extreme(rx.detailing(shear_value=...))).detailing()
    assert entry["shear"] is None and entry["CheckValueShearReinf"] is None and entry["longitudinal"] == 0.2


@pytest.mark.parametrize("group, method, error", [
    (rx.shear(Vrdr=...), "shear", AttributeError),
    (rx.shear(Result=...), "shear", AttributeError),
    (rx.shear(Vrd=None), "shear", TypeError),
    (rx.shear(Vrd="1,5"), "shear", ValueError),
    (rx.detailing(shear_value=None), "detailing", TypeError),
    (rx.group("Capacity", rx.item("Capacity", Result="OK")), "capacity", AttributeError),
    (rx.group("CrackWidth", rx.item("CrackWidthLong", N="1", My="2", Mz="3", W="4", Wlim="5", CheckValue="6")),
     "crack_width", AttributeError),
])
def test_required_values_that_are_missing_empty_or_not_numbers(group, method, error):
    section = section_of(rx.extreme(group))
    with pytest.raises(error):
        getattr(section, method)()
    with pytest.raises(error):
        section.extremes()


def test_numbers_are_read_as_python_reads_them():
    entry, = section_of(rx.extreme(rx.shear(Ved=" 1e3 ", Vrd="NaN", Vrdc="-inf"))).shear()
    assert entry["Ved"] == 1000.0 and math.isnan(entry["Vrd"]) and entry["Vrdc"] == -math.inf


def test_stress_limitation_summaries_and_checks():
    items = [rx.stress_item("Short", "Check_7_2_2_Concrete_fck", stress="nan"),
             rx.stress_item("Short", "Check_7_2_3_Concrete_fck", stress=None),
             rx.stress_item("Short", "Check_7_2_5_Tendons_fpk", stress="3"),
             rx.item("StressLimitationShort", Stress="9"),  # no TypeCheck: left out of the summary
             rx.stress_item("Short", "Check_7_2_5_Tendons_fpk", stress="4"),  # a later entry replaces
             rx.stress_item("Short", "Check_7_2_2_Concrete_fck", stress="NAN")]
    entry, = section_of(rx.extreme(rx.stress_limitation(*items))).stress_limitation()
    assert entry["short"] == {"Check_7_2_2_Concrete_fck": None, "Check_7_2_3_Concrete_fck": None,
                              "Check_7_2_5_Tendons_fpk": 4.0}
    assert entry["long"] is None
    assert entry["Check_7_2_2_Concrete_fck"] == {"short": {"Stress": None, "CheckValue": 0.5, "Result": "OK"}}
    # An empty stress gives None here as it does in the summary.
    assert entry["Check_7_2_3_Concrete_fck"]["short"]["Stress"] is None
    assert entry["Check_7_2_5_Tendons_fpk"]["short"]["Stress"] == 4.0
    assert entry["Check_5_10_3_2_Tendons"] is None
    both, = section_of(rx.extreme(rx.stress_limitation(rx.stress_item("Long", "Check_5_10_3_2_Tendons"),
                                                       rx.stress_item("Short", "Check_5_10_3_2_Tendons")))
                       ).stress_limitation()
    assert list(both["Check_5_10_3_2_Tendons"]) == ["long", "short"]


@pytest.mark.parametrize("group, error", [
    (rx.stress_limitation(rx.item("Fatigue", TypeCheck="Check_7_2_2_Concrete_fck", Stress="1", CheckValue="1",
                                  Result="OK")), NotImplementedError),
    (rx.stress_limitation(rx.item("StressLimitationShort", TypeCheck="Check_7_2_2_Concrete_fck", CheckValue="1",
                                  Result="OK")), AttributeError),
    (rx.fatigue(decision=...), AttributeError),
    (rx.fatigue(rx.fatigue_shear(rx.FORCES)).replace("InternalForceMin", "Other"), AttributeError),
])
def test_stress_limitation_and_fatigue_failures(group, error):
    with pytest.raises(error):
        method = "fatigue" if "Fatigue</ResultType>" in group else "stress_limitation"
        getattr(section_of(rx.extreme(group)), method)()


def test_fatigue_shear_matched_by_the_texts_of_the_internal_forces():
    minimum = dict(rx.FORCES, N="-50")
    section = section_of(
        rx.extreme(rx.fatigue(rx.fatigue_shear(minimum, ved="7"), rx.fatigue_shear(rx.FORCES, ved="8"),
                              rx.fatigue_shear(dict(rx.FORCES, N="-100.50"), ved="9"))),
        rx.extreme(rx.fatigue(rx.fatigue_shear(rx.FORCES, ved="5"), minimum=rx.FORCES)),
        rx.extreme(rx.fatigue(maximum={}, minimum={})),
        rx.extreme(rx.stress_limitation(rx.stress_item("Short", "Check_7_2_2_Concrete_fck"))))
    by_texts, both, no_shear, none = section.fatigue()
    assert by_texts["shear"]["max"]["Ved"] == 8.0 and by_texts["shear"]["min"]["Ved"] == 7.0
    assert list(by_texts["shear"]) == ["min", "max"]  # in the order first set
    assert both["shear"]["max"] == both["shear"]["min"] and both["shear"]["max"] is not both["shear"]["min"]
    assert no_shear["shear"] == {} and no_shear["fatigue"]["DecisionMethod"] == "Simplified"
    assert none is None and section.stress_limitation()[3] is not None


# ---------------------------------------------------------------------------------------------
# Streaming walk
# ---------------------------------------------------------------------------------------------

THREE = [rx.section(4, rx.extreme(rx.shear())), rx.section(7, rx.extreme(rx.capacity())), rx.section(4)]


def test_walk_hands_out_the_sections_in_order_and_rewinds():
    source = stream(*THREE)
    source.seek(100)
    parser = RcsOutputFileParser(source)
    walk = parser.section_results()
    assert source.tell() == 100  # nothing happens before the first section is asked for
    first = next(walk)
    assert type(first) is SectionResult and first.id_ == 4 and first.shear()[0]["Ved"] == 10.0
    assert [s.id_ for s in walk] == [7, 4]
    assert source.tell() == 100
    assert [s.id_ for s in parser.section_results()] == [4, 7, 4]  # every walk starts at the beginning


def test_a_section_kept_after_the_walk_moved_on_is_refused():
    walk = RcsOutputFileParser(stream(*THREE)).section_results()
    kept = next(walk)
    next(walk)
    assert kept.id_ == 4
    with pytest.raises(ValueError, match="section 4 .*no longer available"):
        kept.shear()
    with pytest.raises(ValueError):
        kept.extremes()


def test_lookup_returns_an_intact_section_and_rewinds():
    source = stream(*THREE)
    source.seek(5)
    parser = RcsOutputFileParser(source)
    found = parser.section_result(7)
    assert source.tell() == 5 and found.capacity()[0]["CheckValue"] == 0.5
    assert parser.section_result(4.0).shear()[0]["Ved"] == 10.0  # the first of two, found by equal value
    with pytest.raises(ParsingError, match=r"^section with id '4' is not available in the result file\.$"):
        parser.section_result("4")
    assert source.tell() == 5


def test_documents_without_sections():
    namespaced = '<r xmlns="urn:x"><SectionConcreteCheckResult><SectionId>1</SectionId>' \
                 '</SectionConcreteCheckResult></r>'
    for text in ("<r/>", namespaced):
        parser = RcsOutputFileParser(io.BytesIO(text.encode()))
        assert list(parser.section_results()) == []
        with pytest.raises(ParsingError):
            parser.section_result(1)


def test_a_document_that_turns_malformed_gives_its_sections_first():
    text = rx.document(*THREE, rx.section(9)).replace("</SectionConcreteCheckResult><Section", "</Sec><Section")
    source = io.BytesIO(rx.document(*THREE).replace(f"</{rx.ROOT}>", "<broken></x>").encode())
    walk = RcsOutputFileParser(source).section_results()
    assert [next(walk).id_ for _ in range(3)] == [4, 7, 4]
    with pytest.raises(ET.ParseError, match="mismatched tag: line 1") as caught:
        next(walk)
    assert caught.value.code == 7 and caught.value.position[0] == 1
    assert list(walk) == []  # a walk that failed is over
    with pytest.raises(ET.ParseError):
        list(RcsOutputFileParser(io.BytesIO(text.encode())).section_results())


@pytest.mark.parametrize("text, error", [
    ("<r><SectionConcreteCheckResult/></r>", AttributeError),
    ("<r><SectionConcreteCheckResult><SectionId/></SectionConcreteCheckResult></r>", TypeError),
    ("<r><SectionConcreteCheckResult><SectionId>x</SectionId></SectionConcreteCheckResult></r>", ValueError),
])
def test_sections_without_a_readable_id(text, error):
    with pytest.raises(error):
        list(RcsOutputFileParser(io.BytesIO(text.encode())).section_results())
    with pytest.raises(error):
        OutputFileParser(io.StringIO(text)).section_ids


def test_a_parser_subclass_supplies_its_own_sections():
    class Parser(RcsOutputFileParser):
        class SectionResult(RcsOutputFileParser.SectionResult):
            pass

    assert [type(s) for s in Parser(stream(*THREE)).section_results()] == [Parser.SectionResult] * 3


def test_a_walk_and_its_stream_are_collected_through_a_cycle():
    class Source(io.BytesIO):
        pass

    source = Source(rx.document(*THREE).encode())
    walk = RcsOutputFileParser(source).section_results()
    next(walk)
    source.walk = walk  # stream -> walk -> parser -> stream
    ref = weakref.ref(source)
    del source, walk
    gc.collect()
    assert ref() is None


class Trickle(io.BytesIO):
    """A stream that returns at most a few bytes per read, to cut every token somewhere."""

    def __init__(self, data, step):
        super().__init__(data)
        self.step = step

    def read(self, size=-1):
        return super().read(self.step)


# ---------------------------------------------------------------------------------------------
# Whole document
# ---------------------------------------------------------------------------------------------

def test_whole_document_reader_matches_the_section_results():
    text = rx.document(rx.section(4, rx.full_extreme(), rx.extreme(rx.shear())), rx.section(2, rx.full_extreme()))
    for source in (io.StringIO(text), io.BytesIO(text.replace('"utf-8"', '"utf-16"').encode("utf-16"))):
        parser = OutputFileParser(source)
        assert parser.section_ids == [4, 2]
        for name in ("capacity", "shear", "crack_width", "detailing", "stress_limitation", "fatigue"):
            for section_id in (4, 2):
                expected = getattr(RcsOutputFileParser(io.BytesIO(text.encode())).section_result(section_id), name)()
                assert getattr(parser, f"{name}_results")(section_id) == expected
        assert parser.capacity_results(4.0) == parser.capacity_results(4)
    with pytest.raises(ParsingError, match=r"^section with id '7' is not available in the result file\.$"):
        parser.shear_results(7)
    with pytest.raises(ParsingError):
        parser.shear_results("4")


def test_whole_document_structure():
    nested = "<r><x><SectionConcreteCheckResult><SectionId>1</SectionId></SectionConcreteCheckResult></x>" \
             "<SectionConcreteCheckResult><SectionId>3</SectionId></SectionConcreteCheckResult>" \
             "<SectionConcreteCheckResult><SectionId>3</SectionId><Mark/></SectionConcreteCheckResult></r>"
    parser = OutputFileParser(io.StringIO(nested))
    assert parser.section_ids == [3, 3]
    assert len(parser._section_element(3)) == 1  # the first of the two
    empty = OutputFileParser(io.BytesIO(b"<Root/>"))
    assert empty.section_ids == [] and empty.raw_results() == {"Root": None}
    with pytest.raises(ParsingError):
        empty.capacity_results(1)


def test_raw_results():
    text = '<a k="v">t<b>1</b><b/><c>z</c><d>  </d></a>'
    parser = OutputFileParser(io.StringIO(text))
    assert parser.raw_results() == {"a": [{"b": "1"}, {"b": None}, {"c": "z"}, {"d": "  "}]}
    assert parser.raw_results() is not parser.raw_results()

    class Upper(OutputFileParser):
        @classmethod
        def _element_to_dict(cls, e):
            return {e.tag.upper(): [cls._element_to_dict(c) for c in e] or e.text}

    assert Upper(io.StringIO(text)).raw_results() == {"A": [{"B": "1"}, {"B": None}, {"C": "z"}, {"D": "  "}]}


@pytest.mark.parametrize("text", ["", "not xml", "<a>", "<a></b>", "<a/><b/>"])
def test_whole_document_that_is_not_xml(text):
    with pytest.raises(ParsingError, match=r"^Provided 'xml_file' is not a valid XML file\.$") as caught:
        OutputFileParser(io.StringIO(text))
    assert isinstance(caught.value.__cause__, ET.ParseError)


def test_whole_document_input_errors_pass_unchanged():
    with pytest.raises(AttributeError):
        OutputFileParser(b"<a/>")

    class Failing:
        def getvalue(self):
            raise OSError("gone")

    with pytest.raises(OSError, match="gone"):
        OutputFileParser(Failing())


def test_deep_documents_parse_and_their_raw_results_stop_at_the_recursion_limit():
    depth = 200_000
    parser = OutputFileParser(io.StringIO("<a>" * depth + "</a>" * depth))
    assert parser.section_ids == []
    raises_recursion_error(parser.raw_results)
    cyclic = ET.Element("a")
    cyclic.append(cyclic)
    raises_recursion_error(lambda: OutputFileParser._element_to_dict(cyclic))


def test_a_rebound_parsing_error_is_looked_up_when_raised(monkeypatch):
    assert_raised_as_rebound(monkeypatch, ferrolo, "ParsingError", lambda: OutputFileParser(io.StringIO("<a")),
                             "Provided 'xml_file' is not a valid XML file.")
    parser = OutputFileParser(io.StringIO(rx.document(rx.section(1))))
    assert_raised_as_rebound(monkeypatch, ferrolo, "ParsingError", lambda: parser.capacity_results(2),
                             "section with id '2' is not available in the result file.")
    streaming = RcsOutputFileParser(io.BytesIO(rx.document(rx.section(1)).encode()))
    assert_raised_as_rebound(monkeypatch, ferrolo, "ParsingError", lambda: streaming.section_result(2),
                             "section with id '2' is not available in the result file.")
    monkeypatch.setattr(ferrolo, "ParsingError", KeyError)
    with pytest.raises(KeyError) as caught:
        OutputFileParser(io.StringIO("<a"))
    assert isinstance(caught.value.__cause__, ET.ParseError)


# ---------------------------------------------------------------------------------------------
# XML from outside: the same tree as the XML library, and what a document cannot make a reader do
# ---------------------------------------------------------------------------------------------

CORPUS = [
    "<r/>",
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<!-- c --><r a="1" b=\'2\'>t<x/>tail</r>\n<?pi x?>',
    "<r>\r\n  <a>x\ry</a>\r\n</r>",
    '<r a="x\ty&#10;z &lt;&#x41;&amp;">&lt;&gt;&amp;&apos;&quot;&#233;&#x1F600;</r>',
    "<r><![CDATA[<x> & ]]]]><![CDATA[>]]>a<!--c-->b<?p?>c</r>",
    '<!DOCTYPE r [<!ENTITY e "x&amp;y"><!ENTITY f "[&e;&#65;]"><!ELEMENT r ANY><!-- c -->]><r f="&f;">&f;&e;</r>',
    '<r xmlns="urn:d" xmlns:p="urn:p"><p:a p:k="1" k="2"><b xmlns=""/></p:a><c xml:lang="en"/></r>',
    "<r>\u00e9\u20ac\U0001F600 <a\u00e9 b\u00e9='\u00e9'/></r>",
    '<r><a  x = "1"  /><b></b  ></r>',
]


def _same(a, b):
    return (a.tag, a.attrib, a.text, a.tail, len(a)) == (b.tag, b.attrib, b.text, b.tail, len(b)) and all(
        _same(x, y) for x, y in zip(a, b))


@pytest.mark.parametrize("text", CORPUS)
def test_trees_are_those_of_the_xml_library(text):
    expected = ET.fromstring(text.encode("utf-8"))
    assert _same(OutputFileParser(io.StringIO(text))._root, expected)
    for encoding in ("utf-8", "utf-16-le", "utf-16-be"):
        data = (text if encoding == "utf-8" else "\ufeff" + text.replace("UTF-8", "UTF-16")).encode(encoding)
        assert _same(OutputFileParser(io.BytesIO(data))._root, expected)
    # Read by the walk in pieces of every small size, the section tree is the same.
    section_text = text.replace("<r", "<r><SectionConcreteCheckResult><SectionId>1</SectionId><r", 1)
    section_text = section_text.replace("</r>", "</r></SectionConcreteCheckResult></r>") if "</r>" in section_text \
        else section_text.replace("/>", "/></SectionConcreteCheckResult></r>", 1)
    expected_section = ET.fromstring(section_text.encode())[0]
    for step in (1, 2, 3, 7):
        walk = RcsOutputFileParser(Trickle(section_text.encode("utf-8"), step)).section_results()
        assert _same(next(walk)._element, expected_section)


@pytest.mark.parametrize("data", [
    '<?xml version="1.0" encoding="iso-8859-1"?><r>\u00e9</r>'.encode("latin-1"),
    '<?xml version="1.0" encoding="windows-1252"?><r>\u20ac\u00e9</r>'.encode("cp1252"),
    '<?xml version="1.0" encoding="utf-16"?><r>\u00e9</r>'.encode("utf-16"),
    "\ufeff<r>\u00e9</r>".encode("utf-8"),
])
def test_encodings(data):
    assert _same(OutputFileParser(io.BytesIO(data))._root, ET.fromstring(data))


@pytest.mark.parametrize("encoding", ["utf-16-le", "utf-16-be", "utf-8"])
def test_characters_cut_between_pieces(encoding):
    text = "\ufeff<r>\r\n<SectionConcreteCheckResult><SectionId>1</SectionId>\r<a b='\U0001F600\u00e9'>" \
           "\U0001F600\r\n\u20ac</a></SectionConcreteCheckResult></r>"
    data = text.encode(encoding)
    expected = ET.fromstring(data)[0]
    for step in (1, 2, 3):
        section = next(RcsOutputFileParser(Trickle(data, step)).section_results())
        assert _same(section._element, expected) and section._element[1].text == "\U0001F600\n\u20ac"


def test_errors_deep_in_a_large_document_name_their_line():
    text = rx.generate(400_000)
    lines = text.split("\n")
    broken = max(i for i, line in enumerate(lines) if "<CheckValue>" in line) - 40
    broken = next(i for i in range(broken, len(lines)) if "<CheckValue>" in lines[i])
    lines[broken] = lines[broken].replace("<CheckValue>", "<CheckValue x>", 1)
    data = "\n".join(lines).encode()
    with pytest.raises(ET.ParseError) as expected:
        ET.fromstring(data)
    with pytest.raises(ET.ParseError) as caught:
        list(RcsOutputFileParser(io.BytesIO(data)).section_results())
    assert caught.value.position[0] == expected.value.position[0] == broken + 1


def billion_laughs(levels=10):
    entities = '<!ENTITY l0 "lol">' + "".join(
        f'<!ENTITY l{i} "{f"&l{i - 1};" * 10}">' for i in range(1, levels))
    return f"<!DOCTYPE r [{entities}]><r>&l{levels - 1};</r>"


def quadratic_blowup():
    return f'<!DOCTYPE r [<!ENTITY a "{"x" * 100_000}">]><r>{"&a;" * 200}</r>'


@pytest.mark.parametrize("text, message", [
    (billion_laughs(), "limit on input amplification"),
    (billion_laughs(40).replace("lol", ""), "limit on input amplification"),
    (quadratic_blowup(), "limit on input amplification"),
    ('<!DOCTYPE r [<!ENTITY a "&b;"><!ENTITY b "&a;">]><r>&a;</r>', "recursive entity reference"),
    ("<!DOCTYPE r [<!ENTITY % p 'x'> %p;]><r/>", "parameter entity"),
    ('<!DOCTYPE r [<!ENTITY e "<x/>">]><r>&e;</r>', "markup inside entity"),
    ("<r>&undefined;</r>", "undefined entity &undefined;"),
    ('<?xml version="1.0" encoding="x-nonexistent"?><r/>', "unknown encoding"),
    ('<?xml version="1.0" encoding="utf-16"?><r/>', "encoding specified in XML declaration is incorrect"),
    ("<r>\x01</r>", "not well-formed"),
    ("<r>&#0;</r>", "reference to invalid character number"),
    ("<p:r/>", "unbound prefix"),
    ('<r xmlns:p="u" p:-="1"/>', "not well-formed"),
    ("<r><?a:b x?></r>", "not well-formed"),
    ('<r a="1" a="2"/>', "duplicate attribute"),
    (" <?xml version='1.0'?><r/>", "XML or text declaration not at start of entity"),
])
def test_documents_a_reader_refuses(text, message):
    data = text.encode("utf-8")
    with pytest.raises(ET.ParseError, match=message):
        list(RcsOutputFileParser(io.BytesIO(data)).section_results())
    with pytest.raises(ParsingError) as caught:
        OutputFileParser(io.BytesIO(data))
    assert message in str(caught.value.__cause__)


def test_external_entities_are_never_read(tmp_path):
    secret = tmp_path / "secret.txt"
    secret.write_text("SECRET")
    for reference in (f'<!ENTITY x SYSTEM "{secret.as_uri()}">]><r>&x;</r>',
                      f'<!ENTITY x SYSTEM "{secret.as_uri()}">]><r a="&x;"/>',
                      f'<!ENTITY x PUBLIC "-//x" "{secret.as_uri()}">]><r>&x;</r>'):
        with pytest.raises(ParsingError) as caught:
            OutputFileParser(io.StringIO("<!DOCTYPE r [" + reference))
        assert "external entity" in str(caught.value.__cause__) and "SECRET" not in str(caught.value.__cause__)
    # An external DTD is not read either; the document stands on its own.
    parser = OutputFileParser(io.StringIO(f'<!DOCTYPE r SYSTEM "{secret.as_uri()}"><r>ok</r>'))
    assert parser.raw_results() == {"r": "ok"}


def test_errors_name_their_line_and_column():
    text = "<r>\n  <a>\u00e9\u00e9</a>\n  <b>\u00e9</c>\n</r>"
    with pytest.raises(ET.ParseError) as caught:
        list(RcsOutputFileParser(io.BytesIO(text.encode("utf-16"))).section_results())
    assert caught.value.position == (3, 6) and str(caught.value) == "mismatched tag: line 3, column 6"
    invalid = b"<r>\n\n  <a>\xff</a></r>"
    with pytest.raises(ET.ParseError, match=r"not well-formed \(invalid token\): line 3, column 5"):
        list(RcsOutputFileParser(io.BytesIO(invalid)).section_results())


def test_a_large_document_read_in_pieces_gives_every_section():
    text = rx.generate(3_000_000)
    ids = [int(e.find("SectionId").text) for _, e in ET.iterparse(io.BytesIO(text.encode()))
           if e.tag == "SectionConcreteCheckResult"]
    walked = [(s.id_, s.capacity()[0]["CheckValue"]) for s in RcsOutputFileParser(io.BytesIO(text.encode())).section_results()]
    assert [i for i, _ in walked] == ids and len(ids) > 100
    parser = OutputFileParser(io.BytesIO(text.replace('"utf-8"', '"utf-16"').encode("utf-16")))
    assert parser.capacity_results(ids[-1])[0]["CheckValue"] == walked[-1][1]
