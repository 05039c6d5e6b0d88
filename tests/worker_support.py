"""Helpers for the tests of the worker analyses."""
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
