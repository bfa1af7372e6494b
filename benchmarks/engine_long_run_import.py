#!/usr/bin/env python3
"""A plain-text upload of one sentence and a long unbroken run of hexadecimal digits (a dump
pasted into a note), imported into an English onboarding session of a reference engine of its
own over HTTP, with the status read in a loop meanwhile.

Prints, for runs of 1 M and 4 M characters without a space, how long the import took, how long
the session reads after it took (each read works out the import block, names and addresses
included) and the slowest status read meanwhile; the baseline is the same call on a text of
the same length in ordinary words. Run from the repository root:
    python3 benchmarks/engine_long_run_import.py
"""

import os
import statistics
import sys
import tempfile
import time

from engine_import_run import english_session, fresh_engine, measured, request

SENTENCE = "Here are the figures from the test bench, as the logger wrote them this morning."
WORDS = ("The review of the second quarter took longer than we planned, so the report goes out "
         "on Monday with the figures from the test bench and a note on the delays. ")
RUN_CHARS = (1000000, 4000000)
SESSION_READS = 3
# The application waits this long for an onboarding answer.
APP_WAIT_SEC = 10.0


def write_text(path, chars, dump):
    if dump:
        digits = "0123456789abcdef"
        body = SENTENCE + "\n" + "".join(digits[(n * 7 + n // 16) % 16] for n in range(chars)) + "\n"
    else:
        body = (WORDS * (chars // len(WORDS) + 1))[:chars]
    with open(path, "w", encoding="ascii") as out:
        out.write(body)


def call(path):
    """(import seconds, median session read seconds, slowest status read in ms, the answer)."""
    with fresh_engine() as (engine, port, _):
        sid = english_session(port)
        step = measured(port, "import", "POST", "/api/onb/import", {"sid": sid, "paths": [path]})
        reads = []
        for _ in range(SESSION_READS):
            begun = time.perf_counter()
            status, answer = request(port, "GET", "/api/onb/session?sid=" + sid, timeout=600)
            reads.append(time.perf_counter() - begun)
            if status != 200:
                raise SystemExit("the session read was refused: %s %s" % (status, answer))
    return step.seconds, statistics.median(reads), step.slowest_ms(), step.answer


def main():
    slowest = 0.0
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as folder:
        for chars in RUN_CHARS:
            figures = {}
            for dump in (True, False):
                path = os.path.join(folder, "%s-%d.txt" % ("dump" if dump else "words", chars))
                write_text(path, chars, dump)
                figures[dump] = call(path)
            seconds, read, status_ms, answer = figures[True]
            base_seconds, base_read, base_status_ms, _ = figures[False]
            slowest = max(slowest, seconds, read)
            row = answer["files"][0]
            print("import of %d characters without a space: %.2f s, session read %.2f s, slowest status read "
                  "%.1f ms; %d words taken, %s | baseline %.2f s, session read %.2f s, slowest status read %.1f ms" % (
                      chars, seconds, read, status_ms, answer["import"]["counted_chars"],
                      row.get("error") or "%d texts" % row["texts"], base_seconds, base_read, base_status_ms))
    print("onboarding answers < %.0f s: %s (slowest %.2f s)" % (
        APP_WAIT_SEC, "met" if slowest < APP_WAIT_SEC else "NOT met", slowest))
    return 0


if __name__ == "__main__":
    sys.exit(main())
