"""Another person's text in a mail or a copied one, known by its shape in any language or script,
where the mail programs' words (mail_reply_words) name nothing: a header block, and an
attribution (a line ending in a colon that holds an address, a date or a time) over a quote.

A header block is known by its parts: three to six "label: value" lines in a row, two or more of
whose values are people (a name or an address) and one a date or a time. A label is a few words
of letters in any script, as every program's field names are, or one cut short with a dot
("Dags.:"). A writer's own lines of that shape (an invitation's "Time:", "Place:", "Contact:")
hold one person at most, and a place or a thing is written as no name is ("Community hall",
"Room 4"); but a capitalised noun or a title ("Gemeindehaus", "Town Hall") is shaped as a name
is, so values of names alone make a header block only under a mail program's divider, and with
one address only when it is written as a mail program writes one ("Name <address>"); and a single
such word is a person only where a program writes one ("Referent: Dr. Name <address>" over
"Ort: Aula" is one person).
"""

import re
import unicodedata

# A field name: up to four words of letters (no digits, no address, no sentence marks), the last
# one cut short with a dot or not, bold or not, then a colon; "https://…" is no field.
_WORD = r"[^\s\d:：<>@/\\\[\]{}()|,;.!?\"'=+*#&%$~^`]+(?:[-'’][^\s\d:：<>@/\\\[\]{}()|,;.!?\"'=+*#&%$~^`]+)*"
_FIELD = re.compile(r"^\s*\*{0,2}%s(?:\s+%s){0,3}\.?\s*\*{0,2}\s*[:：]\*{0,2}(?![/\\])(.*)$" % (_WORD, _WORD))
_ADDRESS = re.compile(r"[\w.!#$%&'*+/=?^`{|}~-]+@[\w-]+(?:\.[\w-]+)+")
# An address as a mail program writes one beside a name or alone: "Name <address>", "<address>".
_PROGRAM_ADDRESS = re.compile(r"<\s*[^<>@\s]+@[^<>\s]+\s*>")
# A time ("10:15", "10.15" but not a dotted number), a year, or a date written in figures, of
# any script's digits.
_DATED = re.compile(r"(?<![\d.])\d{1,2}(?::\d{2}|\.\d{2}(?![.\d]))(?!\d)|(?<!\d)(?:19|20)\d{2}(?!\d)"
                    r"|(?<!\d)\d{1,2}[./-]\d{1,2}[./-]\d{2,4}(?!\d)")
# A header block is looked for this far at most; by its shape it holds three to six fields, as
# every mail program writes (a longer run is a form or a list of the writer's).
MAX_FIELDS = 16
FEWEST_FIELDS = 3
MOST_FIELDS = 6
# People in a header block's values: the sender's and a receiver's.
FEWEST_PEOPLE = 2
# A name is one to four words; a field of receivers lists a few of them.
MOST_NAME_WORDS = 4
MOST_NAMES = 12
NO_NAME, ONE_WORD, FULL_NAME = 0, 1, 2
_NAMES_SPLIT = re.compile(r"\s*[,;،、，；]\s*")
_ASIDE = re.compile(r"\([^()]*\)|\[[^\[\]]*\]")
_QUOTES = "\"'“”„«»‘’‚‹›「」"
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


def _name_word(word):
    """How a word of a name is written: "cap" capitalised or in a script without capitals, "small"
    in small letters, or None when no name is so written (digits, marks)."""
    word = word.strip(_QUOTES)
    if not word or not word[0].isalpha():
        return None
    for char in word:
        if not (char.isalpha() or unicodedata.category(char).startswith("M") or char in "-'’."):
            return None
    # "al-Sayegh" is capitalised after its particle.
    return "cap" if _capital(word[0]) or _capital(word.rsplit("-", 1)[-1][:1]) else "small"


def _capital(char):
    """Whether a letter is written as a name begins: a capital, or a letter of a script whose
    ordinary text has no capitals, which title case leaves as it is (Han, Arabic, and Georgian,
    whose letters count as small ones since capitals were added that only headings use)."""
    return bool(char) and not (char.islower() and char.title() != char)


