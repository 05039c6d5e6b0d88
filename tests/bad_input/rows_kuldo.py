import base64
import io
import zipfile

from brivet.external.kuldo import (CopyNodalLoadAction, EnergyOptimizationAction, KULDOAnalysis, LoadingType,
                                   WriteResultsAction)
from worker_support import replaced


def _archive():
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as zf:
        zf.writestr("results.rfx", b"model")
    return base64.b64encode(buffer.getvalue()).decode()


class _WithResult(KULDOAnalysis):
    def __init__(self, result):
        super().__init__(io.BytesIO(), [])
        self.result = result

    def _get_result_content(self):
        return self.result


_RESULT = {"model": {"body": _archive()}}


class _Configured(WriteResultsAction):
    """An action whose configuration and type number are the value."""

    def __init__(self, value):
        super().__init__()
        self.value = value

    @property
    def _config(self):
        return self.value


def _job(analysis):
    return analysis._generate_job_content()


ROWS = [
    ("EnergyOptimizationAction(load_cases)", lambda v: EnergyOptimizationAction(v, goal=1, accuracy=1)._config),
    ("EnergyOptimizationAction(loading_type)",
     lambda v: EnergyOptimizationAction([1], v, goal=1, accuracy=1)._config),
    ("EnergyOptimizationAction(goal)", lambda v: EnergyOptimizationAction([1], goal=v, accuracy=1)._config),
    ("EnergyOptimizationAction(accuracy)", lambda v: EnergyOptimizationAction([1], goal=1, accuracy=v)._config),
    ("CopyNodalLoadAction(copy_from_to)", lambda v: CopyNodalLoadAction(v)._config),
    ("CopyNodalLoadAction(pair)", lambda v: CopyNodalLoadAction([v])._config),
    ("CopyNodalLoadAction(loading_type)", lambda v: CopyNodalLoadAction([], v)._config),
    ("CopyNodalLoadAction(factor)", lambda v: CopyNodalLoadAction([], factor=v)._config),
    ("WriteResultsAction(load_cases)", lambda v: WriteResultsAction(v, LoadingType.LOAD_CASE)._config),
    ("WriteResultsAction(loading_type)", lambda v: WriteResultsAction(None, v)._config),
    ("KULDOAnalysis(rfx_file)", lambda v: _job(KULDOAnalysis(v, []))),
    ("KULDOAnalysis(actions)", lambda v: _job(KULDOAnalysis(io.BytesIO(), v))),
    ("KULDOAnalysis(action)", lambda v: _job(KULDOAnalysis(io.BytesIO(), [v]))),
    ("KULDOAnalysis.get_model(as_file)", lambda v: _WithResult(_RESULT).get_model(as_file=v)),
    ("KULDOAnalysis.get_result(load_case)", lambda v: _WithResult(_RESULT).get_result(v)),
    ("KULDOAnalysis result content", lambda v: _WithResult(v).get_model()),
    ("KULDOAnalysis result model", lambda v: _WithResult({"model": v}).get_model()),
    ("KULDOAnalysis result body", lambda v: _WithResult({"model": {"body": v}}).get_model()),
    ("KULDOAnalysis._get_file_from_zip(file_name)",
     lambda v: _WithResult(_RESULT)._get_file_from_zip(v, as_file=False)),
    ("KULDOAnalysis._handle_execution_error(message)",
     lambda v: KULDOAnalysis(None, None)._handle_execution_error(v)),
    ("KULDOAction._config returns", lambda v: _job(KULDOAnalysis(io.BytesIO(), [_Configured(v)]))),
    ("KULDOAction._id", lambda v: (lambda a: replaced(a, "_id", v, lambda: _job(KULDOAnalysis(io.BytesIO(), [a]))))(
        WriteResultsAction())),
    ("KULDOAnalysis._actions", lambda v: (lambda a: replaced(a, "_actions", v, lambda: _job(a)))(
        KULDOAnalysis(io.BytesIO(), []))),
    ("KULDOAnalysis._rfx_file", lambda v: (lambda a: replaced(a, "_rfx_file", v, lambda: _job(a)))(
        KULDOAnalysis(io.BytesIO(), []))),
    ("CopyNodalLoadAction.copy_from_to", lambda v: (lambda a: replaced(a, "copy_from_to", v, lambda: a._config))(
        CopyNodalLoadAction([]))),
]
