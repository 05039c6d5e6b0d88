"""FerroloAnalysis on the loopback worker: job content, worker errors and the files it returns."""
import base64
import io

import pytest

import ferrolo_results as rx
from brivet.core import File
from brivet.errors import ExecutionError
from brivet.external.ferrolo.ferrolo import FerroloAnalysis, RcsOutputFileParser

INPUT = b'<?xml version="1.0"?><OpenModel/>'


def result_xml():
    text = rx.document(rx.section(1, rx.extreme(rx.capacity())), declaration='<?xml version="1.0" encoding="utf-16"?>')
    return text.encode("utf-16")


@pytest.mark.parametrize("options, version, members", [
    ({}, 1, (True, False)),
    (dict(return_rcs_file=False), 2, (True, False)),
    (dict(return_rcs_file=True), 2, (True, True)),
    (dict(return_rcs_file=0, return_result_xml=False), 2, (False, False)),
    (dict(return_rcs_file=1, return_result_xml=1), 2, (1, 1)),
])
def test_job_on_the_worker(worker, options, version, members):
    source = io.BytesIO(INPUT)
    source.seek(0, io.SEEK_END)  # the whole buffer is sent whatever the position
    FerroloAnalysis(source, **options).execute(timeout=10)
    document = worker.documents[-1]
    assert (document["queue_name"], document["version"]) == ("ferrolo", version)
    assert list(worker.job) == ["body", "return_result_xml", "return_rcs_file"]
    assert base64.b64decode(worker.job["body"], validate=True) == INPUT
    assert (worker.job["return_result_xml"], worker.job["return_rcs_file"]) == members
    assert type(worker.job["return_rcs_file"]) is type(members[1])


def test_job_content_of_a_file_and_of_an_empty_stream():
    assert FerroloAnalysis(File.from_data(b"abc"))._generate_job_content().members["body"] == "YWJj"
    assert FerroloAnalysis(io.BytesIO())._generate_job_content().members["body"] == ""
    source = io.BytesIO(b"old")
    analysis = FerroloAnalysis(source)
    source.write(b"new content")  # read when the job is made
    assert analysis._generate_job_content().members["body"] == base64.b64encode(b"new content").decode()
    with pytest.raises(AttributeError):
        FerroloAnalysis(b"raw bytes")._generate_job_content()


def test_result_files(worker):
    xml, project = result_xml(), b"ferrolo project"
    worker.result = {"body": worker.body(xml), "ferrolo_body": worker.body(project)}
    analysis = FerroloAnalysis(io.BytesIO(INPUT), return_rcs_file=True)
    analysis.execute(timeout=10)
    output = analysis.get_output_file()
    assert type(output) is io.BytesIO and output.getvalue() == xml
    assert analysis.get_ferrolo_file().getvalue() == project
    as_file = analysis.get_output_file(as_file=True)
    assert isinstance(as_file, File)
    with as_file.open_binary() as stream:
        assert [s.capacity()[0]["CheckValue"] for s in RcsOutputFileParser(stream).section_results()] == [0.5]
    assert RcsOutputFileParser(output).section_result(1).id_ == 1
    with pytest.raises(TypeError):
        analysis.get_output_file(True)


@pytest.mark.parametrize("options, call, message", [
    ({}, "get_ferrolo_file", "The rcs file is not available when 'return_rcs_file' = False"),
    (dict(return_rcs_file=False), "get_ferrolo_file", "The rcs file is not available when 'return_rcs_file' = False"),
    (dict(return_result_xml=False), "get_output_file",
     "The result file is not available when 'return_result_xml' = False"),
])
def test_files_that_were_not_requested(options, call, message):
    with pytest.raises(ValueError) as caught:
        getattr(FerroloAnalysis(io.BytesIO(INPUT), **options), call)()
    assert str(caught.value) == message


@pytest.mark.parametrize("message, text", [
    ("Brivet Idea link not found", "Brivet Idea Link not found, please check worker installation on server"),
    ("Missing input", "Input is missing, please check input file"),
    ("Failed creating model", "Idea model cannot be generated, please check correctness of input file"),
    ("Failed calculation", "Idea analysis cannot be completed, please check input, license and server"),
])
def test_mapped_worker_errors(worker, message, text):
    worker.error = message
    with pytest.raises(ExecutionError) as caught:
        FerroloAnalysis(io.BytesIO(INPUT)).execute(timeout=10)
    assert str(caught.value) == text


@pytest.mark.parametrize("message", ["brivet idea link not found", "Missing input.", "other", None, 5])
def test_other_worker_messages_pass_the_hook(message):
    assert FerroloAnalysis(io.BytesIO())._handle_execution_error(message) is None
