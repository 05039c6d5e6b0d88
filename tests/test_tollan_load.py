"""The load of brivet.tollan: what its initialisation binds, in which order, with which
signatures, decorators and documentation."""
import datetime
import inspect
import json
import logging
import os
import sys
import typing

import munch
import pytest

import brivet.core as core
import brivet.errors as errors
import brivet.tollan as tollan
from brivet.tollan import API, Entity, EntityList, FileResource, Job, Workspace, _API
from tollan_support import api  # noqa: F401  (fixture)
from fresh_interpreter import run_python
from typing_text import as_written_here

NAMESPACE = [
    "datetime", "hashlib", "json", "logging", "os", "time", "warnings",
    "Optional", "Callable", "Any", "Tuple", "cast", "List", "BinaryIO", "Iterator", "Union", "Sequence",
    "_Context", "File", "_MultipartEncoder", "_get_requests_headers", "_get_requests_user_agent_header",
    "_url_slash", "Color", "_get_view_result_types", "_get_button_result_types",
    "_get_wait_times_for_stepwise_polling",
    "EntityNotFoundError", "InternalError", "EntityCreateError", "EntityDeleteError", "EntityReviseError",
    "ResourceNotFoundError", "PermissionDeniedError", "ComputeError",
    "Munch", "logger", "_DEFAULT_PAGINATION_LIMIT", "_REQUEST_TIMEOUT", "_PRIVILEGED_PARAM_DESCRIPTION",
    "_serialize_target", "_memoize", "_iter_paginated_response",
    "FileResource", "_FileResource", "User", "Label", "App", "AppVersion", "EntityType", "_ResolvedEntity",
    "EntityRevision", "Entity", "Workspace", "EntityList", "EntityRevisionList", "EntityTypeList",
    "WorkspaceList", "Job", "_API", "API",
]

CLIENT_MEMBERS = [
    "__init__", "_token_type", "__del__", "get_current_user", "_get_current_user", "get_workspaces",
    "get_workspace", "get_entity", "get_entity_type", "get_entity_types", "get_root_entities",
    "get_entity_parent", "get_entity_children", "get_entity_siblings", "get_entity_file", "entity_compute",
    "create_child_entity", "get_entity_revisions", "delete_entity", "set_entity_params", "rename_entity",
    "get_entities_by_type", "generate_upload_url", "_entity_query_params", "_privileged_query_params",
    "_request_apps", "_request_workspace", "_request_workspaces", "_request_app_id", "_request_entity",
    "_request_entity_type", "_request_parent_entity", "_request_children_entities",
    "_request_sibling_entities", "_request_root_entities", "_request_entity_revisions",
    "_request_entity_types", "_request_entity_type_id", "_request_entities_by_type",
    "_generate_temporary_file_urls", "_upload_temporary_file", "_get_file_resource",
    "_get_file_by_source_id", "_create_entity_job", "_get_job",
]

CACHED = {"_get_current_user", "_request_apps", "_request_workspace", "_request_workspaces", "_request_entity",
          "_request_entity_type", "_request_parent_entity", "_request_children_entities",
          "_request_sibling_entities", "_request_root_entities", "_request_entity_revisions",
          "_request_entity_types", "_request_entities_by_type", "_get_file_resource"}

DESCRIPTION = (
    "\n:param privileged: bypass the user access restrictions managed by the admin of an application.\n\n"
    "    .. warning:: If not used properly, (confidential) information which SHOULD NOT be accessible by a user may\n"
    "      leak (for instance by including data in a view). Please consider the following when using this flag:\n\n"
    "      - Make sure the app's admin is aware that the code circumvents certain permissions at specific places.\n"
    "      - Make sure to test the implementation thoroughly, to ensure no confidential data is leaked.\n\n"
    "    API calls can only bypass the restrictions if the key `uses_privileged_api` is set to true in "
    "brivet.config.toml. \n"
    "    This is to provide an additional layer of security / awareness. Restrictions can only be bypassed when "
    "using\n"
    "    the API module within a BRIVET app and within the context of the current workspace.\n")


def test_namespace_in_load_order():
    names = [name for name in vars(tollan) if not (name.startswith("__") and name.endswith("__"))]
    assert names == NAMESPACE
    assert not hasattr(tollan, "__all__")
    for name in ("datetime", "hashlib", "json", "logging", "os", "time", "warnings"):
        assert getattr(tollan, name) is sys.modules[name]
    for name in NAMESPACE[7:17]:
        assert getattr(tollan, name) is getattr(typing, name)
    for name in NAMESPACE[17:27]:
        assert getattr(tollan, name) is getattr(core, name)
    for name in NAMESPACE[27:35]:
        assert getattr(tollan, name) is getattr(errors, name)
    assert tollan.Munch is munch.Munch


