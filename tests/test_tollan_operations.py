"""The client's public operations: navigation to lazy handles and lists, and the operations that
change entities, read their files and give upload addresses, against the loopback platform."""
import pytest

from brivet.core import File, _Context
from brivet.errors import EntityCreateError, EntityDeleteError, EntityReviseError, InternalError
from brivet.tollan import Entity, EntityList, EntityRevisionList, EntityTypeList
from tollan_support import api, entity_json, parametrization, personal_api, session_calls  # noqa: F401

NO_WORKSPACE = "^`workspace_id` is required if API is initiated outside of a BRIVET app.$"
NOT_PRIVILEGED = r"^Can only use `privileged=True` within the context of the app\.$"


@pytest.fixture
def entity_types(platform):
    """The entity types of workspaces 1 and 7."""
    for workspace in (1, 7):
        platform.route("GET", f"/workspaces/{workspace}/entity_types/", json={"count": 2, "results": [
            {"id": 3, "class_name": "Column"}, {"id": 4, "class_name": "Beam"}]})


# --- navigation ---------------------------------------------------------------------------------

def test_get_entity_is_lazy(api, platform, monkeypatch):
    monkeypatch.setattr(_Context, "workspace_id", None)
    entity = api.get_entity(5, workspace_id=7)
    assert type(entity) is Entity and (entity._workspace_id, entity._operations) == (7, [("origin", False)])
    assert platform.requests == []
    platform.route("GET", "/workspaces/7/entities/5/", json=entity_json(5, "Beam 5"))
    assert entity.name == "Beam 5" and [r.path for r in platform.requests] == ["/workspaces/7/entities/5/"]


@pytest.mark.parametrize("operation", [
    lambda api: api.get_entity(5), lambda api: api.get_entity_parent(5), lambda api: api.get_entity_children(5),
    lambda api: api.get_entity_siblings(5), lambda api: api.get_root_entities(), lambda api: api.get_entity_types(),
    lambda api: api.get_entity_type(5), lambda api: api.get_entity_revisions(5),
    lambda api: api.rename_entity(5, "x"), lambda api: api.set_entity_params(5, {}),
    lambda api: api.delete_entity(5), lambda api: api.create_child_entity(5, "Beam", "x"),
    lambda api: api.get_entity_file(5), lambda api: api.generate_upload_url("Beam"),
])
def test_outside_a_job_the_workspace_is_required(api, platform, parametrization, monkeypatch, operation):
    monkeypatch.setattr(_Context, "workspace_id", None)
    with pytest.raises(ValueError, match=NO_WORKSPACE):
        operation(api)
    assert platform.requests == []


def test_a_privileged_handle_is_refused_when_read(personal_api, platform):
    entity = personal_api.get_entity(5, privileged=True)
    with pytest.raises(ValueError, match=NOT_PRIVILEGED):
        entity.name
    assert platform.requests == []


def test_relations_of_an_entity_id(api, platform):
    parent = api.get_entity_parent(5, privileged=True, workspace_id=7)
    children = api.get_entity_children(5, include_params=False, entity_type_names=["Beam"], privileged=True)
    siblings = api.get_entity_siblings(5)
    roots = api.get_root_entities(include_params=False, entity_type_names=["Beam"], privileged=True, workspace_id=7)
    types = api.get_entity_types(workspace_id=7)
    revisions = api.get_entity_revisions(5, privileged=True)
    assert platform.requests == []

    assert (parent._workspace_id, parent._origin_id, parent._operations) == (7, 5, [("origin", True),
                                                                                   ("parent", True)])
    assert type(children) is EntityList and children._origin._operations == [("origin", True)]
    assert (children._relation, children._workspace_id, children._include_params, children._entity_type_names,
            children._privileged) == ("children", 1, False, ["Beam"], True)
    assert (siblings._relation, siblings._include_params, siblings._privileged) == ("siblings", True, False)
    assert (roots._relation, roots._origin, roots._workspace_id, roots._include_params, roots._entity_type_names,
            roots._privileged) == ("root", None, 7, False, ["Beam"], True)
    assert type(types) is EntityTypeList and types._workspace_id == 7
    assert type(revisions) is EntityRevisionList and revisions._privileged is True
    assert revisions._entity._operations == [("origin", True)]

    platform.route("GET", "/workspaces/7/entities/5/parent/", json=entity_json(2, "Bridge"))
    platform.route("GET", "/workspaces/1/entities/5/entities/", json={"count": 6, "results": []})
    assert parent.name == "Bridge" and len(children) == 6
    assert [(r.path, r.query["privileged"]) for r in platform.requests] == [
        ("/workspaces/7/entities/5/parent/", ["true"]), ("/workspaces/1/entities/5/entities/", ["true"])]


