"""The value records of a pile-foundation model: metadata, calculation options, materials, CPT
records, layers and profiles, pile shapes, pile-type configurations, pile types and piles."""
import datetime
import math

import pytest

import brivet.external.pelwick as pw
from brivet.core import Color
from brivet.errors import ModelError
from brivet.external.pelwick import (CalculationType, CPTRule, DrivenBasePile, HollowOpenPile, HollowPile, HShapedPile,
                                     LostTipPile, MaxConeResistType, Metadata, PileLoadSettlementCurve, PileMaterial,
                                     PileSlipLayer, PileType, PileTypeClayLoamPeat, ProfileLayer, RectEnlPile, RectPile,
                                     RoundEnlPile, RoundPile, SectionPile, SoilType, TaperPile, UserPile)

BearingOptions = pw.BearingPilesCalculationOptions
TensionOptions = pw.TensionPilesCalculationOptions
USER_TYPES = "(<PileType.USER_DEFINED_VIBRATING: 25>, <PileType.USER_DEFINED_LOW_VIBRATING: 26>, <PileType.USER_DEFINED: 27>)"
VIBRATING = "(<PileType.USER_DEFINED_VIBRATING: 25>, <PileType.USER_DEFINED_LOW_VIBRATING: 26>)"


# --- metadata ---------------------------------------------------------------------------------

def test_metadata_defaults_serialise_in_order():
    assert list(Metadata()._serialize().items()) == [
        ("date", "01/01/1900"), ("time", "00:00:00"), ("file_name", "-"), ("company", "-"), ("title_1", "-"),
        ("title_2", "-"), ("project_id", ""), ("geotechnical_consultant", ""), ("design_engineer", ""),
        ("principal", ""), ("location", "")]


def test_metadata_flags_read_the_clock_once():
    before = datetime.datetime.now()
    data = Metadata(current_date=True, current_time=True)._serialize()
    after = datetime.datetime.now()
    stamp = datetime.datetime.strptime(data["date"] + " " + data["time"], "%d/%m/%Y %H:%M:%S")
    assert before.replace(microsecond=0) <= stamp <= after
    assert Metadata(current_date=True)._serialize()["time"] == "00:00:00"


@pytest.mark.parametrize("arguments, message", [
    ({"title_1": "t" * 51}, "Maximum amount of characters for title is 50 (51)."),
    ({"title_2": "é" * 51}, "Maximum amount of characters for title is 50 (51)."),
    ({"project_id": "p" * 21}, "Maximum amount of characters for project_id is 20 (21)."),
])
def test_metadata_length_limits(arguments, message):
    with pytest.raises(ModelError) as error:
        Metadata(**arguments)
    assert str(error.value) == message
    Metadata(title_1="é" * 50, title_2="t" * 50, project_id="p" * 20, location="l" * 500)


def test_metadata_text_checks():
    assert Metadata(company=None)._serialize()["company"] is None
    with pytest.raises(TypeError, match="has no len"):
        Metadata(title_1=None)
    with pytest.raises(TypeError, match="Argument 'file_name' has incorrect type"):
        Metadata(file_name=5)


# --- calculation options --------------------------------------------------------------------

def test_bearing_options_serialise_thirty_keys():
    options = BearingOptions(CalculationType.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, True, 1, 2, 3, 4)
    data = options._serialize()
    assert list(data)[:9] == ["main_calculation_type", "calculation_type", "rigid", "unit_weight_water", "surcharge",
                              "max_allowed_settlement_str_geo", "max_allowed_relative_rotation_str_geo",
                              "max_allowed_settlement_sls", "max_allowed_relative_rotation_sls"]
    assert len(data) == 30 and list(data)[-3:] == ["trajectory_begin_end_interval", "net_bearing_capacity",
                                                   "cpt_test_level"]
    assert [data[k] for k in list(data)[:9]] == [0, 3, True, 9.81, 0.0, 1, 3, 2, 4]
    assert (data["net_bearing_capacity"], data["cpt_test_level"], data["use_pile_group"]) == (0, None, True)


