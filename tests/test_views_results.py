"""Geometry, data, image, web, Plotly, PDF and IFC results: containers, sub-results, uploads to
the loopback platform's temporary storage, and the read-back of stored payloads."""
import base64
import gc
import io
import json
import warnings
import weakref

import pytest
import requests
import trimesh

import depth_support
from brivet.core import Color, File
from brivet.geometry import Material, Point, TransformableObject
from brivet.tollan import FileResource
from brivet.views import (DataGroup, DataItem, DataResult, DataView, GeometryAndDataResult, GeometryResult,
                          IFCAndDataResult, IFCResult, ImageAndDataResult, ImageResult, InteractionEvent, Label,
                          MapLegend, MapPoint, MapResult, PDFResult, PlotlyAndDataResult, PlotlyResult, TableCell,
                          TableResult, WebAndDataResult, WebResult, _DataSubResult, _GeometrySubResult,
                          _IFCSubResult, _ImageSubResult, _PDFSubResult, _PlotlySubResult, _SubResult,
                          _TableSubResult, _WebSubResult)
from fresh_interpreter import run_python
from result_support import SwallowingFile, unbound_message

PNG = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")
JPEG = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00" + b"\x00" * 32 + b"\xff\xd9"
GIF = b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00" \
      b"\x01\x00\x01\x00\x00\x02\x02D\x01\x00;"
WEBP = b"RIFF\x1a\x00\x00\x00WEBPVP8 " + b"\x00" * 20
PDF = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n"
SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>'


class Block(TransformableObject):
    """A box of the given size, the way an app adds a shape of its own."""

    def __init__(self, *size, identifier=None):
        super().__init__(identifier=identifier)
        self.size = size

    def _to_trimesh(self):
        mesh = trimesh.creation.box(self.size)
        mesh.visual = Material("block")._to_trimesh(len(mesh.vertices))
        return mesh


class Storage:
    """The temporary storage of the loopback platform: answers the address request and keeps the
    uploaded files with the names and view types they were asked for."""

    def __init__(self, platform):
        self.platform = platform
        self.uploads = []
        self.count = 0
        platform.route("POST", "/storage/temporary_file/", handler=self._address)
        platform.route("POST", "/upload", handler=self._upload)

    def _address(self, request):
        self.count += 1
        return {"temporary_upload_url": self.platform.url + "/upload",
                "temporary_upload_kwargs": {"data": {"key": f"k{self.count}"}},
                "temporary_download_url": f"https://storage.test/{self.count}"}

    def _upload(self, request):
        address = [r for r in self.platform.requests if r.path == "/storage/temporary_file/"][-1]
        form = request.form()
        [content] = [part.data for part in form.values() if part.filename is not None]
        self.uploads.append((address.json()["file_name"], address.query.get("view_type"), content))
        return {}


@pytest.fixture
def storage(job_context, platform):
    return Storage(platform)


# --- geometry ------------------------------------------------------------------------------------

def test_geometry_result_uploads_a_glb_of_its_objects(storage):
    beam = Block(1, 2, 3)
    labels = [Label(Point(0, 0, 1), "Top"), Label(Point(1, 2, 3), "a", "b", size_factor=2, color=Color(255, 0, 0))]
    payload = GeometryResult(beam, labels)._serialize()
    assert payload == {"geometry": {"geometry": "https://storage.test/1", "geometry_type": "gltf", "labels": [
        {"x": 0.0, "y": 0.0, "z": 1.0, "text": ("Top",), "html": "Top", "size_factor": 1.0, "color": "#000000"},
        {"x": 1.0, "y": 2.0, "z": 3.0, "text": ("a", "b"), "html": "a, b", "size_factor": 2.0, "color": "#ff0000"},
    ]}}
    [(name, view_type, glb)] = storage.uploads
    assert (name, view_type) == ("brivet.gltf", None)
    scene = trimesh.load(io.BytesIO(glb), file_type="glb")
    assert sorted(scene.extents.tolist()) == pytest.approx([1.0, 2.0, 3.0])
    assert GeometryResult([beam])._serialize()["geometry"]["geometry"] == "https://storage.test/2"
    again = trimesh.load(io.BytesIO(storage.uploads[1][2]), file_type="glb")  # one object or a list of it
    assert (len(again.geometry), again.extents.tolist()) == (len(scene.geometry), scene.extents.tolist())


