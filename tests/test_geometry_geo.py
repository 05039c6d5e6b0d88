"""Coordinate-system conversions, the RD/WGS84 converter and the geographic
shapes."""
import math
import warnings

import numpy as np
import pytest

import brivet.geometry as g
from brivet.geometry import GeoPoint, GeoPolygon, GeoPolyline, Point, RDWGSConverter

X_WARNING = "The given x-coordinate lies outside of the RD coordinate system bounds."
Y_WARNING = "The given y-coordinate lies outside of the RD coordinate system bounds."
LAT_WARNING = "The given latitude lies outside of the RD coordinate system bounds."
LON_WARNING = "The given longitude lies outside of the RD coordinate system bounds."


def caught(call):
    """(result, warning texts) of a call."""
    with warnings.catch_warnings(record=True) as records:
        warnings.simplefilter("always")
        result = call()
    for record in records:
        assert record.category is UserWarning
    return result, [str(record.message) for record in records]


# ------------------------------------------------------------------ coordinate conversions


@pytest.mark.parametrize("function, given, expected", [
    (g.cartesian_to_cylindrical, (3, 4, 5), [5.0, 0.9272952180016122, 5.0]),
    (g.cartesian_to_cylindrical, (0, 0, 7), [0.0, 0.0, 7.0]),
    (g.cartesian_to_cylindrical, (-1, 0, 0), [1.0, math.pi, 0.0]),
    (g.cylindrical_to_cartesian, (2, math.pi / 2, 1), [1.2246467991473532e-16, 2.0, 1.0]),
    (g.cartesian_to_spherical, (0, 0, 2), [2.0, 0.0, 0.0]),
    (g.cartesian_to_spherical, (0, 0, -2), [2.0, math.pi, 0.0]),
    (g.cartesian_to_spherical, (1, 0, 0), [1.0, math.pi / 2, 0.0]),
    (g.cartesian_to_spherical, (0, 1, 0), [1.0, math.pi / 2, math.pi / 2]),
    (g.cartesian_to_spherical, (1, 2, 3, 4), [3.7416573867739413, 0.6405223126794245, 1.1071487177940904]),
    (g.spherical_to_cartesian, (1, 0, 0.7), [0.0, 0.0, 1.0]),
    (g.spherical_to_cartesian, (2, math.pi / 2, 0), [2.0, 0.0, 1.2246467991473532e-16]),
])
def test_worked_examples(function, given, expected):
    result = function(given)
    assert type(result) is np.ndarray and result.dtype == np.float64 and result.shape == (3,)
    assert result.tolist() == expected


@pytest.mark.parametrize("forward, back", [
    (g.cartesian_to_cylindrical, g.cylindrical_to_cartesian),
    (g.cartesian_to_spherical, g.spherical_to_cartesian),
])
def test_round_trips_and_input_kinds(forward, back):
    for point in ((1.5, -2.25, 3.0), (-4.0, 0.5, -0.125)):
        result = forward(point)
        for same in (list(point), np.array(point), Point(*point)):
            assert forward(same).tolist() == result.tolist()
        assert back(result) == pytest.approx(point, abs=1e-12)


def test_integers_are_exact_and_other_numbers_are_accepted():
    big = 2**40 + 1  # squared exactly as an int, rounded once
    r = math.sqrt(big**2 + big**2 + 1)
    assert g.cartesian_to_spherical((big, big, 1))[0] == r
    assert g.cartesian_to_cylindrical((True, 0, False)).tolist() == [1.0, 0.0, 0.0]
    assert g.cartesian_to_spherical(np.array([3, 4, 0])).tolist() == [5.0, math.pi / 2, 0.9272952180016122]
    assert g.cartesian_to_cylindrical((3, 4, "5")).tolist() == [5.0, 0.9272952180016122, 5.0]  # z only converted
    assert g.cartesian_to_cylindrical((np.float32(3), np.float32(4), 5)).tolist() == [5.0, 0.9272952180016122, 5.0]


def test_conversion_errors():
    with pytest.raises(ValueError, match=r"^not enough values to unpack \(expected 3, got 2\)$"):
        g.cartesian_to_cylindrical((3, 4))
    with pytest.raises(ValueError, match=r"^too many values to unpack \(expected 3\)$"):
        g.spherical_to_cartesian([1, 2, 3, 4])
    with pytest.raises(IndexError):
        g.cartesian_to_spherical((3, 4))
    with pytest.raises(TypeError):
        g.cylindrical_to_cartesian((1, "a", 0))
    with pytest.raises(ZeroDivisionError, match="^float division by zero$"):
        g.cartesian_to_spherical((0, 0, 0))
    with pytest.raises(OverflowError):
        g.cartesian_to_cylindrical((1e200, 0.0, 0))
    for function, given in ((g.spherical_to_cartesian, (1, math.inf, 0)), (g.cylindrical_to_cartesian, (1, math.inf, 0))):
        with pytest.raises(ValueError, match="^math domain error$"):
            function(given)


