"""The settlement module's load, model base, soils, drains, loads, metadata,
the 1D model and the request for the input file."""
import base64
import datetime as real_datetime
import gc
import inspect
import io
import re
import weakref

import pytest

from brivet.core import Color, File
from brivet.errors import InternalError, ModelError
import brivet.external.sorvane as sorvane
from brivet.external.sorvane import (CalculationModel, ConsolidationModel, DrainageSimpleMode, DrainGrid, DrainType,
                                     Metadata, Model1D, Model2D, VerticalDrain)

NK, TZ = CalculationModel.NEN_KOPPEJAN, ConsolidationModel.TERZAGHI
TEMPLATE_PATH = "/addons/fillsorvanetemplate/v1/jobs/"


def model_1d(**kwargs):
    return Model1D(NK, TZ, **kwargs)


def drain(drain_type=DrainType.COLUMN, values=(5.0, 90.0, -5.0, 2.0, 4.0), **kwargs):
    kwargs.setdefault("grid", DrainGrid.TRIANGULAR)
    if "schedule" not in kwargs or not isinstance(kwargs["schedule"], (list, tuple)):
        kwargs.setdefault("start_of_drainage", 2.0)
        kwargs.setdefault("phreatic_level_in_drain", 4.0)
    return VerticalDrain(drain_type, *values, **kwargs)


# ------------------------------------------------------------------ the load

def test_load_binds_its_names_and_classes():
    namespace = {}
    exec("from brivet.external.sorvane import *", namespace)
    assert sorted(k for k in namespace if k != "__builtins__") == sorted(sorvane.__all__)
    assert sorvane.__all__ == ["CalculationModel", "ConsolidationModel", "SorvaneAnalysis", "DrainGrid", "DrainType",
                               "DrainageSimpleMode", "Metadata", "Model1D", "Model2D", "OutputFileParser",
                               "VerticalDrain"]
    for private in ("_Model", "_Material", "_PlLine", "_Boundary", "_Geometry1D", "_UniformLoad"):
        assert getattr(sorvane, private).__module__ == "brivet.external.sorvane"
    assert sorvane.datetime is real_datetime.datetime
    assert sorvane.base64 is base64 and sorvane.re is re
    assert Model2D.create_layer.__qualname__ == "Model2D.create_layer"


def test_enumerations_and_abstract_classes():
    assert CalculationModel(2) is CalculationModel.ISOTACHE
    assert DrainType.SAND_WALL.value == DrainGrid.UNDETERMINED.value == 2
    assert len(ConsolidationModel) == 2
    for abstract in (sorvane._Model, sorvane._Load, sorvane._OtherLoad):
        with pytest.raises(TypeError):
            abstract()
    load = sorvane._UniformLoad(0, 1.0, 2.0, 3.0)
    assert sorvane._Load._serialize(load, "x") is None
    with pytest.raises(TypeError):
        sorvane._Load._serialize(load, 1)


def test_defaults_made_once_at_load():
    table = sorvane._Model._DEFAULT_MATERIALS
    assert list(table)[0] == "Dense Sand" and list(table)[-1] == "Undetermined"
    assert table["Loose Sand"][0] == 17.0 and table["Undetermined"][1] == 0.02
    assert table["Loose Sand"][2].zeruzeve == 42495
    one, two = model_1d(), Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])
    assert one._vertical_drain is two._vertical_drain is sorvane._Model._DEFAULT_VERTICAL_DRAIN
    assert one._vertical_drain.range_to == 100.0 and one._vertical_drain.center_to_center == 1.0
    assert one.materials["Sand"].color is table["Sand"][2]


def test_signatures():
    parameters = inspect.signature(Model1D.create_material).parameters
    assert list(parameters)[:5] == ["self", "name", "gam_dry", "gam_wet", "color"]
    assert len(parameters) == 5 + 106
    assert parameters["permeability_strain_modulus"].default == 1e15
    assert parameters["dist_csw_index"].default == 2 and parameters["pop"].kind is inspect.Parameter.KEYWORD_ONLY
    assert str(inspect.signature(Model2D.create_vertical)) == "(self, x: float) -> brivet.external.sorvane._Vertical"
    generate = inspect.signature(Model1D.generate_input_file).parameters
    assert generate["dissipation_calculation"].kind is inspect.Parameter.KEYWORD_ONLY


