"""Onboarding sessions: one file per session in the state folder, owned by one account.

A session holds its use, its route, the pieces written on the write route and the material of
the upload route (the texts taken from each handed-over path and the picked senders). The
masking choices (the names kept, the words added) live in a small file of their own beside it,
so a masking action writes only what it changes, not the whole upload again; a session kept
before they had one holds them in its own file, read while no masking file stands beside it.
The session answer and its "import" block are computed from that on every read, so the figures
always follow the material.
"""

import os
import re
import secrets
import threading

import masking
from . import state_files
from text import text_pieces
from text import units
from readers import upload_text
from serving.routes import refuse

SID_PREFIX = "onb-"
SID_PATTERN = re.compile(r"^onb-[A-Za-z0-9_-]{1,64}$")
SESSIONS_DIR = "onb"
STORED_FILE = "stored_texts.json"
# Below this many units a text says too little about the writer's style.
SHORT_MIN = {"ja": 20, "en": 8}
# The part of letters that must be Japanese for a text to count as Japanese.
JA_SHARE = 0.2
# Masked words listed in one answer; the rest are counted as "more".
MASKED_LIST_MAX = 40
MASK_WORD_MAX = 60
# The masking choices of each session, one file per session in this folder of SESSIONS_DIR.
MASKS_DIR = "masks"
MASK_FIELDS = ("kept", "words")
# A masking file holds what a person chose by hand: far less than this.
MASKS_READ_LIMIT = 4 * 1024 * 1024


def valid_sid(sid):
    return isinstance(sid, str) and SID_PATTERN.match(sid) is not None


def new_sid():
    return SID_PREFIX + secrets.token_hex(6)


def _folder(engine):
    return state_files.private_dir(engine.state_dir / SESSIONS_DIR)


def write_json(path, data):
    """Replace a file atomically and privately: the engine and tests may read it at any moment."""
    state_files.write_json(path, data)


def read_json(path, log=None, limit=None):
    """The object in the file; None when it is missing or damaged (a damaged one, or one of
    more than `limit` bytes, is set aside and logged through `log`)."""
    return state_files.read_json(path, log, limit=limit)


def new_session(engine, lang):
    lang = units.lang_or_default(lang)
    table = units.table(lang)
    return {
        "id": new_sid(), "account": engine.account_id(), "lang": lang, "unit": table["unit"],
        "use": "", "route": None, "pieces": [], "chars": 0, "target": table["onb"]["target"],
        "started": engine.clock.now(), "files": [], "next_n": 1, "picked": None,
        "kept": [], "words": [], "fired_counted": None, "fired_use_stored": False,
    }


def _path(engine, sid):
    return _folder(engine) / (sid + ".json")


def _masks_path(engine, sid):
    return _folder(engine) / MASKS_DIR / (sid + ".json")


def _read_masks(path, log=None):
    """The masking choices in their file, or None when it is missing or damaged; with `log`, a
    damaged one (not JSON, cut short, without its lists) is set aside and logged."""
    masks = state_files.read_json(path, log, set_aside=log is not None, limit=MASKS_READ_LIMIT)
    if masks is None or all(isinstance(masks.get(field), list) for field in MASK_FIELDS):
        return masks
    if log is not None:
        state_files.set_aside_damaged(path, log, "no masking choices")
    return None


def with_masks(engine, session):
    """`session` (None too) with the masking choices of its own file, where it has one. A damaged
    masking file is set aside and logged, never passed over for the next action to write anew:
    the session then shows the choices kept in its own file, as a session kept before masking
    files had them."""
    if session is None or not valid_sid(session.get("id")):
        return session
    path = _masks_path(engine, session["id"])
    masks = _read_masks(path)
    if masks is None and os.path.lexists(path):
        # Set aside under the engine lock, which every masking file is written under, so that a
        # file saved meanwhile is never taken for the damaged one.
        with engine.lock:
            masks = _read_masks(path, engine.log)
    if masks is not None:
        for field in MASK_FIELDS:
            session[field] = masks[field]
    return session


