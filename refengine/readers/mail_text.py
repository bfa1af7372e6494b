"""The writer's own words of one mail: its body decoded, HTML made text, quotes and signature cut.

Every text part of the body is read, in order; a format=flowed part is unwrapped first and an
inline PGP signature's armor taken off. Left out as other people's words or boilerplate: quoted
lines ("> ", "＞"), reply attributions (over one or two lines, dated or with an address, or
followed by a quote, marked or indented), a phone's "Sent from" line, original-message and
forward dividers and header blocks with everything after them, HTML quotes and reply dividers,
and signatures ("-- " or a separator line near the end). The programs' words for these, in each
language, are in mail_reply_words, the first hint; mail_shapes knows header blocks and
attributions in any other language by their shape. A plain-text document or a paste, where a mail
is often copied, loses its header lines, quoted lines, attributions with their quotes and
forwarded messages the same way; a memo heading the writer put over a mail ("To:" first) stays.
"""

import email
import email.policy
import email.utils
import re
from html.parser import HTMLParser

from . import mail_reply_words
from . import mail_shapes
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


# Latin, Greek and Cyrillic letters come before this; their words stand between spaces.
_SPACED_SCRIPTS_END = "\u0530"


def _bounded(word):
    """A word of the mail programs' as a pattern: a space in it is any run of spaces, and a word
    written in Latin, Greek or Cyrillic letters does not match inside a longer one."""
    pattern = r"\s+".join(re.escape(piece) for piece in word.split())
    if word[0].isalpha() and word[0] < _SPACED_SCRIPTS_END:
        pattern = r"(?<!\w)" + pattern
    if word[-1].isalpha() and word[-1] < _SPACED_SCRIPTS_END:
        pattern += r"(?!\w)"
    return pattern


def _one_of(kind):
    return "(?:%s)" % "|".join(_bounded(word) for word in mail_reply_words.words(kind))


_QUOTED = re.compile(r"^\s*[>＞]")
# The divider above a forwarded or original message: framed in dashes, or alone with a colon.
_ORIGINAL = re.compile(r"^\s*(?:-{2,}\s*%s\s*-{2,}|%s\s*[:：])\s*$" % (_one_of("framed"), _one_of("begin")), re.I)
# A rule around a few words, as a divider the table does not name is framed.
_FRAMED = re.compile(r"^\s*([-=_*~＝━─])\1+[^-=_*~＝━─]{1,60}\1{2,}\s*$")
# A mail program's divider above the header block of the message it quotes, in any language:
# dashes, equals signs or underscores around one to four words ("-----Původní zpráva-----"), or
# Outlook's rule of underscores. A writer's own rules of other marks are no such divider.
_PROGRAM_DIVIDER = re.compile(r"^\s*(?:([-=_])\1+\s*[^\s\d\-=_]+(?:\s+[^\s\d\-=_]+){0,3}\s*\1{2,}|_{10,})\s*$")
# A divider stands this many empty lines above the header block at most.
DIVIDER_GAP = 1
# A few words and a colon alone on a line, as Apple Mail writes its divider in a language the
# table does not name.
_COLON_DIVIDER = re.compile(r"^\s*[^\s\d:：@<>]+(?:\s+[^\s\d:：@<>]+){0,3}\s*[:：]\s*$")


def _field(names, flags=0):
    return re.compile(r"^\s*\*?%s\s*\*?\s*[:：]" % names, flags)


_HEADER_FROM = _field(_one_of("from"))
_HEADER_TO = _field(_one_of("to"))
_HEADER_NEXT = _field("(?:%s|%s|%s)" % (_one_of("from"), _one_of("to"), _one_of("other")), re.I)
_ADDR = r"<[^<>@\s]+@[^<>\s]+>"
_VERB = _one_of("verb")
_OPEN = _one_of("open")
# A time or a year: every program's attribution line dates the message it quotes.
_DATED = r"(?=.*(?:\d{1,2}[:.]\d{2}|\d{4}))"
_ATTRIBUTION = re.compile(
    r"^(?:On\s.+\bwrote:|%s\s%s.{0,200}?%s(?:\s.{0,120}?)?\s*[:：]"
    r"|.{0,200}?%s.{0,60}?%s(?:\s.{0,60}?)?\s*[:：]|.{0,200}?%s.{0,120}?%s\s*[:：]|.+(?:は|が)書きました\s*[:：]"
    r"|\d{4}(?:年\d{1,2}月\d{1,2}日|[/-]\d{1,2}[/-]\d{1,2}).*%s.*[:：])\s*$"
    % (_OPEN, _DATED, _VERB, _ADDR, _VERB, _VERB, _ADDR, _ADDR))
