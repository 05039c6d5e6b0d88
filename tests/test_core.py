import copy
import inspect
import io
import pickle
import warnings
import zipfile

import numpy as np
import pytest
import requests

from brivet import core
from brivet.core import (Color, File, _Context, _get_requests_headers, _get_requests_user_agent_header,
                         _get_wait_times_for_stepwise_polling, _MultipartEncoder, _OrderedClass,
                         _post_on_addon_endpoint, _removed_argument_deprecation,
                         _renamed_argument_deprecation, _url_slash)
from brivet.errors import InternalError
from platform_server import PlatformServer, Reply

SECRET = "Bearer secret-token"


# --- File -------------------------------------------------------------------------------------

def test_from_url_fetches_once_on_first_read_with_headers(platform):
    platform.route("GET", "/files/9/download/", body=b"payload")
    file = File.from_url(platform.url + "/files/9/download/?sig=abc",
                         headers={"Authorization": SECRET, "X-Extra": "1"})
    assert platform.requests == []
    assert "secret" not in repr(file) and "sig=abc" not in repr(file)

    assert file.getvalue_binary() == b"payload"
    with file.open_binary() as stream:
        assert stream.read() == b"payload"
    assert file.getvalue() == "payload"

    [request] = platform.requests
    assert request.query == {"sig": ["abc"]}
    assert request.headers["Authorization"] == SECRET
    assert request.headers["X-Extra"] == "1"


@pytest.mark.parametrize("cross_host", [False, True])
def test_from_url_keeps_authorization_only_on_the_same_host(platform, cross_host):
    with PlatformServer() as other:
        target = f"http://localhost:{other.port}/blob" if cross_host else "/blob"
        platform.route("GET", "/start", status=302, headers={"Location": target})
        for server in (platform, other):
            server.route("GET", "/blob", body=b"content")

        file = File.from_url(platform.url + "/start", headers={"Authorization": SECRET, "X-Extra": "1"})
        assert file.getvalue_binary() == b"content"

        final = (other if cross_host else platform).requests[-1]
        assert final.path == "/blob"
        assert final.headers["X-Extra"] == "1"
        assert final.headers.get("Authorization") == (None if cross_host else SECRET)


def test_from_url_error_shows_on_read(platform):
    file = File.from_url(platform.url + "/missing")
    with pytest.raises(requests.HTTPError):
        file.getvalue_binary()


def test_new_file_takes_what_is_written(tmp_path):
    file = File()
    assert file.getvalue_binary() == b""
    with file.open_binary() as stream:
        stream.write(b"glb")
    assert file.getvalue_binary() == b"glb"

    with file.open() as text:
        assert text.read() == "glb"
    assert file.getvalue_binary() == b"glb"  # reading leaves the content alone

    archive = File()
    with zipfile.ZipFile(archive.source, "w", zipfile.ZIP_DEFLATED) as writer:
        writer.writestr("a.txt", "A")
    with archive.open_binary() as stream, zipfile.ZipFile(stream) as reader:
        assert reader.read("a.txt") == b"A"


@pytest.mark.parametrize("data, expected", [(b"\x00\xff", b"\x00\xff"), ("h\u00e9", "h\u00e9".encode())])
def test_from_data_and_from_path(tmp_path, data, expected):
    path = tmp_path / "f.bin"
    path.write_bytes(expected)
    for file in (File.from_data(data), File.from_path(path), File.from_path(str(path))):
        assert file.getvalue_binary() == expected
        with file.open_binary() as stream:
            assert stream.read() == expected
        assert not isinstance(file, io.IOBase)


def test_file_constructor_errors(tmp_path):
    with pytest.raises(TypeError):
        File.from_data(12)
    with pytest.raises(FileNotFoundError):
        File.from_path(tmp_path / "missing")


# --- Color ------------------------------------------------------------------------------------

def test_zeruzeve_round_trips():
    codes = list(range(0, 2 ** 24, 4099)) + [0, 1, 255, 256, 65535, 65536, 2 ** 24 - 1, 42495, 16575398]
    for code in codes:
        assert Color.from_zeruzeve(code).zeruzeve == code
    for rgb in [(0, 0, 0), (255, 255, 255), (1, 2, 3), (255, 0, 0), (0, 0, 255)]:
        color = Color(*rgb)
        assert Color.from_zeruzeve(color.zeruzeve) == color
    # red sits in the lowest byte
    assert Color(255, 165, 0).zeruzeve == 42495