# ------------------------------------------------------------------ model base

@pytest.mark.parametrize("kwargs, message", [
    ({"verticals_discretization": 5}, None),
    ({"verticals_discretization": 500}, None),
    ({"verticals_discretization": 4}, "verticals_discretization must be between 5 and 500"),
    ({"verticals_discretization": 501}, "verticals_discretization must be between 5 and 500"),
    ({"profile_time": 10000}, None),
    ({"profile_time": 100000, "end_of_settlement_calculation": 100000}, None),
    ({"profile_time": 100000}, "profile_time must be between 0 and 100000 and <= end_of_settlement_calculation"),
    ({"end_of_settlement_calculation": -1},
     "profile_time must be between 0 and 100000 and <= end_of_settlement_calculation"),
])
def test_construction_checks(kwargs, message):
    make = lambda: Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)], **kwargs)
    if message is None:
        make()
    else:
        with pytest.raises(ModelError, match=f"^{re.escape(message)}$"):
            make()


@pytest.mark.parametrize("calculation_model, natural, expected", [
    (CalculationModel.NEN_KOPPEJAN, True, "Natural"), (CalculationModel.NEN_KOPPEJAN, False, "Linear"),
    (CalculationModel.NEN_BJERRUM, True, "Linear"), (CalculationModel.ISOTACHE, False, "Natural"),
])
def test_strain_type(calculation_model, natural, expected):
    assert Model1D(calculation_model, TZ, natural_strain=natural)._serialize()["strain_type"] == expected


def test_strain_lookup_of_a_non_member():
    with pytest.raises(KeyError):
        Model1D(0, TZ)


def test_calculation_times():
    model = model_1d()
    model.set_calculation_times(1, 4, 2, 5)
    assert model._serialize()["residual_times"] == [1, 4, 2, 5]
    model.set_calculation_times(10000)
    assert model._calculation_times == [10000]
    for times, message in [((1, 1), "All times must be unique"), ((-1, -1), "All times must be unique"),
                           ((-1,), "All times must be >= 0 and <= end of settlement calculation (10000)"),
                           ((10001,), "All times must be >= 0 and <= end of settlement calculation (10000)")]:
        with pytest.raises(ModelError, match=f"^{re.escape(message)}$"):
            model.set_calculation_times(*times)
    assert model._calculation_times == [10000]
    model.set_calculation_times()
    assert model._calculation_times == []


def test_uniform_loads():
    model = model_1d()
    model.create_uniform_load("L1", 0, 10, 2, 0)
    with pytest.raises(ModelError, match="^Load with name 'L1' already exists$"):
        model.create_uniform_load("L1", 5, 1.0, 1.0, 1.0)
    assert model._serialize()["other_loads"] == [
        {"name": "L1", "type": 3, "time": 0, "unit_weight": 10.0, "height": 2.0, "y_application": 0.0}]
    with pytest.raises(TypeError):
        model.create_uniform_load(1, 0, 1.0, 1.0, 1.0)
    with pytest.raises(TypeError):
        model.create_uniform_load("L2", 0, "heavy", 1.0, 1.0)
    assert list(model._other_loads) == ["L1"]


def test_payload_base_keys_and_soil_order():
    model = model_1d(create_default_materials=False)
    for name in ("Sand", "my_mat", "Gravel"):
        model.create_material(name, 18, 20)
    payload = model._serialize()
    assert list(payload) == [
        "calculation_model", "consolidation_model", "strain_type", "maintain_profile", "profile_time",
        "profile_unit_weight_above_phreatic_level", "profile_unit_weight_below_phreatic_level",
        "end_of_settlement_calculation", "verticals_discretization", "verticals_z_coordinate",
        "stress_distribution_loads", "has_vertical_drains", "soils", "verticals", "non_uniform_loads", "other_loads",
        "residual_times", "vertical_drain", "model_type", "geometry"]
    assert [soil["name"] for soil in payload["soils"]] == ["Gravel", "Sand", "my_mat"]
    assert payload["calculation_model"] == 0 and payload["consolidation_model"] == 1
    assert payload["has_vertical_drains"] is False
    assert payload["vertical_drain"] == {
        "type": 0, "range_from": 0.0, "range_to": 100.0, "bottom_position": 0.0, "center_to_center": 1.0,
        "width_diameter": 0.1, "thickness": 0.003, "position_drain": 0.0, "grid": 0, "schedule_type": 0,
        "start_of_drainage": 0.0, "phreatic_level": 0.0, "begin_time": 0.0, "end_time": 0.0, "underpressure": 0.0,
        "dewatering_head_or_pressure": 0.0, "detailed_schedule": [(0.0, 40.0, 0.0)]}
    materials, verticals = model.materials, model.verticals
    materials.clear()
    verticals.clear()
    assert len(model.materials) == 3 and len(model.verticals) == 1


