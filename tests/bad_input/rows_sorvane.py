import io

from brivet.external import sorvane as s
from sld_reports import StubMatch, StubPattern

NK, TZ = s.CalculationModel.NEN_KOPPEJAN, s.ConsolidationModel.TERZAGHI
COLUMN, GRID = s.DrainType.COLUMN, s.DrainGrid.TRIANGULAR


def _model_2d():
    return s.Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])


def _points(model, y=5.0):
    return [model.create_point(0.0, y), model.create_point(100.0, y)]


def _drain(**kwargs):
    values = dict(drain_type=COLUMN, range_from=5.0, range_to=90.0, bottom_position=-5.0, center_to_center=2.0,
                  width_diameter=4.0, grid=GRID, start_of_drainage=1.0, phreatic_level_in_drain=1.0)
    values.update(kwargs)
    return s.VerticalDrain(**values)


class _Stream:
    def __init__(self, value):
        self.value = value

    def getvalue(self):
        return self.value


def _layer(slot, value):
    model = _model_2d()
    args = [_points(model), "Sand", 0, 0]
    args[slot] = value
    model.create_layer(*args)
    model._serialize()


def _non_uniform(slot, value):
    model = _model_2d()
    model.create_layer(_points(model), "Sand", 0, 0)
    args = ["load", [(0.0, 5.0), (100.0, 5.0)], 0, 0, 10.0, 10.0, False]
    args[slot] = value
    model.create_non_uniform_load(*args)
    model._serialize()


def _replaced(make, attribute, value, operation=lambda model: model._generate_input()):
    """A model with one attribute replaced by app code, then one of its operations."""
    model = make()
    setattr(model, attribute, value)
    return operation(model)


def _layered():
    model = _model_2d()
    pl_line = model.create_pl_line(_points(model, 4.0), is_phreatic=True)
    model.create_layer(_points(model), "Sand", pl_line, 0)
    model.create_vertical(50.0)
    return model


def _hooked(value, base=s.Model1D, name="_serialize"):
    """A model (or metadata, or a base between Model1D and _Model) whose hook returns the value."""
    if base is s.Metadata:
        return s.Model1D(NK, TZ)._generate_input(type("Header", (s.Metadata,), {name: lambda self: value})())
    if base is s._Model:
        mixin = type("Base", (s._Model,), {name: lambda self: value})
        return type("Hooked", (s.Model1D, mixin), {})(NK, TZ)._serialize()
    make = _layered if base is s.Model2D else lambda: base(NK, TZ)
    model = make()
    model.__class__ = type("Hooked", (base,), {name: lambda self: value})
    return model._generate_input()


def _pattern_row(attribute, reader, match):
    parser = type("Replaced", (s.OutputFileParser,), {attribute: StubPattern(lambda text: match)})
    return getattr(parser, reader)("[Vertical]\n[Depths]\nn\n1.0\n[End of Depths]\n[End of Vertical]")


_MODEL_1D = lambda: s.Model1D(NK, TZ)  # noqa: E731