# The shape of a reply's attribution line without an address, taken only when a quote follows:
# saying someone wrote ("<date>, <name> wrote:", "<name> wrote:", "<name>さんは書きました："), or
# "<date> <name>:".
_ATTRIBUTION_SAID = re.compile(r"^.{1,200}?(?:%s(?:\s.{0,120}?)?|のメッセージ|からのメール)\s*[:：]\s*$" % _VERB)
_ATTRIBUTION_SHAPE = re.compile(r"%s|^.{0,80}\d{1,4}\s*[:：]\s*\d{2}.{0,80}[:：]\s*$" % _ATTRIBUTION_SAID.pattern)
_COLONS = (":", "：")
# How the first line of an attribution a mail program wrapped begins, or what it holds.
_ATTRIBUTION_START = re.compile(r"^%s\s|<" % _OPEN)
_SEPARATOR = re.compile(r"^\s*([━─＝=\-*＊_＿~〜～・])\1{4,}\s*$")
# The line a phone's mail program adds under every message.
_MOBILE_SIGNATURE = re.compile(
    r"^\s*(?:Sent from my [\w -]{1,40}|Sent from (?:Mail|Outlook|Yahoo Mail|Gmail)\b[\w -]{0,40}"
    r"|Get Outlook for (?:iOS|Android)|(?:iPhone|iPad|Android|Outlook|Gmail|Galaxy|Xperia|AQUOS|"
    r"Outlook\s?モバイル|携帯|スマートフォン|スマホ)から送信(?:しました)?)\s*[.。]?\s*$", re.I)
# A separator line starts a signature when this few lines follow it.
MAX_SIGNATURE_LINES = 12


def _header_block_at(lines, index, mail=True, divided=False):
    """A sender's header line followed by other header lines ("From:/Sent:/To:",
    "Von:/Gesendet:/An:"), or in a document a receivers' line followed by a sender's ("To:/From:",
    as a mail is copied; no mail program heads a quoted message so, but a writer heads a memo so):
    two fields with an address, or three naming two people, one of them by a full name unless a
    divider stands above (`divided`). No mail program writes fewer; two fields alone are as often
    the writer's ("Od: 9:00" over "Do: 17:00", "Da: lunedì" over "A: venerdì"), and so are three
    that name times or places ("From: 06:00", "From: Frankfurt" over "To: Oslo" and a date)."""
    line = lines[index]
    if _HEADER_FROM.match(line):
        first = _HEADER_NEXT
    elif not mail and _HEADER_TO.match(line):
        first = _HEADER_FROM
    else:
        return False
    following = [other for other in lines[index + 1:index + 5] if other.strip()][:3]
    if not any(first.match(other) for other in following):
        return False
    fields = [line] + [other for other in following if _HEADER_NEXT.match(other)]
    if any("@" in field for field in fields):
        return True
    if len(fields) < 3:
        return False
    people = [kind for kind in (mail_shapes.names(mail_shapes.field_value(field) or "") for field in fields) if kind]
    return len(people) >= mail_shapes.FEWEST_PEOPLE and (divided or mail_shapes.FULL_NAME in people)


def _header_end(lines, index):
    """Where the header block at `index` ends: at its first empty line or line of text."""
    while index < len(lines) and lines[index].strip() and (
            _HEADER_NEXT.match(lines[index]) or lines[index][:1] in " \t"):
        index += 1
    return index


def _divided(lines, index, divider=_PROGRAM_DIVIDER):
    """Whether a mail program's divider (or another `divider`) stands just above the line at
    `index`."""
    for line in lines[max(0, index - DIVIDER_GAP - 1):index][::-1]:
        if line.strip():
            return divider.match(line) is not None
    return False


def _header_block_end(lines, index, mail=True, own=False):
    """Where the header block at `index` ends, or None when none starts there: one in the mail
    programs' words, or one of any words by its shape (mail_shapes). In a mail, fields that begin
    with its receivers before any of the writer's text are a memo's heading the writer put over
    it, whatever their values; after the writer's text they head a message it quotes."""
    memo = mail and not own and _HEADER_TO.match(lines[index])
    divided = _divided(lines, index)
    # A document's first fields lose only their own lines, not what follows them: names of one
    # word do there as under a divider.
    known = _header_block_at(lines, index, mail and not own, divided or not (mail or own))
    shaped = None if memo else mail_shapes.header_run_at(
        lines, index, divided, _divided(lines, index, _COLON_DIVIDER), _HEADER_NEXT.match)
    if not known and shaped is None:
        return None
    return max(_header_end(lines, index) if known else index, shaped or index)


def _quote_at(lines, index):
    """The kind of quote whose first line is the next line with text: ">" for lines quoted with
    a mark, " " for an indented block, None for none."""
    for line in lines[index:index + 3]:
        if line.strip():
            return ">" if _QUOTED.match(line) else " " if mail_shapes.indented(line) else None
    return None


def _quote_end(lines, index, indented=False):
    """Where the quoted block from `index` ends (empty lines inside it belong to it): lines quoted
    with a mark, and with `indented` indented ones too."""
    end = index
    while index < len(lines) and (not lines[index].strip() or _QUOTED.match(lines[index])
                                  or (indented and mail_shapes.indented(lines[index]))):
        index += 1
        if lines[index - 1].strip():
            end = index
    return end


