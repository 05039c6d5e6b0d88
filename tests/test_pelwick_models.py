"""The two pile-foundation models: default soils, the registrations and their rules, the CPT
import from parsed GEF data, the payload and the input file from the template service (against
the loopback platform)."""
import datetime
import gc
import io
import json
import math
import weakref

import pytest

import brivet.external.pelwick as pw
from brivet.core import Color, File
from brivet.errors import InternalError, ModelError
from brivet.external.pelwick import (BearingPilesModel, CalculationType, ConstructionSequence, Metadata, PileMaterial,
                                     PileSlipLayer, PileType, PileTypeClayLoamPeat, ProfileLayer, RoundPile,
                                     SectionPile, SoilType, TensionPilesModel, UserPile)
from brivet.geo import GEFData
from platform_server import Reply

PRELIMINARY = CalculationType.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL


def bearing_model(calculation_type=PRELIMINARY, **keywords):
    options = pw.BearingPilesCalculationOptions(calculation_type, True, cpt_test_level=-2)
    return BearingPilesModel(ConstructionSequence.CPT_EXCAVATION_INSTALL, options, 2, **keywords)


def tension_model(**keywords):
    options = pw.TensionPilesCalculationOptions(PRELIMINARY, False)
    return TensionPilesModel(ConstructionSequence.INSTALL_CPT_EXCAVATION, options, -1.5, **keywords)


def gef(**fields):
    data = {"name": "CPT-1", "elevation": [-1000, -2000], "qc": [1.5, 2.5], "ground_level_wrt_reference": 1200}
    data.update(fields)
    return GEFData({k: v for k, v in data.items() if v is not ...})


def add_profile(model, name="P", layers=()):
    if isinstance(model, BearingPilesModel):
        model.create_profile(name, list(layers), 0, 0, [(0.5, 1.2), (-1.0, 3.4)], -1, -10, 1, 0, -2, 0.1)
    else:
        model.create_profile(name, list(layers), 0, 0, [(0.5, 1.2), (-1.0, 3.4)], -1, -10, -3)


def complete(model):
    add_profile(model, "P", [ProfileLayer(0, "Sand, clean, loose")])
    if isinstance(model, BearingPilesModel):
        model.create_pile_type("T", RoundPile(0.3), PileType.BORED_DRILLING, PileSlipLayer.NONE)
        model.create_pile("Pile 1", 1, 2, 0, 0, 100, 80)
    else:
        model.create_pile_type("T", RoundPile(0.3), PileType.BORED_DRILLING, PileTypeClayLoamPeat.ACCORDING_TO_STANDARD,
                               PileMaterial.CONCRETE)
        model.create_pile("Pile 1", 1, 2, 0, (50, -20))
    return model


# --- default soils ---------------------------------------------------------------------------

@pytest.mark.parametrize("make, first, loose_b_sand, sand_cc", [
    (bearing_model, (SoilType.CLAY, 18.0, 18.0, 20.0, 8.0, 8.0, 1.0, 1.0, 0.001001, 10871211), (17.0, 19.0, 30.0),
     0.0048),
    (tension_model, (SoilType.CLAY, 17.0, 17.0, 20.0, 4.0, 4.0, 1.0, 1.0, 0.001001, 10871211), (16.0, 18.0, 27.0),
     0.0144),
])
def test_default_soils(make, first, loose_b_sand, sand_cc):
    model = make()
    rows = model._default_materials
    assert rows is not model._default_materials and len(rows) == 56
    names = [row[0] for row in rows]
    assert names == sorted(names) and names[-1] == "Undetermined" and len(set(names)) == 56
    assert max(map(len, names)) == 25
    assert all(len(row) == 11 and all(type(v) is float for v in row[2:10]) for row in rows)
    assert (*rows[0][1:10], rows[0][10].zeruzeve) == first
    assert list(model.materials) == names
    undetermined = model.materials["Undetermined"]
    assert (undetermined["soil_type"], undetermined["gam_dry"], undetermined["gam_wet"], undetermined["e0"],
            undetermined["color"]) == (2, 0.01, 0.02, 0.0, 16777215)
    loose = model.materials["BSand, clean, loose"]
    assert (loose["gam_dry"], loose["gam_wet"], loose["phi"]) == loose_b_sand
    assert model.materials["Sand, clean, loose"]["cc"] == sand_cc
    assert (loose["diameter_d50"], loose["min_void_ratio"], loose["max_void_ratio"], loose["max_cone_resist_type"],
            loose["max_cone_resist"], loose["use_tension"]) == (0.2, 0.4, 0.8, 0, 0.0, True)
    assert make(create_default_materials=False).materials == {}