def test_module_constants():
    assert tollan.logger is logging.getLogger("brivet.tollan")
    assert tollan._DEFAULT_PAGINATION_LIMIT == 100 and type(tollan._DEFAULT_PAGINATION_LIMIT) is int
    assert tollan._REQUEST_TIMEOUT == 10 and type(tollan._REQUEST_TIMEOUT) is int
    assert tollan._PRIVILEGED_PARAM_DESCRIPTION == DESCRIPTION
    assert len(DESCRIPTION) == 845


def test_classes_are_plain_and_declared_in_their_module():
    for name in NAMESPACE[43:]:
        cls = getattr(tollan, name)
        assert type(cls) is type and (cls.__module__, cls.__qualname__) == ("brivet.tollan", name)
        assert cls.__bases__ == ((_API,) if name == "API" else (object,))
    assert API.__mro__ == (API, _API, object)
    assert [name for name in vars(API) if not name.startswith("__") or name == "__init__"] == ["__init__"]


def test_client_members_in_definition_order_with_their_decorators():
    members = [name for name in vars(_API) if name not in ("__module__", "__qualname__", "__doc__", "__dict__",
                                                            "__weakref__")]
    assert members == CLIENT_MEMBERS
    assert _API.__doc__ is None
    for name in CLIENT_MEMBERS:
        member = vars(_API)[name]
        if name in CACHED:
            assert member.__name__ == "wrapped_fun" and member.__doc__ is None, name
        elif name == "_token_type":
            assert isinstance(member, property) and member.fset is None
        elif name == "_privileged_query_params":
            assert isinstance(member, staticmethod)
        else:
            assert member.__name__ == name, name
    assert _API._privileged_query_params(True) == {"privileged": "true"}


def test_the_cached_readers_take_keywords_only(api):
    with pytest.raises(TypeError, match="positional"):
        api._request_entity(1, 5, False, False)


SIGNATURES = [
    (_API.__init__, "(self, token: str, host: str)"),
    (API.__init__, "(self, environment: Optional[str] = None, token: Optional[str] = None) -> None"),
    (_API.get_entity, "(self, id_: int, *, privileged: bool = False, workspace_id: int = None) "
                      "-> brivet.tollan.Entity"),
    (_API.get_root_entities, "(self, *, include_params: bool = True, entity_type_names: List[str] = None, "
                             "privileged: bool = False, workspace_id: int = None) -> brivet.tollan.EntityList"),
    (_API.create_child_entity, "(self, parent_entity_id: int, entity_type_name: str, name: str, *, "
                               "params: Union[dict, munch.Munch] = None, privileged: bool = False, "
                               "workspace_id: int = None, **kwargs: Any) -> brivet.tollan.Entity"),
    (_API.entity_compute, "(self, *, workspace_id: int, entity_id: int, method_name: str, "
                          "params: Union[dict, munch.Munch], timeout: int = None) -> dict"),
    (_API._entity_query_params, "(self, *, include_params: bool, privileged: bool, "
                                "entity_type_names: List[str] = None, limit: int = None, offset: int = None) "
                                "-> dict"),
    (_API._request_app_id, "(self, app_name: str) -> int"),
    (_API._request_entity_type_id, "(self, workspace_id: int, entity_type_name: str) -> int"),
    (_API._generate_temporary_file_urls, "(self, file_name: str = '', view_type: str = None) "
                                         "-> Tuple[str, dict, str]"),
    (_API._upload_temporary_file, "(self, file: <class 'BinaryIO'>, file_name: str = '', view_type: str = None) -> str"),
    (_API._create_entity_job, "(self, workspace_id: int, entity_id: int, method_name: str, "
                              "params: Union[dict, munch.Munch], timeout: int = None) -> brivet.tollan.Job"),
    (_API._get_job, "(self, job_id: int) -> dict"),
    (tollan._serialize_target, "(fun: Callable, args: tuple, kwargs: dict) -> str"),
    (tollan._memoize, "(fun: Callable) -> Callable"),
    (tollan._iter_paginated_response, "(f: Callable[..., Tuple[int, Sequence[Any]]], **kwargs: Any) "
                                      "-> Iterator[Any]"),
    (vars(_API)["_request_entity"], "(*args, **kwargs)"),
    (tollan.User.__init__, "(self, api: '_API', *, id_: int, first_name: str, last_name: str, email: str, "
                           "job_title: str, **_kwargs: Any) -> None"),
    (tollan._FileResource.__init__, "(self, *, source_id: int, scope: str, entity_id: Optional[int], "
                                    "filename: str)"),
    (tollan._ResolvedEntity.__init__, "(self, api: '_API', name: str, id_: int, "
                                      "entity_type: brivet.tollan.EntityType, params: munch.Munch = None, "
                                      "summary: munch.Munch = None)"),
    (tollan.EntityRevision.__init__, "(self, api: '_API', id_: int, params: munch.Munch, "
                                     "created_date: datetime.datetime)"),
    (Entity.__init__, "(self, api: '_API', workspace_id: int, origin_id: int, operations: List[Tuple[str, bool]], "
                      "resolved: brivet.tollan._ResolvedEntity = None)"),
    (Entity.children, "(self, *, include_params: bool = True, entity_type_names: List[str] = None, "
                      "privileged: bool = False) -> 'EntityList'"),
    (Entity.compute, "(self, method_name: str, *, params: Union[dict, munch.Munch], timeout: int = None) -> dict"),
    (Workspace.get_entity, "(self, id_: int, privileged: bool = False) -> brivet.tollan.Entity"),
    (Workspace.get_root_entities, "(self, *, include_params: bool = True, entity_type_names: List[str] = None, "
                                  "privileged: bool = False) -> 'EntityList'"),
    (EntityList.__init__, "(self, api: '_API', workspace_id: int, relation: str, "
                          "origin: Optional[brivet.tollan.Entity], entity_type_names: Optional[List[str]], "
                          "include_params: bool, *, privileged: bool = False)"),
    (tollan.WorkspaceList.__init__, "(self, api: '_API', app_name: str = None, include_archived: bool = False)"),
    (tollan.EntityRevisionList._resolve, "(self, *, limit: int, offset: int, **kwargs: Any) "
                                         "-> Tuple[int, List[brivet.tollan.EntityRevision]]"),
    (Job.get_result, "(self, *, timeout: int = 15) -> dict"),
]