def test_tension_options_convert_and_restrict_the_calculation_type():
    options = TensionOptions(CalculationType.INDICATION_BEARING_CAPACITY, False, 10, trajectory_begin_end_interval=[0, -5, 1])
    data = options._serialize()
    assert (data["unit_weight_water"], data["surcharge"], data["max_allowed_settlement_sls"]) == (10.0, 0.0, 150)
    assert data["trajectory_begin_end_interval"] == [0, -5, 1]
    assert options._main_calculation_type is pw._MainCalculationType.PRELIMINARY_DESIGN
    with pytest.raises(ModelError) as error:
        TensionOptions(CalculationType.DESIGN_CALCULATION, True)
    assert str(error.value) == (
        "Calculation type for Tension Piles (EC7-NL) model must be one of (<CalculationType.INDICATION_BEARING_CAPACITY: "
        "2>, <CalculationType.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL: 3>, "
        "<CalculationType.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY: 4>) (current: CalculationType.DESIGN_CALCULATION)")
    with pytest.raises(TypeError):
        TensionOptions(CalculationType.DESIGN_CALCULATION, True, None)


@pytest.mark.parametrize("calculation_type, arguments, message", [
    ("DESIGN_CALCULATION", {}, "'trajectory_begin_end_interval' must be set for calculation type "
                                "CalculationType.DESIGN_CALCULATION"),
    ("DESIGN_CALCULATION", {"trajectory_begin_end_interval": (0, -75, 0.5)},
     "'cpt_test_level' must be set for calculation type CalculationType.DESIGN_CALCULATION"),
    ("COMPLETE_CALCULATION", {}, "'cpt_test_level' must be set for calculation type "
                                  "CalculationType.COMPLETE_CALCULATION"),
    ("PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY", {"trajectory_begin_end_interval": (0, 1, 1)},
     "'net_bearing_capacity' must be set for calculation type "
     "CalculationType.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY"),
    ("INDICATION_BEARING_CAPACITY", {"trajectory_begin_end_interval": (0, -75.5, 0.5)},
     "The number of iterations to be performed with the given trajectory is too large (max. 151). "
     "Please increase the interval"),
    # The interval counts by its size: a negative one is no way around the limit ...
    ("INDICATION_BEARING_CAPACITY", {"trajectory_begin_end_interval": (0, -75.5, -0.5)},
     "The number of iterations to be performed with the given trajectory is too large (max. 151). "
     "Please increase the interval"),
    # ... and one of 0 has no steps to count.
    ("INDICATION_BEARING_CAPACITY", {"trajectory_begin_end_interval": (0, 10, 0)},
     "The interval of 'trajectory_begin_end_interval' must not be 0"),
])
def test_options_checks(calculation_type, arguments, message):
    with pytest.raises(ModelError) as error:
        BearingOptions(getattr(CalculationType, calculation_type), True, **arguments)
    assert str(error.value) == message


def test_options_accepted_trajectories_and_main_type():
    for trajectory in [(0, -75, 0.5), (-75, 0, 0.5), (0, -75, -0.5), (0, 1, math.nan)]:
        BearingOptions(CalculationType.INDICATION_BEARING_CAPACITY, True, trajectory_begin_end_interval=trajectory)
    options = BearingOptions(CalculationType.COMPLETE_CALCULATION, True, cpt_test_level=-1)
    assert options._main_calculation_type is pw._MainCalculationType.VERIFICATION
    assert options._serialize()["main_calculation_type"] == 1
    with pytest.raises(ValueError, match="not enough values to unpack"):
        BearingOptions(CalculationType.INDICATION_BEARING_CAPACITY, True, trajectory_begin_end_interval=(0, 1))


# --- materials, CPT records, layers, profiles -------------------------------------------------

