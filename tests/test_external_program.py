"""The worker-job base of the outside-program analyses, against the loopback platform and worker."""
import base64
import io

import pytest

from brivet.core import File
from brivet.errors import ExecutionError, LicenseError
from brivet.external.external_program import (ExternalProgram, _dseries_exception_map, _get_dseries_file_body,
                                              _get_file_body, _JobContent)


class Generated(ExternalProgram):
    def __init__(self, content=None, mapped=None):
        super().__init__("tester", version=3)
        self.content = content if content is not None else _JobContent(a=1, b=[1, "x"], c=None)
        self.mapped = mapped or {}
        self.messages = []

    def _generate_job_content(self):
        return self.content

    def _handle_execution_error(self, message):
        self.messages.append(message)
        if message in self.mapped:
            raise self.mapped[message]


class Written(ExternalProgram):
    def __init__(self, stream):
        super().__init__(queue_name="writer")
        self.stream = stream

    def _write_job_content(self, w):
        w.write('"name": "in\\"put", "body": "')
        self._write_file_content_to_file(w, self.stream, base64_encoding=True)
        w.write('"')


def test_generated_job_reaches_the_worker_and_its_result_is_kept(worker, platform):
    worker.result = {"files": [{"filename": "out.txt", "body": worker.body(b"done")}], "n": 2}
    analysis = Generated()
    assert analysis._get_result_content() == {}
    analysis.execute(timeout=60)

    assert worker.documents == [{"queue_name": "tester", "version": 3, "timeout": 60,
                                 "job": {"a": 1, "b": [1, "x"], "c": None}}]
    assert list(worker.job) == ["a", "b", "c"]
    submit = platform.requests[0]
    assert submit.headers["Authorization"] == "Bearer test-token"
    assert submit.headers["Content-Type"] == "application/json"
    assert [r.path for r in platform.requests] == [
        "/external-analysis/jobs/", "/external-analysis/jobs/1/", "/external-analysis/jobs/1/result/"]
    assert analysis._get_result_content() == worker.result
    assert worker.clock.sleeps == []


def test_written_job_streams_files_whole_as_base64(worker):
    data = bytes(range(256)) * 1000 + b"tail"  # more than one chunk, not a multiple of 3
    stream = io.BytesIO(data)
    stream.seek(0, io.SEEK_END)
    Written(stream).execute(timeout=10)
    assert worker.job == {"name": 'in"put', "body": base64.b64encode(data).decode("ascii")}
    assert not stream.closed and stream.tell() == len(data)  # the app's stream is left as it was


@pytest.mark.parametrize("size", [0, 1, 2, 3, 4])
def test_base64_of_short_streams(size):
    w = io.StringIO()
    ExternalProgram._write_file_content_to_file(w, io.BytesIO(b"abcd"[:size]), base64_encoding=True)
    assert w.getvalue() == base64.b64encode(b"abcd"[:size]).decode("ascii")


def test_plain_file_content_is_escaped_for_a_json_string():
    w = io.StringIO()
    ExternalProgram._write_file_content_to_file(w, io.BytesIO('a"b\\\n\u00e9'.encode()), base64_encoding=False)
    assert w.getvalue() == 'a\\"b\\\\\\n\\u00e9'


def test_polls_with_stepwise_waits_until_done(worker, platform):
    worker.running = 4
    Generated().execute(timeout=60)
    assert worker.clock.sleeps == [1.0, 1.0, 1.0, 2.0]
    assert [r.path for r in platform.requests].count("/external-analysis/jobs/1/") == 5


def test_a_job_running_past_the_timeout_is_asked_once_more_at_the_deadline(worker, platform):
    worker.running = None
    with pytest.raises(TimeoutError, match="^The analysis did not finish within 5 seconds$"):
        Generated().execute(timeout=5)
    assert worker.clock.sleeps == [1.0, 1.0, 1.0, 2.0]  # polls at 0, 1, 2, 3 and 5
    worker.running = 4
    Generated().execute(timeout=5)  # done at the fifth poll, on the deadline


@pytest.mark.parametrize("error, mapped, raised, text", [
    ("Bad input", {"Bad input": LicenseError("check licence")}, LicenseError, "check licence"),
    ("Unmapped", {}, ExecutionError, "Unmapped"),
    ("", {}, ExecutionError, "The analysis failed on the worker"),
])
def test_worker_failure_goes_through_the_error_hook(worker, error, mapped, raised, text):
    worker.error = error
    analysis = Generated(mapped=mapped)
    with pytest.raises(raised) as caught:
        analysis.execute(timeout=60)
    assert str(caught.value) == text and type(caught.value) is raised
    assert analysis.messages == [error]
    assert analysis._get_result_content() == {}


