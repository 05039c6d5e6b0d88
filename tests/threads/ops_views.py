import base64
import collections
import copy
import datetime

import pandas as pd

from brivet import views
from brivet.core import Color, File
from brivet.geometry import Point
from pandas_support import styled

MODULES = [views]

# The classes as app code imports them, so that a rebound module global reaches
# only the native code that looks it up.
(DataGroup, DataItem, DataResult, DataView, GeoJSONResult, ImageResult, InteractionEvent, Label, MapAndDataResult,
 MapLabel, MapLegend, MapPoint, MapPolygon, MapPolyline, MapResult, PDFResult, PlotlyResult, Summary, SummaryItem,
 TableCell, TableHeader, TableResult, WebResult, _GeoJSONSubResult) = (
    views.DataGroup, views.DataItem, views.DataResult, views.DataView, views.GeoJSONResult, views.ImageResult,
    views.InteractionEvent, views.Label, views.MapAndDataResult, views.MapLabel, views.MapLegend, views.MapPoint,
    views.MapPolygon, views.MapPolyline, views.MapResult, views.PDFResult, views.PlotlyResult, views.Summary,
    views.SummaryItem, views.TableCell, views.TableHeader, views.TableResult, views.WebResult,
    views._GeoJSONSubResult)

PNG = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")
SVG = b'<?xml version="1.0"?>\n<!-- drawn -->\n<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>'


def _group():
    return DataGroup(
        length=DataItem("Length", 12.5, suffix="m", number_of_decimals=1,
                        subgroup=DataGroup(DataItem("Part", 2, subgroup=DataGroup(DataItem("Leaf", "x"))))),
        width=DataItem("Width", 3, prefix="~", status=views.DataStatus.WARNING, status_message="wide"))


def _summary():
    return Summary(length=SummaryItem("Length", float, "get_data", "length", suffix="m"),
                   part=SummaryItem("Part", float, "get_data", "length.pos0"))


def _data_payload(state):
    group, summary = state
    result = DataResult(group)
    result._validate(summary, "get_data")
    summary._validate(collections.OrderedDict(get_data=None))
    return [result._serialize(), summary._serialize(), views._DataSubResult._get_maximum_data_depth(group)]


def _table_from_lists():
    styled = TableCell(1.5, text_color=Color(255, 0, 0), background_color=Color(0, 0, 255), text_style="bold")
    rows = [[styled, "a", datetime.date(2024, 1, 31)], [2, None, True], [3.5]]
    columns = [TableHeader("n", num_decimals=1), TableHeader("s", align="left"), "when"]
    row_headers = [TableHeader("r", num_decimals=2), "s", TableHeader("t", align="right")]
    return rows, columns, row_headers


def _table_payload(state):
    rows, columns, row_headers = state
    return TableResult(rows, column_headers=columns, row_headers=row_headers)._serialize()


def _frame():
    return pd.DataFrame({"a": [1.0, float("nan")], "b": ["x", "y"], "c": [1, 2]})


def _frame_payload(frame):
    return TableResult(frame)._serialize()


def _style(value):
    if value == "x":
        return "background-color: red; font-weight: bold; text-align: center; color: #00f"
    return "font-style: italic; text-align: center"


def _styled_payload(frame):
    # Styling computes into the Styler, so each run styles its own.
    return TableResult(styled(frame, _style))._serialize()


def _map_features():
    corner = [MapPoint(0, 0), MapPoint(0, 10), MapPoint(10, 10)]
    hole = MapPolygon([MapPoint(1, 1), MapPoint(1, 2), MapPoint(2, 2)])
    features = [
        MapPoint(52.0, 4.0, title="Site", icon="pin", size="large", identifier="site",
                 entity_links=[views.MapEntityLink("Site", 7)]),
        MapPolyline(MapPoint(1, 2), MapPoint(3, 4), color=Color(0, 255, 0), identifier=2),
        MapPolygon(corner, holes=[hole], color=Color(0, 0, 255), description="plot"),
    ]
    labels = [MapLabel(52, 4, "A", 10, fixed_size=True)]
    legend = MapLegend([(Color(255, 0, 0), "Road"), (Color(0, 0, 255), "Water")])
    return features, labels, legend


def _map_payload(state):
    features, labels, legend = state
    groups = {"sites": [features[0], "extra"], "lines": [features[1]]}
    payloads = [MapResult(features, labels, legend, interaction_groups=groups)._serialize(),
                MapAndDataResult(features, DataGroup(DataItem("a", 1)), labels)._serialize()]
    read_back = _GeoJSONSubResult._deserialize(copy.deepcopy(payloads[0]["geojson"]), api=None, workspace_id=1)
    return payloads + [[label._serialize() for label in read_back["labels"]], read_back["legend"]._serialize()]


def _document_payloads(state):
    figure, png, svg = state
    return [WebResult(url="https://example.test/page")._serialize(),
            PDFResult(url="https://example.test/report.pdf")._serialize(),
            PlotlyResult(figure)._serialize(), PlotlyResult('{"data": []}')._serialize(),
            ImageResult(File.from_data(png))._serialize(), ImageResult(File.from_data(svg))._serialize(),
            GeoJSONResult({"type": "FeatureCollection", "features": []})._serialize()]


def _labels_payload(points):
    return [Label(point, "Top", "line", size_factor=2, color=Color(1, 2, 3)).serialize() for point in points]


def _view(self, params, **kwargs):
    return DataResult(DataGroup(DataItem("p", params)))


def _view_and_event(state):
    view = DataView("Results", description="d")
    wrapper = view(_view)
    event = InteractionEvent._from_dict({"type": "map_select", "value": state})
    return [view._serialize(), wrapper(None, 4)._serialize(), event.type, event.value]


OPERATIONS = [
    ("data result with nested groups and summary", lambda: (_group(), _summary()), _data_payload),
    ("table from lists with cells and headers", _table_from_lists, _table_payload),
    ("table from a data frame", _frame, _frame_payload),
    ("styled table", _frame, _styled_payload),
    ("map result with features, labels and legend", _map_features, _map_payload),
    ("web, PDF, Plotly, image and GeoJSON results", lambda: ({"data": [{"x": [1, 2]}]}, PNG, SVG),
     _document_payloads),
    ("geometry labels", lambda: [Point(0, 0, 1), Point(1, 2, 3)], _labels_payload),
    ("view decorator and interaction event", lambda: ["site", 2], _view_and_event),
]
