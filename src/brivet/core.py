# Platform module: stands in for the platform's own brivet.core; not part of the kit's native deliverables.
"""Job context, file and colour values and HTTP helpers that the kit takes from the platform.

Configuration:

* ``BRIVET_API_ENDPOINT`` (else ``API_HOST``): base URL of the platform's REST API.
* ``BRIVET_ADDON_ENDPOINT``: base URL of the add-on template services; when it is not set,
  the services are reached under ``addons/`` of the REST API's base URL.
"""
import functools
import importlib
import inspect
import io
import numbers
import os
import random as _random
import re
import sys
import uuid
import warnings
from collections import OrderedDict
from urllib.parse import urljoin, urlsplit

import requests
from requests.adapters import HTTPAdapter
from urllib3.util.retry import Retry

__all__ = ["File", "Color", "ISCLOSE_ATOL", "ISCLOSE_RTOL"]

# Tolerances for math.isclose on coordinates (metres): relative 1e-9 absorbs rounding of
# large coordinates after transforms, absolute 1e-9 that of values near zero.
ISCLOSE_RTOL = 1e-9
ISCLOSE_ATOL = 1e-9

_USER_AGENT = "brivet-platform/1.0"
_FETCH_TIMEOUT = 60
_MAX_REDIRECTS = 10
_CHUNK_SIZE = 64 * 1024


# ---------------------------------------------------------------------------------------------
# Job context and HTTP helpers
# ---------------------------------------------------------------------------------------------

def _make_session(retry=None):
    session = requests.Session()
    if retry is not None:
        adapter = HTTPAdapter(max_retries=retry)
        session.mount("http://", adapter)
        session.mount("https://", adapter)
    return session


# Connection errors are retried for every verb; 5xx replies only for idempotent verbs
# (urllib3's default), because a streamed POST body cannot be sent twice.
_RETRY = Retry(total=3, backoff_factor=0.1,
               status_forcelist=(500, 502, 503, 504), raise_on_status=False)


class _Context:
    """Process-wide context of the running job, read through class attributes."""
    job_token = None
    workspace_id = None
    # One map for the whole process, emptied in place between jobs.
    api_local_cache = OrderedDict()
    session = _make_session()
    session_with_retries = _make_session(_RETRY)


def _get_requests_user_agent_header():
    return {"User-Agent": _USER_AGENT}


def _get_requests_headers(token):
    return {"User-Agent": _USER_AGENT, "Authorization": f"Bearer {token}"}


def _url_slash(url):
    return url if url.endswith("/") else url + "/"


# Waits (seconds, count) before the cap, each at least the minimum interval (the first three
# are the minimum itself); the sequence never ends.
_POLLING_STEPS = ((0.0, 3), (2.0, 2), (5.0, 2), (10.0, 3))
_POLLING_CAP = 30.0


def _get_wait_times_for_stepwise_polling(minimum_interval=1.0):
    minimum_interval = float(minimum_interval)
    if minimum_interval < 0:
        raise ValueError("minimum_interval must not be negative")

    def waits():
        for wait, count in _POLLING_STEPS:
            for _ in range(count):
                yield max(minimum_interval, wait)
        while True:
            yield max(minimum_interval, _POLLING_CAP)

    return waits()


def _quote_form_name(name):
    return name.replace('"', "%22").replace("\r", "%0D").replace("\n", "%0A")


