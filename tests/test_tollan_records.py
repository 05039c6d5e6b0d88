"""The records built from the platform's replies: comparison and text forms of the plain records,
resolved entities and revisions, the lazy Entity handle and the Workspace record, against the
loopback platform."""
import pytest

from brivet.core import Color, _Context
from brivet.errors import EntityNotFoundError, ResourceNotFoundError
from brivet.tollan import (App, AppVersion, Entity, EntityList, EntityRevision, EntityRevisionList,
                           EntityType, EntityTypeList, Label, User, Workspace, _ResolvedEntity)
from tollan_support import api, entity_json, parametrization, personal_api  # noqa: F401

VERSION = {"tag": "v1", "status": "published", "app_type": "editor", "sdk_version": "14.9.0",
           "python_version": "3.11", "created_at": "2024-01-01"}


def record(cls, api, **fields):
    return cls._from_json(api, {"id": 3, **fields})


# --- plain records ------------------------------------------------------------------------------

@pytest.mark.parametrize("cls, fields, text", [
    (EntityType, {"class_name": "Beam"}, "EntityType(id=3, name=Beam)"),
    (EntityType, {"class_name": None}, "EntityType(id=3, name=None)"),
    (App, {"name": "Bridges"}, "App(id=3, name=Bridges)"),
    (AppVersion, VERSION, "AppVersion(id=3, tag=v1, status=published, app_type=editor)"),
    (Label, {"name": "Urgent", "description": "", "color": "#ff0000"}, "Label(id=3, name=Urgent, color={})"),
])
def test_record_text_forms(api, cls, fields, text):
    made = record(cls, api, **fields)
    assert repr(made) == text.format(Color.from_hex("ff0000"))

    class Derived(cls):
        pass
    assert repr(record(Derived, api, **fields)) == repr(made)  # the base's name, not the subclass's


@pytest.mark.parametrize("cls, fields, changed", [
    (EntityType, {"class_name": "Beam"}, {"class_name": "Column"}),
    (App, {"name": "Bridges"}, {"name": "Tunnels"}),
    (AppVersion, VERSION, {"tag": "v2"}),
    (Label, {"name": "Urgent", "description": "", "color": "ff0000"}, {"description": "now"}),
])
def test_record_equality(api, personal_api, cls, fields, changed):
    first = record(cls, api, **fields)
    assert first == record(cls, personal_api, **fields)  # the client takes no part
    assert first != record(cls, api, **{**fields, **changed})
    assert first.__eq__(object()) is NotImplemented
    assert (first == 3, first != 3) == (False, True)

    class Derived(cls):
        pass
    assert record(Derived, api, **fields) == first and first == record(Derived, api, **fields)
    with pytest.raises(TypeError, match="unhashable"):
        hash(first)


def test_records_of_unrelated_classes_are_unequal(api):
    app, version = record(App, api, name="v1"), record(AppVersion, api, **VERSION)
    assert not app == version and app != version


def test_label_colour_without_hashes(api):
    colours = [record(Label, api, name="x", description="", color=text).color
               for text in ("#00ff7f", "00ff7f", "##00ff7f")]
    assert colours[0] == colours[1] == colours[2] == Color.from_hex("00ff7f")


def test_user(api, personal_api):
    fields = {"first_name": "Ada", "last_name": "", "email": "ada@x", "job_title": "Eng"}
    user = record(User, api, **fields)
    assert user.full_name == "Ada "
    assert record(User, api, **{**fields, "last_name": None}).full_name == "Ada None"
    assert user == record(User, personal_api, **fields) and user != record(User, api, **{**fields, "email": "b"})
    assert user.__eq__(3) is NotImplemented
    assert repr(user).startswith("<brivet.tollan.User object at ")
    with pytest.raises(TypeError, match="unhashable"):
        hash(user)


# --- resolved entities and revisions ------------------------------------------------------------

