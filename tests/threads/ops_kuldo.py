import base64
import io
import zipfile

import brivet.external.kuldo as kuldo
from brivet.external.kuldo import (CopyNodalLoadAction, EnergyOptimizationAction, KULDOAnalysis, LoadingType,
                                   WriteResultsAction)
from worker_support import outcome, with_result

MODULES = [kuldo]


def _returned(result):
    return with_result(KULDOAnalysis(io.BytesIO(b"rfx"), []), result)


def _summary_only():
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        archive.writestr("summary_1.json", b"{}")
    return _returned({"model": {"body": base64.b64encode(buffer.getvalue()).decode()}})


def _actions():
    return [EnergyOptimizationAction([1, 2], goal=100.0, accuracy=0.1),
            CopyNodalLoadAction([(1, 3), (2, 4)], LoadingType.LOAD_COMBINATION, factor=1.5),
            WriteResultsAction([1, 2, 3])]


def _analysis():
    return KULDOAnalysis(io.BytesIO(b"rfx model"), _actions())


OPERATIONS = [
    ("action configurations", _actions, lambda actions: [action._config for action in actions]),
    ("job content", _analysis, lambda analysis: analysis._generate_job_content().members),
    ("result files", _summary_only, lambda analysis: (outcome(lambda: analysis.get_result(1).getvalue()),
                                                  outcome(analysis.get_model), outcome(analysis.get_result, 2))),
    ("missing archive", lambda: _returned({}), lambda analysis: outcome(analysis._get_kuldo_result_content)),
    ("worker error", _analysis, lambda analysis: outcome(analysis._handle_execution_error, "Error hashing file")),
]
