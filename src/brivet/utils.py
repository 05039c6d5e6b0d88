# Platform module: stands in for the platform's own brivet.utils; not part of the kit's native
# deliverables.
"""Small checks that the kit takes from the platform.

* ``_validate_jinja_identifier(identifier)``: whether ``identifier`` is a dotted name that a
  template can address: ASCII letters, digits and underscores, not starting with a digit, in
  parts joined by single dots (``name``, ``_a.b2.c``). Anything that is not a str is refused.
"""
import re

__all__ = []

_JINJA_IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)*")


def _validate_jinja_identifier(identifier):
    return isinstance(identifier, str) and _JINJA_IDENTIFIER.fullmatch(identifier) is not None
