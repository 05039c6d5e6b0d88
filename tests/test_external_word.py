"""Word templates filled through the loopback platform's temporary storage and Word add-on service."""
import base64
import gc
import io
import json
import weakref

import pytest

from brivet.core import File
from brivet.errors import InternalError, WordFileError
from brivet.external import word
from brivet.external.word import (WordFileComponent, WordFileImage, WordFileResult, WordFileTag, WordFileTemplate,
                                  _call_fill_word_file_addon, _create_fill_word_file_request_body, render_word_file)
from brivet.utils import _validate_jinja_identifier
from platform_server import Reply
from worker_support import assert_raised_as_rebound

TEMPLATE = b"PK\x03\x04 docx template \xff"
ADDON = "/addons/fillwordfile/v3/jobs/"


@pytest.fixture
def service(job_context, platform):
    """Temporary storage and Word service on the loopback platform; the rendered document is
    'rendered <n>' for the n-th rendering."""
    urls = iter(range(1, 1000))

    def temporary_urls(request):
        n = next(urls)
        return {"temporary_upload_url": f"{platform.url}/upload/{n}",
                "temporary_upload_kwargs": {"data": {"key": f"tmp/{n}"}},
                "temporary_download_url": f"{platform.url}/download/{n}"}

    renderings = []

    def render(request):
        body = request.json()
        renderings.append(body)
        number = body["result_download_url"].rsplit("/", 1)[1]
        platform.route("GET", f"/download/{number}", body=f"rendered {len(renderings)}".encode())
        return {"status": "done"}

    platform.route("POST", "/storage/temporary_file/", handler=temporary_urls)
    platform.route_regex("POST", r"/upload/\d+", status=204)
    platform.route("POST", ADDON, handler=render)
    return renderings


def fill_document(platform):
    [upload] = [r for r in platform.requests if r.path == "/upload/1"]
    form = upload.form()
    assert form["key"].data == b"tmp/1"
    return form["file"].data


def test_render_word_file_sends_every_request(service, platform):
    stream = io.BytesIO(TEMPLATE)
    stream.seek(5)
    image = io.BytesIO(b"\x89PNG image")
    components = [WordFileTag("title", "Caf\u00e9"), WordFileTag("n", 1), WordFileTag("s", "1"),
                  WordFileImage(image, "fig.main", width=300), WordFileTag("nothing", None)]
    result = render_word_file(stream, components)

    assert stream.tell() == 5 and not stream.closed
    assert [(r.method, r.path) for r in platform.requests] == [
        ("POST", "/storage/temporary_file/"), ("POST", "/upload/1"), ("POST", "/storage/temporary_file/"),
        ("POST", ADDON)]
    assert all(r.headers["Authorization"] == "Bearer test-token"
               for r in platform.requests if r.path != "/upload/1")
    text = fill_document(platform)
    assert text.isascii() and b"\\u00e9" in text
    document = json.loads(text)
    assert list(document) == ["file_content", "tags"]
    assert base64.b64decode(document["file_content"]) == TEMPLATE
    assert document["tags"] == {
        "title": {"value": "Caf\u00e9"}, "n": {"value": 1}, "s": {"value": "1"},
        "fig.main": {"value": base64.b64encode(b"\x89PNG image").decode(), "type": "image", "width": 300,
                     "height": None},
        "nothing": {"value": None}}
    assert list(document["tags"]) == ["title", "n", "s", "fig.main", "nothing"]
    assert service == [{"download_url": f"{platform.url}/download/1", "result_upload_url": f"{platform.url}/upload/2",
                        "result_upload_kwargs": {"key": "tmp/2"},
                        "result_download_url": f"{platform.url}/download/2"}]
    assert list(service[0]) == ["download_url", "result_upload_url", "result_upload_kwargs", "result_download_url"]

    assert isinstance(result, File)
    assert not any(r.path == "/download/2" for r in platform.requests)  # read only when asked
    assert result.getvalue_binary() == b"rendered 1"


def test_empty_components_still_call_the_service(service, platform):
    render_word_file(io.BytesIO(b""), [])
    assert json.loads(fill_document(platform)) == {"file_content": "", "tags": {}}
    assert len(service) == 1


@pytest.mark.parametrize("components, error, text", [
    ([WordFileTag("a", 1), WordFileImage(io.BytesIO(b""), "a")], WordFileError, "There are two equal tags: a"),
    ([WordFileTag("1a", 1), WordFileTag("1a", 1)], ValueError, "The identifier is invalid."),
    ([WordFileTag(None, 1)], ValueError, "The identifier is invalid."),
    ([WordFileTag("a", {1, 2})], TypeError, "Object of type set is not JSON serializable"),
])
def test_refused_components_send_nothing(job_context, platform, components, error, text):
    with pytest.raises(error) as raised:
        render_word_file(io.BytesIO(TEMPLATE), components)
    assert str(raised.value).startswith(text)
    assert platform.requests == []