@pytest.mark.parametrize("drain_args, message", [
    ({"range_to": 100.0}, None),
    ({"range_to": 100.5}, "Vertical drains 'range_to' (100.5) must be between model limits (0.0 - 100.0)"),
    ({"range_to": 100.5, "range_from": -1.0},
     "Vertical drains 'range_to' (100.5) must be between model limits (0.0 - 100.0)"),
    ({"range_from": -1.0}, "Vertical drains 'range_from' (-1.0) must be between model limits (0.0 - 100.0)"),
    ({"bottom_position": -10.0}, None),
    ({"bottom_position": 0.0}, None),
    ({"bottom_position": -10.5},
     "Vertical drains 'bottom_position' (-10.5) must be between top and bottom limits (-10.0 - 0.0)"),
    ({"position_drain": 1.0},
     "Vertical drains 'position_drain' (1.0) must be between top and bottom limits (-10.0 - 0.0)"),
])
def test_drain_against_the_1d_model(drain_args, message):
    values = {"range_from": 5.0, "range_to": 90.0, "bottom_position": -5.0}
    values.update(drain_args)
    position = values.pop("position_drain", None)
    vertical_drain = VerticalDrain(DrainType.COLUMN, values["range_from"], values["range_to"],
                                   values["bottom_position"], 2.0, 4.0, grid=DrainGrid.TRIANGULAR,
                                   position_drain=position, start_of_drainage=0, phreatic_level_in_drain=0)
    model = model_1d(vertical_drain=vertical_drain)
    if message is None:
        model._validate()
    else:
        with pytest.raises(ModelError, match=f"^{re.escape(message)}$"):
            model._validate()


# ------------------------------------------------------------------ soils

def test_material_names():
    model = model_1d()
    with pytest.raises(ModelError, match="^Material with name 'Sand' already exists$"):
        model.create_material("Sand", 18, 20)
    model.create_material("sand", 18, 20)
    model.create_material("x" * 25, 18, 20)
    with pytest.raises(ModelError, match=r"^Name can be max\. 25 characters long$"):
        model.create_material("y" * 26, 18, 20)
    with pytest.raises(TypeError):
        model.create_material(None, 18, 20)
    with pytest.raises(TypeError, match="Argument 'name' has incorrect type"):
        model.create_material(b"Clay", 18, 20)
    with pytest.raises(TypeError):
        model.create_material("Clay", 18, 20, cohesion="five")
    assert "Clay" not in model.materials
    model_1d(create_default_materials=False).create_material("Sand", 18, 20)


def test_soil_payload():
    model = model_1d()
    model.create_material("mine", 18, 20, cohesion=5, drained=True, storage_type="text")
    soils = {soil["name"]: soil for soil in model._serialize()["soils"]}
    soil = soils["mine"]
    assert len(soil) == 110
    assert list(soil)[:6] == ["name", "color", "gam_dry", "gam_wet", "initial_void_ratio", "cohesion"]
    assert list(soil)[13] == "pop_" and "pop" not in soil
    assert list(soil)[-1] == "default_elasticity"
    assert (soil["gam_dry"], soil["gam_wet"], soil["cohesion"]) == (18.0, 20.0, 5.0)
    assert soil["drained"] is True and soil["storage_type"] == "text"
    assert soil["permeability_strain_modulus"] == 1e15 and soil["cv"] == 10.0 and soil["pop_"] == 0.0
    assert all(soil[k] == 0.0 for k in soil if k.startswith("std_"))
    assert all(soil[k] == 2 and type(soil[k]) is int for k in soil if k.startswith("dist_"))
    assert (soil["pri_comp_index"], soil["sec_comp_index"], soil["sec_comp_rate"]) == (0.01, 0.1, 0.005)
    assert soil["elasticity"] == 1000.0 and soil["use_prob_defaults"] == 1
    assert soils["mine"]["color"] == {s["name"]: s for s in model._serialize()["soils"]}["mine"]["color"]
    assert (soils["Undetermined"]["gam_dry"], soils["Undetermined"]["gam_wet"]) == (0.01, 0.02)
    assert soils["Undetermined"]["color"] == 16777215 and soils["Loose Sand"]["color"] == 42495