def test_geometry_and_data_result(storage):
    result = GeometryAndDataResult([Block(1, 1, 1)], DataGroup(a=DataItem("A", 1)))
    payload = result._serialize()
    assert list(payload) == ["geometry", "data"] and payload["data"][0]["key"] == "a"
    assert [type(s) for s in result._sub_results] == [_GeometrySubResult, _DataSubResult]


@pytest.mark.parametrize("geometry_type, lowered", [("3dm", "3dm"), ("GLTF", "gltf"), ("Ifc2X3", "ifc2x3")])
def test_a_geometry_file_is_uploaded_unchanged_under_its_lowered_type(storage, geometry_type, lowered):
    payload = GeometryResult(File.from_data(b"model bytes"), geometry_type=geometry_type)._serialize()["geometry"]
    assert payload == {"geometry": "https://storage.test/1", "geometry_type": lowered, "labels": []}
    assert storage.uploads == [(f"brivet.{lowered}", None, b"model bytes")]


@pytest.mark.parametrize("geometry_type", ["", "g-l", "a b", "gl.tf", "glTF\u0130"])
def test_an_invalid_geometry_type_uploads_nothing(storage, geometry_type):
    with pytest.raises(ValueError) as info:
        GeometryResult(File.from_data(b"x"), geometry_type=geometry_type)._serialize()
    assert str(info.value) == f"geometry_type '{geometry_type.lower()}' is not a valid file extension"
    assert storage.uploads == [] and storage.platform.requests == []


def test_geometry_type_checks():
    with pytest.raises(TypeError, match=r"Argument 'geometry_type' has incorrect type \(expected str, got int\)"):
        GeometryResult([], geometry_type=3)
    with pytest.raises(TypeError):
        GeometryResult([], [], "gltf")
    result = GeometryResult(Block(1, 1, 1), geometry_type=None)
    assert (result.labels, result.geometry_type) == (None, None)
    with pytest.raises(AttributeError):
        result._serialize()


def test_each_serialisation_exports_and_uploads_again(storage):
    sub_result = _GeometrySubResult([Block(1, 1, 1)])
    urls = [sub_result._serialize()["geometry"] for _ in range(2)]
    assert urls == ["https://storage.test/1", "https://storage.test/2"] and len(storage.uploads) == 2


def test_upload_failures_pass_through(job_context, platform, monkeypatch):
    platform.route("POST", "/storage/temporary_file/", status=500)
    with pytest.raises(requests.HTTPError):
        GeometryResult(File.from_data(b"x"))._serialize()
    monkeypatch.delenv("BRIVET_API_ENDPOINT")
    with pytest.raises(EnvironmentError, match="Environment is not set"):
        GeometryResult(File.from_data(b"x"))._serialize()


def test_geometry_read_back(platform):
    platform.route("GET", "/model.glb", body=b"glb bytes")
    stored = {"geometry": platform.url + "/model.glb", "geometry_type": "gltf",
              "labels": [Label(Point(1, 2, 3), "x", size_factor=3).serialize()]}
    data = _GeometrySubResult._deserialize(stored, api=None, workspace_id=1)
    assert data is stored and data["geometry"].getvalue_binary() == b"glb bytes"
    [label] = data["labels"]
    assert label.serialize() == Label(Point(1, 2, 3), "x", size_factor=3).serialize()
    with pytest.raises(KeyError):
        _GeometrySubResult._deserialize({"geometry": "u"}, api=None, workspace_id=1)


# --- 3D labels ------------------------------------------------------------------------------------

def test_labels():
    label = Label(Point(0, 0, 0), "only")
    assert label.text == "only" and label.point.x == 0.0
    assert Label(Point(0, 0, 0), "a", "b").text == ("a", "b")
    empty = Label(Point(0, 0, 0))
    assert (empty.serialize()["text"], empty.serialize()["html"]) == ((), "")
    with pytest.raises(IndexError):
        empty.text
    assert Label(Point(0, 0, 0), size_factor=10).size_factor == 10.0
    for factor in (0, -1, 10.5, float("nan")):
        with pytest.raises(ValueError, match=r"^Size factor must be in range 0 < factor <= 10$"):
            Label(Point(0, 0, 0), size_factor=factor)
    with pytest.warns(UserWarning, match="^Label text seems to be HTML code, will be shown as a plain string.$") as w:
        payload = Label(Point(0, 0, 0), "<b>a</b>", "<i>b</i>", "<br>").serialize()
    assert len(w) == 1 and payload["html"] == "<b>a</b>, <i>b</i>, <br>"
    with pytest.raises(TypeError):
        Label(Point(0, 0, 0), 5).serialize()


