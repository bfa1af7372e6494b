"""Reading the user's own writing out of documents and mail: .txt, .md, .docx, .eml and .mbox.

Every reader works on one path the caller was given and answers texts or an error code
("unsupported", "unreadable", "too_large", "no_text"). Files inside a given folder are opened
without following links, so a link can never lead the engine out of the folder it was handed.
"""

import email
import email.policy
import email.utils
import html
import io
import mailbox
import os
import re
import stat
import zipfile
from xml.etree import ElementTree

# Size caps. A plain file or a message above its cap is not read at all.
MAX_TEXT_BYTES = 8 * 1024 * 1024
MAX_MAIL_BYTES = 8 * 1024 * 1024
MAX_MBOX_BYTES = 512 * 1024 * 1024
MAX_DOCX_BYTES = 64 * 1024 * 1024
# The uncompressed XML of a .docx: a zip bomb stops here, whatever its header claims.
MAX_DOCX_XML_BYTES = 32 * 1024 * 1024
# Messages taken from one mailbox file; the rest are counted as capped.
MAX_MBOX_MESSAGES = 5000
# A handed-over folder is walked this deep and this far.
MAX_FOLDER_DEPTH = 6
MAX_FOLDER_FILES = 5000

DOC_EXTS = (".txt", ".md", ".docx")
MAIL_EXTS = (".eml", ".mbox")
KNOWN_EXTS = DOC_EXTS + MAIL_EXTS

W_NS = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


class ReadError(Exception):
    def __init__(self, code):
        super().__init__(code)
        self.code = code


class Text:
    """One text taken from the material, with the sender when it came from a mail."""

    def __init__(self, body, sender=None, source=""):
        self.body = body
        self.sender = sender
        self.source = source


class Result:
    """What one handed-over path gave: its kind, texts and the counts worth reporting."""

    def __init__(self, kind):
        self.kind = kind
        self.texts = []
        self.boiler_lines = 0
        self.mbox_capped = 0
        self.error = None


def ext_of(path):
    return os.path.splitext(path)[1].lower()


# -- opening files safely


def read_bytes(path, cap, follow):
    flags = os.O_RDONLY | getattr(os, "O_CLOEXEC", 0)
    if not follow:
        flags |= os.O_NOFOLLOW
    try:
        fd = os.open(path, flags)
    except OSError:
        raise ReadError("unreadable")
    try:
        info = os.fstat(fd)
        if not stat.S_ISREG(info.st_mode):
            raise ReadError("unreadable")
        if info.st_size > cap:
            raise ReadError("too_large")
        chunks = []
        total = 0
        while True:
            chunk = os.read(fd, 1 << 20)
            if not chunk:
                break
            total += len(chunk)
            if total > cap:
                raise ReadError("too_large")
            chunks.append(chunk)
        return b"".join(chunks)
    except OSError:
        raise ReadError("unreadable")
    finally:
        os.close(fd)


def decode_text(data):
    if data[:2] in (b"\xff\xfe", b"\xfe\xff"):
        encodings = ("utf-16",)
    else:
        encodings = ("utf-8-sig", "cp932", "euc_jp")
    for encoding in encodings:
        try:
            return data.decode(encoding)
        except UnicodeDecodeError:
            continue
    raise ReadError("unreadable")


# -- documents


def read_plain(path, follow=True):
    return decode_text(read_bytes(path, MAX_TEXT_BYTES, follow)).replace("\r\n", "\n").replace("\r", "\n")


def read_markdown(path, follow=True):
    return strip_markdown(read_plain(path, follow))


_MD_RULES = [
    (re.compile(r"^```.*$", re.M), ""),
    (re.compile(r"^\s{0,3}#{1,6}\s*", re.M), ""),
    (re.compile(r"^\s{0,3}>\s?", re.M), ""),
    (re.compile(r"^\s*(?:[-*+]|\d+[.)])\s+", re.M), ""),
    (re.compile(r"!\[([^\]]*)\]\([^)]*\)"), r"\1"),
    (re.compile(r"\[([^\]]*)\]\([^)]*\)"), r"\1"),
    (re.compile(r"(\*\*|__|\*|_|`)(?=\S)(.+?)(?<=\S)\1"), r"\2"),
    (re.compile(r"^\s*(?:-{3,}|\*{3,}|_{3,})\s*$", re.M), ""),
]