def test_material_keeps_a_cycle_collectable():
    model = model_1d()
    model._materials["linked"] = sorvane._Material(1, 2, owner=model)
    ref = weakref.ref(model)
    del model
    gc.collect()
    assert ref() is None


# ------------------------------------------------------------------ drains

@pytest.mark.parametrize("make, message", [
    (lambda: VerticalDrain(DrainType.SAND_WALL, 5.0, 90.0, 0.0, 2.0, 4.0, start_of_drainage=2.0,
                           phreatic_level_in_drain=4.0), None),
    (lambda: drain(DrainType.STRIP), "'thickness' must be set for vertical drain of type 'DrainType.STRIP'"),
    (lambda: drain(DrainType.STRIP, thickness=0), "'thickness' must be set for vertical drain of type 'DrainType.STRIP'"),
    (lambda: drain(DrainType.STRIP, thickness=0.001), None),
    (lambda: drain(DrainType.STRIP, thickness=1000), None),
    (lambda: drain(DrainType.STRIP, thickness=1000.5), "'thickness' must be between 0.001 and 1000 (1000.5)"),
    (lambda: drain(grid=None), "'grid' must be set for vertical drain of type 'DrainType.COLUMN'"),
    (lambda: drain(DrainType.SAND_WALL, grid=None, schedule=DrainageSimpleMode(0, 1, 2, 3)),
     "'position_drain' must be set for vertical drain of type 'DrainType.SAND_WALL' with schedule"),
    (lambda: drain(DrainType.SAND_WALL, grid=None, schedule=[]), None),
    (lambda: drain(schedule=DrainageSimpleMode(0, 1, 2, 3), start_of_drainage=None),
     "'start_of_drainage' and 'phreatic_level_in_drain' must be set if drainage schedule is not of type 'List' "
     "(detailed input)"),
    (lambda: drain(start_of_drainage=100001),
     "'start_of_drainage' must be between 0 and 100000 (100001)"),
    (lambda: drain(schedule=DrainageSimpleMode(0, 1, 2, 50000)), None),
    (lambda: drain(DrainType.SAND_WALL, position_drain=0.0, schedule=DrainageSimpleMode(0, 1, 2, 50000)),
     "'schedule.dewatering_head_or_pressure' must be between -10000 and 10000 (50000.0)"),
    (lambda: drain(schedule=DrainageSimpleMode(100, 10, 2, 3)), None),
    (lambda: drain(schedule=DrainageSimpleMode(-1, 10, 2, 3)),
     "'schedule.begin_time' must be between 0 and 100000 (-1.0)"),
    (lambda: drain(schedule=DrainageSimpleMode(1, 10, 200000, 3)),
     "'schedule.underpressure' must be between 0 and 100000 (200000.0)"),
    (lambda: drain(schedule=[(0, 1, -100001)]),
     "Third entry (water head) of all entries in 'schedule' must be between -100000 and 100000"),
    (lambda: drain(DrainType.SAND_WALL, position_drain=1.0, schedule=[(0, 1, 10001)]),
     "Third entry (tube pressure) of all entries in 'schedule' must be between -10000 and 10000"),
    (lambda: drain(schedule=[(-1, 5, 0), (1, -5, 0)]),
     "First entry (time) of all entries in 'schedule' must be between 0 and 100000"),
    (lambda: drain(schedule=[(1, 5, 0), (1, -5, 0)]),
     "Second entry (underpressure) of all entries in 'schedule' must be between 0 and 100000"),
    # Any sequence of triples is a detailed schedule and is checked as one.
    (lambda: drain(schedule=((-1, 5, 0),)), "First entry (time) of all entries in 'schedule' must be between 0 and 100000"),
    (lambda: drain(values=(5.0, 90.0, -5.0, 0.0009, 4.0)), "'center_to_center' must be between 0.001 and 1000 (0.0009)"),
    (lambda: drain(values=(5.0, 90.0, -5.0, 2.0, 0), schedule=[(1, 1, 1)]), "'width_diameter' must be between 0.001 and 1000 (0.0)"),
])
def test_drain_checks(make, message):
    if message is None:
        make()
    else:
        with pytest.raises(ModelError, match=f"^{re.escape(message)}$"):
            make()


