import base64
import io

from munch import Munch

from brivet import result
from brivet.core import File
from brivet.views import ImageResult

MODULES = [result]

# The classes as app code imports them, so that a rebound module global reaches
# only the native code that looks it up.
(BrivetResult, DownloadResult, OptimizationResult, OptimizationResultElement, SetParamsResult) = (
    result.BrivetResult, result.DownloadResult, result.OptimizationResult, result.OptimizationResultElement,
    result.SetParamsResult)

PNG = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")


def _params():
    return {"tab": {"section": {"length": 10, "name": "beam", "items": [{"x": 1.5}]}}}


def _set_params_payload(params):
    outcome = SetParamsResult(params)
    return [outcome._serialize(), SetParamsResult(Munch(params))._serialize(), outcome.get("tab")]


def _optimization():
    elements = [OptimizationResultElement(_params(), {"weight": 1200, "utilisation": 0.85}),
                OptimizationResultElement(Munch(a=1), {"weight": 900})]
    return elements, PNG


def _optimization_payload(state):
    elements, png = state
    outcome = OptimizationResult(elements, ["tab.section.length"], output_headers={"weight": "Weight"},
                                 image=ImageResult(File.from_data(png)))
    combined = BrivetResult(optimization_result=OptimizationResult(elements[:1]),
                            set_params_result=SetParamsResult({"a": 1}))
    return [outcome._serialize(), combined._serialize()]


def _download(state):
    # Serialising uploads, which needs the platform; what is kept and read back does not.
    text, data = state
    single = DownloadResult(text, "my report é.txt", "latin-1")
    buffered = DownloadResult(io.BytesIO(data), "data.bin")
    archive = DownloadResult(zipped_files={"a/b.txt": io.BytesIO(data)}, file_name="all files.zip")
    read_back = DownloadResult._deserialize({"url": "https://storage.test/1"}, api=None, workspace_id=1)
    return [single._file_name, single._file_content, single._encoding, buffered._file_name,
            archive._file_name, list(archive._zipped_files), read_back.source,
            result._create_safe_file_name("a b/c.txt")]


OPERATIONS = [
    ("set-params result", _params, _set_params_payload),
    ("optimisation and combined results", _optimization, _optimization_payload),
    ("download results without upload", lambda: ("content", b"\x00\x01"), _download),
]
