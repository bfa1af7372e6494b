"""What makes a parsed JSON value unfit to keep: nesting deeper than the engine ever uses, or
text with a lone UTF-16 surrogate (it cannot be written back as UTF-8, so every answer or file
that held it would fail)."""

import re

# Deeper than any request or state file of the engine; far below the interpreter's recursion
# limit, so every later dump or walk of an accepted value is safe.
MAX_DEPTH = 64

_SURROGATE = re.compile("[\ud800-\udfff]")


def problem(value, max_depth=MAX_DEPTH):
    """None when the value is fit, else a short reason. Walks without recursion."""
    stack = [(value, 1)]
    while stack:
        item, depth = stack.pop()
        if isinstance(item, str):
            if _SURROGATE.search(item):
                return "lone surrogate"
            continue
        if not isinstance(item, (dict, list)):
            continue
        if depth > max_depth:
            return "nested too deep"
        if isinstance(item, dict):
            for key, member in item.items():
                stack.append((key, depth + 1))
                stack.append((member, depth + 1))
        else:
            stack.extend((member, depth + 1) for member in item)
    return None
