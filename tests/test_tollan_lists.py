"""The lazy lists: length, indexing and iteration as page requests through the client's readers,
counted at the loopback platform."""
import pytest

from brivet.core import _Context
from brivet.errors import InternalError, PermissionDeniedError
from platform_server import Reply
from brivet.tollan import (Entity, EntityList, EntityRevision, EntityRevisionList, EntityType, EntityTypeList,
                           Workspace, WorkspaceList)
from tollan_support import (api, entity_json, offsets, page_handler, parametrization,  # noqa: F401
                            personal_api)


def revision_json(id_):
    return {"id": id_, "properties": {"n": id_}, "param_types": {}, "created_at": "2024-05-01T10:00:00.0Z"}


def workspace_json(id_):
    return {"id": id_, "name": f"W{id_}", "description": "", "visibility": "PRIVATE", "created_at": "",
            "updated_at": "", "is_archived": False, "app": None, "app_version": None, "labels": []}


# Each kind of list over three records: how it is made, where it asks, its item type and the query
# member that tells a counting request from an item request (with the value each one sends).
KINDS = {
    "entity types": (lambda api: EntityTypeList(api, 1), "/workspaces/1/entity_types/",
                     lambda i: {"id": i, "class_name": f"T{i}"}, EntityType, None),
    "workspaces": (lambda api: WorkspaceList(api, None, True), "/workspaces/", workspace_json, Workspace,
                   ("include_archived", "True", "True")),
    "revisions": (lambda api: EntityRevisionList(api, Entity(api, 1, 12, [("origin", False)])),
                  "/workspaces/1/entities/12/revisions/", revision_json, EntityRevision,
                  ("param_types", "false", "true")),
    "children": (lambda api: Entity(api, 1, 12, [("origin", False)]).children(include_params=True),
                 "/workspaces/1/entities/12/entities/", entity_json, Entity, ("properties", "false", "true")),
    "roots without params": (lambda api: EntityList(api, 1, "root", None, None, False),
                             "/workspaces/1/entities/", entity_json, Entity, ("properties", "false", "false")),
}


@pytest.fixture(params=KINDS)
def kind(request, personal_api, platform, parametrization):
    make, path, reply, item_type, flag = KINDS[request.param]
    platform.route("GET", path, handler=page_handler([reply(i) for i in (1, 2, 3)]))
    return make(personal_api), item_type, flag


def pages(platform):
    return [(int(r.query["limit"][0]), int(r.query["offset"][0])) for r in platform.requests]


def flags(platform, flag):
    return [r.query[flag[0]][0] for r in platform.requests] if flag else []


def test_length_and_indexing(kind, platform):
    records, item_type, flag = kind
    assert len(records) == 3 and pages(platform) == [(1, 0)]
    assert flags(platform, flag) == ([flag[1]] if flag else [])

    platform.requests.clear()
    _Context.api_local_cache.clear()
    last = records[-1]
    assert type(last) is item_type and last.id == 3
    assert pages(platform) == [(1, 0), (1, 2)]  # the count, then the item
    assert flags(platform, flag) == ([flag[1], flag[2]] if flag else [])
    assert records[0].id == 1


def test_indices_out_of_range(kind, platform):
    records, *_ = kind
    with pytest.raises(IndexError, match="^list index out of range$"):
        records[-4]
    assert pages(platform) == [(1, 0)]
    with pytest.raises(IndexError, match="^list index out of range$"):
        records[3]
    assert pages(platform) == [(1, 0), (1, 3)]
    for index, name in (("0", "str"), (slice(0, 1), "slice"), (1.0, "float")):
        with pytest.raises(TypeError, match=f"^list indices must be integers, not {name}$"):
            records[index]
    assert len(platform.requests) == 2


def test_iteration(kind, platform):
    records, item_type, flag = kind
    iterator = iter(records)
    assert platform.requests == []
    assert [r.id for r in iterator] == [1, 2, 3] and pages(platform) == [(100, 0)]
    assert flags(platform, flag) == ([flag[2]] if flag else [])

    _Context.api_local_cache.clear()
    assert [r.id for r in records] == [1, 2, 3] and len(records) == 3  # each use asks again
    assert pages(platform) == [(100, 0), (100, 0), (1, 0)]


def test_an_empty_listing(api, platform):
    platform.route("GET", "/workspaces/1/entity_types/", json={"count": 0, "results": []})
    types = EntityTypeList(api, 1)
    assert not types and pages(platform) == [(1, 0)]  # truth asks for the length
    _Context.api_local_cache.clear()
    with pytest.raises(IndexError):
        types[0]
    with pytest.raises(IndexError):
        types[-1]
    assert pages(platform) == [(1, 0), (1, 0)]  # the item at 0, then only the count for -1
    assert list(types) == []


