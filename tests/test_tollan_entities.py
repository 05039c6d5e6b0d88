"""The entity readers of the client and what the entity records ask of them, against the loopback
platform: paths, queries, status mapping, records built, privileged and id checks."""
import datetime
import sys

import pytest

from brivet.core import _Context
from brivet.errors import EntityNotFoundError, InternalError
from brivet.tollan import Entity, EntityList, EntityRevision, EntityType, _API, _ResolvedEntity
from tollan_support import (api, entity_json, offsets, page_handler, parametrization,  # noqa: F401
                            personal_api)

LIST_READERS = {
    "_request_children_entities": ("/workspaces/1/entities/12/entities/", {"entity_id": 12}),
    "_request_sibling_entities": ("/workspaces/1/entities/12/siblings/", {"entity_id": 12}),
    "_request_root_entities": ("/workspaces/1/entities/", {}),
}


def list_read(client, reader, **kwargs):
    arguments = {"workspace_id": 1, "entity_type_names": None, "include_params": True, "privileged": False,
                 "limit": 100, "offset": 0, **LIST_READERS[reader][1], **kwargs}
    return getattr(client, reader)(**arguments)


# --- single entities ----------------------------------------------------------------------------

def test_entity_read_sends_its_query_and_builds_the_record(api, platform, parametrization):
    reply = entity_json(12, "Beam 1", properties={"width": 3}, param_types={"width": "number"},
                        summary={"w": {"value": 3, "label": "W"}, "x": {}})
    platform.route("GET", "/workspaces/1/entities/12/", json=reply)
    resolved = api._request_entity(workspace_id=1, entity_id=12, include_params=True, privileged=False)

    [request] = platform.requests
    assert request.query == {"properties": ["true"], "param_types": ["true"], "privileged": ["false"]}
    assert type(resolved) is _ResolvedEntity
    assert (resolved._api, resolved.name, resolved.id) == (api, "Beam 1", 12)
    assert type(resolved.entity_type) is EntityType
    assert (resolved.entity_type._api, resolved.entity_type.id, resolved.entity_type.name) == (api, 3, "Beam")
    assert resolved._last_saved_params == {"width": 3}
    assert resolved._last_saved_summary == {"w": {"value": 3}, "x": {}}
    assert parametrization.calls == [("params", {"width": "number"}, {"width": 3}, 1, api),
                                     ("summary", reply["summary"])]


@pytest.mark.parametrize("extra, params, summary", [
    ({}, None, None),
    ({"properties": {}, "summary": None}, None, None),
    ({"summary": {}}, None, {}),
])
def test_entity_without_params_or_summary(api, platform, parametrization, extra, params, summary):
    platform.route("GET", "/workspaces/1/entities/12/", json=entity_json(12, **extra))
    resolved = api._request_entity(workspace_id=1, entity_id=12, include_params=False, privileged=False)
    assert (resolved._last_saved_params, resolved._last_saved_summary) == (params, summary)
    assert [call[0] for call in parametrization.calls] == (["summary"] if summary == {} else [])


def test_params_need_the_form_module_only_when_they_are_decoded(api, platform, monkeypatch):
    monkeypatch.setitem(sys.modules, "brivet.parametrization", None)  # the form module cannot be imported
    platform.route("GET", "/workspaces/1/entities/12/", json=entity_json(12, properties={"a": 1}))
    with pytest.raises(ImportError):
        api._request_entity(workspace_id=1, entity_id=12, include_params=True, privileged=False)
    platform.route("GET", "/workspaces/1/entities/12/", json=entity_json(12))
    assert api._request_entity(workspace_id=1, entity_id=12, include_params=True, privileged=False).id == 12