@pytest.mark.parametrize("code, error", [(-1, ValueError), (2 ** 24, ValueError), (1.0, TypeError),
                                         ("255", TypeError), (True, TypeError)])
def test_from_zeruzeve_refuses(code, error):
    with pytest.raises(error):
        Color.from_zeruzeve(code)


@pytest.mark.parametrize("text", ["#0aFf10", "0aff10", "0AFF10"])
def test_from_hex(text):
    color = Color.from_hex(text)
    assert color.rgb == (10, 255, 16)
    assert color.hex == "#0aff10"
    assert Color.from_hex(color.hex) == color


@pytest.mark.parametrize("text, error", [("#0aff1", ValueError), ("0aff100", ValueError), ("##0aff10", ValueError),
                                         ("0aff1g", ValueError), ("", ValueError), (0x0AFF10, TypeError)])
def test_from_hex_refuses(text, error):
    with pytest.raises(error):
        Color.from_hex(text)


@pytest.mark.parametrize("args, error", [((256, 0, 0), ValueError), ((0, -1, 0), ValueError),
                                         ((0, 0, 1.5), TypeError), (("1", 0, 0), TypeError),
                                         ((True, 0, 0), TypeError)])
def test_color_refuses(args, error):
    with pytest.raises(error):
        Color(*args)


def test_color_values():
    color = Color(np.uint8(1), 2, np.int64(3))
    assert (color.r, color.g, color.b) == (1, 2, 3) and type(color.r) is int
    assert list(color) == [1, 2, 3]
    assert color == Color(1, 2, 3) and hash(color) == hash(Color(1, 2, 3))
    assert color != Color(1, 2, 4) and color != (1, 2, 3)
    assert "1" in str(color) and "3" in repr(color)
    with pytest.raises(AttributeError):
        color.r = 5
    assert copy.deepcopy(color) == pickle.loads(pickle.dumps(color)) == color

    assert Color.black() is not Color.black()
    assert Color.black().rgb == (0, 0, 0) and Color.white().rgb == (255, 255, 255)
    assert max(Color.brivet_black().rgb) < 64
    assert all(0 <= c <= 255 for _ in range(50) for c in Color.random())


# --- argument deprecation ---------------------------------------------------------------------

class Widget:
    @_renamed_argument_deprecation("old_size", "size", 87)
    @_removed_argument_deprecation("style", 3, 87)
    def __init__(self, name, size=1, *, style=None, colour=None):
        """Widget docstring."""
        self.args = (name, size, style, colour)


@pytest.mark.parametrize("args, kwargs, expected", [
    (("w",), {"old_size": 5}, ("w", 5, None, None)),
    (("w", 2, "bold"), {}, ("w", 2, None, None)),
    (("w",), {"style": "bold", "colour": "red"}, ("w", 1, None, "red")),
])
def test_deprecated_arguments_warn_and_still_construct(args, kwargs, expected):
    with pytest.warns(DeprecationWarning) as record:
        assert Widget(*args, **kwargs).args == expected
    assert [w.filename for w in record] == [__file__]  # the caller, not the wrappers


def test_current_arguments_pass_silently():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert Widget("w", 2, colour="red").args == ("w", 2, None, "red")
        assert Widget("w", size=3).args == ("w", 3, None, None)
    with pytest.raises(TypeError):
        Widget("w", old_size=1, size=2)


def test_deprecation_wrapper_keeps_signature_and_doc():
    def original(self, name, size=1, *, style=None, colour=None):
        pass

    assert inspect.signature(Widget.__init__) == inspect.signature(original)
    assert Widget.__init__.__name__ == "__init__"
    assert Widget.__init__.__doc__ == "Widget docstring."
    Widget.__init__.__doc__ = "Replaced."
    assert Widget.__init__.__doc__ == "Replaced."


