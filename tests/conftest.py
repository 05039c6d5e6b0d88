import os
import sys

import pytest

# The helper modules beside this file must import under any pytest import mode.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from platform_server import PlatformServer  # noqa: E402


@pytest.fixture(scope="session")
def _platform_server():
    server = PlatformServer()
    yield server
    server.close()


@pytest.fixture
def platform(_platform_server):
    """The loopback platform, with no routes and no recorded requests."""
    _platform_server.clear()
    yield _platform_server
    _platform_server.clear()


@pytest.fixture
def job_context(platform, monkeypatch):
    """A running job in workspace 1 whose platform is the loopback server."""
    from brivet.core import _Context

    monkeypatch.setenv("BRIVET_API_ENDPOINT", platform.url)
    monkeypatch.delenv("API_HOST", raising=False)
    monkeypatch.delenv("BRIVET_ADDON_ENDPOINT", raising=False)
    monkeypatch.setattr(_Context, "job_token", "test-token")
    monkeypatch.setattr(_Context, "workspace_id", 1)
    _Context.api_local_cache.clear()
    yield _Context
    _Context.api_local_cache.clear()


@pytest.fixture
def worker(job_context, platform, monkeypatch):
    """The platform's worker on the loopback server (``LoopbackWorker``); the waits between state
    polls take no time and are recorded in ``worker.clock.sleeps``."""
    from brivet.external import external_program
    from platform_server import FakeClock, LoopbackWorker

    loopback = LoopbackWorker(platform)
    loopback.clock = FakeClock()
    monkeypatch.setattr(external_program, "time", loopback.clock)
    return loopback
