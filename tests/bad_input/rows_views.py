from brivet import views
from brivet.core import Color, File
from brivet.geometry import Point

_POINTS = [views.MapPoint(0, 0), views.MapPoint(0, 1), views.MapPoint(1, 1)]


def _serialize(result):
    result._validate(views.Summary(), "view")
    return result._serialize()


ROWS = [
    ("DataItem(label)", lambda v: views.DataItem(v, 1)._serialize()),
    ("DataItem(value)", lambda v: views.DataItem("a", v, number_of_decimals=2)._serialize()),
    ("DataItem(subgroup)", lambda v: views.DataItem("a", 1, subgroup=v)._serialize()),
    ("DataItem(number_of_decimals)", lambda v: views.DataItem("a", 1.5, number_of_decimals=v)),
    ("DataItem(status)", lambda v: views.DataItem("a", 1, status=v)._serialize()),
    ("DataItem._validate(summary_item)", lambda v: views.DataItem("a", 1)._validate(v, "k")),
    ("DataGroup(item)", lambda v: views.DataGroup(v)._serialize()),
    ("DataGroup(keyword item)", lambda v: views.DataGroup(a=v)._serialize()),
    ("DataGroup.from_data_groups", lambda v: views.DataGroup.from_data_groups(v)),
    ("DataGroup.from_data_groups(group)", lambda v: views.DataGroup.from_data_groups([v])),
    ("DataResult(data)", lambda v: _serialize(views.DataResult(v))),
    ("_DataSubResult._get_maximum_data_depth", lambda v: views._DataSubResult._get_maximum_data_depth(
        views.DataGroup(views.DataItem("a", 1, subgroup=views.DataGroup(views.DataItem("b", 2)))), v)),
    ("SummaryItem(item_type)", lambda v: views.SummaryItem("a", v, "v", "p")._serialize()),
    ("SummaryItem(source)", lambda v: views.SummaryItem("a", float, v, "p")._validate("k", {"v": 1})),
    ("Summary(item)", lambda v: views.Summary(a=v)._serialize()),
    ("Summary._validate", lambda v: views.Summary(a=views.SummaryItem("a", float, "v", "p"))._validate(v)),
    ("TableCell(value)", lambda v: views.TableCell(v)._get_inferred_type()),
    ("TableCell(text_style)", lambda v: views.TableCell(1, text_style=v)._serialize()),
    ("TableHeader(align)", lambda v: views.TableHeader("t", align=v)._serialize(column_index=0)),
    ("TableHeader(num_decimals)", lambda v: views.TableHeader("t", num_decimals=v)._serialize(column_index=v)),
    ("TableResult(data)", lambda v: _serialize(views.TableResult(v))),
    ("TableResult(row)", lambda v: _serialize(views.TableResult([v, [1, 2]]))),
    ("TableResult(cell)", lambda v: _serialize(views.TableResult([[v, 1], [2, v]]))),
    ("TableResult(column_headers)", lambda v: _serialize(views.TableResult([[1, 2]], column_headers=v))),
    ("TableResult(row_headers)", lambda v: _serialize(views.TableResult([[1, 2]], row_headers=[v]))),
    ("TableResult(row_headers list)", lambda v: _serialize(views.TableResult([[1, 2]], row_headers=v))),
    ("TableResult(enable_sorting_and_filtering)",
     lambda v: _serialize(views.TableResult([[1, "a"], ["b", 2]], enable_sorting_and_filtering=v))),
    ("MapPoint(lat)", lambda v: views.MapPoint(v, 1)._geojson),
    ("MapPoint(icon)", lambda v: views.MapPoint(1, 2, icon=v)._geojson),
    ("MapPoint(size)", lambda v: views.MapPoint(1, 2, size=v)._geojson),
    ("MapPoint(color)", lambda v: views.MapPoint(1, 2, color=v)._geojson),
    ("MapPoint(entity_links)", lambda v: views.MapPoint(1, 2, entity_links=v)._geojson),
    ("MapPoint.from_geo_point", lambda v: views.MapPoint.from_geo_point(v)),
    ("MapPolyline(points)", lambda v: views.MapPolyline(v, v)._geojson),
    ("MapPolyline.from_geo_polyline", lambda v: views.MapPolyline.from_geo_polyline(v)),
    ("MapPolygon(points)", lambda v: views.MapPolygon(v)._geojson),
    ("MapPolygon(holes)", lambda v: views.MapPolygon(_POINTS, holes=v)._geojson),
    ("MapPolygon.from_geo_polygon", lambda v: views.MapPolygon.from_geo_polygon(v)),
    ("MapLegend(entries)", lambda v: views.MapLegend(v)._serialize()),
    ("MapLegend._from_data", lambda v: views.MapLegend._from_data(v)),
    ("MapLabel(scale)", lambda v: views.MapLabel(1, 2, "t", v)._serialize()),
    ("MapLabel._from_data", lambda v: views.MapLabel._from_data(v)),
    ("MapResult(features)", lambda v: _serialize(views.MapResult(v))),
    ("MapResult(labels)", lambda v: _serialize(views.MapResult(_POINTS, v))),
    ("MapResult(legend)", lambda v: _serialize(views.MapResult(_POINTS, legend=v))),
    ("MapResult(interaction_groups)", lambda v: _serialize(views.MapResult(_POINTS, interaction_groups=v))),
    ("MapResult(interaction group members)",
     lambda v: _serialize(views.MapResult(_POINTS, interaction_groups={"g": v}))),
    ("MapAndDataResult(features)", lambda v: _serialize(views.MapAndDataResult(v, views.DataGroup()))),
    ("GeoJSONResult(geojson)", lambda v: _serialize(views.GeoJSONResult(v))),
    ("Label(size_factor)", lambda v: views.Label(Point(0, 0, 0), "a", size_factor=v).serialize()),
    ("Label(text)", lambda v: views.Label(Point(0, 0, 0), v).serialize()),
    ("Label(point)", lambda v: views.Label(v, "a").serialize()),
    ("Label._deserialize", lambda v: views.Label._deserialize(v)),
    ("Label._deserialize(text)", lambda v: views.Label._deserialize(
        {"x": 0, "y": 0, "z": 0, "text": v, "size_factor": 1.0, "color": "#000000"})),
    ("_GeoJSONSubResult._deserialize(labels)", lambda v: views._GeoJSONSubResult._deserialize(
        {"labels": v, "legend": []}, api=None, workspace_id=1)),
    ("ImageResult(image)", lambda v: _serialize(views.ImageResult(v))),
    ("ImageResult(file content)", lambda v: _serialize(views.ImageResult(File.from_data(v)))),
    # An unknown geometry type stops the serialisation before anything is uploaded.
    ("GeometryResult(geometry)", lambda v: views.GeometryResult(v, geometry_type="!")._serialize()),
    ("GeometryResult(geometry_type)", lambda v: views.GeometryResult(File(), geometry_type=v)._serialize()),
    ("GeometryResult(labels)", lambda v: views.GeometryResult(File(), labels=v, geometry_type="!")._serialize()),
    ("PlotlyResult(figure)", lambda v: _serialize(views.PlotlyResult(v))),
    ("WebResult(url)", lambda v: _serialize(views.WebResult(url=v))),
    ("PDFResult(url)", lambda v: _serialize(views.PDFResult(url=v))),
    ("IFCResult(ifc)", lambda v: _serialize(views.IFCResult(v))),
    ("_ImageSubResult._deserialize", lambda v: views._ImageSubResult._deserialize(v, api=None, workspace_id=1)),
    ("_IFCSubResult._deserialize", lambda v: views._IFCSubResult._deserialize({"url": v, "file_source_id": v},
                                                                              api=None, workspace_id=v)),
    ("_GeometrySubResult._deserialize", lambda v: views._GeometrySubResult._deserialize(
        {"geometry": "u", "labels": v}, api=None, workspace_id=1)),
    ("View(label)", lambda v: views.DataView(v)._serialize()),
    ("View(duration_guess)", lambda v: views.DataView("l", v)._serialize()),
    ("View(description)", lambda v: views.DataView("l", description=v)._serialize()),
    ("GeometryView(view_mode)", lambda v: views.GeometryView("l", view_mode=v, x_axis_to_right=True)._serialize()),
    ("GeometryView(up_axis)", lambda v: views.GeometryView("l", up_axis=v, x_axis_to_right=v)._serialize()),
    ("View wrapper(result)", lambda v: views.DataView("l")(lambda self, **kwargs: v)(None)),
    ("View wrapper(method)", lambda v: views.DataView("l")(v)(None)),
    ("InteractionEvent._from_dict", lambda v: views.InteractionEvent._from_dict(v)),
    ("InteractionEvent(event_type)", lambda v: views.InteractionEvent(v, v)),
    ("Color in legend", lambda v: views.MapLegend([(Color(0, 0, 0), v)])._serialize()),
]


