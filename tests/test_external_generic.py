"""GenericAnalysis: job content, worker errors and output files, against the loopback worker."""
import base64
import gc
import io
import json
import weakref

import pytest

from brivet.core import File
from brivet.errors import ExecutionError, LicenseError
from brivet.external import generic
from brivet.external.generic import GenericAnalysis
from worker_support import TrackedFile


def b64(data):
    return base64.b64encode(data).decode("ascii")


def job_text(analysis):
    w = io.StringIO()
    analysis._write_job_content(w)
    return w.getvalue()


def test_runs_on_the_worker_and_returns_output_files_by_name(worker):
    first = TrackedFile(b"one\x00")
    second = io.BytesIO(b"two")
    worker.result = {"files": [{"filename": "Output.txt", "body": b64(b"upper")},
                               {"filename": "output.txt", "body": b64(b"lower")},
                               {"filename": "output.txt", "body": b64(b"later")},
                               {"filename": "sub/deep.csv", "body": b64(b"a,b")},
                               {"filename": "nothing.txt", "body": None}]}
    analysis = GenericAnalysis([("input1.txt", first), ("input2.txt", second)], "someexecutable",
                               ["output.txt", "sub/deep.csv"])
    analysis.execute(timeout=60)

    assert worker.documents[0]["queue_name"] == "generic" and worker.documents[0]["version"] == 1
    assert worker.job == {"files": [{"filename": "input1.txt", "body": b64(b"one\x00")},
                                    {"filename": "input2.txt", "body": b64(b"two")}],
                          "output_filenames": ["output.txt", "sub/deep.csv"],
                          "executable_key": "someexecutable"}
    assert list(worker.job) == ["files", "output_filenames", "executable_key"]
    assert [s.closed for s in first.opened] == [True] and not second.closed

    output = analysis.get_output_file("output.txt")
    assert type(output) is io.BytesIO and output.getvalue() == b"lower" and output.tell() == 0
    as_file = analysis.get_output_file("output.txt", as_file=True)
    assert isinstance(as_file, File) and as_file.getvalue_binary() == b"lower"
    assert analysis.get_output_file("sub/deep.csv").getvalue() == b"a,b"
    for missing in ("OUTPUT.TXT", "nothing.txt", "other.txt"):
        assert analysis.get_output_file(missing) is None
        assert analysis.get_output_file(missing, as_file=True) is None


@pytest.mark.parametrize("args, text", [
    (dict(files=[]), '"files": [], "output_filenames": [], "executable_key": ""'),
    (dict(executable_key="key"), '"files": [], "output_filenames": [], "executable_key": "key"'),
    (dict(files=[("a.txt", io.BytesIO(b"ab")), ("b.txt", io.BytesIO(b""))], output_filenames=["\u00e9.txt"]),
     '"files": [{"filename": "a.txt", "body": "YWI="}, {"filename": "b.txt", "body": ""}], '
     '"output_filenames": ["\\u00e9.txt"], "executable_key": ""'),
    (dict(files=[('in"put\\1\n.txt', io.BytesIO(b"x"))], executable_key='C:\\tools\\"run"\u00e9'),
     '"files": [{"filename": "in\\"put\\\\1\\n.txt", "body": "eA=="}], "output_filenames": [], '
     '"executable_key": "C:\\\\tools\\\\\\"run\\"\u00e9"'),
])
def test_job_text(args, text):
    assert job_text(GenericAnalysis(**args)) == text
    json.loads("{" + text + "}")


def test_names_that_no_encoding_carries_stay_valid_json():
    analysis = GenericAnalysis([("\ud800.txt", io.BytesIO(b"")), (7, io.BytesIO(b""))], "\x01")
    text = job_text(analysis)
    assert text.isascii() and "\\ud800.txt" in text and '"filename": "7"' in text
    job = json.loads("{" + text + "}")
    assert job["files"][0]["filename"] == "\ud800.txt" and job["executable_key"] == "\x01"


@pytest.mark.parametrize("bad_item, error", [
    ("ab", None),  # unpacks into two one-letter values; the content is refused
    (("a", "text content"), NotImplementedError),
    (("a", b"bytes"), NotImplementedError),
    (("a",), ValueError),
    (("a", io.BytesIO(), "extra"), ValueError),
    (5, TypeError),
])
def test_bad_input_items_fail_and_opened_streams_are_closed(bad_item, error):
    tracked = TrackedFile(b"data")
    kept = io.BytesIO(b"kept")
    analysis = GenericAnalysis([("a", tracked), ("b", kept), bad_item])
    with pytest.raises(error or NotImplementedError) as raised:
        job_text(analysis)
    if raised.type is NotImplementedError:
        assert raised.value.args == ()
    assert [s.closed for s in tracked.opened] == [True] and not kept.closed


