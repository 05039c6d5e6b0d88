"""Set-params, optimisation and combined results, the result module's load, and the read-back of
button results from a finished computation job."""
import base64
import datetime
import gc
import json
import subprocess
import sys
import weakref

import numpy as np
import pytest
from munch import Munch

import brivet.core as core
import depth_support
import brivet.result as result_module
from brivet.core import File
from brivet.result import (BrivetResult, DownloadResult, OptimizationResult, OptimizationResultElement,
                           SetParamsResult, _ButtonResult)
from brivet.tollan import API, Job
from brivet.views import ImageResult

PNG = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")


class DictSub(dict):
    pass


# --- load ----------------------------------------------------------------------------------------

def test_namespace_and_aliases():
    names = [name for name in vars(result_module) if not name.startswith("__")]
    assert names[names.index("_ButtonResult"):] == [
        "_ButtonResult", "SetParamsResult", "SetParametersResult", "DownloadResult", "OptimizationResultElement",
        "OptimisationResultElement", "OptimizationResult", "OptimisationResult", "BrivetResult",
        "_create_safe_file_name"]
    namespace = {}
    exec("from brivet.result import *", namespace)
    assert sorted(set(namespace) - {"__builtins__"}) == [
        "DownloadResult", "OptimizationResult", "OptimizationResultElement", "SetParamsResult"]
    assert result_module.SetParametersResult is SetParamsResult
    assert result_module.OptimisationResult is OptimizationResult
    assert result_module.OptimisationResultElement is OptimizationResultElement
    assert issubclass(_ButtonResult, core._Result) and issubclass(BrivetResult, core._SerializableObject)
    assert OptimizationResultElement.__bases__ == (object,) and OptimizationResultElement.__doc__ is None
    assert _ButtonResult._serialize.__isabstractmethod__
    with pytest.raises(NotImplementedError):
        _ButtonResult()._serialize()


def test_loading_shows_no_warning_and_keeps_the_filters():
    # A fresh interpreter whose munch warns when it is imported; the sibling modules are loaded
    # first, so only the result module's own load is watched.
    script = (
        "import importlib.abc, importlib.util, sys, warnings\n"
        "import brivet.tollan, brivet.parametrization, brivet.views\n"
        "real = sys.modules.pop('munch')\n"
        "class NoisyMunch(importlib.abc.MetaPathFinder, importlib.abc.Loader):\n"
        "    def find_spec(self, name, path, target=None):\n"
        "        return importlib.util.spec_from_loader(name, self) if name == 'munch' else None\n"
        "    def create_module(self, spec):\n"
        "        return None\n"
        "    def exec_module(self, module):\n"
        "        warnings.warn('noisy munch')\n"
        "        module.Munch = real.Munch\n"
        "sys.meta_path.insert(0, NoisyMunch())\n"
        "before = list(warnings.filters)\n"
        "with warnings.catch_warnings(record=True) as caught:\n"
        "    warnings.simplefilter('always')\n"
        "    inner = list(warnings.filters)\n"
        "    import brivet.result\n"
        "    assert warnings.filters == inner and caught == [], caught\n"
        "    assert brivet.result.Munch is real.Munch\n"
        "assert warnings.filters == before\n")
    subprocess.run([sys.executable, "-W", "error", "-c", script], check=True)


# --- set-params ----------------------------------------------------------------------------------

@pytest.mark.parametrize("params, parameters", [
    ({}, {}),
    ({"tab_1": {"section_1": {"numberfield_1": None}}}, {"tab_1": {"section_1": {"numberfield_1": None}}}),
    (Munch(tab=Munch(section=Munch(a=1, b="x"))), {"tab": {"section": {"a": 1, "b": "x"}}}),
    ({"t": {"date": datetime.date(2024, 5, 1), "n": np.float64(0.5), "nan": np.nan, "pair": (1, 2)}},
     {"t": {"date": "2024-05-01", "n": 0.5, "nan": None, "pair": [1, 2]}}),
])
def test_set_params_serialisation(params, parameters):
    payload = SetParamsResult(params)._serialize()
    assert payload == {"set_params": {"parameters": parameters}}
    assert json.loads(json.dumps(payload)) == payload
    assert type(payload["set_params"]["parameters"]) is dict


