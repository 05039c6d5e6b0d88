"""Entity types, workspaces and apps: the readers, the name lookups and the public reads on top of
them, against the loopback platform."""
import pytest

from brivet.core import Color, _Context
from brivet.errors import InternalError, PermissionDeniedError, ResourceNotFoundError
from brivet.tollan import App, AppVersion, EntityType, Label, Workspace, WorkspaceList
from tollan_support import api, offsets, page_handler, personal_api  # noqa: F401


def workspace_json(id_, name="Bridges", **extra):
    reply = {"id": id_, "name": name, "description": "", "visibility": "PRIVATE",
             "created_at": "2024-01-01T00:00:00Z", "updated_at": "2024-01-02T00:00:00Z", "is_archived": False,
             "app": None, "app_version": None, "labels": None}
    reply.update(extra)
    return reply


def entity_types(names, first_id=1):
    return [{"id": first_id + i, "class_name": name, "label": name.title()} for i, name in enumerate(names)]


# --- entity types -------------------------------------------------------------------------------

def test_entity_types_page_and_single_read(api, platform):
    platform.route("GET", "/workspaces/1/entity_types/", json={"count": 7, "results": entity_types(["Beam", "Col"])})
    platform.route("GET", "/workspaces/1/entity_types/2/", json={"id": 2, "class_name": "Col"})
    count, records = api._request_entity_types(workspace_id=1, limit=100, offset=0)
    assert count == 7 and [(type(r), r._api, r.id, r.name) for r in records] == [
        (EntityType, api, 1, "Beam"), (EntityType, api, 2, "Col")]
    assert platform.requests[0].query == {"limit": ["100"], "offset": ["0"]}

    single = api.get_entity_type(2)
    assert (single.id, single.name) == (2, "Col")
    assert api.get_entity_type(2) is single and api._request_entity_type(workspace_id=1, entity_type_id=2) is single
    assert [r.path for r in platform.requests] == ["/workspaces/1/entity_types/", "/workspaces/1/entity_types/2/"]
    assert platform.requests[1].query == {}


@pytest.mark.parametrize("status, error, message", [
    (403, ResourceNotFoundError, "Could not find entity type with id 2, or you do not have permission to access"),
    (404, ResourceNotFoundError, "Could not find entity type with id 2, or you do not have permission to access"),
    (201, InternalError, ""),
])
def test_entity_type_status_mapping(api, platform, status, error, message):
    platform.route("GET", "/workspaces/1/entity_types/2/", status=status, json={"id": 2, "class_name": "Col"})
    with pytest.raises(error) as raised:
        api._request_entity_type(workspace_id=1, entity_type_id=2)
    assert str(raised.value) == message
    platform.route("GET", "/workspaces/1/entity_types/", status=404)
    with pytest.raises(InternalError):
        api._request_entity_types(workspace_id=1, limit=1, offset=0)


def test_entity_type_id_lookup_stops_at_the_first_match(api, platform):
    names = ["A"] * 99 + ["Beam"] + ["B"] * 100 + ["Beam"] + ["C"] * 10
    platform.route("GET", "/workspaces/1/entity_types/", handler=page_handler(entity_types(names)))
    assert api._request_entity_type_id(1, "Beam") == 100
    assert offsets(platform.requests) == [0]
    assert api._request_entity_type_id(workspace_id=1, entity_type_name="Beam") == 100  # the page is cached
    assert len(platform.requests) == 1

    with pytest.raises(ValueError, match="^Entity type 'beam' does not exist$") as missing:
        api._request_entity_type_id(1, "beam")
    assert missing.value.__cause__ is None and missing.value.__suppress_context__
    assert offsets(platform.requests) == [0, 100, 200]
    with pytest.raises(TypeError, match="Argument 'entity_type_name' has incorrect type"):
        api._request_entity_type_id(1, 5)


def test_entity_type_lookup_over_an_empty_list(api, platform):
    platform.route("GET", "/workspaces/1/entity_types/", json={"count": 0, "results": []})
    with pytest.raises(ValueError, match="^Entity type 'Beam' does not exist$"):
        api._request_entity_type_id(1, "Beam")
    assert len(platform.requests) == 1


def test_entity_type_read_outside_a_job_needs_a_workspace(api, platform, monkeypatch):
    monkeypatch.setattr(_Context, "workspace_id", None)
    with pytest.raises(ValueError, match="^`workspace_id` is required if API is initiated outside of a BRIVET app.$"):
        api.get_entity_type(2)
    assert platform.requests == []
    platform.route("GET", "/workspaces/9/entity_types/2/", json={"id": 2, "class_name": "Col"})
    assert api.get_entity_type(2, workspace_id=9).name == "Col"


def test_ids_in_paths_must_be_integers(personal_api, platform):
    calls = [
        (lambda: personal_api._request_entity_type(workspace_id=1, entity_type_id="2/../../../apps"),
         "entity_type_id"),
        (lambda: personal_api._request_entity_type(workspace_id=False, entity_type_id=2), "workspace_id"),
        (lambda: personal_api._request_entity_types(workspace_id="1?x=", limit=1, offset=0), "workspace_id"),
        (lambda: personal_api._request_workspace(workspace_id="7/entities"), "workspace_id"),
        (lambda: personal_api._request_entity_type_id("1/..", "Beam"), "workspace_id"),
    ]
    for call, named in calls:
        with pytest.raises(TypeError, match=f"^Argument '{named}' has incorrect type"):
            call()
    assert platform.requests == []


# --- workspaces ---------------------------------------------------------------------------------