def test_default_soils_of_both_models_share_names_types_and_colours():
    b, t = bearing_model()._default_materials, tension_model()._default_materials
    assert [(r[0], r[1], r[10].zeruzeve) for r in b] == [(r[0], r[1], r[10].zeruzeve) for r in t]
    assert sum(rb[2:10] != rt[2:10] for rb, rt in zip(b, t)) == 46
    assert "Undetermined" not in BearingPilesModel.__init__.__doc__
    assert "BGravel, ve sil, moderate" in BearingPilesModel.__init__.__doc__


# --- registrations ---------------------------------------------------------------------------

def test_material_rules():
    model = bearing_model()
    with pytest.raises(ModelError, match=r"^Material with name 'Sand, clean, loose' already exists$"):
        model.create_material("Sand, clean, loose", SoilType.SAND, 17, 19, 30)
    model.create_material("m" * 25, SoilType.SAND, 17, 19, 30)
    with pytest.raises(ModelError, match="^Name of material can be max. 25 characters long$"):
        model.create_material("m" * 26, SoilType.SAND, 17, 19, 30)
    material = model.materials["m" * 25]
    assert (material["gam_dry"], material["gam_wet"], material["phi"], material["diameter_d50"], material["color"]) == (
        17.0, 19.0, 30.0, 0.2, Color.white().zeruzeve)

    tension = tension_model(create_default_materials=False)
    tension.create_material("T", SoilType.PEAT, 10, 11, 12, 0.3, pw.MaxConeResistType.MANUAL, 5, False, 0.1, 0.9,
                            Color(1, 2, 3))
    data = tension.materials["T"]
    assert (data["diameter_d50"], data["max_cone_resist_type"], data["max_cone_resist"], data["use_tension"],
            data["min_void_ratio"], data["max_void_ratio"], data["color"]) == (0.3, 1, 5.0, False, 0.1, 0.9, 197121)


@pytest.mark.parametrize("register", [
    lambda m: m.create_material(None, SoilType.SAND, 1, 2, 3),
    lambda m: add_profile(m, None),
    lambda m: m.create_pile_type(None, RoundPile(0.3), PileType.BORED_DRILLING, PileSlipLayer.NONE),
    lambda m: m.create_pile(None, 0, 0, 0, 0, 0, 0),
    lambda m: m._create_pile_type(None, object()),
])
def test_a_name_of_none_is_refused(register):
    model = bearing_model()
    before = (model.materials, model.profiles, model.pile_types, model.piles)
    with pytest.raises(TypeError, match=r"^Argument 'name' has incorrect type \(expected str, got NoneType\)$"):
        register(model)
    assert (model.materials, model.profiles, model.pile_types, model.piles) == before


def test_profile_rules():
    model = bearing_model()
    layers = [ProfileLayer(0, "Sand, clean, loose"), ProfileLayer(-3, "Missing")]
    with pytest.raises(ModelError, match=r"^Material with name 'Missing' does not exist \(layer 2\)\.$"):
        add_profile(model, "P", layers)
    assert model.profiles == []
    add_profile(model, "P")
    with pytest.raises(ModelError, match="^Profile with name 'P' already exists$"):
        add_profile(model, "P")
    for i in range(349):
        add_profile(model, f"P{i}")
    for name in ("new", "P"):
        with pytest.raises(ModelError, match=r"^Maximum number of profiles is 350 \(currently: 350\)$"):
            add_profile(model, name)
    empty = tension_model(create_default_materials=False)
    with pytest.raises(ModelError, match="does not exist"):
        add_profile(empty, "P", [ProfileLayer(0, "Sand, clean, loose")])


