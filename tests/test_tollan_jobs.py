"""Computation jobs: creation, state reads and the wait for a result, against the loopback platform."""
import datetime
import time

import pytest

import brivet.core as core
import brivet.tollan as tollan
from brivet.errors import ComputeError, InternalError, ResourceNotFoundError
from brivet.tollan import Job
from platform_server import Reply
from tollan_support import api, parametrization  # noqa: F401

JOBS = "/workspaces/1/entities/5/jobs/"


@pytest.mark.parametrize("timeout, body_timeout", [(None, None), (0, None), (30, 30)])
def test_job_creation(api, platform, parametrization, timeout, body_timeout):
    platform.route("POST", JOBS, status=201, json={"uid": 7, "status": "queued"})
    params = {"width": 3, "date": datetime.date(2024, 5, 1)}
    job = api._create_entity_job(1, 5, "calculate", params, timeout)
    assert type(job) is Job and (job._api, job._workspace_id, job.id) == (api, 1, 7)

    [request] = platform.requests
    expected = {"params": {"width": 3, "date": "2024-05-01"}, "method_name": "calculate"}
    if body_timeout:
        expected["timeout"] = body_timeout
    assert request.json() == expected and list(request.json()) == list(expected)
    assert parametrization.calls == [("serialize", params)]


@pytest.mark.parametrize("reply, detail", [
    (Reply(status=400, json={"detail": "Unknown method"}), "Unknown method"),
    (Reply(status=400, json={"error": "x"}), "None"),
    (Reply(status=200, json={"uid": 7}), "None"),  # 200 is not a creation
    (Reply(status=502, body=b"<html>Bad gateway</html>", headers={"Content-Type": "text/html"}),
     "<html>Bad gateway</html>"),
    (Reply(status=400, json=["no", "object"]), '["no", "object"]'),
])
def test_refused_job_creation(api, platform, parametrization, reply, detail):
    platform.route("POST", JOBS, reply)
    with pytest.raises(ComputeError) as raised:
        api._create_entity_job(1, 5, "calculate", {})
    assert str(raised.value) == f"Computation job could not be created (details: {detail})"
    assert len(platform.requests) == 1  # job creation is never retried


def test_job_creation_checks_before_sending(api, platform, parametrization):
    with pytest.raises(TypeError, match="Argument 'method_name' has incorrect type"):
        api._create_entity_job(1, 5, 3, {})
    with pytest.raises(TypeError, match="Argument 'entity_id' has incorrect type"):
        api._create_entity_job(1, "5/../../../users/current", "calculate", {})
    assert platform.requests == []
    platform.route("POST", JOBS, status=201, json={"id": 7})
    with pytest.raises(KeyError, match="uid"):
        api._create_entity_job(1, 5, "calculate", {})


def test_job_state(api, platform):
    platform.route("GET", "/jobs/42/", json={"status": "running", "message": {}})
    assert api._get_job(42) == {"status": "running", "message": {}}
    assert [r.path for r in platform.requests] == ["/jobs/42/"]
    for status, error, message in [
            (404, ResourceNotFoundError, "Could not obtain job with id 42, or you do not have permission to access"),
            (403, ResourceNotFoundError, "Could not obtain job with id 42, or you do not have permission to access"),
            (500, InternalError, "")]:
        platform.route("GET", "/jobs/42/", status=status)
        with pytest.raises(error) as raised:
            api._get_job(42)
        assert str(raised.value) == message
    platform.route("GET", "/jobs/42/", json=["done"])
    with pytest.raises(TypeError):
        api._get_job(42)
    assert len(platform.requests) == 5  # polling is never retried
    with pytest.raises(TypeError, match="Argument 'job_id' has incorrect type"):
        api._get_job("42/../../workspaces")


@pytest.fixture
def sleeps(monkeypatch):
    waits = []
    monkeypatch.setattr(time, "sleep", waits.append)
    return waits


class Rebuilt:
    def __init__(self, data, api, workspace_id):
        self.data, self.api, self.workspace_id = data, api, workspace_id

    @classmethod
    def _deserialize(cls, data, *, api, workspace_id):
        return cls(data, api, workspace_id)


class RebuiltButton(Rebuilt):
    pass


def test_entity_compute_waits_for_the_result(api, platform, parametrization, sleeps, caplog, monkeypatch):
    monkeypatch.setitem(core._VIEW_RESULT_TYPES, "data", Rebuilt)
    monkeypatch.setitem(core._VIEW_RESULT_TYPES, "both", Rebuilt)
    monkeypatch.setitem(core._BUTTON_RESULT_TYPES, "both", RebuiltButton)
    plain = ["kept"]
    platform.route("POST", JOBS, status=201, json={"uid": 7})
    platform.route("GET", "/jobs/7/", [
        Reply(json={"status": "running", "message": {"message": "meshing"}}),
        Reply(json={"status": "queued", "message": {}}),
        Reply(json={"status": "success", "result": {"data": {"a": 1}, "both": 2, "other": plain}}),
    ])
    caplog.set_level("INFO", logger="brivet.tollan")
    result = api.entity_compute(workspace_id=1, entity_id=5, method_name="calculate", params={"w": 1}, timeout=60)

    assert set(result) == {"data", "both", "other"} and result["other"] == plain
    assert type(result["data"]) is Rebuilt and (result["data"].data, result["data"].api) == ({"a": 1}, api)
    assert type(result["both"]) is RebuiltButton and result["both"].workspace_id == 1
    assert platform.requests[0].json()["timeout"] == 60
    assert [r.path for r in platform.requests] == [JOBS, "/jobs/7/", "/jobs/7/", "/jobs/7/"]
    assert sleeps == [1.0, 1.0]
    assert [r.getMessage() for r in caplog.records] == [
        "Job not yet finished, waiting 1.0 seconds to retry... (message: meshing)",
        "Job not yet finished, waiting 1.0 seconds to retry... (message: None)"]


