"""Serialising a 10,000 x 10 pandas DataFrame as a table view result (TableResult made from the
frame, then its payload), against the frame's own JSON writer `DataFrame.to_json(orient="split")`.

The kit writes one cell object per value, infers the data type of every row and column and
titles the headers from the frame's labels; the baseline writes the values as JSON text.

Target: the kit takes at most 3x the time of the baseline (speed-up >= 0.33)."""
import numpy as np
import pandas as pd

from harness import Case, compare

from brivet.views import TableResult

ROWS, COLUMNS = 10_000, 10


def frame():
    values = np.random.default_rng(7).random((ROWS, COLUMNS)) * 1000
    data = pd.DataFrame(values, columns=[f"column {i}" for i in range(COLUMNS)])
    data.iloc[::97, 3] = np.nan  # a few empty cells
    return data


def main():
    namespace = {"TableResult": TableResult, "data": frame()}
    payload = TableResult(namespace["data"])._serialize()["table"]
    assert len(payload["data"]) == ROWS and len(payload["column_headers"]) == COLUMNS
    compare("Table view result of a 10,000 x 10 DataFrame", 'DataFrame.to_json(orient="split")', [
        Case("TableResult(frame)._serialize()", "TableResult(data)._serialize()",
             'data.to_json(orient="split")'),
    ], namespace, number=5, repeat=5)


if __name__ == "__main__":
    main()
