"""Grasshopper data trees and GrasshopperAnalysis, against the loopback worker."""
import base64
import collections

import pytest

from brivet.core import File
from brivet.errors import ExecutionError
from brivet.external.grasshopper import GrasshopperAnalysis, _convert_dict_to_gh_trees, _DataTree, _index_of_branch


def trees(parameters):
    return [tree.data for tree in _convert_dict_to_gh_trees(parameters)]


def test_docstring_example():
    assert trees({"my_int": 1, "my_bool": True, "my_string": "test", "my_list": [1, 2, 3],
                  "my_dict": {"{0;0;0}": [1], "{0;1;1}": [1, 2, 3]}}) == [
        {"ParamName": "my_int", "InnerTree": {"{0}": [{"data": "1"}]}},
        {"ParamName": "my_bool", "InnerTree": {"{0}": [{"data": True}]}},
        {"ParamName": "my_string", "InnerTree": {"{0}": [{"data": "test"}]}},
        {"ParamName": "my_list", "InnerTree": {"{0}": [{"data": 1}, {"data": 2}, {"data": 3}]}},
        {"ParamName": "my_dict", "InnerTree": {"0;0;0": [{"data": "1"}],
                                               "0;1;1": [{"data": "1"}, {"data": "2"}, {"data": "3"}]}},
    ]


@pytest.mark.parametrize("value, inner", [
    ({}, {}),
    ([], {"{0}": []}),
    (1.5, {"{0}": [{"data": "1.5"}]}),
    (None, {"{0}": [{"data": "None"}]}),
    ((1, 2), {"{0}": [{"data": "(1, 2)"}]}),
    ([[1, 2], True], {"{0}": [{"data": [1, 2]}, {"data": True}]}),
    ({"{0}": [True, 2.0]}, {"0": [{"data": "True"}, {"data": "2.0"}]}),
    ({"{0;1}": [1], "{00;01}": [2]}, {"0;1": [{"data": "2"}]}),
    ({"{a}": [1]}, {"": [{"data": "1"}]}),
    ({"{5}": "ab"}, {"5": [{"data": "a"}, {"data": "b"}]}),
    ({"{1}": [{"data": 3, "other": 1}, {"data": [4]}]}, {"1": [{"data": 3}, {"data": [4]}]}),
    (collections.OrderedDict([("{2}", [1])]), {"2": [{"data": "1"}]}),
])
def test_parameter_values(value, inner):
    [tree] = trees({"p": value})
    assert tree == {"ParamName": "p", "InnerTree": inner}
    assert list(tree) == ["ParamName", "InnerTree"]


@pytest.mark.parametrize("parameters, error, text", [
    ({"p": {"{0}": []}}, IndexError, None),
    ({"p": {"{0}": [{"data": 1}, 2]}}, TypeError, None),
    ({"p": {"{0}": [{"data": 1}, {}]}}, KeyError, "data"),
    ({"p": {1: [1]}}, TypeError, "Argument 'branch_input' has incorrect type (expected str, got int)"),
    ({1: 1}, TypeError, "Argument 'name' has incorrect type (expected str, got int)"),
    ({"p": type("L", (list,), {})([1])}, TypeError, "Argument 'items' has incorrect type (expected list, got L)"),
    (collections.OrderedDict(p=1), TypeError, "Argument 'd' has incorrect type (expected dict, got collections.OrderedDict)"),
    ([("p", 1)], TypeError, "Argument 'd' has incorrect type (expected dict, got list)"),
    (None, AttributeError, "'NoneType' object has no attribute 'items'"),
])
def test_conversion_errors(parameters, error, text):
    with pytest.raises(error) as raised:
        _convert_dict_to_gh_trees(parameters)
    if text is not None:
        assert text in str(raised.value)


