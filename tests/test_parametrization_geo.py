"""The geographic point, line and area fields, single and multiple, and the geometry-selection fields:
their elements for the editor and the JSON form of their values."""
import collections
import collections.abc

import pytest

import brivet.parametrization as form
from brivet.geometry import GeoPoint, GeoPolygon, GeoPolyline

A, B, C = {"lat": 1.0, "lon": 2.0}, {"lat": 3.0, "lon": 4.0}, {"lat": 5.0, "lon": 6.0}
BAD = {"lat": 95.0, "lon": 4.0}


def points(shape):
    return [(p.lat, p.lon) for p in shape.points]


def triangle():
    return GeoPolygon(GeoPoint(1, 2), GeoPoint(3, 4), GeoPoint(5, 6))


# ------------------------------------------------------------------ single shapes

@pytest.mark.parametrize("value, expected", [
    ({"lat": 52.1, "lon": 4.3}, (52.1, 4.3)),
    ({"lat": 52, "lon": 4, "alt": 7}, (52.0, 4.0)),
    ({"lat": "52.1", "lon": 4.3}, None),
    ({"lat": True, "lon": 4.3}, None),
    ({"lat": 52.1, "lon": None}, None),
    ({"lat": 91, "lon": 4.3}, None),
    ({"lat": 1, "lon": -181}, None),
    ({"lat": "x"}, None),  # the latitude is refused before the longitude is looked up
    (None, None),
])
def test_point_decoding(value, expected):
    point = form.GeoPointField._deserialize_param(value)
    if expected is None:
        assert point is None
    else:
        assert type(point) is GeoPoint and (point.lat, point.lon) == expected


@pytest.mark.parametrize("value, error", [({"lon": 4.3}, KeyError), (5, TypeError), ([1, 2], TypeError)])
def test_point_decoding_errors(value, error):
    with pytest.raises(error):
        form.GeoPointField._deserialize_param(value)


@pytest.mark.parametrize("field, value, expected", [
    (form.GeoPolylineField, [A, B], [(1, 2), (3, 4)]),
    (form.GeoPolylineField, (A, B, C), [(1, 2), (3, 4), (5, 6)]),
    (form.GeoPolylineField, [A], None),
    (form.GeoPolylineField, [], None),
    (form.GeoPolylineField, [A, BAD, B], None),
    (form.GeoPolylineField, None, None),
    (form.GeoPolygonField, [A, B, C, A], [(1, 2), (3, 4), (5, 6)]),
    (form.GeoPolygonField, [A, B, C, "anything"], [(1, 2), (3, 4), (5, 6)]),  # the closing entry is not read
    (form.GeoPolygonField, [A, B, C], None),  # unclosed: only a and b remain
    (form.GeoPolygonField, [A, B, BAD, C, A], None),
    (form.GeoPolygonField, None, None),
])
def test_line_and_area_decoding(field, value, expected):
    shape = field._deserialize_param(value)
    if expected is None:
        assert shape is None
    else:
        assert points(shape) == expected


@pytest.mark.parametrize("field, value, message", [
    (form.GeoPolylineField, 5, "^GeoPolyline must be constructed from a sequence of GeoPoints.$"),
    (form.GeoPolygonField, 5, "^GeoPolygon must be constructed from a sequence of GeoPoints.$"),
    (form.GeoPolygonField, {"a": A}, "^GeoPolygon must be constructed from a sequence of GeoPoints.$"),
])
def test_line_and_area_decoding_refuses_what_is_no_sequence(field, value, message):
    with pytest.raises(TypeError, match=message) as info:
        field._deserialize_param(value)
    assert info.value.__suppress_context__


class Lookup(collections.abc.Mapping):
    """A mapping over a dict of its own: a slice is a missing key (from 3.12) or an unhashable one."""

    def __init__(self, items):
        self.items_ = dict(items)

    def __getitem__(self, key):
        return self.items_[key]

    def __iter__(self):
        return iter(self.items_)

    def __len__(self):
        return len(self.items_)


