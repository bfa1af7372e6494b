"""Counting units and the built-in limits per writing language, the same rules the application
counts by: words for "en", Unicode scalars of the normalised text otherwise."""

import copy
import re

WRITING_LANGUAGES = ("ja", "en")
INPUT_FORMS = ("keypoints", "draft")

# The Unicode White_Space property, exactly.
WHITE_SPACE = frozenset(
    [0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680]
    + list(range(0x2000, 0x200B))
    + [0x2028, 0x2029, 0x202F, 0x205F, 0x3000])


def is_space(ch):
    return ord(ch) in WHITE_SPACE


def norm(text):
    text = text.replace("\r\n", "\n").replace("\r", "\n")
    start, end = 0, len(text)
    while start < end and is_space(text[start]):
        start += 1
    while end > start and is_space(text[end - 1]):
        end -= 1
    return text[start:end]


_SPACE_CLASS = "".join("\\x%02x" % code if code < 0x100 else "\\u%04x" % code for code in sorted(WHITE_SPACE))
_WORD = re.compile("[^%s]+" % _SPACE_CLASS)
# What str.split takes for a space and the counts do not.
_SPLIT_ONLY_SPACE = re.compile("[\x1c-\x1f]")


def count(text, lang):
    if lang == "en":
        # str.split is many times quicker; it takes four control characters for spaces as well,
        # which the count does not.
        if _SPLIT_ONLY_SPACE.search(text) is None:
            return len(text.split())
        return sum(1 for _ in _WORD.finditer(text))
    return len(norm(text))


# A line's letters from its first to its last, the spaces around them left out.
_LINE_BODY = re.compile("[^%s](?:[^\n]*[^%s])?" % (_SPACE_CLASS, _SPACE_CLASS))
# Where a text taken in part may end: a line or a sentence.
_BREAK = re.compile(r"\n|[。．！？!?](?=\s|$|[^」』）)])|\.(?=\s)")


def line_units(text, lang):
    """What the lines of `text` count in the unit of `lang`, each line counted on its own, as
    `count` counts one: the words of them all, or their characters without the spaces at each
    line's ends. A text whose lines are some of another's counts the rest of it by subtraction."""
    if lang == "en":
        # Words do not cross lines: the whole text's count is its lines' together.
        return count(text, lang)
    return sum(found.end() - found.start() for found in _LINE_BODY.finditer(text))


def head(text, lang, room):
    """The longest start of a normalised text that counts at most `room` units, ended at a line
    or a sentence when one ends in its second half."""
    if lang == "en":
        words = _WORD.finditer(text)
        end = 0
        for index, word in enumerate(words):
            if index >= room:
                break
            end = word.end()
    else:
        end = min(len(text), room)
    part = text[:end]
    ends = [match.end() for match in _BREAK.finditer(part, len(part) // 2)]
    return norm(part[:ends[-1]] if ends else part)


_TABLES = {
    "en": {
        "lang": "en", "unit": "words",
        "rewrite": {"min": 24, "max": 14000},
        "onb": {"target": 2000, "piece_min": 50, "warmup_min": 75, "task_min": 90},
        "upload": {"min_any": 8000, "min_full": 8000, "cap": 100000, "write_route": True},
        "points": {"min": 5, "max": 1900},
    },
    "ja": {
        "lang": "ja", "unit": "chars",
        "rewrite": {"min": 50, "max": 30000},
        "onb": {"target": 2000, "piece_min": 100, "warmup_min": 150, "task_min": 180},
        "upload": {"min_any": 8000, "min_full": 8000, "cap": 200000, "write_route": True},
        "points": {"min": 10, "max": 4000},
    },
}


def lang_or_default(lang):
    return lang if lang in WRITING_LANGUAGES else "ja"


def table(lang):
    """The "units" block for a writing language (a fresh copy the caller may change)."""
    return copy.deepcopy(_TABLES["en" if lang == "en" else "ja"])