def update_masks(engine, sid, change):
    """Apply `change(session)` to the session's masking choices and write them alone; the rest
    of the session is read, never written. Masking actions of the engine follow one another, so
    none loses another's choice. Answers the session with the new choices; `change` may refuse."""
    with engine.sub("onb_masks_lock", threading.Lock):
        session = load_unlocked(engine, sid)
        change(session)
        with engine.lock:
            write_json(_masks_path(engine, sid), {field: session.get(field, []) for field in MASK_FIELDS})
    return session


def _saves(engine):
    """sid -> saves of that session since the engine started."""
    return engine.sub("onb_saves", dict)


class _Kept:
    """The session last saved or read, parsed, and the save it is: the next call on it (a
    sender click, a second import) starts from it instead of parsing the file again, which
    for a large upload is long single steps that hold up every other request's thread."""

    def __init__(self):
        self.sid = None
        self.saves = None
        self.session = None  # never changed in place: callers get copies


def _kept(engine):
    return engine.sub("onb_kept", _Kept)


def _copy(value):
    """A copy of a parsed JSON value that shares only its strings and numbers."""
    if isinstance(value, dict):
        return {key: _copy(member) for key, member in value.items()}
    if isinstance(value, list):
        return [_copy(member) for member in value]
    return value


def _keep(engine, sid, saves, session):
    """Keep `session` (a copy no caller holds) as save number `saves` of `sid`; under the lock."""
    kept = _kept(engine)
    kept.sid, kept.saves, kept.session = sid, saves, session


def _kept_copy(engine, sid):
    """A copy of the session as last saved when it is the one kept, else None."""
    with engine.lock:
        kept = _kept(engine)
        if kept.sid != sid or kept.saves != _saves(engine).get(sid, 0):
            return None
        session = kept.session
    return _copy(session)


def save(engine, session):
    with engine.lock:
        write_json(_path(engine, session["id"]), session)
        saves = _saves(engine)
        saves[session["id"]] = saves.get(session["id"], 0) + 1
        _keep(engine, session["id"], saves[session["id"]], _copy(session))


def update(engine, sid, change):
    """Load the session, apply `change(session)` and save it, holding the engine lock only to
    swap the new file in: reading, changing and writing a large session leaves the engine
    answering meanwhile. When another save of the session came in between, the change starts
    again from that one. Answers the saved session; `change` may refuse."""
    saves = _saves(engine)
    while True:
        with engine.lock:
            seen = saves.get(sid, 0)
        session = load_unlocked(engine, sid)
        change(session)
        staged = state_files.Staged(_path(engine, sid), state_files.encode_json(session))
        kept = _copy(session)
        with engine.lock:
            current = saves.get(sid, 0) == seen and session.get("account") == engine.account_id()
            if current:
                staged.replace()
                saves[sid] = seen + 1
                _keep(engine, sid, seen + 1, kept)
        if current:
            staged.sync_folder()
            return session
        staged.discard()


def _owned(engine, session):
    if session is None or session.get("account") != engine.account_id():
        refuse(404, "status_error_generic")
    return session


def load(engine, sid):
    """The session of the signed-in account; 400 for a malformed id, 404 for an unknown one
    or another account's. The caller holds the engine lock."""
    if not valid_sid(sid):
        refuse(400, "status_error_generic")
    session = _kept_copy(engine, sid)
    if session is None:
        session = read_json(_path(engine, sid), engine.log)
        if session is not None:
            _keep(engine, sid, _saves(engine).get(sid, 0), _copy(with_counts(session)))
    return _owned(engine, with_masks(engine, session))


