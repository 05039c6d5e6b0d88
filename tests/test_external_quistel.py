"""QuistelAnalysis (D-Stability): job content, D-series worker errors and the calculated file."""
import base64
import io

import pytest

from brivet.core import File
from brivet.errors import ExecutionError, LicenseError
from brivet.external import quistel
from brivet.external.external_program import _dseries_exception_map
from brivet.external.quistel import QuistelAnalysis
from worker_support import TrackedFile

STIX = bytes(range(256)) * 3


def test_runs_on_the_worker_and_returns_the_calculated_file(worker):
    input_file = TrackedFile(STIX)
    worker.result = {"files": [{"filename": "input.stix", "body": worker.body(b"calculated")},
                               {"filename": "input.err", "body": worker.body(b"")}]}
    analysis = QuistelAnalysis(input_file)
    analysis.execute(timeout=10)

    assert worker.documents[0]["queue_name"] == "quistel" and worker.documents[0]["version"] == 1
    assert worker.job == {"body": base64.b64encode(STIX).decode()}
    assert [s.closed for s in input_file.opened] == [True]

    first, second = analysis.get_output_file(), analysis.get_output_file(".stix")
    assert isinstance(first, File) and first is not second
    assert first.getvalue_binary() == second.getvalue_binary() == b"calculated"
    assert analysis.get_output_file(".err").getvalue_binary() == b""
    assert analysis.get_output_file(".sld") is None and analysis.get_output_file(None) is None
    with pytest.raises(TypeError, match="Argument 'extension' has incorrect type"):
        analysis.get_output_file(b".stix")


def test_job_text_and_closing_on_failure():
    w = io.StringIO()
    QuistelAnalysis(File.from_data(b"ab"))._write_job_content(w)
    assert w.getvalue() == '"body": "YWI="'

    class Failing(QuistelAnalysis):
        def _write_file_content_to_file(self, w, r, base64_encoding=True):
            raise OSError("disk full")

    tracked = TrackedFile(b"x")
    with pytest.raises(OSError, match="disk full"):
        Failing(tracked)._write_job_content(io.StringIO())
    assert [s.closed for s in tracked.opened] == [True]

    with pytest.raises(AttributeError):  # a byte stream is not a File
        QuistelAnalysis(io.BytesIO(b"x"))._write_job_content(io.StringIO())


def test_worker_errors_are_mapped_through_the_shared_map(worker):
    analysis = QuistelAnalysis(File.from_data(b""))
    for message, (text, error) in _dseries_exception_map.items():
        with pytest.raises(error) as raised:
            analysis._handle_execution_error(message)
        assert type(raised.value) is error and raised.value.args == (text,)
    assert analysis._handle_execution_error("unknown") is None
    assert analysis._handle_execution_error(None) is None
    with pytest.raises(TypeError, match="Argument 'message' has incorrect type"):
        analysis._handle_execution_error(1)

    worker.error = "License not available"
    with pytest.raises(LicenseError):
        analysis.execute(timeout=10)
    worker.error = "Solver diverged"
    with pytest.raises(ExecutionError, match="^Solver diverged$"):
        analysis.execute(timeout=10)


def test_the_shared_map_is_looked_up_when_an_error_is_handled(monkeypatch):
    analysis = QuistelAnalysis(File.from_data(b""))
    monkeypatch.setattr(quistel, "_dseries_exception_map", {"Solver diverged": ("diverged", KeyError)})
    with pytest.raises(KeyError) as raised:
        analysis._handle_execution_error("Solver diverged")
    assert raised.value.args == ("diverged",)
    assert analysis._handle_execution_error("License not available") is None
    for rebound, error in [({"m": ("text", lambda text: None)}, TypeError), ({"m": 5}, TypeError),
                           ({"m": ("a", "b", "c")}, ValueError), (None, AttributeError)]:
        monkeypatch.setattr(quistel, "_dseries_exception_map", rebound)
        with pytest.raises(error):
            analysis._handle_execution_error("m")