def test_numpy_items_follow_numpy():
    with pytest.warns(RuntimeWarning, match="invalid value"):
        result = g.cartesian_to_spherical(np.zeros(3))
    assert result[0] == 0.0 and math.isnan(result[1]) and result[2] == 0.0
    with np.errstate(all="raise"), pytest.raises(FloatingPointError):
        g.cartesian_to_spherical(np.zeros(3))
    with pytest.warns(RuntimeWarning, match="overflow"):
        assert g.cartesian_to_cylindrical(np.array([1e200, 0.0, 0.0]))[0] == math.inf


def test_point_local_coordinates_use_the_conversion():
    assert Point(1, 1, 3).get_local_coordinates((1, 1, 1), spherical=True).tolist() == [2.0, 0.0, 0.0]


# ------------------------------------------------------------------ RD / WGS84


def test_converter_worked_examples():
    assert caught(lambda: RDWGSConverter.from_rd_to_wgs((155000, 463000))) == ([52.1551744, 5.38720621], [])
    assert caught(lambda: RDWGSConverter.from_wgs_to_rd((52.1551744, 5.38720621))) == ([155000.0, 463000.0], [])
    assert RDWGSConverter.from_rd_to_wgs([100000, 400000]) == [51.58622002612262, 4.593598946594964]
    assert RDWGSConverter.from_wgs_to_rd(coords=(51.58622, 4.5936)) == [100000.07374955968, 399999.9964403844]
    there = RDWGSConverter.from_rd_to_wgs((100000, 400000))
    assert RDWGSConverter.from_wgs_to_rd(there) == [100000.00077805093, 400000.0001417628]
    assert RDWGSConverter.from_rd_to_wgs((100000.0, 400000.0, "ignored")) == there
    assert RDWGSConverter().from_rd_to_wgs((155000, 463000)) == [52.1551744, 5.38720621]


def test_corners_give_the_wgs_bounds_without_warnings():
    low, warned = caught(lambda: RDWGSConverter.from_rd_to_wgs((-7000, 289000)))
    assert low == [50.56846369435836, 3.100559333335453] and warned == []
    high, warned = caught(lambda: RDWGSConverter.from_rd_to_wgs((300000, 629000)))
    assert high == [53.627020058901856, 7.578928993560541] and warned == []
    assert caught(lambda: RDWGSConverter.from_wgs_to_rd(low))[1] == []
    assert caught(lambda: RDWGSConverter.from_wgs_to_rd(high))[1] == []


@pytest.mark.parametrize("coords, expected", [
    ((-7000.001, 400000), [X_WARNING]),
    ((300000.5, 400000), [X_WARNING]),
    ((100000, 288999), [Y_WARNING]),
    ((0, 0), [Y_WARNING]),
    ((-8000, 700000), [X_WARNING, Y_WARNING]),
    ((math.nan, math.nan), []),
])
def test_rd_warnings(coords, expected):
    result, warned = caught(lambda: RDWGSConverter.from_rd_to_wgs(coords))
    assert warned == expected and len(result) == 2
    if coords == (0, 0):
        assert result == [47.97476748339615, 3.313542365310774]
    if math.isnan(coords[0]):
        assert all(math.isnan(v) for v in result)


def test_wgs_warnings_and_failures():
    result, warned = caught(lambda: RDWGSConverter.from_wgs_to_rd((0, 0)))
    assert warned == [LAT_WARNING, LON_WARNING] and result == [-596685.5857478268, -5693465.173822773]
    assert caught(lambda: RDWGSConverter.from_wgs_to_rd((52.0, 8.0)))[1] == [LON_WARNING]
    result, warned = caught(lambda: pytest.raises(IndexError, RDWGSConverter.from_rd_to_wgs, (-8000,)))
    assert warned == [X_WARNING]  # the x check runs before y is read
    with pytest.raises(TypeError):
        RDWGSConverter.from_rd_to_wgs(("a", 400000))
    with pytest.raises(OverflowError), pytest.warns(UserWarning, match="x-coordinate"):
        RDWGSConverter.from_rd_to_wgs((1e305, 400000))


def test_converter_reads_its_reference_point_from_the_class():
    original = RDWGSConverter.X0
    try:
        RDWGSConverter.X0 = 165000
        assert RDWGSConverter.from_rd_to_wgs((165000, 463000)) == [52.1551744, 5.38720621]
    finally:
        RDWGSConverter.X0 = original
    assert RDWGSConverter.from_rd_to_wgs((155000, 463000)) == [52.1551744, 5.38720621]


