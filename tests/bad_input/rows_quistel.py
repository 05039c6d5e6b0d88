import io

from brivet.core import File
from brivet.external.quistel import QuistelAnalysis
from worker_support import replaced


class _WithResult(QuistelAnalysis):
    def __init__(self, result):
        super().__init__(File.from_data(b""))
        self.result = result

    def _get_result_content(self):
        return self.result


_RESULT = {"files": [{"filename": "a.stix", "body": "YQ=="}]}

ROWS = [
    ("QuistelAnalysis(input_file)", lambda v: QuistelAnalysis(v)._write_job_content(io.StringIO())),
    ("QuistelAnalysis.get_output_file(extension)", lambda v: _WithResult(_RESULT).get_output_file(v)),
    ("QuistelAnalysis result content", lambda v: _WithResult(v).get_output_file()),
    ("QuistelAnalysis._handle_execution_error(message)",
     lambda v: QuistelAnalysis(None)._handle_execution_error(v)),
    ("QuistelAnalysis.input_file", lambda v: (lambda a: replaced(a, "input_file", v, lambda: a._write_job_content(
        io.StringIO())))(QuistelAnalysis(File.from_data(b"")))),
]
