import atexit

from brivet import tollan as t

_server = None


def _client(token="brvt_personal-token"):
    """A client of a loopback platform that answers every request with 404."""
    global _server
    if _server is None:
        from platform_server import PlatformServer

        _server = PlatformServer()
        atexit.register(_server.close)
    return t._API(token, _server.url + "/")


def _entity(origin_id=1, operations=None):
    return t.Entity(_client(), 1, origin_id, operations or [("origin", False)])


def _record(cls, **fields):
    return cls(_client(), **{"id_": 1, **fields})


def _with_global(name, value, call):
    """call() while the module global `name` is bound to `value`."""
    saved = getattr(t, name)
    setattr(t, name, value)
    try:
        return call()
    finally:
        setattr(t, name, saved)


def _with_cache(value, call):
    """call() while the job context's cache is `value` (as the memoizer reads it when applied)."""
    from brivet.core import _Context

    saved = _Context.api_local_cache
    _Context.api_local_cache = value
    try:
        return call()
    finally:
        _Context.api_local_cache = saved


def _one_page(count=3):
    """A page function that gives one page of records, then none (whatever limit and offset it gets)."""
    pages = [[1, 2]]

    def page(limit, offset):
        return count, pages.pop() if pages else []
    return page


class _Reader:
    def read(self, value=None):
        return value


def _memoized_reads(value):
    wrapped = t._memoize(_Reader.read)
    return [wrapped(_Reader(), i) for i in range(12)], wrapped(_Reader(), value)


