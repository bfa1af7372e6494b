"""The paragraphs of a WordprocessingML part, read and replaced without re-serialising it.

The part is cut into tokens and put back together byte for byte, so everything the engine does
not rewrite (styles, properties, namespace declarations Word insists on, tables, fields' codes)
stays exactly as it was. Text boxes are read once (the compatibility fallback copy is skipped),
ruby reads as its base text, tab stops of the paragraph properties are not tabs, nor is the tab
that sets a note's text off from its number, the old place of moved text (a tracked move) is not
read, so a moved paragraph counts once, and a no-break hyphen reads as the letter it shows
(U+2011). An element written as a start tag and its end tag (as LibreOffice writes them) reads
as the empty element it is. A run of paragraphs without text reads as one, and so do empty text
holders side by side and tabs and breaks with no text between them, so a part of millions of
empty elements costs what its tokens do.

A rewrite maps the new text back onto the paragraph's own text holders by the stretches old and
new share: every element between holders (note references, fields, hyperlinks, ruby, bookmarks,
tracked changes, soft hyphens) stays where it was among the words, and each run keeps the words
it covered. Field results, tracked insertions and ruby bases keep their text; only plain runs
change. A field's marks are known by their type whatever they hold (a form field's data,
whitespace, comments), and words added at the edge of a hyperlink, a content control, a bookmark
or a comment's range go outside it: in the plain run beside it, or in a run of their own where
it opens or ends the paragraph. A paragraph whose elements cannot be placed with confidence is
left as it was.
"""

import array
import html
import re

from . import text_align
from .safe_open import ReadError

MAIN_NS = ("http://schemas.openxmlformats.org/wordprocessingml/2006/main",
           "http://purl.oclc.org/ooxml/wordprocessingml/main")

_TOKEN = re.compile(
    r"<!--.*?-->|<\?.*?\?>|<!\[CDATA\[.*?\]\]>|<![^>]*>"
    r"|<(/?)([A-Za-z_][\w.:-]*)((?:[^>\"']|\"[^\"]*\"|'[^']*')*?)(/?)>|[^<]+", re.S)
_XMLNS = re.compile(r"xmlns:([\w.-]+)\s*=\s*[\"']([^\"']+)[\"']")
_XML_DECL_ENCODING = re.compile(r"^<\?xml[^>]*encoding\s*=\s*[\"']([^\"']+)[\"']")

START, END, EMPTY, DATA, OTHER = range(5)
# Paragraphs with text in one part; a part with more is too large. Far above any document a
# person writes, and it bounds what the paragraphs of a small zip holding a huge part can cost.
MAX_PARAGRAPHS = 100000
# What Word's no-break hyphen element reads as.
NO_BREAK_HYPHEN = "\u2011"
# Token offsets are kept in C ints.
_MAX_TEXT = 2 ** 31 - 1


class Tokens:
    """The tokens of a part as offsets into its text in typed arrays, with the raw text of the
    tokens a rewrite replaced beside them. A long document's hundreds of thousands of tokens
    then give the garbage collector nothing to walk, where lists of them held the engine for
    tens of milliseconds at every pass, and a part of millions of tiny elements costs 13 bytes
    a token. `raw[i]` and `name[i]` read (and `raw[i]` replaces) one token's text and element
    name."""

    __slots__ = ("text", "kind", "start", "end", "name_end", "changed", "raw", "name")

    def __init__(self, text):
        self.text = text
        self.kind = array.array("b")
        self.start = array.array("i")
        self.end = array.array("i")
        self.name_end = array.array("i")
        self.changed = {}
        self.raw = _TextView(text, self.start, self.end, self.changed)
        self.name = _NameView(self)

    def __len__(self):
        return len(self.kind)

    def add(self, kind, match):
        self.kind.append(kind)
        self.start.append(match.start())
        self.end.append(match.end())
        self.name_end.append(match.end(2) if kind in (START, END, EMPTY) else 0)

    def joined(self):
        if not self.changed:
            return self.text
        out = []
        pos = 0
        for index in sorted(self.changed):
            out.append(self.text[pos:self.start[index]])
            out.append(self.changed[index])
            pos = self.end[index]
        out.append(self.text[pos:])
        return "".join(out)


