"""An example app run end to end outside the platform.

It stops a job with a UserError that marks two fields of its input form as
invalid, and prints the user-error JSON that the platform's editor receives.
Then it models a small steel frame (a slab on a grid of columns), exports it
as the glTF binary file of a geometry view, writes the file to a local folder
and prints its path, size and node names.

Then its controller shows three views of the frame, a geometry view, a data
view and a map view, the way the platform's runner shows them: it calls each
decorated method, validates the result and prints the view's payload. The
geometry view uploads its GLB to the platform's temporary file storage, played
here by a small local stand-in that keeps each upload in a folder of its own.

Everything the example writes lives in one temporary folder, removed at the end.

Then it declares the frame's input form (a page with a tab and a section, a
step, fields of every common kind, a dynamic array, a table, buttons and
static elements), prints the form JSON the editor receives for one parameter
set, and decodes a parameter set as the editor sends it back: colours, dates,
points, areas, entities and uploaded files become objects.
Then it presses the controller's download button: the method returns a
download result holding a zip archive of the frame's GLB and a quantities
table, and serialising it uploads the archive to the same stand-in storage.
"""
import email
import email.policy
import http.server
import io
import json
import os
import struct
import tempfile
import threading
import zipfile

import trimesh

from brivet.core import Color
from brivet.errors import InputViolation, UserError
from brivet.geometry import BidirectionalPattern, Group, Material, TransformableObject, _GLTF
from brivet.core import _Context
from brivet.geometry import Point
from brivet import parametrization as form
from brivet.geometry import GeoPoint
from brivet.tollan import API
from brivet.result import DownloadResult
from brivet.views import (DataGroup, DataItem, DataResult, DataView, GeometryResult, GeometryView, Label,
                          MapLegend, MapPoint, MapPolygon, MapResult, MapView, Summary, SummaryItem)


def check_geometry(params):
    violations = []
    if params["width"] <= 0:
        violations.append(InputViolation("Width must be positive", ["geometry.dimensions.width"]))
    if params["height"] > 2 * params["width"]:
        violations.append(InputViolation("The beam is too slender",
                                         ["geometry.dimensions.width", "geometry.dimensions.height"]))
    if violations:
        raise UserError("The geometry is not valid", input_violations=violations)


class Block(TransformableObject):
    """A box-shaped solid centred on its own origin, the way an app adds a shape of its own."""

    def __init__(self, size, material, *, identifier=None):
        super().__init__(identifier=identifier)
        self.size = size
        self.material = material

    def _to_trimesh(self):
        mesh = trimesh.creation.box(self.size)
        mesh.visual = self.material._to_trimesh(len(mesh.vertices))
        return mesh


def build_frame(bays_x=3, bays_y=2, spacing_x=2.5, spacing_y=3.0, height=3.0):
    concrete = Material("concrete", density=2400, color=Color(190, 190, 185))
    steel = Material("steel", density=7850, metalness=0.9, roughness=0.35, color=Color(70, 90, 120))
    column = Block((0.3, 0.3, height), steel, identifier="column").translate((0, 0, height / 2))
    columns = BidirectionalPattern(column, [1, 0, 0], [0, 1, 0], bays_x, bays_y, spacing_x, spacing_y)
    slab_size = (spacing_x * (bays_x - 1) + 1.0, spacing_y * (bays_y - 1) + 1.0, 0.25)
    slab = Block(slab_size, concrete, identifier="slab").translate(
        (spacing_x * (bays_x - 1) / 2, spacing_y * (bays_y - 1) / 2, height + 0.125))
    return Group([columns, slab], identifier="frame")


def glb_nodes(data):
    json_length = struct.unpack_from("<I", data, 12)[0]
    return json.loads(data[20:20 + json_length])["nodes"]


# --- views ---------------------------------------------------------------------------------------

