# Platform module: stands in for the platform's own brivet.external.external_program; not part of
# the kit's native deliverables.
"""Jobs of outside programs on the platform's worker.

Interface for the analyses built on it:

* ``ExternalProgram(queue_name, version=1)``: base of every worker analysis.

  - ``execute(timeout=1200)``: writes the job, submits it through the platform's REST API to the
    worker queue ``queue_name`` and polls until the worker is done. A worker failure goes to
    ``_handle_execution_error(message)``; when that returns, ``ExecutionError(message)`` is raised.
    A job still running at ``timeout`` seconds raises ``TimeoutError``; a cancelled one
    ``ExecutionError``.
  - Job hooks, one per subclass: ``_generate_job_content()`` returns a ``_JobContent``; or
    ``_write_job_content(w)`` writes the job's JSON members (``"name": value`` joined by ", ",
    no braces) into the text stream ``w``.
  - ``_write_file_content_to_file(w, r, base64_encoding=True)``: writes the whole content of the
    byte stream ``r`` into ``w`` as Base64 text (no quotes).
  - ``_get_result_content()``: the worker's result mapping after ``execute`` (an empty one before).
  - ``_get_result(key, *, as_file=False)``: the file body under ``key`` of the result as a
    ``BytesIO`` (or a ``File``), None when the result holds none.

* ``_JobContent(**members)``: job members in order; values must be JSON-able.
* ``_get_file_body(body)``: a result file body (Base64 text) as a ``BytesIO``; None for None.
* ``_dseries_exception_map``: worker message -> (user text, error class) for the D-series programs.
* ``_get_dseries_file_body(result_content, extension)``: the output file of a D-series program
  with that extension as a ``BytesIO``, or None.

Wire form (platform REST API at ``BRIVET_API_ENDPOINT``, else ``API_HOST``; job token as bearer):

* ``POST external-analysis/jobs/`` with ``{"queue_name": ..., "version": ..., "timeout": ...,
  "job": {<members>}}`` answers 201 ``{"id": <int>}``;
* ``GET external-analysis/jobs/<id>/`` answers ``{"status": "queued" | "running" | "success" |
  "failed" | "cancelled", "error_message": <text or null>}``;
* ``GET external-analysis/jobs/<id>/result/`` answers the result mapping; file bodies in it are
  Base64 text, output files listed as ``"files": [{"filename": ..., "body": ...}, ...]``.
"""
import base64
import binascii
import io
import json
import logging
import math
import numbers
import os
import tempfile
import time

import requests

from brivet.core import (File, _Context, _get_requests_headers, _get_requests_user_agent_header,
                         _get_wait_times_for_stepwise_polling, _url_slash)
from brivet.errors import ExecutionError, LicenseError

__all__ = ["ExternalProgram"]

logger = logging.getLogger(__name__)

_JOBS_PATH = "external-analysis/jobs/"
_SUBMIT_TIMEOUT = 300  # seconds for sending the job document (it may hold large files)
_POLL_TIMEOUT = 30
_MINIMUM_POLLING_INTERVAL = 1.0
_DEFAULT_TIMEOUT = 1200
# A multiple of 3 bytes, so that the Base64 text of consecutive chunks joins without padding.
_BASE64_CHUNK = 3 * 64 * 1024


class _JobContent:
    """The members of a job, in the order given; every value must be JSON-able."""

    def __init__(self, **members):
        self.members = members

    def _write(self, w):
        w.write(", ".join(f"{json.dumps(name)}: {json.dumps(value)}" for name, value in self.members.items()))

    def __eq__(self, other):
        if not isinstance(other, _JobContent):
            return NotImplemented
        return list(self.members.items()) == list(other.members.items())

    __hash__ = None

    def __repr__(self):
        return f"_JobContent({', '.join(f'{k}={v!r}' for k, v in self.members.items())})"


def _get_file_body(body):
    """A result file body (Base64 text) as a BytesIO at its start; None when there is no file."""
    if body is None:
        return None
    if not isinstance(body, str):
        raise TypeError(f"File body must be Base64 text, got {type(body).__name__}")
    try:
        return io.BytesIO(base64.b64decode(body, validate=True))
    except binascii.Error as error:
        raise ExecutionError("The worker returned a file body that is not valid Base64") from error


