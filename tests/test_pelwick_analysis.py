"""PelwickAnalysis on the loopback worker: the job, the error mapping and the output files."""
import base64
import io

import pytest

from brivet.core import File
from brivet.errors import ExecutionError, LicenseError
from brivet.external import external_program
from brivet.external.pelwick import PelwickAnalysis

INPUT = b"FOI input \x00\xff" * 100


def test_job_of_a_byte_stream(worker):
    stream = io.BytesIO(INPUT)
    analysis = PelwickAnalysis(stream)
    assert analysis.input_file is stream
    analysis.execute(timeout=30)
    [document] = worker.documents
    assert (document["queue_name"], document["version"]) == ("pelwick", 1)
    assert document["job"] == {"body": base64.b64encode(INPUT).decode("ascii")}
    assert not stream.closed


class Stream(io.BufferedReader):
    """A file stream that is no BytesIO, as open_binary gives for a file on disk."""


class DiskFile(File):
    def __init__(self, data):
        super().__init__()
        self.opened = []
        self._data = data

    def open_binary(self):
        stream = Stream(io.BytesIO(self._data))
        self.opened.append(stream)
        return stream


class FailingWriter(io.StringIO):
    def write(self, text):
        if text.startswith('"body"'):
            return super().write(text)
        raise OSError("disk full")


def test_job_content_of_a_file_closes_what_it_opened():
    file = DiskFile(INPUT)
    w = io.StringIO()
    PelwickAnalysis(file)._write_job_content(w)
    assert w.getvalue() == '"body": "' + base64.b64encode(INPUT).decode("ascii") + '"'
    assert file.opened[-1].closed
    with pytest.raises(OSError, match="disk full"):
        PelwickAnalysis(file)._write_job_content(FailingWriter())
    assert file.opened[-1].closed

    in_memory = File.from_data(b"abc")
    w = io.StringIO()
    PelwickAnalysis(in_memory)._write_job_content(w)
    assert w.getvalue() == '"body": "YWJj"'


@pytest.mark.parametrize("input_file", ["input.foi", b"bytes"])
def test_job_content_of_other_inputs_is_refused(input_file):
    w = io.StringIO()
    with pytest.raises(NotImplementedError):
        PelwickAnalysis(input_file)._write_job_content(w)
    assert w.getvalue() == ""


def test_worker_errors(worker, monkeypatch):
    worker.error = "License not available"
    with pytest.raises(LicenseError) as error:
        PelwickAnalysis(io.BytesIO(b"x")).execute(timeout=30)
    assert str(error.value) == external_program._dseries_exception_map["License not available"][0]

    worker.error = "Something else"
    with pytest.raises(ExecutionError):
        PelwickAnalysis(io.BytesIO(b"x")).execute(timeout=30)

    monkeypatch.setitem(external_program._dseries_exception_map, "Soft", ("ignored", None))
    assert PelwickAnalysis(None)._handle_execution_error("Soft") is None
    assert PelwickAnalysis(None)._handle_execution_error(None) is None
    with pytest.raises(TypeError, match="message"):
        PelwickAnalysis(None)._handle_execution_error(5)


def test_output_files(worker):
    worker.result = {"files": [{"filename": "model.fod", "body": worker.body(b"[VERSION EXTERNALS]\r\n")},
                               {"filename": "model.err", "body": worker.body(b"error text")}]}
    analysis = PelwickAnalysis(io.BytesIO(b"x"))
    analysis.execute(timeout=30)
    fod = analysis.get_output_file()
    assert isinstance(fod, io.BytesIO) and fod.getvalue() == b"[VERSION EXTERNALS]\r\n"
    fod.read()
    err = analysis.get_output_file(".err", as_file=True)
    assert isinstance(err, File) and err.getvalue_binary() == b"error text"
    assert analysis.get_output_file(".fos", as_file=True) is None
    with pytest.raises(TypeError, match="extension"):
        analysis.get_output_file(1)