def test_pile_rules():
    model = bearing_model()
    model.create_pile("p" * 10, 0, 0, 0, 0, 0, 0)
    with pytest.raises(ModelError, match="^Name of pile can be max. 10 characters long$"):
        model.create_pile("p" * 11, 0, 0, 0, 0, 0, 0)
    for i in range(199):
        model.create_pile(str(i), 0, 0, 0, 0, 0, 0)
    with pytest.raises(ModelError, match=r"^Maximum number of piles reached \(200\)$"):
        model.create_pile("new", 0, 0, 0, 0, 0, 0)
    with pytest.raises(ModelError, match="^Pile with name '0' already exists$"):
        model.create_pile("0", 0, 0, 0, 0, 0, 0)
    assert model.piles[-1] == {"name": "198", "x": 0.0, "y": 0.0, "pile_head_level": 0.0, "surcharge": 0.0,
                               "limit_state_str_geo": 0.0, "serviceability_limit_state": 0.0, "load_max_min": None}


def test_validation_order_and_shared_names():
    model = bearing_model(create_default_materials=False)
    messages = []
    for step in (lambda: add_profile(model, "X"), lambda: model.create_pile("X", 0, 0, 0, 0, 0, 0),
                 lambda: model.create_pile_type("X", RoundPile(1), PileType.BORED_DRILLING, PileSlipLayer.NONE)):
        with pytest.raises(ModelError) as error:
            model._validate()
        messages.append(str(error.value))
        step()
    model.create_material("X", SoilType.SAND, 1, 2, 3)
    assert model._validate() is None
    assert messages == ["Invalid model: create or import at least 1 profile.",
                        "Invalid model: create at least 1 pile type.", "Invalid model: create at least 1 pile type."]
    without_piles = bearing_model()
    add_profile(without_piles)
    without_piles.create_pile_type("T", RoundPile(1), PileType.BORED_DRILLING, PileSlipLayer.NONE)
    with pytest.raises(ModelError, match=r"^Invalid model: create at least 1 pile\.$"):
        without_piles._validate()


def test_bearing_pile_types():
    model = bearing_model()
    with pytest.raises(ModelError, match=r"^Shape 'UserPile' is not a valid option for Bearing Piles"):
        model.create_pile_type("U", UserPile(1, 1), PileType.STEEL, PileSlipLayer.NONE)
    model.create_pile_type("name of 11c", SectionPile(0.2, 0.2), PileType.STEEL, PileSlipLayer.NONE,
                           PileType.PREFAB_CONCRETE, factor_sand_gravel=1)
    model.create_pile_type("T2", RoundPile(0.3), PileType.BORED_DRILLING, PileSlipLayer.NONE)
    assert [t["name"] for t in model.pile_types] == ["name of 11c", "T2"]
    assert model.pile_types[0]["config"]["factor_sand_gravel"] == 1

    verification = bearing_model(CalculationType.COMPLETE_CALCULATION)
    verification.create_pile_type("T", RoundPile(0.3), PileType.BORED_DRILLING, PileSlipLayer.NONE)
    for name in ("T", "other"):
        with pytest.raises(ModelError, match=r"^Cannot create more than 1 pile type in combination with calculation "
                                             r"of type 'Verification'$"):
            verification.create_pile_type(name, RoundPile(0.3), PileType.BORED_DRILLING, PileSlipLayer.NONE)


def test_tension_pile_types_and_piles():
    model = tension_model()
    with pytest.raises(ModelError, match="^Shape 'SectionPile' is not a valid option for Tension Piles"):
        model.create_pile_type("S", SectionPile(1, 1), PileType.STEEL, PileTypeClayLoamPeat.ACCORDING_TO_STANDARD,
                               PileMaterial.STEEL)
    for name in ("A", "B"):
        model.create_pile_type(name, UserPile(1, 1), PileType.MV, PileTypeClayLoamPeat.USER_DEFINED, PileMaterial.STEEL,
                               None, 2)
    model.create_pile("P", 1, 2, 3)
    assert [t["name"] for t in model.pile_types] == ["A", "B"]
    assert model.piles == [{"name": "P", "x": 1.0, "y": 2.0, "pile_head_level": 3.0, "surcharge": 0.0,
                            "limit_state_str_geo": 0.0, "serviceability_limit_state": 0.0, "load_max_min": None}]


