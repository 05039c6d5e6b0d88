"""The client's construction, request frame, per-job memo and pager, against the loopback platform."""
import gc
import hashlib
import json
import types
from collections import OrderedDict

import pytest
from munch import Munch

import brivet.tollan as tollan
from brivet.core import _Context
from brivet.errors import InternalError
from brivet.tollan import API, _API, _iter_paginated_response, _serialize_target
from platform_server import Reply
from tollan_support import (PERSONAL_TOKEN, api, entity_json, offsets, page_handler,  # noqa: F401
                            parametrization, personal_api, session_calls)


# --- construction -------------------------------------------------------------------------------

@pytest.mark.parametrize("environment, host", [
    ("cloud.example.com", "https://cloud.example.com/api/"),
    ("cloud.example.com/", "https://cloud.example.com/api/"),
    ("cloud/example.com", "https://cloudexample.com/api/"),
])
def test_host_from_environment_reads_no_variable(job_context, monkeypatch, environment, host):
    monkeypatch.delenv("BRIVET_API_ENDPOINT")
    assert API(environment).host == host


@pytest.mark.parametrize("endpoint, api_host, host", [
    ("http://a.test/api", "http://b.test/api/", "http://a.test/api/"),
    ("http://a.test/api/", None, "http://a.test/api/"),
    (None, "http://b.test/api", "http://b.test/api/"),
])
def test_host_from_variables(job_context, monkeypatch, endpoint, api_host, host):
    for name, value in (("BRIVET_API_ENDPOINT", endpoint), ("API_HOST", api_host)):
        if value is None:
            monkeypatch.delenv(name, raising=False)
        else:
            monkeypatch.setenv(name, value)
    assert API().host == API(environment="").host == host


def test_missing_host_and_token(job_context, monkeypatch):
    monkeypatch.delenv("BRIVET_API_ENDPOINT")
    with pytest.raises(EnvironmentError, match="^Environment is not set$") as missing_host:
        API(token=None)
    assert isinstance(missing_host.value.__cause__, KeyError)
    monkeypatch.setattr(_Context, "job_token", None)
    with pytest.raises(EnvironmentError, match="^Environment is not set$"):
        API()  # the host is resolved first
    monkeypatch.setenv("API_HOST", "http://b.test")
    with pytest.raises(EnvironmentError, match="^Token is not set$"):
        API(token="")


def test_token_choice_and_client_state(job_context, platform):
    job = API()
    assert list(vars(job)) == ["_headers", "host", "_token"]
    assert job._token == "test-token" and job.host == platform.url + "/"
    assert job._headers["Authorization"].endswith("test-token") and "User-Agent" in job._headers
    assert API(token="").__dict__ == job.__dict__
    personal = API(token=PERSONAL_TOKEN)
    assert personal._token == PERSONAL_TOKEN and personal._headers["Authorization"].endswith(PERSONAL_TOKEN)
    assert (job._token_type, personal._token_type) == ("app_token", "brvt_access_token")
    assert _API("", "http://x/")._token_type == "app_token"
    assert platform.requests == []  # construction asks nothing
    with pytest.raises(TypeError, match="Argument 'token' has incorrect type"):
        _API(5, "http://x/")


def test_release_outside_a_job_empties_the_cache(job_context, monkeypatch):
    job_context.api_local_cache["kept"] = 1
    client = API()
    del client
    assert "kept" in job_context.api_local_cache
    client = API()
    monkeypatch.setattr(_Context, "job_token", None)
    del client
    assert len(job_context.api_local_cache) == 0


# --- request frame ------------------------------------------------------------------------------