class Controller:
    """The app's controller: three views of the frame."""
    summary = Summary(slab_area=SummaryItem("Slab area", float, "quantities", "slab.area", suffix="m2"))

    @GeometryView("3D frame", duration_guess=2, x_axis_to_right=True)
    def frame_view(self, params, **kwargs):
        return GeometryResult(build_frame(), labels=[Label(Point(0, 0, 3.3), "column A1")])

    @DataView("Quantities")
    def quantities(self, params, **kwargs):
        slab = DataItem("Slab", None, subgroup=DataGroup(
            area=DataItem("Area", 6.0 * 4.0, suffix="m2", number_of_decimals=1),
            volume=DataItem("Volume", 6.0 * 4.0 * 0.25, suffix="m3", number_of_decimals=2)))
        return DataResult(DataGroup(columns=DataItem("Columns", 6), slab=slab))

    @MapView("Site")
    def site(self, params, **kwargs):
        plot = MapPolygon([MapPoint(52.0110, 4.3560), MapPoint(52.0110, 4.3580), MapPoint(52.0122, 4.3580),
                           MapPoint(52.0122, 4.3560)], title="Plot", color=Color(60, 140, 60), identifier="plot")
        frame = MapPoint(52.0116, 4.3570, title="Frame", icon="square-filled", identifier="frame")
        return MapResult([plot, frame], legend=MapLegend([(Color(60, 140, 60), "Plot")]),
                         interaction_groups={"buildings": [frame]})

    def download_frame(self, params, **kwargs):
        """The method of the download button: the frame's GLB and its quantities in one zip archive."""
        quantities = io.BytesIO()
        quantities.write(b"part,count\ncolumn,6\nslab,1\n")  # returned as written: uploaded whole all the same
        return DownloadResult(zipped_files={"frame.glb": _GLTF.to_gltf(build_frame()), "quantities.csv": quantities},
                              file_name="frame export.zip")


def start_temporary_storage(folder):
    """Stands in for the platform's temporary file storage: hands out an upload address and writes
    the uploaded file into `folder`. Returns the server (its address is the REST API's host)."""

    class Storage(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            body = self.rfile.read(int(self.headers["Content-Length"]))
            if self.path.startswith("/storage/temporary_file/"):
                name = os.path.basename(json.loads(body)["file_name"])
                host, port = self.server.server_address
                reply = {"temporary_upload_url": f"http://{host}:{port}/upload/{name}",
                         "temporary_upload_kwargs": {"data": {}},
                         "temporary_download_url": "file://" + os.path.join(folder, name)}
            else:
                form = email.message_from_bytes(
                    b"Content-Type: " + self.headers["Content-Type"].encode() + b"\r\n\r\n" + body,
                    policy=email.policy.HTTP)
                [upload] = [part for part in form.iter_parts() if part.get_filename()]
                with open(os.path.join(folder, os.path.basename(self.path)), "wb") as stream:
                    stream.write(upload.get_payload(decode=True))
                reply = {}
            data = json.dumps(reply).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, format, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Storage)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def show_views(folder):
    """Lists the controller's views and shows each, as the platform's runner does in a job; `folder`
    is the storage's."""
    server = start_temporary_storage(folder)
    os.environ["BRIVET_API_ENDPOINT"] = "http://{}:{}/".format(*server.server_address)
    _Context.job_token = "example-token"
    controller = Controller()
    try:
        for name in ("frame_view", "quantities", "site"):
            view = getattr(Controller, name)
            print(f"view list entry of {name}:", json.dumps(view.__self__._serialize()))
            result = view(controller, {})
            result._validate(Controller.summary, name)
            print(f"{result._view_type_name} view payload:", json.dumps(result._serialize()))
    finally:
        server.shutdown()
        server.server_close()
    print("uploaded to the storage:", ", ".join(sorted(os.listdir(folder))))


# --- input form ----------------------------------------------------------------------------------

def _check_slab(params, **kwargs):
    """Runs when the user leaves the design step."""
    if params.design.slab_thickness <= 0:
        raise UserError("The slab needs a thickness")


class FrameForm(form.Parametrization):
    """The frame's input form, as an app declares it."""
    _materials = ["steel", "concrete"]

    intro = form.Text("Design a frame of columns carrying a slab.")
    site = form.Page("Site", views=["site"], width=40)
    site.location = form.Tab("Location")
    site.location.address = form.Section("Address", description="Where the frame stands")
    site.location.address.street = form.TextField("Street")
    site.location.address.position = form.GeoPointField("Position", default=GeoPoint(52.0116, 4.3570))
    site.location.address.plot = form.GeoPolygonField("Plot")
    site.location.address.survey = form.FileField("Survey", [".pdf", ".dwg"], max_size=10_000_000)
    site.location.address.neighbour = form.SiblingEntityOptionField("Neighbour", entity_type_names=["Frame"])
    site.gap = form.LineBreak()
    site.note = form.HiddenField("Note")
    design = form.Step("Design", views=["frame_view", "quantities"], on_next=_check_slab, next_label="Check")
    design.bays = form.IntegerField("Bays", min=1, max=10, default=3)
    design.spacing = form.NumberField("Spacing", suffix="m", min=1.0, default=2.5, step=0.5)
    design.material = form.OptionField("Material", _materials, default="steel")
    design.braced = form.BooleanField("Braced")
    design.slab_thickness = form.NumberField("Slab thickness", suffix="m", default=0.25,
                                             visible=form.IsEqual(form.Lookup("design.material"), "concrete"))
    design.colour = form.ColorField("Colour", default=Color(70, 90, 120))
    design.start = form.DateField("Start of construction")
    design.columns = form.DynamicArray("Columns", row_label="Column", default=[{"height": 3.0}])
    design.columns.height = form.NumberField("Height", suffix="m")
    design.columns.foundation = form.ChildEntityOptionField("Foundation", entity_type_names=["Pile"])
    design.loads = form.Table("Loads")
    design.loads.case = form.TextField("Case")
    design.loads.value = form.NumberField("Value", suffix="kN")
    design.beam = form.GeometrySelectField("Beam to check", view="frame_view")
    design.report = form.DownloadButton("Download report", "report")
    design.optimise = form.ActionButton("Optimise", "optimise")


