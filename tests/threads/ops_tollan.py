import copy

from munch import unmunchify

import brivet.tollan as t

MODULES = [t]

TOKEN = "brvt_personal-token"
HOST = "http://127.0.0.1:1/"  # never asked: none of these operations sends a request

TYPES = {"site.start": {"type": "date"}, "support": {"type": "generic_entity"}, "drawings": {"type": "multi_file"}}
STORED = {"site": {"start": "2024-05-01", "label": "é"}, "support": 8, "drawings": [21, 22], "count": 3}
ENTITY = {"id": 12, "name": "Beam 12", "entity_type": 4, "entity_type_name": "Beam", "properties": STORED,
          "param_types": TYPES, "summary": {"total": {"value": 3, "label": "Total"}}}
WORKSPACE = {"id": 2, "name": "Bridge", "description": "d", "visibility": "private", "created_at": "c",
             "updated_at": "u", "is_archived": False, "app": {"id": 5, "name": "app"},
             "app_version": None, "labels": [{"id": 6, "name": "l", "description": "", "color": "#0a0b0c"}]}


def _client():
    return t._API(TOKEN, HOST)


def _records(client):
    user = t.User._from_json(client, {"id": 1, "first_name": "Ada", "last_name": "L", "email": "a@x",
                                      "job_title": "eng", "extra": 1})
    workspace = t.Workspace._from_json(client, copy.deepcopy(WORKSPACE))
    entity_type = t.EntityType._from_json(client, {"id": 4, "class_name": "Beam"})
    return (user.full_name, user == user, repr(workspace), repr(workspace.labels), repr(workspace.app),
            workspace == workspace, repr(entity_type), entity_type.name)


def _params(client):
    resolved = t._ResolvedEntity.from_json(client, 1, copy.deepcopy(ENTITY))
    params = resolved.last_saved_params
    entity = t.Entity._from_resolved(resolved, workspace_id=1)
    return (repr(resolved), repr(entity), entity.name, params.site.start.isoformat(), params.site.label,
            params.support.id, [(f._workspace_id, f._source_id) for f in params.drawings], params.count,
            unmunchify(resolved.last_saved_summary))


def _navigation(client):
    entity = client.get_entity(7, workspace_id=1)
    chain = entity.parent(privileged=True).parent()
    children = entity.children(entity_type_names=["Beam"])
    return (repr(entity), entity.id, repr(chain), chain._operations, children._relation, children._entity_type_names,
            client._token_type, t._API._privileged_query_params(True),
            client._entity_query_params(include_params=True, privileged=False, entity_type_names=["Beam", "Kolom"],
                                        limit=10, offset=20))


def _cache_keys(client):
    return [t._serialize_target(t._API._request_entity, (client, 1, 5), {"include_params": flag, "names": ["a", "é"]})
            for flag in (True, False)]


class _Reader:
    """What a memoized reader is called on: an object with attributes."""

    def __init__(self, name):
        self.name = name


def _memoized():
    def _thread_ops_reader(reader, value, include_params=True):
        # The same reply whatever include_params: the cache (shared by every
        # thread, ten entries) may answer either form with the other's.
        return {"reader": reader.name, "value": value}

    return t._memoize(_thread_ops_reader), _Reader("ops")


def _memoize(state):
    wrapped, reader = state
    return [wrapped(reader, value, include_params=flag) for value in range(12) for flag in (True, False)]


def _pages(_):
    records = list(range(23))

    def page(limit, offset, scale):
        return len(records), [r * scale for r in records[offset:offset + limit]]

    return list(t._iter_paginated_response(page, scale=2))


OPERATIONS = [
    ("records", _client, _records),
    ("param deserialisation", _client, _params),
    ("entity navigation and queries", _client, _navigation),
    ("cache keys", _client, _cache_keys),
    ("memoize on a local function", _memoized, _memoize),
    ("pager", lambda: None, _pages),
]
