"""Data views: items and groups, the data sub-result with its depth limit and summary check, and
the controller's summary."""
import collections
import gc
import weakref

import pytest

import depth_support
from brivet.errors import SummaryError
from brivet.views import (DataGroup, DataItem, DataResult, DataStatus, GeometryAndDataResult, Summary, SummaryItem,
                          _DataSubResult, _SubResult, _ViewResult)


def item_payload(label, value, display, key, children=(), **extra):
    payload = {"label": label, "value": value, "display_value": display, "prefix": "", "suffix": "",
               "children": list(children), "status": "info", "status_message": "", "explanation_label": ""}
    payload.update(extra)
    payload["key"] = key
    return payload


def test_group_payload_golden():
    group = DataGroup(
        length=DataItem("Length", 12.345, suffix="m", number_of_decimals=2,
                        subgroup=DataGroup(DataItem("Part", 3, status=DataStatus.WARNING, status_message="check"))),
        name=DataItem("Name", "beam", prefix="#", explanation_label="from input"),
    )
    assert DataResult(group)._serialize() == {"data": [
        item_payload("Length", 12.345, "12.35", "length", suffix="m", children=[
            item_payload("Part", 3, "3", "pos0", status="warning", status_message="check")]),
        item_payload("Name", "beam", "beam", "name", prefix="#", explanation_label="from input"),
    ]}
    assert list(DataResult(group)._serialize()["data"][0]) == [
        "label", "value", "display_value", "prefix", "suffix", "children", "status", "status_message",
        "explanation_label", "key"]


@pytest.mark.parametrize("value, decimals, display", [
    (None, 2, ""), (1.5, None, "1.5"), (1.5, 0, "2"), (0.125, 2, "0.12"), (3, 2, "3.00"), (True, 1, "1.0"),
    (123, None, "123"), ("x", None, "x"), (1e22, 0, "10000000000000000000000"), (float("nan"), 2, "nan"),
])
def test_display_value(value, decimals, display):
    assert DataItem("a", value, number_of_decimals=decimals)._display_value == display
    assert DataItem._construct_display_value(value, decimals) == display


def test_item_checks():
    with pytest.raises(TypeError, match="^number_of_decimals can only be used on numeric values$"):
        DataItem("a", "text", number_of_decimals=2)
    with pytest.raises(TypeError, match=r"Argument 'label' has incorrect type \(expected str, got int\)"):
        DataItem(1, 2)
    with pytest.raises(TypeError, match="got StrSub"):
        DataItem(type("StrSub", (str,), {})("a"), 2)
    assert DataItem("a", 1, prefix=None)._prefix is None
    empty = DataGroup()
    item = DataItem("a", 1, subgroup=empty)
    assert item.subgroup is not empty and item.subgroup == DataGroup() and item._serialize()["children"] == []


def test_group_construction():
    items = [DataItem(str(i), i) for i in range(100)]
    assert list(DataGroup(*items)) == [f"pos{i}" for i in range(100)]
    assert len(DataGroup(**{f"k{i}": item for i, item in enumerate(items)})) == 100
    assert isinstance(DataGroup(), collections.OrderedDict) and not DataGroup()
    with pytest.raises(AttributeError, match="^Too many DataItems in DataGroup, maximum is 100$"):
        DataGroup(*items, items[0])
    with pytest.raises(AttributeError, match="maximum is 100"):
        DataGroup(**{f"k{i}": items[0] for i in range(101)})
    with pytest.raises(TypeError, match="^DataGroup initialization contains both keyword arguments and positional "
                                        "arguments. They cannot be mixed.$"):
        DataGroup(items[0], b=items[1])


def test_merging_groups():
    a, b, c = DataItem("a", 1), DataItem("b", 2), DataItem("c", 3)
    merged = DataGroup.from_data_groups([DataGroup(a, b), DataGroup(c)])
    assert list(merged.items()) == [("pos0", a), ("pos1", b), ("pos2", c)]
    assert list(DataGroup.from_data_groups([DataGroup(x=a), DataGroup(y=b)])) == ["x", "y"]

    class AppGroup(DataGroup):
        pass

    assert type(AppGroup.from_data_groups([])) is AppGroup
    with pytest.raises(KeyError, match="Key 'x' is already present in another DataGroup."):
        DataGroup.from_data_groups([DataGroup(x=a), DataGroup(x=b)])
    with pytest.raises(TypeError, match="cannot be mixed"):
        DataGroup.from_data_groups([DataGroup(x=a), DataGroup(b)])
    with pytest.raises(AttributeError, match="maximum is 100"):
        DataGroup.from_data_groups([DataGroup(*[a] * 60), DataGroup(*[b] * 60)])


