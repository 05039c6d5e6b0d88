"""Download results: one file or a zip archive, uploaded to the loopback platform's temporary storage
and unpacked from what arrived; the safe upload name and the read-back of a stored payload."""
import gc
import io
import weakref
import zipfile

import pytest
import requests

from brivet.core import File
from brivet.result import BrivetResult, DownloadResult, _create_safe_file_name
from result_support import SwallowingFile, unbound_message


class Storage:
    """The loopback platform's temporary storage: keeps each upload under the name it was asked for."""

    def __init__(self, platform):
        self.platform = platform
        self.uploads = []
        platform.route("POST", "/storage/temporary_file/", handler=self._address)
        platform.route("POST", "/upload", handler=self._upload)

    def _address(self, request):
        self.uploads.append([request.json()["file_name"], request.query.get("view_type"), None])
        return {"temporary_upload_url": self.platform.url + "/upload",
                "temporary_download_url": f"https://storage.test/{len(self.uploads)}"}

    def _upload(self, request):
        [content] = [part.data for part in request.form().values() if part.filename is not None]
        self.uploads[-1][2] = content
        return {}

    def only(self):
        [(name, view_type, content)] = self.uploads
        assert view_type is None
        return name, content

    def unzip(self):
        name, content = self.only()
        archive = zipfile.ZipFile(io.BytesIO(content))
        assert all(info.compress_type == zipfile.ZIP_DEFLATED for info in archive.infolist())
        return name, [(info.filename, archive.read(info)) for info in archive.infolist()]


@pytest.fixture
def storage(job_context, platform):
    return Storage(platform)


def written_buffer(data):
    """A buffer the way an app fills it before returning it: its position at the end."""
    buffer = io.BytesIO()
    buffer.write(data)
    return buffer


# --- file name and construction ------------------------------------------------------------------

@pytest.mark.parametrize("name, safe", [
    ("my file (1).txt", "my_file__1_.txt"),
    ("report_v2.final.xlsx", "report_v2.final.xlsx"),
    ("\u00dcbersicht 2024.docx", "_bersicht_2024.docx"),
    ("reports/summary.pdf", "reports_summary.pdf"),
    ("..\\..\\x.txt", ".._.._x.txt"),
    ("\U0001f600\ud800.txt", "__.txt"),
    ("", ""),
])
def test_safe_file_name(name, safe):
    assert _create_safe_file_name(name) == safe
    assert DownloadResult("x", name)._file_name == safe


def test_safe_file_name_refuses_what_is_not_text():
    with pytest.raises(TypeError, match=r"expected string or bytes-like object, got 'NoneType'"):
        _create_safe_file_name(None)
    with pytest.raises(TypeError, match=r"Argument 'file_name' has incorrect type \(expected str, got StrSub\)"):
        _create_safe_file_name(type("StrSub", (str,), {})("a"))


@pytest.mark.parametrize("args, kwargs, message", [
    ((), {}, "Provide a 'file_name'"),
    (("x",), {"zipped_files": {}}, "Provide a 'file_name'"),
    ((), {"file_name": "a.txt"}, "Provide at least one of 'file_content' or 'zipped_files'"),
    (("", "a.txt"), {"zipped_files": {}}, "Provide one of 'file_content' or 'zipped_files', not both"),
])
def test_construction_errors(args, kwargs, message):
    with pytest.raises(ValueError) as raised:
        DownloadResult(*args, **kwargs)
    assert str(raised.value) == message


def test_argument_types():
    with pytest.raises(TypeError, match=r"Argument 'file_name' has incorrect type \(expected str, got int\)"):
        DownloadResult("x", 3, encoding=4)  # the file name is tested first
    with pytest.raises(TypeError, match=r"Argument 'encoding' has incorrect type \(expected str, got bytes\)"):
        DownloadResult("x", "a.txt", b"utf-8")
    with pytest.raises(TypeError):
        DownloadResult("x", "a.txt", "utf-8", {})  # zipped_files is keyword-only
    content = object()
    result = DownloadResult(content, "a.txt", None)  # contents are not inspected until serialisation
    assert (result._file_content, result._encoding, result._zipped_files) == (content, None, None)


# --- one file ------------------------------------------------------------------------------------

@pytest.mark.parametrize("content, encoding, uploaded", [
    ("h\u00e9llo", "utf-8", "h\u00e9llo".encode("utf-8")),
    ("h\u00e9llo", "utf-16", "h\u00e9llo".encode("utf-16")),
    ("", "utf-8", b""),
    (b"\x00\xff", "utf-8", b"\x00\xff"),
    (File.from_data(b"file bytes"), "utf-8", b"file bytes"),
    (io.BytesIO(b"fresh buffer"), "utf-8", b"fresh buffer"),
])
def test_one_file_is_uploaded(storage, content, encoding, uploaded):
    assert DownloadResult(content, "my file.txt", encoding)._serialize() == {"download": {"url": "https://storage.test/1"}}
    assert storage.only() == ("my_file.txt", uploaded)


