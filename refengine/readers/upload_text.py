"""What of an uploaded text is writing: control characters and runs of letters and digits too
long to be words are not.

Control characters other than tab and newline are removed; a form feed, vertical tab or
next-line control, which part a text's paragraphs, becomes a line end. A run of more than
`LONGEST_WORD` Latin letters and digits with no space in it (a hexadecimal or base64 dump, a
key) is left out whole: it teaches nothing of the writer's style, and counted as one English
word it would bring megabytes of it under the upload's cap. Japanese, which is written without
spaces, is not such a run.

A plain-text file with no sentence in it (a mail program's state file: host names, ports,
numbers, `key=value` settings) is not writing at all (`has_sentence`). The rule is kept loose,
since the user's own words must never be lost to it: a single line of three words or more, of
which words are at least half, or any letter of a script written without spaces (where one
character may be a word), is a sentence.
"""

import re
import sys
import time
import unicodedata

# Longer than any English word and than the hashes writers quote (64 hexadecimal digits).
LONGEST_WORD = 64
# Characters worked through in one call, so that other requests' threads run between calls.
PIECE_CHARS = 64 * 1024

_RUN = re.compile(r"[A-Za-z0-9]*")
# Tried only where a run starts, so each character is looked at a bounded number of times.
_LONG_RUN = re.compile(r"(?<![A-Za-z0-9])[A-Za-z0-9]{%d,}" % (LONGEST_WORD + 1))
_LINE_CONTROL = re.compile("[\x0b\x0c\x85]")
_CONTROL = re.compile("[\x00-\x08\x0e-\x1f\x7f-\x84\x86-\x9f]+")


# Letters and the marks that go with them (a Devanagari vowel sign is a mark, not a letter).
_MARKS = "".join(re.escape(chr(code)) for code in range(0x300, min(sys.maxunicode, 0xFFFF) + 1)
                 if unicodedata.category(chr(code)).startswith("M"))
_LETTERS = r"(?:[^\W\d_]|[%s])+" % _MARKS
# A word as written in a sentence: letters, joined by an apostrophe or a hyphen, between any
# punctuation; "imap.example.com" or "993" is none.
_WORD = re.compile(r"[^\w\s]*%s(?:['’-]%s)*[^\w\s]*" % (_LETTERS, _LETTERS))
# A setting's line: a key without spaces, then "=".
_SETTING = re.compile(r"^\s*[^\s=]+\s*=")
# Scripts written without spaces between words: Japanese, Chinese, Thai, Lao, Myanmar, Khmer.
# A state file holds none of their letters; a note in them may be one or two of them long.
_UNSPACED = re.compile("[\u3005\u3040-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff"
                       "\u0e00-\u0eff\u1000-\u109f\u1780-\u17ff]")
# Words a line needs to be a sentence.
SENTENCE_WORDS = 3


def _is_sentence(line):
    if _SETTING.match(line):
        return False
    tokens = line.split()
    words = sum(1 for token in tokens if _WORD.fullmatch(token))
    return words >= SENTENCE_WORDS and 2 * words >= len(tokens)


def has_sentence(text):
    """Whether a plain text holds a sentence anywhere, so that it is writing at all."""
    if _UNSPACED.search(text):
        return True
    return any(_is_sentence(line) for line in text.split("\n"))


def _cleaned(piece):
    piece = _LINE_CONTROL.sub("\n", piece.replace("\r\n", "\n").replace("\r", "\n"))
    return _LONG_RUN.sub("", _CONTROL.sub("", piece))


def _run_end(text, at):
    """Where the run of letters and digits at `at` ends, looked for a piece at a time."""
    while True:
        end = _RUN.match(text, at, at + PIECE_CHARS).end()
        if end < at + PIECE_CHARS or end >= len(text):
            return end
        at = end
        time.sleep(0)


def writing(text):
    """The text without what is not writing, worked through in pieces that never cut a run."""
    out = []
    start = 0
    while start < len(text):
        cut = min(len(text), start + PIECE_CHARS)
        # A run the piece would cut goes on to its end; one that goes on for longer than a word
        # is left out, so only enough of it to say so is looked at again.
        end = _run_end(text, cut)
        piece = text[start:min(end, cut + LONGEST_WORD + 1)]
        if end < len(text) and text[end - 1] == "\r" and text[end] == "\n":
            piece += "\n"
            end += 1
        out.append(_cleaned(piece))
        start = end
        if start < len(text):
            time.sleep(0)
    return "".join(out)