def test_serialized_item_must_not_carry_a_key():
    class KeyedItem(DataItem):
        def _serialize(self):
            return {"key": 1}

    with pytest.raises(KeyError, match='Not allowed to have a key named "key" in the serialized DataItem'):
        DataGroup(KeyedItem("a", 1))._serialize()


def nested(depth):
    group = DataGroup(DataItem("leaf", 1))
    for _ in range(depth - 1):
        group = DataGroup(DataItem("level", None, subgroup=group), DataItem("flat", 2))
    return group


@pytest.mark.parametrize("depth", [1, 2, 3])
def test_depth_up_to_three_levels(depth):
    assert _DataSubResult._get_maximum_data_depth(nested(depth)) == depth
    assert _DataSubResult(nested(depth))._serialize()


def test_depth_limit_counts_the_deepest_branch():
    with pytest.raises(ValueError, match="^Data is not allowed to have more than 3 levels of depth. Currently: 4$"):
        _DataSubResult(nested(4))._serialize()
    assert _DataSubResult._get_maximum_data_depth(DataGroup()) == 1
    deep = nested(200)  # deep nesting is measured without exhausting the stack
    assert _DataSubResult._get_maximum_data_depth(deep) == 200
    with pytest.raises(RecursionError):
        _DataSubResult._get_maximum_data_depth(nested(100_000))


# --- deep and cyclic input ---------------------------------------------------------------------------

class PlainItem:
    """An item of a group of plain Python objects: the depth measure reads only `values()` and `subgroup`."""

    def __init__(self, subgroup):
        self.subgroup = subgroup if subgroup is not None else {}


class LoopingItem(SummaryItem):
    """A summary item that writes the summary it belongs to."""

    def _serialize(self):
        return self.summary._serialize()


def deep_group(depth=10_000):
    return depth_support.nested(lambda group: DataGroup(DataItem("a", 1, subgroup=group)), depth)


def cyclic_group():
    group = DataGroup(a=DataItem("a", 1))
    group["b"] = DataItem("b", 2, subgroup=group)
    return group


def looping_summary():
    item = LoopingItem("a", float, "v", "p")
    item.summary = Summary(a=item)
    return item.summary


@pytest.mark.parametrize("make, call", [
    (deep_group, lambda group: group._serialize()),
    (lambda: depth_support.nested(lambda group: {"a": PlainItem(group)}, 100_000),
     _DataSubResult._get_maximum_data_depth),
    (cyclic_group, lambda group: group._serialize()),
    (cyclic_group, _DataSubResult._get_maximum_data_depth),
    (cyclic_group, lambda group: _DataSubResult(group)._serialize()),
    (looping_summary, lambda summary: summary._serialize()),
], ids=["deep group", "deep plain groups measured", "cyclic group", "cyclic group measured",
        "cyclic data sub-result", "summary writing itself"])
def test_deep_and_cyclic_input_raises_recursion_error(make, call):
    value = make()
    depth_support.raises_recursion_error(lambda: call(value))


# --- validation against the summary ----------------------------------------------------------------

def summary_of(**items):
    return Summary(**items)


def test_summary_items_of_other_sources_are_not_looked_at():
    summary = summary_of(a=SummaryItem("A", float, "other_view", "missing"),
                         b=SummaryItem("B", str, "parametrization", "x.y"))
    DataResult(DataGroup())._validate(summary, "my_view")


@pytest.mark.parametrize("value_path, message", [
    ("a.b", "Missing key `a.b` for summary"),
    ("b", "Missing key `b` for summary"),
    ("a.pos1", "Missing key `a.pos1` for summary"),
])
def test_missing_keys(value_path, message):
    data = DataGroup(a=DataItem("A", 1, subgroup=DataGroup(DataItem("x", 2))))
    summary = summary_of(s=SummaryItem("S", float, "view", value_path))
    with pytest.raises(ValueError) as info:
        _DataSubResult(data)._validate(summary, "view")
    assert str(info.value) == message
    _DataSubResult(data)._validate(summary_of(s=SummaryItem("S", float, "view", "a.pos0")), "view")


