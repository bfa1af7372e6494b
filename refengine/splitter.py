"""Cutting a text into parts by paragraph and length, so that joining the parts with their
separators gives the text back exactly."""

import re

# Most characters in one part.
PART_CHARS = 800

_PARAGRAPH_BREAK = re.compile(r"(\r?\n[ \t\u3000]*(?:\r?\n\s*)+)")
_SENTENCE_END = re.compile(r"(?<=[.!?。！？])(\s+)|(?<=[。！？])()")


def _pieces(paragraph, limit):
    """Sentence pieces of a long paragraph as (text, separator after) pairs."""
    pieces = []
    start = 0
    for match in _SENTENCE_END.finditer(paragraph):
        end = match.start()
        if end <= start or match.end() >= len(paragraph):
            continue
        pieces.append([paragraph[start:end], match.group(0)])
        start = match.end()
    pieces.append([paragraph[start:], ""])
    out = []
    for text, sep in pieces:
        while len(text) > limit:
            cut = text.rfind(" ", 0, limit)
            cut = cut + 1 if cut > 0 else limit
            out.append((text[:cut], ""))
            text = text[cut:]
        out.append((text, sep))
    return out


def split(text, limit=PART_CHARS):
    """(parts, separators): text == parts[0] + separators[0] + parts[1] + ... + parts[-1]."""
    chunks = []  # (text, separator after)
    fields = _PARAGRAPH_BREAK.split(text)
    for index in range(0, len(fields), 2):
        paragraph = fields[index]
        sep = fields[index + 1] if index + 1 < len(fields) else ""
        if len(paragraph) > limit:
            pieces = _pieces(paragraph, limit)
            pieces[-1] = (pieces[-1][0], pieces[-1][1] + sep)
            chunks.extend(pieces)
        else:
            chunks.append((paragraph, sep))
    # Blank paragraphs (leading or trailing space) stick to their neighbour.
    merged = []
    for chunk, sep in chunks:
        if merged and not chunk.strip():
            merged[-1] = (merged[-1][0] + merged[-1][1] + chunk, sep)
        elif merged and not merged[-1][0].strip():
            merged[-1] = (merged[-1][0] + merged[-1][1] + chunk, sep)
        else:
            merged.append((chunk, sep))
    parts, seps = [], []
    current, current_sep = merged[0]
    for chunk, sep in merged[1:]:
        if len(current) + len(current_sep) + len(chunk) <= limit:
            current = current + current_sep + chunk
        else:
            parts.append(current)
            seps.append(current_sep)
            current = chunk
        current_sep = sep
    parts.append(current)
    if current_sep:
        parts[-1] += current_sep
    return parts, seps