def test_drain_schedules_in_the_payload():
    detailed = drain(schedule=[(1, 2, 3)])
    payload = detailed._serialize()
    assert payload["schedule_type"] == 2 and payload["detailed_schedule"] == [(1, 2, 3)]
    assert payload["start_of_drainage"] == 0.0 and payload["phreatic_level"] == 0.0
    assert payload["thickness"] == 0.001 and payload["position_drain"] == 0.0
    from_tuple = drain(schedule=((1, 2, 3), (4, 5, 6)))._serialize()
    assert from_tuple["schedule_type"] == 2 and from_tuple["detailed_schedule"] == [(1, 2, 3), (4, 5, 6)]
    simple = drain(schedule=DrainageSimpleMode(1, 2, 3, 4))._serialize()
    assert simple["schedule_type"] == 1
    assert [simple[k] for k in ("begin_time", "end_time", "underpressure", "dewatering_head_or_pressure")] == [
        1.0, 2.0, 3.0, 4.0]
    assert simple["detailed_schedule"] == [(0.0, 40.0, 0.0)]
    assert drain(thickness=3)._serialize()["thickness"] == 3


@pytest.mark.parametrize("schedule", ["text", 5, {"a": 1}])
def test_drain_schedule_of_another_kind_is_refused(schedule):
    with pytest.raises(TypeError, match="Argument 'schedule' has incorrect type"):
        drain(schedule=schedule)


# ------------------------------------------------------------------ loads

def test_non_uniform_load():
    load = sorvane._NonUniformLoad("load1", [(25, 10.0), (50.0, 12.0), (75, 10.0)])
    points = load.points
    assert load._serialize("other") == {"name": "load1", "points": points, "time": 0, "end_time": 0,
                                        "gamma_dry": 10.0, "gamma_wet": 10.0, "temporary": False}
    assert load._serialize("other")["points"] is points
    sorvane._NonUniformLoad("a", [(0, 0), (5, 1), (5, 2), (10, 0)], time=-1)
    sorvane._NonUniformLoad("a", [], time=3, end_time=3)
    with pytest.raises(ModelError, match=r"^time \(5\) cannot exceed end_time \(0\)\.$"):
        sorvane._NonUniformLoad("a", [], time=5)
    with pytest.raises(ModelError, match=re.escape(
            "Points not monotonic ascending for x-coordinate: [(0, 0), (10, 1), (5, 2)]")):
        sorvane._NonUniformLoad("a", [(0, 0), (10, 1), (5, 2)])
    with pytest.raises(ValueError):
        sorvane._NonUniformLoad("a", [(0, 0), (1, 2, 3)])
    with pytest.raises(TypeError):
        load._serialize(1)


# ------------------------------------------------------------------ metadata and the input file

def test_metadata():
    assert Metadata()._serialize() == {"date": "01/01/1900", "time": "00:00:00", "file_name": "-", "company": "-",
                                       "created_by": "-", "title_1": "-", "title_2": "-", "title_3": "-"}
    Metadata(title_1="x" * 50, file_name="f" * 500)
    with pytest.raises(ModelError, match=r"^Max amount of character of identification title is 50: 51 present\.$"):
        Metadata(title_2="x" * 51)
    with pytest.raises(ModelError, match=r": 52 present\.$"):
        Metadata(title_1="x" * 52, title_3="x" * 60)
    with pytest.raises(TypeError):
        Metadata(title_1=None)
    with pytest.raises(TypeError, match="Argument 'company' has incorrect type"):
        Metadata(company=3, title_1=4)


def test_metadata_date_and_time(monkeypatch):
    class Clock(real_datetime.datetime):
        @classmethod
        def now(cls, tz=None):
            return cls(2024, 3, 5, 9, 7, 3)

    monkeypatch.setattr(sorvane, "datetime", Clock)
    data = Metadata(write_date=True, write_time=True)._serialize()
    assert (data["date"], data["time"]) == ("05/03/2024", "09:07:03")