class _TextView:
    """The text of each token between two offsets; with `changed`, replaced ones read (and are
    written) there."""

    __slots__ = ("text", "starts", "ends", "changed")

    def __init__(self, text, starts, ends, changed=None):
        self.text = text
        self.starts = starts
        self.ends = ends
        self.changed = changed

    def __getitem__(self, index):
        if self.changed and index in self.changed:
            return self.changed[index]
        return self.text[self.starts[index]:self.ends[index]]

    def __setitem__(self, index, value):
        self.changed[index] = value


class _NameView:
    """The element name of each token: it follows the token's "<" (or "</"); other tokens have
    none. It holds the arrays, not the tokens: a cycle would keep a part's tokens until the
    garbage collector's next full pass, long after they were read."""

    __slots__ = ("text", "kind", "start", "name_end")

    def __init__(self, tokens):
        self.text = tokens.text
        self.kind = tokens.kind
        self.start = tokens.start
        self.name_end = tokens.name_end

    def __getitem__(self, index):
        start = self.start[index] + (2 if self.kind[index] == END else 1)
        return self.text[start:self.name_end[index]]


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
    if len(text) > _MAX_TEXT:
        raise ReadError("too_large")
    tokens = Tokens(text)
    pos = 0
    for match in _TOKEN.finditer(text):
        if match.start() != pos:
            raise ReadError("unreadable")
        pos = match.end()
        raw = match.group(0)
        if match.group(2):
            tokens.add(END if match.group(1) else (EMPTY if match.group(4) else START), match)
        elif raw.startswith("<!") and not raw.startswith("<!--") and not raw.startswith("<![CDATA["):
            # A document type may declare entities; nothing here expands any.
            raise ReadError("unreadable")
        else:
            tokens.add(OTHER if raw.startswith("<") else DATA, match)
    if pos != len(text):
        raise ReadError("unreadable")
    return tokens


def main_prefix(text):
    for prefix, uri in _XMLNS.findall(text[:20000]):
        if uri in MAIN_NS:
            return prefix + ":"
    return "w:"


def _local(name):
    return name.rsplit(":", 1)[-1]


# Elements between two text holders that are only run formatting, not anything anchored there.
_PLAIN_BETWEEN = frozenset(("r", "rPr", "t", "proofErr", "lastRenderedPageBreak"))
# Holders whose text is not the writer's to change: tracked insertions, ruby bases, fields.
_FROZEN_IN = frozenset(("ins", "moveTo", "rubyBase", "fldSimple"))


class _NoMarks(frozenset):
    """The empty set that paragraphs share until a holder of theirs goes in one."""

    def discard(self, _item):
        pass


_NONE = _NoMarks()


# The marks that open and close a range of words others point at: a cross-reference reads a
# bookmark's words, a comment is on its range's.
_RANGE_OPENS = frozenset(("bookmarkStart", "commentRangeStart"))
_RANGE_CLOSES = frozenset(("bookmarkEnd", "commentRangeEnd"))
_RANGE_MARKS = _RANGE_OPENS | _RANGE_CLOSES
# Elements inside a paragraph that hold runs of their own words: a link's text, a content
# control's value (one of a drop-down's items, a check box's mark). Their edges are a range's.
_CONTAINERS = frozenset(("hyperlink", "sdt"))
# Keys of the runs a rewrite may add where a range or container opens or ends the paragraph
# with no plain run outside it.
LEAD, TAIL = -1, -2


