"""D-Odovireruz .sld reports for the tests and the benchmark: a writer of small
reports in the program's block formats, a generator of large ones, and a
pure-Python reader of the same tables built on regular expressions (the
reference the native reader is compared with)."""
import random
import re

_EOL = r"(?:\r\n|\n|\r)"


def vertical_block(x=50.0, z=0.0, depths=(0.0, -1.0, -2.0), leakages=(), drained_layers=(),
                   stress_headers=("Depth", "Effective stress"), stress_rows=((0.0, 10.0), (-1.0, 20.0)),
                   settlement_rows=((0.0, 0.0, 0.0), (1.0, 0.1, 0.2)), data_headers=("Depth", "Settlement"),
                   data_blocks=((1.0, ((0.0, 0.01), (-1.0, 0.02))),)):
    """One vertical in the report's formats; a part given as None is left out."""
    lines = ["[Vertical]", f"{x:12.3f} =  X co-ordinate", f"{z:12.3f} =  Z co-ordinate"]
    for name, values in (("Depths", depths), ("Leakages", leakages), ("Drained Layers", drained_layers)):
        if values is not None:
            lines += [f"[{name}]", f"{len(values):6d} = Number of items", *(f"{v:12.4f}" for v in values),
                      f"[End of {name}]"]
    if stress_headers is not None:
        lines += ["[Stresses]", "[Column Indication]", *stress_headers, "[End of Column Indication]",
                  "[Stress Data]", f"{len(stress_rows):6d} = Depth step count",
                  *(" ".join(f"{v:12.4f}" for v in row) for row in stress_rows),
                  "[End of Stress Data]", "[End of Stresses]"]
    if settlement_rows is not None:
        lines += ["[Time-Settlement per Load]", f"{len(settlement_rows):6d} = Time step count",
                  f"{max(len(settlement_rows[0]) - 1, 0) if settlement_rows else 0:6d} = Load step count",
                  *(" ".join(f"{v:12.4f}" for v in row) for row in settlement_rows),
                  "[End of Time-Settlement per Load]"]
    if data_headers is not None:
        lines += ["[Time-dependent Data]", "[Column Indication]", *data_headers, "[End of Column Indication]"]
        for time, rows in data_blocks:
            lines += ["[Vertical Data at Time]", f"{time:12.3f} = Time in days",
                      *(" ".join(f"{v:12.4f}" for v in row) for row in rows), "[End of Vertical Data at Time]"]
        lines += ["[End of Time dependent Data]"]
    lines += ["[End of Vertical]"]
    return lines


def residual_block(headers=("Vertical", "Time", "Settlement"), rows=((1, 1.0, 0.1), (1, 10.0, 0.2))):
    return ["[RESIDUAL SETTLEMENTS]", "[Column Indication]", *headers, "[End of Column Indication]",
            "[DATA COUNT]", f"{len(rows):6d} = Data count", "[END OF DATA COUNT]", "[RESIDUAL SETTLEMENT DATA]",
            *(" ".join([f"{row[0]:6d}", *(f"{v:12.4f}" for v in row[1:])]) for row in rows),
            "[END OF RESIDUAL SETTLEMENT DATA]"]


def report(verticals=None, residual=None, path=r"C:\runs\case1.sld", line_end="\n", results=True):
    """A report: the header with the file name, then the results block."""
    lines = ["D-Odovireruz report", f"FILENAME          : {path}", "[Input Data]", "[End of Input Data]"]
    if results:
        lines.append("[Results]")
        for vertical in verticals if verticals is not None else [vertical_block()]:
            lines += vertical
        if residual is not None:
            lines += residual
        lines.append("[End of Results]")
    lines.append("")
    return line_end.join(lines)


