"""Style training: start, status and the trained styles.

The record state/train/<sid>.json is the source of truth and is read at every request, so a
record written from outside (a test faking a failure) takes effect at once. The reference
engine trains nothing: a run stays "running" for a while and then finishes with a style.
"""

import os
import time

import masking
from storage import onb_sessions
from . import profiles
from storage.style_store import styles_path, trained_styles
from text import units
from serving.routes import refuse, route, status_part

TRAIN_DIR = "train"
# The most a record is read for (every status read reads it): a record is a few figures. A
# larger file was not written by the engine, and is set aside rather than read whole.
RECORD_READ_LIMIT = 64 * 1024
# Long enough that the training monitor's 5 s poll sees the run going.
DEFAULT_TRAIN_SEC = 6.0
STAGES = ("pairs", "learn", "save")
# Why a run failed whose style could not be kept (a full disk, a quota): the screen says so and
# offers a retry, since the same material can be trained again once there is room.
NOT_KEPT = "training_error_not_kept"
# Failures after which the same material cannot simply be trained again.
NOT_RETRYABLE = ("upload_too_little", "training_purged", "policy_consent_required", "no_stored_texts")
# Why texts were left out, in the words of the training's selection.
DROP_REASONS = {"short": "short_or_long", "not_ja": "not_ja", "not_lang": "not_lang",
                "dup": "twin", "over_cap": "over_budget"}


class Runs:
    def __init__(self):
        # sid -> the key of the last refused start, shown as state "none".
        self.refused = {}
        # Runs this process started and has not seen end; the status moves them on.
        self.going = set()
        # sid -> the ended record of a run this process ended, answered while the disk (full)
        # still holds it as running.
        self.ended = {}


def _runs(engine):
    return engine.sub("training", Runs)


def train_sec(engine):
    return engine.settings.number("train_sec", DEFAULT_TRAIN_SEC)


def record_path(engine, sid):
    if not onb_sessions.valid_sid(sid):
        refuse(400, "status_error_generic")
    return engine.state_dir / TRAIN_DIR / (sid + ".json")


def read_record(engine, sid):
    return onb_sessions.read_json(record_path(engine, sid), engine.log, limit=RECORD_READ_LIMIT)


def write_record(engine, sid, record):
    onb_sessions.write_json(record_path(engine, sid), record)


# -- styles


def readable_style_id(use, taken):
    """An id a person reads in the style menus: the use and a number ("blog-2"), unique among
    `taken`. Styles stored under older ids keep them."""
    stem = (use or "style").replace("_", "-")
    number = 1
    while "%s-%d" % (stem, number) in taken:
        number += 1
    return "%s-%d" % (stem, number)


def _add_style(engine, session, now):
    path = styles_path(engine)
    if path is None:
        return
    styles = trained_styles(engine)
    if any(style.get("session") == session["id"] for style in styles):
        return  # kept by an earlier try whose record could not be saved
    taken = {style.get("sid") for style in styles} | {item["sid"] for item in profiles.profiles(engine).items}
    style = {"sid": readable_style_id(session["use"], taken),
             "date": time.strftime("%Y-%m-%d", time.localtime(now)),
             "lang": session["lang"], "use": session["use"] or None, "session": session["id"]}
    styles.append(style)
    onb_sessions.write_json(path, {"styles": styles})
    profiles.add_profile(engine, style["sid"], style["date"], style["lang"])
    engine.log("[train] style %s ready" % style["sid"])


# -- the run's life


def settle(engine, sid, record):
    """Move a running record on by the time that passed; answers the record as it now is."""
    if not record or record.get("state") != "running":
        return record
    ended = _runs(engine).ended.get(sid)
    if ended is not None and ended.get("started") == record.get("started"):
        return dict(ended)
    now = engine.clock.now()
    if record.get("pid") != os.getpid():
        # No process of this engine runs it any more: the run is lost and may be retried.
        record.update(state="failed", note="lost", updated=now)
        write_record(engine, sid, record)
        return record
    started = record.get("started") or now
    total = train_sec(engine)
    if now - started < total:
        record["stage"] = STAGES[min(int((now - started) / max(total, 1e-6) * 2), 1)]
        return record
    if "train_fail" in engine.scenario():
        record.update(state="failed", stage="learn", note="train_failed", updated=now)
        write_record(engine, sid, record)
        return record
    try:
        session = onb_sessions.load(engine, sid)
    except Exception:
        session = None
    try:
        if session is not None:
            _add_style(engine, session, now)
        record.update(state="done", stage="save", updated=now)
    except (OSError, ValueError) as error:
        # The run fails rather than waiting for room; the styles kept before stay as they were,
        # and a retry trains it again.
        record.update(state="failed", stage="save", note=NOT_KEPT, updated=now)
        engine.log("[train] %s: the trained style could not be kept: %s" % (
            sid, getattr(error, "strerror", None) or error))
    _runs(engine).ended[sid] = dict(record)
    try:
        # The small record may fit where the style did not; then the end outlives a restart.
        write_record(engine, sid, record)
    except (OSError, ValueError):
        pass
    return record


def _selection(session, use_stored_texts):
    if session["route"] != "upload":
        n = len(session["pieces"])
        return {"units_in": n, "units_used": n, "chars_used": session["chars"], "dropped": {}}
    sorted_texts = onb_sessions.sort_material(session)
    used = [units.norm(text["body"]) for _, text, reason in sorted_texts if reason is None]
    used += use_stored_texts
    dropped = {}
    for _, _, reason in sorted_texts:
        if reason in DROP_REASONS:
            name = DROP_REASONS[reason]
            dropped[name] = dropped.get(name, 0) + 1
    return {"units_in": len(sorted_texts) + len(use_stored_texts), "units_used": len(used),
            "chars_used": sum(units.count(body, session["lang"]) for body in used), "dropped": dropped}


