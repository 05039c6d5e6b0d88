import io

import brivet.external.quistel as quistel
from brivet.core import File
from brivet.external.quistel import QuistelAnalysis
from worker_support import outcome, with_result

MODULES = [quistel]


def _output_files(analysis):
    return (outcome(lambda: analysis.get_output_file().getvalue_binary()), outcome(analysis.get_output_file, ".txt"))


def _job(analysis):
    stream = io.StringIO()
    analysis._write_job_content(stream)
    return stream.getvalue()


OPERATIONS = [
    ("job content", lambda: QuistelAnalysis(File.from_data(b"stix model \x00\xff")), _job),
    ("output files", lambda: with_result(QuistelAnalysis(File.from_data(b"")),
                                         {"files": [{"filename": "out.stix", "body": "YQ=="}]}), _output_files),
    ("worker errors", lambda: QuistelAnalysis(None), lambda analysis: [
        outcome(analysis._handle_execution_error, message) for message in ("License not available", "Other")]),
]
