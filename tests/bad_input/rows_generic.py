import io

from brivet.external.generic import GenericAnalysis
from worker_support import replaced


class _WithResult(GenericAnalysis):
    """An analysis whose worker result is given."""

    def __init__(self, result, **kwargs):
        super().__init__(**kwargs)
        self.result = result

    def _get_result_content(self):
        return self.result


_RESULT = {"files": [{"filename": "a.txt", "body": "YQ=="}]}


def _job(analysis):
    analysis._write_job_content(io.StringIO())


ROWS = [
    ("GenericAnalysis(files)", lambda v: _job(GenericAnalysis(files=v))),
    ("GenericAnalysis(files item)", lambda v: _job(GenericAnalysis(files=[v]))),
    ("GenericAnalysis(file name)", lambda v: _job(GenericAnalysis(files=[(v, io.BytesIO(b"x"))]))),
    ("GenericAnalysis(file content)", lambda v: _job(GenericAnalysis(files=[("a", v)]))),
    ("GenericAnalysis(executable_key)", lambda v: _job(GenericAnalysis(executable_key=v))),
    ("GenericAnalysis(output_filenames)", lambda v: _job(GenericAnalysis(output_filenames=v))),
    ("GenericAnalysis.get_output_file(filename)", lambda v: _WithResult(_RESULT, files=[]).get_output_file(v)),
    ("GenericAnalysis.get_output_file(as_file)",
     lambda v: _WithResult(_RESULT, files=[]).get_output_file("a.txt", as_file=v)),
    ("GenericAnalysis result content", lambda v: _WithResult(v, files=[]).get_output_file("a.txt")),
    ("GenericAnalysis result files", lambda v: _WithResult({"files": v}, files=[]).get_output_file("a.txt")),
    ("GenericAnalysis._handle_execution_error(message)",
     lambda v: GenericAnalysis(files=[])._handle_execution_error(v)),
    ("GenericAnalysis._files",
     lambda v: (lambda a: replaced(a, "_files", v, lambda: _job(a)))(GenericAnalysis(files=[]))),
    ("GenericAnalysis._output_filenames",
     lambda v: (lambda a: replaced(a, "_output_filenames", v, lambda: _job(a)))(GenericAnalysis(files=[]))),
    ("GenericAnalysis._executable_key",
     lambda v: (lambda a: replaced(a, "_executable_key", v, lambda: _job(a)))(GenericAnalysis(files=[]))),
]