@pytest.mark.parametrize("reader, path, status, error, message", [
    ("_request_entity", "/", 403, EntityNotFoundError,
     "Could not find entity with id 12, or you do not have permission to access"),
    ("_request_entity", "/", 404, EntityNotFoundError,
     "Could not find entity with id 12, or you do not have permission to access"),
    ("_request_entity", "/", 401, InternalError, ""),
    ("_request_parent_entity", "/parent/", 204, EntityNotFoundError, "Entity 12 has no parent"),
    ("_request_parent_entity", "/parent/", 403, EntityNotFoundError,
     "Not permitted to access parent of entity with id 12"),
    ("_request_parent_entity", "/parent/", 404, EntityNotFoundError, "Entity 12 not found"),
    ("_request_parent_entity", "/parent/", 409, InternalError, ""),
])
def test_single_reader_status_mapping(api, platform, reader, path, status, error, message):
    platform.route("GET", "/workspaces/1/entities/12" + path, status=status)
    with pytest.raises(error) as raised:
        getattr(api, reader)(workspace_id=1, entity_id=12, include_params=False, privileged=False)
    assert str(raised.value) == message
    assert [r.path for r in platform.requests] == ["/workspaces/1/entities/12" + path]


def test_parent_read(api, platform):
    platform.route("GET", "/workspaces/1/entities/12/parent/", json=entity_json(7, "Bridge"))
    parent = api._request_parent_entity(workspace_id=1, entity_id=12, include_params=False, privileged=False)
    assert (parent.id, parent.name) == (7, "Bridge")
    assert platform.requests[0].query == {"properties": ["false"], "param_types": ["false"],
                                          "privileged": ["false"]}


# --- lists --------------------------------------------------------------------------------------

@pytest.mark.parametrize("reader", LIST_READERS)
def test_list_readers_query_and_reply(api, platform, reader):
    path = LIST_READERS[reader][0]
    platform.route("GET", path, json={"count": 250, "results": [entity_json(i) for i in range(100, 0, -1)]})
    count, records = list_read(api, reader, entity_type_names=["Beam", "Column"], include_params=False)
    assert count == 250 and [r.id for r in records] == list(range(100, 0, -1))
    assert all(type(r) is _ResolvedEntity for r in records)

    count, records = list_read(api, reader, limit=1, offset=0)
    assert [r.path for r in platform.requests] == [path, path]
    assert platform.requests[0].query == {"properties": ["false"], "param_types": ["false"],
                                          "entity_type": ["Beam", "Column"], "limit": ["100"], "offset": ["0"],
                                          "privileged": ["false"]}
    assert platform.requests[1].query == {"properties": ["true"], "param_types": ["true"], "limit": ["1"],
                                          "offset": ["0"], "privileged": ["false"]}


@pytest.mark.parametrize("reader", LIST_READERS)
def test_an_empty_type_filter_asks_nothing(api, platform, reader):
    assert list_read(api, reader, entity_type_names=[]) == (0, [])
    assert platform.requests == []


@pytest.mark.parametrize("reader, status, error, message", [
    ("_request_children_entities", 403, EntityNotFoundError,
     "Could not find children of entity with id 12, or you do not have permission to access"),
    ("_request_children_entities", 404, EntityNotFoundError,
     "Could not find children of entity with id 12, or you do not have permission to access"),
    ("_request_sibling_entities", 404, EntityNotFoundError,
     "Could not find siblings of entity with id 12, or you do not have permission to access"),
    ("_request_sibling_entities", 400, InternalError, ""),
    ("_request_root_entities", 403, EntityNotFoundError,
     "Could not find root entities, or you do not have permission to access"),
])
def test_list_reader_status_mapping(api, platform, capsys, reader, status, error, message):
    platform.route("GET", LIST_READERS[reader][0], status=status)
    with pytest.raises(error) as raised:
        list_read(api, reader)
    assert str(raised.value) == message
    assert capsys.readouterr().out == ""


def test_root_reader_writes_the_refused_reply_to_standard_output(api, platform, capsys):
    platform.route("GET", "/workspaces/1/entities/", status=404, body=b"no such workspace")
    with pytest.raises(InternalError):
        list_read(api, "_request_root_entities")
    assert capsys.readouterr().out == "<Response [404]> no such workspace\n"


