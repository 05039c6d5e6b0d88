"""Loopback HTTP server standing in for the platform (REST API, file storage, add-on services,
worker) in tests.

    server = PlatformServer()            # started on 127.0.0.1, ephemeral port
    server.route("GET", "/workspaces/1/", json={"id": 1})
    server.route("POST", "/jobs/", status=201, json={"uid": 7})
    server.route("GET", "/jobs/7/", [Reply(json={"status": "running"}),
                                     Reply(json={"status": "success"})])
    ...
    server.requests[-1].json()
    server.close()

Routes match the method and the exact path (without query); ``route_regex`` matches the path
with ``re.fullmatch``. A route registered later wins over an earlier one for the same request.
A sequence of replies is answered in order, its last reply repeating; ``times`` retires a route
after that many requests, so that earlier routes answer again. Unrouted requests get 404 with a
JSON body. Every request is recorded, including unrouted ones.
"""
import base64
import json as _json
import re
import threading
from dataclasses import dataclass
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from requests.structures import CaseInsensitiveDict


@dataclass
class Reply:
    status: int = 200
    json: object = None
    body: bytes = b""
    headers: dict = None

    def encode(self):
        headers = dict(self.headers or {})
        body = self.body
        if self.json is not None:
            body = _json.dumps(self.json).encode("utf-8")
            headers.setdefault("Content-Type", "application/json")
        elif isinstance(body, str):
            body = body.encode("utf-8")
        return self.status, headers, body or b""


@dataclass
class FormPart:
    name: str
    filename: str
    content_type: str
    data: bytes


class RecordedRequest:
    def __init__(self, method, target, headers, body):
        parts = urlsplit(target)
        self.method = method
        self.path = parts.path
        self.query = parse_qs(parts.query, keep_blank_values=True)
        self.headers = CaseInsensitiveDict(headers)
        self.body = body
        self.match = None  # the re.Match of a regex route

    def json(self):
        return _json.loads(self.body)

    @property
    def text(self):
        return self.body.decode("utf-8")

    def form(self):
        """The parts of a multipart/form-data body by field name."""
        match = re.search(r'boundary="?([^";]+)"?', self.headers.get("Content-Type", ""))
        if match is None:
            raise ValueError("not a multipart body")
        delimiter = b"--" + match.group(1).encode("ascii")
        sections = self.body.split(delimiter)
        if sections[-1].strip() != b"--":
            raise ValueError("multipart body is not terminated")
        parts = {}
        for section in sections[1:-1]:
            if not section.startswith(b"\r\n") or not section.endswith(b"\r\n"):
                raise ValueError("malformed multipart section")
            head, _, data = section[2:-2].partition(b"\r\n\r\n")
            headers = CaseInsensitiveDict(
                line.split(": ", 1) for line in head.decode("utf-8").split("\r\n"))
            disposition = headers["Content-Disposition"]
            name = re.search(r'\bname="([^"]*)"', disposition).group(1)
            filename = re.search(r'\bfilename="([^"]*)"', disposition)
            parts[name] = FormPart(name, filename and filename.group(1),
                                   headers.get("Content-Type"), data)
        return parts

    def __repr__(self):
        return f"<RecordedRequest {self.method} {self.path}>"


class Route:
    def __init__(self, method, path, pattern, replies, times):
        self.method = method.upper()
        self.path = path
        self.pattern = pattern
        self.replies = replies
        self.times = times
        self.requests = []  # the requests this route answered

    def matches(self, request):
        if self.method != request.method or (self.times is not None and len(self.requests) >= self.times):
            return False
        if self.pattern is None:
            return self.path == request.path
        request.match = self.pattern.fullmatch(request.path)
        return request.match is not None

    def take(self, request):
        """The reply for ``request``: a Reply or a handler still to be called."""
        reply = self.replies[min(len(self.requests), len(self.replies) - 1)]
        self.requests.append(request)
        return reply


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in two writes; without this, a kept-alive connection waits for the
    # client's delayed ACK (about 40 ms) before every body.
    disable_nagle_algorithm = True

    def _read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            chunks = []
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip(), 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass  # trailers
                    return b"".join(chunks)
                chunks.append(self.rfile.read(size))
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length") or 0))

    def _handle(self):
        request = RecordedRequest(self.command, self.path, self.headers.items(), self._read_body())
        status, headers, body = self.server.platform._dispatch(request).encode()
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = do_OPTIONS = _handle

    def log_message(self, format, *args):
        pass