def test_deprecation_wraps_native_callables():
    from_bytes = _renamed_argument_deprecation("sign", "signed", 1)(int.from_bytes)
    with pytest.warns(DeprecationWarning):
        assert from_bytes(b"\xff", "big", sign=True) == -1
    assert inspect.signature(from_bytes) == inspect.signature(int.from_bytes)

    legacy = _removed_argument_deprecation("legacy", 1, 1)(int.from_bytes)
    with pytest.warns(DeprecationWarning):
        assert legacy(b"\x01\x00", "ignored", "big") == 256


# --- ordered classes and result bases ---------------------------------------------------------

def test_ordered_class_fields():
    class Form(metaclass=_OrderedClass):
        zeta = 1
        alpha = 2

        def method(self):
            pass

        helper = staticmethod(len)
        _private = 3

        class Nested:
            pass

        beta = 4

    class SubForm(Form):
        gamma = 5
        alpha = 6

    assert Form.__fields__ == ("zeta", "alpha", "_private", "Nested", "beta")
    assert SubForm.__fields__ == ("gamma", "alpha")
    assert type(SubForm) is _OrderedClass


def test_result_base_combines_with_abc():
    from abc import ABC, abstractmethod

    class SubResult(core._Result, ABC):
        @abstractmethod
        def _serialize(self):
            pass

    with pytest.raises(TypeError):
        SubResult()
    assert isinstance(core._get_view_result_types(), dict)
    assert isinstance(core._get_button_result_types(), dict)


# --- HTTP helpers -----------------------------------------------------------------------------

def test_headers_and_url_slash():
    headers = _get_requests_headers("tok")
    assert headers["Authorization"].endswith("tok") and "User-Agent" in headers
    headers["X"] = "1"
    assert "X" not in _get_requests_headers("tok")
    assert list(_get_requests_user_agent_header()) == ["User-Agent"]
    assert _url_slash("http://h/api") == _url_slash("http://h/api/") == "http://h/api/"


@pytest.mark.parametrize("minimum", [1.0, 0.5, 3])
def test_wait_times_start_at_minimum_grow_and_never_end(minimum):
    waits = _get_wait_times_for_stepwise_polling(minimum_interval=minimum)
    first = [next(waits) for _ in range(1000)]
    assert first[0] == minimum == min(first)
    assert first == sorted(first)
    assert first[-1] > first[0] and first[-1] == first[-100]


class _Unseekable(io.RawIOBase):
    def __init__(self, data):
        self._stream = io.BytesIO(data)
        self.read_sizes = []

    def readable(self):
        return True

    def readinto(self, buffer):
        self.read_sizes.append(len(buffer))
        return self._stream.readinto(buffer)


def _seekable_at_3(data):
    stream = io.BytesIO(b"xxx" + data)
    stream.seek(3)
    return stream


@pytest.mark.parametrize("make_stream", [io.BytesIO, _seekable_at_3, _Unseekable],
                         ids=["seekable", "seekable-offset", "unseekable"])
def test_multipart_encoder_streams_a_parsable_body(platform, make_stream):
    content = bytes(range(256)) * 2048 + b"\r\n--not-a-boundary\r\n"
    fields = {"key": "uploads/a b.glb", "note": "caf\u00e9", "n": 3}
    encoder = _MultipartEncoder(fields, make_stream(content))
    platform.route("POST", "/upload", status=204)

    response = requests.post(platform.url + "/upload", data=encoder,
                             headers={"Content-Type": encoder.content_type}, timeout=10)
    assert response.status_code == 204

    [request] = platform.requests
    parts = request.form()
    assert list(parts) == ["key", "note", "n", "file"]
    assert parts["note"].data.decode() == "caf\u00e9" and parts["n"].data == b"3"
    assert parts["file"].data == content
    if make_stream is _Unseekable:
        assert request.headers["Transfer-Encoding"] == "chunked"
    else:
        assert int(request.headers["Content-Length"]) == len(request.body)


def test_multipart_encoder_reads_the_stream_in_chunks():
    stream = _Unseekable(b"x" * (1 << 20))
    encoder = _MultipartEncoder({}, stream)
    body = b"".join(encoder)
    assert body.count(b"x") == 1 << 20
    assert max(stream.read_sizes) < 1 << 20