def test_a_failed_run_drops_the_result_of_an_earlier_one(worker):
    worker.result = {"x": 1}
    analysis = Generated()
    analysis.execute(timeout=60)
    worker.error = "broken"
    with pytest.raises(ExecutionError):
        analysis.execute(timeout=60)
    assert analysis._get_result_content() == {}


@pytest.mark.parametrize("status, text", [
    ("cancelled", "The analysis was cancelled"),
    ("exploded", "The platform reported an unknown state of the analysis: 'exploded'"),
])
def test_other_end_states_are_failures(worker, status, text):
    worker.status = status
    with pytest.raises(ExecutionError) as caught:
        Generated().execute(timeout=60)
    assert str(caught.value) == text


def test_refused_submission(job_context, platform):
    platform.route("POST", "/external-analysis/jobs/", status=400, json={"detail": "unknown queue"})
    with pytest.raises(ExecutionError, match=r"^The analysis could not be submitted \(status 400: .*unknown queue"):
        Generated().execute(timeout=60)
    platform.route("POST", "/external-analysis/jobs/", status=201, json={"id": "7/../x"})
    with pytest.raises(ExecutionError, match="no id"):
        Generated().execute(timeout=60)
    assert [r.method for r in platform.requests] == ["POST", "POST"]


def test_job_hook_errors_pass_through_before_anything_is_sent(worker, platform):
    class Failing(ExternalProgram):
        def _write_job_content(self, w):
            w.write('"a": 1')
            raise NotImplementedError

    with pytest.raises(NotImplementedError):
        Failing("x").execute(timeout=1)
    with pytest.raises(NotImplementedError, match="defines no job content"):
        ExternalProgram("x").execute(timeout=1)
    with pytest.raises(TypeError, match="Job content must be a _JobContent, got dict"):
        Generated(content={"a": 1}).execute(timeout=1)
    with pytest.raises(TypeError):
        Generated(content=_JobContent(a=object())).execute(timeout=1)
    assert platform.requests == []


@pytest.mark.parametrize("timeout, error", [("60", TypeError), (True, TypeError), (-1, ValueError),
                                            (float("nan"), ValueError)])
def test_timeout_is_checked_first(worker, platform, timeout, error):
    with pytest.raises(error):
        Generated().execute(timeout=timeout)
    assert platform.requests == []


def test_file_bodies():
    assert _get_file_body(None) is None
    empty = _get_file_body("")
    assert type(empty) is io.BytesIO and empty.getvalue() == b""
    body = _get_file_body(base64.b64encode(b"\x00data").decode())
    assert body.getvalue() == b"\x00data" and body.tell() == 0
    with pytest.raises(ExecutionError, match="not valid Base64"):
        _get_file_body("no base64!")
    with pytest.raises(TypeError):
        _get_file_body(b"ZGF0YQ==")


DSERIES_RESULT = {"files": [{"filename": "input.sld", "body": base64.b64encode(b"report").decode()},
                            {"filename": "input.error.log", "body": base64.b64encode(b"log").decode()},
                            {"filename": "input.err", "body": ""}]}


@pytest.mark.parametrize("result, extension, expected", [
    (DSERIES_RESULT, ".sld", b"report"),
    (DSERIES_RESULT, ".err", b""),
    (DSERIES_RESULT, ".error.log", b"log"),
    (DSERIES_RESULT, ".slo", None),
    (DSERIES_RESULT, None, None),
    (DSERIES_RESULT, "", None),
    (DSERIES_RESULT, "input.sld", None),  # a name, not an extension
    ({}, ".sld", None),
])
def test_dseries_output_files_by_extension(result, extension, expected):
    body = _get_dseries_file_body(result, extension)
    assert (body if body is None else body.getvalue()) == expected


def test_dseries_map_entries_are_pairs_of_text_and_error_class():
    assert _dseries_exception_map
    for message, (text, error) in _dseries_exception_map.items():
        assert isinstance(message, str) and isinstance(text, str) and issubclass(error, Exception)
    assert _dseries_exception_map.get("Error calling executable.", ("", None)) == ("", None)


def test_file_results_by_key(worker):
    worker.result = {"body": worker.body(b"<xml/>"), "none": None}
    analysis = Generated()
    analysis.execute(timeout=60)
    assert analysis._get_result("body").getvalue() == b"<xml/>"
    as_file = analysis._get_result("body", as_file=True)
    assert isinstance(as_file, File) and as_file.getvalue_binary() == b"<xml/>"
    assert analysis._get_result("none", as_file=True) is None
    assert analysis._get_result("missing") is None


def test_job_content_keeps_member_order():
    content = _JobContent(b=1, a=2)
    assert list(content.members) == ["b", "a"]
    assert content == _JobContent(b=1, a=2) and content != _JobContent(a=2, b=1)
    with pytest.raises(TypeError):
        _JobContent({"a": 1})
