"""The rewrite history of each account, newest first: GET /api/history, POST /api/history/clear
(which also drops the account's kept key-point values).

Rows are written by the rewrite jobs through `put_row`; each account's rows are kept in its
folder by `history_store`, which reads a row only when it is shown."""

import threading

from storage import history_store
from . import keypoints
from text import redo_rows
from serving.routes import route

MAX_ROWS = history_store.MAX_ROWS
# Rows one read answers with, newest first: the window lists five, and at the cap the whole
# history of long texts is tens of megabytes that nobody shows.
PAGE_ROWS = 10


class History:
    def __init__(self):
        self.stores = {}  # account id -> history_store.Store
        self.redo_pending = set()  # account ids with a redo running
        # Held while an older history is moved and while a store is made, so that a store never
        # meets a move half done. Whoever holds it never waits for the engine's lock.
        self.moving = threading.Lock()


def history(engine):
    return engine.sub("history", History)


def _older_moved(engine, account_id):
    """Moves an older single-file history of the account whose history is not loaded yet into
    its folder outside the engine's lock (tens of megabytes read and written at the cap, which
    status reads would wait for). Every store is made after this: answers, for it, the rows read
    when the move failed, else None."""
    h = history(engine)
    with engine.lock:
        if (account_id is None or account_id != engine.account_id() or account_id in h.stores
                or engine.account_loading()):
            return None
        folder = engine.account_dir()
    if folder is None:
        return None
    with h.moving:
        try:
            return history_store.move_old(folder, engine.log)
        except OSError as error:
            engine.log("[history] the older history could not be read: %s" % (error.strerror or error))
            return None


def _store(engine, account_id, old=None):
    """The account's history, loaded when first needed (with `old`, what `_older_moved` read);
    None for an account not signed in, or whose history folder cannot be read."""
    h = history(engine)
    store = h.stores.get(account_id)
    if store is None:
        folder = engine.account_dir()
        if folder is None or engine.account_id() != account_id:
            return None
        try:
            with h.moving:
                store = history_store.Store(folder, engine.log, PAGE_ROWS, old)
        except OSError as error:
            engine.log("[history] could not be loaded: %s" % (error.strerror or error))
            return None
        h.stores[account_id] = store
    return store


def put_row(engine, account_id, row):
    """Insert the row, or replace the row with the same "key": in its place, or first when a
    later run wrote it (a redo). Answers False when it could not be saved."""
    old = _older_moved(engine, account_id)
    with engine.lock:
        # A job that ends after a sign-out or switch writes nowhere: the rows in memory and
        # on disk belong to the account signed in now.
        if account_id is None or account_id != engine.account_id():
            return True
        store = _store(engine, account_id, old)
        return store is not None and store.put(row)


def stored_row(engine, account_id, job_id):
    """The account's row last written by the job `job_id` (a row of an earlier run is redone by
    it), or None."""
    old = _older_moved(engine, account_id)
    with engine.lock:
        if account_id is None or account_id != engine.account_id():
            return None
        store = _store(engine, account_id, old)
        return store.row_of_job(job_id) if store is not None else None


def set_redo_pending(engine, account_id, pending):
    h = history(engine)
    with engine.lock:
        if pending:
            h.redo_pending.add(account_id)
        else:
            h.redo_pending.discard(account_id)


# What a row keeps for the engine alone: the application reads neither.
_PRIVATE = ("key", redo_rows.FIELD)


def _public(row):
    return {name: value for name, value in row.items() if name not in _PRIVATE}


@route("GET", "/api/history")
def get_history(engine, req):
    with engine.lock:
        read_for = engine.account_id()
    old = _older_moved(engine, read_for)
    with engine.lock:
        ident = engine.account_id()
        if ident != read_for:
            old = None  # read for the account signed in before
        if ident is None:
            return 200, {"items": [], "redo_pending": False, "account_loading": False}
        if engine.account_loading():
            return 200, {"items": [], "redo_pending": False, "account_loading": True}
        store = _store(engine, ident, old)
        # Rows are replaced whole, never changed in place, so the copies are safe outside.
        rows = store.page(PAGE_ROWS) if store is not None else []
        redo_pending = ident in history(engine).redo_pending
    return 200, {"items": [_public(row) for row in rows], "redo_pending": redo_pending,
                 "account_loading": False}


@route("POST", "/api/history/clear")
def clear_history(engine, req):
    with engine.lock:
        read_for = engine.account_id()
    old = _older_moved(engine, read_for)
    with engine.lock:
        ident = engine.account_id()
        if ident is not None:
            # A row that could not be removed refuses the clear: it is still listed.
            store = _store(engine, ident, old if ident == read_for else None)
            if store is not None:
                store.clear()
            # The application empties its key-point values after a clear: they go too.
            keypoints.forget_values(engine)
    return 200, {"ok": True}
