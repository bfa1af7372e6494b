"""Onboarding sessions over HTTP: the task catalogue, start, read, use, route and pieces."""

from text import onb_catalogue
from storage import onb_sessions
from . import training
from text import units
from serving.routes import refuse, route, status_part

ROUTES_KNOWN = ("write", "upload")


def write_route_open(engine):
    return "write_closed" not in engine.scenario()


@status_part
def _status(engine, req, out):
    # The status's limits say the same of the write route as the task catalogue.
    out["units"]["upload"]["write_route"] = write_route_open(engine)


@route("GET", "/api/onb/tasks")
def tasks(engine, req):
    lang = req.query.get("lang", "ja")
    if lang not in units.WRITING_LANGUAGES:
        refuse(400, "status_error_generic")
    return 200, onb_catalogue.catalogue(lang, write_route=write_route_open(engine))


@route("POST", "/api/onb/start")
def start(engine, req):
    engine.require_account_ready()
    lang = req.text("lang", "ja")
    if lang not in units.WRITING_LANGUAGES:
        refuse(400, "status_error_generic")
    with engine.lock:
        session = onb_sessions.new_session(engine, lang)
        onb_sessions.save(engine, session)
    engine.log("[onb] session %s started (%s)" % (session["id"], lang))
    return 200, {"sid": session["id"]}


@route("GET", "/api/onb/session")
def session(engine, req):
    engine.require_account_ready()
    current = onb_sessions.load_unlocked(engine, req.query.get("sid", ""))
    return 200, onb_sessions.answer(engine, current)


@route("POST", "/api/onb/use")
def use(engine, req):
    engine.require_account_ready()
    chosen = req.text("use")

    def change(current):
        if chosen not in onb_catalogue.use_ids(current["lang"]):
            refuse(400, "status_error_generic")
        current["use"] = chosen

    onb_sessions.update(engine, req.text("sid"), change)
    return 200, {"ok": True}


@route("POST", "/api/onb/route")
def choose_route(engine, req):
    engine.require_account_ready()
    wanted = req.text("route")
    if wanted not in ROUTES_KNOWN:
        refuse(400, "status_error_generic")

    def change(current):
        if wanted == "write" and current["route"] != "write":
            # Uploaded material would be silently dropped by the write route.
            if onb_sessions.has_material(current):
                refuse(409, "status_error_generic")
            if not write_route_open(engine):
                refuse(409, "status_error_generic")
        current["route"] = wanted

    current = onb_sessions.update(engine, req.text("sid"), change)
    return 200, onb_sessions.answer(engine, current)


@route("POST", "/api/onb/piece")
def piece(engine, req):
    engine.require_account_ready()
    text = req.text("text").strip()
    sec = req.whole("sec")
    with engine.lock:
        current = onb_sessions.load(engine, req.text("sid"))
        if current["route"] == "upload":
            refuse(409, "status_error_generic")
        if current["route"] is None and not write_route_open(engine):
            # A first piece chooses the write route, which is closed.
            refuse(409, "status_error_generic")
        lang = current["lang"]
        amount = units.count(text, lang)
        if amount < units.table(lang)["onb"]["piece_min"]:
            refuse(400, "input_too_short")
        scene = req.whole("scene")
        material = req.body.get("material")
        current["pieces"].append({
            "task": req.text("task"), "scene": scene,
            "material": material if isinstance(material, str) else None,
            "text": text, "sec": max(sec or 0, 0), "chars": amount,
        })
        current["chars"] += amount
        if current["route"] is None:
            current["route"] = "write"
        onb_sessions.save(engine, current)
        reached = current["chars"] >= current["target"]
        out = {"chars": current["chars"], "target": current["target"], "n": len(current["pieces"])}
    if reached:
        # The written pieces are enough: the training starts by itself.
        training.start_by_itself(engine, current["id"])
    return 200, out
