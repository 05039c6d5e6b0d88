import io

from brivet.external.word import (WordFileImage, WordFileResult, WordFileTag, WordFileTemplate,
                                  _call_fill_word_file_addon, _create_fill_word_file_request_body)
from worker_support import replaced


class _Entries(WordFileTag):
    """A tag whose _serialize hook returns the value."""

    def _serialize(self):
        return self.value


# Without a platform configured, a rendering that gets past its checks stops at the client.
ROWS = [
    ("WordFileTag(identifier)", lambda v: WordFileTag(v, 1)._serialize()),
    ("WordFileTag(value)", lambda v: WordFileTag("x", v)._serialize()),
    ("WordFileImage(file)", lambda v: WordFileImage(v, "x")._serialize()),
    ("WordFileImage(identifier)", lambda v: WordFileImage(io.BytesIO(b"x"), v)),
    ("WordFileImage(width)", lambda v: WordFileImage(io.BytesIO(b"x"), "x", v)._serialize()),
    ("WordFileImage.from_path(file_path)", lambda v: WordFileImage.from_path(v, "x")),
    ("WordFileImage._get_file_content(file)", lambda v: WordFileImage._get_file_content(v)),
    ("WordFileResult(file_content)", lambda v: WordFileResult(file_content=v).file_content),
    ("WordFileTemplate(file)", lambda v: WordFileTemplate(v, [WordFileTag("a", 1)]).render()),
    ("WordFileTemplate(components)", lambda v: WordFileTemplate(io.BytesIO(b""), v).render()),
    ("WordFileTemplate.from_path(file_path)", lambda v: WordFileTemplate.from_path(v, [])),
    ("_create_fill_word_file_request_body(template)", lambda v: _create_fill_word_file_request_body(v, [])),
    ("_create_fill_word_file_request_body(component)",
     lambda v: _create_fill_word_file_request_body(io.BytesIO(b""), [v])),
    ("_call_fill_word_file_addon(body)", lambda v: _call_fill_word_file_addon(v)),
    ("WordFileComponent._serialize returns",
     lambda v: _create_fill_word_file_request_body(io.BytesIO(b""), [WordFileTag("a", 1), _Entries("b", v)])),
    ("WordFileComponent.identifier", lambda v: (lambda t: replaced(t, "identifier", v, lambda: (
        t._serialize(), _create_fill_word_file_request_body(io.BytesIO(b""), [t]))))(WordFileTag("a", 1))),
    ("WordFileImage.file_content", lambda v: (lambda i: replaced(i, "file_content", v, i._serialize))(
        WordFileImage(io.BytesIO(b"x"), "i"))),
    ("WordFileTemplate._components", lambda v: (lambda t: replaced(t, "_components", v, t.render))(
        WordFileTemplate(io.BytesIO(b""), []))),
    ("WordFileTemplate._result", lambda v: (lambda t: replaced(t, "_result", v, lambda: t.result))(
        WordFileTemplate(io.BytesIO(b""), []))),
    ("WordFileResult._file_content", lambda v: (lambda r: replaced(r, "_file_content", v, lambda: r.file_content))(
        WordFileResult())),
]