def load_unlocked(engine, sid):
    """As `load`, for a caller that does not hold the engine lock."""
    if not valid_sid(sid):
        refuse(400, "status_error_generic")
    session = _kept_copy(engine, sid)
    if session is None:
        with engine.lock:
            seen = _saves(engine).get(sid, 0)
        session = read_json_unlocked(engine, _path(engine, sid))
        if session is not None:
            kept = _copy(with_counts(session))
            with engine.lock:
                # A save that came in meanwhile is newer than what was read.
                if _saves(engine).get(sid, 0) == seen:
                    _keep(engine, sid, seen, kept)
    return _owned(engine, with_masks(engine, session))


def read_json_unlocked(engine, path):
    """`read_json` without holding the engine lock while reading. A missing or damaged file is
    read again under the lock: only there can a damaged one be set aside without catching a
    save that replaced it meanwhile."""
    data = state_files.read_json(path, set_aside=False)
    if data is None:
        with engine.lock:
            data = read_json(path, engine.log)
    return data


def sessions_of_account(engine):
    out = []
    for path in sorted(_folder(engine).glob(SID_PREFIX + "*.json")):
        session = _kept_copy(engine, path.stem) or read_json(path, engine.log)
        if session and session.get("account") == engine.account_id():
            out.append(with_masks(engine, session))
    return out


# -- stored texts of the account, handed over earlier


def stored_path(engine):
    folder = engine.account_dir()
    return None if folder is None else folder / STORED_FILE


def stored_texts(engine, lang):
    path = stored_path(engine)
    data = read_json_unlocked(engine, path) if path else None
    texts = data.get(lang) if data else None
    return [text for text in texts if isinstance(text, str)] if isinstance(texts, list) else []


def keep_stored(engine, lang, texts):
    path = stored_path(engine)
    if path is None:
        return
    data = read_json(path, engine.log) or {}
    known = list(data.get(lang) or [])
    seen = set(known)
    for text in texts:
        if text not in seen:
            known.append(text)
            seen.add(text)
    data[lang] = known
    write_json(path, data)


# -- the material and its figures


_JAPANESE = re.compile("[\u3040-\u30ff\u3400-\u9fff\u3005]")
# The most of a text whose letters are looked at to tell its language.
SHARE_SAMPLE_CHARS = 65536


def japanese_share(text):
    # str.isalpha is exactly the Unicode letter categories (L*); filtering and matching in C
    # keeps a 5,000-mail upload's answer quick. A long document is judged from an even sample
    # of it, in pieces, so that the engine keeps answering meanwhile.
    letters = japanese = 0
    for piece in text_pieces.sample(text, SHARE_SAMPLE_CHARS):
        found = "".join(filter(str.isalpha, piece))
        letters += len(found)
        japanese += len(found) - len(_JAPANESE.sub("", found))
    return japanese / letters if letters else 0.0


def material_text(body, sender, bulk=False, lang=None):
    """A text of the material as the session keeps it, its writing alone, with its language
    share and, for an English session (`lang`), its word count worked out once: every answer on
    the session sorts all of its texts again, those past the cap too (each is still said to be
    short, a duplicate or past the cap), and counting a large upload's words took seconds at
    each answer."""
    body = upload_text.writing(body)
    normed = units.norm(body)
    item = {"body": body, "sender": sender, "share": japanese_share(normed)}
    if lang == "en":
        item[WORD_COUNT] = units.count(normed, lang)
    if bulk:
        item["bulk"] = True
    return item


# A text's English word count, kept with it. A Japanese count is the normalised text's length,
# which costs nothing to take again.
WORD_COUNT = "word_count"


def text_units(text, body, lang):
    """The length of `text` (whose normalised body is `body`) in the unit of `lang`: the count
    of a text taken in part, else the one kept with it, else (a session an earlier version
    kept) counted now."""
    amount = text.get("counted")
    if not _is_count(amount) and lang == "en":
        amount = text.get(WORD_COUNT)
    return amount if _is_count(amount) else units.count(body, lang)


