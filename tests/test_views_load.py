"""The load of brivet.views: namespace, public names, pandas guards, load guards, and the class
statements of each family (bases, metaclasses, members, signatures, defaults)."""
import abc
import collections
import datetime
import enum
import importlib
import inspect
import io
import sys
import typing

import pytest

import brivet.core as core
import brivet.errors as errors
import brivet.geometry as geometry
import brivet.tollan as tollan
import brivet.views as views
from fresh_interpreter import run_python
from typing_text import as_written_here

IMPORTED = [
    "base64", "hashlib", "json", "re", "warnings", "os", "datetime", "copy", "filetype",
    "ABC", "abstractmethod", "OrderedDict", "Enum", "signature", "BytesIO", "StringIO",
    "Any", "Callable", "Tuple", "Dict", "List", "Optional", "Type", "Union", "Sequence", "Literal",
    "API", "FileResource", "_API", "Color", "File", "_Result", "ViewError", "SummaryError",
    "Point", "TransformableObject", "GeoPoint", "GeoPolygon", "GeoPolyline", "_GLTF", "pd", "Styler",
]

CREATED = [
    "DataStatus", "DataItem", "DataGroup", "MapEntityLink", "MapFeature", "MapPoint", "MapPolyline", "MapLine",
    "MapPolygon", "MapLegend", "MapLabel", "Label", "TableCellValue", "TableCell", "TableHeader", "_SubResult",
    "_ViewResult", "_DataSubResult", "_GeometrySubResult", "_ImageSubResult", "_GeoJSONSubResult", "_WebSubResult",
    "_PlotlySubResult", "_PDFSubResult", "_IFCSubResult", "_TableSubResult", "GeometryResult",
    "GeometryAndDataResult", "DataResult", "ImageResult", "ImageAndDataResult", "GeoJSONResult",
    "GeoJSONAndDataResult", "MapResult", "MapAndDataResult", "WebResult", "WebAndDataResult", "PlotlyResult",
    "PlotlyAndDataResult", "PDFResult", "IFCResult", "IFCAndDataResult", "TableResult", "SummaryItem", "Summary",
    "View", "GeometryView", "DataView", "GeometryAndDataView", "GeoJSONView", "GeoJSONAndDataView", "MapView",
    "MapAndDataView", "ImageView", "ImageAndDataView", "WebView", "WebAndDataView", "PlotlyView",
    "PlotlyAndDataView", "PDFView", "IFCView", "IFCAndDataView", "TableView", "InteractionEvent",
]

DECORATORS = CREATED[46:63]


def test_namespace_in_load_order():
    names = [name for name in vars(views) if not (name.startswith("__") and name.endswith("__"))]
    assert names == IMPORTED + CREATED
    assert views.__doc__ is None
    for name in IMPORTED[:9]:
        assert getattr(views, name) is sys.modules[name]
    sources = {abc: ["ABC", "abstractmethod"], collections: ["OrderedDict"], enum: ["Enum"],
               inspect: ["signature"], io: ["BytesIO", "StringIO"], typing: IMPORTED[16:26],
               tollan: ["API", "FileResource", "_API"], core: ["Color", "File", "_Result"],
               errors: ["ViewError", "SummaryError"], geometry: IMPORTED[34:40]}
    for module, names in sources.items():
        for name in names:
            assert getattr(views, name) is getattr(module, name), name
    import pandas
    from pandas.io.formats.style import Styler
    assert views.pd is pandas and views.Styler is Styler


def test_public_names_and_star_import():
    assert views.__all__ == sorted(views.__all__) and len(views.__all__) == 51
    namespace = {}
    exec("from brivet.views import *", namespace)
    assert set(namespace) - {"__builtins__"} == set(views.__all__)
    assert "View" not in views.__all__ and "TableCellValue" not in views.__all__
    assert not [name for name in views.__all__ if name.startswith("_")]
    from brivet.views import ImageResult, _Result  # what the result module takes
    assert _Result is core._Result and ImageResult is views.ImageResult