def test_resolved_entity_without_params_or_summary(api):
    resolved = _ResolvedEntity(api, "Beam 1", 12, EntityType(api, 3, "Beam"))
    assert repr(resolved) == "Entity(id=12)"
    with pytest.raises(AttributeError, match="^`params` are not present because the entity type has no "
                                             "parametrization, or `include_params` is not set to `True`$"):
        resolved.last_saved_params
    with pytest.raises(AttributeError, match="^`last_saved_summary` is not present$"):
        resolved.last_saved_summary
    assert not hasattr(resolved, "last_saved_params") and getattr(resolved, "last_saved_summary", 5) == 5

    summary = {"w": {"value": 1}}
    held = _ResolvedEntity(api, "Beam 1", 12, None, {"a": 1}, summary)
    assert held.last_saved_params == {"a": 1} and held.last_saved_summary is summary


@pytest.mark.parametrize("created_at, text", [
    ("2024-05-01T10:00:00.25Z", "2024-05-01 10:00:00.250000"),
    ("2024-05-01T10:00:00.0Z", "2024-05-01 10:00:00"),
])
def test_revision_text_form(api, parametrization, created_at, text):
    revision = EntityRevision._from_json(api, 1, {"id": 4, "properties": {}, "param_types": {},
                                                  "created_at": created_at})
    assert repr(revision) == f"EntityRevision(created_date={text})"


def test_revision_dates_need_a_fraction(api, parametrization):
    with pytest.raises(ValueError):
        EntityRevision._from_json(api, 1, {"id": 4, "properties": {}, "created_at": "2024-05-01T10:00:00Z"})


# --- the entity handle --------------------------------------------------------------------------

def parent_route(platform, child, parent, **extra):
    platform.route("GET", f"/workspaces/1/entities/{child}/parent/", json=entity_json(parent, **extra))


def requested(platform):
    return [(r.path, r.query["properties"][0], r.query["privileged"][0]) for r in platform.requests]


def test_a_handle_asks_nothing_until_read(api, platform):
    entity = Entity(api, 1, 12, [("origin", False)])
    assert (entity.id, repr(entity)) == (12, "Entity(id=12)")
    parent = entity.parent()
    assert repr(parent) == "Entity()" and len(parent._operations) == 2 and len(entity._operations) == 1
    assert platform.requests == []

    parent_route(platform, 12, 7, name="Bridge")
    assert parent.name == "Bridge" and repr(parent) == "Entity(id=7, name=Bridge)"
    assert requested(platform) == [("/workspaces/1/entities/12/parent/", "false", "false")]

    class Handle(Entity):
        pass
    assert repr(Handle(api, 1, 12, [("origin", False)])) == "Handle(id=12)"


@pytest.mark.parametrize("origin", ["12", True, 12.0])
def test_origin_must_be_an_integer(api, origin):
    with pytest.raises(TypeError, match=rf"^Incorrect entity id '{origin}' \(must be integer\)$"):
        Entity(api, 1, origin, [("origin", False)])


def test_only_the_last_step_asks_for_params(api, platform, parametrization):
    parent_route(platform, 12, 7)
    parent_route(platform, 7, 3, properties={"a": 1}, param_types={})
    assert Entity(api, 1, 12, [("origin", False)]).parent().parent().last_saved_params == {"a": 1}
    assert requested(platform) == [("/workspaces/1/entities/12/parent/", "false", "false"),
                                   ("/workspaces/1/entities/7/parent/", "true", "false")]


def test_reads_share_one_resolution_until_params_are_wanted(api, platform, parametrization):
    platform.route("GET", "/workspaces/1/entities/12/", handler=lambda request: entity_json(
        12, summary={}, **({"properties": {"a": 1}, "param_types": {}}
                           if request.query["properties"] == ["true"] else {})))
    entity = Entity(api, 1, 12, [("origin", False)])
    assert (entity.name, entity.entity_type.name, entity.last_saved_summary) == ("Entity 12", "Beam", {})
    assert len(platform.requests) == 1
    assert entity.last_saved_params == {"a": 1}
    assert entity.name == "Entity 12" and entity.last_saved_params == {"a": 1}
    assert requested(platform) == [("/workspaces/1/entities/12/", "false", "false"),
                                   ("/workspaces/1/entities/12/", "true", "false")]


def test_an_entity_without_params_resolves_again_for_them(api, platform):
    platform.route("GET", "/workspaces/1/entities/12/", json=entity_json(12))
    entity = Entity(api, 1, 12, [("origin", False)])
    for _ in range(2):
        with pytest.raises(AttributeError, match="`params` are not present"):
            entity.last_saved_params
        _Context.api_local_cache.clear()
    assert len(platform.requests) == 2