class PlatformServer:
    def __init__(self, host="127.0.0.1"):
        self._lock = threading.Lock()
        self._routes = []
        self.requests = []
        self.errors = []  # exceptions raised by handlers (answered with 500)
        self._server = ThreadingHTTPServer((host, 0), _Handler)
        self._server.daemon_threads = True
        self._server.platform = self
        self.port = self._server.server_address[1]
        self.url = f"http://{host}:{self.port}"
        self._thread = threading.Thread(target=self._server.serve_forever, args=(0.05,), daemon=True)
        self._thread.start()

    def route(self, method, path, response=None, *, status=200, json=None, body=None, headers=None,
              handler=None, times=None):
        """Answer ``method`` ``path`` with ``response`` (a Reply, a handler(request) returning a
        Reply or a JSON value, or a sequence of those), else with the reply made of the keywords."""
        return self._add(Route(method, path, None, self._replies(response, status, json, body,
                                                                 headers, handler), times))

    def route_regex(self, method, pattern, response=None, *, status=200, json=None, body=None,
                    headers=None, handler=None, times=None):
        return self._add(Route(method, None, re.compile(pattern),
                               self._replies(response, status, json, body, headers, handler), times))

    @staticmethod
    def _replies(response, status, json, body, headers, handler):
        response = handler if response is None else response
        if response is None:
            return [Reply(status=status, json=json, body=body or b"", headers=headers)]
        if isinstance(response, (list, tuple)):
            if not response:
                raise ValueError("empty reply sequence")
            return list(response)
        return [response]

    def _add(self, route):
        with self._lock:
            self._routes.append(route)
        return route

    def _dispatch(self, request):
        with self._lock:
            self.requests.append(request)
            route = next((r for r in reversed(self._routes) if r.matches(request)), None)
            reply = route.take(request) if route is not None else None
        if route is None:
            return Reply(status=404, json={"detail": f"No route for {request.method} {request.path}"})
        if not callable(reply):
            return reply
        try:
            reply = reply(request)
        except Exception as exc:  # surfaced to the test through .errors
            self.errors.append(exc)
            return Reply(status=500, json={"detail": f"{type(exc).__name__}: {exc}"})
        return reply if isinstance(reply, Reply) else Reply(json=reply)

    def clear(self):
        with self._lock:
            self._routes.clear()
            self.requests.clear()
            self.errors.clear()

    def close(self):
        self._server.shutdown()
        self._server.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()


class FakeClock:
    """Stands in for the ``time`` module of a poller: ``sleep`` advances ``monotonic`` at once
    and is recorded in ``sleeps``."""

    def __init__(self, now=1000.0):
        self.now = now
        self.sleeps = []

    def monotonic(self):
        return self.now

    def time(self):
        return self.now

    def sleep(self, seconds):
        self.sleeps.append(seconds)
        self.now += seconds


class LoopbackWorker:
    """The platform's worker jobs on a PlatformServer.

    Takes job documents at POST /external-analysis/jobs/ (recorded, parsed, in ``documents``),
    answers "running" to the first ``running`` state polls of a job (None: always), then
    "failed" with ``error`` when it is set, ``status`` when that is set, else "success", and gives
    ``result`` at /external-analysis/jobs/<id>/result/.
    """
    JOBS = "/external-analysis/jobs/"

    def __init__(self, server):
        self.documents = []
        self.result = {}
        self.error = None
        self.status = None
        self.running = 0
        self._polls = {}
        server.route("POST", self.JOBS, handler=self._submit)
        server.route_regex("GET", r"/external-analysis/jobs/(\d+)/", handler=self._state)
        server.route_regex("GET", r"/external-analysis/jobs/(\d+)/result/", handler=self._result)

    @property
    def job(self):
        """The members of the last submitted job."""
        return self.documents[-1]["job"]

    @staticmethod
    def body(data):
        """A file body as the worker writes it into a result."""
        return base64.b64encode(data).decode("ascii")

    def _submit(self, request):
        self.documents.append(_json.loads(request.body, object_pairs_hook=dict))
        return Reply(status=201, json={"id": len(self.documents)})

    def _state(self, request):
        job_id = int(request.match.group(1))
        polls = self._polls[job_id] = self._polls.get(job_id, 0) + 1
        if self.running is None or polls <= self.running:
            return {"status": "running", "error_message": None}
        if self.error is not None:
            return {"status": "failed", "error_message": self.error}
        return {"status": self.status or "success", "error_message": None}

    def _result(self, request):
        return Reply(json=self.result)