class _MultipartEncoder:
    """Streamed multipart/form-data body: one part per text field, then the stream as part "file".

    The stream is read in chunks from its current position, so the whole file is never held in
    memory. ``len`` is the body size when the stream can tell its size (``requests`` then sends a
    Content-Length), else None (``requests`` then sends the body chunked).
    """
    FILE_FIELD = "file"

    def __init__(self, fields, stream):
        self._stream = stream
        self._boundary = uuid.uuid4().hex
        self.content_type = f"multipart/form-data; boundary={self._boundary}"
        head = []
        for name, value in (fields or {}).items():
            if not isinstance(value, (bytes, bytearray)):
                value = str(value).encode("utf-8")
            head.append(self._part_header(f'name="{_quote_form_name(str(name))}"'))
            head.append(bytes(value) + b"\r\n")
        filename = os.path.basename(str(getattr(stream, "name", "") or "")) or "file"
        head.append(self._part_header(
            f'name="{self.FILE_FIELD}"; filename="{_quote_form_name(filename)}"',
            "Content-Type: application/octet-stream\r\n"))
        self._head = b"".join(head)
        self._tail = f"\r\n--{self._boundary}--\r\n".encode("ascii")
        self._chunks = self._generate()
        self._pending = b""
        self._remaining = self._body_length()

    def _part_header(self, disposition, extra=""):
        return (f"--{self._boundary}\r\nContent-Disposition: form-data; {disposition}\r\n"
                f"{extra}\r\n").encode("utf-8")

    def _body_length(self):
        try:
            position = self._stream.tell()
            end = self._stream.seek(0, io.SEEK_END)
            self._stream.seek(position)
        except (AttributeError, OSError, ValueError):
            return None
        return len(self._head) + max(0, end - position) + len(self._tail)

    def _generate(self):
        yield self._head
        while True:
            chunk = self._stream.read(_CHUNK_SIZE)
            if not chunk:
                break
            yield bytes(chunk)
        yield self._tail

    @property
    def len(self):
        return self._remaining

    def read(self, size=-1):
        data = self._pending
        while size is None or size < 0 or len(data) < size:
            chunk = next(self._chunks, None)
            if chunk is None:
                break
            data += chunk
        if size is not None and size >= 0:
            data, self._pending = data[:size], data[size:]
        else:
            self._pending = b""
        if self._remaining is not None:
            self._remaining = max(0, self._remaining - len(data))
        return data

    def __iter__(self):
        while True:
            chunk = self.read(_CHUNK_SIZE)
            if not chunk:
                return
            yield chunk


def _addon_base_url():
    base = os.environ.get("BRIVET_ADDON_ENDPOINT")
    if base:
        return _url_slash(base)
    api = os.environ.get("BRIVET_API_ENDPOINT") or os.environ.get("API_HOST")
    if not api:
        raise EnvironmentError("Add-on service is not configured")
    return _url_slash(api) + "addons/"


def _post_on_addon_endpoint(path, payload, timeout=60, error_mapping=None):
    """POST ``payload`` as JSON to the add-on service at ``path`` and return the reply object.

    The service reports a failure with an error status or a reply
    {"error": {"type": <name>, "message": <text>}}; the class that ``error_mapping`` gives for
    the type name is raised with the message, any other failure raises InternalError.
    """
    url = _addon_base_url() + path.lstrip("/")
    if _Context.job_token:
        headers = _get_requests_headers(_Context.job_token)
    else:
        headers = _get_requests_user_agent_header()
    try:
        response = _Context.session_with_retries.post(url, json=payload, headers=headers,
                                                      timeout=timeout)
    except requests.RequestException as exc:
        _raise_addon_error(None, f"Add-on service could not be reached ({type(exc).__name__})",
                           error_mapping, exc)
    try:
        reply = response.json()
    except ValueError:
        reply = None
    error = reply.get("error") if isinstance(reply, dict) else None
    if response.ok and isinstance(reply, dict) and not error:
        return reply
    error = error if isinstance(error, dict) else {}
    message = error.get("message") or f"Add-on service failed (status {response.status_code})"
    _raise_addon_error(error.get("type"), message, error_mapping)


def _raise_addon_error(error_type, message, error_mapping, cause=None):
    error_class = (error_mapping or {}).get(error_type) if error_type else None
    if error_class is None:
        from brivet.errors import InternalError
        error_class = InternalError
    raise error_class(message) from cause


# ---------------------------------------------------------------------------------------------
# Result bases and registries
# ---------------------------------------------------------------------------------------------

class _SerializableObject:
    """Base of objects that the app runner serialises."""


class _Result:
    """Base of view and button results."""


# Result type string -> result class; filled by whoever provides the result classes.
_VIEW_RESULT_TYPES = {}
_BUTTON_RESULT_TYPES = {}


# The sub-result classes of brivet.views, registered under their type strings when the registry
# is first read (the views module itself registers nothing at its load).
_VIEW_SUB_RESULT_CLASSES = ("_GeometrySubResult", "_ImageSubResult", "_GeoJSONSubResult", "_WebSubResult",
                            "_PlotlySubResult", "_PDFSubResult", "_IFCSubResult", "_DataSubResult",
                            "_TableSubResult")


def _get_view_result_types():
    return _registered(_VIEW_RESULT_TYPES, "views", _VIEW_SUB_RESULT_CLASSES)


# The button results of brivet.result, registered the same way.
_BUTTON_RESULT_CLASSES = ("SetParamsResult", "DownloadResult", "OptimizationResult")


def _get_button_result_types():
    return _registered(_BUTTON_RESULT_TYPES, "result", _BUTTON_RESULT_CLASSES)


def _registered(registry, module_name, class_names):
    """The registry, with the named classes of brivet.<module_name> added under their type strings
    when that module can be imported."""
    try:
        module = importlib.import_module(f"brivet.{module_name}")
    except ImportError:
        return registry
    for name in class_names:
        cls = getattr(module, name)
        registry.setdefault(cls._type, cls)
    return registry