def test_every_request_carries_headers_timeout_and_its_session(api, platform, session_calls, parametrization):
    platform.route("GET", "/users/current/", json={"id": 4, "first_name": "Ada", "last_name": "L",
                                                   "email": "a@x", "job_title": "Eng"})
    platform.route("GET", "/workspaces/1/entities/5/", json=entity_json(5))
    platform.route("POST", "/workspaces/1/entities/5/jobs/", status=201, json={"uid": 7})
    platform.route("GET", "/jobs/7/", json={"status": "running"})

    user = api.get_current_user()
    api._request_entity(workspace_id=1, entity_id=5, include_params=False, privileged=False)
    job = api._create_entity_job(1, 5, "run", {})
    api._get_job(job.id)

    assert [(label, verb, url[len(platform.url):]) for label, verb, url, _ in session_calls] == [
        ("retrying", "get", "/users/current/"),
        ("retrying", "get", "/workspaces/1/entities/5/"),
        ("plain", "post", "/workspaces/1/entities/5/jobs/"),
        ("plain", "get", "/jobs/7/"),
    ]
    assert all(kwargs["timeout"] == 10 and kwargs["headers"] == api._headers for *_, kwargs in session_calls)
    assert all(r.headers["Authorization"] == api._headers["Authorization"] for r in platform.requests)
    assert (user.id, user.first_name, user.email) == (4, "Ada", "a@x")
    assert api.get_current_user() is user  # the current user is memoized


def test_unmapped_status_is_a_bare_internal_error(api, platform):
    platform.route("GET", "/workspaces/1/entities/5/", status=400, json={"detail": "boom"})
    with pytest.raises(InternalError) as error:
        api._request_entity(workspace_id=1, entity_id=5, include_params=False, privileged=False)
    assert str(error.value) == "" and error.value.args == ()


def test_current_user_refused(api, platform):
    platform.route("GET", "/users/current/", status=401)
    with pytest.raises(ValueError, match=r"^Could not retrieve current user\.$"):
        api.get_current_user()


# --- memo ---------------------------------------------------------------------------------------

def read(client, entity_id=5, include_params=False, **extra):
    return client._request_entity(workspace_id=1, entity_id=entity_id, include_params=include_params,
                                  privileged=False, **extra)


@pytest.mark.parametrize("kwargs", [
    {"workspace_id": 1, "entity_id": 5, "include_params": True, "privileged": False},
    {"entity_type_names": ["Beam", "Kolom é", "\u20ac\U0001f600", 'q"\\\n\t\x01\x7f'], "limit": None},
    {"nested": {"b": [1.0, 1e16, -0.5, float("nan"), float("inf"), -float("inf")], "a": (True, None)},
     "keys": {2: "two", 1: "one"}, "munch": Munch(z=1, y={"x": []})},
])
def test_cache_key_is_the_digest_of_the_sorted_call(api, kwargs):
    def _request_entity():
        pass

    description = {"name": "_request_entity", "api_instance": vars(api), "args": [2, "x"], "kwargs": kwargs}
    digest = hashlib.md5(json.dumps(description, sort_keys=True).encode()).hexdigest()
    assert _serialize_target(_request_entity, (api, 2, "x"), kwargs) == "api-memoize-" + digest


@pytest.mark.parametrize("kwargs, error", [
    ({"value": object()}, TypeError),
    ({"keys": {(1, 2): 3}}, TypeError),
    ({"keys": {1: 1, "a": 2}}, TypeError),
])
def test_cache_key_of_values_without_json_form(api, kwargs, error):
    with pytest.raises(error):
        _serialize_target(_API._request_entity, (api,), kwargs)
    cycle = []
    cycle.append(cycle)
    with pytest.raises(ValueError, match="Circular reference detected"):
        _serialize_target(_API._request_entity, (api,), {"cycle": cycle})


def test_repeated_read_is_answered_from_the_job_cache(api, platform):
    platform.route("GET", "/workspaces/1/entities/5/", json=entity_json(5))
    first = read(api)
    assert read(api) is first and read(API()) is first  # same token and host: same entry
    assert len(platform.requests) == 1
    assert list(_Context.api_local_cache.values()) == [first]

    read(API(token=PERSONAL_TOKEN))
    assert len(platform.requests) == 2


