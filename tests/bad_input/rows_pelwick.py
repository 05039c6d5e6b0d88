import io

from brivet.external import pelwick as pw
from brivet.geo import GEFData

_PRELIMINARY = pw.CalculationType.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL


def _bearing():
    options = pw.BearingPilesCalculationOptions(_PRELIMINARY, True)
    return pw.BearingPilesModel(pw.ConstructionSequence.CPT_EXCAVATION_INSTALL, options, 0)


def _tension():
    options = pw.TensionPilesCalculationOptions(_PRELIMINARY, True)
    return pw.TensionPilesModel(pw.ConstructionSequence.CPT_EXCAVATION_INSTALL, options, 0,
                                create_default_materials=False)


def _gef(**fields):
    data = {"name": "CPT", "elevation": [-1000], "qc": [1.0], "ground_level_wrt_reference": 0}
    data.update(fields)
    return GEFData(data)


def _serialized_model(value):
    model = _bearing()
    model._materials["x"] = value
    return model._serialize()


_REPORT = ("[VERSION EXTERNALS]\nZIVIzidorizavEvud.dll=17.1\n[END OF VERSION EXTERNALS]\n[MODEL]\n1 : Model = T\n"
           "[END OF MODEL]\n[CALCULATIONTYPE]\n 0 : Main calculationtype\n 2 : Sub calculationtype\n"
           "[END OF CALCULATIONTYPE]\n[END OF INPUT DATA]\n[DUMPFILE]\nx\n[END OF DUMPFILE]")


def _replaced(attribute, value, operation=lambda model: model._serialize(), make=None):
    """A complete model with one attribute replaced by app code, then one of its operations."""
    model = (make or _bearing)()
    model.create_profile("P", [pw.ProfileLayer(0, "Sand, clean, loose")], 0, 0, [(0.5, 1.2)], -1, -10, 1, 0, -2, 0.1)
    model.create_pile_type("T", pw.RoundPile(0.3), pw.PileType.BORED_DRILLING, pw.PileSlipLayer.NONE)
    model.create_pile("Pile 1", 1, 2, 0, 0, 100, 80)
    setattr(model, attribute, value)
    return operation(model)


def _hooked(value, base=None):
    """A model whose _serialize (or its metadata's) returns the value."""
    if base is pw.Metadata:
        return _bearing()._generate_input(type("Header", (pw.Metadata,), {"_serialize": lambda self: value})())
    return type("Hooked", (base or pw.BearingPilesModel,), {"_serialize": lambda self: value})(
        pw.ConstructionSequence.CPT_EXCAVATION_INSTALL, pw.BearingPilesCalculationOptions(_PRELIMINARY, True), 0)\
        ._generate_input()


def _tension_parser(raw):
    parser = pw._PreliminaryTensionParserV17.__new__(pw._PreliminaryTensionParserV17, None)
    parser._raw_results = raw
    return parser


