"""The rewrite history of each account, newest first: GET /api/history, POST /api/history/clear
(which also drops the account's kept key-point values).

Rows are written by the rewrite jobs through `put_row`; each account's rows are kept in
"history.json" in its folder."""

import keypoints
import state_files
from routes import route

HISTORY_FILE = "history.json"
MAX_ROWS = 200
# Rows one read answers with, newest first: the window lists five, and at the cap the whole
# history of long texts is tens of megabytes that nobody shows.
PAGE_ROWS = 10


class History:
    def __init__(self):
        self.rows = {}  # account id -> list of rows, newest first
        self.redo_pending = set()  # account ids with a redo running


def history(engine):
    return engine.sub("history", History)


def _readable_row(row):
    return isinstance(row.get("key"), str) and isinstance(row.get("input"), str)


def _rows(engine, account_id):
    h = history(engine)
    if account_id not in h.rows:
        rows = []
        folder = engine.account_dir()
        if folder is not None and engine.account_id() == account_id:
            # A file written by another build may hold more than the cap; the rest is never shown.
            rows = state_files.read_rows(folder / HISTORY_FILE, engine.log, _readable_row)[:MAX_ROWS]
        h.rows[account_id] = rows
    return h.rows[account_id]


def _save(engine, account_id):
    if engine.account_id() != account_id:
        return
    folder = engine.account_dir()
    if folder is None:
        return
    try:
        state_files.write_json(folder / HISTORY_FILE, history(engine).rows.get(account_id, []))
    except (OSError, ValueError) as error:
        engine.log("[history] could not save: %s" % error)


def put_row(engine, account_id, row):
    """Insert the row, or replace the row with the same "key", keeping its place."""
    with engine.lock:
        # A job that ends after a sign-out or switch writes nowhere: the rows in memory and
        # on disk belong to the account signed in now.
        if account_id is None or account_id != engine.account_id():
            return
        rows = _rows(engine, account_id)
        for index, old in enumerate(rows):
            if old.get("key") == row.get("key"):
                rows[index] = dict(row)
                break
        else:
            rows.insert(0, dict(row))
            del rows[MAX_ROWS:]
        _save(engine, account_id)


def set_redo_pending(engine, account_id, pending):
    h = history(engine)
    with engine.lock:
        if pending:
            h.redo_pending.add(account_id)
        else:
            h.redo_pending.discard(account_id)


def _public(row):
    return {name: value for name, value in row.items() if name != "key"}


@route("GET", "/api/history")
def get_history(engine, req):
    with engine.lock:
        ident = engine.account_id()
        if ident is None:
            return 200, {"items": [], "redo_pending": False, "account_loading": False}
        if engine.account_loading():
            return 200, {"items": [], "redo_pending": False, "account_loading": True}
        # Rows are replaced whole, never changed in place, so the copies are safe outside.
        rows = list(_rows(engine, ident)[:PAGE_ROWS])
        redo_pending = ident in history(engine).redo_pending
    return 200, {"items": [_public(row) for row in rows], "redo_pending": redo_pending,
                 "account_loading": False}


@route("POST", "/api/history/clear")
def clear_history(engine, req):
    with engine.lock:
        ident = engine.account_id()
        if ident is not None:
            history(engine).rows[ident] = []
            _save(engine, ident)
            # The application empties its key-point values after a clear: they go too.
            keypoints.forget_values(engine)
    return 200, {"ok": True}