def test_set_params_hold_the_dictionary_by_reference():
    params = {"tab": {}}
    result = result_module.SetParametersResult(params=params)
    params["late"] = 1
    assert type(result) is SetParamsResult and result._data is params
    assert result._serialize() == {"set_params": {"parameters": {"tab": {}, "late": 1}}}
    with pytest.raises(AttributeError):
        SetParamsResult(None)._serialize()
    with pytest.raises(TypeError):
        SetParamsResult()


def test_set_params_get():
    result = SetParamsResult({"tab_1": {"a": 1}, None: "none"})
    assert result.get("tab_1") == {"a": 1} and result.get(None) == "none"
    with pytest.raises(KeyError):
        result.get("tab_1.a")
    with pytest.raises(TypeError, match=r"Argument 'key' has incorrect type \(expected str, got int\)"):
        result.get(1)


def test_set_params_read_back():
    parameters = {"a": Munch(b=1)}
    assert SetParamsResult._deserialize({"parameters": parameters}, api=None, workspace_id=0) is parameters
    for data, error, message in [
            (None, TypeError, "'NoneType' object is not subscriptable"),
            ({}, KeyError, "'parameters'"),
            (Munch(parameters={}), TypeError, r"Argument 'data' has incorrect type \(expected dict, got Munch\)")]:
        with pytest.raises(error, match=message):
            SetParamsResult._deserialize(data, api=None, workspace_id=0)
    with pytest.raises(TypeError, match="workspace_id"):
        SetParamsResult._deserialize({"parameters": {}}, api=None)


# --- optimisation --------------------------------------------------------------------------------

def documented_elements():
    return [OptimizationResultElement({"tab": {"section": {"field1": "a", "field2": 5}}}, {"result1": 10, "result2": 20}),
            OptimizationResultElement({"tab": {"section": {"field1": "b", "field2": 8}}},
                                      {"result1": 100, "result2": 150})]


def test_documented_optimisation_result():
    result = OptimizationResult(documented_elements(), ["tab.section.field1"], {"result1": "Result 1"})
    assert result._serialize() == {"optimization": {
        "input_columns": ["tab.section.field1"],
        "optimization": [
            {"design": {"tab": {"section": {"field1": "a", "field2": 5}}}, "analysis": {"result1": 10, "result2": 20},
             "output_display_data": ["10"]},
            {"design": {"tab": {"section": {"field1": "b", "field2": 8}}},
             "analysis": {"result1": 100, "result2": 150}, "output_display_data": ["100"]}],
        "output_headers": ["Result 1"],
        "views": {"definitions": [], "data": []}}}
    assert list(result._serialize()["optimization"]) == ["input_columns", "optimization", "output_headers", "views"]


def test_display_data_is_text_in_header_order():
    element = OptimizationResultElement(Munch(t=Munch(x=np.int64(3))), {"f": 0.5, "n": None, "b": True})
    headers = {"missing": "M", "b": "B", "n": "N", "f": "F"}
    assert element._serialize(headers) == {"design": {"t": {"x": 3}}, "analysis": {"f": 0.5, "n": None, "b": True},
                                           "output_display_data": ["", "True", "None", "0.5"]}
    assert list(element._serialize(None)) == ["design", "analysis"]
    payload = OptimizationResult([element, element])._serialize()["optimization"]
    assert payload["output_headers"] == [] and payload["input_columns"] == []
    assert [row["output_display_data"] for row in payload["optimization"]] == [[], []]


def test_optimisation_keeps_what_it_is_given():
    empty, analysis = {}, {"a": 1}
    first, second = OptimizationResultElement({}, empty), OptimizationResultElement({}, analysis)
    empty["late"], analysis["late"] = 1, 2
    assert first._analysis_result == {} and second._serialize(None)["analysis"] is analysis
    assert OptimizationResultElement({})._analysis_result == {}
    rows, columns = [second, first], ["c"]
    result = OptimizationResult(rows, columns)
    payload = result._serialize()["optimization"]
    assert payload["input_columns"] is columns and [row["analysis"] for row in payload["optimization"]] == [
        {"a": 1, "late": 2}, {}]
    assert OptimizationResult._deserialize(payload, api=None, workspace_id=1) is payload
    assert OptimizationResult._deserialize(None, api=None, workspace_id=1) is None


def test_display_value_that_changes_the_headers_while_they_are_read():
    headers = {"a": "A"}

    class Growing:
        def __str__(self):
            headers[f"k{len(headers)}"] = "K"
            return "grown"

    with pytest.raises(RuntimeError, match="changed size"):
        OptimizationResult([OptimizationResultElement({}, {"a": Growing()})], output_headers=headers)._serialize()


