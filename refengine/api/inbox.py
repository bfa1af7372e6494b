"""The inbox: a text that an AI application hands in for the input box.

POST /api/inbox holds one item; the status reports it; POST /api/inbox/take hands it out once.
While an item waits to be taken, another is refused: replacing it would lose a text its sender
was told had arrived. While the application reports unsent typing in its box (the status read's
"unsent=1"), a new text is refused so the typing is never overwritten.

The item lives in memory only, so its sender is told what became of it instead of being told it
arrived: POST /api/inbox/wait answers once the application took it into its box ("taken"), took
it to keep for its next start because it was quitting ("kept"), left it waiting behind typing or
for a whole status pass ("waiting"), or once the engine ends with it untaken ("closed")."""

import threading
import time

from serving.routes import on_start, refuse, route, status_part
from text.units import INPUT_FORMS

# The longest the sender waits to learn what became of its text: the application reads the
# status every second and takes a text in the same pass.
DECISION_WAIT_SEC = 4.0
# Without a status read for this long no application is there to take the text now.
APP_SILENT_SEC = 3.0
# A waiting sender looks at the engine's end this often.
WAIT_STEP_SEC = 0.05
# At the engine's end, how long the senders still waiting get to be answered.
CLOSING_WAIT_SEC = 1.0
# Status reads that saw the item without the application taking it: a whole pass went by.
READS_WITHOUT_TAKING = 2
# The fates of the last items, for senders that ask after the item left.
FATES_KEPT = 8


class Inbox:
    def __init__(self, lock):
        self.item = None
        self.unsent = False
        self.changed = threading.Condition(lock)
        self.next_id = 1
        self.fates = {}
        # Made as the engine starts: the application's first read is still to come.
        self.last_read = time.monotonic()
        self.waiters = 0


def inbox(engine):
    return engine.sub("inbox", lambda: Inbox(engine.lock))


def keypoints_open(engine):
    """Key points come in through the inbox only when a test setting opens that road."""
    return str(engine.settings.get("inbox_keypoints", "")).lower() in ("1", "true", "yes")


def decide(box, fate):
    """Notes the fate of the waiting item for its sender (the first one stands)."""
    ident = box.item["id"]
    if ident not in box.fates:
        box.fates[ident] = fate
        while len(box.fates) > FATES_KEPT:
            del box.fates[next(iter(box.fates))]
        box.changed.notify_all()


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
        ident = box.next_id
        box.next_id += 1
        box.item = {"text": text.replace("\r\n", "\n").replace("\r", "\n"), "form": form,
                    "id": ident, "reads": 0}
    return 200, {"ok": True, "id": ident}


@route("POST", "/api/inbox/take")
def take(engine, req):
    """Hands the item out once; {"hold": true} says the application keeps it for its next start."""
    box = inbox(engine)
    with engine.lock:
        item = box.item
        if item is None:
            return 200, {"item": None}
        decide(box, {"state": "kept" if req.body.get("hold") is True else "taken"})
        box.item = None
    return 200, {"item": {"text": item["text"], "form": item["form"]}}


@route("POST", "/api/inbox/wait")
def wait(engine, req):
    ident = req.body.get("id")
    if not isinstance(ident, int) or isinstance(ident, bool):
        refuse(400, "status_error_generic")
    box = inbox(engine)
    deadline = time.monotonic() + DECISION_WAIT_SEC
    with engine.lock:
        # The sender counts as waiting until its answer has gone out, not only until its fate
        # is decided: the engine's end waits for the waiting, and a thread held up between the
        # two would otherwise end with the engine before the sender learns the text was lost.
        box.waiters += 1
        req.after_answer.append(lambda: answered(box))
        while ident not in box.fates:
            now = time.monotonic()
            if box.item is None or box.item["id"] != ident:
                return 200, {"state": "unknown"}
            if engine.quit_requested.is_set():
                decide(box, {"state": "closed"})
            elif now >= deadline or now - box.last_read >= APP_SILENT_SEC:
                decide(box, {"state": "waiting", "reason": "not_taken"})
            else:
                box.changed.wait(min(WAIT_STEP_SEC, deadline - now))
        return 200, dict(box.fates[ident])


def answered(box):
    with box.changed:
        box.waiters -= 1
        box.changed.notify_all()


@on_start
def _setup(engine):
    inbox(engine)

    def answer_waiting():
        box = inbox(engine)
        deadline = time.monotonic() + CLOSING_WAIT_SEC
        with engine.lock:
            box.changed.notify_all()
            while box.waiters and time.monotonic() < deadline:
                box.changed.wait(WAIT_STEP_SEC)
    engine.at_exit(answer_waiting)


@status_part
def _status(engine, req, out):
    box = inbox(engine)
    box.unsent = req.query.get("unsent") == "1"
    box.last_read = time.monotonic()
    out["inbox"] = box.item is not None
    if box.item is None:
        return
    if box.unsent:
        decide(box, {"state": "waiting", "reason": "input_in_progress"})
        return
    box.item["reads"] += 1
    if box.item["reads"] >= READS_WITHOUT_TAKING:
        decide(box, {"state": "waiting", "reason": "not_taken"})