class _OrderedClass(type):
    """Metaclass giving each class ``__fields__``: the names bound in its own class body, in
    definition order, leaving out dunder names, functions, methods and properties."""

    def __new__(mcs, name, bases, namespace, **kwargs):
        cls = super().__new__(mcs, name, bases, namespace, **kwargs)
        cls.__fields__ = tuple(key for key, value in namespace.items() if _is_field(key, value))
        return cls


def _is_field(key, value):
    if key.startswith("__") and key.endswith("__"):
        return False
    return not (inspect.isroutine(value) or isinstance(value, (staticmethod, classmethod, property)))


# ---------------------------------------------------------------------------------------------
# Argument deprecation
# ---------------------------------------------------------------------------------------------

def _warn_deprecated(message):
    # Attribute the warning to the first caller outside this module, also under stacked wrappers.
    frame, level = sys._getframe(0), 1
    while frame is not None and frame.f_globals.get("__name__") == __name__:
        frame, level = frame.f_back, level + 1
    warnings.warn(message, DeprecationWarning, stacklevel=level)


def _renamed_argument_deprecation(old_name, new_name, upgrade_id):
    """Decorator: a call with keyword ``old_name`` reaches the callable as ``new_name``."""
    def decorator(fun):
        @functools.wraps(fun)
        def wrapper(*args, **kwargs):
            if old_name in kwargs:
                if new_name in kwargs:
                    raise TypeError(f"Arguments '{old_name}' and '{new_name}' cannot both be given")
                _warn_deprecated(f"Argument '{old_name}' is renamed to '{new_name}' (upgrade {upgrade_id}).")
                kwargs[new_name] = kwargs.pop(old_name)
            return fun(*args, **kwargs)
        return wrapper
    return decorator


def _removed_argument_deprecation(name, argument_index, upgrade_id):
    """Decorator: the removed argument ``name`` (by keyword, or positionally at
    ``argument_index``, counting ``self`` as 0) is dropped from the call."""
    def decorator(fun):
        @functools.wraps(fun)
        def wrapper(*args, **kwargs):
            if name in kwargs:
                del kwargs[name]
            elif len(args) > argument_index:
                args = args[:argument_index] + args[argument_index + 1:]
            else:
                return fun(*args, **kwargs)
            _warn_deprecated(f"Argument '{name}' is removed and has no effect (upgrade {upgrade_id}).")
            return fun(*args, **kwargs)
        return wrapper
    return decorator


# ---------------------------------------------------------------------------------------------
# Colour
# ---------------------------------------------------------------------------------------------

class Color:
    """An RGB colour of three integers 0 to 255; immutable."""
    __slots__ = ("_rgb",)

    def __init__(self, r, g, b):
        rgb = []
        for channel, value in zip("rgb", (r, g, b)):
            if isinstance(value, bool) or not isinstance(value, numbers.Integral):
                raise TypeError(f"Color component '{channel}' must be an integer, "
                                f"got {type(value).__name__}")
            if not 0 <= value <= 255:
                raise ValueError(f"Color component '{channel}' must be between 0 and 255, got {value}")
            rgb.append(int(value))
        object.__setattr__(self, "_rgb", tuple(rgb))

    def __setattr__(self, key, value):
        raise AttributeError("Color is immutable")

    def __reduce__(self):
        return type(self), self._rgb

    @classmethod
    def black(cls):
        return cls(0, 0, 0)

    @classmethod
    def white(cls):
        return cls(255, 255, 255)

    @classmethod
    def brivet_black(cls):
        return cls(38, 38, 38)

    @classmethod
    def random(cls):
        return cls(*(_random.randint(0, 255) for _ in range(3)))

    @classmethod
    def from_hex(cls, hex_):
        if not isinstance(hex_, str):
            raise TypeError(f"Hex colour must be a str, got {type(hex_).__name__}")
        match = re.fullmatch(r"#?([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})", hex_)
        if match is None:
            raise ValueError(f"Invalid hex colour: {hex_!r}")
        return cls(*(int(part, 16) for part in match.groups()))

    # The zeruzeve code keeps red in the lowest byte: r + 256 * g + 65536 * b.
    @classmethod
    def from_zeruzeve(cls, value):
        if isinstance(value, bool) or not isinstance(value, numbers.Integral):
            raise TypeError(f"Colour code must be an integer, got {type(value).__name__}")
        if not 0 <= value <= 0xFFFFFF:
            raise ValueError(f"Colour code must be between 0 and 16777215, got {value}")
        value = int(value)
        return cls(value & 0xFF, (value >> 8) & 0xFF, value >> 16)

    @property
    def zeruzeve(self):
        r, g, b = self._rgb
        return r | (g << 8) | (b << 16)

    @property
    def r(self):
        return self._rgb[0]

    @property
    def g(self):
        return self._rgb[1]

    @property
    def b(self):
        return self._rgb[2]

    @property
    def rgb(self):
        return self._rgb

    @property
    def hex(self):
        return "#{:02x}{:02x}{:02x}".format(*self._rgb)

    def __iter__(self):
        return iter(self._rgb)

    def __eq__(self, other):
        if not isinstance(other, Color):
            return NotImplemented
        return self._rgb == other._rgb

    def __hash__(self):
        return hash(self._rgb)

    def __repr__(self):
        return "Color(r={}, g={}, b={})".format(*self._rgb)