@pytest.mark.parametrize("mapping", [
    collections.defaultdict(list, {"a": A}), collections.OrderedDict(a=A), Lookup({"a": A}), {},
], ids=["defaultdict", "OrderedDict", "Mapping", "empty dict"])
def test_area_decoding_refuses_mappings_and_leaves_them_unchanged(mapping):
    before = dict(mapping)
    with pytest.raises(TypeError, match="^GeoPolygon must be constructed from a sequence of GeoPoints.$") as info:
        form.GeoPolygonField._deserialize_param(mapping)
    assert info.value.__suppress_context__
    assert dict(mapping) == before  # a dict with a default stored no slice key


def test_shapes_encode_and_decode_unchanged():
    line = GeoPolyline(GeoPoint(1, 2), GeoPoint(3, 4))
    assert form.GeoPointField._serialize_param(GeoPoint(1, 2)) == A
    assert form.GeoPolylineField._serialize_param(line) == [A, B]
    ring = form.GeoPolygonField._serialize_param(triangle())
    assert ring == [A, B, C, A] and ring[0] is not ring[3]
    assert points(form.GeoPolygonField._deserialize_param(ring)) == points(triangle())
    assert points(form.GeoPolylineField._deserialize_param(form.GeoPolylineField._serialize_param(line))) == \
        points(line)
    with pytest.raises(AttributeError):
        form.GeoPointField._serialize_param(None)


def test_the_base_has_no_codec():
    with pytest.raises(NotImplementedError):
        form._GeoField._serialize_param(GeoPoint(1, 2))
    with pytest.raises(NotImplementedError):
        form._GeoField._deserialize_param(A)


@pytest.mark.parametrize("make, type_, default", [
    (lambda: form.GeoPointField("Point"), "geo_point", None),
    (lambda: form.GeoPointField("Point", default=GeoPoint(1, 2)), "geo_point", A),
    (lambda: form.GeoPolygonField("Area", default=triangle()), "geo_polygon", [A, B, C, A]),
    (lambda: form._GeoMultiPointField("Points"), "geo_multi_point", []),
    (lambda: form._GeoMultiPolylineField("Lines", default=[]), "geo_multi_polyline", []),
    (lambda: form._GeoMultiPolygonField("Areas", default=[triangle()]), "geo_multi_polygon", [[A, B, C, A]]),
])
def test_geo_field_elements(make, type_, default):
    field = make()
    element = field._generate_entity_type("map.shape")
    assert list(element.items()) == [("name", "map.shape"), ("description", None),
                                     ("parametrization_path", "map.shape"), ("type", type_),
                                     ("ui_name", field._ui_name), ("default", default), ("visible", None),
                                     ("callback_exceptions", [])]
    assert field._specific_validation("anything", None) is None


def test_geo_field_name_and_stored_default():
    assert form.GeoPointField("P", name="own")._generate_entity_type("a.b")["name"] == "own"
    assert form.GeoPointField("P", name="")._generate_entity_type("a.b")["name"] == "a.b"
    default = form._GeoMultiPointField("Points")._default
    assert default == [] and default is not form._GeoMultiPointField("Points")._default
    with pytest.raises(TypeError, match="^Argument 'description' has incorrect type"):
        form.GeoPointField("P", description=1)
    with pytest.raises(TypeError):
        form.GeoPointField("P", flex=50)


# ------------------------------------------------------------------ multiple shapes

@pytest.mark.parametrize("field, value, expected", [
    (form._GeoMultiPointField, [A, B], [(1, 2), (3, 4)]),
    (form._GeoMultiPointField, [A, BAD], []),
    (form._GeoMultiPointField, [], []),
    (form._GeoMultiPolylineField, [[A, B], [B, C]], [[(1, 2), (3, 4)], [(3, 4), (5, 6)]]),
    (form._GeoMultiPolylineField, [[A, B], [C]], []),
    (form._GeoMultiPolygonField, [[A, B, C, A]], [[(1, 2), (3, 4), (5, 6)]]),
    (form._GeoMultiPolygonField, [[A, B, C, A], None], []),
])
def test_multiple_decoding(field, value, expected):
    shapes = field._deserialize_param(value)
    assert type(shapes) is list
    decoded = [(s.lat, s.lon) if isinstance(s, GeoPoint) else points(s) for s in shapes]
    assert decoded == expected


