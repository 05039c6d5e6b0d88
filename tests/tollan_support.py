"""Fixtures and helpers shared by the tests of brivet.tollan.

Test modules import the fixtures they use from here (pytest picks them up from the module)."""
import copy
import datetime
import sys
import types

import pytest
from munch import Munch, munchify

PERSONAL_TOKEN = "brvt_personal-token"


@pytest.fixture
def api(job_context):
    """A client made inside the running job: the job's token (an app token), the loopback host."""
    from brivet.tollan import API
    return API()


@pytest.fixture
def personal_api(job_context):
    """A client made with a personal access token."""
    from brivet.tollan import API
    return API(token=PERSONAL_TOKEN)


@pytest.fixture
def parametrization(monkeypatch):
    """A stand-in for brivet.parametrization that records what the client hands to its encoders."""
    module = types.ModuleType("brivet.parametrization")
    module.calls = []

    def _serialize_params(params):
        module.calls.append(("serialize", params))
        return {key: value.isoformat() if isinstance(value, datetime.date) else value
                for key, value in params.items()}

    def _deserialize_params(param_types, params, workspace_id=None, api=None):
        module.calls.append(("params", param_types, params, workspace_id, api))
        if param_types is None:  # like the form module's decoder: no types, nothing decoded
            return munchify(params)
        return munchify(copy.deepcopy(params))

    def _deserialize_summary(summary):
        module.calls.append(("summary", summary))
        return Munch({key: {"value": item["value"]} if "value" in item else {} for key, item in summary.items()})

    module._serialize_params = _serialize_params
    module._deserialize_params = _deserialize_params
    module._deserialize_summary = _deserialize_summary
    module._PARAMS_BLACKLIST = {"name", "filename"}
    monkeypatch.setitem(sys.modules, "brivet.parametrization", module)
    return module


class SessionSpy:
    """Wraps one of the job context's real sessions and records each call (verb, url, keywords)."""

    def __init__(self, session, calls, label):
        self._session, self._calls, self._label = session, calls, label

    def __getattr__(self, verb):
        method = getattr(self._session, verb)

        def call(url, **kwargs):
            self._calls.append((self._label, verb, url, kwargs))
            return method(url, **kwargs)
        return call


@pytest.fixture
def session_calls(job_context, monkeypatch):
    """The calls made on the job context's sessions ("plain" is `session`, "retrying" the other)."""
    calls = []
    monkeypatch.setattr(job_context, "session", SessionSpy(job_context.session, calls, "plain"))
    monkeypatch.setattr(job_context, "session_with_retries",
                        SessionSpy(job_context.session_with_retries, calls, "retrying"))
    return calls


def entity_json(id_, name=None, *, type_id=3, type_name="Beam", **extra):
    """An entity object as the platform's entity replies hold it."""
    reply = {"id": id_, "name": name or f"Entity {id_}", "entity_type": type_id, "entity_type_name": type_name}
    reply.update(extra)
    return reply


def page_handler(objects):
    """A handler answering limit/offset list requests over `objects`, with the total count."""
    def handler(request):
        offset = int(request.query["offset"][0])
        limit = int(request.query["limit"][0])
        return {"count": len(objects), "results": objects[offset:offset + limit]}
    return handler


def offsets(requests):
    return [int(request.query["offset"][0]) for request in requests]
