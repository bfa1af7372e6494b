"""Another person's text in a mail or a copied one, known by its shape in any language or script,
where the mail programs' words (mail_reply_words) name nothing: a header block (three or more
"label: value" lines in a row whose values hold an address and a date or a time), and an
attribution (a line ending in a colon that holds an address, a date or a time) over a quote.

A label is a few words of letters, as every program's field names are; a line of the writer's
such as "Meeting: Tuesday 10:00" is one field, and a header block needs three and an address.
"""

import re

# A field name: up to four words of letters (no digits, no address, no sentence marks), bold or
# not, then a colon; "https://…" is no field.
_WORD = r"[^\s\d:：<>@/\\\[\]{}()|,;.!?\"'=+*#&%$~^`]+(?:[-'’][^\s\d:：<>@/\\\[\]{}()|,;.!?\"'=+*#&%$~^`]+)*"
_FIELD = re.compile(r"^\s*\*{0,2}%s(?:\s+%s){0,3}\s*\*{0,2}\s*[:：]\*{0,2}(?![/\\])(.*)$" % (_WORD, _WORD))
_ADDRESS = re.compile(r"[\w.!#$%&'*+/=?^`{|}~-]+@[\w-]+(?:\.[\w-]+)+")
# A time ("10:15", "10.15" but not a dotted number), a year, or a date written in figures.
_DATED = re.compile(r"(?<![\d.])\d{1,2}(?::\d{2}|\.\d{2}(?![.\d]))(?!\d)|(?<!\d)(?:19|20)\d{2}(?!\d)"
                    r"|(?<!\d)\d{1,2}[./-]\d{1,2}[./-]\d{2,4}(?!\d)")
# A header block is looked for this far at most: no mail program writes more fields.
MAX_FIELDS = 16
FEWEST_FIELDS = 3
# An attribution is a line, not a paragraph.
LONGEST_ATTRIBUTION = 300
_INDENTED = re.compile(r"^(?:\t| {2,})\S")


def field_value(line):
    """The value of a "label: value" line, or None when the line is no field."""
    if ":" not in line and "：" not in line:
        return None
    match = _FIELD.match(line)
    return match.group(1) if match else None


def holds_address(text):
    return "@" in text and _ADDRESS.search(text) is not None


def dated(text):
    return _DATED.search(text) is not None


def _field_run(lines, index):
    """The values of the fields in a row from `index`, a value wrapped onto an indented line going
    with its field, at most MAX_FIELDS of them."""
    values = []
    end = index
    while end < len(lines) and len(values) < MAX_FIELDS:
        value = field_value(lines[end])
        if value is None:
            if not values or not _INDENTED.match(lines[end]):
                break
            value = lines[end]
        values.append(value)
        end += 1
    return values


def field_run_end(lines, index):
    """Where the fields in a row from `index` end."""
    return index + len(_field_run(lines, index))


def header_run_at(lines, index):
    """The end of the header block at `index` (three or more fields in a row holding an address
    and a date or a time), or None."""
    values = _field_run(lines, index)
    if len(values) < FEWEST_FIELDS:
        return None
    joined = "\n".join(values)
    return index + len(values) if holds_address(joined) and dated(joined) else None


def attribution_shape(line, indented=False):
    """Whether a line (stripped) is shaped as an attribution: it ends in a colon and holds an
    address or a date or a time; over an indented block, which a writer's own list can be, it
    needs an address and a date or a time."""
    if not line.endswith((":", "：")) or len(line) > LONGEST_ATTRIBUTION:
        return False
    if indented:
        return holds_address(line) and dated(line)
    return holds_address(line) or dated(line)


def indented(line):
    """A line indented as a quote is: by a tab or two spaces or more."""
    return _INDENTED.match(line) is not None
