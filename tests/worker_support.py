"""Helpers for the tests of the worker analyses."""
import pytest

from bad_input import INTERNAL_TEXTS
from brivet.core import File


class TrackedFile(File):
    """An in-memory File that keeps the streams it opened."""

    def __init__(self, data):
        super().__init__()
        self._store(data)
        self.opened = []

    def open_binary(self):
        stream = super().open_binary()
        self.opened.append(stream)
        return stream


def outcome(call, *args, **kwargs):
    """What a call ends in, as data to compare between runs: ("result", value) or the type name
    and text of an ordinary exception. An internal error is raised, never returned."""
    try:
        return "result", call(*args, **kwargs)
    except SystemError:
        raise
    except Exception as error:
        if any(text in str(error) for text in INTERNAL_TEXTS):
            raise
        return type(error).__name__, str(error)


def rebound_errors(message):
    """An error class that app code rebound, as (replacement, the exception type that raising
    `message` with it gives, that exception's args): what `raise Name(message)` gives."""
    return [(None, TypeError, ("'NoneType' object is not callable",)),
            (lambda text: None, TypeError, ("exceptions must derive from BaseException",)),
            (lambda text: 7, TypeError, ("exceptions must derive from BaseException",)),
            (KeyError, KeyError, (message,)),
            (lambda text: ValueError("made", text), ValueError, ("made", message))]


def assert_raised_as_rebound(monkeypatch, target, name, call, message):
    """`call()` raises `target.<name>(message)` with the name looked up when it raises."""
    for replacement, error, args in rebound_errors(message):
        monkeypatch.setattr(target, name, replacement)
        with pytest.raises(error) as raised:
            call()
        assert type(raised.value) is error and raised.value.args == args


def replaced(owner, name, value, then):
    """Sets an attribute that app code can replace, then runs `then`."""
    setattr(owner, name, value)
    return then()


def with_result(analysis, result):
    """`analysis` with `result` as the worker's result, as after a run."""
    analysis._get_result_content = lambda: result
    return analysis
