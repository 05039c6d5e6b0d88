"""View decorators: construction and their view list entries, the wrapper that takes the
controller method's place, and the interaction event."""
import collections
import gc
import warnings
import weakref

import pytest

from brivet.errors import ViewError
from brivet.views import (DataGroup, DataResult, DataView, GeoJSONAndDataView, GeoJSONResult, GeoJSONView,
                          GeometryAndDataView, GeometryView, InteractionEvent, MapAndDataView, MapResult, MapView,
                          TableResult, TableView, View, WebView)

CLASS_MESSAGE = "Argument '{}' has incorrect type (expected str, got {})"


class StrSub(str):
    pass


@pytest.mark.parametrize("args, kwargs, error, message", [
    ((5,), {}, TypeError, CLASS_MESSAGE.format("label", "int")),
    ((StrSub("x"),), {}, TypeError, CLASS_MESSAGE.format("label", "StrSub")),
    (("x",), {"description": b"d"}, TypeError, CLASS_MESSAGE.format("description", "bytes")),
    (("x",), {"update_label": 3}, TypeError, CLASS_MESSAGE.format("update_label", "int")),
    (("x",), {"description": "d" * 201}, ValueError,
     "The 'description' in View x exceeds the maximum number of characters (201 / 200)"),
    (("x",), {"update_label": "u" * 31}, ValueError,
     "The 'update_label' in View x exceeds the maximum number of characters (31 / 30)"),
    ((None,), {"description": "d" * 250}, ValueError,
     "The 'description' in View None exceeds the maximum number of characters (250 / 200)"),
    ((None,), {}, ViewError, "Input argument 'label' should be of type string."),
    (("x", True), {}, ViewError, "Input argument 'duration_guess' should be an integer."),
    (("x", 2.0), {}, ViewError, "Input argument 'duration_guess' should be an integer."),
])
def test_constructor_errors(args, kwargs, error, message):
    with pytest.raises(error) as info:
        DataView(*args, **kwargs)
    assert str(info.value) == message


def test_entry_with_defaults_and_with_every_option():
    assert DataView("Results")._serialize() == {"label": "Results", "duration_guess": 1, "description": None,
                                                "update_label": None, "view_settings": {}, "view_type": "data"}
    view = WebView("", 0, description="d" * 200, update_label="u" * 30, extra=[1])
    entry = view._serialize()
    assert entry == {"label": "", "duration_guess": 0, "description": "d" * 200, "update_label": "u" * 30,
                     "view_settings": {"extra": [1]}, "view_type": "web"}
    assert entry["view_settings"] is view._view_settings and list(entry) == list(entry.keys())


@pytest.mark.parametrize("decorator, view_type", [
    (MapView, "geojson"), (GeoJSONView, "geojson"), (MapAndDataView, "geojson_and_data"),
    (GeoJSONAndDataView, "geojson_and_data"), (TableView, "table"),
])
def test_view_type_comes_from_the_result_class(decorator, view_type):
    assert decorator("x")._serialize()["view_type"] == view_type


# --- geometry view settings ----------------------------------------------------------------------

@pytest.mark.parametrize("kwargs, settings", [
    ({"up_axis": "Y"}, {"view_mode": "3D", "default_shadow": False, "up_axis": [0, 1, 0], "x_axis_to_right": True}),
    ({"view_mode": "2D"}, {"view_mode": "2D", "default_shadow": False, "up_axis": [0, 0, 1],
                           "x_axis_to_right": True}),
    ({"x_axis_to_right": True, "default_shadow": "yes"},
     {"view_mode": "3D", "default_shadow": "yes", "up_axis": [0, 0, 1], "x_axis_to_right": True}),
    ({"view_mode": "2D", "x_axis_to_right": 0}, {"view_mode": "2D", "default_shadow": False, "up_axis": [0, 0, 1],
                                                 "x_axis_to_right": 0}),
    ({"view_mode": "4D"}, {"view_mode": "4D", "default_shadow": False, "up_axis": [0, 0, 1],
                           "x_axis_to_right": True}),
    ({"x_axis_to_right": False}, {"view_mode": "3D", "default_shadow": False, "up_axis": [0, 0, 1],
                                  "x_axis_to_right": False}),
])
def test_geometry_settings_without_warning(kwargs, settings):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert GeometryView("g", **kwargs)._view_settings == settings


@pytest.mark.parametrize("decorator", [GeometryView, GeometryAndDataView])
def test_default_orientation_warns_with_the_class_name(decorator):
    class AppGeometryView(decorator):
        pass

    for cls in (decorator, AppGeometryView):
        with pytest.warns(DeprecationWarning) as record:
            view = cls("g")
        assert len(record) == 1
        assert str(record[0].message) == (
            f"{cls.__name__} default orientation of the x-axis will be to the right. Please set `x_axis_to_right`. "
            "See upgrade instruction U90 for more detail.")
        assert view._serialize()["view_settings"] == {"view_mode": "3D", "default_shadow": False,
                                                      "up_axis": [0, 0, 1], "x_axis_to_right": False}
    assert view._serialize()["view_type"] == decorator._result_type._view_type_name


