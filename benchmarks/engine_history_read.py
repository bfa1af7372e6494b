#!/usr/bin/env python3
"""Reading the history at the engine's cap (200 rows of 30,000-character drafts and rewrites)
over HTTP, beside the same engine's status reads.

Prints the first read (the engine reads its file), later reads, the answer's size, and a
verdict against the goal. Run from the repository root:
    python3 benchmarks/engine_history_read.py
"""

import json
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

from engine_import_run import request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "refengine"))

import account  # noqa: E402
import history  # noqa: E402
from tests.engine_harness import Child  # noqa: E402

ROW_CHARS = 30000
READS = 30
GOAL_MS = 100
SENTENCE = "先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。"


def write_history(folder):
    text = (SENTENCE * (ROW_CHARS // len(SENTENCE) + 1))[:ROW_CHARS]
    rows = [{"key": "r%d" % n, "at": 1700000000.0 + n, "input": text, "output": text, "lang": "ja",
             "form": "draft", "id": "j%d" % n, "warns": [], "regen": 0, "edited": False, "partial": False}
            for n in range(history.MAX_ROWS)]
    folder.mkdir(parents=True, exist_ok=True)
    data = json.dumps(rows, ensure_ascii=False).encode("utf-8")
    (folder / history.HISTORY_FILE).write_bytes(data)
    return len(data)


def timed(port, path):
    started = time.perf_counter()
    status, answer = request(port, "GET", path, timeout=60)
    return (time.perf_counter() - started) * 1000, status, answer


def spread(values):
    values = sorted(values)
    return "%.1f / %.1f / %.1f" % (values[0], statistics.median(values), values[-1])


def main():
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as folder:
        state = Path(folder) / "state"
        file_bytes = write_history(state / "accounts" / account.account_for(account.MOCK_EMAIL)["id"])
        engine = Child(state_dir=state)
        try:
            port = engine.wait_port()
            if port is None:
                raise SystemExit("the engine did not start")
            first, status, answer = timed(port, "/api/history")
            if status != 200:
                raise SystemExit("the history read was refused: %s" % status)
            rows = len(answer["items"])
            size = len(json.dumps(answer, ensure_ascii=False).encode("utf-8"))
            reads, statuses = [], []
            for _ in range(READS):
                reads.append(timed(port, "/api/history")[0])
                statuses.append(timed(port, "/api/status?lang=ja")[0])
        finally:
            engine.close()
    print("history file: %d rows of %d + %d characters, %.1f MB" % (
        history.MAX_ROWS, ROW_CHARS, ROW_CHARS, file_bytes / 1e6))
    print("answer: %d rows, %.2f MB" % (rows, size / 1e6))
    print("first read (the file read) (ms)    %.1f" % first)
    print("history reads (ms) min/median/max  %s  (%d)" % (spread(reads), READS))
    print("status reads, same engine (ms)     %s  (%d)" % (spread(statuses), READS))
    # The first read of an account parses its whole file once; the goal is for the reads after.
    typical = statistics.median(reads)
    print("history read at the cap < %d ms: %s (median %.1f ms, slowest %.1f ms; first %.1f ms)" % (
        GOAL_MS, "met" if typical < GOAL_MS else "NOT met", typical, max(reads), first))
    return 0


if __name__ == "__main__":
    sys.exit(main())