def test_a_reply_with_params_answers_the_same_call_without_them(api, platform, parametrization):
    platform.route("GET", "/workspaces/1/entities/5/", json=entity_json(5, properties={"a": 1}, param_types={}))
    with_params = read(api, include_params=True)
    assert read(api, include_params=False) is with_params
    assert len(platform.requests) == 1 and len(_Context.api_local_cache) == 1

    _Context.api_local_cache.clear()
    without = read(api, include_params=False)
    assert read(api, include_params=True) is not without
    assert read(api, include_params=0) is not without  # only the boolean False looks for the wider entry
    assert [r.query["properties"] for r in platform.requests[1:]] == [["false"], ["true"], ["0"]]


def test_the_cache_keeps_the_ten_latest_replies(api, platform):
    platform.route_regex("GET", r"/workspaces/1/entities/(\d+)/",
                         handler=lambda request: entity_json(int(request.match.group(1))))
    first = read(api, 1)
    for entity_id in range(2, 12):
        read(api, entity_id)
        read(api, 1) if entity_id < 5 else None  # a hit does not renew the entry
    assert len(_Context.api_local_cache) == 10
    assert read(api, 1) is not first
    assert len(platform.requests) == 12


def test_failures_and_calls_without_json_form_are_not_cached(api, platform):
    platform.route("GET", "/workspaces/1/entities/5/", [Reply(status=400), Reply(json=entity_json(5))])
    with pytest.raises(InternalError):
        read(api)
    assert len(_Context.api_local_cache) == 0
    assert read(api).id == 5

    with pytest.raises(TypeError, match="unexpected keyword"):  # the reader itself is called
        read(api, marker=object())
    assert len(_Context.api_local_cache) == 1


class _Reader:
    """A reader whose calls are counted outside the instance (its attributes are part of the key)."""

    calls = []

    def read(self, value):
        self.calls.append(value)
        if value == "fail":
            raise LookupError("reader failed")
        return [value]


def test_errors_of_the_cache_lookup_are_passed_on(monkeypatch):
    class Broken(OrderedDict):
        def __getitem__(self, key):
            raise RuntimeError("cache broken")

    monkeypatch.setattr(_Context, "api_local_cache", Broken())
    _Reader.calls.clear()
    with pytest.raises(RuntimeError, match="cache broken"):
        tollan._memoize(_Reader.read)(_Reader(), 1)
    assert _Reader.calls == []


def test_a_failed_call_caches_nothing(monkeypatch):
    monkeypatch.setattr(_Context, "api_local_cache", OrderedDict())
    _Reader.calls.clear()
    reader, read_through = _Reader(), tollan._memoize(_Reader.read)
    for _ in range(2):
        with pytest.raises(LookupError, match="reader failed"):
            read_through(reader, "fail")
    assert _Reader.calls == ["fail", "fail"] and len(_Context.api_local_cache) == 0
    assert read_through(reader, 1) is read_through(reader, 1) and _Reader.calls == ["fail", "fail", 1]


def test_an_oldest_entry_another_reader_dropped_first(monkeypatch):
    class Raced(OrderedDict):
        """Its oldest entry is gone by the time it is dropped, as when another thread dropped it."""

        def __iter__(self):
            return iter(["dropped meanwhile"])

    monkeypatch.setattr(_Context, "api_local_cache", Raced((f"key {i}", i) for i in range(10)))
    assert tollan._memoize(_Reader.read)(_Reader(), 1) == [1]
    assert len(_Context.api_local_cache) == 11


def test_cache_keys_use_json_and_hashlib_as_the_module_binds_them_now(api, monkeypatch):
    assert _serialize_target(_API._request_entity, (api,), {}).startswith("api-memoize-")
    monkeypatch.setattr(tollan, "json", types.SimpleNamespace(dumps=lambda value, sort_keys: "fixed"))
    assert _serialize_target(_API._request_entity, (api,), {}) == "api-memoize-" + hashlib.md5(b"fixed").hexdigest()
    monkeypatch.setattr(tollan, "hashlib", types.SimpleNamespace(md5=lambda data: types.SimpleNamespace(
        hexdigest=lambda: data.decode().upper())))
    assert _serialize_target(_API._request_entity, (api,), {}) == "api-memoize-FIXED"
    monkeypatch.setattr(tollan, "json", types.SimpleNamespace(dumps=lambda value, sort_keys: None))
    with pytest.raises(AttributeError, match="'NoneType' object has no attribute 'encode'"):
        _serialize_target(_API._request_entity, (api,), {})