# --- add-on service ---------------------------------------------------------------------------

PATH = "fillwordfile/v3/jobs/"


class TemplateError(Exception):
    pass


def test_addon_post_returns_reply(job_context, platform):
    platform.route("POST", "/addons/" + PATH, json={"input_file": "abc"})
    payload = {"input": {"a": [1, 2]}}
    assert _post_on_addon_endpoint(PATH, payload, timeout=60) == {"input_file": "abc"}
    [request] = platform.requests
    assert request.json() == payload
    assert request.headers["Authorization"] == _get_requests_headers("test-token")["Authorization"]


@pytest.mark.parametrize("status", [400, 200])
def test_addon_error_is_mapped_by_type_name(job_context, platform, status):
    platform.route("POST", "/addons/" + PATH, status=status,
                   json={"error": {"type": "TemplateSyntaxError", "message": "bad tag"}})
    with pytest.raises(TemplateError, match="bad tag"):
        _post_on_addon_endpoint(PATH, {}, error_mapping={"TemplateSyntaxError": TemplateError})


@pytest.mark.parametrize("reply", [
    Reply(status=400, json={"error": {"type": "OtherError", "message": "nope"}}),
    Reply(status=500, body=b"<html>oops</html>"),
    Reply(status=200, body=b"not json"),
    Reply(status=200, json=[1, 2]),
])
def test_addon_failures_raise_internal_error(job_context, platform, reply):
    platform.route("POST", "/addons/" + PATH, reply)
    with pytest.raises(InternalError):
        _post_on_addon_endpoint(PATH, {}, error_mapping={"TemplateSyntaxError": TemplateError})


def test_addon_unreachable_raises_internal_error(job_context, monkeypatch):
    with PlatformServer() as gone:
        url = gone.url
    monkeypatch.setenv("BRIVET_ADDON_ENDPOINT", url)
    with pytest.raises(InternalError):
        _post_on_addon_endpoint(PATH, {})


# --- sessions and job context -----------------------------------------------------------------

@pytest.mark.parametrize("session, method, status, attempts", [
    ("session_with_retries", "GET", 200, 2),
    ("session_with_retries", "POST", 503, 1),  # a streamed body cannot be sent twice
    ("session", "GET", 503, 1),
])
def test_only_the_retrying_session_retries(platform, session, method, status, attempts):
    platform.route(method, "/busy", [Reply(status=503), Reply(json={"ok": True})])
    response = getattr(_Context, session).request(method, platform.url + "/busy", timeout=10)
    assert response.status_code == status
    assert len(platform.requests) == attempts


def test_job_context_fixture(job_context, platform):
    assert (_Context.job_token, _Context.workspace_id) == ("test-token", 1)
    cache = _Context.api_local_cache
    cache["a"], cache["b"] = 1, 2
    cache.popitem(last=False)
    assert list(cache) == ["b"]
    with pytest.raises(KeyError):
        cache["a"]


def test_job_context_is_reset_outside_a_job():
    assert _Context.job_token is None and _Context.workspace_id is None
    assert len(_Context.api_local_cache) == 0


# --- loopback platform ------------------------------------------------------------------------

def test_platform_server_routing(platform):
    platform.route("GET", "/x", json={"n": 1})
    platform.route("GET", "/x", json={"n": 2}, times=1)
    route = platform.route_regex("GET", r"/jobs/(\d+)/", handler=lambda r: {"id": int(r.match.group(1))})

    assert requests.get(platform.url + "/x").json() == {"n": 2}
    assert requests.get(platform.url + "/x").json() == {"n": 1}
    assert requests.get(platform.url + "/jobs/42/").json() == {"id": 42}
    missing = requests.post(platform.url + "/nowhere?a=1&a=2&b=", data=b"raw")
    assert missing.status_code == 404 and "detail" in missing.json()

    assert len(route.requests) == 1
    assert [r.path for r in platform.requests] == ["/x", "/x", "/jobs/42/", "/nowhere"]
    assert platform.requests[-1].query == {"a": ["1", "2"], "b": [""]}
    assert platform.requests[-1].body == b"raw"