def _begin(engine, session, use_stored, own):
    """Start a run; `own` is the session's own counted amount, without stored texts."""
    now = engine.clock.now()
    stored = onb_sessions.stored_texts(engine, session["lang"]) if use_stored else []
    record = {"state": "running", "stage": STAGES[0], "started": now, "updated": now,
              "note": None, "pid": os.getpid(), "sid": session["id"],
              "selection": _selection(session, stored)}
    if use_stored:
        record["use_stored"] = True
    write_record(engine, session["id"], record)
    _runs(engine).refused.pop(session["id"], None)
    _runs(engine).ended.pop(session["id"], None)
    _runs(engine).going.add(session["id"])
    if session["route"] == "upload":
        session["fired_counted"] = own
        session["fired_use_stored"] = bool(use_stored)
        onb_sessions.save(engine, session)
        # What was handed over is kept for later trainings, with the names hidden.
        hidden = onb_sessions.hidden_words(session)
        onb_sessions.keep_stored(engine, session["lang"], [
            masking.mask(body, hidden) for body in onb_sessions.taken_texts(session)])
    engine.log("[train] %s started (route=%s counted=%d stored=%s)" % (
        session["id"], session["route"], own, "yes" if use_stored else "no"))


def start_by_itself(engine, sid):
    with engine.lock:
        session = onb_sessions.load(engine, sid)
        record = settle(engine, sid, read_record(engine, sid))
        if record and record.get("state") in ("running", "done"):
            return
        if "no_consent" in engine.scenario():
            _runs(engine).refused[sid] = "policy_consent_required"
            return
        _begin(engine, session, False, session["chars"])


def _own_amount(session):
    return onb_sessions.counted(session) if session["route"] == "upload" else session["chars"]


def _too_little(session, record, own, stored_amount, use_stored):
    if session["route"] == "upload":
        if own + stored_amount < units.table(session["lang"])["upload"]["min_any"]:
            return True
        fired = session.get("fired_counted")
        if (record and record.get("state") == "failed" and record.get("note") == "upload_too_little"
                and fired is not None and own <= fired):
            # Nothing was added since the run that had too little; stored writing the failed
            # run did not use counts as added.
            return not (use_stored and not record.get("use_stored"))
        return False
    return own < session["target"]


@route("POST", "/api/train")
def train(engine, req):
    engine.require_account_ready()
    use_stored = req.flag("use_stored")
    sid = req.text("sid")
    with engine.lock:
        session = onb_sessions.load(engine, sid)
        record = settle(engine, sid, read_record(engine, sid))
        if record and record.get("state") == "running":
            # A run of this session is already going; the caller watches it instead.
            refuse(409, "status_error_generic")
        stored = onb_sessions.stored_texts(engine, session["lang"]) if use_stored else []
        if use_stored and not stored:
            refuse(400, "no_stored_texts")
        own = _own_amount(session)
        stored_amount = sum(units.count(text, session["lang"]) for text in stored)
        if _too_little(session, record, own, stored_amount, use_stored):
            refuse(400, "upload_too_little")
        if "no_consent" in engine.scenario():
            _runs(engine).refused[sid] = "policy_consent_required"
            refuse(403, "policy_consent_required")
        _begin(engine, session, use_stored, own)
    return 200, {"ok": True, "sid": sid}


@route("GET", "/api/train/status")
def train_status(engine, req):
    engine.require_account_ready()
    sid = req.query.get("sid", "")
    with engine.lock:
        onb_sessions.load(engine, sid)
        record = settle(engine, sid, read_record(engine, sid))
        if not record or not isinstance(record.get("state"), str):
            out = {"state": "none", "sid": sid}
            refused = _runs(engine).refused.get(sid)
            if refused:
                out["error"] = refused
            return 200, out
        now = engine.clock.now()
        started = record.get("started")
        state = record["state"]
        out = {"state": state, "stage": record.get("stage"), "sid": sid,
               "elapsed_sec": max(now - started, 0.0) if isinstance(started, (int, float)) else 0.0,
               "use_stored": record.get("use_stored") is True}
        if isinstance(record.get("selection"), dict):
            out["selection"] = record["selection"]
        if state == "failed":
            note = record.get("note") if isinstance(record.get("note"), str) else "train_failed"
            out["error"] = note
            out["retry"] = note not in NOT_RETRYABLE
            out["log_tail"] = "[train] %s failed in %s: %s" % (sid, record.get("stage") or "-", note)
        return 200, out


def runs_of_account(engine):
    """(session, settled record) of every session of the signed-in account."""
    out = []
    for session in onb_sessions.sessions_of_account(engine):
        try:
            record = settle(engine, session["id"], read_record(engine, session["id"]))
        except Exception:
            record = None
        out.append((session, record))
    return out


@status_part
def trained_profiles(engine, req, out):
    if engine.account_id() is None:
        return
    going = _runs(engine).going
    for sid in list(going):
        try:
            record = settle(engine, sid, read_record(engine, sid))
        except Exception:
            record = None
        if not record or record.get("state") != "running":
            going.discard(sid)
    profiles = out.setdefault("profiles", [])
    known = {entry.get("sid") if isinstance(entry, dict) else entry for entry in profiles}
    latest = {}
    for style in trained_styles(engine, req):
        ref = {"sid": style["sid"], "date": style.get("date")}
        if style.get("sid") not in known:
            profiles.append(ref)
        latest[style.get("lang") or "ja"] = ref
    if latest:
        styles = out.get("styles") if isinstance(out.get("styles"), dict) else {}
        for lang, ref in latest.items():
            styles.setdefault(lang, ref)
        out["styles"] = styles
