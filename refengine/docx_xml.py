"""The paragraphs of a WordprocessingML part, read and replaced without re-serialising it.

The part is cut into tokens and put back together byte for byte, so everything the engine does
not rewrite (styles, properties, namespace declarations Word insists on, tables, fields' codes)
stays exactly as it was. Text boxes are read once (the compatibility fallback copy is skipped),
ruby reads as its base text, tab stops of the paragraph properties are not tabs.
"""

import html
import re

from safe_open import ReadError

MAIN_NS = ("http://schemas.openxmlformats.org/wordprocessingml/2006/main",
           "http://purl.oclc.org/ooxml/wordprocessingml/main")

_TOKEN = re.compile(
    r"<!--.*?-->|<\?.*?\?>|<!\[CDATA\[.*?\]\]>|<![^>]*>"
    r"|<(/?)([A-Za-z_][\w.:-]*)((?:[^>\"']|\"[^\"]*\"|'[^']*')*?)(/?)>|[^<]+", re.S)
_XMLNS = re.compile(r"xmlns:([\w.-]+)\s*=\s*[\"']([^\"']+)[\"']")
_XML_DECL_ENCODING = re.compile(r"^<\?xml[^>]*encoding\s*=\s*[\"']([^\"']+)[\"']")

START, END, EMPTY, DATA, OTHER = range(5)


class Token:
    __slots__ = ("kind", "raw", "name")

    def __init__(self, kind, raw, name=""):
        self.kind = kind
        self.raw = raw
        self.name = name


def decode_part(data):
    """The text of an XML part; only UTF-8 and UTF-16 are taken."""
    if data.startswith(b"\xff\xfe") or data.startswith(b"\xfe\xff"):
        encoding = "utf-16"
    else:
        head = _XML_DECL_ENCODING.match(data[:200].decode("ascii", "replace"))
        encoding = head.group(1).lower() if head else "utf-8"
        if encoding not in ("utf-8", "utf8"):
            raise ReadError("unreadable")
        encoding = "utf-8-sig"
    try:
        return data.decode(encoding)
    except UnicodeDecodeError:
        raise ReadError("unreadable")


def tokenize(text):
    tokens = []
    for match in _TOKEN.finditer(text):
        raw = match.group(0)
        if match.group(2):
            kind = END if match.group(1) else (EMPTY if match.group(4) else START)
            tokens.append(Token(kind, raw, match.group(2)))
        elif raw.startswith("<!") and not raw.startswith("<!--") and not raw.startswith("<![CDATA["):
            # A document type may declare entities; nothing here expands any.
            raise ReadError("unreadable")
        elif raw.startswith("<"):
            tokens.append(Token(OTHER, raw))
        else:
            tokens.append(Token(DATA, raw))
    if "".join(token.raw for token in tokens) != text:
        raise ReadError("unreadable")
    return tokens


def main_prefix(text):
    for prefix, uri in _XMLNS.findall(text[:20000]):
        if uri in MAIN_NS:
            return prefix + ":"
    return "w:"


def _local(name):
    return name.rsplit(":", 1)[-1]


class Paragraph:
    """One w:p: its text holders (indices of w:t start tokens) per segment, and the tab or
    break that separates each segment from the next."""

    def __init__(self, depth, block):
        self.depth = depth
        self.block = block
        self.segments = [[]]
        self.seps = []
        self.texts = {}

    def text(self):
        out = []
        for index, segment in enumerate(self.segments):
            out.append("".join(self.texts.get(holder, "") for holder in segment))
            if index < len(self.seps):
                out.append(self.seps[index])
        return "".join(out)