def test_utf16_text_starts_with_its_byte_order_mark(storage):
    DownloadResult("a", "a.txt", "utf-16")._serialize()
    assert storage.only()[1][:2] in (b"\xff\xfe", b"\xfe\xff")


def test_a_buffer_is_uploaded_whole_whatever_its_position(storage):
    buffer = written_buffer(b"written then returned")
    DownloadResult(buffer, "a.bin")._serialize()
    buffer.seek(8)
    DownloadResult(buffer, "a.bin")._serialize()
    assert [content for _, _, content in storage.uploads] == [b"written then returned"] * 2
    assert buffer.tell() == 8 and not buffer.closed  # the app's buffer is left as it was


def test_a_file_is_read_through_a_stream_that_is_closed_afterwards(storage, platform):
    streams = []

    class Tracked(File):
        def open_binary(self):
            streams.append(super().open_binary())
            return streams[-1]

    file = Tracked.from_data(b"abc")
    DownloadResult(file, "a.txt")._serialize()
    assert storage.only() == ("a.txt", b"abc") and streams[0].closed
    platform.route("POST", "/upload", status=500)
    with pytest.raises(requests.HTTPError):
        DownloadResult(file, "a.txt")._serialize()
    assert len(streams) == 2 and streams[1].closed


@pytest.mark.parametrize("content", [io.StringIO("text"), bytearray(b"x"), memoryview(b"x"), 3])
def test_unsupported_content_is_refused_at_serialisation(storage, content, monkeypatch):
    result = DownloadResult(content, "a.txt")
    with pytest.raises(NotImplementedError) as raised:
        result._serialize()
    assert str(raised.value) == "" and storage.uploads == []
    monkeypatch.delenv("BRIVET_API_ENDPOINT")
    with pytest.raises(EnvironmentError, match="Environment is not set"):  # the client comes first
        result._serialize()


@pytest.mark.parametrize("encoding, content, error", [
    ("no-such-codec", "a", LookupError),
    ("ascii", "\u00e9", UnicodeEncodeError),
    (None, "a", TypeError),
])
def test_encoding_errors_at_serialisation(storage, encoding, content, error):
    result = DownloadResult(content, "a.txt", encoding)
    with pytest.raises(error):
        result._serialize()
    assert storage.platform.requests == []


def test_each_serialisation_uploads_again(storage):
    result = DownloadResult(b"x", "a.txt")
    assert [result._serialize()["download"]["url"] for _ in range(2)] == ["https://storage.test/1",
                                                                          "https://storage.test/2"]
    assert [content for _, _, content in storage.uploads] == [b"x", b"x"]


def test_platform_errors_pass_through(job_context, platform, monkeypatch):
    platform.route("POST", "/storage/temporary_file/", status=500)
    with pytest.raises(requests.HTTPError):
        DownloadResult(b"x", "a.txt")._serialize()
    monkeypatch.setattr(job_context, "job_token", None)
    with pytest.raises(EnvironmentError, match="Token is not set"):
        DownloadResult(b"x", "a.txt")._serialize()


# --- zip archive ---------------------------------------------------------------------------------

def test_zip_archive_of_buffers_and_files(storage):
    buffer = written_buffer(b"first")
    zipped = {"my_file_1.txt": buffer, "my file 2.txt": File.from_data(b"second" * 1000)}
    assert DownloadResult(zipped_files=zipped, file_name="my files.zip")._serialize() == {
        "download": {"url": "https://storage.test/1"}}
    assert storage.unzip() == ("my_files.zip", [("my_file_1.txt", b"first"), ("my file 2.txt", b"second" * 1000)])
    assert buffer.tell() == 5
    assert len(storage.only()[1]) < 1000  # the members are compressed


def test_empty_zip_archive(storage):
    DownloadResult(zipped_files={}, file_name="empty.zip")._serialize()
    assert storage.unzip() == ("empty.zip", [])