def test_revisions_reader(api, platform, parametrization):
    revisions = [{"id": 31, "properties": {"a": 1}, "param_types": {}, "created_at": "2024-05-01T10:00:00.25Z"},
                 {"id": 30, "properties": {}, "created_at": "2024-04-01T08:30:00.000000Z"}]
    platform.route("GET", "/workspaces/1/entities/12/revisions/", json={"count": 2, "results": revisions})
    count, records = api._request_entity_revisions(workspace_id=1, entity_id=12, include_params=False,
                                                   privileged=False, limit=100, offset=0)
    assert platform.requests[0].query == {"param_types": ["false"], "limit": ["100"], "offset": ["0"],
                                          "privileged": ["false"]}
    assert count == 2 and all(type(r) is EntityRevision for r in records)
    assert [(r._api, r.id, r.params, r.created_date) for r in records] == [
        (api, 31, {"a": 1}, datetime.datetime(2024, 5, 1, 10, 0, 0, 250000)),
        (api, 30, {}, datetime.datetime(2024, 4, 1, 8, 30)),
    ]
    # a revision asked for without its parameter types is kept undecoded
    assert parametrization.calls == [("params", {}, {"a": 1}, 1, api)]


@pytest.mark.parametrize("status, error, message", [
    (403, EntityNotFoundError, "Could not obtain revisions of entity with id 12, or you do not have permission "
                               "to access"),
    (404, EntityNotFoundError, "Could not obtain revisions of entity with id 12, or you do not have permission "
                               "to access"),
    (400, InternalError, ""),
])
def test_revisions_reader_status_mapping(api, platform, status, error, message):
    platform.route("GET", "/workspaces/1/entities/12/revisions/", status=status)
    with pytest.raises(error, match=f"^{message}$"):
        api._request_entity_revisions(workspace_id=1, entity_id=12, include_params=True, privileged=False,
                                      limit=1, offset=0)


def test_entities_by_type_reader(personal_api, platform):
    platform.route("GET", "/workspaces/1/entity_types/3/entities/", json={"count": 1, "results": [entity_json(5)]})
    count, records = personal_api._request_entities_by_type(workspace_id=1, entity_type_id=3, include_params=False,
                                                            privileged=True, limit=100, offset=0)
    assert (count, [r.id for r in records]) == (1, [5])
    assert platform.requests[0].query == {"properties": ["false"], "param_types": ["false"], "limit": ["100"],
                                          "offset": ["0"], "privileged": ["true"]}  # no token check here
    platform.route("GET", "/workspaces/1/entity_types/3/entities/", status=403)
    with pytest.raises(InternalError):
        personal_api._request_entities_by_type(workspace_id=1, entity_type_id=3, include_params=False,
                                               privileged=False, limit=100, offset=100)


# --- guards -------------------------------------------------------------------------------------

GUARDED = [
    ("_request_entity", {"entity_id": 12}),
    ("_request_parent_entity", {"entity_id": 12}),
    ("_request_children_entities", {"entity_id": 12, "entity_type_names": [], "limit": 1, "offset": 0}),
    ("_request_sibling_entities", {"entity_id": 12, "entity_type_names": None, "limit": 1, "offset": 0}),
    ("_request_root_entities", {"entity_type_names": [], "limit": 1, "offset": 0}),
    ("_request_entity_revisions", {"entity_id": 12, "limit": 1, "offset": 0}),
]


@pytest.mark.parametrize("reader, arguments", GUARDED, ids=[g[0] for g in GUARDED])
def test_privileged_reads_need_the_app_token(personal_api, api, platform, reader, arguments):
    call = getattr(personal_api, reader)
    with pytest.raises(ValueError, match=r"^Can only use `privileged=True` within the context of the app\.$"):
        call(workspace_id=1, include_params=False, privileged=True, **arguments)
    assert platform.requests == []

    platform.route_regex("GET", r"/workspaces/1/entities/.*", json={"count": 0, "results": [], **entity_json(12)})
    getattr(api, reader)(workspace_id=1, include_params=False, privileged=True, **arguments)
    assert all(r.query["privileged"] == ["true"] for r in platform.requests)


@pytest.mark.parametrize("bad", ["5/../../other", "5", True, 5.0, None])
@pytest.mark.parametrize("argument", ["workspace_id", "entity_id"])
def test_ids_in_paths_must_be_integers(api, platform, argument, bad):
    arguments = {"workspace_id": 1, "entity_id": 12, "include_params": False, "privileged": False, argument: bad}
    for reader in ("_request_entity", "_request_parent_entity"):
        with pytest.raises(TypeError, match=f"^Argument '{argument}' has incorrect type \\(expected int, got "):
            getattr(api, reader)(**arguments)
    with pytest.raises(TypeError, match=f"'{argument}'"):
        api._request_entity_revisions(**arguments, limit=1, offset=0)
    with pytest.raises(TypeError, match="'entity_type_id'"):
        api._request_entities_by_type(workspace_id=1, entity_type_id=bad, include_params=False, privileged=False,
                                      limit=1, offset=0)
    assert platform.requests == []