@pytest.mark.parametrize("kwargs, message", [
    ({"view_mode": "2D", "up_axis": "Y", "description": "d" * 300}, "Cannot set 'up_axis' if view_mode is set to '2D'."),
    ({"up_axis": "z"}, "'up_axis' should be 'Y' or 'Z'."),
    ({"up_axis": None}, "'up_axis' should be 'Y' or 'Z'."),
    ({"view_mode": "2D", "x_axis_to_right": False}, "'x_axis_to_right=False' is currently not supported for "
                                                    "view_mode='2D'."),
    ({"up_axis": "Y", "x_axis_to_right": False}, "'x_axis_to_right=False' is currently not supported for "
                                                 "up_axis='Y'."),
    ({"x_axis_to_right": True, "description": "d" * 201}, "The 'description' in View g exceeds the maximum number of "
                                                          "characters (201 / 200)"),
])
def test_geometry_settings_errors(kwargs, message):
    with pytest.raises(ValueError) as info:
        GeometryView("g", **kwargs)
    assert str(info.value) == message


def test_further_keywords():
    assert DataView("d", colour="red")._serialize()["view_settings"] == {"colour": "red"}
    with pytest.raises(TypeError):
        GeometryView("g", colour="red")


# --- the wrapper ---------------------------------------------------------------------------------

def make_controller(decorator, method):
    return type("Controller", (), {"view": decorator(method)})


def test_wrapper_takes_the_methods_place_and_is_bound_to_the_decorator():
    decorator = DataView("d")
    wrapper = decorator(lambda self, params, **kwargs: DataResult(DataGroup()))
    assert wrapper.__name__ == "_wrapper" and wrapper.__self__ is decorator
    assert "signature is enforced" in wrapper.__doc__
    controller = make_controller(DataView("d"), lambda self, **kwargs: None)
    assert controller.__dict__["view"].__name__ == "_wrapper"


def test_wrapper_passes_positional_arguments_only_to_methods_with_self():
    calls = []

    def with_self(self, params, **kwargs):
        calls.append((self, params, kwargs))
        return DataResult(DataGroup())

    def without_self(params, **kwargs):
        calls.append((params, kwargs))
        return DataResult(DataGroup())

    def keywords_only(**kwargs):
        calls.append(kwargs)
        return DataResult(DataGroup())

    assert isinstance(DataView("d")(with_self)("c", "p", k=1), DataResult)
    DataView("d")(without_self)("dropped", params="p", k=1)
    DataView("d")(keywords_only)("dropped", k=1)
    assert calls == [("c", "p", {"k": 1}), ("p", {"k": 1}), {"k": 1}]


def test_wrapper_refuses_a_signature_without_kwargs_at_call_time():
    def get_view(self, params, **kw):
        return DataResult(DataGroup())

    wrapper = DataView("d")(get_view)  # decorating succeeds
    with pytest.raises(ViewError, match=r"^Signature of view method 'get_view' should be of format "
                                        r"func\(self, \.\.\., \*\*kwargs\)$"):
        wrapper("c", "p")


def test_wrapper_refuses_a_result_of_the_wrong_class():
    def get_view(self, **kwargs):
        return self

    wrapper = TableView("t")(get_view)
    for wrong in (None, DataResult(DataGroup())):
        with pytest.raises(ViewError) as info:
            wrapper(wrong)
        assert str(info.value) == "Result of view method 'get_view' should be of type 'TableResult'."
    table = TableResult([[1]])
    assert wrapper(table) is table
    map_result = MapResult([])
    assert GeoJSONView("g")(get_view)(map_result) is map_result
    with pytest.raises(ViewError, match="'MapResult'"):
        MapView("m")(get_view)(GeoJSONResult({}))


def test_errors_of_the_method_pass_through_and_a_second_decoration_replaces_the_method():
    def failing(self, **kwargs):
        raise KeyError("inner")

    decorator = DataView("d")
    first = decorator(failing)
    with pytest.raises(KeyError, match="inner"):
        first(None)
    decorator(lambda self, **kwargs: DataResult(DataGroup()))
    assert isinstance(first(None), DataResult)  # the wrapper reads the method at each call


def test_decorated_method_cycle_is_collected():
    class Controller:
        @DataView("d")
        def view(self, **kwargs):
            return DataResult(DataGroup())

    Controller.cycle = Controller
    ref = weakref.ref(Controller)
    del Controller
    gc.collect()
    assert ref() is None


def test_view_cannot_be_instantiated_and_its_result_type_is_abstract():
    with pytest.raises(TypeError, match="abstract"):
        View("x")
    with pytest.raises(NotImplementedError):
        View._result_type.fget(None)


# --- interaction event ---------------------------------------------------------------------------

def test_event_from_its_json():
    value = ["a", 1]
    event = InteractionEvent._from_dict({"type": "map_select", "value": value, "extra": True})
    assert (event.type, event.value) == ("map_select", value) and event.value is value
    assert InteractionEvent._from_dict({"type": None, "value": 3}).type is None
    assert InteractionEvent("other", None).type == "other"

    class AppEvent(InteractionEvent):
        pass

    assert type(AppEvent._from_dict({"type": "t", "value": 1})) is AppEvent


@pytest.mark.parametrize("event, error, message", [
    (None, TypeError, "'NoneType' object is not subscriptable"),
    ({"value": 1}, KeyError, "'type'"),
    ({"type": "t"}, KeyError, "'value'"),
    ({"type": 5, "value": 1}, TypeError, CLASS_MESSAGE.format("event_type", "int")),
    (collections.OrderedDict(type="t", value=1), TypeError,
     "Argument 'event' has incorrect type (expected dict, got collections.OrderedDict)"),
])
def test_event_errors(event, error, message):
    with pytest.raises(error) as info:
        InteractionEvent._from_dict(event)
    assert str(info.value) == message