def _name(text):
    """Whether `text` is one name of one to four words, its first and last capitalised or in a
    script without capitals, particles in small letters between them ("Jan van Dijk")."""
    words = text.split()
    if not 0 < len(words) <= MOST_NAME_WORDS:
        return False
    kinds = [_name_word(word) for word in words]
    return None not in kinds and kinds[0] == kinds[-1] == "cap"


def names(value):
    """How surely a value is nothing but names ("Jan Novák", "Novák, Jan", "Obchod; Petra
    Dvořáková"): FULL_NAME when one of them has two words or more or is written in a script
    without capitals (which writes a whole name as one word), ONE_WORD when each is a single
    capitalised word (a name, a department, or a noun), NO_NAME when it is anything else: a place
    or a thing written with figures or in small letters ("Room 4", "Community hall"), a sentence."""
    value = _ASIDE.sub(" ", value).strip(" \t*")
    parts = [part for part in _NAMES_SPLIT.split(value) if part.strip(_QUOTES + " ")]
    if not 0 < len(parts) <= MOST_NAMES or not all(_name(part) for part in parts):
        return NO_NAME
    full = any(len(part.split()) > 1 or not any(char.isupper() for char in part) for part in parts)
    return FULL_NAME if full else ONE_WORD


def person(value, one_word=True):
    """Whether a field's value names people: an address, or names alone, of a single word each
    only with `one_word`."""
    return holds_address(value) or names(value) >= (ONE_WORD if one_word else FULL_NAME)


def _fields(lines, index):
    """The values of the fields in a row from `index`, a value wrapped onto an indented line going
    with its field, where they end, and the line each begins on; at most MAX_FIELDS of them."""
    values = []
    heads = []
    end = index
    while end < len(lines):
        value = field_value(lines[end])
        if value is not None:
            if len(values) == MAX_FIELDS:
                break
            values.append(value)
            heads.append(lines[end])
        elif values and _INDENTED.match(lines[end]):
            values[-1] += " " + lines[end].strip()
        else:
            break
        end += 1
    return values, end, heads


def field_run_end(lines, index):
    """Where the fields in a row from `index` end."""
    return _fields(lines, index)[1]


def _inside_run(lines, index):
    """Whether the line at `index` follows a field of the same run, or a value wrapped under one."""
    while index > 0:
        index -= 1
        if field_value(lines[index]) is not None:
            return True
        if not _INDENTED.match(lines[index]):
            return False
    return False


def header_run_at(lines, index, divided=False, headed=False, listed=None):
    """The end of the header block at `index`, or None: three to six fields in a row, one of them
    dated and two or more naming people, as a mail program writes them: with two addresses, one
    beside a name or in angle brackets, or, `divided` (under a mail program's divider), names
    alone. Under such a divider a program writes more fields as well (importance, attachments),
    and the run is judged by its first six. A single capitalised word is a person's name only
    where a program writes one: under its divider, under a heading of a few words and a colon
    (`headed`, Apple Mail's divider in any language), or in a field the programs' words name
    (`listed`, which tells by the field's line); elsewhere it is as often a place or a thing
    ("Ort: Aula" beside a speaker written with an address)."""
    if _inside_run(lines, index):
        # Judged whole where it begins: six fields of a longer run are no header block.
        return None
    values, end, heads = _fields(lines, index)
    if len(values) > MOST_FIELDS and divided:
        values, heads = values[:MOST_FIELDS], heads[:MOST_FIELDS]
    if not FEWEST_FIELDS <= len(values) <= MOST_FIELDS or not any(dated(value) for value in values):
        return None
    people = sum(1 for value, head in zip(values, heads) if person(value, divided or headed or bool(listed and listed(head))))
    if people < FEWEST_PEOPLE:
        return None
    written = divided or sum(1 for value in values if holds_address(value)) >= 2 \
        or any(_PROGRAM_ADDRESS.search(value) for value in values)
    return end if written else None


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
