"""A whole form's JSON for the editor, and parameter values on their way to and from JSON."""
import datetime
import json
import pathlib

import numpy as np
import pytest
from munch import Munch

import brivet.parametrization as form
from brivet.core import Color
from brivet.errors import UserError
from brivet.geometry import GeoPoint, GeoPolygon, GeoPolyline
from brivet.tollan import API, Entity, FileResource
from tollan_support import api  # noqa: F401

GOLDEN = pathlib.Path(__file__).with_name("parametrization_form.json")


def _check_depth(params, **kwargs):
    raise UserError("Depth cannot be checked yet")


def _validate_step(params, **kwargs):
    pass


class GoldenForm(form.Parametrization):
    _materials = ["steel", "concrete"]

    info = form.Text("A bridge over the river")
    general = form.Page("General", views=["view_map", "view_data"], width=40)
    general.project = form.Tab("Project", description="Where and when")
    general.project.site = form.Section("Site")
    general.project.site.location = form.GeoPointField("Location", default=GeoPoint(52.0, 5.0))
    general.project.site.start = form.DateField("Start", default=datetime.date(2024, 5, 1))
    general.project.site.colour = form.ColorField("Colour", default=Color(200, 30, 30))
    general.project.site.beams = form.ChildEntityMultiSelectField("Beams", entity_type_names=["Beam"])
    general.project.site.report = form.FileField("Report", [".pdf"], max_size=1_000_000)
    general.project.site.depth = form.NumberField("Depth", suffix="m", min=0, visible=_check_depth)
    general.gap = form.LineBreak()
    general.material = form.OptionField("Material", _materials, default="steel")
    general.compute = form.ActionButton("Compute", "compute")
    design = form.Step("Design", views="view_geometry", enabled=form.IsEqual(form.Lookup("general.material"), "steel"),
                       on_next=_validate_step, next_label="Check")
    design.spans = form.DynamicArray("Spans", min=1, default=[{"length": 10.0}])
    design.spans.length = form.NumberField("Length", suffix="m")
    design.spans.support = form.EntityOptionField("Support", ["Pier"])
    design.loads = form.Table("Loads")
    design.loads.case = form.TextField("Case")
    design.loads.value = form.NumberField("Value")
    design.pick = form.GeometrySelectField("Pick a beam", view="view_geometry")
    design.area = form.GeoPolygonField("Area")
    design.note = form.HiddenField("Note")


def test_form_json_of_a_nested_form():
    values = Munch.fromDict({"general": {"material": "steel", "project": {"site": {}}},
                             "design": {"spans": [{"length": 10.0}, {"length": 12.5}]}})
    result = GoldenForm()._generate(values, entity_id=7, entity_name="Bridge", workspace_id=3)
    assert json.dumps(result, indent=1) + "\n" == GOLDEN.read_text()


def test_static_form_of_the_nested_form():
    static = GoldenForm()._generate_entity_type()
    assert [spec["type"] for spec in static] == ["text_output", "page", "step"]
    step = static[2]
    assert step["enabled"] is None and "visible" not in step and "callback_exceptions" not in step


# ------------------------------------------------------------------ encoding

CLIENT = API(token="token", environment="http://127.0.0.1:9")


class Listed(list):
    pass


ENCODER_RULES = [
    ("colour", Color(1, 2, 3), {"r": 1, "g": 2, "b": 3}),
    ("point", GeoPoint(52.0, 5.0), {"lat": 52.0, "lon": 5.0}),
    ("line", GeoPolyline(GeoPoint(1, 2), GeoPoint(3, 4)), [{"lat": 1.0, "lon": 2.0}, {"lat": 3.0, "lon": 4.0}]),
    ("area", GeoPolygon(GeoPoint(1, 2), GeoPoint(3, 4), GeoPoint(5, 6)),
     [{"lat": 1.0, "lon": 2.0}, {"lat": 3.0, "lon": 4.0}, {"lat": 5.0, "lon": 6.0}, {"lat": 1.0, "lon": 2.0}]),
    ("entity", Entity(CLIENT, 1, 5, [("origin", False)]), 5),
    ("file", FileResource(1, 9), 9),
    ("list", Listed([GeoPoint(1, 2), float("nan")]), [{"lat": 1.0, "lon": 2.0}, None]),
    ("tuple", (1, (2, 3)), [1, [2, 3]]),
    ("mapping", Munch(a=Munch(b=np.int64(2)), c=3), {"a": {"b": 2}, "c": 3}),
    ("array", np.array([[1.0, np.nan], [2.0, 3.0]]), [[1.0, None], [2.0, 3.0]]),
    ("numpy float", np.float32(1.5), 1.5),
    ("numpy float NaN", np.float64("nan"), None),
    ("numpy integer", np.uint8(7), 7),
    ("date", datetime.date(2024, 1, 2), "2024-01-02"),
    ("date and time", datetime.datetime(2024, 1, 2, 3, 4, 5), "2024-01-02T03:04:05"),
    ("float NaN", float("nan"), None),
    ("infinity", float("inf"), float("inf")),
]