def test_privileged_flags_of_the_chain(api, platform):
    assert api.get_entity(5, privileged=True).revisions()._privileged is True
    assert api.get_entity(5, privileged=True).parent().revisions()._privileged is False

    parent_route(platform, 12, 7)
    Entity(api, 1, 12, [("origin", True), ("parent", False)]).name
    assert requested(platform) == [("/workspaces/1/entities/12/parent/", "false", "false")]


def test_chain_failures(api, platform):
    with pytest.raises(NotImplementedError):
        Entity(api, 1, 12, [("origin", False), ("sibling", False)]).name
    platform.route("GET", "/workspaces/1/entities/12/parent/", status=204)
    orphan = Entity(api, 1, 12, [("origin", False)]).parent()
    with pytest.raises(EntityNotFoundError, match="^Entity 12 has no parent$"):
        orphan.name
    assert orphan._resolved is None


def test_relations_build_lists_without_asking(api, platform):
    entity = Entity(api, 1, 12, [("origin", False), ("parent", True)])
    children = entity.children(include_params=False, entity_type_names=["Beam"], privileged=True)
    siblings = entity.siblings()
    revisions = entity.revisions()
    assert type(children) is EntityList and type(siblings) is EntityList and type(revisions) is EntityRevisionList
    assert (children._relation, children._origin, children._include_params, children._entity_type_names,
            children._privileged) == ("children", entity, False, ["Beam"], True)
    assert (siblings._relation, siblings._include_params, siblings._entity_type_names, siblings._privileged) == (
        "siblings", True, None, False)
    assert (revisions._entity, revisions._privileged) == (entity, True)
    assert platform.requests == []


def test_writes_return_new_handles_and_leave_the_old_one(api, platform, parametrization):
    platform.route("GET", "/workspaces/1/entities/12/", json=entity_json(12, "Old"))
    platform.route("POST", "/workspaces/1/entities/12/rename/", json=entity_json(12, "New"))
    entity = api.get_entity(12)
    assert entity.name == "Old"
    renamed = entity.rename("New")
    assert renamed is not entity and renamed.name == "New" and entity.name == "Old"
    assert [r.path for r in platform.requests] == ["/workspaces/1/entities/12/",
                                                   "/workspaces/1/entities/12/rename/"]
    with pytest.raises(TypeError, match="Argument 'name' has incorrect type"):
        entity.rename(5)


WRITES = [
    ("rename", ("New",), {}, "POST", "/workspaces/9/entities/12/rename/"),
    ("set_params", ({"a": 1},), {}, "PATCH", "/workspaces/9/entities/12/"),
    ("delete", (), {}, "DELETE", "/workspaces/9/entities/12/"),
    ("create_child", ("Beam", "B1"), {}, "POST", "/workspaces/9/entities/12/entities/"),
    ("create_child", ("Beam", "B1"), {"workspace_id": 7}, "POST", "/workspaces/7/entities/12/entities/"),
    ("get_file", (), {}, "GET", "/workspaces/9/entities/12/download/"),
]


@pytest.mark.parametrize("method, args, kwargs, verb, path", WRITES)
def test_a_handle_writes_in_its_own_workspace(api, platform, parametrization, method, args, kwargs, verb, path):
    workspace = kwargs.get("workspace_id", 9)
    platform.route("GET", f"/workspaces/{workspace}/entity_types/", json={"count": 1, "results": [
        {"id": 4, "class_name": "Beam"}]})
    platform.route(verb, path, json={**entity_json(20), "temporary_download_url": platform.url + "/f"},
                   status=204 if verb == "DELETE" else 200)
    entity = Entity(api, 9, 12, [("origin", False)])  # the job runs in workspace 1
    result = getattr(entity, method)(*args, **kwargs)
    assert (platform.requests[-1].method, platform.requests[-1].path) == (verb, path)
    assert all(r.path.startswith(f"/workspaces/{workspace}/") for r in platform.requests)
    if isinstance(result, Entity):
        assert result._workspace_id == workspace and result.id == 20