@pytest.mark.parametrize("name, member", [
    ("../../x.txt", "x.txt"),
    ("/etc/x", "etc/x"),
    ("C:\\Windows\\x.dll", "Windows/x.dll"),
    ("C:x.txt", "x.txt"),
    ("/C:/x.txt", "x.txt"),
    ("\\\\server\\share\\x.txt", "server/share/x.txt"),
    ("a/./b/../c.txt", "a/b/c.txt"),
    ("a//b/", "a/b"),
    ("dir/my file \u00e9.txt", "dir/my file \u00e9.txt"),
    ("..a/b..", "..a/b.."),
])
def test_member_names_stay_inside_the_archive_folder(storage, name, member):
    DownloadResult(zipped_files={name: io.BytesIO(b"x")}, file_name="a.zip")._serialize()
    assert storage.unzip()[1] == [(member, b"x")]


@pytest.mark.parametrize("name, error", [
    ("..", ValueError), ("/", ValueError), ("C:", ValueError), ("./C:/..", ValueError), ("", ValueError),
    (3, TypeError), (b"a.txt", TypeError),
])
def test_member_names_that_name_no_file_are_refused(storage, name, error):
    with pytest.raises(error):
        DownloadResult(zipped_files={"ok.txt": io.BytesIO(b"x"), name: io.BytesIO(b"y")},
                       file_name="a.zip")._serialize()
    assert storage.platform.requests == []


@pytest.mark.parametrize("first, second, member", [
    ("../a", "a", "a"), ("a\\b", "a/b", "a/b"), ("a//b", "a/b", "a/b"), ("C:x.txt", "/x.txt", "x.txt"),
])
def test_keys_that_give_one_member_name_are_refused_before_any_upload(storage, first, second, member):
    zipped = {first: io.BytesIO(b"1"), "other.txt": io.BytesIO(b"2"), second: io.BytesIO(b"3")}
    with pytest.raises(ValueError) as info:
        DownloadResult(zipped_files=zipped, file_name="a.zip")._serialize()
    assert str(info.value) == f"zip member names {first!r} and {second!r} both name the member {member!r}"
    assert storage.platform.requests == []


@pytest.mark.parametrize("member", ["text", b"bytes", None, bytearray(b"x")])
def test_unsupported_members_upload_nothing(storage, member):
    with pytest.raises(NotImplementedError):
        DownloadResult(zipped_files={"a.txt": io.BytesIO(b"a"), "b.txt": member}, file_name="a.zip")._serialize()
    assert storage.platform.requests == []


def test_members_that_change_the_mapping_while_it_is_read(storage):
    zipped = {}

    class Growing(io.BytesIO):
        def getvalue(self):
            zipped[f"more{len(zipped)}.txt"] = io.BytesIO(b"")
            return super().getvalue()

    zipped["a.txt"] = Growing(b"a")
    with pytest.raises(RuntimeError, match="changed size"):
        DownloadResult(zipped_files=zipped, file_name="a.zip")._serialize()
    assert storage.platform.requests == []


def test_zipped_files_without_items(storage):
    with pytest.raises(AttributeError):
        DownloadResult(zipped_files=[("a.txt", io.BytesIO(b"a"))], file_name="a.zip")._serialize()


# --- combined result, read-back, collection ------------------------------------------------------

def test_combined_result_with_only_a_download(storage):
    assert BrivetResult(download_result=DownloadResult(b"x", "a.txt"))._serialize() == {
        "download": {"url": "https://storage.test/1"}}
    assert storage.only() == ("a.txt", b"x")


def test_read_back(platform):
    platform.route("GET", "/stored.zip", body=b"zip bytes")
    data = {"url": platform.url + "/stored.zip"}
    file = DownloadResult._deserialize(data, api=None, workspace_id=0)
    assert type(file) is File and file.source == data["url"] and file.getvalue_binary() == b"zip bytes"
    for data, error in [(None, TypeError), ({}, KeyError), (type("DictSub", (dict,), {})(url="u"), TypeError)]:
        with pytest.raises(error):
            DownloadResult._deserialize(data, api=None, workspace_id=0)
    with pytest.raises(TypeError, match="api"):
        DownloadResult._deserialize({"url": "u"}, workspace_id=0)


def test_a_result_in_a_cycle_is_collected():
    content = [b"x"]
    result = DownloadResult(content, "a.txt")
    content.append(result)
    zipped = {}
    archive = DownloadResult(zipped_files=zipped, file_name="a.zip")
    zipped["self"] = archive
    refs = [weakref.ref(result), weakref.ref(archive)]
    del content, result, zipped, archive
    gc.collect()
    assert [ref() for ref in refs] == [None, None]


def test_an_upload_error_the_stream_swallows_leaves_the_url_unbound(job_context, platform):
    platform.route("POST", "/storage/temporary_file/", status=500)
    with pytest.raises(UnboundLocalError, match=unbound_message("url")):
        DownloadResult(SwallowingFile.from_data(b"abc"), "a.txt")._serialize()
