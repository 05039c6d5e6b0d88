"""Map content (features, entity links, labels, legend), the GeoJSON sub-result and the GeoJSON
and map result containers."""
import collections
import gc
import warnings

import munch
import pytest

import depth_support
from brivet.core import Color
from brivet.geometry import GeoPoint, GeoPolygon, GeoPolyline
from brivet.views import (DataGroup, DataItem, GeoJSONAndDataResult, GeoJSONResult, MapAndDataResult,
                          MapEntityLink, MapFeature, MapLabel, MapLegend, MapLine, MapPoint, MapPolygon, MapPolyline,
                          MapResult, _DataSubResult, _GeoJSONSubResult)

BLACK = Color.brivet_black().hex


def point_feature(lon, lat, **properties):
    return {"type": "Feature",
            "properties": {"marker-color": BLACK, "marker-size": "medium", "icon": None, **properties},
            "geometry": {"type": "Point", "coordinates": [lon, lat]}}


# --- features ------------------------------------------------------------------------------------

def test_point_golden():
    assert MapPoint(52.0, 4.0)._geojson == point_feature(4.0, 52.0)
    assert MapPoint(52, 4, 10)._geojson == point_feature(4.0, 52.0)
    point = MapPoint(100, 200, icon="star", size="large", title="t", description="d", identifier="p",
                     color=Color(255, 0, 0), entity_links=[MapEntityLink("one", 1), MapEntityLink("two", 2)])
    feature = point._geojson
    assert list(feature) == ["type", "properties", "geometry", "id"] and feature["id"] == "p"
    assert list(feature["properties"].items()) == [
        ("title", "t"), ("description", "d"), ("entity-links", [{"id": 1, "name": "one"}, {"id": 2, "name": "two"}]),
        ("marker-color", "#ff0000"), ("marker-size", "large"), ("icon", "star")]
    assert (point.lat, point.lon, point.alt) == (100.0, 200.0, 0.0) and type(point.lat) is float


@pytest.mark.parametrize("kwargs", [{"title": ""}, {"description": ""}, {"entity_links": []}, {"identifier": 0},
                                    {"identifier": ""}, {"icon": ""}])
def test_empty_values_write_no_key_and_do_not_warn(kwargs):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        feature = MapPoint(1, 2, **kwargs)._geojson
    assert "id" not in feature and set(feature["properties"]) == {"marker-color", "marker-size", "icon"}


def test_point_checks():
    with pytest.warns(UserWarning) as record:
        assert MapPoint(1, 2, icon="unicorn")._geojson["properties"]["icon"] == "unicorn"
    assert [str(w.message) for w in record] == [
        "'unicorn' is not a valid icon (see docstring for all available icons). Icon is set to default ('pin')."]
    with pytest.warns(UserWarning), pytest.raises(ValueError, match="^Marker size should be one of 'small', "
                                                                    "'medium', 'large'$"):
        MapPoint(1, 2, icon="unicorn", size=3)
    with pytest.raises(TypeError):
        MapPoint(None, 2)
    with pytest.raises(TypeError, match=r"^Argument 'icon' has incorrect type \(expected str, got int\)$"):
        MapPoint(1, 2, icon=5)
    with pytest.raises(TypeError):
        MapPoint(1, 2, colour=Color(0, 0, 0))
    with pytest.raises(TypeError, match="abstract"):
        MapFeature(title="x")


def test_lines_and_polylines():
    a, b, c = MapPoint(1, 2), MapPoint(3, 4), MapPoint(5, 6)
    line = MapLine(a, b, color=Color(0, 255, 0))
    assert line._geojson == MapPolyline(a, b, color=Color(0, 255, 0))._geojson == {
        "type": "Feature", "properties": {"stroke": "#00ff00"},
        "geometry": {"type": "LineString", "coordinates": [[2.0, 1.0], [4.0, 3.0]]}}
    assert (line.start_point, line.end_point) == (a, b)
    assert MapPolyline(a, b, c).points == [a, b, c]
    with pytest.raises(ValueError, match="^MapPolyline should have at least two points.$"):
        MapPolyline(a)
    assert isinstance(line, MapPolyline) and isinstance(line, MapFeature)