def test_a_longer_chain_resolves_its_id_before_writing(api, platform, parametrization):
    parent_route(platform, 12, 7)
    platform.route("DELETE", "/workspaces/1/entities/7/", status=204)
    assert Entity(api, 1, 12, [("origin", False), ("parent", False)]).delete() is None
    assert [(r.method, r.path) for r in platform.requests] == [("GET", "/workspaces/1/entities/12/parent/"),
                                                               ("DELETE", "/workspaces/1/entities/7/")]


def test_compute_runs_in_the_handles_workspace(api, platform, parametrization):
    platform.route("POST", "/workspaces/9/entities/12/jobs/", status=201, json={"uid": 7})
    platform.route("GET", "/jobs/7/", json={"status": "success", "result": {"x": 1}})
    assert Entity(api, 9, 12, [("origin", False)]).compute("run", params={}) == {"x": 1}
    with pytest.raises(TypeError, match="Argument 'method_name' has incorrect type"):
        Entity(api, 9, 12, [("origin", False)]).compute(5, params={})


# --- workspaces ---------------------------------------------------------------------------------

def workspace(api, id_=3, name="Bridges", **extra):
    reply = {"id": id_, "name": name, "description": "d", "visibility": "PRIVATE", "created_at": "c",
             "updated_at": "u", "is_archived": False, "app": None, "app_version": None, "labels": None,
             "extra": 1, **extra}
    return Workspace._from_json(api, reply)


def test_workspace_text_and_equality(api, personal_api):
    assert repr(workspace(api)) == "Workspace(id=3, name=Bridges)"
    assert repr(workspace(api, is_archived=True)) == "Workspace(id=3, name=Bridges) [Archived]"
    assert workspace(api) == workspace(personal_api, description="other")
    assert workspace(api) != workspace(api, name="Tunnels") and workspace(api) != workspace(api, id_=4)
    assert workspace(api) != 3 and workspace(api).__eq__(3) is NotImplemented
    with pytest.raises(TypeError, match="unhashable"):
        hash(workspace(api))


def test_workspace_accessors_address_their_own_workspace(api, platform):
    platform.route("GET", "/workspaces/3/entity_types/4/", json={"id": 4, "class_name": "Beam"})
    platform.route("GET", "/workspaces/3/entities/", json={"count": 2, "results": []})
    platform.route("GET", "/workspaces/3/entity_types/", json={"count": 5, "results": []})
    record = workspace(api)
    entity = record.get_entity(12, True)
    assert (entity._workspace_id, entity._operations) == (3, [("origin", True)])
    assert type(record.get_entity_types()) is EntityTypeList and platform.requests == []
    assert record.get_entity_type(4).name == "Beam"
    assert len(record.get_root_entities(include_params=False, entity_type_names=["Beam"])) == 2
    assert len(record.get_entity_types()) == 5
    assert [r.path for r in platform.requests] == ["/workspaces/3/entity_types/4/", "/workspaces/3/entities/",
                                                   "/workspaces/3/entity_types/"]
    assert platform.requests[1].query["entity_type"] == ["Beam"]


def test_an_archived_workspace_refuses_its_resources(api, platform, parametrization):
    record = workspace(api, is_archived=True)
    for read in (lambda: record.get_entity(1), record.get_entity_types, record.get_root_entities,
                 lambda: record.get_entity_type(4)):
        with pytest.raises(ResourceNotFoundError, match="^Workspace is archived. Cannot access resources within an "
                                                        "archived workspace.$"):
            read()
    assert platform.requests == []

    platform.route("POST", "/workspaces/3/entities/1/jobs/", status=201, json={"uid": 7})
    platform.route("GET", "/jobs/7/", json={"status": "success", "result": {}})
    assert record.entity_compute(entity_id=1, method_name="run", params={}) == {}
    record.is_archived = False  # read at every call
    assert record.get_entity(1)._workspace_id == 3


def test_a_reply_key_whose_comparison_fails(api):
    class Key(str):
        __hash__ = str.__hash__

        def __eq__(self, other):
            raise ArithmeticError("no comparison")

    with pytest.raises(ArithmeticError, match="no comparison"):
        User._from_json(api, {"id": 3, Key("id_"): 4})
