"""GET /api/guide: the account's guide for style training."""

from . import training
from serving.routes import route


def _running_job(session, record):
    return {"id": "job-" + session["id"], "sid": session["id"], "status": "running",
            "created_at": record.get("started")}


@route("GET", "/api/guide")
def guide(engine, req):
    with engine.lock:
        if engine.account_id() is None:
            return 200, {"signed_in": False}
        if engine.account_loading():
            return 200, {"signed_in": True, "error": "onb_account_loading"}
        runs = training.runs_of_account(engine)
        styles = training.trained_styles(engine)
        running = [(session, record) for session, record in runs
                   if record and record.get("state") == "running"]
        finished = [record for _, record in runs if record and record.get("state") in ("done", "failed")]
        finished.sort(key=lambda record: record.get("updated") or 0)
        no_consent = "no_consent" in engine.scenario()
        blocked_by = "job_busy" if running else ("policy_consent" if no_consent else None)
        open_job = _running_job(*running[0]) if running else None
        train = {"done": sum(1 for record in finished if record.get("state") == "done"),
                 "open": open_job, "can_start": blocked_by is None, "blocked_by": blocked_by,
                 "styles": {"held": [{"lang": style.get("lang") or "ja", "use": style.get("use")}
                                     for style in styles]}}
        if running:
            state = "training"
        elif styles:
            state = "ready"
        else:
            state = "none"
        block = {"state": state, "running": open_job, "candidates": len(styles),
                 "last": {"status": finished[-1]["state"]} if finished else None}
        uses = {session["id"]: session["use"] for session, _ in runs if session.get("use")}
        return 200, {"signed_in": True, "has_vavad": bool(styles), "train": train,
                     "training": block, "uses": uses}