def test_typed_in_profiles():
    model = bearing_model()
    with pytest.raises(IndexError):
        model.create_profile("E", [], 0, 0, [], 0, 0, 0, 0, 0, 0)
    with pytest.raises(ModelError, match=r"\(5001\)$"):
        model.create_profile("E", [], 0, 0, [(0, 0)] * 5001, 0, 0, 0, 0, 0, 0)
    assert model.profiles == []
    model.create_profile("P", [], 1, 2, ((0.5, 1.2), (-1.0, 3.4)), 3, 4, 5, 6, 7, 8, cpt_rule=pw.CPTRule.CUR)
    [profile] = model.profiles
    assert profile["cpt"]["measurements"] == [[0.5, 1.2], [-1.0, 3.4]]
    assert (profile["cpt"]["ground_level"], profile["cpt"]["imported"], profile["cpt"]["rule"]) == (0.5, False, 1)
    assert [profile[k] for k in list(profile)[3:]] == [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 0.0]

    tension = tension_model()
    tension.create_profile("T", [], 0, 0, [[2, 1]], -1, -10, -3)
    [profile] = tension.profiles
    assert [profile[k] for k in list(profile)[6:]] == [-10.0, 1.0, 0.0, 0.0, 0.11, -3.0]


# --- CPT import ------------------------------------------------------------------------------

@pytest.mark.parametrize("fields, rows", [
    ({}, [[-1.0, 1.5], [-2.0, 2.5]]),
    ({"Rf": [0.02, None]}, [[-1.0, 1.5, 987000000.0, 2.0]]),
    ({"fs": [0.1, 0.2]}, [[-1.0, 1.5, 0.1], [-2.0, 2.5, 0.2]]),
    ({"fs": [], "Rf": [0.01, 0.03]}, [[-1.0, 1.5, 987000000.0, 1.0], [-2.0, 2.5, 987000000.0, 3.0]]),
    ({"qc": [None, 2.5]}, [[-2.0, 2.5]]),
    ({"elevation": [-1000, -2000, -3000, -4000, -5000], "qc": [1, 2, 3]}, [[-1.0, 1], [-2.0, 2], [-3.0, 3]]),
    ({"elevation": [], "qc": []}, []),
    ({"qc": [math.nan, 1]}, [[-1.0, math.nan], [-2.0, 1]]),
])
def test_cpt_rows(fields, rows):
    name, record = pw._Model._cpt_from_gef_data(gef(**fields))
    data = record.serialize()
    assert name == "CPT-1" and data["imported"] is True
    assert repr(data["measurements"]) == repr(rows)


@pytest.mark.parametrize("manual, from_file, level", [
    (None, 1200, 1.2),
    (2.5, 1200, 2.5),
    (0.0, 1200, 0.0),  # a manual level of 0 is a level like any other
    (0, None, 0.0),
    (None, True, 0.001),
])
def test_cpt_ground_level(manual, from_file, level):
    _, record = pw._Model._cpt_from_gef_data(gef(ground_level_wrt_reference=from_file), manual)
    assert record.serialize()["ground_level"] == level


@pytest.mark.parametrize("from_file", [None, "1200"])
def test_cpt_without_ground_level(from_file):
    with pytest.raises(ModelError, match="^Could not read ground level from cpt. Please provide a manual ground level.$"):
        pw._Model._cpt_from_gef_data(gef(ground_level_wrt_reference=from_file))
    with pytest.raises(AttributeError):
        pw._Model._cpt_from_gef_data(gef(ground_level_wrt_reference=...))