def test_input_file_request(job_context, platform):
    platform.route("POST", TEMPLATE_PATH, json={"input_file": "header \u00e9\n"})
    model = model_1d()
    model.create_material("my_mat", 21.0, 19.0, color=Color(0, 0, 0))
    model.update_geometry(-1.0, [(1.0, "Loam"), (0.0, "my_mat")], phreatic_level=-3.0)
    model.create_uniform_load("my_load", time=0, unit_weight=0.001, height=0.0, y_application=0.0)

    stream = model.generate_input_file(Metadata(company="c"), dissipation_calculation=sorvane._Vertical(50))
    assert isinstance(stream, io.BytesIO) and stream.tell() == 0
    assert stream.getvalue() == "header \u00e9\n".encode("utf-8")
    request = platform.requests[-1]
    sent = request.json()
    assert list(sent) == ["input"]
    data = sent["input"]
    assert list(data)[18:] == ["model_type", "geometry", "date", "time", "file_name", "company", "created_by",
                               "title_1", "title_2", "title_3", "dissipation_calculation"]
    assert data["geometry"] == {"layers": [[1.0, "Loam"], [0.0, "my_mat"]], "bottom_level": -1.0,
                                "phreatic_level": -3.0}
    assert data["company"] == "c" and data["dissipation_calculation"] == 50.0
    assert data["other_loads"][0]["name"] == "my_load"
    assert request.headers["Authorization"] == "Bearer test-token"

    as_file = model.generate_input_file(as_file=True)
    assert isinstance(as_file, File) and as_file.getvalue() == "header \u00e9\n"
    assert platform.requests[-1].json()["input"]["dissipation_calculation"] is None
    with pytest.raises(TypeError):
        model.generate_input_file(None, sorvane._Vertical(1))


def test_input_file_request_failures(job_context, platform):
    model = model_1d()
    platform.route("POST", TEMPLATE_PATH, status=500, json={"error": {"message": "broken"}})
    with pytest.raises(Exception, match="^Input file could not be generated, please check your model$") as caught:
        model.generate_input_file()
    assert type(caught.value) is Exception and isinstance(caught.value.__cause__, InternalError)
    platform.route("POST", TEMPLATE_PATH, json={"other": 1})
    with pytest.raises(KeyError):
        model.generate_input_file()
    count = len(platform.requests)
    invalid = model_1d(vertical_drain=drain(values=(5.0, 90.0, -20.0, 2.0, 4.0)))
    with pytest.raises(ModelError):
        invalid.generate_input_file()
    assert len(platform.requests) == count


# ------------------------------------------------------------------ 1D model

def test_fresh_1d_model():
    model = model_1d(create_default_materials=False)
    assert (model.bottom_level, model.top_level, model.layers, model.phreatic_level) == (
        -10.0, 0.0, [(0.0, "Undetermined")], None)
    assert (model._min_vertical_drains, model._max_vertical_drains) == (-10.0, 0.0)
    assert model._serialize()["geometry"] == {"layers": [[0.0, "Undetermined"]], "bottom_level": -10.0,
                                              "phreatic_level": None}
    assert [v.x for v in model.verticals] == [0.0]


@pytest.mark.parametrize("bottom, layers, message", [
    (-1.0, [(0.0, "Sand")], None),
    (0.0, [(0.0, "Sand")], "Each layer should have a top level above the bottom level"),
    (-5.0, [], "Provide at least 1 layer"),
    (-5.0, [(0.0, "Sand"), (0.0, "Clay")], "Material with name 'Clay' does not exist (layer 2)"),
    (-5.0, [(0.0, "Sand"), (0.0, "Loam")], "Each layer should have a top level lower than the layer above it (layer 2)"),
    (-5.0, [(0.0, "X"), (1.0, "Y")], "Material with name 'X' does not exist (layer 1)"),
    (-5.0, [(2.0, "Sand"), (1.0, "Loam"), (1.0, "Peat")],
     "Each layer should have a top level lower than the layer above it (layer 3)"),
])
def test_update_geometry(bottom, layers, message):
    model = model_1d()
    if message is None:
        model.update_geometry(bottom, layers, phreatic_level=5.0)
        assert (model.bottom_level, model.top_level, model.phreatic_level) == (bottom, layers[0][0], 5.0)
        returned = model.layers
        returned.append((9, "x"))
        assert model.layers == layers
        return
    with pytest.raises(ModelError, match=f"^{re.escape(message)}$"):
        model.update_geometry(bottom, layers)
    assert model.layers == [(0.0, "Undetermined")] and model.bottom_level == -10.0