def test_data_status_and_table_cell_value():
    assert [m.name for m in views.DataStatus] == ["INFO", "SUCCESS", "WARNING", "ERROR"]
    assert views.DataStatus("warning") is views.DataStatus.WARNING and views.DataStatus.ERROR.value == "error"
    assert views.DataStatus.__doc__ == "Enumeration of statuses to annotate a DataItem."
    assert views.TableCellValue == typing.Optional[typing.Union[str, float, int, bool, datetime.datetime,
                                                                datetime.date]]


def test_import_again_and_reload_give_the_same_module():
    result = views.GeometryResult
    assert importlib.import_module("brivet.views") is views
    assert importlib.reload(views) is views
    assert views.GeometryResult is result
    out = run_python("""
        import importlib, sys
        import brivet.views as views
        cls = views.GeometryResult
        del sys.modules["brivet.views"]
        assert importlib.import_module("brivet.views") is views and views.GeometryResult is cls
        print("ok")
    """)
    assert out == "ok\n"


@pytest.mark.parametrize("blocked, pd, styler", [
    ("'pandas'", "None", "None"),
    ("'pandas.io.formats.style'", "pandas", "None"),
])
def test_loads_without_pandas_or_its_styler(blocked, pd, styler):
    out = run_python(f"""
        import sys
        sys.modules[{blocked}] = None  # the import raises ImportError
        import brivet.views as views
        pandas = sys.modules.get("pandas")
        assert views.pd is {pd} and views.Styler is {styler}
        payload = views.TableResult([[1, "a"], [2, "b"]])._serialize()
        print(payload["table"]["data"][1][1])
    """)
    assert out == "{'value': 'b'}\n"


def test_other_errors_of_pandas_fail_the_load_and_a_later_import_succeeds(tmp_path):
    (tmp_path / "pandas.py").write_text("raise RuntimeError('broken pandas')\n")
    out = run_python(f"""
        import sys
        sys.path.insert(0, {str(tmp_path)!r})
        try:
            import brivet.views
        except RuntimeError as error:
            print(error)
        assert "brivet.views" not in sys.modules
        sys.path.pop(0)
        sys.modules.pop("pandas", None)
        import brivet.views as views
        print(views.pd.__name__)
    """)
    assert out == "broken pandas\npandas\n"


# --- class statements -----------------------------------------------------------------------------

def test_classes_are_declared_in_the_module_with_their_bases_and_metaclasses():
    bases = {
        "DataGroup": (collections.OrderedDict,), "Summary": (collections.OrderedDict,),
        "MapFeature": (abc.ABC,), "MapPoint": (views.MapFeature,), "MapPolyline": (views.MapFeature,),
        "MapLine": (views.MapPolyline,), "MapPolygon": (views.MapFeature,), "_SubResult": (core._Result, abc.ABC),
        "_ViewResult": (abc.ABC,), "MapResult": (views.GeoJSONResult,),
        "MapAndDataResult": (views.GeoJSONAndDataResult,), "View": (abc.ABC,), "DataStatus": (enum.Enum,),
    }
    for name in CREATED:
        if name == "TableCellValue":
            continue
        cls = getattr(views, name)
        assert (cls.__module__, cls.__qualname__) == ("brivet.views", name)
        if name in bases:
            expected = bases[name]
        elif name.endswith("SubResult"):
            expected = (views._SubResult,)
        elif name.endswith("Result"):
            expected = (views._ViewResult,)
        elif name in DECORATORS:
            expected = (views.View,)
        else:
            expected = (object,)
        assert cls.__bases__ == expected, name
        abstract_base = issubclass(cls, abc.ABC)
        assert type(cls) is (enum.EnumMeta if name == "DataStatus" else abc.ABCMeta if abstract_base else type), name
    for nested, members in [(views.TableHeader._TYPE, ["STRING", "NUMBER", "BOOLEAN", "DATE", "MIXED"]),
                            (views.TableHeader._ALIGN, ["CENTER", "LEFT", "RIGHT"])]:
        assert [m.name for m in nested] == members
        assert nested.__qualname__.startswith("TableHeader._")
    assert views.TableHeader._TYPE("number") is views.TableHeader._TYPE.NUMBER
    assert views.TableHeader._conflicting_props == {"num_decimals": "_num_decimals", "align": "_align"}