@pytest.mark.parametrize("function, expected", SIGNATURES, ids=[f.__qualname__ for f, _ in SIGNATURES])
def test_signatures(function, expected):
    assert str(inspect.signature(function)) == as_written_here(expected)


def test_annotations_name_earlier_classes_directly_and_later_ones_by_text():
    assert Entity._from_resolved.__annotations__ == {"resolved": tollan._ResolvedEntity, "workspace_id": int,
                                                     "return": "Entity"}
    assert tollan.EntityType._from_json.__annotations__["return"] == "EntityType"
    assert Workspace.get_entity_types.__annotations__["return"] == "EntityTypeList"
    assert Entity.revisions.__annotations__["return"] == "EntityRevisionList"
    assert FileResource.file.fget.__annotations__["return"] is core.File
    assert _API._request_root_entities is not None
    assert _API.get_entity_revisions.__annotations__["return"] is tollan.EntityRevisionList
    assert _API._get_file_resource.__annotations__ == {}  # the wrapper keeps nothing of the reader


LEAD_GET_ENTITY = " Get the entity with given id.\n\n:param id_: entity_id\n"
P_WS = ":param workspace_id: (optional) Provide id if you want to access resource from outside the context of the app\n"


def test_docstrings_composed_with_the_privileged_description():
    assert Entity.parent.__doc__ == " Get the parent of the entity.\n" + DESCRIPTION + "\n"
    assert _API.get_entity.__doc__ == Workspace.get_entity.__doc__ == LEAD_GET_ENTITY + DESCRIPTION + "\n"
    assert _API.get_entity_file.__doc__ == (
        " Get the file of the entity with given id.\n\n:param entity_id: id of the entity to get the file from.\n"
        + P_WS + DESCRIPTION + "\n\n:return: File object (SourceType.URL)\n"
        ":raises ValueError: if file does not have a file associated with it.\n")
    assert _API.get_root_entities.__doc__ == (
        " Get the root entities.\n    \n"
        ":param include_params: True to include the parameters of the root entities.\n"
        ":param entity_type_names: Only filters the entities of the defined type(s) (default = None, returns all).\n"
        + P_WS + DESCRIPTION + "\n")
    assert _API.rename_entity.__doc__ == (
        " Rename the entity with given id (creates a revision).\n\n"
        ".. warning:: Be aware that changes made using this method might not be reflected in subsequent API calls "
        "(e.g. \n    Entity.name) within the same job because of memoization.\n"
        "\n:param entity_id: id of the entity to rename.\n:param name: name of the newly created entity revision.\n"
        + DESCRIPTION + "\n")
    assert Entity.create_child.__doc__.startswith(
        " Create a child entity with given name and type.\n\n"
        ".. warning:: It is currently not possible to create a file-type entity\n"
        ".. warning:: Be aware that changes made using this method might not be reflected in subsequent API calls "
        "(e.g. \n    API.get_entity_children) within the same job because of internal caching.\n\n")
    assert _API.generate_upload_url.__doc__.startswith(
        " Generate a URL to enable the uploading of a file along with the creation of \na child entity.\n\n")

    composed = [(cls.__name__, name) for cls in (Entity, Workspace, _API) for name, member in vars(cls).items()
                if DESCRIPTION in (getattr(member, "__doc__", None) or "")]
    assert len(composed) == 22
    assert sum(1 for cls, _ in composed if cls == "Entity") == 7
    assert sum(1 for cls, _ in composed if cls == "Workspace") == 2