def show_form():
    """Prints the form JSON of one parameter set and decodes a parameter set the editor sends."""
    sent = {
        "site": {"location": {"address": {"street": "Main street 1", "position": {"lat": 52.0116, "lon": 4.357},
                                          "plot": [{"lat": 52.011, "lon": 4.356}, {"lat": 52.011, "lon": 4.358},
                                                   {"lat": 52.0122, "lon": 4.358}, {"lat": 52.011, "lon": 4.356}],
                                          "survey": 21, "neighbour": 8}},
                 "note": "kept"},
        "design": {"bays": 3, "spacing": 2.5, "material": "steel", "braced": False, "slab_thickness": 0.25,
                   "colour": {"r": 70, "g": 90, "b": 120}, "start": "2025-03-01",
                   "columns": [{"height": 3.0, "foundation": 31}, {"height": 3.5, "foundation": None}],
                   "loads": [{"case": "dead", "value": 12.0}], "beam": None},
    }
    param_types = {
        "site.location.address.street": {"type": "text"},
        "site.location.address.position": {"type": "geo_point"},
        "site.location.address.plot": {"type": "geo_polygon"},
        "site.location.address.survey": {"type": "file"},
        "site.location.address.neighbour": {"type": "sibling_entity"},
        "design.colour": {"type": "color"},
        "design.start": {"type": "date"},
        "design.columns": {"type": "DynamicArray", "sub_types": {"height": {"type": "number"},
                                                                 "foundation": {"type": "child_entity"}}},
        "design.loads": {"type": "table", "sub_types": {"case": {"type": "text"}, "value": {"type": "number"}}},
    }
    api = API(environment="http://127.0.0.1:1/", token="example-token")  # entities stay lazy: nothing is sent
    params = form._deserialize_params(param_types, sent, workspace_id=1, api=api)
    form_json = FrameForm()._generate(params, entity_id=1, entity_name="Frame 1", workspace_id=1)
    print("form JSON:", json.dumps(form_json))
    address = params.site.location.address
    print("decoded: position", address.position, "| plot of", len(address.plot.points), "points",
          "| survey file", address.survey._source_id, "| neighbour entity", address.neighbour.id,
          "| colour", params.design.colour, "| start", params.design.start,
          "| column foundations", [getattr(row.foundation, "id", None) for row in params.design.columns])
    print("encoded again:", json.dumps(form._serialize_params(params)) == json.dumps(sent))
def press_download_button(folder):
    """Serialises the download button's result as the runner does: the archive goes to the storage."""
    server = start_temporary_storage(folder)
    os.environ["BRIVET_API_ENDPOINT"] = "http://{}:{}/".format(*server.server_address)
    _Context.job_token = "example-token"
    try:
        payload = Controller().download_frame({})._serialize()
    finally:
        server.shutdown()
        server.server_close()
    print("download button payload:", json.dumps(payload))
    with zipfile.ZipFile(payload["download"]["url"][len("file://"):]) as archive:
        print("archive members:", ", ".join(f"{i.filename} ({i.file_size} bytes)" for i in archive.infolist()))


def main():
    try:
        check_geometry({"width": -1.0, "height": 3.0})
    except UserError as error:
        print("user error:", error)
        print(json.dumps(error._serialize(), indent=2, sort_keys=True))

    with tempfile.TemporaryDirectory(prefix="brivet-example-") as work:
        local, storage = os.path.join(work, "local"), os.path.join(work, "storage")
        os.mkdir(local)
        os.mkdir(storage)
        data = _GLTF.to_gltf(build_frame()).getvalue_binary()
        path = os.path.join(local, "frame.glb")
        with open(path, "wb") as stream:
            stream.write(data)
        nodes = glb_nodes(data)
        print(f"frame GLB written locally: {path} ({len(data)} bytes, {len(nodes)} nodes)")
        print("named nodes:", ", ".join(node["name"] for node in nodes if "name" in node))

        show_views(storage)
        show_form()
        press_download_button(storage)


if __name__ == "__main__":
    main()