ROWS = [
    *((f"Model1D.{attribute} replaced", lambda v, a=attribute: _replaced(_MODEL_1D, a, v))
      for attribute in ("_materials", "_verticals", "_non_uniform_loads", "_other_loads", "_calculation_times",
                        "_geometry", "_vertical_drain", "_calculation_model", "_natural_strain")),
    ("Model1D._materials replaced: materials", lambda v: _replaced(_MODEL_1D, "_materials", v, lambda m: m.materials)),
    ("Model1D._materials replaced: create_material",
     lambda v: _replaced(_MODEL_1D, "_materials", v, lambda m: m.create_material("m", 1, 2))),
    ("Model1D._materials replaced: update_geometry",
     lambda v: _replaced(_MODEL_1D, "_materials", v, lambda m: m.update_geometry(-1.0, [(0.0, "Sand")]))),
    ("Model1D._verticals replaced: verticals", lambda v: _replaced(_MODEL_1D, "_verticals", v, lambda m: m.verticals)),
    ("Model1D._other_loads replaced: create_uniform_load", lambda v: _replaced(
        _MODEL_1D, "_other_loads", v, lambda m: m.create_uniform_load("l", 0, 1, 1, 1))),
    ("Model1D._limits replaced: drains", lambda v: _replaced(
        lambda: s.Model1D(NK, TZ, vertical_drain=_drain()), "_limits", v)),
    ("Model1D._geometry._layers replaced", lambda v: _replaced(
        _MODEL_1D, "_excavation", 0, lambda m: setattr(m._geometry, "_layers", v) or m._generate_input())),
    ("_Material._kwargs replaced", lambda v: _replaced(
        _MODEL_1D, "_excavation", 0, lambda m: setattr(m._materials["Sand"], "_kwargs", v) or m._serialize())),
    *((f"Model2D.{attribute} replaced", lambda v, a=attribute: _replaced(_layered, a, v))
      for attribute in ("_points", "_pl_lines", "_boundaries", "_layers", "_phreatic_line", "_limits")),
    ("Model2D._points replaced: create_point", lambda v: _replaced(_layered, "_points", v,
                                                                   lambda m: m.create_point(1.0, 1.0))),
    ("Model2D._boundaries replaced: create_layer", lambda v: _replaced(
        _layered, "_boundaries", v, lambda m: m.create_layer(_points(m, 8.0), "Sand", 0, 0))),
    ("Model1D subclass _serialize returns the value", lambda v: _hooked(v)),
    ("Model2D subclass _serialize returns the value", lambda v: _hooked(v, s.Model2D)),
    ("base between Model1D and _Model: _serialize returns the value", lambda v: _hooked(v, s._Model)),
    ("Metadata subclass _serialize returns the value", lambda v: _hooked(v, s.Metadata)),
    ("Model1D subclass _validate returns the value", lambda v: _hooked(v, name="_validate")),
    ("replaced pattern: match span", lambda v: _pattern_row("_DEPTHS_PATTERN", "_parse_vertical", StubMatch(v))),
    ("replaced pattern: span end", lambda v: _pattern_row("_DEPTHS_PATTERN", "_parse_vertical", StubMatch((0, v)))),
    ("replaced pattern: span start", lambda v: _pattern_row("_DEPTHS_PATTERN", "_parse_vertical", StubMatch((v, 3)))),
    ("replaced pattern: match", lambda v: _pattern_row("_DEPTHS_PATTERN", "_parse_vertical", v)),
    ("replaced pattern: block span", lambda v: _pattern_row("_TIME_DEPENDENT_DATA_PATTERN", "_parse_vertical", StubMatch(v))),
    ("replaced pattern: vertical span", lambda v: _pattern_row("_VERTICAL_PATTERN", "_parse_verticals", StubMatch(v))),
    ("replaced pattern: results span", lambda v: _pattern_row("_RESULTS_PATTERN", "_parse_results", StubMatch(v))),

    ("Model1D(calculation_model)", lambda v: s.Model1D(v, TZ)._serialize()),
    ("Model1D(consolidation_model)", lambda v: s.Model1D(NK, v)._serialize()),
    ("Model1D(create_default_materials)", lambda v: s.Model1D(NK, TZ, v)._serialize()),
    ("Model1D(natural_strain)", lambda v: s.Model1D(NK, TZ, natural_strain=v)._serialize()),
    ("Model1D(water_unit_weight)", lambda v: s.Model1D(NK, TZ, water_unit_weight=v)),
    ("Model1D(verticals_discretization)", lambda v: s.Model1D(NK, TZ, verticals_discretization=v)._serialize()),
    ("Model1D(verticals_z_coordinate)", lambda v: s.Model1D(NK, TZ, verticals_z_coordinate=v)),
    ("Model1D(end_of_settlement_calculation)",
     lambda v: s.Model1D(NK, TZ, end_of_settlement_calculation=v).set_calculation_times(1)),
    ("Model1D(vertical_drain)", lambda v: s.Model1D(NK, TZ, vertical_drain=v)._generate_input()),
    ("Model1D.create_material(name)", lambda v: s.Model1D(NK, TZ).create_material(v, 1, 2)),
    ("Model1D.create_material(gam_dry)", lambda v: s.Model1D(NK, TZ).create_material("m", v, 2)),
    ("Model1D.create_material(color)",
     lambda v: s.Model1D(NK, TZ, False).create_material("m", 1, 2, color=v) or s.Model1D(NK, TZ)._serialize()),
    ("Model1D.create_material(cohesion)", lambda v: s.Model1D(NK, TZ).create_material("m", 1, 2, cohesion=v)),
    ("Model1D.create_material(drained)", lambda v: s.Model1D(NK, TZ).create_material("m", 1, 2, drained=v)),
    ("Model1D.create_uniform_load(name)", lambda v: s.Model1D(NK, TZ).create_uniform_load(v, 0, 1, 1, 1)),
    ("Model1D.create_uniform_load(time)", lambda v: s.Model1D(NK, TZ).create_uniform_load("l", v, 1, 1, 1)),
    ("Model1D.create_uniform_load(height)", lambda v: s.Model1D(NK, TZ).create_uniform_load("l", 0, 1, v, 1)),
    ("Model1D.set_calculation_times", lambda v: s.Model1D(NK, TZ).set_calculation_times(1, v)),
    ("Model1D.update_geometry(bottom_level)", lambda v: s.Model1D(NK, TZ).update_geometry(v, [(0.0, "Sand")])),
    ("Model1D.update_geometry(layers)", lambda v: s.Model1D(NK, TZ).update_geometry(-1.0, v)),
    ("Model1D.update_geometry(phreatic_level)",
     lambda v: s.Model1D(NK, TZ).update_geometry(-1.0, [(0.0, "Sand")], v) or s.Model1D(NK, TZ)._serialize()),
    ("Model1D._generate_input(metadata)", lambda v: s.Model1D(NK, TZ)._generate_input(v)),
    ("Model1D._generate_input(dissipation_calculation)", lambda v: s.Model1D(NK, TZ)._generate_input(None, v)),
    ("Model2D(boundary_bottom)", lambda v: s.Model2D(NK, TZ, v)._serialize()),
    ("Model2D(limits)", lambda v: s.Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)], limits=v)),
    ("Model2D(profile_time)", lambda v: s.Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)], profile_time=v)),
    ("Model2D.create_point", lambda v: _model_2d().create_point(v, 1.0)),
    ("Model2D.create_pl_line(points)", lambda v: _model_2d().create_pl_line(v)),
    ("Model2D.create_pl_line(is_phreatic)",
     lambda v: (lambda m: m.create_pl_line(_points(m), v) and m._serialize())(_model_2d())),
    ("Model2D.create_layer(boundary_top)", lambda v: _layer(0, v)),
    ("Model2D.create_layer(material)", lambda v: _layer(1, v)),
    ("Model2D.create_layer(pl_line_top)", lambda v: _layer(2, v)),
    ("Model2D.create_layer(pl_line_bottom)", lambda v: _layer(3, v)),
    ("Model2D.create_vertical", lambda v: _model_2d().create_vertical(v)),
    ("Model2D.create_non_uniform_load(name)", lambda v: _non_uniform(0, v)),
    ("Model2D.create_non_uniform_load(points)", lambda v: _non_uniform(1, v)),
    ("Model2D.create_non_uniform_load(time)", lambda v: _non_uniform(2, v)),
    ("Model2D.create_non_uniform_load(gamma_dry)", lambda v: _non_uniform(4, v)),
    ("Metadata(file_name)", lambda v: s.Metadata(v)._serialize()),
    ("Metadata(title_1)", lambda v: s.Metadata(title_1=v)),
    ("Metadata(write_date)", lambda v: s.Metadata(write_date=v, write_time=v)._serialize()),
    ("DrainageSimpleMode", lambda v: s.DrainageSimpleMode(v, 1, 1, 1)),
    ("VerticalDrain(drain_type)", lambda v: _drain(drain_type=v)._serialize()),
    ("VerticalDrain(range_from)", lambda v: _drain(range_from=v)),
    ("VerticalDrain(thickness)", lambda v: _drain(drain_type=s.DrainType.STRIP, thickness=v)._serialize()),
    ("VerticalDrain(grid)", lambda v: _drain(grid=v)._serialize()),
    ("VerticalDrain(start_of_drainage)", lambda v: _drain(start_of_drainage=v)._serialize()),
    ("VerticalDrain(schedule)", lambda v: _drain(schedule=v)._serialize()),
    ("OutputFileParser(sld_file)", lambda v: s.OutputFileParser(v)),
    ("OutputFileParser(text)", lambda v: s.OutputFileParser(_Stream(v)).vertical_results),
    ("OutputFileParser._parse_verticals", lambda v: s.OutputFileParser._parse_verticals(v)),
    ("OutputFileParser._parse_vertical", lambda v: s.OutputFileParser._parse_vertical(v)),
    ("OutputFileParser._parse_residual_settlements", lambda v: s.OutputFileParser._parse_residual_settlements(v)),
    ("SorvaneAnalysis(input_file)", lambda v: s.SorvaneAnalysis(v)._generate_job_content()),
    ("SorvaneAnalysis.get_output_file", lambda v: s.SorvaneAnalysis(io.BytesIO()).get_output_file(v, as_file=v)),
    ("SorvaneAnalysis._handle_execution_error", lambda v: s.SorvaneAnalysis(io.BytesIO())._handle_execution_error(v)),
    ("_Point", lambda v: hash(s._Point(v, 1.0)) and repr(s._Point(1.0, v))),
    ("_Curve", lambda v: s._Curve(v, s._Point(1.0, 1.0))),
    ("_CurveList", lambda v: s._CurveList(v).area_above_horizontal()),
    ("_CurveList.points", lambda v: s._CurveList(v).points),
    ("_CurveList == other", lambda v: (lambda c: (c == s._CurveList(v), hash(c), c.curves))(s._CurveList(v))),
    ("_CurveList.area_above_horizontal", lambda v: s._CurveList([]).area_above_horizontal(v)),
    ("_Vertical", lambda v: s._Vertical(v)._serialize()),
    ("_NonUniformLoad(points)", lambda v: s._NonUniformLoad("n", v)._serialize("n")),
    ("_UniformLoad", lambda v: s._UniformLoad(v, 1.0, 1.0, 1.0)._serialize(v)),
]