def test_cpt_header():
    full = gef(project_name="Dike", project_id="42", client="Water board", x_y_coordinates=(0.0, 0.0),
               excavation_depth=1.5, gef_version_number="1.1.0", gef_file_date="2021-06-30")
    data = pw._Model._cpt_from_gef_data(full, cpt_rule=pw.CPTRule.QC_ONLY, min_layer_thickness=1)[1].serialize()
    assert [data[k] for k in ("project_name", "project_id", "client_name", "x", "y", "excavation_depth",
                              "gef_version", "file_date", "rule", "min_layer_thickness")] == [
        "Dike", "42", "Water board", 0.0, 0.0, 1.5, "1.1.0", "2021-06-30", 3, 1.0]
    bare = pw._Model._cpt_from_gef_data(gef(project_id="", excavation_depth=0, x_y_coordinates=None,
                                            gef_file_date="30-06-2021"))[1].serialize()
    assert [bare[k] for k in ("project_name", "project_id", "client_name", "x", "excavation_depth", "gef_version",
                              "file_date")] == ["Unknown", "", "Unknown", 987000000.0, 0.0, "Unknown", "1900-01-01"]
    with pytest.raises(TypeError):
        pw._Model._cpt_from_gef_data(gef(gef_file_date=20210630))
    with pytest.raises(TypeError, match="project_name"):
        pw._Model._cpt_from_gef_data(gef(project_name=5))
    with pytest.raises(IndexError):
        pw._Model._cpt_from_gef_data(gef(fs=[0.1]))


@pytest.mark.parametrize("name, stored", [(None, "CPT-1"), ("", "CPT-1"), ("Mine", "Mine")])
def test_imported_profile_names(name, stored):
    model = tension_model()
    model.import_profile(gef(), [ProfileLayer(0, "Undetermined")], 1, 2, -1, -10, -3, name, 0)
    [profile] = model.profiles
    assert (profile["name"], profile["cpt"]["ground_level"], profile["top_tension_zone"]) == (stored, 0.0, -3.0)
    bearing = bearing_model()
    bearing.import_profile(gef(), [], 1, 2, -1, -10, 1, 0, -2, 0.1, name)
    assert bearing.profiles[0]["name"] == stored and bearing.profiles[0]["cpt"]["ground_level"] == 1.2


# --- payload ---------------------------------------------------------------------------------

BASE_KEYS = ["construction_sequence", "calculation_options", "excavation_level", "cone_resistance_reduction_type",
             "reduction_cone_resistance", "soil_names", "soils", "profiles", "pile_types", "piles"]


@pytest.mark.parametrize("make, model_type", [(bearing_model, 0), (tension_model, 1)])
def test_payload_keys(make, model_type):
    model = complete(make())
    data = model._serialize()
    assert list(data) == ["model_type"] + BASE_KEYS and data["model_type"] == model_type
    assert data == model._serialize() and data["soils"] is not model._serialize()["soils"]
    assert list(model._generate_input()) == ["model_type"] + BASE_KEYS + ["metadata"]
    assert model._generate_input(0)["metadata"] == Metadata()._serialize()
    assert model.materials == model.materials and model.materials is not model.materials


@pytest.mark.parametrize("reduction, kind, written", [
    (None, 0, 0), (2.5, 1, 2.5), (3, 1, 3), (True, 1, True), ("x", 2, "x")])
def test_cone_resistance_reduction(reduction, kind, written):
    options = pw.BearingPilesCalculationOptions(PRELIMINARY, True)
    data = BearingPilesModel(ConstructionSequence.CPT_EXCAVATION_INSTALL, options, 0, reduction)._serialize()
    assert (data["cone_resistance_reduction_type"], data["reduction_cone_resistance"]) == (kind, written)
    assert type(data["reduction_cone_resistance"]) is type(written)


def test_soil_names_are_sorted_and_soils_in_creation_order():
    model = bearing_model(create_default_materials=False)
    assert (model._serialize()["soil_names"], model._serialize()["soils"]) == ([], {})
    for name in ("Sand", "clay", "Clay", "BClay"):
        model.create_material(name, SoilType.SAND, 1, 2, 3)
    data = model._serialize()
    assert data["soil_names"] == ["BClay", "Clay", "Sand", "clay"]
    assert list(data["soils"]) == ["Sand", "clay", "Clay", "BClay"]