# --- image ----------------------------------------------------------------------------------------

@pytest.mark.parametrize("content, image_type", [
    (PNG, "png"), (JPEG, "jpeg"), (GIF, "gif"), (SVG.encode(), "svg"),
    (b'<?xml version="1.0"?>\n<!-- a\n comment -->\n<svg width="1"/>', "svg"),
    (b"<!DOCTYPE svg PUBLIC><svg/>", "svg"),
    (b"<!-- a -->x<b --> <svg/>", "svg"),
])
def test_image_types(content, image_type):
    payload = ImageResult(File.from_data(content))._serialize()
    assert payload == {"image": {"type": image_type, "data": base64.b64encode(content).decode()}}
    data = _ImageSubResult._deserialize(payload["image"], api=None, workspace_id=1)
    assert data["data"].getvalue_binary() == content and data["type"] == image_type


@pytest.mark.parametrize("content, message", [
    (WEBP, "Image type 'webp' is not one of the supported types ('svg', 'jpeg', 'png', 'gif')."),
    (PDF, "Image type 'pdf' is not one of the supported types ('svg', 'jpeg', 'png', 'gif')."),
    (b"\n" + SVG.encode(), "Could not determine the image type."),
    (b"\xef\xbb\xbf" + SVG.encode(), "Could not determine the image type."),
    (b"<SVG/>", "Could not determine the image type."),
    (b"", "Could not determine the image type."),
])
def test_image_type_errors(content, message):
    with pytest.raises(TypeError) as info:
        ImageResult(File.from_data(content))._serialize()
    assert str(info.value) == message


def test_expected_image_type():
    with pytest.raises(TypeError, match="^Expected image of type 'png', but got 'jpeg' instead.$"):
        _ImageSubResult(File.from_data(JPEG), "png")._serialize()
    assert _ImageSubResult(File.from_data(PNG), "png")._validate_type() == "png"
    assert _ImageSubResult(File.from_data(PNG), "")._validate_type() == "png"


def test_image_from_streams_and_paths(tmp_path):
    stream = io.BytesIO(PNG)
    stream.read()
    result = ImageResult(stream)
    [sub_result] = result._sub_results
    assert sub_result.image.getvalue_binary() == PNG and result.image is stream and sub_result._image_type is None
    assert result._sub_results[0].image is not sub_result.image
    assert ImageResult(io.StringIO(SVG))._serialize()["image"]["type"] == "svg"
    file = File.from_data(GIF)
    assert ImageResult(file)._sub_results[0].image is file
    path = tmp_path / "image.png"
    path.write_bytes(PNG)

    class AppImage(ImageResult):
        pass

    from_path = AppImage.from_path(str(path))
    assert type(from_path) is AppImage and from_path._serialize() == ImageResult(File.from_data(PNG))._serialize()
    with pytest.raises(FileNotFoundError):
        ImageResult.from_path(tmp_path / "missing.png")
    combined = ImageAndDataResult(io.BytesIO(GIF), DataGroup())
    assert list(combined._serialize()) == ["image", "data"]


# --- web, PDF, Plotly, IFC -------------------------------------------------------------------------

def test_web_result_uploads_html_given_as_text_stream_or_file(storage):
    stream = io.StringIO("<p>stream</p>")
    stream.read()
    for html, content in [("<p>text</p>", b"<p>text</p>"), (stream, b"<p>stream</p>"),
                          (File.from_data(b"<p>file</p>"), b"<p>file</p>")]:
        assert WebResult(html=html)._serialize() == {"web": {"url": f"https://storage.test/{storage.count}"}}
        assert storage.uploads[-1] == ("webview.html", ["web"], content)
    text_result = WebResult(html="<p>x</p>")
    first, second = text_result._sub_results, text_result._sub_results
    assert first[0].html is not second[0].html and text_result.html == "<p>x</p>"