def test_material_serialises_with_defaults():
    material = pw._Material(SoilType.SAND, 18, 20)
    assert list(material.serialize().items()) == [
        ("color", Color.white().zeruzeve), ("soil_type", 1), ("gam_dry", 18.0), ("gam_wet", 20.0), ("e0", 0.001001),
        ("diameter_d50", 0.2), ("min_void_ratio", 0.4), ("max_void_ratio", 0.8), ("cohesion", 0.0), ("phi", 20.0),
        ("cu", 0.0), ("max_cone_resist_type", 0), ("max_cone_resist", 0.0), ("use_tension", True), ("ca", 1.0),
        ("cc", 1.0)]
    color = Color(1, 2, 3)
    assert pw._Material(SoilType.CLAY, 1, 2, color).color is color
    with pytest.raises(TypeError):
        pw._Material(SoilType.CLAY, 1, 2, None, 0.5)
    with pytest.raises(TypeError):
        pw._Material(SoilType.CLAY, "1", 2)


def test_cpt_record():
    rows = [[0.5, 1.0], [-1.0, 2.0]]
    cpt = pw._CPT(rows, 2, imported=False)
    data = cpt.serialize()
    assert list(data.items()) == [
        ("measurements", rows), ("ground_level", 2.0), ("rule", 0), ("min_layer_thickness", 0.1), ("imported", False),
        ("project_name", "Unknown"), ("project_id", ""), ("client_name", "Unknown"), ("file_date", "1900-01-01"),
        ("gef_version", "Unknown"), ("x", 987000000.0), ("y", 987000000.0), ("excavation_depth", 0.0)]
    assert data["measurements"] is rows
    dated = pw._CPT([], 0, CPTRule.NEN_STRESS, imported=True, project_name=None,
                    file_date=datetime.datetime(2021, 3, 4, 15, 30)).serialize()
    assert (dated["file_date"], dated["rule"], dated["project_name"]) == ("2021-03-04", 0, None)
    pw._CPT([[0, 0]] * 5000, 0, imported=True)
    with pytest.raises(ModelError, match=r"^Maximum number of rows in measurement data is 5000 \(5001\)$"):
        pw._CPT([[0, 0]] * 5001, 0, imported=True)
    with pytest.raises(TypeError, match="project_name"):
        pw._CPT([], 0, imported=True, project_name=1)
    with pytest.raises(TypeError):
        pw._CPT([], 0)


def test_layers_and_profiles():
    layer = ProfileLayer(-2.5, "Sand")
    assert list(layer._serialize().items()) == [("top_level", -2.5), ("material", "Sand"),
                                                ("ad_pore_pressure_at_top", 0.0), ("ad_pore_pressure_at_bottom", 0.0),
                                                ("ocr", 1.0)]
    assert layer.material == "Sand"
    with pytest.raises(TypeError, match="material"):
        ProfileLayer(0, 5)

    cpt = pw._CPT([], 0, imported=False)
    layers = [ProfileLayer(0, "A"), ProfileLayer(-5, "B")]
    profile = pw._Profile(cpt, layers, 1, 2, 3, pile_tip_level=0)
    assert profile.layers is layers
    data = profile.serialize("P")
    assert list(data)[:6] == ["name", "cpt", "layers", "x", "y", "phreatic_level"]
    assert [data[k] for k in list(data)[6:]] == [0, 1.0, 0.0, 0.0, 0.11, 0.0]
    assert [layer["top_level"] for layer in data["layers"]] == [0.0, -5.0]
    pw._Profile(cpt, [layer] * 100, 0, 0, 0)
    with pytest.raises(ModelError, match=r"^Maximum number of layers in profile is 100 \(101\)$"):
        pw._Profile(cpt, [layer] * 101, 0, 0, 0)
    with pytest.raises(TypeError):
        pw._Profile(cpt, layers, 0, 0, 0, 0)


# --- pile shapes ------------------------------------------------------------------------------

