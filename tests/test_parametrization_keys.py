"""The dotted-key functions and the parameter encoder."""
import datetime

import numpy as np
import pytest
from munch import Munch

import brivet.parametrization as form
from bad_input import DictSub

get, set_, add = form._get_key_recursive, form._set_key_recursive, form._add_key_recursive


def test_reading():
    inner = {"key": 7}
    assert get({"this": inner}, "this") is inner and get({"this": inner}, "this.key") == 7
    assert get({"a.b": 1}, "a.b") == 1 and get({"a": {}, "a.b": 2}, "a.b") == 2
    assert get(Munch(a=Munch(b=3)), "a.b") == 3
    with pytest.raises(form._ParamNotFoundError) as info:
        get({"a": {}}, "a.b")
    assert info.value._key == "a.b" and info.value.__suppress_context__ and info.value.__cause__ is None
    for level in ([1, 2], None, "text", 5):
        with pytest.raises(TypeError):
            get({"a": level}, "a.b")
    with pytest.raises(AttributeError):
        get({}, None)


@pytest.mark.parametrize("start, key, expected", [
    ({"a": {}}, "a.b", {"a": {"b": 5}}),
    ({"x": 1}, "a.b", {"x": 1}),
    ({"a.b": 1}, "a.b", {"a.b": 5}),
    ({"a": {"b": {"c": 1}, "d": 2}}, "a.b.c", {"a": {"b": {"c": 5}, "d": 2}}),
    ({}, "top", {"top": 5}),
])
def test_setting(start, key, expected):
    assert set_(start, key, 5) is None and start == expected


def test_setting_through_a_level_that_cannot_be_subscripted():
    with pytest.raises(TypeError):
        set_({"a": 1}, "a.b", 5)


def test_adding():
    result = add({}, "a.b.c", 1)
    assert result == {"a": {"b": {"c": 1}}}
    child = result["a"]
    assert add(result, "a.b.d", 2) is result and result == {"a": {"b": {"c": 1, "d": 2}}} and result["a"] is child
    add(result, "a.b", 3)
    assert result == {"a": {"b": 3}}
    assert add({}, ["x.y", "z"], 1) == {"x.y": {"z": 1}}
    assert add({}, ("p", "q"), 1) == {"p": {"q": 1}}


@pytest.mark.parametrize("start, keys, error", [
    ({"a": Munch()}, "a.b", TypeError), ({"a": [1]}, "a.b", TypeError), ({"a": "x"}, "a.b", TypeError),
    ({"a": None}, "a.b.c", AttributeError), ({"a": None}, "a.b", TypeError), ({}, [], IndexError),
    ({"a": DictSub()}, "a.b", TypeError), ({}, 5, TypeError),
])
def test_adding_failures_leave_the_dictionary_unchanged(start, keys, error):
    before = repr(start)
    with pytest.raises(error):
        add(start, keys, 1)
    assert repr(start) == before


def test_a_long_key_ends_in_recursion_error():
    with pytest.raises(RecursionError):
        add({}, ["k"] * 5_000, 1)


def test_encoding():
    nested = {"a": (1, 2), "m": Munch(x=np.float64(2.5)), 3: [np.int64(4), float("nan")],
              "arr": np.array([1.0, np.nan]), "d": datetime.date(2024, 1, 2),
              "dt": datetime.datetime(2024, 1, 2, 3, 4, 5), "keep": {1, 2}, "b": b"x", "np_nan": np.float64("nan"),
              "inf": float("inf"), "flag": np.bool_(True), "t": True, "s": "text", "n": None}
    encoded = form._serialize_params(nested)
    assert encoded == {"a": [1, 2], "m": {"x": 2.5}, 3: [4, None], "arr": [1.0, None], "d": "2024-01-02",
                       "dt": "2024-01-02T03:04:05", "keep": {1, 2}, "b": b"x", "np_nan": None,
                       "inf": float("inf"), "flag": np.bool_(True), "t": True, "s": "text", "n": None}
    assert type(encoded["m"]) is dict
    assert type(encoded[3][0]) is int and encoded["keep"] is nested["keep"]
    assert nested["a"] == (1, 2) and list(encoded) == list(nested)
    with pytest.raises(AttributeError):
        form._serialize_params(None)