def test_a_file_stream_is_closed_when_writing_its_body_fails():
    class Broken(TrackedFile):
        def open_binary(self):
            stream = super().open_binary()
            stream.read = None  # not callable: writing the body fails
            return stream

    broken = Broken(b"x")
    with pytest.raises(TypeError):
        job_text(GenericAnalysis([("a", broken)]))
    assert [s.closed for s in broken.opened] == [True]


def test_constructor():
    with pytest.raises(ValueError, match="^Invalid call: should define `files`, `executable_key` or "
                                         "`output_filenames`$"):
        GenericAnalysis()
    analysis = GenericAnalysis(files=None, executable_key="", output_filenames=())
    assert (analysis._files, analysis._executable_key, analysis._output_filenames) == ([], "", [])
    files = [("a", io.BytesIO())]
    assert GenericAnalysis(files)._files is files
    with pytest.raises(TypeError, match="Argument 'executable_key' has incorrect type"):
        GenericAnalysis(executable_key=b"key")


EXECUTABLE_ERROR = "BrivetGenericWorker execution error"


@pytest.mark.parametrize("message, error, text", [
    ("Error converting config.ExecutablePath into absolute path", ExecutionError,
     "Error reading path from configuration file, please check the configuration file"),
    ("Error calling executable", ExecutionError,
     "Cannot complete analysis, please check inputs, configuration file and server"),
    (EXECUTABLE_ERROR, LicenseError, "BrivetGenericWorker cannot be executed, please check license"),
])
def test_mapped_worker_errors(worker, message, error, text):
    analysis = GenericAnalysis(executable_key="k")
    with pytest.raises(error) as raised:
        analysis._handle_execution_error(message)
    assert type(raised.value) is error and raised.value.args == (text,)
    worker.error = message
    with pytest.raises(error, match=f"^{text}$"):
        analysis.execute(timeout=60)


def test_other_worker_messages_are_left_to_the_base(worker):
    analysis = GenericAnalysis(executable_key="k")
    for message in ("Error calling executable.", "error calling executable", "", None):
        assert analysis._handle_execution_error(message) is None
    with pytest.raises(TypeError, match="Argument 'message' has incorrect type"):
        analysis._handle_execution_error(3)
    worker.error = "Error calling executable!"
    with pytest.raises(ExecutionError, match="^Error calling executable!$"):
        analysis.execute(timeout=60)


def test_the_error_map_holds_the_classes_the_module_loaded(monkeypatch):
    # The map is a table made at load, as a module-level table is: later rebinding leaves it.
    monkeypatch.setattr(generic, "ExecutionError", None)
    monkeypatch.setattr(generic, "LicenseError", None)
    analysis = GenericAnalysis(executable_key="k")
    with pytest.raises(ExecutionError):
        analysis._handle_execution_error("Error calling executable")
    with pytest.raises(LicenseError):
        analysis._handle_execution_error(EXECUTABLE_ERROR)


def test_result_without_files_member(worker):
    analysis = GenericAnalysis(executable_key="k")
    with pytest.raises(KeyError, match="files"):
        analysis.get_output_file("a")  # before execute the result is empty
    worker.result = {"files": [{"name": "a"}]}
    analysis.execute(timeout=60)
    with pytest.raises(KeyError, match="filename"):
        analysis.get_output_file("a")
    with pytest.raises(TypeError, match="Argument 'filename' has incorrect type"):
        analysis.get_output_file(b"a")


def test_inputs_in_a_cycle_are_collected():
    analysis = GenericAnalysis([])
    analysis._files.append(("self", analysis))
    ref = weakref.ref(analysis)
    del analysis
    gc.collect()
    assert ref() is None


def test_input_files_changed_while_their_names_are_written():
    # The files are written as a for loop over the analysis' own list writes them, the list as it is
    # at each step.
    changes = []

    class Name(str):
        def __str__(self):
            while changes:
                changes.pop()()
            return str.__str__(self)

    for change, names in [(lambda files: files.clear(), ["a"]),
                          (lambda files: files.append(("c", io.BytesIO(b"3"))), ["a", "b", "c"]),
                          (lambda files: files.__setitem__(slice(None), [("x", io.BytesIO(b"9"))] * 2), ["a", "x"])]:
        files = [(Name("a"), io.BytesIO(b"1")), ("b", io.BytesIO(b"2"))]
        changes.append(lambda files=files, change=change: change(files))
        written = json.loads("{" + job_text(GenericAnalysis(files=files, executable_key="k")) + "}")
        assert [entry["filename"] for entry in written["files"]] == names