# ------------------------------------------------------------------ platform-independent bounds

def test_arguments_converted_to_float():
    model = model_1d(water_unit_weight=9, verticals_z_coordinate=1)
    assert model._verticals_z_coordinate == 1.0 and type(model._verticals_z_coordinate) is float
    with pytest.raises(TypeError):
        model_1d(verticals_z_coordinate="1")
    with pytest.raises(TypeError):
        model_1d().update_geometry("low", [(0.0, "Sand")])


# ------------------------------------------------------------------ state and hooks replaced by app code

def outcome(call):
    """The result of a call, or the kind and text of its error."""
    try:
        return call()
    except Exception as error:  # the same error as Python code gives is the expected outcome
        return type(error), str(error)


class _Self:
    """Stands for the model itself as what a hook returns."""


_JUNK = [None, b"x", [], [("a", 1)], "s", 3, 1.5, {"a": 1}, _Self]


@pytest.mark.parametrize("value", _JUNK, ids=repr)
def test_materials_copies_the_registry_as_dict_does(value):
    model = model_1d()
    model._materials = model if value is _Self else value
    assert outcome(lambda: model.materials) == outcome(lambda: dict(model._materials))


@pytest.mark.parametrize("make", [model_1d, lambda: Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])], ids=["1D", "2D"])
@pytest.mark.parametrize("value", _JUNK, ids=repr)
def test_a_serialize_hook_returning_another_kind(make, value):
    model = make()
    model.__class__ = type("Hooked", (type(model),), {"_serialize": lambda self: self if value is _Self else value})
    header = Metadata()._serialize()

    def python():
        model._validate()
        data = dict(model._serialize())
        data.update(header)
        data["dissipation_calculation"] = None
        return data

    assert outcome(model._generate_input) == outcome(python)


@pytest.mark.parametrize("value", _JUNK, ids=repr)
def test_the_model_payload_builds_on_what_the_base_gives(value):
    class Base(sorvane._Model):  # comes between Model1D and _Model in the order of the bases
        def _serialize(self):
            return self if value is _Self else value

    class Hooked(Model1D, Base):
        pass

    model = Hooked(NK, TZ)
    assert [c.__name__ for c in Hooked.__mro__[:4]] == ["Hooked", "Model1D", "Base", "_Model"]

    def python():
        data = dict(Base._serialize(model))
        data["model_type"] = 0
        data["geometry"] = model._geometry._serialize()
        return data

    assert outcome(model._serialize) == outcome(python)


@pytest.mark.parametrize("value", _JUNK, ids=repr)
def test_a_metadata_hook_returning_another_kind(value):
    metadata = type("Header", (Metadata,), {"_serialize": lambda self: value})()

    def python():
        data = dict(model_1d()._serialize())
        data.update(value)
        return data

    expected = outcome(python)
    result = outcome(lambda: model_1d()._generate_input(metadata))
    if isinstance(expected, dict):
        assert result == {**expected, "dissipation_calculation": None}
    else:
        assert result == expected


@pytest.mark.parametrize("replacement, error, message", [
    (None, TypeError, "'NoneType' object is not callable"),
    (7, TypeError, "'int' object is not callable"),
    (lambda message: None, TypeError, "exceptions must derive from BaseException"),
    (KeyError, KeyError, "Max amount of character of identification title is 50: 51 present."),
])
def test_errors_raise_the_class_the_module_binds_when_called(monkeypatch, replacement, error, message):
    monkeypatch.setattr(sorvane, "ModelError", replacement)
    with pytest.raises(error, match=re.escape(message)):
        Metadata(title_1="x" * 51)
    model = model_1d()
    with pytest.raises(error):
        model.create_material("Sand", 1, 2)
    with pytest.raises(error):
        model.update_geometry(-1.0, [(0.0, "nothing")])