ROWS = [
    # The client's construction and its operations, one hostile value per argument.
    ("API(environment)", lambda v: t.API(environment=v, token="token").host),
    ("API(token)", lambda v: t.API(environment="host", token=v)._token_type),
    ("_API(token)", lambda v: t._API(v, "http://127.0.0.1:1/")._token_type),
    ("_API.get_entity(id_)", lambda v: repr(_client().get_entity(v, workspace_id=1))),
    ("_API.get_entity(workspace_id)", lambda v: _client().get_entity(1, workspace_id=v).name),
    ("_API.get_entity_file(entity_id)", lambda v: _client().get_entity_file(v, workspace_id=1)),
    ("_API.get_entity_parent(privileged)", lambda v: _client().get_entity_parent(1, privileged=v, workspace_id=1).id),
    ("_API.get_entity_children(entity_type_names)",
     lambda v: list(_client().get_entity_children(1, entity_type_names=v, workspace_id=1))),
    ("_API.get_root_entities(include_params)",
     lambda v: len(_client().get_root_entities(include_params=v, workspace_id=1))),
    ("_API.get_root_entities(entity_type_names)",
     lambda v: list(_client().get_root_entities(entity_type_names=v, workspace_id=1))),
    ("_API.delete_entity(entity_id)", lambda v: _client().delete_entity(v, workspace_id=1)),
    ("_API.set_entity_params(params)", lambda v: _client().set_entity_params(1, v, workspace_id=1)),
    ("_API.rename_entity(name)", lambda v: _client().rename_entity(1, v, workspace_id=1)),
    ("_API.create_child_entity(entity_type_name)", lambda v: _client().create_child_entity(1, v, "n", workspace_id=1)),
    ("_API.create_child_entity(params)",
     lambda v: _client().create_child_entity(1, "t", "n", params=v, workspace_id=1)),
    ("_API.create_child_entity(kwargs)",
     lambda v: _client().create_child_entity(1, "t", "n", workspace_id=1, filename=v)),
    ("_API.get_entities_by_type(entity_type_name)",
     lambda v: list(_client().get_entities_by_type(v, workspace_id=1))),
    ("_API.get_workspace(id_)", lambda v: _client().get_workspace(v)),
    ("_API.get_workspaces(app_name)", lambda v: list(_client().get_workspaces(app_name=v))),
    ("_API.get_entity_type(id_)", lambda v: _client().get_entity_type(v, workspace_id=1)),
    ("_API.entity_compute(params)",
     lambda v: _client().entity_compute(workspace_id=1, entity_id=1, method_name="m", params=v)),
    ("_API._request_entity(workspace_id)",
     lambda v: _client()._request_entity(workspace_id=v, entity_id=1, include_params=True, privileged=False)),
    ("_API._request_app_id(app_name)", lambda v: _client()._request_app_id(v)),
    ("_API._get_job(job_id)", lambda v: _client()._get_job(v)),
    ("_API._generate_temporary_file_urls(view_type)", lambda v: _client()._generate_temporary_file_urls("f", v)),
    # Module functions.
    ("_serialize_target(args)", lambda v: t._serialize_target(t._API._request_entity, v, {})),
    ("_serialize_target(kwargs)", lambda v: t._serialize_target(t._API._request_entity, (_client(),), v)),
    ("_memoize(fun)", lambda v: t._memoize(v)(_client())),
    ("_memoize()(args)", lambda v: t._memoize(len)(v)),
    ("_iter_paginated_response(f)", lambda v: list(t._iter_paginated_response(v))),
    ("_iter_paginated_response(kwargs)", lambda v: list(t._iter_paginated_response(lambda **k: (0, []), x=v))),
    ("_iter_paginated_response page reply", lambda v: list(t._iter_paginated_response(lambda **k: v))),
    ("_iter_paginated_response page records", lambda v: list(t._iter_paginated_response(lambda **k: (1, v)))),
    ("_iter_paginated_response page count", lambda v: list(t._iter_paginated_response(_one_page(v)))),
    ("_memoize cache", lambda v: _with_cache(v, lambda: _memoized_reads(1))),
    ("_memoize()(value)", _memoized_reads),
    ("rebound json", lambda v: _with_global("json", v, lambda: _memoized_reads(1))),
    ("rebound hashlib", lambda v: _with_global("hashlib", v, lambda: _memoized_reads(1))),
    ("rebound _DEFAULT_PAGINATION_LIMIT",
     lambda v: _with_global("_DEFAULT_PAGINATION_LIMIT", v,
                            lambda: list(t._iter_paginated_response(_one_page())))),
    # Records built from replies, their text forms and comparisons.
    ("User(first_name)", lambda v: _record(t.User, first_name=v, last_name="l", email="e", job_title="j").full_name),
    ("User._from_json(response_json)", lambda v: t.User._from_json(_client(), v)),
    ("User._from_json(reply value)", lambda v: t.User._from_json(_client(), {"id": v, "id_": v, v: v} if
                                                                 isinstance(v, str) else {"id": v})),
    ("Label(color)", lambda v: repr(_record(t.Label, name="n", description="d", color=v))),
    ("App == other", lambda v: _record(t.App, name="n") == v),
    ("AppVersion(tag)", lambda v: repr(t.AppVersion(_client(), v, v, "s", "t", "1", "3", "now"))),
    ("EntityType._from_json(response_json)", lambda v: repr(t.EntityType._from_json(_client(), v))),
    ("_ResolvedEntity.from_json(response_json)", lambda v: repr(t._ResolvedEntity.from_json(_client(), 1, v))),
    ("EntityRevision._from_json(response_json)", lambda v: repr(t.EntityRevision._from_json(_client(), 1, v))),
    ("Entity(origin_id)", lambda v: repr(_entity(v))),
    ("Entity(operations)", lambda v: (repr(t.Entity(_client(), 1, 1, v)), t.Entity(_client(), 1, 1, v).id)),
    ("Entity.create_child(params)", lambda v: _entity().create_child("t", "n", params=v)),
    ("Entity.rename(name)", lambda v: _entity().rename(v)),
    ("Entity.compute(params)", lambda v: _entity().compute("m", params=v)),
    ("Workspace(name)", lambda v: repr(t.Workspace(_client(), 1, v, "d", "p", "c", "u", False, None, None, []))),
    ("Workspace(labels)", lambda v: t.Workspace(_client(), 1, "n", "d", "p", "c", "u", False, None, None, v)),
    ("Workspace(app)", lambda v: t.Workspace(_client(), 1, "n", "d", "p", "c", "u", False, v, v, [])),
    ("Workspace._from_json(response_json)", lambda v: t.Workspace._from_json(_client(), v)),
    ("EntityList(relation)", lambda v: t.EntityList(_client(), 1, v, None, ["t"], True)),
    ("EntityList(entity_type_names)", lambda v: len(t.EntityList(_client(), 1, "types", None, v, True))),
    ("EntityList[index]", lambda v: t.EntityList(_client(), 1, "root", None, None, True)[v]),
    ("WorkspaceList._filters", lambda v: setattr(w := t.WorkspaceList(_client()), "_filters", v) or list(w)),
    ("Job(id_)", lambda v: repr(t.Job(_client(), 1, v))),
    ("Job.get_result(timeout)", lambda v: t.Job(_client(), 1, 1).get_result(timeout=v)),
    ("Job._parse_result(result)", lambda v: t.Job(_client(), 1, 1)._parse_result(v)),
    ("Job._parse_result registry",
     lambda v: _with_global("_get_view_result_types", lambda: v,
                            lambda: t.Job(_client(), 1, 1)._parse_result({"kind": 1}))),
    ("FileResource(source_id)", lambda v: t.FileResource(1, v, _client()).filename),
    ("_FileResource._from_json(response_json)", lambda v: t._FileResource._from_json(1, v)),
]