class Paragraph:
    """One w:p: its text holders (indices of w:t start tokens) per segment, and the tabs or
    breaks that separate each segment from the next. `frozen` holds the holders a rewrite keeps,
    `anchored` the holders followed by an element before the next holder; `closes_after` the
    holders a range ends right after, `opens_before` those a range starts right before. `lead`
    is the token a run of added words can go before when ranges open the paragraph, `tail` the
    token one can go after when ranges end it. `block` is the body's element that holds it (for
    a run of paragraphs without text, the last one's).

    What a paragraph keeps is bounded by its text, however many empty elements it has: empty
    holders side by side are kept as one, and so are separators with no text between them."""

    __slots__ = ("depth", "block", "segments", "seps", "texts", "frozen", "anchored", "pending",
                 "closes_after", "opens_before", "range_opened", "lead", "tail", "after_note_mark", "open")

    def __init__(self, depth, block):
        self.depth = depth
        self.block = block
        self.segments = [[]]
        # Each separator run as ASCII bytes ("\t" and "\n"), a byte a tab or break.
        self.seps = []
        self.texts = {}
        # Sets of their own only once a holder goes in one: most paragraphs have none.
        self.frozen = _NONE
        self.anchored = _NONE
        self.closes_after = _NONE
        self.opens_before = _NONE
        self.pending = False
        # A range started since the last holder or separator.
        self.range_opened = False
        self.lead = None
        self.tail = None
        # A note's own number mark was the last thing read: a tab right after it only sets the
        # note's text off from the number (as LibreOffice writes notes) and is not the writer's.
        self.after_note_mark = False
        self.open = True

    def add_holder(self, index, frozen, empty=False):
        """Takes the w:t at `index` (`empty` when it is written empty) as the next holder."""
        self.after_note_mark = False
        segment = self.segments[-1]
        if (empty and not self.pending and segment and not self.texts[segment[-1]]
                and (segment[-1] in self.frozen) == bool(frozen)):
            return  # the empty holder before it stands for both
        last = segment[-1] if segment else None
        if self.pending:
            last = self.last_holder()
            if last is not None:
                if self.anchored is _NONE:
                    self.anchored = set()
                self.anchored.add(last)
        elif last is not None and not self.texts[last] and (last in self.frozen) == bool(frozen):
            # An empty holder with only run formatting before this one: this one takes its place.
            opened = last in self.opens_before
            self._drop(segment)
            self.range_opened = self.range_opened or opened
        self.pending = False
        self.tail = None
        segment.append(index)
        self.texts[index] = ""
        if frozen:
            if self.frozen is _NONE:
                self.frozen = set()
            self.frozen.add(index)
        if self.range_opened:
            if self.opens_before is _NONE:
                self.opens_before = set()
            self.opens_before.add(index)
            self.range_opened = False

    def add_separator(self, sep):
        segment = self.segments[-1]
        if (len(self.segments) > 1 and len(segment) == 1 and not self.texts[segment[0]]
                and segment[0] not in self.opens_before and segment[0] not in self.closes_after):
            # An empty holder alone between two separators holds nothing a rewrite can place.
            self._drop(segment)
        self.range_opened = False
        self.tail = None
        if not segment and self.seps:
            self.seps[-1].append(ord(sep))
        else:
            self.seps.append(bytearray(sep, "ascii"))
            self.segments.append([])

    def add_range_mark(self, opens, index, frozen):
        """A range's or container's start or end at token `index`; a `frozen` one lies in what a
        rewrite keeps (a field's result, a tracked change), where no run may be added."""
        if opens:
            if not self.range_opened and not self.texts:
                self.lead = None if frozen else index
            self.range_opened = True
        elif self.segments[-1]:
            if self.closes_after is _NONE:
                self.closes_after = set()
            self.closes_after.add(self.segments[-1][-1])
            self.tail = None if frozen else index

    def _drop(self, segment):
        holder = segment.pop()
        del self.texts[holder]
        for marks in (self.frozen, self.anchored, self.opens_before):
            marks.discard(holder)

    def has_text(self):
        return bool(self.seps) or any(self.texts.values())

    def last_holder(self):
        for segment in reversed(self.segments):
            if segment:
                return segment[-1]
        return None

    def text(self):
        out = []
        for index, segment in enumerate(self.segments):
            out.append("".join(self.texts.get(holder, "") for holder in segment))
            if index < len(self.seps):
                out.append(self.seps[index].decode("ascii"))
        return "".join(out)

    def spans(self):
        """(holder, start, end) of every holder in the paragraph's text."""
        out = []
        pos = 0
        for index, segment in enumerate(self.segments):
            for holder in segment:
                end = pos + len(self.texts.get(holder, ""))
                out.append((holder, pos, end))
                pos = end
            if index < len(self.seps):
                pos += len(self.seps[index])
        return out


