"""Word documents (.docx): the text a user wrote in one, and a rewrite that keeps the package.

Reading takes the body (tables and text boxes included, each once), then footnotes and endnotes.
A rewrite copies every part of the source package as it is and changes only the text of the
body's paragraphs, so styles, tables, lists, headers, footers, notes, comments and page breaks
stay. A damaged package (bad zip, bad compressed stream, unknown compression or encoding) is
"unreadable", never an exception; a part with more paragraphs of text than anyone writes is
"too_large".
"""

import io
import zipfile
import zlib

from . import docx_xml
from .safe_open import ReadError, capped_chunks

DOCUMENT = "word/document.xml"
NOTES = ("word/footnotes.xml", "word/endnotes.xml")
# The uncompressed XML of one part: a zip bomb stops here, whatever its header claims.
MAX_XML_BYTES = 32 * 1024 * 1024
# Everything a rewritten package copies.
MAX_PACKAGE_BYTES = 512 * 1024 * 1024
_ZIP_ERRORS = (zipfile.BadZipFile, zlib.error, OSError, EOFError, ValueError, RuntimeError,
               NotImplementedError, LookupError, OverflowError, KeyError, TypeError, IndexError,
               AttributeError, UnicodeError)


def open_archive(data):
    try:
        return zipfile.ZipFile(io.BytesIO(data))
    except _ZIP_ERRORS:
        raise ReadError("unreadable")


def read_member(archive, name, cap=None, required=True):
    """A member's bytes, counted as they really come out (a header's size may lie)."""
    cap = MAX_XML_BYTES if cap is None else cap
    try:
        info = archive.getinfo(name)
    except KeyError:
        if required:
            raise ReadError("unreadable")
        return None
    if info.file_size > cap:
        raise ReadError("too_large")
    try:
        with archive.open(info) as part:
            return b"".join(capped_chunks(part.read, cap))
    except _ZIP_ERRORS:
        raise ReadError("unreadable")


def _part(archive, name, required=True):
    data = read_member(archive, name, required=required)
    if data is None:
        return None
    text = docx_xml.decode_part(data)
    # The part's bytes go before its tokens come.
    del data
    return text, docx_xml.tokenize(text)


def import_text(data):
    """The writing of a .docx: body paragraphs, then footnotes and endnotes."""
    archive = open_archive(data)
    paragraphs = []
    with archive:
        for name in (DOCUMENT,) + NOTES:
            paragraphs += _part_texts(archive, name, required=name == DOCUMENT)
    return "\n".join(para for para in paragraphs if para.strip())


def _part_texts(archive, name, required):
    """The paragraph texts of one part; its text and tokens are gone before the next part is
    read, so several large parts cost what the largest does."""
    part = _part(archive, name, required=required)
    if part is None:
        return []
    text, tokens = part
    del part
    return [para.text() for para in docx_xml.scan(tokens, docx_xml.main_prefix(text))]


class Document:
    """A .docx opened for rewriting: `paragraphs` are the body's paragraph texts (text boxes
    are left as they are)."""

    def __init__(self, data):
        self.data = data
        archive = open_archive(data)
        with archive:
            self.text, tokens = _part(archive, DOCUMENT)
        self.prefix = docx_xml.main_prefix(self.text)
        # Only the texts are kept: a rewrite reads the part again.
        self.paragraphs = [para.text() for para in docx_xml.scan(tokens, self.prefix) if para.depth == 0]

    def render(self, texts, done=None):
        """(package bytes, kept): the source package with the paragraphs' new texts, and how many
        paragraphs were left as they were because their elements could not be placed. With
        `done`, only the body up to the block holding paragraph `done` - 1 is kept."""
        tokens = docx_xml.tokenize(self.text)
        paras = [para for para in docx_xml.scan(tokens, self.prefix) if para.depth == 0]
        kept = 0
        for para, old, new in zip(paras, self.paragraphs, texts):
            if new != old and not docx_xml.replace_text(tokens, para, new, self.prefix):
                kept += 1
        if done is not None and 0 < done < len(paras):
            _cut_after(tokens, paras[done - 1].block, self.prefix)
        return _repack(self.data, docx_xml.join(tokens).encode("utf-8")), kept


def _cut_after(tokens, block, prefix):
    """Empty the body's blocks after `block`, keeping the section properties."""
    if block is None:
        return
    depth = 0
    index = block
    while index < len(tokens):
        kind = tokens.kind[index]
        depth += 1 if kind == docx_xml.START else (-1 if kind == docx_xml.END else 0)
        index += 1
        if depth <= 0:
            break
    nesting = 0
    while index < len(tokens):
        kind = tokens.kind[index]
        if nesting == 0 and kind in (docx_xml.START, docx_xml.EMPTY) and tokens.name[index] == prefix + "sectPr":
            break
        if nesting == 0 and kind == docx_xml.END:
            break
        nesting += 1 if kind == docx_xml.START else (-1 if kind == docx_xml.END else 0)
        tokens.raw[index] = ""
        index += 1


def _repack(source, document):
    """The source package with word/document.xml replaced; every other part copied as it is."""
    out = io.BytesIO()
    total = 0
    try:
        with zipfile.ZipFile(io.BytesIO(source)) as archive, zipfile.ZipFile(out, "w") as package:
            for info in archive.infolist():
                copy = zipfile.ZipInfo(info.filename, info.date_time)
                copy.compress_type = info.compress_type
                copy.external_attr = info.external_attr
                copy.comment = info.comment
                if info.filename == DOCUMENT:
                    package.writestr(copy, document)
                    continue
                with archive.open(info) as part, package.open(copy, "w", force_zip64=True) as target:
                    for chunk in capped_chunks(part.read, MAX_PACKAGE_BYTES - total):
                        total += len(chunk)
                        target.write(chunk)
    except _ZIP_ERRORS:
        raise ReadError("unreadable")
    return out.getvalue()


def minimal(paragraphs):
    """A minimal .docx holding the given paragraphs, one run each."""
    body = []
    for para in paragraphs:
        runs = "<w:br/>".join('<w:t xml:space="preserve">%s</w:t>' % docx_xml._escape(line)
                              for line in para.split("\n"))
        body.append("<w:p><w:r>%s</w:r></w:p>" % runs)
    document = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
        "<w:body>%s</w:body></w:document>" % "".join(body))
    content_types = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/word/document.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    rels = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("[Content_Types].xml", content_types)
        archive.writestr("_rels/.rels", rels)
        archive.writestr(DOCUMENT, document)
    return out.getvalue()