@pytest.mark.parametrize("field, value, error, message", [
    (form._GeoMultiPointField, None, TypeError,
     "^Could not create a list of GeoPoint objects: value is not a sequence.$"),
    (form._GeoMultiPolylineField, 3, TypeError,
     "^Could not create a list of GeoPolyline objects: value is not a sequence.$"),
    (form._GeoMultiPolygonField, None, TypeError,
     "^Could not create a list of GeoPolygon objects: value is not a sequence.$"),
    (form._GeoMultiPolylineField, [[A, B], 7], TypeError,
     "^GeoPolyline must be constructed from a sequence of GeoPoints.$"),
    (form._GeoMultiPointField, [{"lat": 1.0}], KeyError, "lon"),
])
def test_multiple_decoding_errors(field, value, error, message):
    with pytest.raises(error, match=message):
        field._deserialize_param(value)


def test_multiple_encoding():
    assert form._GeoMultiPolygonField._serialize_param([triangle()]) == [[A, B, C, A]]
    assert form._GeoMultiPointField._serialize_param((GeoPoint(1, 2), GeoPoint(3, 4))) == [A, B]
    assert form._GeoMultiPolylineField._serialize_param([]) == []
    with pytest.raises(TypeError):
        form._GeoMultiPointField._serialize_param(None)


# ------------------------------------------------------------------ geometry selection

def test_geometry_select_elements():
    single = form.GeometrySelectField("Pick", view="view_geometry", default="beam-1")._generate_entity_type("pick")
    assert list(single.items()) == [("name", "pick"), ("description", None), ("parametrization_path", "pick"),
                                    ("type", "geometry_select"), ("ui_name", "Pick"), ("default", "beam-1"),
                                    ("flex", None), ("view", "view_geometry"), ("visible", None),
                                    ("callback_exceptions", [])]
    multi = form.GeometryMultiSelectField("Pick", default=["a", "b"])._generate_entity_type("pick")
    assert list(multi)[-4:] == ["visible", "callback_exceptions", "min_select", "max_select"]
    assert (multi["type"], multi["default"], multi["min_select"], multi["max_select"]) == \
        ("geometry_multi_select", ["a", "b"], 1, None)


@pytest.mark.parametrize("kwargs, message", [
    ({"min_select": 0}, "^min_select must be >= 1$"),
    ({"min_select": 3, "max_select": 2}, "^max_select must be >= min_select$"),
    ({"min_select": 3, "max_select": 3}, None),
    ({"min_select": 7}, None),
])
def test_selection_bounds(kwargs, message):
    if message is None:
        field = form.GeometryMultiSelectField("Pick", **kwargs)
        assert (field._min_select, field._max_select) == (kwargs["min_select"], kwargs.get("max_select"))
    else:
        with pytest.raises(ValueError, match=message):
            form.GeometryMultiSelectField("Pick", **kwargs)


@pytest.mark.parametrize("field, value, message", [
    (form.GeometrySelectField("P"), "id", None),
    (form.GeometrySelectField("P"), 5, "GeometrySelectField value 5 is not a string but <class 'int'>"),
    (form.GeometrySelectField("P"), None, "GeometrySelectField value None is not a string but <class 'NoneType'>"),
    (form.GeometryMultiSelectField("P", min_select=3), [], None),
    (form.GeometryMultiSelectField("P"), ["a", "b"], None),
    (form.GeometryMultiSelectField("P"), "a", "GeometryMultiSelectField value a is not a list but <class 'str'>"),
    (form.GeometryMultiSelectField("P"), ["a", 5],
     "GeometryMultiSelectField value 5 is not a string but <class 'int'>"),
])
def test_selection_checks(field, value, message):
    if message is None:
        assert field._specific_validation(value) is None
    else:
        with pytest.raises(ValueError) as info:
            field._specific_validation(value)
        assert str(info.value) == message
