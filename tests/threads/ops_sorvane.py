"""The settlement module's representative operations: the payloads of the 1D and 2D models and the
.sld report reader, on local texts."""
import io

import brivet.external.sorvane as s
from brivet.core import Color
from sld_reports import generate, report, residual_block, vertical_block
from test_sorvane_model_2d import example_model

MODULES = [s]

_NK, _TZ = s.CalculationModel.NEN_KOPPEJAN, s.ConsolidationModel.TERZAGHI


def _model_1d():
    drain = s.VerticalDrain(s.DrainType.STRIP, 10.0, 90.0, -5.0, 2.0, 0.1, thickness=0.003,
                            grid=s.DrainGrid.RECTANGULAR, schedule=[(0.0, 10.0, 1.0), (5.0, 20.0, 2.0)])
    model = s.Model1D(_NK, _TZ, vertical_drain=drain)
    model.create_material("My soil", 18.0, 20.0, color=Color(10, 20, 30), cohesion=2.5)
    model.update_geometry(-20.0, [(0.0, "Sand"), (-5.0, "My soil"), (-10.0, "Peat")], phreatic_level=-1.0)
    model.create_uniform_load("road", 0, 18.0, 1.5, 0.0)
    model.set_calculation_times(1, 10, 100)
    return model


_REPORT = report(verticals=[vertical_block(x=10.0), vertical_block(x=20.0, leakages=(1.5, 2.5))],
                 residual=residual_block(rows=((2, 1.0, 0.1), (1, 1.0, 0.3), (2, 10.0, 0.2))), line_end="\r\n")


_GENERATED = generate(30_000)


def _parser(text):
    return s.OutputFileParser(io.StringIO(text))


OPERATIONS = [
    ("1D model payload", _model_1d, lambda m: m._generate_input(s.Metadata(), m.verticals[0])),
    ("2D model payload", example_model,
     lambda m: (m._generate_input(s.Metadata()), sorted(m.materials), m._serialize_layers())),
    (".sld reports", lambda: (_REPORT, _GENERATED),
     lambda texts: (_parser(texts[0]).raw_results, _parser(texts[0]).vertical_results, _parser(texts[0]).residual_times,
                    _parser(texts[1]).vertical_results)),
]