def _attribution_end(lines, index):
    """Where a reply's attribution at `index` ends with the quote under it (None when there is
    none): one line, or one a mail program wrapped in two ("On … <" / "addr> wrote:"), in the
    programs' words or shaped as one (mail_shapes) over a quote. An indented block is its quote
    under an attribution in words or one with an address and a date, not under any line ending
    in a colon over a list the writer indented."""
    stripped = lines[index].strip()
    # Every attribution ends in a colon; most lines are let go on that alone.
    if stripped.endswith(_COLONS):
        text, after = stripped, index + 1
    else:
        if index + 1 >= len(lines) or not _ATTRIBUTION_START.search(stripped):
            return None
        second = lines[index + 1].strip()
        if not second.endswith(_COLONS) or _ATTRIBUTION.match(second):
            return None
        text, after = stripped + ("" if stripped.endswith("<") else " ") + second, index + 2
    worded = _ATTRIBUTION.match(text)
    quote = _quote_at(lines, after)
    if quote == ">" and (worded or _ATTRIBUTION_SHAPE.match(text) or mail_shapes.attribution_shape(text)):
        return _quote_end(lines, after)
    if quote == " " and (worded or _ATTRIBUTION_SAID.match(text) or mail_shapes.attribution_shape(text, True)):
        return _quote_end(lines, after, True)
    return after if worded else None


def _other_words_end(lines, index):
    """Where a quoted line, or an attribution with its quote, at `index` ends; None when the line
    is neither."""
    if _QUOTED.match(lines[index]):
        return index + 1
    return _attribution_end(lines, index)


def _signature_at(lines, index):
    line = lines[index]
    if line.rstrip() == "--" or line.startswith("-- "):
        return True
    if not _SEPARATOR.match(line):
        return False
    rest = [other for other in lines[index + 1:] if other.strip()]
    return 0 < len(rest) <= MAX_SIGNATURE_LINES


def _drop_divider(kept):
    """Take the divider kept just above a header block off `kept`: a rule, a line of dashes
    around a few words, or a few words ending in a colon as Apple Mail writes its divider in any
    language; answers the number of lines with text taken."""
    while kept and not kept[-1].strip():
        kept.pop()
    if kept and (_SEPARATOR.match(kept[-1]) or _FRAMED.match(kept[-1]) or _COLON_DIVIDER.match(kept[-1])):
        kept.pop()
        return 1
    return 0


def clean_body(body, mail=True):
    """(the writer's own text, the number of lines left out) of a mail's body, or with `mail`
    false of a document or a paste: there the header block it begins with, quoted lines,
    reply attributions and the quote under each, and a forwarded or original message with
    everything after it are left out, but no signature or phone footer."""
    lines = body.split("\n")
    kept = []
    own = False
    dropped = 0
    index = 0
    while index < len(lines):
        line = lines[index]
        # A divider ends in a dash or a colon, a header field holds a colon; most lines are let
        # go on that alone.
        colon = ":" in line or "：" in line
        original = line.rstrip().endswith(("-", ":", "：")) and _ORIGINAL.match(line)
        header = None if original or not colon else _header_block_end(lines, index, mail, own)
        if header is not None and not mail and not own:
            # A document that begins as a mail does: its header lines are no one's writing.
            dropped += sum(1 for rest in lines[index:header] if rest.strip())
            index = header
            continue
        if mail and not own and header is None and colon and _HEADER_TO.match(line):
            # A memo's heading over the mail: the fields under its receivers' are the writer's too.
            end = max(index + 1, mail_shapes.field_run_end(lines, index))
            kept.extend(lines[index:end])
            own = True
            index = end
            continue
        if original or header is not None or (mail and _signature_at(lines, index)):
            if header is not None:
                dropped += _drop_divider(kept)
            dropped += sum(1 for rest in lines[index:] if rest.strip())
            break
        if mail and _MOBILE_SIGNATURE.match(line):
            other = index + 1
        else:
            other = _other_words_end(lines, index)
        if other is not None:
            dropped += sum(1 for rest in lines[index:other] if rest.strip())
            index = other
            continue
        kept.append(line)
        own = own or bool(line.strip())
        index += 1
    return _joined(kept), dropped


def unquoted(text):
    """(the text without its quoted lines and the attributions over them, the number of lines
    left out): another's words a document quotes, whatever else it holds."""
    lines = text.split("\n")
    kept = []
    dropped = 0
    index = 0
    while index < len(lines):
        other = _other_words_end(lines, index)
        if other is None:
            kept.append(lines[index])
            index += 1
            continue
        dropped += sum(1 for rest in lines[index:other] if rest.strip())
        index = other
    return _joined(kept), dropped


def _joined(kept):
    return re.sub(r"\n{3,}", "\n\n", "\n".join(kept).strip())