class _Found:
    """The paragraphs of a part as they are found, the body's and (after them) text boxes'. A
    run of paragraphs without text is kept as one, which a rewrite leaves as it is: a body of
    millions of empty paragraphs, a few kilobytes zipped, then costs what one does. Past
    MAX_PARAGRAPHS with text the part is too large."""

    def __init__(self):
        self.top = []
        self.nested = []
        self.with_text = 0

    def _level(self, depth):
        return self.nested if depth else self.top

    def opened(self, para):
        self._level(para.depth).append(para)

    def closed(self, para):
        para.open = False
        level = self._level(para.depth)
        if para.has_text():
            self.with_text += 1
            if self.with_text > MAX_PARAGRAPHS:
                raise ReadError("too_large")
        elif len(level) >= 2 and level[-1] is para and self._blank(level[-2]):
            level.pop()
            level[-1].block = para.block

    def empty(self, depth, block):
        """A paragraph written as an empty element."""
        level = self._level(depth)
        if level and self._blank(level[-1]):
            level[-1].block = block
        else:
            para = Paragraph(depth, block)
            para.open = False
            level.append(para)

    @staticmethod
    def _blank(para):
        return not para.open and not para.has_text()

    def paragraphs(self):
        return self.top + self.nested if self.nested else self.top


def _closes_at_once(tokens, index):
    """Whether the start tag at `index` is followed straight by its own end tag."""
    following = index + 1
    return (following < len(tokens) and tokens.kind[following] == END
            and tokens.name[following] == tokens.name[index])


_FIELD_TYPE = re.compile(r"fldCharType\s*=\s*[\"'](\w+)")


class _Fields:
    """The fields open where the scan is, nested, and how many of them are in their result."""

    __slots__ = ("stack", "in_result")

    def __init__(self):
        self.stack = []  # per open field: whether its result has begun
        # Kept as a count, so a holder asks in constant time however many fields are open.
        self.in_result = 0

    def mark(self, tag):
        """Opens, enters the result of, or closes a field by the type the mark's tag gives."""
        found = _FIELD_TYPE.search(tag)
        field = found.group(1) if found else ""
        if field == "begin":
            self.stack.append(False)
        elif field == "separate" and self.stack and not self.stack[-1]:
            self.stack[-1] = True
            self.in_result += 1
        elif field == "end" and self.stack:
            self.in_result -= self.stack.pop()


