"""Masking names in uploaded writing: keep, unkeep, add and remove words, and find a word."""

import masking
from storage import onb_sessions
from serving.routes import on_start, refuse, route
from text import en_dictionary, ja_morph

OPS = ("keep", "unkeep", "word_add", "word_remove", "find")
KINDS = (masking.KIND_NAME, masking.KIND_COMPANY)


# The distribution's language data names are found with, and the packages that carry it.
LANGUAGE_DATA = (
    ("the English word lists", "wamerican, wbritish", en_dictionary),
    ("the Japanese analyser", "mecab-ipadic-utf8, python3-mecab", ja_morph),
)


@on_start
def _say_language_data(engine):
    """Says in the log what names are found with, so that a system without the data is seen to
    find them by the rules alone."""
    for data, packages, source in LANGUAGE_DATA:
        if source.available():
            engine.log("[names] found with %s" % data)
        else:
            engine.log("[names] not installed: %s (%s); names are found by the rules alone" % (data, packages))


def _kind(req):
    return "company" if req.text("k") == "company" else "name"


@route("POST", "/api/onb/mask")
def mask(engine, req):
    engine.require_account_ready()
    op = req.text("op")
    if op not in OPS:
        refuse(400, "status_error_generic")
    word = onb_sessions.check_mask_word(req.body.get("w"))
    sid = req.text("sid")
    if op == "find":
        session = onb_sessions.load_unlocked(engine, sid)
        return 200, {"n": masking.count_places(word, onb_sessions.taken_texts(session))}
    kind = _kind(req)

    def change(session):
        if session["route"] != "upload":
            refuse(409, "status_error_generic")
        kept = [list(pair) for pair in session.get("kept", [])]
        words = list(session.get("words", []))
        if op == "keep":
            if [kind, word] not in kept:
                kept.append([kind, word])
        elif op == "unkeep":
            kept = [pair for pair in kept if pair != [kind, word]]
        elif op == "word_add":
            words = [extra for extra in words if extra["w"] != word]
            words.append({"w": word, "k": kind})
        else:
            words = [extra for extra in words if extra["w"] != word]
        session["kept"] = kept
        session["words"] = words

    session = onb_sessions.update_masks(engine, sid, change)
    return 200, onb_sessions.answer(engine, session)