def test_identifiers_differing_in_case_are_different_tags(service, platform):
    render_word_file(io.BytesIO(b""), [WordFileTag("a", 1), WordFileTag("A", 2)])
    assert json.loads(fill_document(platform))["tags"] == {"a": {"value": 1}, "A": {"value": 2}}


def test_template_syntax_errors_become_word_file_errors(service, platform):
    platform.route("POST", ADDON, status=400,
                   json={"error": {"type": "TemplateSyntaxError", "message": "unexpected '}'"}})
    template = WordFileTemplate(io.BytesIO(TEMPLATE), [])
    with pytest.raises(WordFileError, match="unexpected '}'"):
        template.render()
    platform.route("POST", ADDON, status=500, json={"error": {"type": "Other", "message": "down"}})
    with pytest.raises(InternalError, match="down"):
        render_word_file(io.BytesIO(TEMPLATE), [])
    with pytest.raises(WordFileError, match="^Render template first before trying to get results$"):
        template.result


def test_template_object_renders_and_keeps_the_latest_result(service, platform, tmp_path):
    path = tmp_path / "template.docx"
    path.write_bytes(TEMPLATE)
    template = WordFileTemplate.from_path(path, [WordFileTag("x", 1)])
    assert template._file.tell() == len(TEMPLATE)
    first = template.render()
    assert type(first) is WordFileResult and first.file_content == b"rendered 1" and template.result is first
    assert base64.b64decode(json.loads(fill_document(platform))["file_content"]) == TEMPLATE
    assert template._file.tell() == len(TEMPLATE)
    second = template.render()
    assert template.result is second and second.file_content == b"rendered 2"

    platform.route("POST", ADDON, status=400, json={"error": {"type": "TemplateSyntaxError", "message": "bad"}})
    with pytest.raises(WordFileError):
        template.render()
    assert template.result is second

    class Sub(WordFileTemplate):
        pass
    assert type(Sub.from_path(str(path), [])) is Sub
    with pytest.raises(FileNotFoundError):
        WordFileTemplate.from_path(tmp_path / "missing.docx", [])


def test_missing_environment_is_reported_after_the_components_were_read(monkeypatch, platform):
    monkeypatch.delenv("BRIVET_API_ENDPOINT", raising=False)
    monkeypatch.delenv("API_HOST", raising=False)
    with pytest.raises(WordFileError):
        render_word_file(io.BytesIO(b""), [WordFileTag("a", 1), WordFileTag("a", 1)])
    with pytest.raises(EnvironmentError, match="Environment is not set"):
        render_word_file(io.BytesIO(b""), [WordFileTag("a", 1)])


def test_addon_body_type_is_checked(job_context, platform):
    with pytest.raises(TypeError, match=r"Argument 'body' has incorrect type \(expected dict, got list\)"):
        _call_fill_word_file_addon([])
    assert platform.requests == []


def test_request_body_only(service, platform):
    body = _create_fill_word_file_request_body(io.BytesIO(b"t"), iter([WordFileTag("a", 1)]))
    assert body["download_url"].endswith("/download/1") and body["result_download_url"].endswith("/download/2")
    assert service == []


# --- components ----------------------------------------------------------------------------------

def test_tag_and_image_entries_follow_their_attributes():
    tag = WordFileTag("x", 1)
    assert tag._serialize() == {"x": {"value": 1}}
    tag.identifier, tag.value = "y", [1]
    assert tag._serialize() == {"y": {"value": [1]}}

    stream = io.BytesIO(b"0123456789")
    stream.seek(4)
    image = WordFileImage(stream, "fig", 300)
    assert stream.tell() == 4 and image.file_content == base64.b64encode(b"0123456789").decode()
    stream.close()
    entry = image._serialize()
    assert entry == {"fig": {"value": image.file_content, "type": "image", "width": 300, "height": None}}
    assert list(entry["fig"]) == ["value", "type", "width", "height"]
    image.height = 20
    assert image._serialize()["fig"]["height"] == 20
    assert WordFileImage(io.BytesIO(), "empty").file_content == ""