def scan(tokens, prefix):
    """Every paragraph in document order (text boxes' paragraphs after the body's), a run of
    paragraphs without text as one."""
    found = _Found()
    open_paras = []
    fallback = 0
    ruby_text = 0
    runs = 0
    holder = None
    depth = 0
    block = None
    body_depth = None
    run_props = 0
    moved_from = 0
    frozen_in = 0
    fields = _Fields()
    # The depth of the field mark being passed over, when inside one.
    in_mark = 0
    kinds = tokens.kind
    closed = -1
    for index in range(len(tokens)):
        if index == closed:
            continue
        kind = kinds[index]
        if kind == START and _closes_at_once(tokens, index):
            # LibreOffice writes an empty element as a start tag and its end tag: it reads as the
            # empty element it is (a field's mark, a tab, a note's number), and its end is passed.
            kind = EMPTY
            closed = index + 1
        if kind in (START, EMPTY, END):
            name = tokens.name[index]
            local = _local(name)
            own = name.startswith(prefix) or local in ("Fallback", "AlternateContent")
        else:
            local = own = None
        if kind == START:
            depth += 1
            if own and local == "body":
                body_depth = depth
            elif body_depth is not None and depth == body_depth + 1:
                block = index
        elif kind == EMPTY and body_depth is not None and depth == body_depth:
            block = index
        if fallback:
            if kind == START and local == "Fallback":
                fallback += 1
            elif kind == END and local == "Fallback":
                fallback -= 1
            if kind == END:
                depth -= 1
            continue
        if in_mark:
            # What a field's mark holds (a form field's data, whitespace, comments) is no text.
            if kind == END:
                depth -= 1
                if depth < in_mark:
                    in_mark = 0
            continue
        if (open_paras and kind in (START, EMPTY, END) and not run_props
                and not (own and local in _PLAIN_BETWEEN)):
            open_paras[-1].pending = True
        if own and local == "fldChar" and kind in (START, EMPTY):
            # A field's begin, separate and end are known by the element and its type, whatever
            # the mark holds.
            fields.mark(tokens.raw[index])
            if kind == START:
                in_mark = depth
        elif own and kind in (START, EMPTY) and local in _RANGE_MARKS:
            if open_paras:
                opens = local in _RANGE_OPENS
                # A run goes before a mark that opens, after one that closes (after its end tag).
                open_paras[-1].add_range_mark(opens, index if opens else max(index, closed),
                                              frozen_in or fields.in_result)
        elif own and kind in (START, END) and local in _CONTAINERS and open_paras:
            if kind == END:
                depth -= 1
            open_paras[-1].add_range_mark(kind == START, index, frozen_in or fields.in_result)
        elif kind == START and own:
            if local == "Fallback":
                fallback = 1
            elif local == "p":
                para = Paragraph(len(open_paras), block)
                open_paras.append(para)
                found.opened(para)
            elif local == "r":
                runs += 1
            elif local == "rPr":
                run_props += 1
            elif local == "rt":
                ruby_text += 1
            elif local == "moveFrom":
                moved_from += 1
            elif local in _FROZEN_IN:
                frozen_in += 1
            elif local == "t" and open_paras and not ruby_text and not moved_from:
                holder = index
                open_paras[-1].add_holder(index, frozen_in or fields.in_result)
        elif kind == EMPTY and own and open_paras and not run_props:
            if local == "p":
                found.empty(len(open_paras), block)
            elif local in ("footnoteRef", "endnoteRef"):
                open_paras[-1].after_note_mark = True
            elif local == "tab" and open_paras[-1].after_note_mark:
                open_paras[-1].after_note_mark = False
            elif runs and not ruby_text and not moved_from and local in ("tab", "br", "cr"):
                open_paras[-1].add_separator("\t" if local == "tab" else "\n")
            elif local == "t" and not ruby_text and not moved_from:
                open_paras[-1].add_holder(index, frozen_in or fields.in_result, empty=True)
            elif local == "noBreakHyphen" and runs and not ruby_text and not moved_from:
                # A hyphen no line breaks at (a telephone number's) is a letter of the text: it
                # holds U+2011, and becomes a text holder of it only when a rewrite changes it.
                open_paras[-1].add_holder(index, frozen_in or fields.in_result)
                open_paras[-1].texts[index] = NO_BREAK_HYPHEN
        elif kind == EMPTY and own and local == "p":
            found.empty(0, block)
        elif kind == DATA and holder is not None and open_paras and holder in open_paras[-1].texts:
            open_paras[-1].texts[holder] += html.unescape(tokens.raw[index])
        elif kind == END:
            depth -= 1
            if own and local == "p" and open_paras:
                found.closed(open_paras.pop())
            elif own and local == "r":
                runs = max(runs - 1, 0)
            elif own and local == "rPr":
                run_props = max(run_props - 1, 0)
            elif own and local == "rt":
                ruby_text = max(ruby_text - 1, 0)
            elif own and local == "moveFrom":
                moved_from = max(moved_from - 1, 0)
            elif own and local in _FROZEN_IN:
                frozen_in = max(frozen_in - 1, 0)
            elif own and local == "t":
                holder = None
    return found.paragraphs()


def _escape(text):
    return html.escape(text, quote=False)