# --- hooks of app subclasses and attributes app code can replace ------------------------------------

def _returning(base, name, value, prop=False):
    """An instance of a subclass of `base` whose `name` returns `value` (a property when `prop`)."""
    hook = (lambda self, *args, **kwargs: value)
    return type(f"Hostile{base.__name__}", (base,), {name: property(hook) if prop else hook})


def _with(obj, **attributes):
    for name, value in attributes.items():
        setattr(obj, name, value)
    return obj


def _item(value):
    return _returning(views.DataItem, "_serialize", value)("a", 1)


def _table(rows, columns=None, row_headers=None):
    return views._TableSubResult(rows, columns, row_headers, None)._serialize()


def _conflicting_props(value):
    previous = views.TableHeader._conflicting_props
    views.TableHeader._conflicting_props = value
    try:
        return _table([[1]], [views.TableHeader("c", num_decimals=1)], [views.TableHeader("r", num_decimals=2)])
    finally:
        views.TableHeader._conflicting_props = previous


def _styled(value):
    import pandas as pd
    from pandas.io.formats.style import Styler

    class Styled(Styler):
        def _compute(self):
            self.ctx = value
            return self

    return _serialize(views.TableResult(Styled(pd.DataFrame({"a": [1.0, 2.0]}))))


def _feature(name, value):
    return _returning(views.MapPoint, name, value, prop=True)(1, 2)._geojson


