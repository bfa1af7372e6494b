"""Reading a self-check run's report out of its log lines: its lines in order, and a failure
list that holds only the stand-ins of parts not built yet."""

import re


def expect_in_order(lines, patterns, prefix, where):
    """Each pattern (a regular expression after the prefix) matches a whole line, in this order."""
    at = 0
    for pattern in patterns:
        regex = re.compile(re.escape(prefix) + pattern)
        while at < len(lines) and not regex.fullmatch(lines[at]):
            at += 1
        if at == len(lines):
            raise AssertionError("%s: no line matching %r in order; lines:\n%s" % (where, pattern, "\n".join(lines)))
        at += 1


def failures(lines, prefix):
    return [line[len(prefix + "FAIL "):] for line in lines
            if line.startswith(prefix + "FAIL ") and not re.fullmatch(r"FAIL \(\d+\)", line[len(prefix):])]


def check_report(lines, status, prefix, stand_ins, where, last=None):
    """Only stand-in failures, a summary that counts them (the last line, or the line before
    `last` when given), and the exit status that goes with it."""
    found = failures(lines, prefix)
    unexpected = [text for text in found if text not in stand_ins]
    if unexpected:
        raise AssertionError("%s: failures besides the stand-ins:\n%s" % (where, "\n".join(unexpected)))
    summary = prefix + ("PASS" if not found else "FAIL (%d)" % len(found))
    tail = [summary] if last is None else [summary, last]
    if lines[-len(tail):] != tail:
        raise AssertionError("%s: the run does not end with %r; lines:\n%s" % (where, tail, "\n".join(lines)))
    wanted = 0 if not found else 1
    if status != wanted:
        raise AssertionError("%s: exit status %s, expected %d" % (where, status, wanted))