@pytest.mark.parametrize("item, summary_item, error", [
    (DataItem("A", 1, prefix="$"), SummaryItem("A", float, "v", "a"),
     "SummaryItem 'k' should define prefix, since corresponding DataItem defines '$'."),
    (DataItem("A", 1, prefix="$"), SummaryItem("A", float, "v", "a", prefix="EUR"),
     "DataItem prefix does not match prefix on SummaryItem. DataItem path: a"),
    (DataItem("A", 1, suffix="m"), SummaryItem("A", float, "v", "a"),
     "SummaryItem 'k' should define suffix, since corresponding DataItem defines 'm'."),
    (DataItem("A", 1, suffix="m"), SummaryItem("A", float, "v", "a", suffix="mm"),
     "DataItem suffix does not match SummaryItem. DataItem path: a"),
    (DataItem("A", None), SummaryItem("A", str, "v", "a"),
     "DataItem 'a' has a different type than the the corresponding SummaryItem. DataItem type: "
     "<class 'NoneType'>, SummaryItem type: str"),
    (DataItem("A", "x"), SummaryItem("A", float, "v", "a"),
     "DataItem 'a' has a different type than the the corresponding SummaryItem. DataItem type: <class 'str'>, "
     "SummaryItem type: number"),
])
def test_item_against_summary_item_errors(item, summary_item, error):
    with pytest.raises(ValueError) as info:
        DataResult(DataGroup(a=item))._validate(summary_of(k=summary_item), "v")
    assert str(info.value) == error


def test_item_against_summary_item_warnings_and_passes():
    with pytest.warns(UserWarning) as record:
        DataItem("A", 1)._validate(SummaryItem("A", float, "v", "a", prefix="$", suffix="m"), "k")
    assert [str(w.message) for w in record] == [
        "DataItem 'a' has no prefix, but the corresponding summary defines '$'. This is probably confusing for the "
        "user.",
        "DataItem 'a' has no suffix, but the corresponding SummaryItem defines 'm'. This is probably confusing for "
        "the user."]
    for value in (None, 1, 2.5, True):
        DataItem("A", value)._validate(SummaryItem("A", float, "v", "a"), "k")
    DataItem("A", "x", prefix="$")._validate(SummaryItem("A", str, "v", "a", prefix="$"), None)


def test_first_failing_sub_result_stops_validation():
    calls = []

    class Recording(_SubResult):
        _type = "recording"

        def _validate(self, summary, method_name):
            calls.append(method_name)

        def _serialize(self):
            return []

    class Result(_ViewResult):
        _view_type_name = "test"

        @property
        def _sub_results(self):
            return [_DataSubResult(DataGroup()), Recording()]

    summary = summary_of(s=SummaryItem("S", float, "view", "missing"))
    with pytest.raises(ValueError, match="Missing key"):
        Result(version=1)._validate(summary, "view")
    assert calls == []
    assert Result(version=1)._serialize() == {"data": [], "recording": []}
    with pytest.raises(TypeError, match="Argument 'method_name' has incorrect type"):
        Result(version=1)._validate(summary, 5)


def test_data_sub_result_read_back():
    data = {"x": 1}
    assert _DataSubResult._deserialize(data, api=None, workspace_id=1) is data
    with pytest.raises(TypeError, match="expected dict, got list"):
        _DataSubResult._deserialize([], api=None, workspace_id=1)
    with pytest.raises(TypeError):
        _DataSubResult._deserialize(data, api=None)


def test_combined_result_writes_data_last():
    result = GeometryAndDataResult([], DataGroup())
    assert [type(s) for s in result._sub_results][-1] is _DataSubResult


# --- summary -------------------------------------------------------------------------------------

def test_summary_golden():
    with pytest.warns(UserWarning, match="SummaryItem type 'int' will be treated as floating type, please use "
                                         "'float' instead."):
        count = SummaryItem("Count", int, "data_view", "count")
    summary = Summary(length=SummaryItem("Length", float, "parametrization", "geometry.length", suffix="m"),
                      name=SummaryItem("Name", str, "data_view", "name", prefix="#"), count=count)
    assert summary._serialize() == [
        {"key": "length", "label": "Length", "type": "number", "source": "parametrization",
         "value_path": "geometry.length", "suffix": "m", "prefix": ""},
        {"key": "name", "label": "Name", "type": "str", "source": "data_view", "value_path": "name", "suffix": "",
         "prefix": "#"},
        {"key": "count", "label": "Count", "type": "number", "source": "data_view", "value_path": "count",
         "suffix": "", "prefix": ""},
    ]
    summary._validate(collections.OrderedDict(data_view=None))
    assert Summary()._serialize() == [] and isinstance(Summary(), collections.OrderedDict)