ROWS = [
    ("Metadata(title_1)", lambda v: pw.Metadata(title_1=v)._serialize()),
    ("Metadata(current_date)", lambda v: pw.Metadata(current_date=v)._serialize()),
    ("BearingPilesCalculationOptions(calculation_type)", lambda v: pw.BearingPilesCalculationOptions(v, True)._serialize()),
    ("BearingPilesCalculationOptions(trajectory)", lambda v: pw.BearingPilesCalculationOptions(
        _PRELIMINARY, True, trajectory_begin_end_interval=v)),
    ("TensionPilesCalculationOptions(unit_weight_water)", lambda v: pw.TensionPilesCalculationOptions(_PRELIMINARY, True, v)),
    ("TensionPilesCalculationOptions(trajectory)", lambda v: pw.TensionPilesCalculationOptions(
        pw.CalculationType.INDICATION_BEARING_CAPACITY, True, trajectory_begin_end_interval=(0, 10, v))),
    ("ProfileLayer(top_level)", lambda v: pw.ProfileLayer(v, "Sand")._serialize()),
    ("ProfileLayer(material)", lambda v: pw.ProfileLayer(0, v)._serialize()),
    ("RectEnlPile(shaft_width)", lambda v: pw.RectEnlPile(1, 1, 1, v, 0.5)._serialize()),
    ("HollowPile(wall_thickness)", lambda v: pw.HollowPile(0.5, v).internal_diameter),
    ("HShapedPile(thickness_flange)", lambda v: pw.HShapedPile(1, 1, 1, v)._serialize()),
    ("RoundEnlPile(base_height)", lambda v: pw.RoundEnlPile(1, 0.5, v)._serialize()),
    ("BearingPilesModel(excavation_level)", lambda v: pw.BearingPilesModel(
        pw.ConstructionSequence.CPT_EXCAVATION_INSTALL, None, v, create_default_materials=False)),
    ("BearingPilesModel(reduction)", lambda v: pw.BearingPilesModel(
        pw.ConstructionSequence.CPT_EXCAVATION_INSTALL, None, 0, v, create_default_materials=False)._serialize()),
    ("BearingPilesModel.create_material(name)", lambda v: _bearing().create_material(v, pw.SoilType.SAND, 1, 2, 3)),
    ("BearingPilesModel.create_material(soil_type)", lambda v: _serialized_model(pw._Material(v, 1, 2))),
    ("BearingPilesModel.create_profile(measurements)", lambda v: _bearing().create_profile(
        "P", [], 0, 0, v, 0, 0, 0, 0, 0, 0)),
    ("BearingPilesModel.create_profile(layers)", lambda v: _bearing().create_profile(
        "P", v, 0, 0, [[0, 1]], 0, 0, 0, 0, 0, 0)),
    ("BearingPilesModel.create_profile(measurement row)", lambda v: (lambda m: (m.create_profile(
        "P", [], 0, 0, [v], 0, 0, 0, 0, 0, 0), m._serialize()))(_bearing())),
    ("BearingPilesModel.create_pile_type(shape)", lambda v: _bearing().create_pile_type(
        "T", v, pw.PileType.STEEL, pw.PileSlipLayer.NONE)),
    ("BearingPilesModel.create_pile_type(factor)", lambda v: _bearing().create_pile_type(
        "T", pw.RoundPile(1), pw.PileType.BORED_DRILLING, pw.PileSlipLayer.NONE, pw.PileType.USER_DEFINED,
        factor_sand_gravel=v)),
    ("BearingPilesModel.create_pile(x)", lambda v: _bearing().create_pile("P", v, 0, 0, 0, 0, 0)),
    ("BearingPilesModel.import_profile(cpt)", lambda v: _bearing().import_profile(v, [], 0, 0, 0, 0, 0, 0, 0, 0)),
    ("_cpt_from_gef_data(elevation)", lambda v: pw._Model._cpt_from_gef_data(_gef(elevation=v))),
    ("_cpt_from_gef_data(Rf)", lambda v: pw._Model._cpt_from_gef_data(_gef(Rf=v))),
    ("_cpt_from_gef_data(qc)", lambda v: pw._Model._cpt_from_gef_data(_gef(qc=v))),
    ("_cpt_from_gef_data(fs)", lambda v: pw._Model._cpt_from_gef_data(_gef(fs=v))),
    ("_cpt_from_gef_data(ground level)", lambda v: pw._Model._cpt_from_gef_data(_gef(ground_level_wrt_reference=v))),
    ("_cpt_from_gef_data(coordinates)", lambda v: pw._Model._cpt_from_gef_data(_gef(x_y_coordinates=v))),
    ("_cpt_from_gef_data(file date)", lambda v: pw._Model._cpt_from_gef_data(_gef(gef_file_date=v))),
    ("TensionPilesModel.create_pile(load_max_min)", lambda v: _tension().create_pile("P", 0, 0, 0, v)),
    ("TensionPilesModel.create_pile_type(type)", lambda v: _tension().create_pile_type(
        "T", pw.RoundPile(1), v, None, None)),
    ("model.generate_input_file(metadata)", lambda v: _bearing().generate_input_file(v)),
    ("model._generate_input(metadata)", lambda v: _bearing()._generate_input(v)),
    ("OutputFileParser(fod_file)", lambda v: pw.OutputFileParser(v)),
    ("OutputFileParser(getvalue)", lambda v: pw.OutputFileParser(type("R", (), {"getvalue": lambda self: v})())),
    ("OutputFileParser(report text)", lambda v: pw.OutputFileParser(io.StringIO(_REPORT.replace("x", str(v))))),
    ("_ParserV19._parse_tables(string)", lambda v: pw._ParserV19._parse_tables(v)),
    ("_ParserV19._parse_tables(as_pandas)", lambda v: pw._ParserV19._parse_tables("[A]", v)),
    ("tension parser results(raw)", lambda v: _tension_parser(v).results()),
    ("tension parser calculation_parameters(raw)", lambda v: _tension_parser(v).calculation_parameters),
    *((f"model.{attribute} replaced", lambda v, a=attribute: _replaced(a, v))
      for attribute in ("_materials", "_profiles", "_pile_types", "_piles", "_calculation_options",
                        "_construction_sequence", "_reduction_cone_resistance")),
    ("model._profiles replaced: _validate", lambda v: _replaced("_profiles", v, lambda m: m._validate())),
    ("model._materials replaced: defaults", lambda v: _replaced("_materials", v, lambda m: m._create_default_materials())),
    ("model._materials replaced: materials", lambda v: _replaced("_materials", v, lambda m: m.materials)),
    ("model._materials replaced: create_profile", lambda v: _replaced("_materials", v, lambda m: m.create_profile(
        "Q", [pw.ProfileLayer(0, "Sand, clean, loose")], 0, 0, [(0.5, 1.2)], -1, -10, 1, 0, -2, 0.1))),
    ("model._pile_types replaced: create_pile_type", lambda v: _replaced("_pile_types", v, lambda m: m.create_pile_type(
        "T2", pw.RoundPile(0.3), pw.PileType.BORED_DRILLING, pw.PileSlipLayer.NONE))),
    ("model._piles replaced: create_pile", lambda v: _replaced("_piles", v, lambda m: m.create_pile(
        "Pile 2", 1, 2, 0, 0, 100, 80))),
    ("tension model._piles replaced", lambda v: (lambda m: setattr(m, "_piles", v) or m._serialize())(_tension())),
    ("profile._layers replaced", lambda v: _replaced(
        "_excavation_level", 0, lambda m: setattr(m._profiles["P"], "_layers", v) or m._serialize())),
    ("pile type._config replaced", lambda v: _replaced(
        "_excavation_level", 0, lambda m: setattr(m._pile_types["T"], "_config", v) or m._serialize())),
    ("_Model._serialize on another object", lambda v: pw._Model._serialize(v)),
    ("_Model._serialize_piles on another object", lambda v: pw._Model._serialize_piles(v)),
    ("_Model._serialize_materials on an object holding the value",
     lambda v: pw._Model._serialize_materials(type("Foreign", (), {"_materials": v})())),
    ("model subclass _serialize returns the value", lambda v: _hooked(v)),
    ("metadata subclass _serialize returns the value", lambda v: _hooked(v, pw.Metadata)),
    ("PelwickAnalysis(input_file)", lambda v: pw.PelwickAnalysis(v)._write_job_content(io.StringIO())),
    ("PelwickAnalysis.get_output_file(extension)", lambda v: pw.PelwickAnalysis(None).get_output_file(v)),
]
