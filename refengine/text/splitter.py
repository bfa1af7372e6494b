"""Cutting a text into parts, so that joining the parts with their separators gives the text
back exactly.

How many parts follows from the text's amount alone, in its writing language's unit: a plan made
from a count names the parts that a job on the text runs. Each cut then goes to the best place
near its even share of the text's visible characters: a paragraph break, else a line break, the
end of a sentence, a space, or at last the place itself."""

import bisect
import math
import re

from . import units

# The units in one part: 800 characters, or as many words (about six characters with their space).
PART_UNITS = {"ja": 800, "en": 800 / 6}

# Where a cut may go, best first; each match is the separator left between two parts.
_BREAKS = (
    re.compile(r"\r?\n[ \t\u3000]*(?:\r?\n\s*)+"),
    re.compile(r"\r?\n"),
    # A full stop only before a space ("3.5" goes on); no cut before a closing bracket.
    re.compile(r"(?<=[.!?。．！？])\s+|(?<=[。．！？!?])(?![\s」』）)])"),
    re.compile(r"\s+"),
)


def part_count(amount, lang):
    """The parts of a text of `amount` units in the writing language `lang`."""
    return max(1, math.ceil(amount / PART_UNITS[units.lang_or_default(lang)]))


def split(text, lang):
    """(parts, separators): text == parts[0] + separators[0] + parts[1] + ... + parts[-1]."""
    count = part_count(units.count(text, lang), lang)
    if count == 1:
        return [text], []
    kinds = []
    for pattern in _BREAKS:
        spans = [match.span() for match in pattern.finditer(text)]
        kinds.append((spans, [start for start, _ in spans]))
    # Shares are measured in the text's visible characters, so a long run of blank lines counts
    # for nothing and no part can be made of blanks alone.
    visible = [i for i, ch in enumerate(text) if not ch.isspace()]
    share = len(visible) / count

    def place(at_share):
        return visible[min(len(visible) - 1, max(0, int(at_share)))]

    parts, seps = [], []
    at = 0  # where the next part begins
    for index in range(1, count):
        # A cut begins after the visible character half a share before its place, and its
        # separator ends at the latest on the one half a share after: each part keeps text.
        target = place(index * share)
        low = max(place(index * share - share / 2) + 1, at + 1)
        high = place(index * share + share / 2)
        found = (_nearest(spans, starts, low, high, target) for spans, starts in kinds)
        cut = next((span for span in found if span is not None), (target, target))
        parts.append(text[at:cut[0]])
        seps.append(text[cut[0]:cut[1]])
        at = cut[1]
    parts.append(text[at:])
    return parts, seps


def _nearest(spans, starts, low, high, target):
    """The span between `low` and `high` that starts nearest to `target`, or None. A separator
    never reaches past `high`, so that the next part always has its own share of the text."""
    after = bisect.bisect_left(starts, target)
    best = None
    for index in (after - 1, after):
        if 0 <= index < len(spans) and low <= starts[index] and spans[index][1] <= high \
                and (best is None or abs(starts[index] - target) < abs(best[0] - target)):
            best = spans[index]
    return best