def test_polygons_with_holes():
    outline = [MapPoint(0, 0), MapPoint(0, 10), MapPoint(10, 10)]
    holes = [MapPolygon([MapPoint(1, 1), MapPoint(1, 2), MapPoint(2, 2)]),
             MapPolygon([MapPoint(3, 3), MapPoint(3, 4), MapPoint(4, 4), MapPoint(3, 3)], color=Color(1, 1, 1))]
    polygon = MapPolygon(outline, holes=holes, color=Color(0, 0, 255))
    feature = polygon._geojson
    assert feature["properties"] == {"stroke": "#0000ff", "fill": "#0000ff"}
    assert feature["geometry"]["coordinates"] == [
        [[0.0, 0.0], [10.0, 0.0], [10.0, 10.0], [0.0, 0.0]],
        [[1.0, 1.0], [2.0, 1.0], [2.0, 2.0], [1.0, 1.0]],
        [[3.0, 3.0], [4.0, 3.0], [4.0, 4.0], [3.0, 3.0], [3.0, 3.0]]]
    polygon.points.append(MapPoint(0, 0))
    polygon.holes.clear()
    assert polygon._geojson == feature
    outline.append(MapPoint(5, 5))  # the given list is kept, not copied
    assert len(polygon._geojson["geometry"]["coordinates"][0]) == 5
    with pytest.raises(ValueError, match="^MapPolygon should have at least three points$"):
        MapPolygon(outline[:2])
    with pytest.warns(UserWarning, match="^The keyword argument 'holes' should not be used on a MapPolygon which is "
                                         "already a hole itself.$") as record:
        nested = MapPolygon(outline, holes=[polygon, polygon])
    assert len(record) == 1
    assert len(nested._geojson["geometry"]["coordinates"]) == 3


def test_features_from_geographic_shapes():
    point = MapPoint.from_geo_point(GeoPoint(52, 4), icon="pin", alt=3, title="t")
    assert (point.lat, point.lon, point.alt, point._icon) == (52.0, 4.0, 3.0, "pin")
    with pytest.raises(TypeError, match="multiple values for keyword argument 'lat'"):
        MapPoint.from_geo_point(GeoPoint(52, 4), lat=1)
    line = MapLine.from_geo_polyline(GeoPolyline(GeoPoint(1, 2), GeoPoint(3, 4)), identifier=1)
    assert type(line) is MapLine and line._identifier == 1
    with pytest.raises(TypeError):
        MapLine.from_geo_polyline(GeoPolyline(GeoPoint(1, 2), GeoPoint(3, 4), GeoPoint(5, 6)))
    polygon = MapPolygon.from_geo_polygon(GeoPolygon(GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1)), title="p")
    assert [(p.lat, p.lon) for p in polygon.points] == [(0.0, 0.0), (0.0, 1.0), (1.0, 1.0)]


def test_values_checked_only_when_written():
    with pytest.raises(AttributeError):
        MapPoint(1, 2, color=None)._geojson
    with pytest.raises(AttributeError):
        MapPolyline(object(), object())._geojson


# --- labels and legend ---------------------------------------------------------------------------

def test_label_payload_and_read_back():
    label = MapLabel(52, 4, "A", 10)
    assert list(label._serialize().items()) == [("lat", 52.0), ("lon", 4.0), ("text", "A"), ("scale", 10.0),
                                                ("fixed_size", False)]
    assert MapLabel._from_data(label._serialize())._serialize() == label._serialize()
    assert MapLabel(0, 0, None, 1, fixed_size=1)._serialize()["fixed_size"] == 1
    assert MapLabel(0, 0, None, 1)._serialize()["text"] is None


@pytest.mark.parametrize("call, error, message", [
    (lambda: MapLabel(0, 0, 5, "big"), TypeError, "must be real number, not str"),
    (lambda: MapLabel(0, 0, 5, 1), TypeError, "Argument 'text' has incorrect type (expected str, got int)"),
    (lambda: MapLabel._from_data(collections.OrderedDict()), TypeError,
     "Argument 'data' has incorrect type (expected dict, got collections.OrderedDict)"),
    (lambda: MapLabel._from_data({"lat": 0, "lon": 0, "text": "", "scale": 1}), KeyError, "'fixed_size'"),
    (lambda: MapLabel._from_data(None), TypeError, "'NoneType' object is not subscriptable"),
    (lambda: MapLegend([(Color(0, 0, 0), "a", 3)])._serialize(), ValueError,
     "too many values to unpack (expected 2)"),
    (lambda: MapLegend([None])._serialize(), TypeError, "cannot unpack non-iterable NoneType object"),
    (lambda: MapLegend._from_data([{"color": "#000000"}]), KeyError, "'label'"),
])
def test_label_and_legend_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