@pytest.mark.parametrize("value, expected", [r[1:] for r in ENCODER_RULES], ids=[r[0] for r in ENCODER_RULES])
def test_encoder_rules(value, expected):
    encoded = form._serialize_params({"key": value})["key"]
    assert encoded == expected and type(encoded) is type(expected)


@pytest.mark.parametrize("value", [{1, 2}, b"bytes", object(), np.bool_(True), True, "text", None, 3],
                         ids=["set", "bytes", "object", "numpy bool", "bool", "str", "None", "int"])
def test_other_values_come_back_unchanged(value):
    assert form._serialize_params({"key": value})["key"] is value


def test_encoding_makes_new_containers_and_keeps_keys():
    source = Munch(a=(1, 2), nested={3: [4]})
    encoded = form._serialize_params(source)
    assert encoded == {"a": [1, 2], "nested": {3: [4]}} and type(encoded) is dict and type(encoded["nested"]) is dict
    assert source.a == (1, 2) and encoded["nested"][3] is not source.nested[3]


def test_encoder_errors_reach_the_caller():
    with pytest.raises(AttributeError):
        form._serialize_params(None)
    class Unconvertible:
        def __array__(self, *args, **kwargs):
            raise ValueError("no array")
    with pytest.raises(ValueError, match="no array"):  # only the NaN test's TypeError is absorbed
        form._serialize_params({"key": Unconvertible()})
    cyclic = []
    cyclic.append(cyclic)
    with pytest.raises(RecursionError):
        form._serialize_params({"key": cyclic})


# ------------------------------------------------------------------ decoding

TYPES = {
    "general.project.site.location": {"type": "geo_point"},
    "general.project.site.colour": {"type": "color"},
    "general.project.site.start": {"type": "date"},
    "general.project.site.beams": {"type": "multi_child_entity"},
    "general.project.site.report": {"type": "file"},
    "general.project.site.missing": {"type": "geo_point"},
    "general.material": {"type": "select"},
    "general.mystery": {"type": "no_such_type"},
    "design.spans": {"type": "DynamicArray", "sub_types": {"length": {"type": "number"},
                                                           "support": {"type": "generic_entity"}}},
    "design.loads": {"type": "table", "sub_types": {"value": {"type": "numeric"}}},
    "design.area": {"type": "geo_polygon"},
}

SENT = {
    "general": {"project": {"site": {"location": {"lat": 52.0, "lon": 5.0}, "colour": {"r": 1, "g": 2, "b": 3},
                                     "start": "2024-05-01", "beams": [4, 5], "report": 9}},
                "material": "steel", "mystery": {"lat": 1, "lon": 2}},
    "design": {"spans": [{"length": 10.0, "support": 3}, {"length": 12.5}],
               "loads": [{"case": "dead", "value": 2.0}],
               "area": [{"lat": 1, "lon": 2}, {"lat": 3, "lon": 4}, {"lat": 5, "lon": 6}, {"lat": 1, "lon": 2}]},
}


