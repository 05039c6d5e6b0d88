"""Table views: cells and headers, the table sub-result (padding, header counts, typing, sorting
switch, conflicting styling) and TableResult with data frames and styled tables."""
import copy
import datetime
import gc
import hashlib
import threading
import types
import warnings

import numpy as np
import pandas as pd
import pytest

import depth_support
from pandas_support import styled
from brivet.core import Color
from brivet import views
from brivet.views import TableCell, TableHeader, TableResult, _TableSubResult
from threads import run_in_threads

T = TableHeader._TYPE


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def table(data, column_headers=None, row_headers=None, sorting=None):
    return _TableSubResult(data, column_headers, row_headers, sorting)._serialize()


# --- cells and headers -----------------------------------------------------------------------------

@pytest.mark.parametrize("value, inferred", [
    (True, T.BOOLEAN), (1, T.NUMBER), (1.5, T.NUMBER), (np.float64(2), T.NUMBER), ("", T.STRING),
    (datetime.datetime(2024, 1, 31, 8), T.DATE), (datetime.date(2024, 1, 31), T.DATE), (None, None),
])
def test_cell_type(value, inferred):
    assert TableCell(value)._get_inferred_type() is inferred


def test_cell_of_an_unsupported_type_fails_when_typed():
    cell = TableCell([1, 2])
    with pytest.raises(ValueError) as info:
        cell._get_inferred_type()
    assert str(info.value) == "value [1, 2] is of unsupported type <class 'list'>"


def test_cell_payload():
    assert TableCell(datetime.date(2024, 1, 31))._serialize() == {"value": "2024-01-31"}
    assert TableCell(datetime.datetime(2024, 1, 31, 8, 30))._serialize() == {"value": "2024-01-31T08:30:00"}
    styled = TableCell(1, background_color=Color(0, 0, 255), text_color=Color(255, 0, 0), text_style="italic")
    assert list(styled._serialize().items()) == [("value", 1), ("text_color", "#ff0000"),
                                                 ("background_color", "#0000ff"), ("text_style", "italic")]
    assert TableCell("a", text_style="")._serialize() == {"value": "a"}
    with pytest.raises(ValueError, match="^text_style must be either 'bold' or 'italic'$"):
        TableCell(1, text_style="Bold")


def test_header_payload_and_checks():
    assert TableHeader("Area")._serialize(column_index=0) == {"data_type": "mixed", "id": md5("0Area"),
                                                             "title": "Area"}
    assert TableHeader("Area")._serialize(column_index=None) == {"data_type": "mixed", "title": "Area"}
    assert TableHeader(None)._serialize(column_index=2) == {"data_type": "mixed", "id": md5("2")}
    assert TableHeader("a", num_decimals=0, align="")._serialize(column_index=None) == {
        "data_type": "mixed", "title": "a", "num_decimals": 0}
    assert TableHeader("a", align="right")._align == "right"
    with pytest.raises(TypeError):
        TableHeader("a")._serialize()
    with pytest.raises(TypeError, match=r"^Argument 'title' has incorrect type \(expected str, got int\)$"):
        TableHeader(5)
    with pytest.raises(ValueError, match="^num_decimals must be > 0$"):
        TableHeader("a", num_decimals=-1, align="bogus")
    for align in ("CENTER", "bogus", ["center"]):
        with pytest.raises(ValueError, match="^align must be 'center', 'left' or 'right'$"):
            TableHeader("a", align=align)


# --- the table sub-result ---------------------------------------------------------------------------

def test_payload_golden():
    assert table([[1, "a"]], ["x", TableHeader("y", align="center")]) == {
        "data": [[{"value": 1}, {"value": "a"}]],
        "column_headers": [{"data_type": "number", "id": md5("0x"), "title": "x"},
                           {"data_type": "string", "id": md5("1y"), "title": "y", "align": "center"}],
        "row_headers": [{"data_type": "mixed"}],
        "enable_sorting_and_filtering": True,
    }


def test_short_rows_are_padded_and_headers_generated():
    assert table([[1, "a"], (2,)]) == {
        "data": [[{"value": 1}, {"value": "a"}], [{"value": 2}, {"value": None}]],
        "column_headers": [{"data_type": "number", "id": md5("0")}, {"data_type": "string", "id": md5("1")}],
        "row_headers": [{"data_type": "mixed"}, {"data_type": "number"}],
        "enable_sorting_and_filtering": True,
    }


