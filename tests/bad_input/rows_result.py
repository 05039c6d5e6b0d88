import io

from brivet import result

_ELEMENT = result.OptimizationResultElement({"t": {"a": 1}}, {"a": 1})


def _zip(zipped):
    # The last member is refused, so no row ever reaches an upload.
    zipped["last"] = None
    return result.DownloadResult(zipped_files=zipped, file_name="a.zip")._serialize()


ROWS = [
    ("SetParamsResult(params)", lambda v: result.SetParamsResult(v)._serialize()),
    ("SetParamsResult.get", lambda v: result.SetParamsResult({"a": 1}).get(v)),
    ("SetParamsResult._deserialize", lambda v: result.SetParamsResult._deserialize(v, api=None, workspace_id=1)),
    ("DownloadResult(file_content)", lambda v: result.DownloadResult(v, "a.txt")),
    ("DownloadResult(file_name)", lambda v: result.DownloadResult("x", v)),
    ("DownloadResult(encoding)", lambda v: result.DownloadResult("x", "a.txt", v)),
    ("DownloadResult(zipped_files)", lambda v: result.DownloadResult(zipped_files=v, file_name="a.zip")._serialize()),
    ("DownloadResult(zip member name)", lambda v: _zip({v: io.BytesIO(b"x")})),
    ("DownloadResult(zip member)", lambda v: _zip({"a.txt": v})),
    ("DownloadResult._deserialize", lambda v: result.DownloadResult._deserialize(v, api=None, workspace_id=1)),
    ("_create_safe_file_name", lambda v: result._create_safe_file_name(v)),
    ("OptimizationResultElement(params)", lambda v: result.OptimizationResultElement(v)._serialize(None)),
    ("OptimizationResultElement(analysis_result)",
     lambda v: result.OptimizationResultElement({}, v)._serialize({"a": "A"})),
    ("OptimizationResultElement._serialize", lambda v: _ELEMENT._serialize(v)),
    ("OptimizationResult(results)", lambda v: result.OptimizationResult(v)._serialize()),
    ("OptimizationResult(result_column_names_input)",
     lambda v: result.OptimizationResult([_ELEMENT], v)._serialize()),
    ("OptimizationResult(output_headers)",
     lambda v: result.OptimizationResult([_ELEMENT], output_headers=v)._serialize()),
    ("OptimizationResult(image)", lambda v: result.OptimizationResult([], image=v)._serialize()),
    ("OptimizationResult._deserialize", lambda v: result.OptimizationResult._deserialize(v, api=None, workspace_id=1)),
    ("BrivetResult(optimization_result)", lambda v: result.BrivetResult(optimization_result=v)._serialize()),
    ("BrivetResult(set_parameters_result)", lambda v: result.BrivetResult(None, v)._serialize()),
    ("BrivetResult(download_result)", lambda v: result.BrivetResult(download_result=v)._serialize()),
]
