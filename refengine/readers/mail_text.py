"""The writer's own words of one mail: its body decoded, HTML made text, quotes and signature cut.

Every text part of the body is read, in order; a format=flowed part is unwrapped first and an
inline PGP signature's armor taken off. Left out as other people's words or boilerplate: quoted
lines ("> ", "＞"), reply attributions (English and Japanese, over one or two lines, with an
address or followed by a quoted block), a phone's "Sent from" line, Outlook's original-message
and header blocks and forwarded messages with everything after them, HTML quotes and reply
dividers, and signatures ("-- " or a separator line near the end).
"""

import email
import email.policy
import email.utils
import re
from html.parser import HTMLParser

from . import text_codec
from .safe_open import ReadError

# -- the body


_BODY_TYPES = ("plain", "html")


def _text_parts(part, top=True):
    """The parts that hold the mail's text, in reading order: every text part of a mixed body
    (a phone writes the text after an inline picture as a part of its own), one alternative of
    each choice (plain before HTML); never an attached file."""
    if part.is_attachment() or (not top and part.get_filename()):
        return []
    maintype, subtype = part.get_content_type().split("/", 1)
    if maintype == "text":
        return [part] if subtype in _BODY_TYPES else []
    if maintype != "multipart" or not part.is_multipart():
        return []
    found = [parts for parts in (_text_parts(sub, False) for sub in part.iter_parts()) if parts]
    if subtype == "alternative":
        return min(found, key=_rank, default=[])
    return [text for parts in found for text in parts]


def _rank(parts):
    """An alternative written in plain text comes before one in HTML."""
    return min(_BODY_TYPES.index(part.get_content_subtype()) for part in parts)


def body_of(message):
    """The decoded text of the mail's plain or HTML body, its parts in order ("" when it has
    none); ReadError ("unreadable") when a part cannot be decoded cleanly."""
    try:
        parts = _text_parts(message)
    except (AttributeError, KeyError, LookupError, TypeError, ValueError, IndexError):
        return ""
    return "\n".join(text for text in (_part_text(part) for part in parts) if text)


def _part_text(part):
    try:
        if str(part.get("Content-Transfer-Encoding", "")).strip().lower() == "base64" and not _base64_ok(part):
            # The mail parser hands such a body back as its base64 text, or decoded in part.
            raise ReadError("unreadable")
        payload = part.get_payload(decode=True)
        charset = part.get_content_charset()
        subtype = part.get_content_subtype()
    except (LookupError, ValueError, TypeError, AssertionError, IndexError, KeyError):
        raise ReadError("unreadable")
    if not isinstance(payload, bytes):
        return ""
    text = text_codec.decode_labelled(payload, charset)
    if subtype == "html":
        text = html_to_text(text)
    # A signature's dash-escaping is of the lines as sent, before a flowed text's lines are
    # joined: an escaped line after a soft break would keep its "- " in the middle of one.
    text = unsigned(text.replace("\r\n", "\n").replace("\r", "\n"))
    if subtype == "plain" and _param(part, "format") == "flowed":
        text = unflow(text, _param(part, "delsp") == "yes")
    return text


_SIGNED_START = re.compile(r"^-----BEGIN PGP SIGNED MESSAGE-----[ \t]*$", re.M)
_ARMOR_HEADER = re.compile(r"[A-Za-z][A-Za-z0-9-]*: ?.*")
_SIGNATURE_START = re.compile(r"^-----BEGIN PGP SIGNATURE-----[ \t]*$", re.M)
_SIGNATURE_END = re.compile(r"^-----END PGP SIGNATURE-----[ \t]*$", re.M)


def unsigned(text):
    """The text with each inline PGP signature taken off: its armor lines ("Hash: …") and
    signature block go, and the signed text gets its dash-escaping ("- ") back."""
    at = 0
    while True:
        start = _SIGNED_START.search(text, at)
        if start is None:
            return text
        signature = _SIGNATURE_START.search(text, start.end())
        if signature is None:
            return text
        lines = text[start.end():signature.start()].split("\n")[1:]
        # The armor lines end at the first empty line.
        blank = next((index for index, line in enumerate(lines) if not line.strip()), None)
        if blank is not None and all(_ARMOR_HEADER.fullmatch(line) for line in lines[:blank]):
            del lines[:blank + 1]
        signed = "\n".join(line[2:] if line.startswith("- ") else line for line in lines)
        end = _SIGNATURE_END.search(text, signature.end())
        rest = text[end.end():] if end else ""
        text = text[:start.start()] + signed + rest
        at = start.start() + len(signed)


_BASE64 = re.compile(r"[A-Za-z0-9+/]*={0,2}")