def test_workspace_read_builds_the_record(personal_api, platform):
    reply = workspace_json(7, app={"id": 2, "name": "Bridge app", "created": "x"},
                           app_version={"id": 5, "tag": "v1", "status": "published", "app_type": "editor",
                                        "sdk_version": "14.0", "python_version": "3.11", "created_at": "t"},
                           labels=[{"id": 1, "name": "urgent", "description": "d", "color": "#ff0000"}],
                           owner="someone")
    platform.route("GET", "/workspaces/7/", json=reply)
    workspace = personal_api.get_workspace(7)
    assert type(workspace) is Workspace and personal_api.get_workspace(7) is workspace
    assert (workspace._api, workspace.id, workspace.name, workspace.visibility, workspace.is_archived) == (
        personal_api, 7, "Bridges", "PRIVATE", False)
    assert type(workspace.app) is App and (workspace.app.id, workspace.app.name) == (2, "Bridge app")
    assert type(workspace.app_version) is AppVersion and workspace.app_version.tag == "v1"
    [label] = workspace.labels
    assert type(label) is Label and (label.id, label.name, label.color) == (1, "urgent", Color(255, 0, 0))
    assert [r.path for r in platform.requests] == ["/workspaces/7/"]


@pytest.mark.parametrize("status, error, message", [
    (403, ResourceNotFoundError, "Could not find workspace with id 7, or you do not have permission to access"),
    (404, ResourceNotFoundError, "Could not find workspace with id 7, or you do not have permission to access"),
    (400, InternalError, ""),
])
def test_workspace_status_mapping(personal_api, platform, status, error, message):
    platform.route("GET", "/workspaces/7/", status=status)
    with pytest.raises(error) as raised:
        personal_api._request_workspace(workspace_id=7)
    assert str(raised.value) == message


def test_workspace_readers_need_a_personal_token(api, platform):
    with pytest.raises(PermissionDeniedError) as single:
        api.get_workspace(7)
    assert str(single.value) == ("Cannot retrieve workspace(s) without a token. Please initialize the API class "
                                 "with a `token` argument.")
    with pytest.raises(PermissionDeniedError) as listing:
        api._request_workspaces(limit=1, offset=0, include_archived=False, app_name="Bridge app")
    assert str(listing.value) == ("Cannot retrieve workspace(s) without a token. Please initialize the API class "
                                  "with a token argument.")
    assert platform.requests == []


@pytest.mark.parametrize("app_name", [None, ""])
def test_workspaces_page_without_app(personal_api, platform, app_name):
    platform.route("GET", "/workspaces/", json={"count": 3, "results": [workspace_json(1), workspace_json(2)]})
    count, records = personal_api._request_workspaces(limit=100, offset=0, include_archived=True, app_name=app_name)
    assert count == 3 and [(type(w), w.id) for w in records] == [(Workspace, 1), (Workspace, 2)]
    [request] = platform.requests
    assert request.query == {"limit": ["100"], "offset": ["0"], "include_archived": ["True"]}


def test_workspaces_of_an_app(personal_api, platform):
    platform.route("GET", "/apps/", json={"count": 2, "results": [{"id": 4, "name": "Bridge app v2"},
                                                                  {"id": 5, "name": "Bridge app"}]})
    platform.route("GET", "/workspaces/", json={"count": 0, "results": []})
    assert personal_api._request_workspaces(limit=1, offset=0, include_archived=False, app_name="Bridge app") == (
        0, [])
    apps, workspaces = platform.requests
    assert (apps.path, apps.query) == ("/apps/", {"limit": ["100"], "offset": ["0"], "search": ["Bridge app"]})
    assert workspaces.query == {"limit": ["1"], "offset": ["0"], "include_archived": ["False"], "app": ["5"]}

    listing = personal_api.get_workspaces(app_name="Bridge app")
    assert type(listing) is WorkspaceList and listing._filters == {"app_name": "Bridge app",
                                                                   "include_archived": False}
    assert listing._resolve(limit=1, offset=0, **listing._filters) == (0, [])  # the same page: cached
    assert len(platform.requests) == 2


def test_workspaces_of_an_unknown_app(personal_api, platform):
    platform.route("GET", "/apps/", json={"count": 1, "results": [{"id": 4, "name": "Other"}]})
    with pytest.raises(ValueError, match="^App 'Bridge app' does not exist$"):
        personal_api._request_workspaces(limit=1, offset=0, include_archived=False, app_name="Bridge app")
    assert [r.path for r in platform.requests] == ["/apps/"]


@pytest.mark.parametrize("status, error", [(403, PermissionDeniedError), (404, InternalError)])
def test_workspaces_status_mapping(personal_api, platform, status, error):
    platform.route("GET", "/workspaces/", status=status)
    with pytest.raises(error) as raised:
        personal_api._request_workspaces(limit=1, offset=0, include_archived=False, app_name=None)
    assert str(raised.value) == ("You do not have permission to access this resource (with the specified "
                                 "parameters)." if status == 403 else "")


# --- apps ---------------------------------------------------------------------------------------

@pytest.mark.parametrize("search, query", [(None, {}), ("", {"search": [""]}), ("Br", {"search": ["Br"]})])
def test_apps_page(api, platform, search, query):
    platform.route("GET", "/apps/", json={"count": 1, "results": [{"id": 4, "name": "Bridge", "x": 1}]})
    count, [app] = api._request_apps(limit=10, offset=20, search=search)
    assert (count, type(app), app._api, app.id, app.name) == (1, App, api, 4, "Bridge")
    assert platform.requests[0].query == {"limit": ["10"], "offset": ["20"], **query}


def test_apps_refused(api, platform):
    platform.route("GET", "/apps/", status=403)
    with pytest.raises(InternalError):
        api._request_apps(limit=10, offset=0)
    with pytest.raises(ValueError, match="^App 'x' does not exist$"):
        platform.route("GET", "/apps/", json={"count": 0, "results": []})
        api._request_app_id("x")