def test_errors_are_raised_through_the_module_globals(api, platform, monkeypatch):
    class Replaced(Exception):
        pass

    platform.route("GET", "/workspaces/1/entities/5/", status=400)
    monkeypatch.setattr(tollan, "InternalError", Replaced)
    with pytest.raises(Replaced):
        read(api)
    monkeypatch.setattr(tollan, "InternalError", None)
    with pytest.raises(TypeError, match="exceptions must derive from BaseException"):
        read(api)


# --- pager --------------------------------------------------------------------------------------

def root_pages(client, **kwargs):
    return _iter_paginated_response(client._request_root_entities, workspace_id=1, entity_type_names=None,
                                    include_params=False, privileged=False, **kwargs)


@pytest.mark.parametrize("total, requested", [(250, [0, 100, 200]), (200, [0, 100]), (0, [0])])
def test_pages_are_requested_until_the_count_is_reached(api, platform, total, requested):
    platform.route("GET", "/workspaces/1/entities/", handler=page_handler([entity_json(i) for i in range(total)]))
    records = list(root_pages(api))
    assert [r.id for r in records] == list(range(total))
    assert offsets(platform.requests) == requested
    assert all(r.query["limit"] == ["100"] for r in platform.requests)


def test_pages_are_requested_lazily(api, platform):
    platform.route("GET", "/workspaces/1/entities/", handler=page_handler([entity_json(i) for i in range(150)]))
    records = root_pages(api)
    assert platform.requests == []
    assert next(records).id == 0
    assert [next(records).id for _ in range(99)][-1] == 99
    assert offsets(platform.requests) == [0]
    assert next(records).id == 100
    assert offsets(platform.requests) == [0, 100]


def test_a_short_page_below_the_count_is_followed_by_the_next(api, platform):
    platform.route("GET", "/workspaces/1/entities/", [
        Reply(json={"count": 150, "results": [entity_json(1)]}),
        Reply(json={"count": 150, "results": []}),
    ])
    assert [r.id for r in root_pages(api)] == [1]
    assert offsets(platform.requests) == [0, 100]


def test_pager_errors(api, platform):
    with pytest.raises(TypeError, match="multiple values for keyword argument 'limit'"):
        next(root_pages(api, limit=5))
    assert platform.requests == []

    platform.route("GET", "/workspaces/1/entities/", [
        Reply(json={"count": 300, "results": [entity_json(i) for i in range(100)]}), Reply(status=400)])
    records = root_pages(api)
    assert len([next(records) for _ in range(100)]) == 100
    with pytest.raises(InternalError):
        next(records)
    assert list(records) == []  # finished after the failure
    assert offsets(platform.requests) == [0, 100]


def test_pager_keywords_whose_comparison_fails():
    class Name(str):
        __hash__ = str.__hash__

        def __eq__(self, other):
            raise ArithmeticError("no comparison")

    with pytest.raises(ArithmeticError, match="no comparison"):
        next(_iter_paginated_response(lambda **kwargs: (0, []), **{Name("limit"): 1}))


def test_pager_state_emptied_between_pages():
    # The pager keeps its state in a list among the captures of its page function, which app code
    # reaches through the collector's referrers: emptied between two pages, the next page is an
    # ordinary error.
    states = []

    def page(**kwargs):
        states.extend(holder[2] for holder in gc.get_referrers(page)
                      if type(holder) is tuple and len(holder) == 3 and holder[0] is page)
        return 10, [1]

    records = _iter_paginated_response(page)
    assert next(records) == 1
    assert len(states) == 1
    states[0].clear()
    with pytest.raises(IndexError):
        next(records)