# Worker messages of the D-series programs (D-Stability, D-Odovireruz, R-Ezoderoduzi).
_dseries_exception_map = {
    "Error converting input file": (
        "Input file could not be read by the program, please check the input file", ExecutionError),
    "Error calling executable": (
        "Cannot complete analysis, please check inputs, license and server", ExecutionError),
    "Error reading output file": (
        "The program gave no output, please check the input file", ExecutionError),
    "Executable not found": (
        "The program is not installed on the worker, please check the worker installation", ExecutionError),
    "License not available": (
        "The program cannot be executed, please check the license on the worker", LicenseError),
}


def _get_dseries_file_body(result_content, extension):
    """The output file of a D-series program whose name ends with ``extension``, or None."""
    if not isinstance(extension, str) or not extension:
        return None
    for entry in result_content.get("files") or ():
        filename = entry.get("filename")
        if isinstance(filename, str) and len(filename) > len(extension) and filename.endswith(extension):
            return _get_file_body(entry.get("body"))
    return None


def _api_base_url():
    api = os.environ.get("BRIVET_API_ENDPOINT") or os.environ.get("API_HOST")
    if not api:
        raise EnvironmentError("The platform's API is not configured (BRIVET_API_ENDPOINT)")
    return _url_slash(api)


def _headers():
    if _Context.job_token:
        return _get_requests_headers(_Context.job_token)
    return _get_requests_user_agent_header()


def _reply_detail(response):
    text = response.text[:500]
    return f"status {response.status_code}" + (f": {text}" if text else "")


def _check_timeout(timeout):
    if isinstance(timeout, bool) or not isinstance(timeout, numbers.Real):
        raise TypeError(f"timeout must be a number of seconds, got {type(timeout).__name__}")
    if math.isnan(timeout) or timeout < 0:
        raise ValueError(f"timeout must be a non-negative number of seconds, got {timeout}")
    return timeout