@pytest.mark.parametrize("name", ["MapFeature", "_ViewResult", "View"])
def test_abstract_bases_cannot_be_instantiated(name):
    with pytest.raises(TypeError, match="abstract"):
        getattr(views, name)("x") if name == "View" else getattr(views, name)()
    assert isinstance(views._SubResult(), core._Result)


def test_abstract_members_raise_not_implemented():
    for cls, name in [(views._ViewResult, "_view_type_name"), (views._ViewResult, "_sub_results"),
                      (views.MapFeature, "_geojson_properties"), (views.MapFeature, "_geojson_geometry"),
                      (views.View, "_result_type")]:
        member = vars(cls)[name]
        assert isinstance(member, property) and member.fget.__isabstractmethod__ and member.fset is None
        with pytest.raises(NotImplementedError):
            member.fget(None)


def test_type_strings_on_the_classes():
    assert [getattr(views, n)._type for n in ["_DataSubResult", "_GeometrySubResult", "_ImageSubResult",
                                              "_GeoJSONSubResult", "_WebSubResult", "_PlotlySubResult",
                                              "_PDFSubResult", "_IFCSubResult", "_TableSubResult"]] == [
        "data", "geometry", "image", "geojson", "web", "plotly", "pdf", "ifc", "table"]
    view_types = {"GeometryResult": "geometry", "GeometryAndDataResult": "geometry_and_data", "DataResult": "data",
                  "ImageResult": "image", "ImageAndDataResult": "image_and_data", "GeoJSONResult": "geojson",
                  "GeoJSONAndDataResult": "geojson_and_data", "MapResult": "geojson",
                  "MapAndDataResult": "geojson_and_data", "WebResult": "web", "WebAndDataResult": "web_and_data",
                  "PlotlyResult": "plotly", "PlotlyAndDataResult": "plotly_and_data", "PDFResult": "pdf",
                  "IFCResult": "ifc", "IFCAndDataResult": "ifc_and_data", "TableResult": "table"}
    for name, view_type in view_types.items():
        assert getattr(views, name)._view_type_name == view_type
    assert "_view_type_name" not in vars(views.MapResult) and "_sub_results" not in vars(views.MapResult)
    for name in DECORATORS:
        decorator = getattr(views, name)
        assert decorator._result_type is getattr(views, name.replace("View", "Result"))
        assert decorator.__doc__.startswith(("Function decorator to instruct the controller method to return", "::"))
        assert decorator.__doc__.endswith("**(new in v14.15.0)** The 'duration_guess' argument is now optional.")