# --- writes -------------------------------------------------------------------------------------

# operation, its call, the request (verb, path under the workspace), the body sent and the reply.
WRITES = {
    "rename": (lambda api, **kw: api.rename_entity(5, "New", **kw), "POST", "/entities/5/rename/",
               {"name": "New"}),
    "set params": (lambda api, **kw: api.set_entity_params(5, {"w": 2, "name": ""}, **kw), "PATCH",
                   "/entities/5/", {"properties": {"w": 2, "name": ""}}),
    "delete": (lambda api, **kw: api.delete_entity(5, **kw), "DELETE", "/entities/5/", None),
    "create child": (lambda api, **kw: api.create_child_entity(5, "Beam", "B1", params={"w": 1}, **kw), "POST",
                     "/entities/5/entities/", {"name": "B1", "entity_type": 4, "properties": {"w": 1}}),
    "file": (lambda api, **kw: api.get_entity_file(5, **kw), "GET", "/entities/5/download/", None),
    "upload url": (lambda api, **kw: api.generate_upload_url("Beam", **kw), "POST", "/entity_types/4/upload/",
                   None),
}


@pytest.fixture(params=WRITES)
def write(request, platform, entity_types):
    call, verb, tail, body = WRITES[request.param]
    for workspace in (1, 7):
        platform.route(verb, f"/workspaces/{workspace}{tail}", json={
            **entity_json(5, "New"), "temporary_download_url": platform.url + "/file", "url": "https://up"})
    return request.param, call, verb, tail, body


@pytest.mark.parametrize("workspace_id, workspace", [(None, 1), (7, 7)])
def test_writes(api, platform, parametrization, write, workspace_id, workspace):
    name, call, verb, tail, body = write
    result = call(api, workspace_id=workspace_id)
    request = platform.requests[-1]
    assert (request.method, request.path) == (verb, f"/workspaces/{workspace}{tail}")
    assert request.query == {"privileged": ["false"]}
    assert all(r.path.startswith(f"/workspaces/{workspace}/") for r in platform.requests)
    if body is not None:
        assert request.json() == body and list(request.json()) == list(body)
    if name in ("rename", "set params", "create child"):
        assert type(result) is Entity and (result._workspace_id, result.id, result.name) == (workspace, 5, "New")
        assert result._operations == [("origin", False)]
    elif name == "file":
        assert type(result) is File
    elif name == "upload url":
        assert result["url"] == "https://up"
    else:
        assert result is None


def test_privileged_writes_need_the_app_token(api, personal_api, platform, parametrization, write):
    name, call, *_ = write
    with pytest.raises(ValueError, match=NOT_PRIVILEGED):
        call(personal_api, privileged=True)
    assert platform.requests == []
    call(api, privileged=True)
    assert platform.requests[-1].query == {"privileged": ["true"]}


@pytest.mark.parametrize("bad", ["5/../../users", True, 5.0])
def test_ids_in_write_paths_must_be_integers(api, platform, parametrization, bad):
    for call, named in [(lambda: api.rename_entity(bad, "x"), "entity_id"),
                        (lambda: api.set_entity_params(bad, {}), "entity_id"),
                        (lambda: api.delete_entity(bad), "entity_id"),
                        (lambda: api.create_child_entity(bad, "Beam", "x"), "parent_entity_id"),
                        (lambda: api.delete_entity(5, workspace_id=bad), "workspace_id"),
                        (lambda: api.generate_upload_url("Beam", workspace_id=bad), "workspace_id")]:
        with pytest.raises(TypeError, match=f"^Argument '{named}' has incorrect type"):
            call()
    with pytest.raises(TypeError, match=rf"^Incorrect entity id '{bad}' \(must be integer\)$"):
        api.get_entity_file(bad)
    assert platform.requests == []