@pytest.mark.parametrize("text, indices", [
    ("{0;1;1}", [0, 1, 1]), ("{007; -3 x12}", [7, 3, 12]), ("", []), ("{}", []),
    ("\u0663\u0664", [34]), ("9" * 30, [int("9" * 30)]),
])
def test_index_of_branch(text, indices):
    assert _index_of_branch(text) == indices


def test_data_tree():
    tree = _DataTree(None)
    assert tree.data == {"ParamName": None, "InnerTree": {}}
    tree.append([1, "x"], [1])
    tree.append([], [])
    tree.append(["", 2], ["a"])  # an empty first text leaves the key empty
    tree.append([1, "x"], [2])  # replaces, keeping the first position
    assert tree.data["InnerTree"] == {"1;x": [{"data": 2}], "": [], "2": [{"data": "a"}]}
    assert list(tree.data["InnerTree"]) == ["1;x", "", "2"]
    with pytest.raises(TypeError, match="'NoneType' object is not iterable"):
        tree.append(None, [])
    with pytest.raises(TypeError, match="Argument 'path' has incorrect type"):
        tree.append((1,), [])
    with pytest.raises(TypeError, match="Argument 'name' has incorrect type"):
        _DataTree(b"x")


def test_runs_on_the_worker(worker):
    script = File.from_data(b"gh script \x00")
    parameters = {"a": [1, 2], "b": {"{0;1}": [1]}}
    analysis = GrasshopperAnalysis(script=script, input_parameters=parameters)
    parameters["a"].append(3)
    parameters["c"] = 1
    analysis.script = File.from_data(b"replaced")
    worker.result = {"output": {"values": [], "errors": [], "warnings": ["w"]}}
    analysis.execute(timeout=10)

    assert worker.documents[0]["queue_name"] == "grasshopper" and worker.documents[0]["version"] == 1
    assert list(worker.job) == ["algo", "pointer", "values"]
    assert base64.b64decode(worker.job["algo"]) == b"replaced" and worker.job["pointer"] is None
    assert worker.job["values"] == [{"ParamName": "a", "InnerTree": {"{0}": [{"data": 1}, {"data": 2}]}},
                                    {"ParamName": "b", "InnerTree": {"0;1": [{"data": "1"}]}}]
    assert analysis.get_output() == {"values": [], "errors": [], "warnings": ["w"]}


@pytest.mark.parametrize("result, expected", [
    ({"output": None}, None),
    ({}, KeyError),
    ({"output": []}, TypeError),
])
def test_output_forms(worker, result, expected):
    worker.result = result
    analysis = GrasshopperAnalysis(script=File.from_data(b""))
    analysis.execute(timeout=10)
    if expected is None:
        assert analysis.get_output() is None
    else:
        with pytest.raises(expected) as raised:
            analysis.get_output()
        if expected is TypeError:
            assert str(raised.value) == "Expected dict, got list"


def test_constructor_arguments(worker):
    for empty in (None, {}, collections.OrderedDict(), [], 0):
        assert GrasshopperAnalysis(script=None, input_parameters=empty)._input_trees == []
    with pytest.raises(TypeError):
        GrasshopperAnalysis(File.from_data(b""))
    with pytest.raises(TypeError):
        GrasshopperAnalysis()
    with pytest.raises(TypeError, match="expected dict, got list"):
        GrasshopperAnalysis(script=None, input_parameters=[1])
    with pytest.raises(AttributeError):
        GrasshopperAnalysis(script=b"raw", input_parameters=None)._generate_job_content()
    worker.error = "Script failed"
    with pytest.raises(ExecutionError, match="^Script failed$"):
        GrasshopperAnalysis(script=File.from_data(b"")).execute(timeout=10)


def test_parameters_changed_while_a_value_is_written():
    # The parameters are read as a for loop over their items reads them, until the dictionary changes size.
    class Value:
        def __str__(self):
            parameters["late"] = 1
            return "v"

    parameters = {"p": Value(), "q": 2}
    with pytest.raises(RuntimeError, match="dictionary changed size during iteration"):
        _convert_dict_to_gh_trees(parameters)