def generate(target_size, seed=1):
    """A report of about `target_size` characters with many verticals and time blocks."""
    rng = random.Random(seed)
    headers = ("Depth", "Settlement", "Effective stress", "Water pressure", "Excess pore pressure", "Degree")
    depth_rows = 60
    blocks = [
        (float(t), tuple(tuple(round(rng.uniform(-20, 20), 4) for _ in headers) for _ in range(depth_rows)))
        for t in range(1, 21)]
    one = vertical_block(
        depths=tuple(-0.5 * i for i in range(depth_rows)),
        stress_headers=headers[:4],
        stress_rows=tuple(tuple(round(rng.uniform(0, 100), 4) for _ in range(4)) for _ in range(depth_rows)),
        settlement_rows=tuple((float(t), *(round(rng.uniform(0, 1), 4) for _ in range(3))) for t in range(40)),
        data_headers=headers, data_blocks=blocks)
    size_of_one = sum(len(line) + 1 for line in one)
    count = max(1, target_size // size_of_one)
    rows = tuple((v, float(t), round(rng.uniform(0, 1), 4)) for v in range(1, count + 1) for t in range(1, 6))
    return report(verticals=[one] * count, residual=residual_block(rows=rows))


def _lines(text):
    if not text:
        return []
    parts = re.split(r"\r\n|\n|\r", text)
    return parts[:-1] if parts[-1] == "" else parts


class RegexParser:
    """The report's tables read with the regular expressions of the format."""
    _FILE_NAME_PATTERN = re.compile(r"FILENAME\s+: (?P<path>.*)" + _EOL)
    _RESULTS_PATTERN = re.compile(r"\[Results\]" + _EOL + r"(?P<results>.*?)" + _EOL + r"\[End of Results\]",
                                  flags=re.DOTALL)
    _VERTICAL_PATTERN = re.compile(r"\[Vertical\]" + _EOL + r"(?P<results>.*?)" + _EOL + r"\[End of Vertical\]",
                                   flags=re.DOTALL)
    _COORDINATE_PATTERN = re.compile(r"(?P<coordinate>.*?)\s+=\s+ (?P<axes>[X|Z])\sco-ordinate")
    _TIME_SETTLEMENT_PER_LOAD_PATTERN = re.compile(
        r"\[Time-Settlement per Load\]" + _EOL + r"\s*(?P<time_step_count>\d+)\s+=\s+Time\sstep\scount\s*" + _EOL
        + r"\s*(?P<load_step_count>\d+)\s+=\s+Load\sstep\scount\s*" + _EOL + r"(?P<data>.*?)" + _EOL
        + r"\[End of Time-Settlement per Load\]", flags=re.DOTALL)
    _DEPTHS_PATTERN = re.compile(r"\[Depths\]" + _EOL + r"(?P<data>.*?)" + _EOL + r"\[End of Depths\]" + _EOL,
                                 flags=re.DOTALL)
    _LEAKAGES_PATTERN = re.compile(r"\[Leakages\]" + _EOL + r"(?P<data>.*?)" + _EOL + r"\[End of Leakages\]" + _EOL,
                                   flags=re.DOTALL)
    _DRAINED_LAYERS_PATTERN = re.compile(
        r"\[Drained Layers\]" + _EOL + r"(?P<data>.*?)" + _EOL + r"\[End of Drained Layers\]" + _EOL, flags=re.DOTALL)
    _STRESSES_PATTERN = re.compile(
        r"\[Stresses\]" + _EOL + r"\[Column Indication\]" + _EOL + r"(?P<headers>.*?)" + _EOL
        + r"\[End of Column Indication\]" + _EOL + r"\[Stress Data\]" + _EOL + r"\s*[0-9]+\s+=\s+Depth step count"
        + _EOL + r"(?P<data>.*?)" + _EOL + r"\[End of Stress Data\]" + _EOL + r"\[End of Stresses\]", flags=re.DOTALL)
    _TIME_DEPENDENT_DATA_PATTERN = re.compile(
        r"\[Time-dependent Data\]" + _EOL + r"\[Column Indication\]" + _EOL + r"(?P<headers>.*?)" + _EOL
        + r"\[End of Column Indication\]" + _EOL + r"(?P<data>.*?)" + _EOL + r"\[End of Time dependent Data\]",
        flags=re.DOTALL)
    _VERTICAL_DATA_AT_TIME = re.compile(
        r"\[Vertical Data at Time\]" + _EOL + r"\s*(?P<time>\d+\.\d+)\s+=\s+Time\sin\sdays" + _EOL
        + r"(?P<data>.*?)" + _EOL + r"\[End of Vertical Data at Time\]", flags=re.DOTALL)
    _RESIDUAL_SETTLEMENTS_PATTERN = re.compile(
        r"\[RESIDUAL SETTLEMENTS\]" + _EOL + r"\[Column Indication\]" + _EOL + r"(?P<headers>.*?)" + _EOL
        + r"\[End of Column Indication\]" + _EOL + r"\[DATA COUNT\]" + _EOL + r".*?" + _EOL + r"\[END OF DATA COUNT\]"
        + _EOL + r"\[RESIDUAL SETTLEMENT DATA\]" + _EOL + r"(?P<data>.*?)" + _EOL
        + r"\[END OF RESIDUAL SETTLEMENT DATA\]", flags=re.DOTALL)

    def __init__(self, text):
        match = self._RESULTS_PATTERN.search(text)
        if match is None:
            name = self._FILE_NAME_PATTERN.search(text)
            name = name.group("path").split("\\")[-1] if name else "sld-file"
            raise ValueError(f"{name} contains no [Results]")
        self.raw_results = match.group(0)

    @property
    def vertical_results(self):
        return {i: self._vertical(m.group(0))
                for i, m in enumerate(self._VERTICAL_PATTERN.finditer(self.raw_results), start=1)}

    @staticmethod
    def _columns(headers, rows):
        rows = [row.split() for row in rows]
        return {header: [float(row[i]) for row in rows] for i, header in enumerate(headers)}

    def _vertical(self, text):
        coordinates = {}
        for m in self._COORDINATE_PATTERN.finditer(text):
            coordinates[m.group("axes").lower()] = float(m.group("coordinate"))
        listed = []
        for pattern in (self._DEPTHS_PATTERN, self._LEAKAGES_PATTERN, self._DRAINED_LAYERS_PATTERN):
            m = pattern.search(text)
            listed.append(_lines(m.group("data"))[1:] if m else [])
        m = self._STRESSES_PATTERN.search(text)
        stresses = self._columns(_lines(m.group("headers")), _lines(m.group("data"))) if m else {}
        settlement = {}
        m = self._TIME_SETTLEMENT_PER_LOAD_PATTERN.search(text)
        if m:
            rows = [[float(v) for v in line.split()] for line in _lines(m.group("data"))]
            columns = list(zip(*rows))
            settlement = {"load_step_count": int(m.group("load_step_count")),
                          "time_step_count": int(m.group("time_step_count")), "time": list(columns[0])}
            for k in range(1, len(columns)):
                settlement[f"load_{k}"] = list(columns[k])
        data = {}
        m = self._TIME_DEPENDENT_DATA_PATTERN.search(text)
        if m:
            headers = _lines(m.group("headers"))
            for block in self._VERTICAL_DATA_AT_TIME.finditer(m.group("data")):
                data[float(block.group("time"))] = self._columns(headers, _lines(block.group("data")))
        return {"coordinates": coordinates, "depths": [float(v) for v in listed[0]],
                "leakages": [float(v) for v in listed[1]], "drained_layers": [float(v) for v in listed[2]],
                "stresses": stresses, "time_settlement_per_load": settlement, "vertical_data": data}

    @property
    def residual_times(self):
        result = {}
        m = self._RESIDUAL_SETTLEMENTS_PATTERN.search(self.raw_results)
        if not m:
            return result
        headers = _lines(m.group("headers"))[1:]
        for row in _lines(m.group("data")):
            fields = row.split()
            vertical = result.setdefault(int(fields[0]), {})
            for k, header in enumerate(headers, start=1):
                vertical.setdefault(header, []).append(float(fields[k]))
        return result


class StubMatch:
    """A match object whose span (of the whole match and of every group) is what it was given."""

    def __init__(self, span):
        self._span = span

    def span(self, group=0):
        return self._span


class StubPattern:
    """A pattern that app code put in place of one of the parser's: it finds the one match that
    `match(text)` makes, wherever it searches."""

    def __init__(self, match):
        self._match = match

    def search(self, text, pos=0):
        return self._match(text)

    def finditer(self, text):
        return iter([self._match(text)])
