"""Handing over existing writing: importing paths or a paste, removing a file, picking senders."""

import os

from readers import doc_readers
from storage import onb_sessions
from readers import sender_pick
from storage import suffix_store
from text import units
from serving.routes import refuse, route

# Paths in one import; a larger list is refused rather than read for minutes.
MAX_PATHS = 200
# A paste is counted against the same size as a plain-text file.
MAX_PASTE_CHARS = doc_readers.MAX_TEXT_BYTES // 2


def _texts(result, lang):
    return [onb_sessions.material_text(text.body, text.sender, text.bulk, lang) for text in result.texts]


def _left_out_measure(lang):
    """What the lines a text left out held, in the unit of `lang`: the lines kept are some of
    the whole text's, so the rest is the difference."""
    return lambda whole, kept: units.line_units(whole, lang) - units.line_units(kept, lang)


def _account_email(engine):
    account = engine.account
    return account.get("email") if isinstance(account, dict) else None


def _skipped_rows(session, path, result):
    """A row per file or message a path skipped, with its reason: named under the folder's
    name when a folder was handed over, as it is when a file was (its messages are named after
    it already)."""
    folder = os.path.basename(path.rstrip("/")) or path
    rows = []
    for name, code in result.skipped:
        shown = os.path.normpath(os.path.join(folder, name)) if result.from_folder else name
        row = _row(session, shown, result.skipped_kind(name))
        row["error"] = code
        rows.append(row)
    return rows


def _row(session, name, kind):
    row = {"n": session["next_n"], "name": name, "type": kind, "texts": [],
           "boiler_lines": 0, "boiler_units": 0, "mbox_capped": 0}
    session["next_n"] += 1
    return row


def _upload_route(session):
    if session["route"] is None:
        session["route"] = "upload"
    if session["route"] != "upload":
        refuse(409, "status_error_generic")


def _rows(session, results, paste):
    """Adds a row per path read and per paste; answers the log lines."""
    lines = []
    for path, result, texts in results:
        row = _row(session, os.path.basename(path.rstrip("/")) or path, result.kind)
        if result.error:
            row["error"] = result.error
        else:
            row["texts"] = texts
            row["boiler_lines"] = result.boiler_lines
            row["boiler_units"] = result.boiler_units
            row["mbox_capped"] = result.mbox_capped
            row["own_senders"] = sorted(result.own_senders)
            row["mail_stores"] = result.mail_stores
        session["files"].append(row)
        session["files"] += _skipped_rows(session, path, result)
        lines.append("[onb] import %s: %s%s" % (
            row["type"], result.error or "%d texts" % len(row["texts"]),
            ", %d skipped" % (len(result.skipped) + result.skipped_more) if result.skipped else ""))
    if isinstance(paste, str) and paste.strip():
        row = _row(session, None, "paste")
        if len(paste) > MAX_PASTE_CHARS:
            row["error"] = "too_large"
        else:
            whole = paste.replace("\r\n", "\n").replace("\r", "\n")
            text, row["boiler_lines"] = doc_readers.plain_writing(whole)
            row["boiler_units"] = _left_out_measure(session["lang"])(whole, text) if row["boiler_lines"] else 0
            row["texts"] = [onb_sessions.material_text(text.strip(), None, lang=session["lang"])]
        session["files"].append(row)
    return lines


def _change_upload(engine, sid, change):
    """Change the session on the upload route and answer it. The engine lock is held only while
    the new session file is swapped in; the answer is built after."""
    def on_upload(session):
        _upload_route(session)
        change(session)
        sender_pick.refresh(session, _account_email(engine))
    session = onb_sessions.update(engine, sid, on_upload)
    return 200, onb_sessions.answer(engine, session)


@route("POST", "/api/onb/import")
def import_material(engine, req):
    engine.require_account_ready()
    paths = req.body.get("paths", [])
    paste = req.body.get("paste")
    if not isinstance(paths, list) or not all(isinstance(path, str) for path in paths):
        refuse(400, "status_error_generic")
    if len(paths) > MAX_PATHS or (paste is not None and not isinstance(paste, str)):
        refuse(400, "status_error_generic")
    sid = req.text("sid")
    current = onb_sessions.load_unlocked(engine, sid)
    _upload_route(current)
    # Reading may take long; the engine keeps answering other requests meanwhile.
    results = []
    outputs = suffix_store.known(engine)
    for path in paths:
        if doc_readers.is_rewrite_output(path, outputs):
            # Picked one by one, an output beside its source is passed over as in its folder.
            continue
        result = doc_readers.read_path(path, outputs, _left_out_measure(current["lang"]))
        results.append((path, result, _texts(result, current["lang"])))
    lines = []

    def add(session):
        lines[:] = _rows(session, results, paste)

    answer = _change_upload(engine, sid, add)
    for line in lines:
        engine.log(line)
    return answer


@route("POST", "/api/onb/import/remove")
def remove(engine, req):
    engine.require_account_ready()
    n = req.whole("n")

    def drop(session):
        kept = [file for file in session["files"] if file["n"] != n]
        if n is None or len(kept) == len(session["files"]):
            refuse(404, "status_error_generic")
        session["files"] = kept

    return _change_upload(engine, req.text("sid"), drop)


@route("POST", "/api/onb/import/senders")
def senders(engine, req):
    engine.require_account_ready()
    pick = req.body.get("pick")
    if not isinstance(pick, list) or not all(isinstance(addr, str) for addr in pick):
        refuse(400, "status_error_generic")
    return _change_upload(engine, req.text("sid"),
                          lambda session: sender_pick.user_pick(session, pick))