@pytest.mark.parametrize("data, columns, rows, message", [
    ([[1, 2]], ["a", "b", "c"], None, "3 column headers provided, but data has 2 columns"),
    ([[1], [2]], None, ["a"], "1 row headers provided, but data has 2 rows"),
    ([], None, ["a"], "1 row headers provided, but data has 0 rows"),
])
def test_header_counts(data, columns, rows, message):
    with pytest.raises(ValueError) as info:
        table(data, columns, rows)
    assert str(info.value) == message


def test_header_entries_must_be_text_or_headers():
    with pytest.raises(TypeError, match=r"Argument 'title' has incorrect type \(expected str, got int\)"):
        table([[1]], [5])


@pytest.mark.parametrize("rows, columns", [([], None), ([], ["a", TableHeader("b")]), (pd.DataFrame(), None),
                                           (pd.DataFrame(columns=["a", "b"]), None)])
def test_empty_table_keeps_its_column_headers(rows, columns):
    payload = TableResult(rows, column_headers=columns)._serialize()["table"]
    names = [] if columns is None and not len(getattr(rows, "columns", [])) else ["a", "b"]
    assert payload == {"data": [], "row_headers": [], "enable_sorting_and_filtering": True,
                       "column_headers": [{"data_type": "mixed", "id": md5(f"{i}{n}"), "title": n}
                                          for i, n in enumerate(names)]}


MIXED = [[1, "x"], ["y", 2]]


@pytest.mark.parametrize("requested, switch", [(None, False), (False, False)])
def test_mixed_columns_turn_sorting_off(requested, switch):
    payload = table(MIXED, sorting=requested)
    assert payload["enable_sorting_and_filtering"] is switch
    assert [h["data_type"] for h in payload["column_headers"]] == ["mixed", "mixed"]
    assert [h["data_type"] for h in payload["row_headers"]] == ["mixed", "mixed"]


def test_mixed_column_with_sorting_requested_is_an_error():
    with pytest.raises(ValueError) as info:
        table(MIXED, sorting=True)
    assert str(info.value) == ("value 'y' is of type <class 'str'>, whereas the column is of type 'number'. "
                               "Mixed-type columns are not allowed with enable_sorting_and_filtering=True")
    mixed_rows = table([[1, "x"], [2, "y"]], sorting=True)  # mixed rows are allowed
    assert mixed_rows["enable_sorting_and_filtering"] is True
    assert [h["data_type"] for h in mixed_rows["row_headers"]] == ["mixed", "mixed"]


@pytest.mark.parametrize("column, data_type, switch", [
    ([True, 1], "mixed", False), ([1, 2.5], "number", True), ([None, None], "mixed", True),
    ([datetime.date(2024, 1, 1), datetime.datetime(2024, 1, 1)], "date", True), ([TableCell("a"), "b"], "string", True),
])
def test_column_typing(column, data_type, switch):
    payload = table([[v] for v in column])
    assert payload["column_headers"][0]["data_type"] == data_type
    assert payload["enable_sorting_and_filtering"] is switch


def test_unsupported_cell_value_fails_at_serialisation():
    sub_result = _TableSubResult([[1, object]], None, None, None)
    with pytest.raises(ValueError, match="is of unsupported type <class 'type'>"):
        sub_result._serialize()


def test_conflicting_row_styling_is_dropped_with_a_warning():
    columns = [TableHeader("a", num_decimals=3), TableHeader("b", align="left")]
    rows = [TableHeader("r", num_decimals=2, align="right"), TableHeader("s", num_decimals=3),
            TableHeader("t", num_decimals=0)]
    with pytest.warns(UserWarning) as record:
        payload = table([[1, 2]] * 3, columns, rows)
    assert [str(w.message) for w in record] == [
        "Property num_decimals in row header 'r' is conflicting with num_decimals in one or more column headers. "
        "Styling of row header will be ignored",
        "Property align in row header 'r' is conflicting with align in one or more column headers. Styling of row "
        "header will be ignored"]
    assert payload["row_headers"] == [{"data_type": "number", "title": "r"},
                                      {"data_type": "number", "title": "s", "num_decimals": 3},
                                      {"data_type": "number", "title": "t", "num_decimals": 0}]
    assert payload["column_headers"][0]["num_decimals"] == 3
    # The app's own header objects are not changed.
    assert (rows[0]._num_decimals, rows[0]._align, rows[0]._data_type) == (2, "right", None)
    assert columns[0]._data_type is None


def test_app_subclasses_of_cells_and_headers_are_written_through_their_methods():
    class Cell(TableCell):
        def _serialize(self):
            return {"value": self.value, "custom": True}

    class Header(TableHeader):
        def _serialize(self, *, column_index):
            return {"custom": column_index, "type": self._data_type}

    header = Header("h")
    payload = table([[Cell(2)]], [header], [Header("r")])
    assert payload["data"] == [[{"value": 2, "custom": True}]]
    assert payload["column_headers"] == [{"custom": 0, "type": T.NUMBER}]
    assert payload["row_headers"] == [{"custom": None, "type": T.NUMBER}]
    assert header._data_type is None