@pytest.mark.parametrize("item_type", [bool, list, "str"])
def test_summary_item_type_errors(item_type):
    with pytest.raises(SummaryError) as info:
        SummaryItem("A", item_type, "v", "a")
    assert str(info.value) == (f"Invalid summary item type: {item_type}, should be one of: "
                               "[<class 'str'>, <class 'float'>, <class 'int'>]. E.g. item_type=str.")


def test_summary_errors():
    item = SummaryItem("A", float, "missing_view", "a")
    with pytest.raises(SummaryError, match="^Source 'missing_view' of summary item 'k' is not defined in "
                                           "controller.$"):
        Summary(k=item)._validate(collections.OrderedDict(other=None))
    Summary(**{f"k{i}": item for i in range(6)})
    with pytest.raises(SummaryError, match="^Maximum 6 items in a summary$"):
        Summary(**{f"k{i}": item for i in range(7)})

    class KeyedItem(SummaryItem):
        def _serialize(self):
            return {"key": "x"}

    with pytest.raises(SummaryError, match='Not allowed to have a key named "key" in serialized SummaryItem.'):
        Summary(k=KeyedItem("A", float, "v", "a"))._serialize()
    with pytest.raises(TypeError):
        Summary(item)


def test_groups_holding_app_objects_are_collected():
    group = DataGroup(a=DataItem("A", 1))
    group["self"] = group
    ref = weakref.ref(group)
    del group
    gc.collect()
    assert ref() is None


# --- groups that change while they are read -------------------------------------------------------

class ChangingItem(DataItem):
    """An item whose serialisation first changes the group holding it."""

    def _serialize(self):
        self.change(self.group)
        gc.collect()
        return super()._serialize()


def changing_group(change):
    group = DataGroup()
    group["a"] = ChangingItem("A", 1)
    group["b"] = DataItem("B", 2)
    group["a"].change, group["a"].group = change, group
    return group


@pytest.mark.parametrize("change", [lambda group: group.clear(), lambda group: group.update(c=DataItem("C", 3)),
                                   lambda group: group.pop("b")], ids=["emptied", "grown", "shrunk"])
def test_group_that_changes_size_while_serialised(change):
    with pytest.raises(RuntimeError, match="OrderedDict"):
        changing_group(change)._serialize()


def test_group_whose_later_item_is_replaced_while_serialised_writes_the_new_item():
    payload = changing_group(lambda group: group.__setitem__("b", DataItem("B2", 5)))._serialize()
    assert [(entry["key"], entry["label"], entry["value"]) for entry in payload] == [("a", "A", 1), ("b", "B2", 5)]


def test_depth_of_a_group_emptied_while_it_is_measured():
    class Emptying(DataItem):
        @property
        def subgroup(self):
            group.clear()
            gc.collect()
            return DataGroup(DataItem("x", 1))

    group = DataGroup(a=Emptying("a", 1), b=DataItem("b", 2))
    with pytest.raises(RuntimeError, match="OrderedDict"):
        _DataSubResult._get_maximum_data_depth(group)


def test_merging_groups_while_the_list_of_groups_is_emptied():
    class Emptying(DataGroup):
        def items(self):
            groups.clear()
            gc.collect()
            return super().items()

    first, second = DataItem("a", 1), DataItem("b", 2)
    groups = [Emptying(x=first), DataGroup(y=second)]
    # As a for loop over the list: the groups gone before their turn take no part.
    assert list(DataGroup.from_data_groups(groups).items()) == [("x", first)]


def test_summary_that_changes_while_validated_or_serialised():
    class Emptying(SummaryItem):
        def _validate(self, key, existing_view_methods):
            summary.clear()
            gc.collect()

        def _serialize(self):
            summary.clear()
            gc.collect()
            return {}

    for call in (lambda: summary._validate(collections.OrderedDict()), lambda: summary._serialize()):
        summary = Summary(a=Emptying("A", float, "v", "a"), b=SummaryItem("B", float, "v", "b"))
        with pytest.raises(RuntimeError, match="OrderedDict"):
            call()