# --- the input file from the template service ---------------------------------------------

def service(platform, reply=None):
    """Routes of the storage and the template service; returns the upload and service requests."""
    platform.route("POST", "/storage/temporary_file/", [
        Reply(json={"temporary_upload_url": platform.url + "/bucket/in",
                    "temporary_upload_kwargs": {"data": {"key": "in"}}, "temporary_download_url": platform.url + "/files/in"}),
        Reply(json={"temporary_upload_url": platform.url + "/bucket/out",
                    "temporary_upload_kwargs": {"data": {"key": "out"}},
                    "temporary_download_url": platform.url + "/files/out"})])
    platform.route("POST", "/bucket/in", status=204)
    platform.route("POST", "/addons/fillpelwicktemplate/v2/jobs/", json=reply or {"status": "done"})
    platform.route("GET", "/files/out", body=b"FOI file\r\n")


def test_generate_input_file(job_context, platform):
    service(platform)
    model = complete(bearing_model())
    model.create_material("Zand é ☃", SoilType.SAND, 17, 19, 30)
    result = model.generate_input_file(Metadata(title_1="Dike"))
    assert isinstance(result, io.BytesIO) and result.getvalue() == b"FOI file\r\n"

    paths = [(r.method, r.path) for r in platform.requests]
    assert paths == [("POST", "/storage/temporary_file/"), ("POST", "/bucket/in"), ("POST", "/storage/temporary_file/"),
                     ("POST", "/addons/fillpelwicktemplate/v2/jobs/"), ("GET", "/files/out")]
    upload = [part for part in platform.requests[1].form().values() if part.filename is not None][0].data
    text = upload.decode("ascii")
    assert "\\u00e9 \\u2603" in text and ", " in text and "\n" not in text
    payload = json.loads(text)
    assert list(payload)[0] == "model_type" and list(payload)[-1] == "metadata"
    assert payload["metadata"]["title_1"] == "Dike" and payload["excavation_level"] == 2.0
    assert text.startswith('{"model_type": 0, "construction_sequence": 1, "calculation_options": {')
    assert platform.requests[3].json() == {"input_url": platform.url + "/files/in",
                                           "upload_url": platform.url + "/bucket/out", "upload_data": {"key": "out"}}


def test_generate_input_file_as_file_and_non_finite_numbers(job_context, platform):
    service(platform)
    model = complete(tension_model())
    model.create_material("Odd", SoilType.SAND, math.inf, -math.inf, math.nan)
    file = model.generate_input_file(as_file=True)
    assert isinstance(file, File) and file.getvalue_binary() == b"FOI file\r\n"
    upload = [part for part in platform.requests[1].form().values() if part.filename is not None][0].data
    assert b'"gam_dry": Infinity, "gam_wet": -Infinity' in upload and b'"phi": NaN' in upload


def test_generate_input_file_failures(job_context, platform):
    with pytest.raises(ModelError):
        bearing_model().generate_input_file()
    assert platform.requests == []

    service(platform, {"error": {"type": "Whatever", "message": "template failed"}})
    with pytest.raises(Exception) as error:
        complete(bearing_model()).generate_input_file()
    assert type(error.value) is Exception
    assert str(error.value) == "Input file could not be generated, please check your model"
    assert isinstance(error.value.__cause__, InternalError)

    platform.clear()
    platform.route("POST", "/storage/temporary_file/", status=500)
    with pytest.raises(Exception) as error:
        complete(bearing_model()).generate_input_file()
    assert "could not be generated" not in str(error.value)


def test_a_cycle_through_a_model_is_collected():
    model = bearing_model()
    layers = [ProfileLayer(0, "Undetermined")]
    add_profile(model, "P", layers)
    model._profiles["P"]._layers.append(model)  # the profile shares the app's list
    reference = weakref.ref(model)
    del model, layers
    gc.collect()
    assert reference() is None


# --- state and names replaced by app code ---------------------------------------------------

class LyingItems(dict):
    def items(self):
        return [1.0, 2.0]


class ReversedItems(dict):
    def items(self):
        return list(reversed(list(super().items())))