def _is_count(value):
    return isinstance(value, int) and not isinstance(value, bool) and value >= 0


def with_counts(session):
    """`session` with the word count kept with each text of an English session that has none
    (a session an earlier version kept), so that the answers from here on take them as they
    are; answers it."""
    if session.get("lang") != "en":
        return session
    for file in session.get("files", []):
        for text in file.get("texts", []):
            if isinstance(text, dict) and not _is_count(text.get(WORD_COUNT)) and isinstance(text.get("body"), str):
                text[WORD_COUNT] = units.count(units.norm(text["body"]), "en")
    return session


def _exclusion(amount, body, lang, share=None):
    if amount < SHORT_MIN[lang]:
        return "short"
    if not isinstance(share, float):
        share = japanese_share(body)
    if lang == "ja" and share < JA_SHARE:
        return "not_ja"
    if lang != "ja" and share >= JA_SHARE:
        return "not_lang"
    return None


def sort_material(session):
    """Decide for each text of the material whether it is taken, and why not.
    Answers a list of (file, text, reason or None)."""
    lang = session["lang"]
    cap = units.table(lang)["upload"]["cap"]
    picked = session.get("picked")
    seen = set()
    total = 0
    out = []
    for file in session["files"]:
        for text in file.get("texts", []):
            body = units.norm(text["body"])
            reason = None
            sender = text.get("sender")
            if picked is not None and sender is not None and sender not in picked:
                reason = "sender"
            if reason is None:
                amount = text_units(text, body, lang)
                reason = _exclusion(amount, body, lang, text.get("share"))
            if reason is None and body in seen:
                reason = "dup"
            if reason is None:
                if total + amount > cap:
                    part = _taken_in_part(text, body, lang, cap - total, amount)
                    reason = "over_cap" if part is None else None
                    text = part or text
                if reason is None:
                    total += text.get("counted", amount)
                    seen.add(body)
            out.append((file, text, reason))
    return out


def _taken_in_part(text, body, lang, room, amount):
    """A long document over the room left under the cap is taken up to it (a copy of the text
    with the start that fits, its count and the amount left out); a mail or a start too short
    to say anything is not."""
    if text.get("sender") is not None or room < SHORT_MIN[lang]:
        return None
    start = units.head(body, lang, room)
    counted = units.count(start, lang)
    if counted < SHORT_MIN[lang]:
        return None
    return dict(text, body=start, counted=counted, cut=amount - counted)


def taken_texts(session):
    return [units.norm(text["body"]) for _, text, reason in sort_material(session) if reason is None]


def counted(session):
    lang = session["lang"]
    return sum(text_units(text, units.norm(text["body"]), lang)
               for _, text, reason in sort_material(session) if reason is None)


def _mask_state(session, taken):
    kept = {(kind, word) for kind, word in session.get("kept", [])}
    found = masking.find_names(taken, session["lang"])
    items = []
    places = 0
    kept_n = 0
    for word, kind in found.items():
        n = masking.count_places(word, taken)
        is_kept = (kind, word) in kept
        items.append({"w": word, "k": kind, "n": n, "kept": is_kept})
        if is_kept:
            kept_n += 1
        else:
            places += n
    for extra in session.get("words", []):
        if extra["w"] not in found:
            places += masking.count_places(extra["w"], taken)
    listed = items[:MASKED_LIST_MAX]
    return {"n": places, "kept": kept_n, "items": listed, "more": len(items) - len(listed)}


def hidden_words(session):
    """Every word the training must not see: found names not kept, and the added words."""
    taken = taken_texts(session)
    kept = {(kind, word) for kind, word in session.get("kept", [])}
    words = [word for word, kind in masking.find_names(taken, session["lang"]).items()
             if (kind, word) not in kept]
    return words + [extra["w"] for extra in session.get("words", [])]