# ------------------------------------------------------------------ geographic shapes


def test_geo_point_range_checks():
    point = GeoPoint(90, -180)
    assert (point.lat, point.lon) == (90.0, -180.0) and type(point.lat) is float
    assert GeoPoint(lat=-90, lon=180).lon == 180.0
    with pytest.raises(ValueError, match="^GeoPoint latitude should be between -90 and 90 degrees$"):
        GeoPoint(90.000001, 0)
    with pytest.raises(ValueError, match="^GeoPoint latitude should be between -90 and 90 degrees$"):
        GeoPoint(100, 200)
    with pytest.raises(ValueError, match="^GeoPoint longitude should be between -180 and 180 degrees$"):
        GeoPoint(0, -180.5)
    assert math.isnan(GeoPoint(math.nan, 0).lat)
    with pytest.raises(TypeError):
        GeoPoint("52", 5)
    point.lat = 400  # plain attributes, not checked again
    assert point.lat == 400


def test_geo_point_equality_and_representation():
    point = GeoPoint(52, 5)
    assert repr(point) == "GeoPoint(lat=52.0, lon=5.0)"
    assert repr(GeoPoint(52, 5.38720621)) == "GeoPoint(lat=52.0, lon=5.38720621)"
    assert repr(GeoPoint(1e-05, 0)) == "GeoPoint(lat=1e-05, lon=0.0)"
    assert point == GeoPoint(52 + 1e-12, 5) and point != GeoPoint(52.001, 5) and point != GeoPoint(52, 5.001)
    assert point != (52.0, 5.0) and (point == (52.0, 5.0)) is False
    nan = GeoPoint(math.nan, 0)
    assert nan != nan
    with pytest.raises(TypeError):
        hash(point)
    with pytest.raises(TypeError):
        {point}


def test_geo_point_rd():
    point = GeoPoint.from_rd((155000, 463000))
    assert repr(point) == "GeoPoint(lat=52.1551744, lon=5.38720621)" and point.rd == (155000.0, 463000.0)
    far = GeoPoint(0, 0)
    for _ in range(2):  # warned at every read
        result, warned = caught(lambda: far.rd)
        assert warned == [LAT_WARNING, LON_WARNING] and type(result) is tuple and len(result) == 2
    assert GeoPoint.from_rd([100000, 400000]).rd == (100000.00077805093, 400000.0001417628)

    class Place(GeoPoint):
        pass

    assert type(Place.from_rd((155000, 463000))) is Place
    with pytest.raises(ValueError, match="latitude"):  # the converted values are checked as any construction
        caught(lambda: GeoPoint.from_rd((0, 1e9)))


def test_polyline_and_polygon():
    a, b, c = GeoPoint(52, 5), GeoPoint(52.1, 5.1), GeoPoint(52.2, 5.0)
    line = GeoPolyline(a, b)
    assert repr(line) == "GeoPolyline(GeoPoint(lat=52.0, lon=5.0), GeoPoint(lat=52.1, lon=5.1))"
    assert line._points == (a, b) and line._points[0] is a
    points = line.points
    points.append(c)
    assert line.points == [a, b] and line.points is not line.points
    assert GeoPolyline(a, a)._points == (a, a)
    for args in ((), (a,)):
        with pytest.raises(ValueError, match=r"^GeoPolyline should have at least two points\.$"):
            GeoPolyline(*args)
    with pytest.raises(ValueError, match=r"^GeoPolygon should have at least three points\.$"):
        GeoPolygon(a, b)
    with pytest.raises(TypeError):
        GeoPolyline(points=[a, b])
    assert repr(GeoPolygon(a, b, "x")) == "GeoPolygon(GeoPoint(lat=52.0, lon=5.0), GeoPoint(lat=52.1, lon=5.1), 'x')"


def test_shape_equality():
    a, b, c = GeoPoint(52, 5), GeoPoint(52.1, 5.1), GeoPoint(52.2, 5.0)
    polygon = GeoPolygon(a, b, c)
    assert polygon == GeoPolygon(GeoPoint(52, 5), GeoPoint(52.1, 5.1), GeoPoint(52.2, 5.0))
    assert polygon != GeoPolygon(b, c, a) and polygon != GeoPolygon(c, b, a) and polygon != GeoPolygon(a, b, c, a)
    assert GeoPolyline(a, b, c) != polygon and polygon != GeoPolyline(a, b, c)
    nan = GeoPoint(math.nan, 0)
    assert GeoPolyline(nan, a) != GeoPolyline(nan, a)  # element equality, no identity shortcut
    with pytest.raises(TypeError):
        hash(polygon)

    class Ring(GeoPolygon):
        pass

    assert Ring(a, b, c) == polygon and polygon == Ring(a, b, c)