@pytest.mark.parametrize("call, verb, path, error, message", [
    (lambda api: api.rename_entity(5, "x"), "POST", "/workspaces/1/entities/5/rename/", EntityReviseError,
     "Could not rename entity with id 5, or you do not have permission"),
    (lambda api: api.set_entity_params(5, {}), "PATCH", "/workspaces/1/entities/5/", EntityReviseError,
     "Could not create a new revision for entity with id 5, or you do not have permission"),
    (lambda api: api.delete_entity(5), "DELETE", "/workspaces/1/entities/5/", EntityDeleteError,
     "Could not delete entity with id 5, or you do not have permission"),
    (lambda api: api.create_child_entity(5, "Beam", "x"), "POST", "/workspaces/1/entities/5/entities/",
     EntityCreateError, "Could not create entity, or you do not have permission"),
])
@pytest.mark.parametrize("status", [403, 404, 400])
def test_write_status_mapping(api, platform, parametrization, entity_types, call, verb, path, error, message,
                              status):
    platform.route(verb, path, status=status)
    with pytest.raises(InternalError if status == 400 else error) as raised:
        call(api)
    assert str(raised.value) == ("" if status == 400 else message)
    assert len([r for r in platform.requests if r.path == path]) == 1


@pytest.mark.parametrize("status", [201, 404, 500])
def test_other_failed_reads(api, platform, entity_types, status):
    platform.route("GET", "/workspaces/1/entities/5/download/", status=status)
    with pytest.raises(ValueError, match="^Entity with id 5 does not have a file.$"):
        api.get_entity_file(5)
    platform.route("POST", "/workspaces/1/entity_types/4/upload/", status=status)
    with pytest.raises(InternalError):
        api.generate_upload_url("Beam")


def test_delete_accepts_200_and_204(api, platform):
    for status in (200, 204):
        platform.route("DELETE", "/workspaces/1/entities/5/", status=status)
        assert api.delete_entity(5) is None


@pytest.mark.parametrize("call, error", [
    (lambda api: api.set_entity_params(5, {"name": "Beam", "filename": ""}), EntityReviseError),
    (lambda api: api.create_child_entity(5, "Beam", "x", params={"filename": "a.txt"}), EntityCreateError),
])
def test_reserved_parameter_names(api, platform, parametrization, call, error):
    with pytest.raises(error, match="^Not allowed to use '(name|filename)' as param on an entity.$"):
        call(api)
    assert platform.requests == []


@pytest.mark.parametrize("extra, filename", [({"filename": "a.txt"}, "a.txt"), ({"filename": ""}, None),
                                             ({"other": 1}, None)])
def test_create_child_body(api, platform, parametrization, entity_types, extra, filename):
    platform.route("POST", "/workspaces/1/entities/5/entities/", json=entity_json(9))
    api.create_child_entity(5, "Beam", "B1", **extra)
    body = platform.requests[-1].json()
    expected = {"name": "B1", "entity_type": 4, "properties": {}}
    if filename:
        expected["filename"] = filename
    assert body == expected and list(body) == list(expected)
    assert parametrization.calls == [("serialize", {})]


def test_create_child_is_sent_once_on_the_plain_session(api, platform, parametrization, entity_types,
                                                        session_calls):
    platform.route("POST", "/workspaces/1/entities/5/entities/", status=503)
    with pytest.raises(InternalError):
        api.create_child_entity(5, "Beam", "B1")
    assert [(label, verb) for label, verb, *_ in session_calls] == [("retrying", "get"), ("plain", "post")]
    assert len([r for r in platform.requests if r.method == "POST"]) == 1
    with pytest.raises(ValueError, match="^Entity type 'Slab' does not exist$"):
        api.create_child_entity(5, "Slab", "B1")
    with pytest.raises(ValueError, match="^Entity type 'Slab' does not exist$"):
        api.generate_upload_url("Slab")
    assert len([r for r in platform.requests if r.method == "POST"]) == 1


def test_upload_url_reply_must_be_an_object(api, platform, entity_types):
    platform.route("POST", "/workspaces/1/entity_types/4/upload/", json=["x"])
    with pytest.raises(TypeError):
        api.generate_upload_url("Beam")


def test_writes_do_not_touch_the_cache(api, platform, parametrization):
    platform.route("GET", "/workspaces/1/entities/5/", json=entity_json(5, "Old"))
    platform.route("POST", "/workspaces/1/entities/5/rename/", json=entity_json(5, "New"))
    assert api.get_entity(5).name == "Old"
    assert api.rename_entity(5, "New").name == "New"
    assert api.get_entity(5).name == "Old"  # a cached read of the same job
    assert len(platform.requests) == 2
