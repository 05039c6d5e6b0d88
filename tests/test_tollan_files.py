"""Stored files by source id and the temporary-file storage, against the loopback platform."""
import io

import pytest
import requests

from brivet.core import File, _Context
from brivet.tollan import FileResource, _FileResource
from platform_server import PlatformServer, Reply
from tollan_support import api, personal_api  # noqa: F401

FILE_RECORD = {"scope": "entity", "entity_id": 12, "filename": "report.pdf", "size": 10}


# --- stored files -------------------------------------------------------------------------------

def test_file_record_is_read_once_per_job(api, platform):
    platform.route("GET", "/workspaces/1/files/9/", json=FILE_RECORD)
    record = api._get_file_resource(workspace_id=1, source_id=9)
    assert type(record) is _FileResource
    assert (record.source_id, record.scope, record.entity_id, record.filename) == (9, "entity", 12, "report.pdf")
    assert api._get_file_resource(workspace_id=1, source_id=9) is record
    assert [r.path for r in platform.requests] == ["/workspaces/1/files/9/"]


@pytest.mark.parametrize("status", [403, 404, 400])
def test_file_record_refused(api, platform, status):
    platform.route("GET", "/workspaces/1/files/9/", status=status)
    with pytest.raises(FileNotFoundError, match=r"^Could not retrieve file\.$"):
        api._get_file_resource(workspace_id=1, source_id=9)


@pytest.mark.parametrize("arguments, named", [
    ({"workspace_id": 1, "source_id": "9/../../../users/current"}, "source_id"),
    ({"workspace_id": True, "source_id": 9}, "workspace_id"),
    ({"workspace_id": 1, "source_id": 9.0}, "source_id"),
])
def test_file_ids_in_paths_must_be_integers(api, platform, arguments, named):
    for request in (api._get_file_resource, api._get_file_by_source_id):
        with pytest.raises(TypeError, match=f"^Argument '{named}' has incorrect type \\(expected int, got "):
            request(**arguments)
    assert platform.requests == []


def test_file_record_without_a_member(api, platform):
    platform.route("GET", "/workspaces/1/files/9/", json={"scope": "workspace", "filename": "a.txt"})
    with pytest.raises(KeyError, match="entity_id"):
        api._get_file_resource(workspace_id=1, source_id=9)


def test_stored_file_is_fetched_with_the_clients_credentials_when_read(api, platform):
    platform.route("GET", "/workspaces/1/files/9/download/", body=b"%PDF")
    file = api._get_file_by_source_id(workspace_id=1, source_id=9)
    assert type(file) is File and platform.requests == []
    assert file.getvalue_binary() == b"%PDF"
    [request] = platform.requests
    assert request.path == "/workspaces/1/files/9/download/"
    assert request.headers["Authorization"] == api._headers["Authorization"]
    assert request.headers["User-Agent"] == api._headers["User-Agent"]


@pytest.mark.parametrize("cross_host", [False, True])
def test_stored_file_keeps_its_credentials_on_its_own_host(api, platform, cross_host):
    with PlatformServer() as storage:
        target = f"http://localhost:{storage.port}/blob?sig=1" if cross_host else "/blob"
        platform.route("GET", "/workspaces/1/files/9/download/", status=302, headers={"Location": target})
        for server in (platform, storage):
            server.route("GET", "/blob", body=b"content")

        assert api._get_file_by_source_id(workspace_id=1, source_id=9).getvalue_binary() == b"content"
        final = (storage if cross_host else platform).requests[-1]
        assert final.path == "/blob"
        assert final.headers.get("Authorization") == (None if cross_host else api._headers["Authorization"])


def test_file_resource_reads_through_its_client_or_a_new_one(api, platform, monkeypatch):
    platform.route("GET", "/workspaces/1/files/9/", json=FILE_RECORD)
    platform.route("GET", "/workspaces/1/files/9/download/", body=b"data")
    handle = FileResource(1, 9, api)
    assert (handle._api, handle._workspace_id, handle._source_id) == (api, 1, 9)
    assert handle.filename == "report.pdf" and handle.file.getvalue_binary() == b"data"

    without_client = FileResource(workspace_id=1, source_id=9)
    assert without_client.filename == "report.pdf"  # same host and token: the cached record
    assert len([r for r in platform.requests if r.path == "/workspaces/1/files/9/"]) == 1
    monkeypatch.delenv("BRIVET_API_ENDPOINT")
    with pytest.raises(EnvironmentError, match="^Environment is not set$"):
        without_client.file


