"""The entity-selection fields, the child entity manager and the upload fields: their elements for the
editor, the checks of stored values, and their values as Entity and FileResource handles, resolved
against the loopback platform."""
import pytest

import brivet.parametrization as form
from brivet.errors import UserError
from brivet.tollan import API, Entity, FileResource
from parametrization_support import CONTEXT, params, raises
from tollan_support import api, entity_json  # noqa: F401

ENTITY_KEYS = ["name", "description", "parametrization_path", "ui_name", "flex", "type", "allowed_types",
               "visible", "callback_exceptions"]
FILE_KEYS = ["name", "description", "parametrization_path", "ui_name", "flex", "type", "allowed_file_extensions",
             "max_size_bytes", "visible", "callback_exceptions"]


@pytest.fixture
def outside_a_job(monkeypatch):
    """No job runs: no host, token or workspace to make a client from."""
    monkeypatch.delenv("BRIVET_API_ENDPOINT", raising=False)
    monkeypatch.delenv("API_HOST", raising=False)


# ------------------------------------------------------------------ elements for the editor

ELEMENTS = [
    (lambda: form.EntityOptionField("Beam", ["Beam"]), "generic_entity",
     {"allowed_types": ["Beam"], "common_ancestor_type": None}),
    (lambda: form.EntityMultiSelectField("Beams", ["Beam", "Column"], name="own", flex=50, description="d"),
     "multi_generic_entity",
     {"name": "own", "flex": 50, "description": "d", "allowed_types": ["Beam", "Column"],
      "common_ancestor_type": None}),
    (lambda: form.ChildEntityOptionField("Child"), "child_entity", {"allowed_types": None, "allow_all_types": True}),
    (lambda: form.SiblingEntityOptionField("Sibling", "", entity_type_names=[]), "sibling_entity",
     {"allowed_types": [], "allow_all_types": False}),
    (lambda: form.ChildEntityMultiSelectField("Children", entity_type_names=["A"]), "multi_child_entity",
     {"allowed_types": ["A"], "allow_all_types": False}),
    (lambda: form.SiblingEntityMultiSelectField("Siblings"), "multi_sibling_entity",
     {"allowed_types": None, "allow_all_types": True}),
]


@pytest.mark.parametrize("make, type_, changes", ELEMENTS, ids=[e[1] for e in ELEMENTS])
def test_entity_field_elements(make, type_, changes):
    field = make()
    element = field._generate_entity_type("tab.field")
    expected = {"name": "tab.field", "description": None, "parametrization_path": "tab.field",
                "ui_name": field._ui_name, "flex": None, "type": type_, "allowed_types": None, "visible": None,
                "callback_exceptions": []}
    expected.update(changes)
    assert element == expected and list(element) == list(expected)
    assert list(element)[:9] == ENTITY_KEYS  # the subclass's key always comes last


def test_entity_type_names_are_kept_as_given():
    names = ["Beam"]
    field = form.EntityOptionField("Beam", names)
    assert field._entity_type_names is names and field._generate_entity_type("f")["allowed_types"] is names


@pytest.mark.parametrize("make, error, message", [
    (lambda: form.EntityOptionField("Beam", []), ValueError,
     "^EntityOptionField 'Beam' should specify at least 1 'entity_type_names'.$"),
    (lambda: form.EntityMultiSelectField(None, ()), ValueError,
     "^EntityMultiSelectField 'None' should specify at least 1 'entity_type_names'.$"),
    (lambda: form.EntityOptionField("Beam", None), TypeError, "has no len"),
    (lambda: form.ChildEntityOptionField("Child", ["Beam"]), TypeError, "^Argument 'name' has incorrect type"),
    (lambda: form.EntityOptionField("Beam", ["Beam"], description="x" * 201), ValueError,
     r"^The 'description' in field 'Beam' exceeds the maximum number of characters \(201 / 200\)$"),
    (lambda: form.FileField("File", None, 10), TypeError, "positional"),
    (lambda: form.FileField("File", 5), TypeError, "not iterable"),
    (lambda: form.ChildEntityManager("Beam", True), TypeError, "positional"),
    (lambda: form.ChildEntityManager("Beam", visible=lambda params: True), TypeError,
     r"^Signature of callback function '<lambda>' in field 'ChildEntityManager \('Beam'\)' should be of format"),
])
def test_construction_errors(make, error, message):
    with pytest.raises(error, match=message):
        make()


@pytest.mark.parametrize("make, changes", [
    (lambda: form.FileField("File"), {}),
    (lambda: form.MultiFileField("Files", (".PNG", ".jpg", ".pdf"), max_size=10_000_000, name="own", flex=30),
     {"name": "own", "type": "multi_file", "flex": 30, "allowed_file_extensions": [".PNG", ".jpg", ".pdf"],
      "max_size_bytes": 10_000_000}),
    (lambda: form.FileField("File", name=""), {}),
])
def test_file_field_elements(make, changes):
    field = make()
    element = field._generate_entity_type("tab.file")
    expected = {"name": "tab.file", "description": None, "parametrization_path": "tab.file", "ui_name": field._ui_name,
                "flex": None, "type": "file", "allowed_file_extensions": None, "max_size_bytes": None,
                "visible": None, "callback_exceptions": []}
    expected.update(changes)
    assert element == expected and list(element) == FILE_KEYS


