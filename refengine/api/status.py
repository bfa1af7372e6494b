"""GET /api/status and POST /api/quit."""

import threading

from text import units
from serving.routes import STATUS_PARTS, route

# Time the quit answer gets to leave before the server stops.
QUIT_DELAY_SEC = 0.2


@route("GET", "/api/status")
def status(engine, req):
    lang = units.lang_or_default(req.query.get("lang", engine.config.get("lang", "ja")))
    with engine.lock:
        signed_in = engine.account is not None
        out = {
            "state": "idle",
            "stage": None,
            "model_ok": True,
            "ckpt_date": None,
            "port": engine.port,
            "mock": engine.mock,
            "queue": 0,
            "error": None,
            "engine": "cloud",
            "token_store": engine.token_store(),
            "account": {"signed_in": signed_in},
            "lang": lang,
            "units": units.table(lang),
            "form": "draft",
            "form_switch": True,
            "inbox": False,
            "files_job": False,
        }
        for part in STATUS_PARTS:
            part(engine, req, out)
        if not signed_in:
            out["state"] = "error"
            out["stage"] = None
            out["error"] = "status_error_signin"
    return 200, out


@route("POST", "/api/quit")
def quit_engine(engine, req):
    engine.log("[server] quit requested")
    threading.Timer(QUIT_DELAY_SEC, engine.quit_requested.set).start()
    return 200, {"ok": True}