def _view_result(name, value, prop=False):
    cls = _returning(views.DataResult, name, value, prop)
    return _serialize(cls(views.DataGroup()))


def _sub_result(name, value):
    sub = _returning(views._DataSubResult, name, value)(views.DataGroup())
    return _serialize(_returning(views.DataResult, "_sub_results", [sub], prop=True)(views.DataGroup()))


ROWS += [
    ("DataGroup.items hook", lambda v: _returning(views.DataGroup, "items", v)()._serialize()),
    ("DataGroup.values hook (depth)", lambda v: views._DataSubResult._get_maximum_data_depth(
        _returning(views.DataGroup, "values", v)())),
    ("DataItem._serialize hook", lambda v: views.DataGroup(_item(v))._serialize()),
    ("DataItem.subgroup hook (depth)", lambda v: views._DataSubResult(views.DataGroup(
        _returning(views.DataItem, "subgroup", v, prop=True)("a", 1)))._serialize()),
    ("DataItem._subgroup attribute", lambda v: views.DataGroup(_with(views.DataItem("a", 1), _subgroup=v))._serialize()),
    ("DataGroup.from_data_groups(lying group)", lambda v: views.DataGroup.from_data_groups(
        [_returning(views.DataGroup, "items", v)()])),
    ("Summary.items hook", lambda v: _returning(views.Summary, "items", v)()._serialize()),
    ("Summary._validate items hook", lambda v: _returning(views.Summary, "items", v)()._validate({})),
    ("SummaryItem._serialize hook", lambda v: views.Summary(
        a=_returning(views.SummaryItem, "_serialize", v)("a", float, "v", "p"))._serialize()),
    ("_DataSubResult._validate(summary items)", lambda v: views._DataSubResult(views.DataGroup())._validate(
        _returning(views.Summary, "items", v)(), "view")),
    ("TableCell._get_inferred_type hook", lambda v: _table([[_returning(views.TableCell, "_get_inferred_type", v)(1)]])),
    ("TableCell._serialize hook", lambda v: _table([[_returning(views.TableCell, "_serialize", v)(1)]])),
    ("TableCell.value attribute", lambda v: _table([[_with(views.TableCell(1), value=v)]])),
    ("TableHeader._serialize hook", lambda v: _table([[1]], [_returning(views.TableHeader, "_serialize", v)("t")])),
    ("TableHeader._data_type attribute", lambda v: _table([[1]], [_with(views.TableHeader("t"), _data_type=v)])),
    ("TableHeader subclass attributes", lambda v: _table(
        [[1]], [views.TableHeader("c", num_decimals=1)],
        [_with(_returning(views.TableHeader, "x", None)("r"), _num_decimals=v, _align=v)])),
    ("TableHeader._conflicting_props", _conflicting_props),
    ("_TableSubResult attributes", lambda v: _with(views._TableSubResult([[1]], None, None, None), data=v,
                                                   column_headers=v)._serialize()),
    ("Styler context", _styled),
    ("MapFeature._geojson_properties hook", lambda v: _feature("_geojson_properties", v)),
    ("MapFeature._geojson_geometry hook", lambda v: _feature("_geojson_geometry", v)),
    ("MapFeature._entity_links attribute", lambda v: _with(views.MapPoint(1, 2), _entity_links=v)._geojson),
    ("MapPolygon._holes attribute", lambda v: _with(views.MapPolygon(_POINTS), _holes=v)._geojson),
    ("MapPolygon._points attribute", lambda v: _with(views.MapPolygon(_POINTS), _points=v)._geojson),
    ("MapLegend._entries attribute", lambda v: _with(views.MapLegend([]), _entries=v)._serialize()),
    ("MapResult._features_to_geojson hook", lambda v: _serialize(
        _returning(views.MapResult, "_features_to_geojson", v)(_POINTS))),
    ("GeoJSONResult attributes", lambda v: _serialize(_with(views.GeoJSONResult({}), labels=v, legend=v,
                                                            interaction_groups=v))),
    ("Label._text attribute", lambda v: _with(views.Label(Point(0, 0, 0), "a"), _text=v).serialize()),
    ("_ViewResult._sub_results hook", lambda v: _view_result("_sub_results", v, prop=True)),
    ("_SubResult._serialize hook", lambda v: _sub_result("_serialize", v)),
    ("_SubResult._type attribute", lambda v: _sub_result("_type", v)),
    ("View._result_type attribute", lambda v: _with(views.DataView("l"), _result_type=v)._serialize()),
]