def test_web_and_pdf_choice_between_url_and_document(storage):
    with pytest.warns(UserWarning, match="^Both html and url are defined, url is used$"):
        assert WebResult(html="<p/>", url="https://x")._serialize() == {"web": {"url": "https://x"}}
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert _WebSubResult(url="")._serialize() == {"url": ""}
        assert PDFResult(file=File.from_data(PDF), url="")._serialize() == {"pdf": {"url": "https://storage.test/1"}}
    assert storage.uploads == [("pdfview.pdf", ["pdf"], PDF)]
    with pytest.warns(UserWarning, match="^Both file and url are defined, url is used$"):
        assert PDFResult(file=File.from_data(PDF), url="https://x")._serialize() == {"pdf": {"url": "https://x"}}
    with pytest.raises(ValueError, match="^Either provide html or url named argument$"):
        WebResult()._serialize()
    with pytest.raises(ValueError, match="^Either provide file or url named argument$"):
        PDFResult(url="")._serialize()
    assert len(storage.uploads) == 1


@pytest.mark.parametrize("cls", [WebResult, PDFResult, WebAndDataResult])
def test_url_must_be_exactly_text(cls):
    for url in (b"https://x", type("Text", (str,), {})("https://x")):
        with pytest.raises(TypeError, match=r"Argument 'url' has incorrect type \(expected str"):
            cls(url=url)
    assert cls(url=None).url is None
    with pytest.raises(TypeError):
        cls("<p/>")


def test_from_path_of_web_and_pdf_results(tmp_path):
    path = tmp_path / "page.html"
    path.write_text("<p/>")

    class AppWeb(WebResult):
        pass

    class AppPDF(PDFResult):
        pass

    web, pdf = AppWeb.from_path(path), AppPDF.from_path(str(path))
    assert type(web) is AppWeb and web.url is None and web.html.getvalue_binary() == b"<p/>"
    assert type(pdf) is AppPDF and pdf.url is None and pdf.file.getvalue_binary() == b"<p/>"


def test_web_and_data_result_always_writes_data():
    group = DataGroup(a=DataItem("A", 1))
    for data in (None, DataGroup()):
        [_, data_sub_result] = WebAndDataResult(url="u", data=data)._sub_results
        assert data_sub_result.data == DataGroup() and data_sub_result.data is not data
    assert WebAndDataResult(url="u", data=group)._sub_results[1].data is group
    assert list(WebAndDataResult(url="u")._serialize()) == ["web", "data"]


def test_plotly():
    figure = {"data": [{"x": [1, 2]}], "layout": {}}
    result = PlotlyResult(figure)
    assert result.figure is figure
    assert result._serialize() == {"plotly": {"figure": json.dumps(figure)}}
    assert PlotlyResult(figure='{"data": []}')._serialize() == {"plotly": {"figure": '{"data": []}'}}
    assert _PlotlySubResult([1])._serialize() == {"figure": [1]}
    assert list(PlotlyAndDataResult(figure, DataGroup())._serialize()) == ["plotly", "data"]
    assert PlotlyAndDataResult(figure, None)._sub_results[1].data is None
    stored = {"figure": "{}"}
    assert _PlotlySubResult._deserialize(stored, api=None, workspace_id=1) is stored
    with pytest.raises(TypeError):
        PlotlyAndDataResult(figure)


def test_ifc(storage):
    assert IFCResult(File.from_data(b"ISO-10303-21;"))._serialize() == {
        "ifc": {"url": "https://storage.test/1", "file_source_id": None}}
    assert storage.uploads == [("brivet.ifc", None, b"ISO-10303-21;")]
    resource = FileResource(3, 12)
    result = IFCAndDataResult(resource, DataGroup())
    assert result._sub_results[0].ifc is resource
    requests_before = len(storage.platform.requests)
    assert result._serialize() == {"ifc": {"url": None, "file_source_id": 12}, "data": []}
    assert len(storage.platform.requests) == requests_before
    with pytest.raises(NotImplementedError):
        IFCResult("model.ifc")._serialize()


def test_document_read_back(platform):
    platform.route("GET", "/doc", body=b"content")
    for sub_result in (_WebSubResult, _PDFSubResult):
        file = sub_result._deserialize({"url": platform.url + "/doc"}, api=None, workspace_id=1)
        assert file.getvalue_binary() == b"content"
    api = object()
    for stored in ({"url": None, "file_source_id": 12}, {"url": "", "file_source_id": 12}):
        resource = _IFCSubResult._deserialize(stored, api=api, workspace_id=3)
        assert (resource._workspace_id, resource._source_id, resource._api) == (3, 12, api)
    file = _IFCSubResult._deserialize({"url": platform.url + "/doc"}, api=api, workspace_id=3)
    assert file.getvalue_binary() == b"content"
    with pytest.raises(KeyError, match="url"):
        _WebSubResult._deserialize({}, api=None, workspace_id=1)
    with pytest.raises(TypeError):
        _PDFSubResult._deserialize({"url": "u"}, workspace_id=1)