def test_serialising_twice_gives_the_same_payload():
    sub_result = _TableSubResult([[TableCell(1, text_style="bold"), 2.5]], [TableHeader("x"), "y"], None, None)
    assert sub_result._serialize() == sub_result._serialize()


def test_read_back():
    data = {"data": []}
    assert _TableSubResult._deserialize(data, api=None, workspace_id=None) is data
    with pytest.raises(TypeError, match="expected dict, got list"):
        _TableSubResult._deserialize([], api=None, workspace_id=None)


# --- hostile rows, headers and cells ---------------------------------------------------------------

class FirstLengthLies:
    """A row that says it is huge when first asked and holds one value."""

    def __init__(self):
        self.asked = 0

    def __len__(self):
        self.asked += 1
        return 2**62 + 1 if self.asked == 1 else 1

    def __iter__(self):
        return iter([1])


def test_row_lengths_whose_cell_count_cannot_be_held():
    with pytest.raises(MemoryError):
        table([FirstLengthLies() for _ in range(4)])


def test_conflicting_properties_named_by_other_than_text(monkeypatch):
    monkeypatch.setattr(TableHeader, "_conflicting_props", {"num_decimals": 5})
    for row_header in [TableHeader("r", num_decimals=1), type("Header", (TableHeader,), {})("r", num_decimals=1)]:
        with pytest.raises(TypeError, match="^attribute name must be string, not 'int'$"):
            table([[1]], [TableHeader("c")], [row_header])


def test_cell_that_writes_its_own_table_raises_recursion_error():
    class Looping(TableCell):
        def _serialize(self):
            return self.table._serialize()

    cell = Looping(1)
    cell.table = _TableSubResult([[cell]], None, None, None)
    depth_support.raises_recursion_error(cell.table._serialize)


class _Day(datetime.date):
    """A date whose every text form runs `hook` first."""
    hook = None

    def isoformat(self):
        type(self).hook()
        return super().isoformat()

    def __str__(self):
        type(self).hook()
        return super().__str__()

    __repr__ = __str__


def test_rows_emptied_while_a_cell_writes_itself_are_written_as_they_were_read():
    rows = [[_Day(2024, 1, 31), 1, "a"], [_Day(2024, 2, 1), 2, "b"], ("t", 3.5)]

    def empty():
        for row in rows:
            if isinstance(row, list):
                row.clear()
        rows.clear()
        gc.collect()

    expected = table([[datetime.date(2024, 1, 31), 1, "a"], [datetime.date(2024, 2, 1), 2, "b"], ["t", 3.5]])
    _Day.hook = empty
    try:
        assert table(rows) == expected
    finally:
        _Day.hook = None
    assert rows == []


def test_rows_emptied_while_an_unsupported_cell_is_named_in_the_error():
    class Odd:
        def __repr__(self):
            rows.clear()
            gc.collect()
            return "odd"

    rows = [[1, Odd()], [2, Odd()]]
    with pytest.raises(ValueError, match="^value odd is of unsupported type <class '.*Odd'>$"):
        table(rows)
    assert rows == []


def _released_class_instance():
    """An instance whose class only it holds."""
    return type("Released", (), {})()


class _Swapped:
    pass


class _SwappingCheck(type):
    """A date class whose instance test gives the value another class, releasing its own."""

    def __instancecheck__(cls, value):
        value.__class__ = _Swapped
        gc.collect()
        return False


@pytest.mark.parametrize("call", [lambda value: TableCell(value)._get_inferred_type(),
                                  lambda value: table([[value]])], ids=["cell", "table"])
def test_a_value_that_changes_class_while_its_type_is_tested(monkeypatch, call):
    monkeypatch.setattr(views, "datetime", types.SimpleNamespace(date=_SwappingCheck("Day", (), {})))
    with pytest.raises(ValueError, match=r"^value <.*_Swapped object at .*> is of unsupported type <class '.*_Swapped'>$"):
        call(_released_class_instance())


def test_tables_read_while_another_thread_edits_their_rows():
    rows = [[i, float(i), str(i)] for i in range(20)]
    done = threading.Event()

    def edit():
        while not done.is_set():
            for row in rows:
                row.append(None)
                del row[:2]
                row[:] = [1, 2.5, "x"][:len(row) + 1]
            rows.append(rows.pop(0))

    editor = threading.Thread(target=edit)
    editor.start()
    try:
        results = run_in_threads(lambda: rows, lambda data: _table_or_error(data), shared=True, rounds=20)
    finally:
        done.set()
        editor.join()
    assert all(isinstance(result, (dict, RuntimeError)) for result in results)