def _set_holder(tokens, index, text, prefix):
    """Put `text` into the w:t that starts at `index`, emptying what it held."""
    opened = "<%st xml:space=\"preserve\">" % prefix
    if tokens.kind[index] == EMPTY or tokens.name[index] != prefix + "t":
        # An empty w:t, or an element that holds a letter (a no-break hyphen) and its end tag.
        if tokens.kind[index] == START:
            tokens.raw[index + 1] = ""
        tokens.raw[index] = opened + _escape(text) + "</%st>" % prefix
        return
    tokens.raw[index] = opened
    cursor = index + 1
    first = True
    while cursor < len(tokens) and tokens.kind[cursor] != END:
        if tokens.kind[cursor] == DATA:
            tokens.raw[cursor] = _escape(text) if first else ""
            first = False
        cursor += 1
    if first:
        tokens.raw[index] = opened + _escape(text)


def _landings(para, old, new):
    """{holder: (start, end)} of each holder's part of `new`, or None when an element or a
    separator cannot be placed with confidence."""
    spans = para.spans()
    if not spans:
        return None
    # Ranges or containers opening or ending the paragraph: words added there go in a run of
    # their own outside them, as they would go in the plain run beside them.
    if para.lead is not None and spans[0][0] in para.opens_before:
        spans.insert(0, (LEAD, spans[0][1], spans[0][1]))
    if para.tail is not None and spans[-1][0] in para.closes_after:
        spans.append((TAIL, spans[-1][2], spans[-1][2]))
    align = text_align.Alignment(old, new, _whole_contents(para, spans))
    plain = [holder not in para.frozen for holder, _, _ in spans]
    # Text inserted at a holder's edge goes in it only when it is written and no range (a
    # bookmark, a comment's) has its edge there, so the range covers the words it covered. At
    # the paragraph's own edges there is no other side: a range there keeps what comes.
    last = len(spans) - 1
    takes_start = [plain[k] and not (k and holder in para.opens_before) for k, (holder, _, _) in enumerate(spans)]
    takes_end = [plain[k] and not (k < last and holder in para.closes_after) for k, (holder, _, _) in enumerate(spans)]
    starts, ends = [], []
    for k, (holder, start, end) in enumerate(spans):
        if k == 0:
            starts.append(align.place(start, prefer_hi=not takes_start[k]))
        elif start == spans[k - 1][2]:
            # Shared by two holders: inserted text goes to a side that takes it, the earlier by
            # choice.
            if takes_end[k - 1] or takes_start[k]:
                landing = align.place(start, prefer_hi=takes_end[k - 1])
            elif plain[k - 1] or plain[k]:
                # A range's edge between words that neither side may take: it lands only where
                # nothing was inserted.
                lo, hi = align.sides(start)
                landing = hi if lo is None else lo if hi is None or lo == hi else None
            else:
                # Neither side is written (two runs of one tracked insertion): the boundary only
                # divides text that stays as it was, so either side will do.
                lo, hi = align.sides(start)
                landing = lo if lo is not None else hi if hi is not None else align.proportional(start)
            if landing is None and plain[k - 1] and plain[k] and spans[k - 1][0] not in para.anchored:
                # Only formatting changes here: keep it in proportion inside the changed words.
                landing = align.proportional(start)
            ends[-1] = landing
            starts.append(landing)
        else:
            starts.append(align.place(start, prefer_hi=not takes_start[k]))
        ends.append(align.place(end, prefer_hi=takes_end[k]) if end != start or k == last
                    else starts[-1])
    if None in starts or None in ends:
        return None
    bounds = [0]
    for k, (_, start, end) in enumerate(spans):
        if starts[k] < bounds[-1] or ends[k] < starts[k]:
            return None
        gap_old = old[spans[k - 1][2] if k else 0:start]
        if new[bounds[-1]:starts[k]] != gap_old:
            return None
        bounds.append(ends[k])
    if new[bounds[-1]:] != old[spans[-1][2]:]:
        return None
    return {holder: (starts[k], ends[k]) for k, (holder, _, _) in enumerate(spans)}


