"""Key points: the fields of each use, the values kept per account, the assembled draft."""

from text import kp_assembly
from storage import onb_sessions
from . import profiles
from . import training
from serving.routes import refuse, route, status_part

VALUES_FILE = "kp_values.json"
# The use whose fields show before the account has a style of its own.
FIRST_USE = "work_mail"
MAX_VALUES_CHARS = 200000
# The most the kept values are read for: their characters at the cap, each written in at most
# six bytes (an escaped control character), and the names around them.
VALUES_READ_LIMIT = 6 * MAX_VALUES_CHARS + 64 * 1024


def current_use(engine, req=None):
    """The use of the style in use; when that one has no use, of the account's latest style.
    The styles are read once for all the parts of the answer to `req` when given."""
    if engine.account_id() is None:
        return None
    styles = [style for style in training.trained_styles(engine, req)
              if isinstance(style.get("use"), str) and style["use"] in kp_assembly.FIELDS]
    active = profiles.current(engine)
    for style in styles:
        if active is not None and style.get("sid") == active["sid"]:
            return style["use"]
    return styles[-1]["use"] if styles else None


@route("GET", "/api/kp/schema")
def schema(engine, req):
    with engine.lock:
        current = current_use(engine)
    use = req.query.get("use")
    if use is not None and use not in kp_assembly.FIELDS:
        use = None
    return 200, kp_assembly.schema(use or current or FIRST_USE, current)


def _values_path(engine):
    folder = engine.account_dir()
    return None if folder is None else folder / VALUES_FILE


def forget_values(engine):
    """Drops the signed-in account's kept values (a history clear takes them with it)."""
    path = _values_path(engine)
    if path is not None:
        try:
            path.unlink()
        except FileNotFoundError:
            pass


@route("GET", "/api/kp/values")
def values_page(engine, req):
    with engine.lock:
        if engine.account_loading():
            return 200, {"values": {}, "account_loading": True}
        path = _values_path(engine)
        if path is None:
            return 200, {"values": {}}
        data = onb_sessions.read_json(path, engine.log, limit=VALUES_READ_LIMIT) or {}
        return 200, {"values": kp_assembly.clean_values(data.get("values")),
                     "owner": engine.account_id()}


@route("POST", "/api/kp/values")
def values_save(engine, req):
    values = req.body.get("values")
    if not isinstance(values, dict):
        refuse(400, "status_error_generic")
    with engine.lock:
        if engine.account_loading():
            refuse(503, "onb_account_loading")
        owner = req.body.get("owner")
        path = _values_path(engine)
        if path is None or owner != engine.account_id():
            # Values typed under one account must never land in another's store.
            refuse(409, "kp_values_owner_changed")
        cleaned = kp_assembly.clean_values(values)
        if sum(len(text) for fields in cleaned.values() for text in fields.values()) > MAX_VALUES_CHARS:
            refuse(400, "status_error_generic")
        onb_sessions.write_json(path, {"values": cleaned})
    return 200, {"ok": True}


@route("POST", "/api/kp/assemble")
def assemble(engine, req):
    values = req.body.get("values")
    if not isinstance(values, dict):
        refuse(400, "status_error_generic")
    use = req.text("use") or None
    if use is None:
        with engine.lock:
            use = current_use(engine) or FIRST_USE
    text = "\n".join(value for value in values.values() if isinstance(value, str))
    lang = "ja" if not text.strip() or onb_sessions.japanese_share(text) >= onb_sessions.JA_SHARE else "en"
    return 200, kp_assembly.assemble(use, values, lang)


@status_part
def _status(engine, req, out):
    # The application follows this use's fields; a new style or a style switch moves them.
    use = current_use(engine, req)
    if use is not None:
        out["kp_use"] = use