SERIALIZERS = {"_materials": "_serialize_materials", "_profiles": "_serialize_profiles",
               "_pile_types": "_serialize_pile_types", "_piles": "_serialize_piles"}


@pytest.mark.parametrize("attribute", list(SERIALIZERS))
def test_collections_are_read_through_their_items(attribute):
    model = complete(bearing_model())
    kept = getattr(model, attribute)
    setattr(model, attribute, LyingItems(kept))
    for call in (model._serialize, getattr(model, SERIALIZERS[attribute]),
                 lambda: getattr(pw._Model, SERIALIZERS[attribute])(type("Foreign", (), {attribute: LyingItems()})())):
        with pytest.raises(TypeError, match="^cannot unpack non-iterable float object$"):
            call()
    setattr(model, attribute, {"a": kept[next(iter(kept))], "b": None} if attribute != "_materials" else [("a", 1)])
    with pytest.raises(AttributeError):
        getattr(model, SERIALIZERS[attribute])()  # [("a", 1)] has no items(), None no serialize()

    twice = dict(kept, Second=kept[next(iter(kept))])
    setattr(model, attribute, ReversedItems(twice))
    written = getattr(model, SERIALIZERS[attribute])()
    names = list(written) if attribute == "_materials" else [entry["name"] for entry in written]
    assert names == list(reversed(list(twice)))


@pytest.mark.parametrize("replacement, error, message", [
    (None, TypeError, "'NoneType' object is not callable"),
    (7, TypeError, "'int' object is not callable"),
    (lambda message: None, TypeError, "exceptions must derive from BaseException"),
    (KeyError, KeyError, "Invalid model: create or import at least 1 profile."),
])
def test_errors_raise_the_class_the_module_binds_when_called(monkeypatch, replacement, error, message):
    monkeypatch.setattr(pw, "ModelError", replacement)
    model = bearing_model()
    for call in (model._validate, model.generate_input_file, model._create_default_materials,
                 lambda: model.create_material("x" * 26, SoilType.SAND, 1, 2, 3)):
        with pytest.raises(error) as caught:
            call()
        if call in (model._validate, model.generate_input_file):
            assert message in str(caught.value)
    monkeypatch.setattr(pw, "ParsingError", replacement)
    with pytest.raises(error):
        pw.OutputFileParser(io.StringIO("no report"))


class ChangingLayer(ProfileLayer):
    """A layer whose reads by the model (its material, its payload) first run `change` (once)."""

    change = None

    def _changed(self):
        change, self.change = self.change, None
        if change:
            change()

    @property
    def _material(self):
        self._changed()
        return self.__dict__["_material"]

    @_material.setter
    def _material(self, value):
        self.__dict__["_material"] = value

    def _serialize(self):
        self._changed()
        return super()._serialize()


def test_layers_and_collections_changed_while_read():
    # Read as for loops read them: a list at each step as it is, a dictionary's items until it changes size.
    model = bearing_model()
    layers = [ChangingLayer(0, "Sand, clean, loose"), ChangingLayer(-1, "no such soil")]
    layers[0].change = layers.clear
    # the second layer is gone before its material is checked
    model.create_profile("P", layers, 0, 0, [(0.5, 1.2)], -1, -10, 1, 0, -2, 0.1)
    assert model._profiles["P"].layers == []

    model = complete(bearing_model())
    layers = model._profiles["P"]._layers
    layers.append(ChangingLayer(-5, "Sand, clean, loose"))
    layers[-1].change = lambda: layers.append(ProfileLayer(-6, "Peat, not preloaded, weak"))
    written = model._serialize_profiles()[0]["layers"]
    assert [layer["top_level"] for layer in written] == [0, -5, -6]

    model = complete(bearing_model())
    layer = ChangingLayer(-5, "Sand, clean, loose")
    model._profiles["Q"] = type(model._profiles["P"])(model._profiles["P"]._cpt, [layer], 0, 0, -1)
    layer.change = lambda: model._profiles.pop("P")
    with pytest.raises(RuntimeError, match="dictionary changed size during iteration"):
        model._serialize()
