"""KULDO actions and KULDOAnalysis: configurations, job content, worker errors and the result archive."""
import base64
import gc
import io
import json
import weakref
import zipfile

import pytest

from brivet.core import File
from brivet.errors import ExecutionError
from brivet.external import kuldo
from brivet.external.kuldo import (CopyNodalLoadAction, EnergyOptimizationAction, KULDOAction, KULDOAnalysis,
                                   LoadingType, WriteResultsAction)
from worker_support import assert_raised_as_rebound, with_result

COMBINATION = LoadingType.LOAD_COMBINATION


def decode(record):
    return json.loads(base64.b64decode(record["body"]))


def archive(**entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as zf:
        for name, data in entries.items():
            zf.writestr(name.replace("__", "."), data)
    return base64.b64encode(buffer.getvalue()).decode()


@pytest.mark.parametrize("action, config", [
    (EnergyOptimizationAction([1, 2, 3], goal=10000, accuracy=0.1),
     '{"goal": 10000.0, "accuracy": 0.1, "loads": [1, 2, 3], "loadingType": 1}'),
    (EnergyOptimizationAction(None, COMBINATION, goal=1.5, accuracy=1),
     '{"goal": 1.5, "accuracy": 1.0, "loads": null, "loadingType": 2}'),
    (CopyNodalLoadAction([(1, 7), (2, 8), (3, 9)], factor=1.5),
     '{"Factor": 1.5, "SlsLoads": [1, 2, 3], "UlsLoads": [7, 8, 9], "loadingType": 1}'),
    (CopyNodalLoadAction([], COMBINATION, factor=2), '{"Factor": 2.0, "SlsLoads": [], "UlsLoads": [], "loadingType": 2}'),
    (CopyNodalLoadAction([[1, 2]]), '{"Factor": 1.0, "SlsLoads": [1], "UlsLoads": [2], "loadingType": 1}'),
    (WriteResultsAction(), '{"FilenamePrefix": "summary", "LoadingType": 1}'),
    (WriteResultsAction([]), '{"FilenamePrefix": "summary", "LoadingType": 1}'),
    (WriteResultsAction([1, 2], COMBINATION), '{"FilenamePrefix": "summary", "LoadingType": 2, "Loads": [1, 2]}'),
])
def test_action_configurations(action, config):
    assert json.dumps(action._config) == config
    assert action._config is not action._config  # made anew at each read


def test_actions_type_numbers_and_attributes():
    energy = EnergyOptimizationAction([1], goal=3, accuracy=0.5)
    assert (energy._id, energy.goal, energy.accuracy, energy.loading_type) == (0, 3.0, 0.5, LoadingType.LOAD_CASE)
    assert type(energy.goal) is float
    assert CopyNodalLoadAction([])._id == 5 and WriteResultsAction()._id == 4
    assert [m.value for m in LoadingType] == [1, 2]
    energy.goal = 7  # later assignments are written as assigned
    assert energy._config["goal"] == 7


@pytest.mark.parametrize("make, error", [
    (lambda: KULDOAction(1), TypeError),
    (lambda: EnergyOptimizationAction([1], goal="high", accuracy=0.1), TypeError),
    (lambda: EnergyOptimizationAction([1], goal=1), TypeError),
    (lambda: EnergyOptimizationAction(goal=1, accuracy=1), TypeError),
    (lambda: CopyNodalLoadAction([], factor=None), TypeError),
    (lambda: WriteResultsAction([1], 1, 2), TypeError),
    (lambda: WriteResultsAction([1], loading_type=1)._config, AttributeError),
    (lambda: CopyNodalLoadAction([(1, 2, 3)])._config, ValueError),
    (lambda: CopyNodalLoadAction([(1,)])._config, ValueError),
])
def test_action_errors(make, error):
    with pytest.raises(error):
        make()


def test_a_subclass_without_config_stays_abstract():
    class Partial(KULDOAction):
        pass

    with pytest.raises(TypeError, match="abstract"):
        Partial(9)

    class Custom(KULDOAction):
        @property
        def _config(self):
            return {"x": 1}

    assert Custom(9)._config == {"x": 1}


ACTIONS = [EnergyOptimizationAction([1, 2, 3], goal=10000, accuracy=0.1),
           EnergyOptimizationAction([4, 5, 6], goal=15000, accuracy=0.1),
           CopyNodalLoadAction([(1, 7), (2, 8), (3, 9)], factor=1.5),
           WriteResultsAction(list(range(1, 10)))]


@pytest.mark.parametrize("actions", [ACTIONS, tuple(ACTIONS), iter(ACTIONS), (a for a in ACTIONS)],
                         ids=["list", "tuple", "iterator", "generator"])
def test_job_content_takes_the_actions_once(actions):
    model = io.BytesIO(b"rfx model")
    model.seek(0, io.SEEK_END)
    content = KULDOAnalysis(model, actions)._generate_job_content()
    members = content.members
    assert list(members) == ["model", "kuldo_configs", "actions"]
    assert members["model"] == {"filename": "input.rfx", "type": "rfx", "body": base64.b64encode(b"rfx model").decode()}
    assert [r["filename"] for r in members["kuldo_configs"]] == ["config1.json", "config2.json", "config3.json",
                                                                "config4.json"]
    assert all(list(r) == ["filename", "type", "body"] and r["type"] == "json" for r in members["kuldo_configs"])
    assert [decode(r) for r in members["kuldo_configs"]] == [a._config for a in ACTIONS]
    assert members["actions"]["filename"] == "actions.json" and decode(members["actions"]) == [0, 0, 5, 4]


def test_job_content_of_a_file_model_and_repeated_or_no_actions():
    write = WriteResultsAction()
    content = KULDOAnalysis(File.from_data(b"m"), [write, write])._generate_job_content().members
    assert content["model"]["body"] == "bQ=="
    assert content["kuldo_configs"][0]["body"] == content["kuldo_configs"][1]["body"]
    assert decode(content["actions"]) == [4, 4]
    empty = KULDOAnalysis(io.BytesIO(), [])._generate_job_content().members
    assert empty["kuldo_configs"] == [] and decode(empty["actions"]) == [] and empty["model"]["body"] == ""
    with pytest.raises(AttributeError):
        KULDOAnalysis(b"raw bytes", [])._generate_job_content()
    with pytest.raises(TypeError):
        KULDOAnalysis(io.BytesIO(), [CopyNodalLoadAction([(object(), 1)])])._generate_job_content()


def test_runs_on_the_worker_and_reads_the_archive(worker):
    worker.result = {"model": {"filename": "results.zip",
                               "body": archive(results__rfx=b"after", summary_1__json=b'{"X": []}')}}
    analysis = KULDOAnalysis(io.BytesIO(b"before"), [WriteResultsAction([1])])
    with pytest.raises(ExecutionError, match=r"^Zip-file with results not available\. Call \.execute\(\)"):
        analysis.get_model()
    analysis.execute(timeout=300)
    assert worker.documents[0]["queue_name"] == "kuldo" and worker.documents[0]["version"] == 1
    assert decode(worker.job["actions"]) == [4]

    model = analysis.get_model()
    assert type(model) is io.BytesIO and model.tell() == 0 and model.getvalue() == b"after"
    as_file = analysis.get_model(as_file=True)
    assert isinstance(as_file, File) and as_file.getvalue_binary() == b"after"
    assert analysis.get_result(1).getvalue() == b'{"X": []}'
    assert analysis.get_result(1, as_file=True).getvalue_binary() == b'{"X": []}'

    with pytest.raises(ValueError) as raised:
        analysis.get_result(2)
    assert str(raised.value) == ("Could not find results for load case/combination 2. Perform a "
                                 "'WriteResultsAction' on the desired load cases to make it available here.")
    assert raised.value.__cause__ is None and raised.value.__context__ is None


@pytest.mark.parametrize("result", [{}, {"model": {}}, {"model": {"body": None}}])
def test_missing_archive(worker, result):
    worker.result = result
    analysis = KULDOAnalysis(io.BytesIO(), [])
    analysis.execute(timeout=10)
    for read in (analysis.get_model, lambda: analysis.get_result(1)):
        with pytest.raises(ExecutionError) as raised:
            read()
        assert str(raised.value).startswith("Zip-file with results not available")
        assert raised.value.__context__ is None


def test_archive_without_the_model_and_a_body_that_is_no_archive(worker):
    worker.result = {"model": {"body": archive(summary_1__json=b"{}")}}
    analysis = KULDOAnalysis(io.BytesIO(), [])
    analysis.execute(timeout=10)
    with pytest.raises(ExecutionError, match="^Could not find model within the result file$") as raised:
        analysis.get_model()
    assert raised.value.__context__ is None
    worker.result = {"model": {"body": worker.body(b"not a zip")}}
    analysis.execute(timeout=10)
    with pytest.raises(zipfile.BadZipFile):
        analysis.get_model()
    with pytest.raises(TypeError, match="Argument 'file_name' has incorrect type"):
        analysis._get_file_from_zip(1, as_file=False)


INPUT_TEXT = "Error creating KULDO input file, please check worker installation and permissions"


@pytest.mark.parametrize("message, text", [
    ("Error creating KULDO input", INPUT_TEXT),
    ("Error creating signature file", INPUT_TEXT),
    ("Error hashing file", INPUT_TEXT),
    ("Error signing hash", INPUT_TEXT),
    ("Error running KULDO analysis", "Error running KULDO analysis, please check all inputs, license and server"),
])
def test_mapped_worker_errors(worker, message, text):
    analysis = KULDOAnalysis(io.BytesIO(), [])
    with pytest.raises(ExecutionError) as raised:
        analysis._handle_execution_error(message)
    assert raised.value.args == (text,)
    worker.error = message
    with pytest.raises(ExecutionError, match=f"^{text}$"):
        analysis.execute(timeout=10)


def test_unmapped_worker_messages():
    analysis = KULDOAnalysis(io.BytesIO(), [])
    for message in ("Error hashing file: permission denied", None, ""):
        assert analysis._handle_execution_error(message) is None


def test_analysis_in_a_cycle_is_collected():
    actions = []
    analysis = KULDOAnalysis(io.BytesIO(), actions)
    actions.append(analysis)
    ref = weakref.ref(analysis)
    del analysis, actions
    gc.collect()
    assert ref() is None


def test_a_rebound_error_name_raises_as_python_raises_it(monkeypatch):
    missing = with_result(KULDOAnalysis(io.BytesIO(), []), {})
    assert_raised_as_rebound(monkeypatch, kuldo, "ExecutionError", missing._get_kuldo_result_content,
                             "Zip-file with results not available. Call .execute() before calling .get_model() or "
                             ".get_result()")
    summary_only = with_result(KULDOAnalysis(io.BytesIO(), []), {"model": {"body": archive(summary_1__json=b"{}")}})
    assert_raised_as_rebound(monkeypatch, kuldo, "ExecutionError", summary_only.get_model,
                             "Could not find model within the result file")


def test_actions_changed_while_their_configurations_are_read():
    # The actions are taken once: an action whose configuration read changes the analysis' list
    # changes nothing of the job.
    class Changing(WriteResultsAction):
        @property
        def _config(self):
            actions.clear()
            return super()._config

    actions = [Changing([1]), CopyNodalLoadAction([(1, 2)])]
    members = KULDOAnalysis(io.BytesIO(b"m"), actions)._generate_job_content().members
    assert decode(members["actions"]) == [4, 5] and len(members["kuldo_configs"]) == 2
