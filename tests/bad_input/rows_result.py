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


# --- hooks of app subclasses and attributes app code can replace ------------------------------------

def _returning(base, name, value):
    """A subclass of `base` whose method `name` returns `value`."""
    return type(f"Hostile{base.__name__}", (base,), {name: lambda self, *args, **kwargs: value})


def _with(obj, **attributes):
    for name, value in attributes.items():
        setattr(obj, name, value)
    return obj


def _optimization(**attributes):
    return _with(result.OptimizationResult([_ELEMENT], ["a"], {"a": "A"}), **attributes)._serialize()


ROWS += [
    ("SetParamsResult._data attribute", lambda v: _with(result.SetParamsResult({}), _data=v)._serialize()),
    ("SetParamsResult._type attribute", lambda v: _with(result.SetParamsResult({}), _type=v)._serialize()),
    ("OptimizationResultElement._analysis_result attribute",
     lambda v: _with(result.OptimizationResultElement({}), _analysis_result=v)._serialize({"a": "A"})),
    ("OptimizationResult._results attribute", lambda v: _optimization(_results=v)),
    ("OptimizationResult._view_results attribute", lambda v: _optimization(_view_results=v)),
    ("OptimizationResult._output_headers attribute", lambda v: _optimization(_output_headers=v)),
    ("OptimizationResult view _serialize hook", lambda v: _optimization(
        _view_results=[_with(_returning(result.ImageResult, "_serialize", v)(io.BytesIO()), _view_type_name=v)])),
    ("OptimizationResultElement._serialize hook", lambda v: _optimization(
        _results=[_returning(result.OptimizationResultElement, "_serialize", v)({})])),
    ("BrivetResult held _serialize hook", lambda v: result.BrivetResult(
        None, _returning(result.SetParamsResult, "_serialize", v)({}))._serialize()),
    ("BrivetResult held attribute", lambda v: _with(result.BrivetResult(), _download_result=v)._serialize()),
    ("DownloadResult(zipped_files items hook)", lambda v: result.DownloadResult(
        zipped_files=_returning(dict, "items", v)(), file_name="a.zip")._serialize()),
    ("DownloadResult._zipped_files attribute", lambda v: _with(
        result.DownloadResult(zipped_files={}, file_name="a.zip"), _zipped_files=v)._serialize()),
]