@pytest.mark.parametrize("state, message", [
    ({"status": "failed", "error": {"type": "ValueError", "message": "x"}},
     "Computation failed with an error (type: ValueError, details: x)"),
    ({"status": "cancelled"}, "Computation was cancelled"),
])
def test_unsuccessful_computation(api, platform, parametrization, sleeps, state, message):
    platform.route("POST", JOBS, status=201, json={"uid": 7})
    platform.route("GET", "/jobs/7/", json=state)
    with pytest.raises(ComputeError, match=f"^{message}$".replace("(", r"\(").replace(")", r"\)")):
        api.entity_compute(workspace_id=1, entity_id=5, method_name="calculate", params={})
    assert sleeps == []


def test_result_kinds_without_a_class_are_kept_as_they_are(api):
    value = object()
    result = {"unknown": value}
    assert Job(api, 1, 7)._parse_result(result) == {"unknown": value}
    assert Job(api, 1, 7)._parse_result(result)["unknown"] is value and result == {"unknown": value}
    with pytest.raises(TypeError, match="Argument 'result' has incorrect type"):
        Job(api, 1, 7)._parse_result([])


def test_a_result_whose_kinds_change_it_while_it_is_read(api):
    # A kind whose hash (looked up in the registries) changes the result: its items are read as a for
    # loop over a dictionary reads them, until it changes size.
    changes = []

    class Kind(str):
        def __hash__(self):
            while changes:
                changes.pop()()
            return str.__hash__(self)

    for change, outcome in [(lambda result: result.clear(), RuntimeError),
                            (lambda result: result.update(c=3), RuntimeError),
                            (lambda result: result.update(b=9), {"a": 1, "b": 9})]:
        result = {Kind("a"): 1, "b": 2}
        changes.append(lambda result=result, change=change: change(result))
        if outcome is RuntimeError:
            with pytest.raises(RuntimeError, match="dictionary changed size during iteration"):
                Job(api, 1, 7)._parse_result(result)
        else:
            assert Job(api, 1, 7)._parse_result(result) == outcome


def test_job_times_out(api, platform, sleeps):
    with pytest.raises(TimeoutError, match="^Computation timed out$"):
        Job(api, 1, 7).get_result(timeout=0)
    assert platform.requests == []


@pytest.fixture
def clock(monkeypatch):
    """A clock that only the waits advance; the waits come from `clock.waits`."""
    class Clock:
        now = 1000.0
        waits = [3.0, 3.0, 3.0]
        asked = []

        def sleep(self, seconds):
            self.now += seconds

    fake = Clock()
    monkeypatch.setattr(time, "time", lambda: fake.now)
    monkeypatch.setattr(time, "sleep", fake.sleep)

    def waits(**kwargs):
        fake.asked.append(kwargs)
        return iter(fake.waits)
    monkeypatch.setattr(tollan, "_get_wait_times_for_stepwise_polling", waits)
    return fake


def test_a_job_that_ends_during_the_last_wait_is_not_timed_out(api, platform, clock):
    platform.route("GET", "/jobs/7/", [Reply(json={"status": "running", "message": {}})] * 2 + [
        Reply(json={"status": "success", "result": {"x": 1}})])
    assert Job(api, 1, 7).get_result(timeout=5) == {"x": 1}
    assert clock.now == 1006.0 and len(platform.requests) == 3  # polls at 0 and 3, the last at 6
    assert clock.asked == [{"minimum_interval": 1.0}]


def test_a_job_still_running_at_the_deadline_times_out(api, platform, clock):
    platform.route("GET", "/jobs/7/", json={"status": "running", "message": {}})
    with pytest.raises(TimeoutError, match="^Computation timed out$"):
        Job(api, 1, 7).get_result(timeout=5)
    assert len(platform.requests) == 3 and clock.now == 1006.0
    platform.route("GET", "/jobs/7/", [Reply(json={"status": "running", "message": {}}),
                                       Reply(json={"status": "failed", "error": {"type": "E", "message": "m"}})])
    with pytest.raises(ComputeError, match=r"^Computation failed with an error \(type: E, details: m\)$"):
        Job(api, 1, 7).get_result(timeout=2)


@pytest.mark.parametrize("state, missing", [
    ({"status": "running"}, "message"),
    ({"status": "success"}, "result"),
    ({"status": "failed", "error": {"message": "m"}}, "type"),
    ({"message": {}}, "status"),
])
def test_state_replies_without_a_member(api, platform, clock, state, missing):
    platform.route("GET", "/jobs/7/", json=state)
    with pytest.raises(KeyError, match=missing):
        Job(api, 1, 7).get_result()


def test_a_null_result(api, platform, clock):
    platform.route("GET", "/jobs/7/", json={"status": "success", "result": None})
    with pytest.raises(AttributeError):
        Job(api, 1, 7).get_result()


def test_job_identity(api):
    job = Job(api, 1, 7)
    assert repr(job) == "Job(id=7)"
    assert job == Job(None, 2, 7) and job != Job(api, 1, 8)
    assert job != 7 and job.__eq__(7) is NotImplemented
    with pytest.raises(TypeError, match="unhashable"):
        {job}