def test_many_pages_hold_one_page_at_a_time(api, platform):
    platform.route("GET", "/workspaces/1/entities/", handler=page_handler([entity_json(i) for i in range(250)]))
    roots = api.get_root_entities(include_params=False)
    iterator = iter(roots)
    assert [next(iterator).id for _ in range(101)][-1] == 100
    assert offsets(platform.requests) == [0, 100]
    assert [e.id for e in iterator][-1] == 249 and offsets(platform.requests) == [0, 100, 200]


def test_revision_count_needs_no_parameter_types(api, platform, parametrization):
    # Asked without parameter types, the platform sends none: the count must not decode.
    def handler(request):
        revision = {"id": 5, "properties": {"n": 5}, "created_at": "2024-05-01T10:00:00.0Z"}
        if request.query["param_types"] == ["true"]:
            revision["param_types"] = {}
        return {"count": 2, "results": [revision]}
    platform.route("GET", "/workspaces/1/entities/12/revisions/", handler=handler)
    revisions = api.get_entity_revisions(12)
    assert len(revisions) == 2
    assert revisions[0].params == {"n": 5} and parametrization.calls == [("params", {}, {"n": 5}, 1, api)]


@pytest.mark.parametrize("relation, origin, names, message", [
    ("root", True, None, "origin is None if and only if relation == 'root' | 'types'"),
    ("types", True, ["Beam"], "origin is None if and only if relation == 'root' | 'types'"),
    ("children", False, None, "origin is None if and only if relation == 'root' | 'types'"),
    ("types", False, [], "entity_type_names must be set if relation == 'types'"),
    ("types", False, None, "entity_type_names must be set if relation == 'types'"),
])
def test_invalid_entity_lists(api, relation, origin, names, message):
    with pytest.raises(TypeError, match=f"^Invalid combination: {message}$".replace("|", r"\|")):
        EntityList(api, 1, relation, Entity(api, 1, 12, [("origin", False)]) if origin else None, names, True)


def test_unknown_relations_and_argument_types(api, platform):
    parents = EntityList(api, 1, "parent", Entity(api, 1, 12, [("origin", False)]), None, True)
    with pytest.raises(NotImplementedError):
        len(parents)
    with pytest.raises(TypeError, match="Argument 'relation' has incorrect type"):
        EntityList(api, 1, 5, None, None, True)
    with pytest.raises(TypeError, match="Argument 'app_name' has incorrect type"):
        WorkspaceList(api, 5)
    assert platform.requests == []


@pytest.mark.parametrize("relation", ["children", "siblings", "root"])
def test_an_empty_type_filter_lists_nothing_without_asking(api, platform, relation):
    origin = None if relation == "root" else Entity(api, 1, 12, [("origin", False)])
    entities = EntityList(api, 1, relation, origin, [], True)
    assert len(entities) == 0 and list(entities) == [] and platform.requests == []


def test_entities_of_the_first_type_only(api, platform):
    platform.route("GET", "/workspaces/1/entity_types/", json={"count": 2, "results": [
        {"id": 3, "class_name": "Column"}, {"id": 4, "class_name": "Beam"}]})
    platform.route("GET", "/workspaces/1/entity_types/4/entities/", handler=page_handler([entity_json(8)]))
    entities = EntityList(api, 1, "types", None, ["Beam", "Column"], True)
    assert [e.id for e in entities] == [8]
    assert [r.path for r in platform.requests] == ["/workspaces/1/entity_types/",
                                                   "/workspaces/1/entity_types/4/entities/"]
    with pytest.raises(ValueError, match="^Entity type 'Slab' does not exist$"):
        len(EntityList(api, 1, "types", None, ["Slab"], True))


def test_reader_failures_reach_the_caller_and_leave_the_list_usable(api, personal_api, platform):
    with pytest.raises(PermissionDeniedError, match="^Cannot retrieve workspace"):
        len(api.get_workspaces())
    with pytest.raises(ValueError, match="^Can only use `privileged=True`"):
        list(personal_api.get_root_entities(privileged=True))
    assert platform.requests == []

    platform.route("GET", "/workspaces/1/entities/", [Reply(status=400), Reply(json={"count": 4, "results": []})])
    roots = api.get_root_entities()
    with pytest.raises(InternalError):
        len(roots)
    assert len(roots) == 4