def test_decoding_a_parameter_set(job_context, platform, api):
    before = json.dumps(SENT)
    decoded = form._deserialize_params(TYPES, SENT, 1, api)
    assert json.dumps(SENT) == before  # the caller's set is not touched
    site = decoded.general.project.site
    assert type(decoded) is Munch and type(site) is Munch
    assert (site.location.lat, site.location.lon) == (52.0, 5.0)
    assert site.colour == Color(1, 2, 3) and site.start == datetime.date(2024, 5, 1)
    assert [type(e) for e in site.beams] == [Entity, Entity] and [e.id for e in site.beams] == [4, 5]
    assert type(site.report) is FileResource and (site.report._workspace_id, site.report._source_id) == (1, 9)
    assert "missing" not in site
    assert decoded.general.material == "steel" and decoded.general.mystery == {"lat": 1, "lon": 2}
    first, second = decoded.design.spans
    assert first.length == 10.0 and type(first.support) is Entity and first.support.id == 3
    assert second == {"length": 12.5} and type(second) is Munch
    assert decoded.design.loads == [{"case": "dead", "value": 2.0}]
    assert len(decoded.design.area.points) == 3
    assert platform.requests == []
    # What the codecs made encodes back to what the platform sent.
    assert form._serialize_params(decoded) == SENT


def test_decoding_without_types_decodes_nothing():
    sent = {"a": {"lat": 1, "lon": 2}}
    decoded = form._deserialize_params(None, sent)
    assert decoded == sent and type(decoded.a) is Munch


@pytest.mark.parametrize("types, sent, expected", [
    ({"a.b": {"type": "geo_point"}}, {"a": {"b": {"lat": 95, "lon": 5}}}, {"a": {"b": None}}),
    ({"arr": {"type": "DynamicArray", "sub_types": {}}}, {"arr": None}, {"arr": None}),
    ({"arr": {"type": "DynamicArray", "sub_types": {"c": {"type": "color"}, "d": {}}}},
     {"arr": [{"c": {"r": 1, "g": 2, "b": 3}, "d": 1}, {"x": 1}]},
     {"arr": [{"c": Color(1, 2, 3), "d": 1}, {"x": 1}]}),
    ({"a.b": {"type": "color"}}, {"a.b": {"r": 1, "g": 2, "b": 3}}, {"a.b": Color(1, 2, 3)}),  # a flat entry
    ({"a": {"type": "geo_point"}}, {"a": {"lat": 1}}, {"a": {"lat": 1}}),  # the codec's KeyError is absorbed
])
def test_decoding_cases(types, sent, expected):
    assert form._deserialize_params(types, sent) == expected


@pytest.mark.parametrize("types, sent, error", [
    ({"a": {}}, {"a": 1}, KeyError),
    ({"a": "geo_point"}, {"a": 1}, TypeError),
    ({"a": {"type": "table"}}, {"a": []}, KeyError),
    ({"a": {"type": "table", "sub_types": None}}, {"a": []}, AttributeError),
    ({"a": {"type": "DynamicArray", "sub_types": {"c": {"type": "color"}}}}, {"a": None}, TypeError),
    ({"a": {"type": "DynamicArray", "sub_types": {"c": {"type": "color"}}}}, {"a": [1]}, TypeError),
    ({"a": {"type": "number"}}, None, TypeError),
    ({"a": {"type": "generic_entity"}}, {"a": "5"}, TypeError),
    ({"a": {"type": "file"}}, {"a": 5}, ValueError),
    ({"a": {"type": ["unhashable"]}}, {"a": 5}, TypeError),
])
def test_decoding_errors_leave_the_input(types, sent, error):
    before = repr(sent)
    with pytest.raises(error):
        form._deserialize_params(types, sent)
    assert repr(sent) == before


def test_decoding_uses_the_current_type_mapping(monkeypatch):
    class Upper:
        @staticmethod
        def _deserialize_param(value, workspace_id=None, api=None):
            return (value.upper(), workspace_id, api)
    monkeypatch.setitem(form._FIELD_TYPE_MAPPING, "shout", Upper)
    assert form._deserialize_params({"a": {"type": "shout"}}, {"a": "x"}, 4, "client") == {"a": ("X", 4, "client")}


def test_summary_reduction():
    reduced = form._deserialize_summary({"total": {"value": 3, "label": "x"}, "empty": {}})
    assert reduced == {"total": {"value": 3}, "empty": {}} and type(reduced) is Munch
    assert type(reduced.total) is dict
    with pytest.raises(TypeError, match="^Argument 'summary' has incorrect type"):
        form._deserialize_summary(Munch(total={"value": 3}))
    with pytest.raises(AttributeError):
        form._deserialize_summary(None)
    with pytest.raises(AttributeError):
        form._deserialize_summary({"total": 3})
