"""Serialising a map view result of 10,000 points and 1,000 polygons (MapResult made from the
features, then its payload), against `json.dumps` of the equivalent GeoJSON dict built by hand.

The kit turns every feature into a GeoJSON Feature (properties, geometry, identifier) and writes
the payload of the map sub-result; the baseline only writes the finished dict as JSON text.

Target: the kit takes at most 2x the time of the baseline (speed-up >= 0.5)."""
import json

from harness import Case, compare

from brivet.core import Color
from brivet.views import MapLabel, MapLegend, MapPoint, MapPolygon, MapResult

POINTS, POLYGONS, CORNERS = 10_000, 1_000, 12
COLOR = Color(200, 40, 40)


def features():
    points = [MapPoint(52.0 + i * 1e-4, 4.0 + i * 1e-4, title=f"Point {i}", icon="circle", identifier=i + 1)
              for i in range(POINTS)]
    polygons = [MapPolygon([MapPoint(51.0 + j * 1e-3 + 1e-4 * (k % 3), 5.0 + 1e-4 * k) for k in range(CORNERS)],
                           title=f"Plot {j}", color=COLOR, identifier=f"plot-{j}")
                for j in range(POLYGONS)]
    return points + polygons


def by_hand(items):
    """The same payload written as plain dicts."""
    hex_black = Color.brivet_black().hex
    collection = []
    for f in items:
        if isinstance(f, MapPoint):
            collection.append({"type": "Feature",
                               "properties": {"title": f._title, "marker-color": hex_black, "marker-size": "medium",
                                              "icon": "circle"},
                               "geometry": {"type": "Point", "coordinates": [f.lon, f.lat]}, "id": f._identifier})
        else:
            ring = [[p.lon, p.lat] for p in f.points] + [[f.points[0].lon, f.points[0].lat]]
            collection.append({"type": "Feature",
                               "properties": {"title": f._title, "stroke": COLOR.hex, "fill": COLOR.hex},
                               "geometry": {"type": "Polygon", "coordinates": [ring]}, "id": f._identifier})
    return {"geojson": {"geojson": {"type": "FeatureCollection", "features": collection},
                        "labels": [{"lat": 52.0, "lon": 4.0, "text": "Site", "scale": 10.0, "fixed_size": False}],
                        "legend": [{"color": COLOR.hex, "label": "Plot"}], "interaction_groups": {}}}


def main():
    items = features()
    labels, legend = [MapLabel(52, 4, "Site", 10)], MapLegend([(COLOR, "Plot")])
    payload = by_hand(items)
    assert MapResult(items, labels, legend)._serialize() == payload
    namespace = {"MapResult": MapResult, "items": items, "labels": labels, "legend": legend, "payload": payload,
                 "json": json}
    compare("Map view result of 10,000 points and 1,000 polygons", "json.dumps of the GeoJSON dict", [
        Case("MapResult(features)._serialize()", "MapResult(items, labels, legend)._serialize()",
             "json.dumps(payload)"),
    ], namespace, number=5, repeat=5)


if __name__ == "__main__":
    main()
