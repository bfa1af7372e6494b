#!/usr/bin/env python3
"""Reading the history at the engine's cap (200 rows of 30,000-character drafts and rewrites)
over HTTP, beside the same engine's status reads.

Prints the first read (the engine loads the account's history), later reads, the answer's size
and a verdict against the goal, which holds for the first read too. The baseline, in the same
run: a second engine whose account holds the same rows in the single "history.json" list of
earlier versions, which its first read parses whole (as every first read did before) and moves
into the folder, with the status read meanwhile. A figure is printed only once what it timed
is seen to have happened (the page answered, the older rows moved into the folder); otherwise
the program fails. Run from the repository root:
    python3 benchmarks/engine_history_read.py
"""

import contextlib
import json
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

from engine_import_run import measured, request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "refengine"))

from api import account  # noqa: E402
from api import history  # noqa: E402
from storage import history_store  # noqa: E402
from tests.engine_harness import Child  # noqa: E402

ROW_CHARS = 30000
READS = 30
GOAL_MS = 100
SENTENCE = "先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。"


def history_rows():
    text = (SENTENCE * (ROW_CHARS // len(SENTENCE) + 1))[:ROW_CHARS]
    return [{"key": "r%d" % n, "at": 1700000000.0 + n, "input": text, "output": text, "lang": "ja",
             "form": "draft", "id": "j%d" % n, "warns": [], "regen": 0, "edited": False, "partial": False}
            for n in range(history.MAX_ROWS)]


def write_history(folder):
    """The rows as the engine keeps them; answers their size on disk."""
    history_store.write_rows(folder, history_rows())
    return sum(path.stat().st_size for path in (folder / history_store.FOLDER).iterdir())


def write_older_history(folder):
    folder.mkdir(parents=True, exist_ok=True)
    data = json.dumps(history_rows(), ensure_ascii=False).encode("utf-8")
    (folder / history_store.OLD_FILE).write_bytes(data)
    return len(data)


def account_folder(state):
    return state / "accounts" / account.account_for(account.MOCK_EMAIL)["id"]


def timed(port, path):
    started = time.perf_counter()
    status, answer = request(port, "GET", path, timeout=60)
    return (time.perf_counter() - started) * 1000, status, answer


def spread(values):
    values = sorted(values)
    return "%.1f / %.1f / %.1f" % (values[0], statistics.median(values), values[-1])


@contextlib.contextmanager
def engine_port(state):
    """The port of a fresh engine on the state folder, ended afterwards."""
    engine = Child(state_dir=state)
    try:
        port = engine.wait_port()
        if port is None:
            raise SystemExit("the engine did not start")
        yield port
    finally:
        engine.close()


def read_history(port):
    took, status, answer = timed(port, "/api/history")
    if status != 200:
        raise SystemExit("the history read was refused: %s" % status)
    return took, answer


def require(done, what):
    if not done:
        raise SystemExit("not measured: %s" % what)


def require_page(answer, rows, what):
    """The answer is the newest page of `rows` (newest first)."""
    items = answer.get("items") if isinstance(answer, dict) else None
    expected = [row["id"] for row in rows[:history.PAGE_ROWS]]
    require(isinstance(items, list) and [item.get("id") for item in items] == expected,
            "%s answered %s rows, not the newest %d" % (
                what, len(items) if isinstance(items, list) else "no", history.PAGE_ROWS))


def moved_rows(account):
    """How many rows the account's history folder holds; None while the older file is there."""
    if (account / history_store.OLD_FILE).exists():
        return None
    index = json.loads((account / history_store.FOLDER / history_store.INDEX_FILE).read_text(encoding="utf-8"))
    return sum((account / history_store.FOLDER / ("%d.json" % number)).is_file() for _key, number in index["rows"])


def first_read(state, rows):
    """(first read in ms, a read after it in ms, the status reads meanwhile) of a fresh engine
    on the state folder, whose first read moves the older file."""
    with engine_port(state) as port:
        step = measured(port, "first read", "GET", "/api/history", None)
        require_page(step.answer, rows, "the first read of the older file")
        require(moved_rows(account_folder(state)) == len(rows),
                "the older file's %d rows were not moved into the folder (%s there)" % (
                    len(rows), moved_rows(account_folder(state))))
        after = read_history(port)
        require_page(after[1], rows, "the read after the move")
        return step.seconds * 1000, after[0], step.latencies


def main():
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as folder:
        state = Path(folder) / "state"
        file_bytes = write_history(account_folder(state))
        older_state = Path(folder) / "older"
        older_bytes = write_older_history(account_folder(older_state))
        rows_written = history_rows()
        with engine_port(state) as port:
            first, answer = read_history(port)
            require_page(answer, rows_written, "the first read")
            rows = len(answer["items"])
            size = len(json.dumps(answer, ensure_ascii=False).encode("utf-8"))
            reads, statuses = [], []
            for _ in range(READS):
                reads.append(read_history(port)[0])
                statuses.append(timed(port, "/api/status?lang=ja")[0])
        older_first, after_move, meanwhile = first_read(older_state, rows_written)
        # Once moved, the older history reads as one kept in the folder from the start.
        with engine_port(older_state) as port:
            moved_first, moved_answer = read_history(port)
            require_page(moved_answer, rows_written, "the first read after the move")
    print("history: %d rows of %d + %d characters, %.1f MB in the folder (%.1f MB as one older file)" % (
        history.MAX_ROWS, ROW_CHARS, ROW_CHARS, file_bytes / 1e6, older_bytes / 1e6))
    print("answer: %d rows, %.2f MB" % (rows, size / 1e6))
    print("first read (the history loaded) (ms)      %.1f" % first)
    print("history reads (ms) min/median/max         %s  (%d)" % (spread(reads), READS))
    print("status reads, same engine (ms)            %s  (%d)" % (spread(statuses), READS))
    print("baseline: first read of the older file (ms) %.1f (parsed whole and moved; %.1fx the first read)" % (
        older_first, older_first / first))
    print("status reads while the older file was read and moved (ms)  %s  (%d)" % (
        spread([value * 1000 for value in meanwhile]) if meanwhile else "none", len(meanwhile)))
    print("after the move: next read %.1f ms, first read of a new engine %.1f ms" % (after_move, moved_first))
    slowest = max(reads + [first])
    print("history read at the cap < %d ms: %s (first %.1f ms, median %.1f ms, slowest %.1f ms)" % (
        GOAL_MS, "met" if slowest < GOAL_MS else "NOT met", first, statistics.median(reads), slowest))
    return 0


if __name__ == "__main__":
    sys.exit(main())
