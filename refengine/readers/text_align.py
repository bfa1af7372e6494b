"""Where a position of a text lands in its rewrite, judged from the stretches both share.

A position inside or at the edge of a shared stretch lands with confidence; one inside a changed
stretch does not (a caller may still place a mere formatting boundary in proportion). A single
shared character between two changes is taken as chance, not as common text, unless it is the
whole of what a link, a content control or a range holds (a check box's mark, a link over an
arrow): that one is the element's, and the words on either side are not.
"""

import difflib

# Shared stretches shorter than this, with changes on both sides, are coincidences.
MIN_SHARED = 2


def _blocks(old, new, whole):
    ops = difflib.SequenceMatcher(None, old, new, autojunk=False).get_opcodes()
    out = []
    for index, (tag, i1, i2, j1, j2) in enumerate(ops):
        if (tag == "equal" and i2 - i1 < MIN_SHARED and 0 < index < len(ops) - 1
                and (i1, i2) not in whole):
            tag = "replace"
        if tag != "equal" and out and out[-1][0] != "equal":
            _, a1, _, b1, _ = out.pop()
            i1, j1 = a1, b1
            tag = "replace"
        out.append((tag, i1, i2, j1, j2))
    return out


class Alignment:
    def __init__(self, old, new, whole=frozenset()):
        """`whole`: the (start, end) stretches of `old` that are an element's entire content,
        shared however short they are."""
        self.old_len = len(old)
        self.new_len = len(new)
        self.blocks = _blocks(old, new, whole)

    def sides(self, pos):
        """(lo, hi): where `pos` lands when text inserted at it goes after it (lo) or before it
        (hi); either is None when the position sits inside a changed stretch."""
        lo = 0 if pos == 0 else None
        hi = self.new_len if pos == self.old_len else None
        for tag, i1, i2, j1, j2 in self.blocks:
            if tag != "equal" or pos < i1 or pos > i2:
                continue
            if i1 < pos < i2:
                return j1 + pos - i1, j1 + pos - i1
            if pos == i2:
                lo = j2
            if pos == i1:
                hi = j1
        return lo, hi

    def place(self, pos, prefer_hi):
        """The landing of `pos` on the preferred side when there is a choice; None without
        confidence."""
        lo, hi = self.sides(pos)
        if lo is None or hi is None:
            return hi if lo is None else lo
        return hi if prefer_hi else lo

    def proportional(self, pos):
        """A landing for a position inside a changed stretch, in proportion to it."""
        for _, i1, i2, j1, j2 in self.blocks:
            if i1 <= pos <= i2:
                if i2 == i1:
                    return j1
                return j1 + round((pos - i1) * (j2 - j1) / (i2 - i1))
        return self.new_len