def _table_or_error(data):
    try:
        return table(data)
    except RuntimeError as error:  # a row that shrank under the reading
        return error


# --- TableResult and pandas --------------------------------------------------------------------------

def test_data_frame_with_nan():
    frame = pd.DataFrame([[1.0, np.nan], [2.0, 3.5]])
    result = TableResult(frame)
    assert result.data == [[1.0, None], [2.0, 3.5]]
    assert (result.column_headers, result.row_headers) == (["0", "1"], ["0", "1"])
    payload = result._serialize()["table"]
    assert payload["data"][0] == [{"value": 1.0}, {"value": None}]
    assert [h["title"] for h in payload["row_headers"]] == ["0", "1"]
    explicit = TableResult(frame, column_headers=["a", "b"])
    assert explicit.column_headers == ["a", "b"] and explicit.row_headers == ["0", "1"]


def test_data_frame_of_mixed_columns_with_each_sorting_setting():
    frame = pd.DataFrame({"n": [1, 2], "mixed": ["a", 3], "when": [pd.Timestamp("2024-01-31"), pd.NaT]})
    payload = TableResult(frame)._serialize()["table"]
    assert [h["data_type"] for h in payload["column_headers"]] == ["number", "mixed", "date"]
    assert payload["data"][0][2] == {"value": "2024-01-31T00:00:00"} and payload["data"][1][2] == {"value": None}
    assert payload["enable_sorting_and_filtering"] is False
    assert TableResult(frame, enable_sorting_and_filtering=False)._serialize()["table"][
        "enable_sorting_and_filtering"] is False
    with pytest.raises(ValueError, match="value 3 is of type <class 'int'>, whereas the column is of type 'string'"):
        TableResult(frame, enable_sorting_and_filtering=True)._serialize()


def test_styled_table_colours_bold_italic_and_alignment():
    frame = pd.DataFrame({"a": [1.0, 2.0], "b": ["x", "y"]})

    def style(value):
        if value == "x":
            return "background-color: red; font-weight: bold; font-style: italic; text-align: center; color: #00f"
        if value == "y":
            return "font-style: italic; text-align: right"
        return "text-align: center"

    with warnings.catch_warnings():
        warnings.simplefilter("error")
        result = TableResult(styled(frame, style))
    cell = result.data[0][1]
    assert isinstance(cell, TableCell) and cell.value == "x" and cell._text_style == "bold"
    assert (cell.background_color, cell.text_color) == (Color(255, 0, 0), Color(0, 0, 255))
    assert result.data[1][1]._text_style == "italic"
    payload = result._serialize()["table"]
    assert payload["data"][0] == [{"value": 1.0}, {"value": "x", "text_color": "#0000ff",
                                                    "background_color": "#ff0000", "text_style": "bold"}]
    assert payload["column_headers"][0]["align"] == "center" and "align" not in payload["column_headers"][1]
    assert payload["row_headers"][0]["align"] == "center" and "align" not in payload["row_headers"][1]
    rows_centred = TableResult(styled(frame, lambda v: "text-align: justify"))._serialize()["table"]
    assert [h["align"] for h in rows_centred["row_headers"]] == ["justify", "justify"]


def test_styled_table_without_styles_keeps_plain_values_and_explicit_headers_replace_generated_ones():
    frame = pd.DataFrame({"a": [1.0, np.nan]})
    result = TableResult(frame.style, row_headers=["first", "second"])
    assert result.data == [[1.0], [None]] and result.row_headers == ["first", "second"]
    assert [h.title for h in result.column_headers] == ["a"]
    rows, columns, row_headers = TableResult._convert_from_pandas_styler(frame.style)
    assert [h.title for h in row_headers] == ["0", "1"]


def test_styled_table_with_rows_but_no_columns():
    frame = pd.DataFrame(index=[0, 1])
    payload = TableResult(frame.style)._serialize()["table"]
    assert payload["data"] == [[], []] and payload["column_headers"] == []
    assert payload["row_headers"] == [{"data_type": "mixed", "title": "0"}, {"data_type": "mixed", "title": "1"}]


def test_result_builds_a_new_sub_result_at_each_read():
    result = TableResult([[1]])
    first, second = result._sub_results, result._sub_results
    assert first is not second and first[0] is not second[0]
    assert copy.copy(result)._serialize() == result._serialize()