def test_file_types_are_copied_into_a_new_list():
    types = [".png"]
    field = form.FileField("File", types)
    assert field._file_types == types and field._file_types is not types


@pytest.mark.parametrize("type_name, label", [("Beam", "ChildEntityManager ('Beam')"),
                                              (None, "ChildEntityManager ('None')")])
def test_child_entity_manager_element(type_name, label):
    manager = form.ChildEntityManager(type_name)
    assert manager._ui_name == label and manager._entity_type_name == type_name
    element = manager._generate_entity_type("beams")
    assert list(element.items()) == [("type", "child_entity_manager"), ("entity_type_name", type_name),
                                     ("visible", None), ("parametrization_path", "beams"),
                                     ("callback_exceptions", [])]


def test_child_entity_manager_generation():
    hidden = form.ChildEntityManager("Beam", visible=False)._generate("beams", params(), **CONTEXT)
    assert hidden["parametrization"]["visible"] is False and hidden["callback_exceptions"] == []

    failing = form.ChildEntityManager("Beam", visible=raises(UserError("no beams")))
    result = failing._generate("beams", params(), **CONTEXT)
    assert result["parametrization"]["visible"] is None
    assert result["parametrization"]["callback_exceptions"] == [{"origin": "visible", "message": "no beams"}]
    assert result["callback_exceptions"] == [{"label": "ChildEntityManager ('Beam')", "parametrization_path": "beams",
                                              "message": "no beams"}]


# ------------------------------------------------------------------ checks of stored values

SINGLE = [form.EntityOptionField("E", ["Beam"]), form.SiblingEntityOptionField("S"), form.FileField("F")]
MULTI = [form.EntityMultiSelectField("E", ["Beam"]), form.ChildEntityMultiSelectField("C"),
         form.MultiFileField("F")]


@pytest.mark.parametrize("field", SINGLE, ids=lambda f: type(f).__name__)
@pytest.mark.parametrize("value, refused", [(None, None), (3, None), (True, None), (2.0, "<class 'float'>"),
                                            ("3", "<class 'str'>")])
def test_single_value_check(field, value, refused):
    kind = "FileField" if isinstance(field, form.FileField) else "EntityOptionField"  # named for every entity field
    if refused is None:
        assert field._specific_validation(value, None) is None
    else:
        with pytest.raises(ValueError) as info:
            field._specific_validation(value, None)
        assert str(info.value) == (f"{kind} value ({value}) is of type '{refused}', "
                                   f"but should be of type 'integer' or None.")


@pytest.mark.parametrize("field", MULTI, ids=lambda f: type(f).__name__)
@pytest.mark.parametrize("value, message", [
    ([], None), ([1, True], None),
    (None, "{kind} value (None) is of type '<class 'NoneType'>', but should be of type 'list'."),
    ((1, 2), "{kind} value ((1, 2)) is of type '<class 'tuple'>', but should be of type 'list'."),
    ([1, "2", None], "{kind} list value (2) is of type '<class 'str'>', but should be of type 'integer'."),
])
def test_list_value_check(field, value, message):
    kind = "MultiFileField" if isinstance(field, form.MultiFileField) else "EntityMultiSelectField"
    if message is None:
        assert field._specific_validation(value, None) is None
    else:
        with pytest.raises(ValueError) as info:
            field._specific_validation(value, None)
        assert str(info.value) == message.format(kind=kind)


def test_a_form_validates_an_entity_list_inside_a_section():
    section = form.Section("S")
    section.beams = form.EntityMultiSelectField("Beams", ["Beam"])
    assert section._validate("s", {"s": {"beams": [4, 5]}}, {}) == {"s": {"beams": [4, 5]}}
    with pytest.raises(ValueError, match="EntityMultiSelectField value"):
        section._validate("s", {"s": {"beams": 4}}, {})


# ------------------------------------------------------------------ entity values

def test_entity_value_is_a_lazy_handle(job_context, platform, api):
    platform.route("GET", "/workspaces/1/entities/5/", json=entity_json(5, "Beam 5"))
    entity = form.EntityOptionField._deserialize_param(5, 1, api)
    assert type(entity) is Entity and entity.id == 5 and platform.requests == []
    assert entity.name == "Beam 5"
    [request] = platform.requests
    assert request.headers["Authorization"] == "Bearer test-token"
    assert form.EntityOptionField._serialize_param(entity) == 5


