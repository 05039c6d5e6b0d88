"""The settlement analysis on the loopback worker: its job, error mapping and output files."""
import base64
import io

import pytest

from brivet.core import File
from brivet.errors import ExecutionError, LicenseError
from brivet.external.external_program import _dseries_exception_map
from brivet.external.sorvane import OutputFileParser, SorvaneAnalysis

from sld_reports import report


def run(worker, files=None, input_file=None):
    worker.result = {"files": [{"filename": name, "body": worker.body(data)} for name, data in (files or {}).items()]}
    analysis = SorvaneAnalysis(input_file if input_file is not None else io.BytesIO(b"input"))
    analysis.execute(timeout=60)
    return analysis


def test_job_carries_the_input_file_as_base64(worker):
    data = bytes(range(256)) * 3
    stream = io.BytesIO(data)
    stream.seek(0, io.SEEK_END)  # the whole buffer is sent, wherever the stream stands
    run(worker, input_file=stream)
    assert worker.documents[-1]["queue_name"] == "sorvane" and worker.documents[-1]["version"] == 1
    assert worker.job == {"body": base64.b64encode(data).decode()}
    run(worker, input_file=File.from_data(data))
    assert worker.job == {"body": base64.b64encode(data).decode()}
    run(worker, input_file=io.BytesIO(b""))
    assert worker.job == {"body": ""}


def test_output_files(worker):
    text = report()
    analysis = run(worker, {"case.sld": text.encode(), "case.err": b"warnings"})
    assert analysis.get_output_file().getvalue() == text.encode()
    assert analysis.get_output_file(".err").getvalue() == b"warnings"
    assert analysis.get_output_file(".slo") is None
    assert analysis.get_output_file(".slo", as_file=True) is None
    assert analysis.get_output_file(None) is None
    as_file = analysis.get_output_file(".sld", as_file=True)
    assert isinstance(as_file, File) and as_file.getvalue_binary() == text.encode()
    sld = analysis.get_sld_file()
    assert isinstance(sld, io.StringIO) and sld.getvalue() == text
    assert OutputFileParser(sld).vertical_results[1]["coordinates"] == {"x": 50.0, "z": 0.0}
    assert isinstance(analysis.get_sld_file(as_file=True), File)
    with pytest.raises(TypeError, match="Argument 'extension' has incorrect type"):
        analysis.get_output_file(b".sld")


def test_sld_file_missing_empty_or_not_text(worker):
    analysis = run(worker, {"case.slo": b"x"})
    for as_file in (False, True):
        with pytest.raises(ValueError, match=r"^sld file could not be obtained\.$"):
            analysis.get_sld_file(as_file=as_file)
    assert run(worker, {"case.sld": b""}).get_sld_file().getvalue() == ""
    with pytest.raises(UnicodeDecodeError):
        run(worker, {"case.sld": b"\xff\xfe"}).get_sld_file()


@pytest.mark.parametrize("message", list(_dseries_exception_map))
def test_mapped_worker_errors(worker, message):
    worker.error = message
    text, kind = _dseries_exception_map[message]
    with pytest.raises(kind) as caught:
        SorvaneAnalysis(io.BytesIO(b"input")).execute(timeout=60)
    assert type(caught.value) is kind and caught.value.args == (text,)


def test_unmapped_worker_error_is_left_to_the_base(worker):
    worker.error = "Something else"
    analysis = SorvaneAnalysis(io.BytesIO(b"input"))
    assert analysis._handle_execution_error("Something else") is None
    assert analysis._handle_execution_error(None) is None
    with pytest.raises(ExecutionError, match="^Something else$"):
        analysis.execute(timeout=60)
    with pytest.raises(TypeError):
        analysis._handle_execution_error(5)
    assert issubclass(LicenseError, Exception)


def test_constructor():
    with pytest.raises(TypeError):
        SorvaneAnalysis()
    with pytest.raises(TypeError):
        SorvaneAnalysis(io.BytesIO(), io.BytesIO())
    odd = SorvaneAnalysis(input_file=5)
    assert odd.input_file == 5
    with pytest.raises(AttributeError):
        odd._generate_job_content()
