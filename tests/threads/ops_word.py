import io

import brivet.external.word as word
from brivet.external.word import (WordFileImage, WordFileResult, WordFileTag, WordFileTemplate,
                                  _create_fill_word_file_request_body)
from worker_support import outcome

MODULES = [word]


def _components():
    image = io.BytesIO(b"\x89PNG image data")
    image.seek(3)
    return [WordFileTag("title", "Caf\u00e9"), WordFileTag("n", [1, 2]), WordFileImage(image, "fig", width=300)]


def _serialised(components):
    return [component._serialize() for component in components]


def _image(_):
    stream = io.BytesIO(b"\x89PNG other")
    return WordFileImage(stream, "img", 10, 20)._serialize(), stream.tell()


def _refusals(components):
    return (outcome(_create_fill_word_file_request_body, io.BytesIO(b"docx"), components + components[:1]),
            outcome(_create_fill_word_file_request_body, io.BytesIO(b"docx"), [WordFileTag("1x", 1)]),
            outcome(lambda: WordFileTemplate(io.BytesIO(b"docx"), components).result),
            outcome(lambda: WordFileResult().file_content))


OPERATIONS = [
    ("component serialisation", _components, _serialised),
    ("image from a stream", lambda: None, _image),
    ("result", lambda: WordFileResult(file_content=b"docx"), lambda result: result.file_content),
    ("refusals", _components, _refusals),
]