# --- temporary storage --------------------------------------------------------------------------

TEMPORARY = {"temporary_upload_url": "", "temporary_upload_kwargs": {"data": {"key": "tmp/a b", "policy": "p"}},
             "temporary_download_url": "https://storage.test/tmp/a%20b"}


@pytest.mark.parametrize("arguments, query, file_name", [
    ({}, {}, ""),
    ({"file_name": "model.glb"}, {}, "model.glb"),
    ({"view_type": "web"}, {"view_type": ["web"]}, ""),
    ({"file_name": "x.pdf", "view_type": "pdf"}, {"view_type": ["pdf"]}, "x.pdf"),
    ({"view_type": ""}, {"view_type": [""]}, ""),
    ({"view_type": "web&private=1#/../x"}, {"view_type": ["web&private=1#/../x"]}, ""),
])
def test_temporary_urls_request(api, platform, arguments, query, file_name):
    platform.route("POST", "/storage/temporary_file/", json={**TEMPORARY, "temporary_upload_url": "https://u"})
    assert api._generate_temporary_file_urls(**arguments) == ("https://u", {"key": "tmp/a b", "policy": "p"},
                                                              TEMPORARY["temporary_download_url"])
    [request] = platform.requests
    assert (request.path, request.query, request.json()) == ("/storage/temporary_file/", query,
                                                             {"file_name": file_name})
    assert request.headers["Authorization"] == api._headers["Authorization"]


@pytest.mark.parametrize("reply", [
    {"temporary_upload_url": "u", "temporary_download_url": "d"},
    {"temporary_upload_url": "u", "temporary_upload_kwargs": {}, "temporary_download_url": "d"},
    {"temporary_upload_url": "u", "temporary_upload_kwargs": {"data": None}, "temporary_download_url": "d"},
])
def test_temporary_urls_without_form_fields(api, platform, reply):
    platform.route("POST", "/storage/temporary_file/", json=reply)
    assert api._generate_temporary_file_urls() == ("u", {}, "d")


def test_temporary_urls_failures(api, platform):
    with pytest.raises(TypeError, match="Argument 'view_type' has incorrect type"):
        api._generate_temporary_file_urls("a", 5)
    with pytest.raises(TypeError, match="Argument 'file_name' has incorrect type"):
        api._upload_temporary_file(io.BytesIO(b""), b"a")
    assert platform.requests == []

    platform.route("POST", "/storage/temporary_file/", json={"temporary_upload_url": "u"})
    with pytest.raises(KeyError, match="temporary_download_url"):
        api._generate_temporary_file_urls()
    platform.route("POST", "/storage/temporary_file/", status=403)
    with pytest.raises(requests.HTTPError):
        api._upload_temporary_file(io.BytesIO(b"x"))
    assert [r.path for r in platform.requests] == ["/storage/temporary_file/"] * 2  # nothing was uploaded


def test_upload_goes_to_the_storage_without_the_clients_credentials(api, platform):
    with PlatformServer() as storage:
        storage.route("POST", "/bucket", status=204)
        platform.route("POST", "/storage/temporary_file/",
                       json={**TEMPORARY, "temporary_upload_url": storage.url + "/bucket"})
        stream = io.BytesIO(b"glTF" * 1000)
        assert api._upload_temporary_file(stream, "model.glb", view_type=None) == TEMPORARY["temporary_download_url"]

        [address] = platform.requests
        assert address.json() == {"file_name": "model.glb"} and address.query == {}
        [upload] = storage.requests
        assert "Authorization" not in upload.headers
        assert upload.headers["User-Agent"] == api._headers["User-Agent"]
        assert upload.headers["Content-Type"].startswith("multipart/form-data; boundary=")
        form = upload.form()
        assert form["key"].data == b"tmp/a b" and form["policy"].data == b"p"
        [file_part] = [part for part in form.values() if part.filename is not None]
        assert file_part.data == b"glTF" * 1000

        storage.route("POST", "/bucket", status=500)
        with pytest.raises(requests.HTTPError):
            api._upload_temporary_file(io.BytesIO(b"x"))