def test_query_builders():
    assert _API._privileged_query_params(False) == {"privileged": "false"}
    assert _API._entity_query_params(None, include_params=True, privileged=False, entity_type_names=["A"],
                                     limit=1, offset=0) == {"properties": "true", "param_types": "true",
                                                            "entity_type": ["A"], "limit": 1, "offset": 0,
                                                            "privileged": "false"}
    assert list(_API._entity_query_params(None, include_params=False, privileged=True)) == [
        "properties", "param_types", "privileged"]
    with pytest.raises(TypeError, match="^Not possible to use offset is not None together with limit is None$"):
        _API._entity_query_params(None, include_params=True, privileged=False, offset=0)


# --- what the entity records ask of the readers -------------------------------------------------

def test_entity_chain_resolves_through_the_readers(api, platform):
    platform.route("GET", "/workspaces/1/entities/12/parent/", json=entity_json(7))
    platform.route("GET", "/workspaces/1/entities/7/parent/", json=entity_json(3))
    entity = Entity(api, 1, 12, [("origin", True), ("parent", False), ("parent", True)])
    assert entity.id is entity._resolve(include_params=False).id == 3
    assert [(r.path, r.query["properties"], r.query["privileged"]) for r in platform.requests] == [
        ("/workspaces/1/entities/12/parent/", ["false"], ["false"]),
        ("/workspaces/1/entities/7/parent/", ["false"], ["true"]),
    ]
    with pytest.raises(TypeError, match=r"^Incorrect entity id '12' \(must be integer\)$"):
        Entity(api, 1, "12", [("origin", False)])


@pytest.mark.parametrize("relation, origin, names, path", [
    ("children", True, None, "/workspaces/1/entities/12/entities/"),
    ("siblings", True, ["Beam"], "/workspaces/1/entities/12/siblings/"),
    ("root", False, None, "/workspaces/1/entities/"),
])
def test_entity_lists_page_through_their_reader(api, platform, relation, origin, names, path):
    platform.route("GET", path, handler=page_handler([entity_json(i) for i in range(1, 4)]))
    entities = EntityList(api, 1, relation, Entity(api, 1, 12, [("origin", False)]) if origin else None, names,
                          True, privileged=False)
    assert len(entities) == 3
    count, page = entities._resolve(include_params=True, limit=2, offset=1)
    assert count == 3 and [type(e) for e in page] == [Entity, Entity] and [e.id for e in page] == [2, 3]
    assert [e._resolved.id for e in page] == [2, 3] and page[0]._operations == [("origin", False)]
    assert [(r.path, r.query["limit"], r.query["properties"]) for r in platform.requests] == [
        (path, ["1"], ["false"]), (path, ["2"], ["true"])]


def test_entities_of_a_type_look_up_the_type_first(api, personal_api, platform, monkeypatch):
    platform.route("GET", "/workspaces/1/entity_types/", json={"count": 2, "results": [
        {"id": 3, "class_name": "Column"}, {"id": 4, "class_name": "Beam"}]})
    platform.route("GET", "/workspaces/1/entity_types/4/entities/", handler=page_handler([entity_json(8)]))
    entities = api.get_entities_by_type("Beam", include_params=False)
    assert platform.requests == []
    assert len(entities) == 1
    assert [r.path for r in platform.requests] == ["/workspaces/1/entity_types/",
                                                   "/workspaces/1/entity_types/4/entities/"]
    assert (entities._workspace_id, entities._relation, entities._entity_type_names) == (1, "types", ["Beam"])

    with pytest.raises(ValueError, match=r"^Can only use `privileged=True` within the context of the app\.$"):
        personal_api.get_entities_by_type("Beam", privileged=True)
    monkeypatch.setattr(_Context, "workspace_id", None)
    with pytest.raises(ValueError, match="^`workspace_id` is required if API is initiated outside of a BRIVET app.$"):
        api.get_entities_by_type("Beam")
    assert api.get_entities_by_type("Beam", workspace_id=7)._workspace_id == 7
