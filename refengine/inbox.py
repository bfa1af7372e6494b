"""The inbox: a text that an AI application hands in for the input box.

POST /api/inbox holds one item; the status reports it; POST /api/inbox/take hands it out once.
While an item waits to be taken, another is refused: replacing it would lose a text its sender
was told had arrived. While the application reports unsent typing in its box (the status read's
"unsent=1"), a new text is refused so the typing is never overwritten."""

from routes import refuse, route, status_part
from units import INPUT_FORMS


class Inbox:
    def __init__(self):
        self.item = None
        self.unsent = False


def inbox(engine):
    return engine.sub("inbox", Inbox)


def keypoints_open(engine):
    """Key points come in through the inbox only when a test setting opens that road."""
    return str(engine.settings.get("inbox_keypoints", "")).lower() in ("1", "true", "yes")


@route("POST", "/api/inbox")
def put(engine, req):
    text = req.body.get("text")
    form = req.body.get("form", "draft")
    if not isinstance(text, str) or not text.strip() or form not in INPUT_FORMS:
        refuse(400, "status_error_generic")
    if form == "keypoints" and not keypoints_open(engine):
        refuse(409, "form_unavailable")
    box = inbox(engine)
    with engine.lock:
        if box.unsent:
            refuse(409, "input_in_progress")
        if box.item is not None:
            refuse(409, "inbox_waiting")
        box.item = {"text": text.replace("\r\n", "\n").replace("\r", "\n"), "form": form}
    return 200, {"ok": True}


@route("POST", "/api/inbox/take")
def take(engine, req):
    box = inbox(engine)
    with engine.lock:
        item, box.item = box.item, None
    return 200, {"item": item}


@status_part
def _status(engine, req, out):
    box = inbox(engine)
    box.unsent = req.query.get("unsent") == "1"
    out["inbox"] = box.item is not None