@pytest.mark.parametrize("shape, num, name, data", [
    (RectPile(0.4, 0.45), 1, "Rectangular pile", [(0.4, "Width [m)"), (0.45, "Length [m)")]),
    (SectionPile(0.4, 0.45), 8, "Section", [(0.4, "Width [m)"), (0.45, "Length [m)")]),
    (RectEnlPile(1, 1, 0.5, 0.4, 0.4), 3, "Rectangular pile with enlarged base",
     [(1.0, "Base width [m)"), (1.0, "Base length [m)"), (0.5, "Base height [m)"), (0.4, "Shaft width [m)"),
      (0.4, "Shaft length [m)")]),
    (UserPile(1.2, 0.1), 11, "User defined", [(1.2, "Circumference of pile [m)"), (0.1, "Pile area [m)")]),
    (RoundPile(1), 0, "Round pile", [(1.0, "Diameter [m)")]),
    (TaperPile(0.2, 0.01), 4, "Round tapered pile", [(0.2, "Diameter [m)"), (0.01, "Increase in diameter [m/m)")]),
    (HollowPile(0.5, 20), 5, "Round hollow pile with closed base",
     [(0.5, "External diameter [m)"), (0.5 - 2 * 20.0 / 1000, "Internal diameter [m)")]),
    (HollowOpenPile(0.5, -10), 9, "Round open-ended hollow pile",
     [(0.5, "External diameter [m)"), (0.52, "Internal diameter [m)")]),
    (LostTipPile(0.5, 0.4), 6, "Round pile with lost tip", [(0.5, "Base diameter [m)"), (0.4, "Pile diameter [m)")]),
    (RoundEnlPile(0.6, 0.4, 0.2), 2, "Round pile with enlarged base",
     [(0.6, "Base diameter [m)"), (0.4, "Pile diameter [m)"), (0.2, "Base height [m)")]),
    (DrivenBasePile(0.6, 0.4, 0.2), 7, "Round pile with in situ formed base",
     [(0.6, "Base diameter [m)"), (0.4, "Pile diameter [m)"), (0.2, "Base height [m)")]),
    (HShapedPile(0.3, 0.3, 10, 15), 10, "H-shaped profile",
     [(0.3, "Height H-shape [m)"), (0.3, "Width H-shape [m)"), (0.01, "Thickness web [m)"),
      (0.015, "Thickness flange [m)")]),
])
def test_shapes_serialise(shape, num, name, data):
    assert shape._serialize() == {"num": num, "name": name, "data": data}
    assert list(shape._serialize()) == ["num", "name", "data"]


@pytest.mark.parametrize("make, message", [
    (lambda: RectEnlPile(1, 1, 0.5, 1, 2), "'shaft_width' must be smaller than 'base_width' (currently 1.0 >= 1.0)"),
    (lambda: RectEnlPile(1, 1, 0.5, 0.5, 1), "'shaft_length' must be smaller than 'base_length' (currently 1.0 >= 1.0)"),
    (lambda: LostTipPile(0.4, 0.4), "'pile_diameter' must be smaller than 'base_diameter' (currently 0.4 >= 0.4)"),
    (lambda: RoundEnlPile(0.4, 0.5, 0.3), "'pile_diameter' must be smaller than 'base_diameter' (currently 0.5 >= 0.4)"),
    (lambda: HollowPile(0.5, 250), "'wall_thickness' must be smaller than half of 'external_diameter' "
                                   "(currently 0.25 >= 0.25)"),
    (lambda: HShapedPile(0.3, 0.3, 300, 10), "'thickness_web' must be smaller than 'width' (currently 0.3 >= 0.3)"),
    (lambda: HShapedPile(0.3, 0.3, 10, 150), "'thickness_flange' must be smaller than half of 'height' "
                                             "(currently 0.15 >= 0.15)"),
    (lambda: HShapedPile(1e16, 1e16, 1e20, 1), "'thickness_web' must be smaller than 'width' (currently 1e+17 >= 1e+16)"),
])
def test_shape_checks(make, message):
    with pytest.raises(ModelError) as error:
        make()
    assert str(error.value) == message


def test_shape_values_and_classes():
    hollow = HollowPile(0.5, 20)
    assert hollow.wall_thickness == 20.0 and isinstance(hollow.wall_thickness, float)
    hollow.wall_thickness = 40
    assert hollow.internal_diameter == 0.5 - 2 * 40 / 1000
    assert RoundPile(1).diameter == 1.0
    LostTipPile(math.nan, 1)  # a NaN fails no comparison
    with pytest.raises(TypeError):
        RoundPile("1")
    with pytest.raises(TypeError):
        pw._PileShape()
    assert issubclass(DrivenBasePile, LostTipPile) and issubclass(SectionPile, RectPile)