def strip_markdown(text):
    for pattern, repl in _MD_RULES:
        text = pattern.sub(repl, text)
    return text


def _docx_xml(archive, name):
    try:
        info = archive.getinfo(name)
    except KeyError:
        raise ReadError("unreadable")
    if info.file_size > MAX_DOCX_XML_BYTES:
        raise ReadError("too_large")
    out = []
    total = 0
    try:
        with archive.open(info) as part:
            while True:
                # The header's size may lie: count what really comes out.
                chunk = part.read(1 << 20)
                if not chunk:
                    break
                total += len(chunk)
                if total > MAX_DOCX_XML_BYTES:
                    raise ReadError("too_large")
                out.append(chunk)
    except (zipfile.BadZipFile, OSError, RuntimeError, EOFError, ValueError):
        raise ReadError("unreadable")
    return b"".join(out)


def docx_paragraphs(data):
    """The paragraphs of a .docx given as bytes, in document order."""
    try:
        archive = zipfile.ZipFile(io.BytesIO(data))
    except (zipfile.BadZipFile, OSError, ValueError):
        raise ReadError("unreadable")
    with archive:
        xml = _docx_xml(archive, "word/document.xml")
    if b"<!DOCTYPE" in xml or b"<!ENTITY" in xml:
        # No entity expansion of any kind in a document we only read text from.
        raise ReadError("unreadable")
    try:
        root = ElementTree.fromstring(xml)
    except ElementTree.ParseError:
        raise ReadError("unreadable")
    paragraphs = []
    for para in root.iter(W_NS + "p"):
        parts = []
        for node in para.iter():
            if node.tag == W_NS + "t" and node.text:
                parts.append(node.text)
            elif node.tag == W_NS + "tab":
                parts.append("\t")
            elif node.tag in (W_NS + "br", W_NS + "cr"):
                parts.append("\n")
        paragraphs.append("".join(parts))
    return paragraphs


def read_docx(path, follow=True):
    return "\n".join(docx_paragraphs(read_bytes(path, MAX_DOCX_BYTES, follow)))


def _xml_text(text):
    return html.escape(text, quote=False)


def docx_bytes(paragraphs):
    """A minimal .docx holding the given paragraphs, one run each."""
    body = []
    for para in paragraphs:
        lines = para.split("\n")
        runs = '<w:br/>'.join('<w:t xml:space="preserve">%s</w:t>' % _xml_text(line) for line in lines)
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
        archive.writestr("word/document.xml", document)
    return out.getvalue()


# -- mail

_QUOTE_HEAD = re.compile(
    r"^(On .+ wrote:|.*<[^>]+@[^>]+>\s*wrote:|\d{4}[/年-].*(wrote|書きました)[:：]?)\s*$")
_TAG = re.compile(r"<[^>]+>")


def _html_to_text(markup):
    markup = re.sub(r"(?is)<(script|style)\b.*?</\1>", "", markup)
    markup = re.sub(r"(?i)<br\s*/?>|</p>|</div>", "\n", markup)
    return html.unescape(_TAG.sub("", markup))


def _body_of(message):
    part = None
    try:
        part = message.get_body(preferencelist=("plain", "html"))
    except (AttributeError, KeyError, LookupError):
        part = None
    if part is None:
        return ""
    try:
        content = part.get_content()
    except (LookupError, ValueError, UnicodeDecodeError, AssertionError, KeyError):
        payload = part.get_payload(decode=True) or b""
        content = payload.decode("utf-8", "replace")
    if not isinstance(content, str):
        return ""
    if part.get_content_subtype() == "html":
        content = _html_to_text(content)
    return content.replace("\r\n", "\n").replace("\r", "\n")


def clean_mail_body(body):
    """The writer's own lines of a mail body: quoted replies and the signature block are
    boilerplate. Answers (text, the number of lines left out)."""
    kept = []
    dropped = 0
    lines = body.split("\n")
    for index, line in enumerate(lines):
        if line.rstrip() == "--" or line.startswith("-- "):
            dropped += len(lines) - index
            break
        if line.lstrip().startswith(">") or _QUOTE_HEAD.match(line.strip()):
            dropped += 1
            continue
        kept.append(line)
    return "\n".join(kept).strip(), dropped