def _base64_ok(part):
    """Whether the part's base64 text decodes whole: nothing but its letters, line ends and
    padding, and no length that leaves a letter over."""
    raw = part.get_payload(decode=False)
    if not isinstance(raw, str):
        return False
    compact = "".join(raw.split())
    return bool(_BASE64.fullmatch(compact)) and len(compact.rstrip("=")) % 4 != 1


def _param(part, name):
    try:
        value = part.get_param(name)
    except (LookupError, ValueError, TypeError, AttributeError, IndexError):
        return ""
    return str(value).strip().lower() if isinstance(value, str) else ""


def unflow(text, delsp=False):
    """A format=flowed body as its writer wrote it: a line ending in a space goes on in the next
    line of the same quote depth; space-stuffing is taken off; "-- " stays a signature line."""
    out = []
    joined = None
    depth = 0
    for line in text.split("\n"):
        level = len(line) - len(line.lstrip(">"))
        content = line[level:]
        if content.startswith(" "):
            content = content[1:]
        if joined is not None and level != depth:
            out.append(">" * depth + (" " if depth else "") + joined)
            joined = None
        if joined is None:
            joined, depth = "", level
        soft = content.endswith(" ") and content != "-- "
        joined += content[:-1] if soft and delsp else content
        if not soft:
            out.append(">" * depth + (" " if depth else "") + joined)
            joined = None
    if joined is not None:
        out.append(">" * depth + (" " if depth else "") + joined)
    return "\n".join(out)


def parse(data):
    try:
        return email.message_from_bytes(data, policy=email.policy.default)
    except (ValueError, TypeError, IndexError, LookupError, AttributeError):
        raise ReadError("unreadable")


def header(message, name):
    try:
        return str(message.get(name, "") or "")
    except (ValueError, TypeError, IndexError, AttributeError, LookupError):
        return ""


def sender_of(message):
    _, addr = email.utils.parseaddr(header(message, "From"))
    return addr.strip().lower() or None


def is_bulk(message):
    """A newsletter or list mail: not the user's own writing."""
    precedence = header(message, "Precedence").strip().lower()
    return bool(header(message, "List-Unsubscribe") or header(message, "List-Id")) \
        or precedence in ("bulk", "list", "junk")


# -- HTML

_BLOCKS = {"p", "div", "br", "li", "ul", "ol", "tr", "td", "th", "table", "h1", "h2", "h3", "h4",
           "h5", "h6", "blockquote", "pre", "hr", "dd", "dt", "section", "article", "header", "footer"}
_SKIPPED = {"head", "title", "style", "script", "template", "noscript"}
_VOID = {"br", "hr", "img", "meta", "link", "input", "wbr", "col", "area", "base", "source"}
# Markers of the quoted message of a reply: blockquotes, the quote containers of common mail
# programs, and Outlook's divider before the original's header block.
_QUOTE_CLASSES = ("gmail_quote", "moz-cite-prefix", "yahoo_quoted", "gmail_attr")
_DIVIDER_IDS = ("divrplyfwdmsg", "appendonsend", "mail-editor-reference-message-container")