def test_entity_value_without_a_client_uses_the_jobs(job_context, platform):
    platform.route("GET", "/workspaces/1/entities/5/", json=entity_json(5))
    entity = form.ChildEntityOptionField._deserialize_param(5)
    assert type(entity._api) is API and entity.name == "Entity 5"
    assert [r.path for r in platform.requests] == ["/workspaces/1/entities/5/"]


def test_entity_value_in_another_workspace(job_context, platform, api):
    platform.route("GET", "/workspaces/8/entities/5/", json=entity_json(5))
    assert form.EntityOptionField._deserialize_param(5, workspace_id=8, api=api).name == "Entity 5"


def test_entity_decoding_errors(outside_a_job, monkeypatch):
    assert form.EntityOptionField._deserialize_param(None) is None  # no client is made for None
    with pytest.raises(TypeError, match="^Entity cannot be instantiated from a non-integer entity_id.$"):
        form.EntityOptionField._deserialize_param(True)
    with pytest.raises(EnvironmentError, match="Environment is not set"):
        form.EntityOptionField._deserialize_param(5)
    client = API(token="t", environment="http://127.0.0.1:9")
    with pytest.raises(ValueError, match="`workspace_id` is required if API is initiated outside of a BRIVET app."):
        form.EntityOptionField._deserialize_param(5, api=client)


def test_entity_lists(job_context, platform, api):
    entities = form.EntityMultiSelectField._deserialize_param((4, 5), api=api)
    assert [type(e) for e in entities] == [Entity, Entity] and [e.id for e in entities] == [4, 5]
    assert form.ChildEntityMultiSelectField._serialize_param(entities) == [4, 5]
    assert form.SiblingEntityMultiSelectField._deserialize_param([], api=api) == []
    assert platform.requests == []


@pytest.mark.parametrize("value, message", [
    (None, "^Could not create a list of Entity objects: value is not a sequence.$"),
    (5, "^Could not create a list of Entity objects: value is not a sequence.$"),
    ([4, None], "^Could not create a list of Entity objects: array value cannot be None.$"),
    ([4, "5"], "^Entity cannot be instantiated from a non-integer entity_id.$"),
])
def test_entity_list_decoding_errors(job_context, api, value, message):
    with pytest.raises(TypeError, match=message) as info:
        form.EntityMultiSelectField._deserialize_param(value, api=api)
    assert info.value.__cause__ is None and info.value.__suppress_context__ == (message.find("sequence") > 0)


# ------------------------------------------------------------------ file values

def test_file_value_reads_through_the_given_client(job_context, platform, api):
    platform.route("GET", "/workspaces/1/files/9/", json={"scope": "entity", "entity_id": 2, "filename": "a.pdf"})
    resource = form.FileField._deserialize_param(9, 1, api)
    assert type(resource) is FileResource and platform.requests == []
    assert (resource._workspace_id, resource._source_id, resource._api) == (1, 9, api)
    assert resource.filename == "a.pdf" and len(platform.requests) == 1
    assert form.FileField._serialize_param(resource) == 9
    assert form.FileField._deserialize_param(9, 1)._api is None  # made when it is read


@pytest.mark.parametrize("value, workspace_id, error, message", [
    (9, None, ValueError, "^`workspace_id` is required if API is initiated outside of a BRIVET app.$"),
    (9, 0, ValueError, "^`workspace_id` is required"),
    (True, 1, TypeError, "^FileResource cannot be instantiated from a non-integer source id.$"),
    ("9", 1, TypeError, "^FileResource cannot be instantiated from a non-integer source id.$"),
])
def test_file_decoding_errors(outside_a_job, value, workspace_id, error, message):
    assert form.FileField._deserialize_param(None) is None
    with pytest.raises(error, match=message):
        form.FileField._deserialize_param(value, workspace_id)


def test_file_lists(outside_a_job):
    assert form.MultiFileField._deserialize_param([]) == []  # the workspace is first needed for an element
    resources = form.MultiFileField._deserialize_param((3, 4), 2)
    assert [(r._workspace_id, r._source_id) for r in resources] == [(2, 3), (2, 4)]
    assert form.MultiFileField._serialize_param(resources) == [3, 4]
    with pytest.raises(TypeError, match="^Could not create a list of FileResource objects: value is not a sequence.$"):
        form.MultiFileField._deserialize_param(None, 2)
    with pytest.raises(TypeError, match="^Could not create a list of FileResource objects: array value cannot be"):
        form.MultiFileField._deserialize_param([3, None], 2)
    with pytest.raises(ValueError, match="^`workspace_id` is required"):
        form.MultiFileField._deserialize_param([3])


def test_a_failing_iteration_is_not_taken_for_a_non_sequence(outside_a_job):
    class Broken:
        def __iter__(self):
            raise ArithmeticError("broken")
    with pytest.raises(ArithmeticError):
        form.MultiFileField._deserialize_param(Broken(), 2)