class ExternalProgram:
    """Base of an analysis that an outside program performs on the platform's worker.

    A subclass passes its worker queue and version to this constructor and defines one job hook:
    ``_generate_job_content`` or ``_write_job_content``.
    """

    def __init__(self, queue_name, version=1):
        self._queue_name = queue_name
        self._version = version
        self._result_content = None

    # -- hooks --------------------------------------------------------------------------------

    def _generate_job_content(self):
        """The job's members as a _JobContent; None leaves the job to ``_write_job_content``."""
        return None

    def _write_job_content(self, w):
        """Writes the job's JSON members into the text stream ``w``."""
        raise NotImplementedError(f"{type(self).__name__} defines no job content: "
                                  "override _generate_job_content or _write_job_content")

    def _handle_execution_error(self, message):
        """Raises the error that a worker message stands for; returns None for any other."""
        return None

    # -- helpers for the hooks ----------------------------------------------------------------

    @staticmethod
    def _write_file_content_to_file(w, r, base64_encoding=True):
        """Writes the whole content of the byte stream ``r`` (from its start when it can seek)
        into the text stream ``w``: as Base64 text, or else as the text escaped for a JSON string.
        A seekable stream is left at the position it had."""
        position = None
        if r.seekable():
            position = r.tell()
            r.seek(0)
        try:
            if base64_encoding:
                while True:
                    chunk = _read_exactly(r, _BASE64_CHUNK)
                    if chunk:
                        w.write(base64.b64encode(chunk).decode("ascii"))
                    if len(chunk) < _BASE64_CHUNK:
                        break
            else:
                w.write(json.dumps(r.read().decode("utf-8"))[1:-1])
        finally:
            if position is not None:
                r.seek(position)

    # -- running ------------------------------------------------------------------------------

    def execute(self, timeout=_DEFAULT_TIMEOUT):
        """Runs the analysis on the worker and waits at most ``timeout`` seconds for it.

        :raises ExecutionError: the worker reported a failure (or a mapped error of the analysis).
        :raises TimeoutError: the analysis did not finish in time.
        """
        timeout = _check_timeout(timeout)
        self._result_content = None
        job_id = self._submit(timeout)
        self._result_content = self._wait(job_id, timeout)

    def _submit(self, timeout):
        with tempfile.TemporaryFile("w+", encoding="utf-8", newline="") as document:
            document.write("{")
            document.write(f'"queue_name": {json.dumps(self._queue_name)}, '
                           f'"version": {json.dumps(self._version)}, '
                           f'"timeout": {json.dumps(timeout)}, "job": {{')
            content = self._generate_job_content()
            if content is None:
                self._write_job_content(document)
            elif isinstance(content, _JobContent):
                content._write(document)
            else:
                raise TypeError(f"Job content must be a _JobContent, got {type(content).__name__}")
            document.write("}}")
            document.flush()
            body = document.buffer
            body.seek(0)
            url = _api_base_url() + _JOBS_PATH
            headers = dict(_headers(), **{"Content-Type": "application/json"})
            try:
                response = _Context.session.post(url, data=body, headers=headers, timeout=_SUBMIT_TIMEOUT)
            except requests.RequestException as error:
                raise ExecutionError(f"The analysis could not be submitted ({type(error).__name__})") from error
        if response.status_code not in (200, 201):
            raise ExecutionError(f"The analysis could not be submitted ({_reply_detail(response)})")
        job_id = _json_reply(response).get("id")
        if isinstance(job_id, bool) or not isinstance(job_id, int):
            raise ExecutionError("The platform returned no id for the submitted analysis")
        return job_id

    def _wait(self, job_id, timeout):
        url = f"{_api_base_url()}{_JOBS_PATH}{job_id}/"
        waits = _get_wait_times_for_stepwise_polling(minimum_interval=_MINIMUM_POLLING_INTERVAL)
        deadline = time.monotonic() + timeout
        while True:
            state = _json_reply(self._get(url))
            status = state.get("status")
            if status == "success":
                result = _json_reply(self._get(url + "result/"))
                logger.info("Analysis %s on worker queue %r finished", job_id, self._queue_name)
                return result
            if status == "failed":
                message = state.get("error_message")
                message = message if isinstance(message, str) else None
                self._handle_execution_error(message)
                raise ExecutionError(message or "The analysis failed on the worker")
            if status == "cancelled":
                raise ExecutionError("The analysis was cancelled")
            if status not in ("queued", "running"):
                raise ExecutionError(f"The platform reported an unknown state of the analysis: {status!r}")
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError(f"The analysis did not finish within {timeout} seconds")
            # The last wait ends at the deadline, where the job is asked once more.
            wait = min(next(waits), remaining)
            logger.info("Analysis %s is %s, waiting %s seconds", job_id, status, wait)
            time.sleep(wait)

    @staticmethod
    def _get(url):
        try:
            response = _Context.session_with_retries.get(url, headers=_headers(), timeout=_POLL_TIMEOUT)
        except requests.RequestException as error:
            raise ExecutionError(f"The state of the analysis could not be read ({type(error).__name__})") from error
        if response.status_code != 200:
            raise ExecutionError(f"The state of the analysis could not be read ({_reply_detail(response)})")
        return response

    # -- results ------------------------------------------------------------------------------

    def _get_result_content(self):
        """The worker's result after ``execute``; an empty mapping before it."""
        return self._result_content if self._result_content is not None else {}

    def _get_result(self, key, *, as_file=False):
        """The file under ``key`` of the result as a BytesIO, or a File when ``as_file`` is true;
        None when the result holds no file there."""
        body = _get_file_body(self._get_result_content().get(key))
        if body is None or not as_file:
            return body
        return File.from_data(body.getvalue())


def _read_exactly(stream, size):
    """Up to ``size`` bytes; fewer only at the end of the stream (raw streams may return less)."""
    chunks, wanted = [], size
    while wanted:
        chunk = stream.read(wanted)
        if not chunk:
            break
        chunks.append(bytes(chunk))
        wanted -= len(chunk)
    return b"".join(chunks)


def _json_reply(response):
    try:
        reply = response.json()
    except ValueError:
        reply = None
    if not isinstance(reply, dict):
        raise ExecutionError(f"The platform's reply about the analysis is not a JSON object ({_reply_detail(response)})")
    return reply