def test_plain_docstrings_assigned_at_load():
    assert Workspace.get_entity_types.__doc__ == " Get the entity types in the workspace. "
    assert Workspace.get_entity_type.__doc__ == " Get the entity type with given id in the workspace. "
    assert _API.get_current_user.__doc__ == " Get the current user in the environment."
    assert "::version(v14.12.0)" in _API.entity_compute.__doc__
    api_init = API.__init__.__doc__
    documented = [line.split("::")[1].strip() for line in api_init.splitlines() if "automethod" in line]
    assert documented == ["get_workspace", "get_workspaces", "get_entity_type", "get_entity_types", "get_entity",
                          "get_entities_by_type", "get_root_entities", "get_entity_parent", "get_entity_children",
                          "get_entity_siblings", "get_entity_revisions", "get_entity_file", "get_current_user",
                          "create_child_entity", "delete_entity", "rename_entity", "set_entity_params"]


W_API = ".. warning:: Do not instantiate this class directly, it is created by the API."


@pytest.mark.parametrize("name, opening", [
    ("FileResource", " File resource stored in the file manager.\n\n    .. warning:: Do not instantiate this class "
                     "directly, it will be returned in the parameter set when using a\n"),
    ("User", " User information.\n\n\n    " + W_API),
    ("Label", " ::version(v14.9.0)\n\n    " + W_API),
    ("App", " ::version(v14.9.0)\n\n    " + W_API),
    ("AppVersion", " ::version(v14.9.0)\n\n    " + W_API),
    ("EntityType", "\n    " + W_API + "\n\n    "),
    ("_ResolvedEntity", " Entity that has been resolved through a get-request. Can be done both with or without "
                        "params. "),
    ("EntityRevision", "\n    " + W_API + "\n\n    "),
    ("Entity", "\n    " + W_API + "\n    "),
    ("Workspace", " ::version(v14.9.0)\n\n    " + W_API + "\n\n    Can be used to fetch additional data within "
                  "the given workspace.\n"),
    ("EntityList", "\n    " + W_API + "\n\n    Object which resembles a list of Entity objects.\n\n"
                   "    Most commonly used list operations are supported:\n"),
    ("EntityRevisionList", "\n    " + W_API + "\n\n    Object which resembles a list of EntityRevision objects."),
    ("EntityTypeList", " ::version(v14.9.0)\n\n    " + W_API + "\n\n    Object which resembles a list of "
                       "EntityType objects."),
    ("WorkspaceList", " ::version(v14.9.0)\n\n    " + W_API + "\n\n    Object which resembles a list of "
                      "Workspace objects."),
    ("Job", " ::version(v14.12.0)\n\n    " + W_API),
])
def test_class_docstrings(name, opening):
    doc = getattr(tollan, name).__doc__
    assert doc.startswith(opening)
    if name in ("EntityType", "EntityRevision", "Entity", "_ResolvedEntity"):
        assert doc == opening
    assert tollan._FileResource.__doc__ is None


def test_loads_once_without_the_form_module_and_quietly_imports_munch(tmp_path):
    # A munch that warns on import: the load drops the warning and restores the filters.
    (tmp_path / "munch.py").write_text("import warnings\nwarnings.warn('munch is old', DeprecationWarning)\n"
                                       "class Munch(dict):\n    pass\n")
    out = run_python("""
        import importlib, sys, warnings
        import brivet.core, brivet.errors  # their own imports may add filters
        warnings.simplefilter("error")
        before = list(warnings.filters)
        import brivet.tollan as tollan
        assert list(warnings.filters) == before
        assert tollan.Munch.__module__ == "munch" and tollan.Munch.__bases__ == (dict,)
        assert "brivet.parametrization" not in sys.modules
        assert importlib.import_module("brivet.tollan") is tollan
        del sys.modules["brivet.tollan"]
        assert importlib.import_module("brivet.tollan") is tollan
        print("ok")
    """, PYTHONPATH=str(tmp_path))
    assert out == "ok\n"


def test_a_missing_core_name_fails_the_load_and_leaves_no_module():
    out = run_python("""
        import sys
        import brivet.core
        saved = brivet.core._url_slash
        del brivet.core._url_slash
        try:
            import brivet.tollan
        except ImportError as error:
            print(error)
        assert "brivet.tollan" not in sys.modules
        brivet.core._url_slash = saved
        import brivet.tollan
        print(brivet.tollan.API.__name__)
    """)
    assert out == "cannot import name '_url_slash' from 'brivet.core'\nAPI\n"
