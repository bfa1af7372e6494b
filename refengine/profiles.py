"""The user's styles: the list, the active one, and POST /api/profile.

A mock engine offers two styles; a real one starts with the plain style "default". The
training side adds trained styles with `add_profile`."""

import time

from routes import refuse, route, status_part

MOCK_PROFILES = (("default", "2026-09-22"), ("sample-b", "2026-10-01"))
PLAIN_PROFILES = (("default", None),)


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
            p.current = sid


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


@route("POST", "/api/profile")
def set_profile(engine, req):
    sid = req.text("sid")
    p = profiles(engine)
    # A style the account trained before this engine started is listed from its file, under
    # whatever id it was given then; it is chosen like the others.
    import training
    stored = next((style for style in training.trained_styles(engine) if style.get("sid") == sid), None)
    with engine.lock:
        if stored is not None and not any(item["sid"] == sid for item in p.items):
            p.items.append({"sid": sid, "date": stored.get("date"), "lang": stored.get("lang")})
        if not any(item["sid"] == sid for item in p.items):
            refuse(404, "status_error_no_profile")
        if p.current != sid:
            p.current = sid
            p.changed = True
    engine.log("[profile] now %s" % sid)
    return 200, {"ok": True, "profile": sid}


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