def _whole_contents(para, spans):
    """The (start, end) of what each range or container holds, from the holder it opens before
    to the one it closes after."""
    out = set()
    opened = None
    for holder, start, end in spans:
        if holder in para.opens_before:
            opened = start
        if holder in para.closes_after and opened is not None:
            out.add((opened, end))
            opened = None
    return out


def replace_text(tokens, para, new, prefix):
    """Write `new` into the paragraph's plain holders; answers False, leaving the paragraph as
    it was, when its elements or separators cannot be placed in the new text."""
    old = para.text()
    if new == old:
        return True
    landings = _landings(para, old, new)
    if landings is None:
        return False
    for holder, (start, end) in landings.items():
        part = new[start:end]
        if holder in (LEAD, TAIL):
            if part:
                _add_run(tokens, para, holder, part, prefix)
        elif holder not in para.frozen and part != para.texts.get(holder, ""):
            _set_holder(tokens, holder, part, prefix)
    return True


def _add_run(tokens, para, edge, text, prefix):
    """A run holding `text` before the paragraph's `lead` or after its `tail`, formatted as the
    nearest of the paragraph's words outside links and content controls (their own look, a
    link's style or a check box's font, is not the added words')."""
    new = "<%sr>%s<%st xml:space=\"preserve\">%s</%st></%sr>" % (
        prefix, _plain_run_props(tokens, para, prefix, edge == TAIL), prefix, _escape(text), prefix, prefix)
    if edge == LEAD:
        tokens.raw[para.lead] = new + tokens.raw[para.lead]
    else:
        tokens.raw[para.tail] = tokens.raw[para.tail] + new


def _plain_run_props(tokens, para, prefix, last):
    """The run properties of the paragraph's first (or `last`) holder outside links and content
    controls, as written; "" when it has none."""
    start = _paragraph_start(tokens, next(iter(para.texts)), prefix)
    if start is None:
        return ""
    runs = []
    found = None
    depth = inside = 0
    for index in range(start, len(tokens)):
        kind = tokens.kind[index]
        if kind in (START, END):
            name = tokens.name[index]
            step = 1 if kind == START else -1
            depth += step
            if depth == 0:
                break
            if name == prefix + "r":
                if kind == START:
                    runs.append(index)
                elif runs:
                    runs.pop()
            elif name.startswith(prefix) and _local(name) in _CONTAINERS:
                inside += step
        if index in para.texts and not inside and runs:
            found = runs[-1]
            if not last:
                break
    return "" if found is None else _props_of(tokens, found, prefix)


def _paragraph_start(tokens, holder, prefix):
    """The start tag of the w:p that holds the token `holder`."""
    depth = 0
    index = holder - 1
    while index >= 0:
        kind = tokens.kind[index]
        if kind == END:
            depth += 1
        elif kind == START:
            if depth == 0 and tokens.name[index] == prefix + "p":
                return index
            depth = max(depth - 1, 0)
        index -= 1
    return None


def _props_of(tokens, run, prefix):
    """A run's properties element as written, without a record of another author's change to
    them (which is theirs, not the added words')."""
    index = run + 1
    while index < len(tokens) and tokens.kind[index] in (DATA, OTHER):
        index += 1
    if index >= len(tokens) or tokens.kind[index] == END or tokens.name[index] != prefix + "rPr":
        return ""
    if tokens.kind[index] == EMPTY:
        return tokens.raw[index]
    out = []
    depth = change = 0
    for index in range(index, len(tokens)):
        kind = tokens.kind[index]
        local = _local(tokens.name[index]) if kind in (START, END, EMPTY) else None
        if local == "rPrChange" and kind == START:
            change += 1
        elif not change and local != "rPrChange":
            out.append(tokens.raw[index])
        if kind == START:
            depth += 1
        elif kind == END:
            depth -= 1
            if local == "rPrChange":
                change -= 1
            if depth == 0:
                break
    return "".join(out)


def join(tokens):
    return tokens.joined()
