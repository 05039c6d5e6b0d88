"""Shared by the result and view tests: a file whose stream swallows errors."""
from brivet.core import File


class SwallowingFile(File):
    """A File whose stream cannot be read and swallows every error raised while it is open."""

    def open_binary(self):
        class Swallowing:
            def __enter__(self):
                return object()

            def __exit__(self, *exc_info):
                return True

        return Swallowing()
