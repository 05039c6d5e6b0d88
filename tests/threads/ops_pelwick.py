"""The pile-foundation module's representative operations: the payloads of both models and the
readers of both report versions, on local texts."""
import io

import brivet.external.pelwick as pw
from test_pelwick_models import bearing_model, complete, tension_model
from test_pelwick_parsers import (PARAMETERS, V19_PARAMETERS, pile_group, report, table_block,
                                  tension_report)

MODULES = [pw]

_TABLES = report(main="1", dump="\n".join([
    V19_PARAMETERS.format(1),
    table_block("CPT RESULTS", ["CPT", "Depth", "Qc"], ["'CPT 1' -1.50 12", "'CPT 2' -2 13.5", "'CPT 3' -3 x"]),
    table_block("PILES", ["Name", "Load"], ["a 1", "b 2"])]))

_TENSION = tension_report(["\n".join([
    "[RESULTS]", pile_group(1, [1, 2], "Level Rc;cal", ["-10.0 100", "-11.0 120"], cpt="CPT 1", extra="Note"),
    pile_group(2, [3], "Level Rc", ["-10.0 x"]), pile_group(0, [4], "Level Rc", ["-12 1"], cpt="CPT 1"),
    "[END OF RESULTS]"]), PARAMETERS], lb="\r\n")

_BEARING_V17 = report("17.0", "0", dump="[CALCULATION PARAMETERS BEARING PILES EC 7 ]\n1.2\n1.3\n1.4\n1.5\n1\n"
                                       "[END OF CALCULATION PARAMETERS BEARING PILES EC 7]")


def _parser(text):
    return pw.OutputFileParser(io.StringIO(text))


def _frames(text):
    return repr({name: frame.to_dict() for name, frame in _parser(text).results().items()})


OPERATIONS = [
    ("bearing model payload", lambda: complete(bearing_model()),
     lambda m: (m._generate_input(pw.Metadata()), m.materials, m.profiles, m.pile_types, m.piles)),
    ("tension model payload", lambda: complete(tension_model()), lambda m: m._generate_input(pw.Metadata())),
    ("version-19 tables and parameters", lambda: _TABLES,
     lambda text: (_frames(text), _parser(text).calculation_parameters)),
    ("version-17 tension results and parameters", lambda: (_TENSION, _BEARING_V17),
     lambda texts: (repr(_parser(texts[0]).results(False)), _parser(texts[0]).calculation_parameters,
                    _parser(texts[1]).calculation_parameters)),
]