def test_legend_payload_and_read_back():
    assert MapLegend([])._serialize() == []
    legend = MapLegend([(Color(255, 0, 0), "Road"), (Color(0, 0, 255), "Water")])
    payload = legend._serialize()
    assert payload == [{"color": "#ff0000", "label": "Road"}, {"color": "#0000ff", "label": "Water"}]
    assert list(payload[0]) == ["color", "label"]
    assert MapLegend._from_data(payload)._serialize() == payload


# --- GeoJSON sub-result ----------------------------------------------------------------------------

def test_geojson_sub_result_payload():
    document = {"type": "FeatureCollection", "features": []}
    payload = _GeoJSONSubResult(document)._serialize()
    assert payload == {"geojson": document, "labels": [], "legend": [], "interaction_groups": {}}
    assert payload["geojson"] is document
    assert _GeoJSONSubResult(document, [], MapLegend([]), {})._serialize() == payload
    assert _GeoJSONSubResult(None)._serialize()["geojson"] is None
    with pytest.raises(TypeError, match="expected dict, got collections.OrderedDict"):
        _GeoJSONSubResult(collections.OrderedDict())


def test_interaction_groups():
    feature = MapPoint(1, 2, identifier="a")
    groups = {"selection": [feature, 3, "b"], "empty": []}
    sub_result = _GeoJSONSubResult({}, interaction_groups=groups)
    assert sub_result._serialize()["interaction_groups"] == {"selection": ["a", 3, "b"], "empty": []}
    assert sub_result._serialize() == sub_result._serialize()
    for identifier in (None, "", 0):
        with pytest.raises(ValueError, match="^MapFeature added to interaction group 'g' does not have its "
                                             "identifier set.$"):
            _GeoJSONSubResult({}, interaction_groups={"g": [MapPoint(1, 2, identifier=identifier)]})._serialize()
    with pytest.raises(ValueError, match="group '7'"):
        _GeoJSONSubResult({}, interaction_groups={7: [MapPoint(1, 2)]})._serialize()


def test_geojson_read_back():
    stored = {"geojson": {}, "labels": [MapLabel(1, 2, "x", 3)._serialize()],
              "legend": [{"color": "#ff0000", "label": "r"}], "interaction_groups": {"g": [1]}}
    data = _GeoJSONSubResult._deserialize(stored, api=None, workspace_id=1)
    assert data is stored and isinstance(data["labels"][0], MapLabel) and isinstance(data["legend"], MapLegend)
    assert data["interaction_groups"] == {"g": [1]}
    empty = _GeoJSONSubResult._deserialize({"labels": [], "legend": []}, api=None, workspace_id=1)
    assert empty["labels"] == [] and empty["legend"]._serialize() == []
    with pytest.raises(KeyError, match="labels"):
        _GeoJSONSubResult._deserialize({"legend": []}, api=None, workspace_id=1)
    with pytest.raises(TypeError):
        _GeoJSONSubResult._deserialize({}, api=None)


# --- GeoJSON and map containers --------------------------------------------------------------------

def test_map_result_converts_its_features_once_and_on_assignment():
    assert MapResult([]).geojson == {"type": "FeatureCollection", "features": []}
    assert list(MapResult([]).geojson) == ["type", "features"]
    features = [MapPoint(1, 2), MapPolyline(MapPoint(1, 2), MapPoint(3, 4))]
    result = MapResult(features)
    assert result.geojson["features"] == [f._geojson for f in features]
    assert MapResult(tuple(features)).geojson == result.geojson and result.features is features
    features.append(MapPoint(5, 6))
    assert len(result.geojson["features"]) == 2
    result.features = features
    assert len(result.geojson["features"]) == 3


def test_geojson_property():
    result = GeoJSONResult({"a": 1})
    result.geojson = {"b": 2}
    assert result.geojson == {"b": 2}
    assert GeoJSONResult(None).geojson is None and GeoJSONResult(None)._sub_results[0].geojson is None
    for value in (collections.OrderedDict(), munch.Munch()):
        with pytest.raises(TypeError, match="Argument 'geojson' has incorrect type"):
            GeoJSONResult(value)
    with pytest.raises(TypeError, match="Argument 'value' has incorrect type"):
        result.geojson = "text"
    map_result = MapResult([])
    before = map_result.geojson
    with pytest.raises(NotImplementedError):
        map_result.geojson = {}
    with pytest.raises(TypeError, match="Argument 'value'"):
        MapAndDataResult([], DataGroup()).geojson = "x"
    assert map_result.geojson is before
    result._geojson = [1]
    with pytest.raises(TypeError, match="^Expected dict, got list$"):
        result.geojson