def _boiler_units(session):
    """What the lines left out as boilerplate held, in the session's unit; None for a session
    kept before that was counted (a file with such lines and no figure for them)."""
    total = 0
    for file in session["files"]:
        amount = file.get("boiler_units", 0)
        if not _is_count(amount) or (file.get("boiler_lines") and "boiler_units" not in file):
            return None
        total += amount
    return total


def import_block(engine, session):
    lang = session["lang"]
    table = units.table(lang)["upload"]
    sorted_texts = sort_material(session)
    excluded = {}
    per_file = {}
    taken = []
    counted_total = 0
    senders = {}
    for file, text, reason in sorted_texts:
        body = units.norm(text["body"])
        if text.get("sender") is not None:
            senders[text["sender"]] = senders.get(text["sender"], 0) + 1
        if reason is not None:
            excluded[reason] = excluded.get(reason, 0) + 1
            continue
        taken.append(body)
        amount = text_units(text, body, lang)
        counted_total += amount
        figures = per_file.setdefault(file["n"], [0, 0, 0, 0])
        figures[0] += 1
        figures[1] += len(body)
        figures[2] += amount
        figures[3] += text.get("cut", 0)
    picked = session.get("picked")
    block = {
        "units": len(taken),
        "chars": sum(len(body) for body in taken),
        "counted_chars": counted_total,
        "min_any": table["min_any"],
        "min_full": table["min_full"],
        "cap": table["cap"],
        "boiler_lines": sum(file.get("boiler_lines", 0) for file in session["files"]),
        "excluded": excluded,
        "mbox_capped": sum(file.get("mbox_capped", 0) for file in session["files"]),
        "senders": [{"addr": addr, "n": n, "picked": picked is None or addr in picked}
                    for addr, n in sorted(senders.items())],
        "masked": _mask_state(session, taken),
    }
    boiler = _boiler_units(session)
    if boiler is not None:
        block["boiler_units"] = boiler
    files = []
    for file in session["files"]:
        figures = per_file.get(file["n"], [0, 0, 0, 0])
        # "units" is the file's length in the session's unit (what its row shows); "texts" is
        # how many texts it gave.
        row = {"n": file["n"], "name": file["name"], "type": file["type"], "texts": figures[0],
               "units": figures[2], "chars": figures[1], "counted_chars": figures[2]}
        if figures[3]:
            # Taken up to the cap: how much of it was left out, in the session's unit.
            row["over_cap"] = figures[3]
        if file.get("error"):
            row["error"] = file["error"]
        files.append(row)
    return block, files


def answer(engine, session):
    """The whole session answer, as every session call gives it."""
    lang = session["lang"]
    table = units.table(lang)["upload"]
    limits = {"min_any": table["min_any"], "min_full": table["min_full"]}
    block = {
        "id": session["id"], "use": session["use"], "route": session["route"],
        "pieces": [{"task": piece.get("task", ""), "chars": piece.get("chars", 0)}
                   for piece in session["pieces"]],
        "chars": session["chars"], "target": session["target"], "started": session["started"],
        "limits": limits,
    }
    out = {
        "sid": session["id"], "session": block, "lang": lang, "unit": session["unit"],
        "chars": session["chars"], "target": session["target"], "pieces": len(session["pieces"]),
        "route": session["route"], "limits": limits,
    }
    if session["route"] == "upload":
        block_import, files = import_block(engine, session)
        out["import"] = block_import
        out["files"] = files
        out["stored_texts"] = bool(stored_texts(engine, lang))
        out["mask_words"] = [{"w": extra["w"], "k": extra["k"]} for extra in session.get("words", [])]
        if session.get("fired_counted") is not None:
            out["fired_counted"] = session["fired_counted"]
    return out


def has_material(session):
    return any(file.get("texts") for file in session["files"])


def check_mask_word(word):
    if not isinstance(word, str) or not word.strip():
        refuse(400, "status_error_generic")
    if len(word) > MASK_WORD_MAX:
        refuse(400, "status_error_generic")
    return word
