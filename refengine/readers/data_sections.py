"""The engine's word lists kept as data: a text file in UTF-8 of sections, each opened by a line
"[name]", "#" to the line's end a comment."""

import re

_SECTION = re.compile(r"\[(\w+)\]")


def read(path):
    """section name -> its lines, stripped, without comments and blank lines."""
    sections = {}
    lines = None
    with open(path, encoding="utf-8") as data:
        for line in data:
            line = line.split("#", 1)[0].strip()
            header = _SECTION.fullmatch(line)
            if header:
                lines = sections.setdefault(header.group(1), [])
            elif line:
                lines.append(line)
    return sections
