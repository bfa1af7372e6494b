"""What of an uploaded text is writing: control characters and runs of letters and digits too
long to be words are not.

Control characters other than tab and newline are removed; a form feed, vertical tab or
next-line control, which part a text's paragraphs, becomes a line end. A run of more than
`LONGEST_WORD` Latin letters and digits with no space in it (a hexadecimal or base64 dump, a
key) is left out whole: it teaches nothing of the writer's style, and counted as one English
word it would bring megabytes of it under the upload's cap. Japanese, which is written without
spaces, is not such a run.
"""

import re
import time

# Longer than any English word and than the hashes writers quote (64 hexadecimal digits).
LONGEST_WORD = 64
# Characters worked through in one call, so that other requests' threads run between calls.
PIECE_CHARS = 64 * 1024

_RUN = re.compile(r"[A-Za-z0-9]*")
# Tried only where a run starts, so each character is looked at a bounded number of times.
_LONG_RUN = re.compile(r"(?<![A-Za-z0-9])[A-Za-z0-9]{%d,}" % (LONGEST_WORD + 1))
_LINE_CONTROL = re.compile("[\x0b\x0c\x85]")
_CONTROL = re.compile("[\x00-\x08\x0e-\x1f\x7f-\x84\x86-\x9f]+")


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
