"""The user's styles: the list, the active one, and POST /api/profile.

A mock engine offers two styles; a real one starts with the plain style "default". The
training side adds trained styles with `add_profile`. The active style is the signed-in
account's: kept in its folder, and taken up again whenever that account is signed in (at start
too)."""

import time

from storage import state_files
from storage import style_store
from serving.routes import on_start, refuse, route, status_part

DEFAULT_SID = "default"
MOCK_PROFILES = ((DEFAULT_SID, "2026-09-22"), ("sample-b", "2026-10-01"))
PLAIN_PROFILES = ((DEFAULT_SID, None),)
ACTIVE_FILE = "profile.json"
# The active style's file names one style; a larger one was not written by the engine.
ACTIVE_READ_LIMIT = 4096


class Profiles:
    def __init__(self):
        self.items = []  # dicts {"sid", "date", "lang"}
        self.current = None
        self.changed = False


def profiles(engine):
    def make():
        p = Profiles()
        for sid, date in (MOCK_PROFILES if engine.mock else PLAIN_PROFILES):
            p.items.append({"sid": sid, "date": date, "lang": None})
        p.current = p.items[0]["sid"]
        return p
    return engine.sub("profiles", make)


def add_profile(engine, sid, date=None, lang=None, make_current=True):
    """Add or replace a style; the date defaults to today."""
    p = profiles(engine)
    with engine.lock:
        date = date or time.strftime("%Y-%m-%d", time.localtime(engine.clock.now()))
        p.items = [item for item in p.items if item["sid"] != sid]
        p.items.append({"sid": sid, "date": date, "lang": lang})
        if make_current:
            try:
                _make_current(engine, p, sid)
            except (OSError, ValueError) as error:
                engine.log("[profile] could not keep %s as the active style: %s" % (sid, error))


def current(engine):
    """The active style as {"sid", "date", "lang"}, or None."""
    p = profiles(engine)
    with engine.lock:
        for item in p.items:
            if item["sid"] == p.current:
                return dict(item)
        return None


def _ref(item):
    return {"sid": item["sid"], "date": item["date"]}


def _listed(engine, p, sid):
    """Whether `sid` names a listed style. A style the account trained before this engine
    started is listed from its file, under whatever id it was given then, and is chosen like
    the others."""
    stored = next((style for style in style_store.trained_styles(engine) if style.get("sid") == sid), None)
    with engine.lock:
        if stored is not None and not any(item["sid"] == sid for item in p.items):
            p.items.append({"sid": sid, "date": stored.get("date"), "lang": stored.get("lang")})
        return any(item["sid"] == sid for item in p.items)


def _make_current(engine, p, sid):
    """Under the lock: `sid` becomes the active style and the signed-in account keeps it. When
    the account cannot keep it (OSError, ValueError), the active style stays as it was."""
    folder = engine.account_dir()
    if folder is not None:
        state_files.write_json(folder / ACTIVE_FILE, {"sid": sid})
    p.current = sid


@route("POST", "/api/profile")
def set_profile(engine, req):
    sid = req.text("sid")
    p = profiles(engine)
    if not _listed(engine, p, sid):
        refuse(404, "status_error_no_profile")
    with engine.lock:
        changed = p.current != sid
        # A choice the account could not keep is refused: it would be gone after a restart.
        _make_current(engine, p, sid)
        p.changed = p.changed or changed
    engine.log("[profile] now %s" % sid)
    return 200, {"ok": True, "profile": sid}


def _take_up(engine, old, new):
    """Called under the lock when an account is signed in: its kept style becomes the active
    one, the default style when it kept none. A kept style that no longer exists gives way to
    the default one, and the log says so."""
    if new is None:
        return
    p = profiles(engine)
    kept = state_files.read_json(engine.account_dir() / ACTIVE_FILE, engine.log, limit=ACTIVE_READ_LIMIT)
    sid = kept.get("sid") if kept else None
    if not isinstance(sid, str):
        p.current = DEFAULT_SID
    elif _listed(engine, p, sid):
        p.current = sid
    else:
        engine.log("[profile] the kept style %s no longer exists; now %s" % (sid, DEFAULT_SID))
        p.current = DEFAULT_SID
        try:
            _make_current(engine, p, DEFAULT_SID)
        except (OSError, ValueError) as error:
            engine.log("[profile] could not keep the active style: %s" % error)


@on_start
def _install(engine):
    with engine.lock:
        engine.on_account_change(_take_up)
        if engine.signed_in():
            _take_up(engine, None, engine.account)


@status_part
def _status(engine, req, out):
    p = profiles(engine)
    refs = [_ref(item) for item in p.items]
    cur = next((item for item in p.items if item["sid"] == p.current), None)
    out["profile"] = _ref(cur) if cur else None
    out["profiles"] = refs
    out["ckpt_date"] = cur["date"] if cur else None
    styles = {}
    for item in p.items:
        lang = item["lang"] or out.get("lang")
        if item["sid"] == p.current or lang not in styles:
            styles[lang] = _ref(item)
    out["styles"] = styles