def test_result_whose_sub_result_writes_the_result_raises_recursion_error():
    class Again(_SubResult):
        _type = "again"

        def __init__(self, result):
            self.result = result

        def _serialize(self):
            return self.result._serialize()

    class Looping(DataResult):
        @property
        def _sub_results(self):
            return [Again(self)]

    depth_support.raises_recursion_error(Looping(DataGroup())._serialize)


def test_svg_check_does_not_keep_what_a_rebound_re_gave_at_its_first_use():
    printed = run_python("""
        import types
        from brivet import views
        from brivet.core import File

        svg = File.from_data(b'<svg width="1"/>')
        original = views.re
        views.re = types.SimpleNamespace(compile=lambda *args: None, DOTALL=original.DOTALL)
        try:
            print(views.ImageResult(svg)._serialize()["image"]["type"])
        except AttributeError as error:
            print(type(error).__name__)
        views.re = original
        print(views.ImageResult(svg)._serialize()["image"]["type"])
    """)
    assert printed.split()[-1] == "svg"


class AppObject:
    pass


@pytest.mark.parametrize("make", [
    lambda app: TableResult([[app]], column_headers=[app]),
    lambda app: _TableSubResult([[app]], None, None, app),
    lambda app: TableCell(app, text_color=app),
    lambda app: MapResult([MapPoint(1, 2, identifier=app)], [app], app, interaction_groups={"g": [app]}),
    lambda app: MapLegend([(app, "label")]),
    lambda app: Label(app, "text"),
    lambda app: GeometryResult(app, labels=[app]),
    lambda app: WebResult(html=app),
    lambda app: PlotlyResult(app),
    lambda app: IFCResult(app),
    lambda app: InteractionEvent("map_select", app),
    lambda app: DataView("l", description=None, app=app),
], ids=["table result", "table sub-result", "cell", "map result", "legend", "label", "geometry result", "web result",
        "plotly result", "ifc result", "interaction event", "view"])
def test_objects_holding_app_objects_in_a_cycle_are_collected(make):
    app = AppObject()
    app.held = make(app)
    ref = weakref.ref(app)
    del app
    gc.collect()
    assert ref() is None


def test_containers_build_new_sub_results_at_each_read():
    for result in (DataResult(DataGroup()), GeometryResult([]), PDFResult(url="u"), IFCResult(None)):
        first, second = result._sub_results, result._sub_results
        assert first is not second and all(a is not b for a, b in zip(first, second))
        assert result._version == 1


def test_a_stored_job_result_is_read_back_through_the_registry(platform):
    from brivet import core
    from brivet.tollan import API, Job
    api = API(environment=platform.url, token="t")
    platform.route("GET", "/doc", body=b"%PDF")
    stored = {"pdf": {"url": platform.url + "/doc"}, "ifc": {"url": None, "file_source_id": 4},
              "image": {"type": "png", "data": base64.b64encode(PNG).decode()}, "table": {"data": []}, "other": 1}
    result = Job(api, 3, 7)._parse_result(stored)
    assert result["pdf"].getvalue_binary() == b"%PDF" and result["other"] == 1
    assert (result["ifc"]._workspace_id, result["ifc"]._source_id, result["ifc"]._api) == (3, 4, api)
    assert result["image"]["data"].getvalue_binary() == PNG and result["table"] == {"data": []}
    assert core._get_view_result_types()["geometry"] is _GeometrySubResult


@pytest.mark.parametrize("serialize, variable", [
    (lambda f: GeometryResult(f)._serialize(), "url"),
    (lambda f: PDFResult(file=f)._serialize(), "url"),
    (lambda f: WebResult(html=f)._serialize(), "url"),
    (lambda f: IFCResult(f)._serialize(), "url"),
    (lambda f: ImageResult(f)._serialize(), "image_type"),
])
def test_an_error_the_stream_swallows_leaves_the_result_unbound(job_context, platform, serialize, variable):
    # The upload fails at the platform, the image check on the unreadable stream.
    platform.route("POST", "/storage/temporary_file/", status=500)
    with pytest.raises(UnboundLocalError, match=unbound_message(variable)):
        serialize(SwallowingFile.from_data(b"not an image"))