class _Html(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out = []
        self.stack = []
        self.hidden = 0
        self.ended = False

    def _hides(self, tag, attrs):
        if tag in _SKIPPED or tag == "blockquote":
            return True
        values = dict((name, value or "") for name, value in attrs)
        classes = values.get("class", "").lower()
        ident = values.get("id", "").lower()
        return any(name in classes for name in _QUOTE_CLASSES) or ident in ("stopspelling",)

    def _divider(self, tag, attrs):
        values = dict((name, (value or "").lower()) for name, value in attrs)
        if values.get("id") in _DIVIDER_IDS:
            return True
        # Outlook's reply divider: a div with only a top border above the original's headers.
        style = values.get("style", "").replace(" ", "")
        return tag == "div" and "border-top:solid" in style and "border:none" in style

    def handle_starttag(self, tag, attrs):
        if self.ended:
            return
        if tag in _BLOCKS:
            self.out.append("\n")
        if self._divider(tag, attrs):
            self.ended = True
            return
        if tag in _VOID:
            return
        hides = self._hides(tag, attrs)
        self.stack.append((tag, hides))
        if hides:
            self.hidden += 1

    def handle_startendtag(self, tag, attrs):
        if not self.ended and tag in _BLOCKS:
            self.out.append("\n")

    def handle_endtag(self, tag):
        if self.ended:
            return
        if tag in _BLOCKS:
            self.out.append("\n")
        for index in range(len(self.stack) - 1, -1, -1):
            if self.stack[index][0] == tag:
                for _, hides in self.stack[index:]:
                    if hides:
                        self.hidden -= 1
                del self.stack[index:]
                break

    def handle_data(self, data):
        if not self.ended and not self.hidden:
            self.out.append(data)


def html_to_text(markup):
    parser = _Html()
    try:
        parser.feed(markup)
        parser.close()
    except (AssertionError, ValueError):
        pass
    text = "".join(parser.out).replace("\xa0", " ")
    lines = [line.strip(" \t") for line in text.split("\n")]
    return "\n".join(line for line in lines if line)


# -- quotes and signatures

_QUOTED = re.compile(r"^\s*[>＞]")
_ORIGINAL = re.compile(
    r"^\s*(?:-{2,}\s*(?:Original Message|元のメッセージ|Forwarded message|Forwarded Message|"
    r"転送メッセージ|転送されたメッセージ)\s*-{2,}|Begin forwarded message:|転送されたメッセージ[:：])\s*$",
    re.I)
_HEADER_FIRST = re.compile(r"^\s*\*?(?:From|差出人|送信者)\s*\*?\s*[:：]")
_HEADER_NEXT = re.compile(
    r"^\s*\*?(?:Sent|Date|To|Cc|Subject|送信日時|日時|宛先|件名|CC)\s*\*?\s*[:：]", re.I)
_ADDR = r"<[^<>@\s]+@[^<>\s]+>"
_ATTRIBUTION = re.compile(
    r"^(?:On\s.+\bwrote:|.*%s\s*wrote:|.+(?:は|が)書きました\s*[:：]|"
    r"\d{4}(?:年\d{1,2}月\d{1,2}日|[/-]\d{1,2}[/-]\d{1,2}).*%s.*[:：])\s*$" % (_ADDR, _ADDR))
# The shape of a reply's attribution line without an address: "<date>, <name> wrote:",
# "<name> wrote:", "<name>さんは書きました：", "<date> <name>:"; taken only when a quoted block follows.
_ATTRIBUTION_SHAPE = re.compile(
    r"^.{1,200}?(?:\bwrote|\bwrites|書きました|書かれました|書いています|のメッセージ|からのメール)\s*[:：]\s*$"
    r"|^.{0,80}\d{1,4}\s*[:：]\s*\d{2}.{0,80}[:：]\s*$")
_ATTRIBUTION_START = re.compile(r"^On\s.+")
_ATTRIBUTION_END = re.compile(r".*\bwrote:\s*$")
_SEPARATOR = re.compile(r"^\s*([━─＝=\-*＊_＿~〜～・])\1{4,}\s*$")
# The line a phone's mail program adds under every message.
_MOBILE_SIGNATURE = re.compile(
    r"^\s*(?:Sent from my [\w -]{1,40}|Sent from (?:Mail|Outlook|Yahoo Mail|Gmail)\b[\w -]{0,40}"
    r"|Get Outlook for (?:iOS|Android)|(?:iPhone|iPad|Android|Outlook|Gmail|Galaxy|Xperia|AQUOS|"
    r"Outlook\s?モバイル|携帯|スマートフォン|スマホ)から送信(?:しました)?)\s*[.。]?\s*$", re.I)
# A separator line starts a signature when this few lines follow it.
MAX_SIGNATURE_LINES = 12


def _header_block_at(lines, index):
    """A From:/差出人: line followed by another header line within the next few lines."""
    if not _HEADER_FIRST.match(lines[index]):
        return False
    following = [line for line in lines[index + 1:index + 5] if line.strip()]
    return any(_HEADER_NEXT.match(line) for line in following[:3])


def _quote_follows(lines, index):
    """Whether the next line with text is quoted."""
    for line in lines[index:index + 3]:
        if line.strip():
            return bool(_QUOTED.match(line))
    return False


def _signature_at(lines, index):
    line = lines[index]
    if line.rstrip() == "--" or line.startswith("-- "):
        return True
    if not _SEPARATOR.match(line):
        return False
    rest = [other for other in lines[index + 1:] if other.strip()]
    return 0 < len(rest) <= MAX_SIGNATURE_LINES


def clean_body(body):
    """(the writer's own text, the number of lines left out)."""
    lines = body.split("\n")
    kept = []
    dropped = 0
    index = 0
    while index < len(lines):
        line = lines[index]
        stripped = line.strip()
        if _ORIGINAL.match(line) or _header_block_at(lines, index) or _signature_at(lines, index):
            dropped += sum(1 for rest in lines[index:] if rest.strip())
            break
        if (_QUOTED.match(line) or _ATTRIBUTION.match(stripped) or _MOBILE_SIGNATURE.match(line)
                or (_quote_follows(lines, index + 1) and _ATTRIBUTION_SHAPE.match(stripped))):
            dropped += 1
            index += 1
            continue
        if (_ATTRIBUTION_START.match(stripped) and index + 1 < len(lines)
                and _ATTRIBUTION_END.match(lines[index + 1].strip())
                and not _ATTRIBUTION_END.match(stripped)):
            dropped += 2
            index += 2
            continue
        kept.append(line)
        index += 1
    text = "\n".join(kept).strip()
    return re.sub(r"\n{3,}", "\n\n", text), dropped