SIGNATURES = [
    (views.DataItem.__init__, "(self, label: str, value: Union[str, float, NoneType], subgroup: 'DataGroup' = None, "
                              "*, prefix: str = '', suffix: str = '', number_of_decimals: int = None, "
                              "status: brivet.views.DataStatus = <DataStatus.INFO: 'info'>, status_message: str = '', "
                              "explanation_label: str = '')"),
    (views.DataItem._construct_display_value, "(value: Union[NoneType, str, float], "
                                              "number_of_decimals: Optional[int]) -> str"),
    (views.DataGroup.__init__, "(self, *args: brivet.views.DataItem, **kwargs: brivet.views.DataItem)"),
    (views.DataGroup.from_data_groups, "(groups: List[ForwardRef('DataGroup')]) -> 'DataGroup'"),
    (views.TableHeader._serialize, "(self, *, column_index: Optional[int]) -> dict"),
    (views._DataSubResult._deserialize, "(data: dict, *, api: '_API', workspace_id: int) -> Any"),
    (views._DataSubResult._get_maximum_data_depth, "(data_group: brivet.views.DataGroup, current_depth: int = 1, "
                                                   "max_depth: int = 1) -> int"),
    (views._TableSubResult.__init__, None),
    (views.SummaryItem.__init__, "(self, label: str, item_type: Union[Type[str], Type[float]], source: str, "
                                 "value_path: str, *, suffix: str = '', prefix: str = '')"),
    (views.Summary.__init__, "(self, **items: brivet.views.SummaryItem)"),
    (views.MapPoint.__init__, "(self, lat: float, lon: float, alt: float = 0.0, *, icon: str = None, "
                              "size: Literal['small', 'medium', 'large'] = 'medium', **kwargs: Any)"),
    (views.MapPolygon.__init__, "(self, points: List[brivet.views.MapPoint], *, "
                                "holes: List[ForwardRef('MapPolygon')] = None, **kwargs: Any)"),
    (views.MapLabel.__init__, "(self, lat: float, lon: float, text: str, scale: float, *, fixed_size: bool = False)"),
    (views.Label.__init__, "(self, point: brivet.geometry.Point, *text: str, size_factor: float = 1.0, "
                           "color: brivet.core.Color = Color(r=0, g=0, b=0))"),
    (views.View.__init__, "(self, label: str, duration_guess: int = None, *, description: str = None, "
                          "update_label: str = None, **kwargs)"),
    (views.GeometryView.__init__, "(self, label: str, duration_guess: int = None, *, description: str = None, "
                                  "update_label: str = None, view_mode: Literal['2D', '3D'] = '3D', "
                                  "default_shadow: bool = False, up_axis: Literal['Y', 'Z'] = 'Z', "
                                  "x_axis_to_right: bool = None)"),
    (views.GeometryResult.__init__, "(self, geometry: Union[brivet.geometry.TransformableObject, "
                                    "List[brivet.geometry.TransformableObject], brivet.core.File], "
                                    "labels: List[brivet.views.Label] = None, *, geometry_type: str = 'gltf')"),
    (views.WebResult.__init__, "(self, *, html: Union[_io.StringIO, brivet.core.File, str] = None, "
                               "url: str = None)"),
    (views.InteractionEvent._from_dict, "(event: dict) -> 'InteractionEvent'"),
]


@pytest.mark.parametrize("function, expected", [s for s in SIGNATURES if s[1]],
                         ids=[f.__qualname__ for f, e in SIGNATURES if e])
def test_signatures(function, expected):
    assert str(inspect.signature(function)) == as_written_here(expected)


def test_defaults_computed_at_load_are_shared():
    assert views.DataItem.__init__.__kwdefaults__["status"] is views.DataStatus.INFO
    color = views.MapFeature.__init__.__kwdefaults__["color"]
    assert color == core.Color.brivet_black()
    assert views.MapPoint(1, 2)._color is color and views.MapLine(views.MapPoint(1, 2), views.MapPoint(3, 4))._color is color
    assert views.Label(geometry.Point(0, 0, 0)).color is views.Label(geometry.Point(1, 0, 0)).color
    assert views.MapPoint.__init__.__defaults__ == (0.0,)
    assert views.MapPoint.from_geo_point.__kwdefaults__ == {"icon": None, "size": "medium"}
    assert views.MapLabel.__init__.__kwdefaults__ == {"fixed_size": False}
    assert views._DataSubResult._get_maximum_data_depth.__defaults__ == (1, 1)
    with pytest.raises(TypeError):
        views._TableSubResult([[1]], None, None)  # none of the four has a default
    assert views.InteractionEvent.__init__.__annotations__ == {"event_type": str, "value": typing.Any}