def test_optimisation_with_an_image():
    payload = OptimizationResult([], image=ImageResult(File.from_data(PNG)))._serialize()["optimization"]["views"]
    assert payload["definitions"] == [{"label": "", "type": "image"}]
    assert [list(view) for view in payload["data"]] == [["image"]]
    assert base64.b64decode(payload["data"][0]["image"]["data"]) == PNG


def test_optimisation_argument_errors():
    with pytest.raises(TypeError, match=r"Argument 'output_headers' has incorrect type \(expected dict, got Munch\)"):
        OptimizationResult([], output_headers=Munch(a="A"))
    with pytest.raises(TypeError, match=r"Argument 'analysis_result' has incorrect type \(expected dict, got Munch\)"):
        OptimizationResultElement({}, Munch(a=1))
    with pytest.raises(TypeError):
        OptimizationResult()
    with pytest.raises(TypeError):
        OptimizationResult(None)._serialize()
    with pytest.raises(AttributeError):
        OptimizationResult([object()])._serialize()
    with pytest.raises(TypeError):
        OptimizationResult._deserialize(DictSub(), api=None, workspace_id=1)


# --- combined result -----------------------------------------------------------------------------

def test_combined_result_merges_in_a_fixed_order():
    optimisation = OptimizationResult(documented_elements())
    other = OptimizationResult([])
    set_params = SetParamsResult({"a": 1})
    assert BrivetResult()._serialize() == {}
    payload = BrivetResult(set_params_result=set_params, optimization_result=optimisation)._serialize()
    assert list(payload) == ["optimization", "set_params"] and payload["set_params"] == {"parameters": {"a": 1}}
    assert len(payload["optimization"]["optimization"]) == 2
    assert BrivetResult(other)._optimization_result is other
    assert BrivetResult(other, optimization_result=optimisation)._optimization_result is optimisation
    assert BrivetResult(None, set_params)._set_params_result is set_params
    assert BrivetResult(set_parameters_result=set_params)._serialize() == {"set_params": {"parameters": {"a": 1}}}


def test_combined_result_passes_errors_on():
    with pytest.raises(AttributeError):
        BrivetResult(object())._serialize()
    with pytest.raises(EnvironmentError):  # outside a job the download's client cannot be made
        BrivetResult(download_result=DownloadResult(b"x", "a.txt"))._serialize()
    with pytest.raises(TypeError):
        BrivetResult(1, 2, 3, 4)


def test_results_in_cycles_are_collected():
    params = {}
    set_params = SetParamsResult(params)
    params["self"] = set_params
    analysis = {"a": 1}
    element = OptimizationResultElement(params, analysis)
    analysis["self"] = element
    rows = [element]
    optimisation = OptimizationResult(rows)
    rows.append(optimisation)
    combined = BrivetResult(optimisation, set_params)
    set_params._data["combined"] = combined
    refs = [weakref.ref(o) for o in (set_params, element, optimisation, combined)]
    del params, set_params, analysis, element, rows, optimisation, combined
    gc.collect()
    assert [ref() for ref in refs] == [None] * 4


def looping_optimisation():
    optimisation = OptimizationResult([])
    optimisation._view_type_name = "optimization"  # as a view result has
    optimisation._view_results.append(optimisation)
    return optimisation


def looping_combined():
    combined = BrivetResult()
    combined._set_params_result = combined
    return combined


@pytest.mark.parametrize("make", [looping_optimisation, looping_combined], ids=["optimisation", "combined"])
def test_results_that_write_themselves_raise_recursion_error(make):
    depth_support.raises_recursion_error(make()._serialize)


# --- read-back from a computation job ------------------------------------------------------------

def test_button_results_are_rebuilt_from_a_job_result(job_context):
    assert {key: cls for key, cls in core._get_button_result_types().items()
            if key in ("set_params", "download", "optimization")} == {
        "set_params": SetParamsResult, "download": DownloadResult, "optimization": OptimizationResult}
    optimisation = {"input_columns": [], "optimization": []}
    stored = {"set_params": {"parameters": {"a": 1}}, "download": {"url": "https://storage.test/9"},
              "optimization": optimisation, "other": [1]}
    parsed = Job(API(), 1, 7)._parse_result(stored)
    assert parsed["set_params"] == {"a": 1} and parsed["other"] == [1]
    assert type(parsed["download"]) is File and parsed["download"].source == "https://storage.test/9"
    assert parsed["optimization"] is optimisation