# --- pile-type configurations, pile types, piles ---------------------------------------------

def bearing(pile_type=PileType.PREFAB_CONCRETE, slip_layer=PileSlipLayer.NONE, **settings):
    return pw._BearingPileTypeConfig(pile_type, slip_layer, **settings)


@pytest.mark.parametrize("settings, message", [
    ({"type_sand_gravel": PileType.USER_DEFINED_LOW_VIBRATING},
     "'factor_sand_gravel' must be set if 'type_sand_gravel' is one of " + USER_TYPES),
    ({"type_sand_gravel": PileType.USER_DEFINED, "factor_sand_gravel": 9.5, "factor_clay_loam_peat": -1,
      "type_clay_loam_peat": PileTypeClayLoamPeat.USER_DEFINED},
     "'factor_sand_gravel' must be between 0 and 9 (currently 9.5)"),
    ({"type_sand_gravel": PileType.USER_DEFINED, "factor_sand_gravel": math.nan},
     "'factor_sand_gravel' must be between 0 and 9 (currently nan)"),
    ({"type_clay_loam_peat": PileTypeClayLoamPeat.USER_DEFINED, "material": PileMaterial.USER_DEFINED},
     "'factor_clay_loam_peat' must be set if 'type_clay_loam_peat' is PileTypeClayLoamPeat.USER_DEFINED"),
    ({"type_clay_loam_peat": PileTypeClayLoamPeat.USER_DEFINED, "factor_clay_loam_peat": 10},
     "'factor_clay_loam_peat' must be between 0 and 9 (currently 10)"),
    ({"material": PileMaterial.USER_DEFINED},
     "'unit_weight_material/e_modulus_material' must be set if 'material' is PileMaterial.USER_DEFINED"),
    ({"type_sand_gravel": PileType.USER_DEFINED_VIBRATING, "factor_sand_gravel": 1},
     "'PileType.USER_DEFINED_VIBRATING' is not a valid 'type_sand_gravel' option for Bearing Piles (EC7-NL) model"),
    ({"type_p": PileType.USER_DEFINED_LOW_VIBRATING, "factor_pile_class": 1},
     "'PileType.USER_DEFINED_LOW_VIBRATING' is not a valid 'type_p' option for Bearing Piles (EC7-NL) model"),
    ({"pile_type": PileType.USER_DEFINED_LOW_VIBRATING},
     "'type_sand_gravel' must be set if 'pile_type' is one of " + VIBRATING),
    ({"pile_type": PileType.USER_DEFINED_VIBRATING, "type_sand_gravel": PileType.STEEL,
      "type_clay_loam_peat": PileTypeClayLoamPeat.ACCORDING_TO_STANDARD, "material": PileMaterial.STEEL,
      "type_p": PileType.STEEL},
     "'load_settlement_curve' must be set if 'pile_type' is one of " + VIBRATING),
    ({"type_p": PileType.USER_DEFINED}, "'factor_pile_class' must be set if 'type_p' is PileType.USER_DEFINED"),
    ({"type_p": PileType.USER_DEFINED, "factor_pile_class": 9.01},
     "'factor_pile_class' must be between 0 and 9 (currently 9.01)"),
    ({"slip_layer": PileSlipLayer.USER_DEFINED},
     "'slip_layer_adhesion' must be set if 'slip_layer' is PileSlipLayer.USER_DEFINED"),
    ({"overrule_tip_section_factor": 10.5}, "'overrule_tip_section_factor' must be between 0 and 10 (currently 10.5)"),
    ({"overrule_tip_shape_factor": -0.1}, "'overrule_tip_shape_factor' must be between 0 and 10 (currently -0.1)"),
])
def test_bearing_configuration_checks(settings, message):
    with pytest.raises(ModelError) as error:
        bearing(**settings)
    assert str(error.value) == message


