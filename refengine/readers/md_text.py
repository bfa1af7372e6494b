"""Markdown: where its prose is, so that only prose is counted or rewritten.

Not prose: front matter, fenced and indented code, HTML comments and tags, link and footnote
definitions, table rule rows, rules, and within a line the markup (heading, quote and list marks,
table pipes, emphasis marks, inline code, images, link targets, footnote references, URLs). A
rewrite changes the prose spans only, so everything else comes back byte-identical. The text an
upload takes marks a block quote's lines as quoted, since a quote is another's words.
"""

import re

_FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
_LINK_DEF = re.compile(r"^ {0,3}\[[^\]]+\]:\s*\S")
_TABLE_RULE = re.compile(r"^\s*\|?\s*:?-{1,}:?\s*(\|\s*:?-{1,}:?\s*)+\|?\s*$|^\s*\|\s*:?-{3,}:?\s*\|\s*$")
_RULE = re.compile(r"^ {0,3}([-*_=])(\s*\1){2,}\s*$")
_LIST_ITEM = re.compile(r"^\s*(?:[-*+]|\d{1,9}[.)])\s")
# The markup at a line's start: indent, quote marks, heading marks, list marks, task boxes.
_LEAD = re.compile(r"^[ \t]*(?:(?:>|＞)[ \t]?)*[ \t]*(?:#{1,6}[ \t]+|(?:[-*+]|\d{1,9}[.)])[ \t]+(?:\[[ xX]\][ \t]+)?)?")
# A block quote's line, at the start of a line of a text.
_QUOTE_MARK = re.compile(r"^ {0,3}[>＞]", re.M)
# Markup inside a line, kept as it is.
_INLINE = re.compile(
    r"<!--.*?-->"                      # comment
    r"|`+[^`]*?`+"                     # inline code
    r"|!\[[^\]]*\]\([^)]*\)"           # image
    r"|!\[[^\]]*\]\[[^\]]*\]"          # image by reference
    r"|\]\([^)]*\)"                    # link target
    r"|\]\[[^\]]*\]"                   # link reference
    r"|\[\^[^\]\s]+\]"                  # footnote reference, markup as its definition is
    r"|\["                             # link text opening
    r"|\]"                             # link text closing
    r"|<[A-Za-z/!][^>]*>"              # HTML tag or autolink
    r"|https?://[^\s)>\]]+"            # bare URL
    r"|\*{1,3}(?=\S)|(?<=\S)\*{1,3}|_{2,3}(?=\S)|(?<=\S)_{2,3}|~~"  # emphasis marks
    r"|(?<!\w)_(?=\S)|(?<=\S)_(?!\w)"
    r"|\s*\|\s*"                       # table pipe
    r"|[ \t]+$|\\$")                   # hard line break


def _line_kinds(lines):
    """For each line: "prose" or "markup"."""
    kinds = []
    index = 0
    if lines and lines[0].rstrip("\r\n") in ("---", "+++"):
        close = lines[0].rstrip("\r\n")
        end = next((i for i in range(1, len(lines)) if lines[i].rstrip("\r\n") in (close, "...")), None)
        if end is not None:
            kinds += ["markup"] * (end + 1)
            index = end + 1
    fence = None
    comment = False
    in_list = False
    previous_blank = True
    while index < len(lines):
        line = lines[index].rstrip("\r\n")
        kind = "prose"
        if fence:
            kind = "markup"
            if re.match(r"^ {0,3}%s{%d,}\s*$" % (re.escape(fence[0]), len(fence)), line):
                fence = None
        elif comment:
            kind = "markup"
            comment = "-->" not in line
        elif _FENCE.match(line):
            fence = _FENCE.match(line).group(1)
            kind = "markup"
        elif line.lstrip().startswith("<!--") and "-->" not in line:
            comment = True
            kind = "markup"
        elif line.lstrip().startswith("<!--") and line.rstrip().endswith("-->") and line.count("<!--") == 1:
            kind = "markup"
        elif re.match(r"^(?: {4}|\t)", line) and previous_blank and not in_list:
            kind = "markup"
        elif _LINK_DEF.match(line) or _RULE.match(line) or ("|" in line and _TABLE_RULE.match(line)):
            kind = "markup"
        if line.strip():
            if kind == "prose" and _LIST_ITEM.match(line):
                in_list = True
            elif kind == "prose" and not re.match(r"^\s", line):
                in_list = False
            previous_blank = kind == "markup" and previous_blank and re.match(r"^(?: {4}|\t)", line) is not None
        else:
            previous_blank = True
        kinds.append(kind)
        index += 1
    return kinds


def prose_spans(text):
    """[(line number, start, end)]: the prose of the text as offsets into it."""
    spans = []
    lines = text.splitlines(keepends=True)
    offset = 0
    for number, (line, kind) in enumerate(zip(lines, _line_kinds(lines))):
        body = line.rstrip("\r\n")
        if kind == "prose" and body.strip():
            lead = _LEAD.match(body).end()
            cursor = lead
            for match in _INLINE.finditer(body, lead):
                if match.start() > cursor:
                    spans.append((number, offset + cursor, offset + match.start()))
                cursor = max(cursor, match.end())
            if cursor < len(body):
                spans.append((number, offset + cursor, offset + len(body)))
        offset += len(line)
    return [(number, start, end) for number, start, end in spans if text[start:end].strip()]


def _quoted_lines(lines):
    """The numbers of the prose lines a block quote's mark begins. A line that goes on a quoted
    paragraph without the mark is taken as the writer's, as in a mail or a paste."""
    return {number for number, (line, kind) in enumerate(zip(lines, _line_kinds(lines)))
            if kind == "prose" and _QUOTE_MARK.match(line)}


def import_text(text):
    """The prose of a Markdown text, a line of text per line of prose; table cells apart; a line
    of a block quote begins with "> ", as a mail's quoted line does."""
    lines = {}
    for number, start, end in prose_spans(text):
        parts = lines.setdefault(number, [])
        if parts and "|" in text[parts[-1][1]:start]:
            parts.append((" ", start))
        parts.append((text[start:end], end))
    quoted = _quoted_lines(text.splitlines(keepends=True)) if _QUOTE_MARK.search(text) else ()
    out = [(number, "".join(part for part, _ in parts).strip()) for number, parts in sorted(lines.items())]
    return "\n".join(("> " if number in quoted else "") + line for number, line in out if line)


def replace_spans(text, spans, texts):
    """The text with each span's content replaced by the matching new text."""
    out = []
    cursor = 0
    for (_, start, end), new in zip(spans, texts):
        out.append(text[cursor:start])
        out.append(new)
        cursor = end
    out.append(text[cursor:])
    return "".join(out)
