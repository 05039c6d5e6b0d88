"""Shared by the result and view tests: a file whose stream swallows errors, and the interpreter's text for
a variable read before it was assigned."""
import sys

from brivet.core import File


def unbound_message(variable):
    """The pattern of the running interpreter's UnboundLocalError text for `variable`."""
    if sys.version_info >= (3, 11):
        return f"^cannot access local variable '{variable}' where it is not associated with a value$"
    return f"^local variable '{variable}' referenced before assignment$"


class SwallowingFile(File):
    """A File whose stream cannot be read and swallows every error raised while it is open."""

    def open_binary(self):
        class Swallowing:
            def __enter__(self):
                return object()

            def __exit__(self, *exc_info):
                return True

        return Swallowing()
