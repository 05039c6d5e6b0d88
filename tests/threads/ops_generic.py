import io

import brivet.external.generic as generic
from brivet.core import File
from brivet.external.generic import GenericAnalysis
from worker_support import outcome, with_result

MODULES = [generic]


def _output_files(analysis):
    return (outcome(lambda: analysis.get_output_file("a.txt").getvalue()),
            outcome(lambda: analysis.get_output_file("a.txt", as_file=True).getvalue_binary()),
            outcome(analysis.get_output_file, "b.txt"), outcome(analysis.get_output_file, "bad.txt"))


def _worker_errors(analysis):
    return [outcome(analysis._handle_execution_error, message) for message in (
        "Error calling executable", "BrivetGenericWorker execution error", "Other")]


def _analysis():
    # Files, not streams: a run reads every input from the start, and a shared stream has one position.
    files = [("input1.txt", File.from_data(b"first file")), ("in \"2\".txt", File.from_data(b"\x00\xff second"))]
    return GenericAnalysis(files=files, executable_key="tool", output_filenames=["out.txt", "log.txt"])


def _job(analysis):
    stream = io.StringIO()
    analysis._write_job_content(stream)
    return stream.getvalue()


OPERATIONS = [
    ("job content", _analysis, _job),
    ("output files", lambda: with_result(GenericAnalysis(files=[]), {"files": [
        {"filename": "a.txt", "body": "YQ=="}, {"filename": "bad.txt", "body": "***"}]}), _output_files),
    ("worker errors", _analysis, _worker_errors),
    ("refusals", lambda: None, lambda _: (outcome(GenericAnalysis), outcome(_job, GenericAnalysis(files=[("a", 1)])))),
]
