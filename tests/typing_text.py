"""Texts of typing constructs as the running interpreter writes them.

The expected signatures in the tests are written as inspect writes them from
Python 3.9 on. Earlier interpreters spell unions with None differently
(Optional[X] is Union[X, NoneType] on 3.8); `as_written_here` turns such a
text into the running interpreter's own spelling by building each Optional
and Union with this interpreter's typing module and letting inspect write it."""
import inspect
import re
import typing

_FORMS = re.compile(r"(?<![\w.])(Optional|Union)\[")
_placeholders = {}


def _placeholder(text: str) -> type:
    """A class that inspect writes as `text` (equal texts give the same class)."""
    if text not in _placeholders:
        cls = type("placeholder", (), {"__module__": "builtins"})
        cls.__qualname__ = text
        _placeholders[text] = cls
    return _placeholders[text]


def _closing_bracket(text: str, opening: int) -> int:
    depth = 0
    for i in range(opening, len(text)):
        depth += {"[": 1, "]": -1}.get(text[i], 0)
        if depth == 0:
            return i
    raise ValueError(f"unbalanced brackets in {text!r}")


def _arguments(text: str):
    """The comma-separated arguments of a subscription, split at the top level."""
    parts, depth, start = [], 0, 0
    for i, char in enumerate(text):
        depth += {"[": 1, "]": -1}.get(char, 0)
        if char == "," and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    parts.append(text[start:].strip())
    return parts


def _construct(text: str):
    if text in ("None", "NoneType"):
        return type(None)
    match = _FORMS.match(text)
    if match and _closing_bracket(text, match.end() - 1) == len(text) - 1:
        arguments = tuple(_construct(part) for part in _arguments(text[match.end():-1]))
        return getattr(typing, match.group(1))[arguments if len(arguments) > 1 else arguments[0]]
    return _placeholder(as_written_here(text))


def as_written_here(text: str) -> str:
    """`text` with every Optional[...] and Union[...] as this interpreter writes it."""
    match = _FORMS.search(text)
    if not match:
        return text
    closing = _closing_bracket(text, match.end() - 1)
    construct = _construct(text[match.start():closing + 1])
    return text[:match.start()] + inspect.formatannotation(construct) + as_written_here(text[closing + 1:])