def test_failing_features_assignment_keeps_the_previous_collection():
    result = MapResult([MapPoint(1, 2)])
    before = result.geojson
    with pytest.raises(AttributeError):
        result.features = [object()]
    assert result.geojson is before and result._features == [result._features[0]]


def test_map_and_geojson_results_serialise_alike():
    features = [MapPoint(1, 2, identifier="a")]
    labels, legend, groups = [MapLabel(1, 2, "x", 3)], MapLegend([(Color(1, 2, 3), "l")]), {"g": features}
    by_map = MapResult(features, labels, legend, interaction_groups=groups)
    by_geojson = GeoJSONResult(MapResult._features_to_geojson(features), labels, legend, interaction_groups=groups)
    assert by_map._serialize() == by_geojson._serialize()
    assert list(by_map._serialize()) == ["geojson"]
    with_data = MapAndDataResult(features, DataGroup(a=DataItem("A", 1)), labels)
    assert list(with_data._serialize()) == ["geojson", "data"]
    first, second = with_data._sub_results, with_data._sub_results
    assert first[0] is not second[0] and isinstance(first[1], _DataSubResult)
    assert GeoJSONAndDataResult({}, None).data is None
    with pytest.raises(TypeError):
        GeoJSONAndDataResult({})


def test_feature_that_writes_itself_raises_recursion_error():
    class Looping(MapPoint):
        @property
        def _geojson_properties(self):
            return self._geojson

    feature = Looping(1, 2)
    depth_support.raises_recursion_error(lambda: feature._geojson)
    depth_support.raises_recursion_error(lambda: MapResult._features_to_geojson([feature]))


def test_subclass_conversion_is_used_by_map_result_only():
    class Counting(MapResult):
        @staticmethod
        def _features_to_geojson(features):
            return {"type": "FeatureCollection", "features": [], "counted": len(features)}

    assert Counting([MapPoint(1, 2)]).geojson["counted"] == 1

    class CountingData(MapAndDataResult):
        _features_to_geojson = Counting._features_to_geojson

    assert "counted" not in CountingData([MapPoint(1, 2)], DataGroup()).geojson


# --- content that changes while it is read ---------------------------------------------------------

class EmptyingPoint(MapPoint):
    """A point whose latitude read first empties the list it was given in."""

    @property
    def lat(self):
        self.held.clear()
        gc.collect()
        return super().lat


def emptying_point(held, lat, lon):
    point = EmptyingPoint(lat, lon)
    point.held = held
    return point


def test_polygon_points_emptied_while_written():
    points = []
    points.extend([emptying_point(points, 0, 0), MapPoint(0, 1), MapPoint(1, 1)])
    polygon = MapPolygon(points)
    # As [[p.lon, p.lat] for p in points] followed by the first point again: there is none left.
    with pytest.raises(IndexError):
        polygon._geojson
    points.extend([MapPoint(1, 0), MapPoint(2, 0), MapPoint(2, 2)])
    assert polygon._geojson["geometry"]["coordinates"] == [[[0, 1], [0, 2], [2, 2], [0, 1]]]


def test_polyline_and_feature_lists_emptied_while_converted():
    features = []
    features.extend([emptying_point(features, 1, 2), MapPoint(3, 4)])
    assert [f["geometry"]["coordinates"] for f in MapResult(features).geojson["features"]] == [[2, 1]]

    class EmptyingColor(Color):
        @property
        def hex(self):
            entries.clear()
            gc.collect()
            return super().hex

    entries = [(EmptyingColor(255, 0, 0), "Road"), (Color(0, 0, 255), "Water")]
    assert MapLegend(entries)._serialize() == [{"color": "#ff0000", "label": "Road"}]


def test_interaction_group_members_emptied_while_read():
    class Emptying(MapPoint):
        @property
        def _identifier(self):
            members.clear()
            gc.collect()
            return "a"

        @_identifier.setter
        def _identifier(self, value):
            pass

    members = [Emptying(1, 2), "b", 3]
    payload = _GeoJSONSubResult({}, interaction_groups={"g": members})._serialize()
    assert payload["interaction_groups"] == {"g": ["a"]}
