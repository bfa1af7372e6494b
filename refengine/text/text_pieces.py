"""A long text worked through in pieces, giving other threads their turn between them.

One regular-expression scan or C-level pass over a whole long document holds the interpreter
for hundreds of milliseconds; in pieces of a few thousand characters the engine's status reads
stay quick while a long document is imported.
"""

import time

PIECE_CHARS = 4096


# Where a piece may end when no line end is near: after a sentence, else after a comma or a
# space, so that a word or a name is not cut in two ("田中" into "田" and "中").
_BREAKS = ("\n", "。．！？!?", "、，, \u3000\t")


def _cut(text, start, end):
    for marks in _BREAKS:
        at = max(text.rfind(mark, start, end) for mark in marks)
        if at >= 0:
            return at + 1
    return end


def pieces(text, size=PIECE_CHARS):
    """The text in consecutive pieces of about `size` characters, each ending at a line end
    when one is near, else at a sentence's end or a space, so that a line is rarely cut and a
    word never where the text has any of them."""
    start = 0
    while start < len(text):
        end = min(len(text), start + size)
        if end < len(text):
            end = _cut(text, start + size // 2, end)
        yield text[start:end]
        start = end
        if start < len(text):
            time.sleep(0)


def sample(text, chars, size=PIECE_CHARS):
    """Evenly spaced pieces of a text that together hold at most about `chars` characters (the
    whole text when it is no longer)."""
    if len(text) <= chars:
        yield from pieces(text, size)
        return
    count = max(1, chars // size)
    step = len(text) // count
    for index in range(count):
        yield text[index * step:index * step + size]
        time.sleep(0)
