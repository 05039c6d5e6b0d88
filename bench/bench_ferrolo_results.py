"""Walking a generated 100 MB result XML of IDEA StatiCa RCS section by section with the streaming
reader (RcsOutputFileParser.section_results, reading each section's id), against the same walk
written with xml.etree.ElementTree.iterparse in Python (each section's id read, then the section
cleared).

Targets: speed-up >= 2; memory that grows only with the skeleton the walk keeps (the root and the
cleared sections), not with the document: the memory a walk over 100 MB adds is about that of a
walk over 25 MB. Memory is the resident size sampled at every section, in a fresh process per walk
that reads the document from a file."""
import io
import os
import pathlib
import sys
import tempfile
import xml.etree.ElementTree as ET

from harness import Case, compare, run_child

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests"))

from ferrolo_results import generate  # noqa: E402

from brivet.external.ferrolo.ferrolo import RcsOutputFileParser  # noqa: E402

SIZE = 100_000_000
SECTION = "SectionConcreteCheckResult"


def walk_native(stream, probe=None):
    ids = []
    for section in RcsOutputFileParser(stream).section_results():
        ids.append(section.id_)
        if probe:
            probe()
    return ids


def walk_iterparse(stream, probe=None):
    position = stream.tell()
    stream.seek(0)
    ids = []
    for _, element in ET.iterparse(stream, events=("end",)):
        if element.tag == SECTION:
            ids.append(int(element.find("SectionId").text))
            element.clear()
            if probe:
                probe()
    stream.seek(position)
    return ids


class Resident:
    """The largest resident size (bytes) seen by the probe."""

    def __init__(self):
        self.page = os.sysconf("SC_PAGE_SIZE")
        self.peak = self.now()

    def now(self):
        with open("/proc/self/statm") as statm:
            return int(statm.read().split()[1]) * self.page

    def __call__(self):
        self.peak = max(self.peak, self.now())


def setup():
    sample = io.BytesIO(generate(1_000_000).encode())
    assert walk_native(sample) == walk_iterparse(sample)
    data = generate(SIZE).encode()
    return {"data": data, "io": io, "walk_native": walk_native, "walk_iterparse": walk_iterparse}


CASES = [Case("100 MB result XML: walk of the sections", "walk_native(io.BytesIO(data))",
              "walk_iterparse(io.BytesIO(data))", setup)]


def _peak_growth(walk, path):
    """The resident memory (MB) that a walk of the file adds at its peak, in a fresh process."""
    script = (f"import bench_ferrolo_results as b; r = b.Resident(); before = r.peak; "
              f"f = open({str(path)!r}, 'rb'); n = len(b.{walk}(f, r)); print(n, (r.peak - before) / 1e6)")
    out = run_child(script).split()
    return int(out[0]), float(out[1])


def memory():
    print("\nPeak memory added by a walk over a file (fresh process per walk)")
    print(f"  {'document':<12} {'sections':>9} {'kit':>10} {'iterparse':>10}")
    with tempfile.TemporaryDirectory() as folder:
        for size in (SIZE // 4, SIZE):
            path = pathlib.Path(folder) / f"result_{size}.xml"
            path.write_bytes(generate(size).encode())
            sections, kit = _peak_growth("walk_native", path)
            _, base = _peak_growth("walk_iterparse", path)
            print(f"  {size / 1e6:>6.0f} MB    {sections:>9} {kit:>7.1f} MB {base:>7.1f} MB")
            os.remove(path)


def main():
    # The baseline takes several seconds per walk of 100 MB, so few runs.
    compare("Result XML walk", "xml.etree.ElementTree.iterparse in Python", CASES, number=1, repeat=3)
    memory()


if __name__ == "__main__":
    main()