def test_image_from_path_closes_its_file(tmp_path, monkeypatch):
    path = tmp_path / "image.png"
    path.write_bytes(b"png")
    opened = []
    real_open = open

    def tracking_open(*args, **kwargs):
        file = real_open(*args, **kwargs)
        opened.append(file)
        return file
    monkeypatch.setattr("builtins.open", tracking_open)

    class Sub(WordFileImage):
        pass
    image = Sub.from_path(str(path), "img", height=10)
    assert type(image) is Sub and image.file_content == "cG5n" and (image.width, image.height) == (None, 10)
    assert opened and all(f.closed for f in opened)
    with pytest.raises(TypeError, match="Argument 'identifier' has incorrect type"):
        Sub.from_path(str(path), 5)
    assert len(opened) == 1  # refused before the file was opened


@pytest.mark.parametrize("make", [
    lambda: WordFileTag(5, 1),
    lambda: WordFileImage(io.BytesIO(), 5),
    lambda: WordFileTag(type("S", (str,), {})("x"), 1),
    lambda: WordFileResult(file_content="text"),
    lambda: WordFileResult(b"x"),
    lambda: WordFileComponent("x"),
])
def test_refused_construction(make):
    with pytest.raises(TypeError):
        make()


def test_component_subclass_must_define_both_members():
    class OnlySerialize(WordFileComponent):
        def _serialize(self):
            return {}

    with pytest.raises(TypeError, match="abstract"):
        OnlySerialize("x")

    class Custom(WordFileComponent):
        def __init__(self, identifier):
            super().__init__(identifier)

        def _serialize(self):
            return {self.identifier: {"value": "custom"}}

    assert Custom("c")._serialize() == {"c": {"value": "custom"}}
    with pytest.raises(NotImplementedError):
        WordFileComponent._serialize(Custom("c"))


def test_result_content():
    with pytest.raises(ValueError, match="^This result does not have file_content$"):
        WordFileResult().file_content
    assert WordFileResult(file_content=b"").file_content == b""
    with pytest.raises(TypeError, match=r"expected bytes, got str"):
        WordFileResult(file_content="x")


@pytest.mark.parametrize("identifier, valid", [
    ("a", True), ("_a1.b_2.c", True), ("A.B", True),
    ("", False), ("1a", False), ("a.", False), (".a", False), ("a..b", False), ("a-b", False),
    ("a b", False), ("\u00e9", False), (None, False), (1, False), ("a\n", False),
])
def test_identifier_rule(identifier, valid):
    assert _validate_jinja_identifier(identifier) is valid


def test_components_in_a_cycle_are_collected():
    tag = WordFileTag("x", None)
    tag.value = [tag]
    ref = weakref.ref(tag)
    del tag
    gc.collect()
    assert ref() is None


def test_a_rebound_word_file_error_is_looked_up_when_raised(monkeypatch):
    assert_raised_as_rebound(monkeypatch, word, "WordFileError", lambda: WordFileTemplate(io.BytesIO(), []).result,
                             "Render template first before trying to get results")
    assert_raised_as_rebound(
        monkeypatch, word, "WordFileError",
        lambda: _create_fill_word_file_request_body(io.BytesIO(), [WordFileTag("a", 1), WordFileTag("a", 2)]),
        "There are two equal tags: a")


class Entries(WordFileTag):
    """A tag whose entries are what it was given."""

    def _serialize(self):
        return self.value


def test_component_entries_merge_as_dict_update_merges(service, platform):
    _create_fill_word_file_request_body(io.BytesIO(b"t"), [Entries("p", [("a", {"value": 1}), ("b", 2)])])
    assert json.loads(fill_document(platform))["tags"] == {"a": {"value": 1}, "b": 2}
    for entries, text in [(None, "'NoneType' object is not iterable"), (5, "'int' object is not iterable"),
                          ([1], "cannot convert dictionary update sequence element #0 to a sequence")]:
        with pytest.raises(TypeError) as raised:
            _create_fill_word_file_request_body(io.BytesIO(b"t"), [Entries("p", entries)])
        assert str(raised.value) == text


@pytest.mark.parametrize("change", [
    lambda components: components.append(WordFileTag("a", 3)),
    lambda components: components.__setitem__(slice(None), [WordFileTag("a", 3)] * 3),
])
def test_components_changed_while_their_identifiers_are_read(job_context, platform, change):
    # The components are read as a for loop over the list reads them, the list as it is at each step:
    # a duplicate that the change brings in is refused before any request.
    class Changing(WordFileTag):
        @property
        def identifier(self):
            change(components)
            return "b"

        @identifier.setter
        def identifier(self, value):
            pass

    components = [WordFileTag("a", 1), Changing("b", 2)]
    with pytest.raises(WordFileError, match="There are two equal tags: a"):
        _create_fill_word_file_request_body(io.BytesIO(b"t"), components)
    assert platform.requests == []