def scan(tokens, prefix):
    """Every paragraph in document order (a text box's paragraphs after the one holding it)."""
    paragraphs = []
    open_paras = []
    fallback = 0
    ruby_text = 0
    runs = 0
    holder = None
    depth = 0
    block = None
    body_depth = None
    for index, token in enumerate(tokens):
        if token.kind in (START, EMPTY, END):
            local = _local(token.name)
            own = token.name.startswith(prefix) or local in ("Fallback", "AlternateContent")
        else:
            local = own = None
        if token.kind == START:
            depth += 1
            if own and local == "body":
                body_depth = depth
            elif body_depth is not None and depth == body_depth + 1:
                block = index
        elif token.kind == EMPTY and body_depth is not None and depth == body_depth:
            block = index
        if fallback:
            if token.kind == START and local == "Fallback":
                fallback += 1
            elif token.kind == END and local == "Fallback":
                fallback -= 1
            if token.kind == END:
                depth -= 1
            continue
        if token.kind == START and own:
            if local == "Fallback":
                fallback = 1
            elif local == "p":
                para = Paragraph(len(open_paras), block)
                open_paras.append(para)
                paragraphs.append(para)
            elif local == "r":
                runs += 1
            elif local == "rt":
                ruby_text += 1
            elif local == "t" and open_paras and not ruby_text:
                holder = index
                open_paras[-1].segments[-1].append(index)
                open_paras[-1].texts[index] = ""
        elif token.kind == EMPTY and own and open_paras:
            if local == "p":
                paragraphs.append(Paragraph(len(open_paras), block))
            elif runs and not ruby_text and local in ("tab", "br", "cr"):
                open_paras[-1].seps.append("\t" if local == "tab" else "\n")
                open_paras[-1].segments.append([])
            elif local == "t" and not ruby_text:
                open_paras[-1].segments[-1].append(index)
                open_paras[-1].texts[index] = ""
        elif token.kind == EMPTY and own and local == "p":
            paragraphs.append(Paragraph(0, block))
        elif token.kind == DATA and holder is not None:
            open_paras[-1].texts[holder] += html.unescape(token.raw)
        elif token.kind == END:
            depth -= 1
            if own and local == "p" and open_paras:
                open_paras.pop()
            elif own and local == "r":
                runs = max(runs - 1, 0)
            elif own and local == "rt":
                ruby_text = max(ruby_text - 1, 0)
            elif own and local == "t":
                holder = None
    # Text boxes after the paragraph that anchors them.
    top = [para for para in paragraphs if para.depth == 0]
    nested = [para for para in paragraphs if para.depth > 0]
    return top + nested if nested else top


def _escape(text):
    return html.escape(text, quote=False)


def _set_holder(tokens, index, text, prefix):
    """Put `text` into the w:t that starts at `index`, emptying what it held."""
    start = tokens[index]
    opened = "<%st xml:space=\"preserve\">" % prefix
    if start.kind == EMPTY:
        start.raw = opened + _escape(text) + "</%st>" % prefix
        return
    start.raw = opened
    cursor = index + 1
    first = True
    while cursor < len(tokens) and tokens[cursor].kind != END:
        if tokens[cursor].kind == DATA:
            tokens[cursor].raw = _escape(text) if first else ""
            first = False
        cursor += 1
    if first:
        start.raw = opened + _escape(text)


def replace_text(tokens, para, new, prefix):
    """Write `new` into the paragraph; answers False when its tabs and breaks no longer line up
    with the paragraph's own, in which case the text is put in its first holder with spaces."""
    holders = [holder for segment in para.segments for holder in segment]
    parts = re.split(r"[\t\n]", new)
    seps = re.findall(r"[\t\n]", new)
    if seps == para.seps and all(segment or not part for segment, part in zip(para.segments, parts)):
        for segment, part in zip(para.segments, parts):
            for position, holder in enumerate(segment):
                _set_holder(tokens, holder, part if position == 0 else "", prefix)
        return True
    if not holders:
        return not new.strip()
    for position, holder in enumerate(holders):
        _set_holder(tokens, holder, re.sub(r"[\t\n]", " ", new) if position == 0 else "", prefix)
    return False


def join(tokens):
    return "".join(token.raw for token in tokens)