# ---------------------------------------------------------------------------------------------
# File
# ---------------------------------------------------------------------------------------------

class _FileStream(io.BytesIO):
    """Stream over a File's content; what is written becomes the content when it is closed."""

    def __init__(self, file, content):
        super().__init__(content)
        self._file = file
        self._written = False

    def write(self, data):
        self._written = True
        return super().write(data)

    def writelines(self, lines):
        for line in lines:
            self.write(line)

    def truncate(self, size=None):
        self._written = True
        return super().truncate(size)

    def close(self):
        if not self.closed and self._written:
            self._file._store(self.getvalue())
        super().close()


def _same_origin(url_a, url_b):
    a, b = urlsplit(url_a), urlsplit(url_b)
    return (a.scheme, a.hostname, a.port) == (b.scheme, b.hostname, b.port)


class File:
    """File content in memory, on a local path, or at a URL (fetched when first read)."""

    def __init__(self):
        self._buffer = io.BytesIO()
        self._path = None
        self._url = None
        self._headers = None

    @classmethod
    def from_data(cls, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        elif not isinstance(data, (bytes, bytearray, memoryview)):
            raise TypeError(f"File data must be bytes or str, got {type(data).__name__}")
        file = cls()
        file._buffer = io.BytesIO(bytes(data))
        return file

    @classmethod
    def from_path(cls, file_path):
        path = os.fspath(file_path)
        open(path, "rb").close()  # fail now for a missing or unreadable path
        file = cls()
        file._buffer = None
        file._path = path
        return file

    @classmethod
    def from_url(cls, url, headers=None):
        file = cls()
        file._buffer = None
        file._url = url
        file._headers = dict(headers or {})
        return file

    def _store(self, data):
        if self._buffer is None:
            self._buffer = io.BytesIO()
        self._buffer.seek(0)
        self._buffer.truncate()
        self._buffer.write(data)
        self._buffer.seek(0)

    def _fetch(self):
        url, headers = self._url, dict(self._headers)
        for _ in range(_MAX_REDIRECTS + 1):
            response = _Context.session_with_retries.get(url, headers=headers, allow_redirects=False,
                                                         timeout=_FETCH_TIMEOUT)
            location = response.headers.get("Location")
            if not (response.is_redirect and location):
                response.raise_for_status()
                return response.content
            target = urljoin(url, location)
            # Credentials stay with the host they were given for.
            if not _same_origin(url, target):
                headers = {k: v for k, v in headers.items() if k.lower() != "authorization"}
            url = target
        raise requests.TooManyRedirects(f"Exceeded {_MAX_REDIRECTS} redirects")

    def _load(self):
        if self._buffer is None:
            if self._path is not None:
                with open(self._path, "rb") as stream:
                    return stream.read()
            self._store(self._fetch())
        return self._buffer.getvalue()

    @property
    def source(self):
        """The backing byte buffer of an in-memory file (writable, e.g. by ZipFile), else the path
        or URL of the file."""
        if self._path is not None:
            return self._path
        if self._url is not None:
            return self._url
        return self._buffer

    def open_binary(self):
        if self._path is not None:
            return open(self._path, "rb")
        return _FileStream(self, self._load())

    def open(self, encoding="utf-8"):
        return io.TextIOWrapper(self.open_binary(), encoding=encoding)

    def getvalue_binary(self):
        return self._load()

    def getvalue(self, encoding="utf-8"):
        return self._load().decode(encoding)

    def __repr__(self):
        if self._path is not None:
            return f"File(path={self._path!r})"
        if self._url is not None:
            # The query may carry a signature, the headers credentials: show neither.
            return f"File(url={self._url.split('?', 1)[0]!r})"
        return f"File(<{len(self._buffer.getvalue())} bytes in memory>)"