def sender_of(message):
    try:
        value = message.get("From", "")
    except (ValueError, TypeError, IndexError, AttributeError):
        value = ""
    _, addr = email.utils.parseaddr(str(value or ""))
    return addr.strip().lower() or None


def _message_text(message, result, source):
    body, dropped = clean_mail_body(_body_of(message))
    result.boiler_lines += dropped
    if body:
        result.texts.append(Text(body, sender_of(message), source))


def read_eml(path, result, follow=True):
    data = read_bytes(path, MAX_MAIL_BYTES, follow)
    try:
        message = email.message_from_bytes(data, policy=email.policy.default)
    except (ValueError, TypeError, IndexError):
        raise ReadError("unreadable")
    _message_text(message, result, os.path.basename(path))


def read_mbox(path, result, follow=True):
    flags = os.O_RDONLY | (0 if follow else os.O_NOFOLLOW)
    try:
        fd = os.open(path, flags)
        info = os.fstat(fd)
        os.close(fd)
    except OSError:
        raise ReadError("unreadable")
    if not stat.S_ISREG(info.st_mode):
        raise ReadError("unreadable")
    if info.st_size > MAX_MBOX_BYTES:
        raise ReadError("too_large")
    try:
        box = mailbox.mbox(path, factory=None, create=False)
        keys = box.keys()
    except (OSError, mailbox.Error, ValueError):
        raise ReadError("unreadable")
    try:
        for index, key in enumerate(keys):
            if index >= MAX_MBOX_MESSAGES:
                result.mbox_capped += len(keys) - index
                break
            try:
                data = box.get_bytes(key)
            except (OSError, KeyError, ValueError):
                continue
            if len(data) > MAX_MAIL_BYTES:
                continue
            message = email.message_from_bytes(data, policy=email.policy.default)
            _message_text(message, result, "%s#%d" % (os.path.basename(path), index + 1))
    finally:
        box.close()


# -- one handed-over path


def _read_file_into(path, result, follow):
    ext = ext_of(path)
    if ext == ".txt":
        result.texts.append(Text(read_plain(path, follow).strip(), None, os.path.basename(path)))
    elif ext == ".md":
        result.texts.append(Text(read_markdown(path, follow).strip(), None, os.path.basename(path)))
    elif ext == ".docx":
        result.texts.append(Text(read_docx(path, follow).strip(), None, os.path.basename(path)))
    elif ext == ".eml":
        read_eml(path, result, follow)
    elif ext == ".mbox":
        read_mbox(path, result, follow)
    else:
        raise ReadError("unsupported")


def _walk(folder, depth, found):
    try:
        entries = sorted(os.scandir(folder), key=lambda entry: entry.name)
    except OSError:
        raise ReadError("unreadable")
    for entry in entries:
        if len(found) >= MAX_FOLDER_FILES:
            return
        if entry.name.startswith(".") or entry.is_symlink():
            continue
        try:
            if entry.is_dir(follow_symlinks=False):
                if depth < MAX_FOLDER_DEPTH:
                    _walk(entry.path, depth + 1, found)
            elif entry.is_file(follow_symlinks=False) and ext_of(entry.name) in KNOWN_EXTS:
                found.append(entry.path)
        except OSError:
            continue


def kind_of(path):
    """The row type shown for a path: its extension without the dot, or "folder"."""
    if os.path.isdir(path):
        return "folder"
    return ext_of(path).lstrip(".") or "file"


def read_path(path):
    """Read one handed-over path into a Result; never raises."""
    result = Result(kind_of(path))
    try:
        if not os.path.isabs(path):
            raise ReadError("unreadable")
        if os.path.isdir(path):
            files = []
            _walk(path, 0, files)
            exts = {ext_of(name) for name in files}
            if exts and exts <= {".eml"}:
                result.kind = "eml"
            if not files:
                raise ReadError("unsupported")
            for name in files:
                try:
                    _read_file_into(name, result, follow=False)
                except ReadError:
                    continue
        else:
            if not os.path.exists(path):
                raise ReadError("unreadable")
            _read_file_into(path, result, follow=True)
        result.texts = [text for text in result.texts if text.body.strip()]
        if not result.texts:
            raise ReadError("no_text")
    except ReadError as error:
        result.error = error.code
        result.texts = []
    return result