def test_bearing_configuration_serialises():
    config = bearing(PileType.PREFAB_CONCRETE, PileSlipLayer.BITUMEN, type_sand_gravel=PileType.PREFAB_CONCRETE,
                     factor_sand_gravel=42, type_clay_loam_peat=PileTypeClayLoamPeat.ACCORDING_TO_STANDARD,
                     material=PileMaterial.WOOD, load_settlement_curve=PileLoadSettlementCurve.ONE,
                     overrule_tip_section_factor=10, overrule_tip_shape_factor=0, slip_layer_adhesion=3)
    data = config.serialize()
    assert list(data.items()) == [
        ("pile_type", (0, "Prefabricated concrete pile")), ("slip_layer", (3, "Bitumen")), ("slip_layer_adhesion", 3),
        ("type_p", None), ("factor_pile_class", None), ("load_settlement_curve", 0), ("use_pre_2016", False),
        ("as_prefab", False), ("qciii_reduction", None), ("overrule_tip_section_factor", 10),
        ("overrule_tip_shape_factor", 0), ("type_sand_gravel", (0, "Prefabricated concrete pile")),
        ("factor_sand_gravel", 42),
        ("type_clay_loam_peat", (0, "alpha_s clay/loam/peat according to table 7.f, art. 7.6.2.3 NEN 9997-1:2016 (i)")),
        ("factor_clay_loam_peat", None), ("material", (2, "Timber")), ("material_property", None)]


def test_configurations_validate_the_shape():
    assert bearing(PileType.STEEL).validate(SectionPile) is None
    with pytest.raises(ModelError) as error:
        bearing(PileType.MV).validate(SectionPile)
    assert str(error.value) == ("'pile_type' for Bearing Piles (EC7-NL) model must be one of [<PileType.STEEL: 10>, "
                                "<PileType.USER_DEFINED_VIBRATING: 25>, <PileType.USER_DEFINED_LOW_VIBRATING: 26>] "
                                "(currently: PileType.MV)")
    with pytest.raises(ModelError, match=r"^Shape 'UserPile' is not a valid option for Bearing Piles \(EC7-NL\) model$"):
        bearing(PileType.STEEL).validate(UserPile)
    with pytest.raises(KeyError):
        bearing().validate(object)

    tension = pw._TensionPileTypeConfig(PileType.MV, PileTypeClayLoamPeat.USER_DEFINED, PileMaterial.CONCRETE, None, 3)
    tension.validate(UserPile)
    assert tension.serialize()["type_clay_loam_peat"] == (1, "User defined")
    assert list(tension.serialize()) == ["type_sand_gravel", "factor_sand_gravel", "type_clay_loam_peat",
                                         "factor_clay_loam_peat", "material", "material_property"]
    with pytest.raises(ModelError, match=r"^Shape 'SectionPile' is not a valid option for Tension Piles"):
        tension.validate(SectionPile)
    none_type = pw._TensionPileTypeConfig(None, None, None)
    with pytest.raises(ModelError, match=r"model must be one of \[.*\] \(currently: None\)$"):
        none_type.validate(RoundPile)
    assert none_type.serialize() == dict.fromkeys(none_type.serialize())
    with pytest.raises(TypeError):
        pw._PileTypeConfig()


def test_pile_types_and_piles():
    shape = RoundPile(0.3)
    config = bearing(PileType.BORED_DRILLING)
    pile_type = pw._PileType(shape, config)
    data = pile_type.serialize("T")
    assert list(data) == ["name", "shape", "config"] and data["shape"] == shape._serialize()
    with pytest.raises(ModelError):
        pw._PileType(shape, bearing(PileType.STEEL))
    with pytest.raises(TypeError, match="name"):
        pile_type.serialize(1)

    assert list(pw._Pile(1, 2).serialize("P1").items()) == [
        ("name", "P1"), ("x", 1.0), ("y", 2.0), ("pile_head_level", 0.0), ("surcharge", 0.0),
        ("limit_state_str_geo", 0.0), ("serviceability_limit_state", 0.0), ("load_max_min", None)]
    loads = [50, -20]
    assert pw._Pile(0, 0, load_max_min=loads).serialize(None)["load_max_min"] is loads
    with pytest.raises(TypeError):
        pw._Pile(0, 0, 0)
