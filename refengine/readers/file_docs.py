"""Documents opened for a file job: their paragraphs, and their bytes after a rewrite.

A .txt comes back in its own encoding, BOM and line endings when the rewrite fits in them
(otherwise as UTF-8, and the job's row says so); a .md gets only its prose rewritten; a .docx
keeps its whole package (see docx_package).
"""

from . import docx_package
from . import md_text
from . import text_codec

UTF8 = "utf-8"


class Rendered:
    def __init__(self, data, lossless=True, encoding=None, kept=0):
        self.data = data
        self.lossless = lossless
        # Set when the output's encoding differs from the source's.
        self.encoding = encoding
        # Paragraphs left as they were because the rewrite could not be placed in them.
        self.kept = kept


class PlainDoc:
    def __init__(self, data):
        self.decoded = text_codec.decode_document(data)
        text = self.decoded.text.replace("\r\n", "\n").replace("\r", "\n")
        self.paragraphs = text.split("\n")

    def render(self, texts, done=None):
        text = "\n".join(texts if done is None else texts[:done])
        data = self.decoded.encode(text)
        if data is None:
            return Rendered(text.replace("\n", self.decoded.newline).encode(UTF8), False, UTF8)
        return Rendered(data)


class MarkdownDoc:
    def __init__(self, data):
        self.decoded = text_codec.decode_document(data)
        self.text = self.decoded.text
        self.spans = md_text.prose_spans(self.text)
        self.paragraphs = [self.text[start:end] for _, start, end in self.spans]

    def render(self, texts, done=None):
        if done is not None and 0 < done < len(self.spans):
            # The part written ends with the line of the last rewritten span.
            text = md_text.replace_spans(self.text, self.spans[:done], texts[:done])
            line_end = self.text.find("\n", self.spans[done - 1][2])
            cut = len(self.text) if line_end < 0 else line_end
            text = text[:cut + sum(len(new) - len(old) for new, old in zip(texts[:done], self.paragraphs))]
        else:
            text = md_text.replace_spans(self.text, self.spans, texts)
        try:
            return Rendered(self.decoded.bom + text.encode(self.decoded.encoding))
        except UnicodeEncodeError:
            return Rendered(text.encode(UTF8), False, UTF8)


class DocxDoc:
    def __init__(self, data):
        self.document = docx_package.Document(data)
        self.paragraphs = self.document.paragraphs

    def render(self, texts, done=None):
        data, kept = self.document.render(texts, done)
        return Rendered(data, not kept, kept=kept)


KINDS = {".txt": PlainDoc, ".md": MarkdownDoc, ".docx": DocxDoc}
