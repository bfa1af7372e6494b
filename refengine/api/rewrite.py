"""Rewrite jobs: start, progress, cancel, again, resume, redo, hand corrections and the split
plan.

The rewrite is plain and deterministic: a part is given back with a styled lead in front and
its own text unchanged after it. A first rewrite puts the lead on the first part only, so the
result always ends with the given text and adds to it; a redo gives the redone part a lead of
its own."""

import itertools
import math
import secrets
import threading

from . import history
from . import model
from . import profiles
from text import redo_rows
from text import splitter
from text import units
from serving.routes import on_start, refuse, refuse_no_room, route, status_part

REVEAL_STEPS = 6          # a part's text appears in this many steps while it is written
REDO_LIMIT = 3            # redos of one result
PART_REDO_LIMIT = 2       # redos of one part
CONFIRM_PARTS = 8         # a plan of more parts asks the user before it starts
MAX_UNITS_DIGITS = 18     # every count of this many digits fits a signed 64-bit integer
HEAD_CHARS = 40
KEEP_JOBS = 100
MODEL_WAIT_STEP = 0.05
DEFAULT_WAIT_SEC = 300    # the "wait" stop of the test scenario
# The warning of a finished job whose history row could not be saved (a full disk).
UNKEPT_WARNING = "history_not_kept"

LEADS = {
    "en": ("To put it plainly: ", "In short: ", "Simply put: ", "Put briefly: ", "Plainly: "),
    "ja": ("要するに、", "端的に言えば、", "まとめると、", "ひと言で言えば、", "つまり、"),
}


def head_of(text, lang):
    """The opening words of a part, for the list a part is redone from: at most HEAD_CHARS
    characters, ended after a whole word where the language spaces its words ("en"). Other
    texts are cut at the limit, since each of their characters stands alone; so is a first word
    longer than the limit."""
    if len(text) <= HEAD_CHARS:
        return text
    end = HEAD_CHARS
    if lang == "en" and not units.is_space(text[end]):
        while end > 0 and not units.is_space(text[end - 1]):
            end -= 1
        if end == 0:
            end = HEAD_CHARS
    while end > 0 and units.is_space(text[end - 1]):
        end -= 1
    return text[:end]


def leads(lang):
    return LEADS["en" if lang == "en" else "ja"]


def lead(lang, variant, sid):
    choices = leads(lang)
    offset = sum(ord(c) for c in (sid or ""))
    return choices[(variant + offset) % len(choices)]


def _not_writing_lang(text, lang):
    japanese = latin = 0
    for ch in text:
        code = ord(ch)
        if 0x3040 <= code <= 0x30FF or 0x4E00 <= code <= 0x9FFF or 0xFF66 <= code <= 0xFF9F:
            japanese += 1
        elif ch.isascii() and ch.isalpha():
            latin += 1
    letters = japanese + latin
    if letters == 0:
        return False
    share = japanese / letters
    return share > 0.5 if lang == "en" else share < 0.2


class Job:
    def __init__(self, ident, account, text, lang, form, sid):
        self.id = ident
        self.root = ident
        self.account = account
        self.input = text
        self.lang = lang
        self.form = form
        self.sid = sid
        self.parts, self.seps = splitter.split(text, lang)
        self.outs = [None] * len(self.parts)   # written part outputs
        self.variants = [0] * len(self.parts)
        self.edit = None                       # hand correction: {"a", "b", "text"}
        self.state = "running"
        self.error = None
        self.stop = None
        self.wait_until = None
        self.resumable = False
        self.done = 0                          # parts written in this job
        self.todo = list(range(len(self.parts)))
        self.current = None                    # (part index, characters shown)
        self.base = None                       # output shown while a redo runs
        self.redo_of = None
        self.left = REDO_LIMIT
        self.part_left = [PART_REDO_LIMIT] * len(self.parts)
        self.regen = 0
        self.failed_once = False
        self.started = 0.0
        self.took = 0.0
        self.gen = 0
        self.at = 0.0
        self.profile_changed = False
        self.unkept = False                    # its history row could not be saved

    def copy_for_redo(self, ident):
        job = Job.__new__(Job)
        job.__dict__.update(self.__dict__)
        job.id = ident
        job.outs = list(self.outs)
        job.variants = list(self.variants)
        job.part_left = list(self.part_left)
        job.edit = dict(self.edit) if self.edit else None
        job.base = self.output()
        job.redo_of = self.id
        job.current = None
        job.gen = 0
        return job

    # -- texts

    def units(self):
        """The output as runs: (first part, last part, text); an edit block is one run."""
        runs, i = [], 0
        while i < len(self.parts):
            if self.edit and i == self.edit["a"]:
                runs.append((self.edit["a"], self.edit["b"], self.edit["text"]))
                i = self.edit["b"] + 1
            else:
                runs.append((i, i, self.outs[i] or ""))
                i += 1
        return runs

    def output(self):
        text = ""
        for index, (a, b, run) in enumerate(self.units()):
            if index:
                text += self.seps[a - 1]
            text += run
        return text

    def partial(self):
        if self.base is not None:
            return self.base
        text = ""
        written = [i for i in range(len(self.parts)) if self.outs[i] is not None]
        for i in written:
            if i:
                text += self.seps[i - 1]
            text += self.outs[i]
        if self.current is not None:
            i, shown = self.current
            if i and written:
                text += self.seps[i - 1]
            text += self.rewrite_part(i)[:shown]
        return text

    def rewrite_part(self, i):
        first_write = self.redo_of is None and self.regen == 0 and self.variants[i] == 0
        if first_write and i > 0:
            return self.parts[i]
        return lead(self.lang, self.variants[i] + self.regen, self.sid) + self.parts[i]

    def pairs(self):
        out = []
        for a, b, run in self.units():
            given = ""
            for i in range(a, b + 1):
                given += (self.seps[i - 1] if i > a else "") + self.parts[i]
            out.append({"in": given, "out": run})
        return out

    def redo_block(self):
        parts = []
        if len(self.parts) >= 2:
            for i in range(len(self.parts)):
                inside = self.edit is not None and self.edit["a"] <= i <= self.edit["b"]
                part = {"i": i + 1, "left": self.part_left[i],
                        "head": head_of(self.outs[i] or "", self.lang), "edited": inside}
                if inside:
                    part["reverts"] = [self.edit["a"] + 1, self.edit["b"] + 1]
                parts.append(part)
        return {"root": self.root, "left": self.left, "edited": self.edit is not None,
                "parts": parts}


class Jobs:
    def __init__(self):
        self.by_id = {}
        self.running = None
        self.counter = itertools.count(1)
        # The history keeps the ids of earlier runs' jobs, which a row is redone by: a run's own
        # never meet them, even when it starts within the second another one ended.
        self.run = secrets.token_hex(3)


def jobs(engine):
    return engine.sub("jobs", Jobs)


def _new_id(engine):
    js = jobs(engine)
    return "j%d-%s-%d" % (int(engine.clock.now()), js.run, next(js.counter))


def _find(engine, ident, kept=None):
    """The job `ident` of this run, else `kept` (one the history keeps)."""
    job = jobs(engine).by_id.get(ident) if isinstance(ident, str) else None
    job = job or kept
    if job is None or job.account != engine.account_id():
        refuse(404, "status_error_generic")
    return job


def _kept_job(engine, ident):
    """The finished job of an earlier run whose history row `ident` names, for a redo; None
    when `ident` is a job of this run or names no row. The history is read outside the engine's
    lock, as its first load must be. A row of a finished result that is not read back (a row of
    an older layout whose output no longer shows its parts) cannot be redone."""
    with engine.lock:
        account_id = engine.account_id()
        if not isinstance(ident, str) or ident in jobs(engine).by_id:
            return None
    row = history.stored_row(engine, account_id, ident)
    if row is None:
        return None
    lang = row.get("lang") if row.get("lang") in units.WRITING_LANGUAGES else "ja"
    form = row.get("form") if row.get("form") in units.INPUT_FORMS else "draft"
    job = Job(ident, account_id, row["input"], lang, form, None)
    state = redo_rows.restored(row, job.parts, job.seps, leads(lang), PART_REDO_LIMIT)
    if state is None:
        if row.get("partial") is True:
            refuse(409, "status_error_generic")
        refuse(409, "status_error_redo_limit_item")
    job.root, job.at, job.state, job.todo = row["key"], row.get("at", 0.0), "done", []
    job.regen = row["regen"] if type(row.get("regen")) is int and row["regen"] >= 0 else 0
    job.outs, job.variants, job.part_left = state["outs"], state["variants"], state["part_left"]
    job.edit, job.sid, job.left = state["edit"], state["sid"], state["left"]
    if job.output() != row["output"]:
        engine.log("[rewrite] the history row of %s no longer gives its output; not redone" % ident)
        refuse(409, "status_error_redo_limit_item")
    return job


def _busy(engine):
    running = jobs(engine).running
    if running is not None and running.state == "running":
        refuse(409, "status_busy")


def _launch(engine, job):
    js = jobs(engine)
    job.gen += 1
    job.state = "running"
    job.started = engine.clock.mono()
    job.at = engine.clock.now()
    js.by_id[job.id] = job
    js.running = job
    if len(js.by_id) > KEEP_JOBS:
        for old in list(js.by_id)[:len(js.by_id) - KEEP_JOBS]:
            if js.by_id[old] is not job:
                del js.by_id[old]
    if job.redo_of is not None:
        history.set_redo_pending(engine, job.account, True)
    threading.Thread(target=_work, args=(engine, job, job.gen), daemon=True).start()


def _work(engine, job, gen):
    step = engine.part_sec() / REVEAL_STEPS
    while not model.ready(engine):
        model.start_load(engine)
        if engine.quit_requested.wait(MODEL_WAIT_STEP):
            return
        with engine.lock:
            if job.gen != gen or job.state != "running":
                return
    while True:
        with engine.lock:
            if job.gen != gen or job.state != "running":
                return
            if not job.todo:
                _finish(engine, job)
                return
            i = job.todo[0]
            job.current = (i, 0)
            full = len(job.rewrite_part(i))
        for shown in range(1, REVEAL_STEPS + 1):
            if engine.quit_requested.wait(step):
                return
            with engine.lock:
                if job.gen != gen or job.state != "running":
                    return
                job.current = (i, full * shown // REVEAL_STEPS)
        with engine.lock:
            if job.gen != gen or job.state != "running":
                return
            job.outs[i] = job.rewrite_part(i)
            job.current = None
            job.todo.pop(0)
            job.done += 1
            if job.todo:
                _scenario_stop(engine, job)


def _scenario_stop(engine, job):
    scenario = engine.scenario()
    done = len(job.parts) - len(job.todo)
    fail_after = scenario.get("fail_after")
    if fail_after and str(fail_after).isdigit() and done == int(fail_after) and not job.failed_once:
        job.failed_once = True
        job.state = "error"
        job.error = "status_error_generic"
        job.resumable = True
    stop = scenario.get("stop")
    stop_after = scenario.get("stop_after", "1")
    if stop in ("wait", "limit", "other") and str(stop_after).isdigit() \
            and done == int(stop_after) and not job.failed_once:
        job.failed_once = True
        job.state = "error"
        job.stop = stop
        job.resumable = False
        if stop == "wait":
            job.wait_until = engine.clock.mono() + engine.settings.number(
                "wait_sec", DEFAULT_WAIT_SEC)
    if job.state == "error":
        job.took = engine.clock.mono() - job.started
        _end(engine, job)
        _write_row(engine, job)


def _end(engine, job):
    js = jobs(engine)
    if js.running is job:
        js.running = None
    if job.redo_of is not None:
        history.set_redo_pending(engine, job.account, False)


def _finish(engine, job):
    job.state = "done"
    job.base = None
    job.took = engine.clock.mono() - job.started
    _end(engine, job)
    _write_row(engine, job)


def _write_row(engine, job):
    row = {"key": job.root, "at": job.at, "input": job.input, "lang": job.lang,
           "form": job.form, "id": job.id, "warns": [], "regen": job.regen}
    if job.state == "done":
        row.update({"output": job.output(), "edited": job.edit is not None,
                    "redo": job.redo_block(), "partial": False, redo_rows.FIELD: redo_rows.record(job)})
    else:
        row.update({"output": job.partial(), "edited": False, "partial": True,
                    "done_parts": len(job.parts) - len(job.todo),
                    "parts_total": len(job.parts)})
        if job.error:
            row["error"] = job.error
        if job.stop:
            row["stop"] = job.stop
    job.unkept = not history.put_row(engine, job.account, row)


def _refresh_wait(engine, job):
    """A "wait" stop ends by itself: the job can then be resumed."""
    if job.stop == "wait" and job.wait_until is not None \
            and engine.clock.mono() >= job.wait_until:
        job.stop = None
        job.wait_until = None
        job.resumable = True


def answer(engine, job):
    n = len(job.parts)
    out = {"id": job.id, "state": job.state, "form": job.form, "lang": job.lang,
           "parts": n, "parts_total": n, "regen": job.regen,
           "profile_changed": job.profile_changed, "input_prose": False}
    if job.state == "running":
        written = n - len(job.todo)
        chunk = job.current[0] + 1 if job.current else max(written, 1)
        remaining = len(job.todo) * engine.part_sec()
        if job.current:
            remaining -= engine.part_sec() * job.current[1] / max(len(job.rewrite_part(job.current[0])), 1)
        out.update({"partial": job.partial(), "progress": {"chunk": chunk, "chunks": n},
                    "done_parts": written})
        if remaining >= 0.5:
            out["eta_sec"] = max(1, int(math.ceil(remaining)))
        if job.redo_of is not None:
            out["redo"] = {"root": job.root}
    elif job.state == "done":
        out.update({"output": job.output(), "partial": job.output(), "pairs": job.pairs(),
                    "warns": [UNKEPT_WARNING] if job.unkept else [], "took_sec": round(job.took, 3),
                    "progress": {"chunk": n, "chunks": n}, "done_parts": n,
                    "resumable": False, "edited": job.edit is not None,
                    "redo": job.redo_block()})
    elif job.state == "canceled":
        # A canceled job ends there: its text is kept, but it is not offered to go on.
        out.update({"partial": job.partial(), "resumable": False})
    else:
        _refresh_wait(engine, job)
        out.update({"partial": job.partial(), "done_parts": n - len(job.todo),
                    "resumable": job.resumable})
        if job.error:
            out["error"] = job.error
        if job.stop:
            out["stop"] = job.stop
            if job.stop == "wait" and job.wait_until is not None:
                left = job.wait_until - engine.clock.mono()
                out["wait_min"] = max(1, int(math.ceil(left / 60.0)))
    return out


def _check_input(engine, text, lang, form):
    table = units.table(lang)
    count = units.count(text, lang)
    low, high = (table["points"]["min"], table["points"]["max"]) if form == "keypoints" \
        else (table["rewrite"]["min"], table["rewrite"]["max"])
    # The language first: a text in the other language is not counted in this one's unit.
    lang_check = not engine.mock or engine.scenario().get("lang_check")
    if lang_check and _not_writing_lang(text, lang):
        refuse(400, "input_not_writing_lang")
    if count < low:
        refuse(400, "input_too_short")
    if count > high:
        refuse(400, "input_too_long_words" if table["unit"] == "words" else "input_too_long")


def _require_account(engine):
    if engine.account_id() is None:
        refuse(409, "status_error_signin")


@route("POST", "/api/rewrite")
def start(engine, req):
    text = req.body.get("text")
    lang = req.body.get("lang", "ja")
    form = req.body.get("form", "draft")
    if not isinstance(text, str) or lang not in units.WRITING_LANGUAGES \
            or form not in units.INPUT_FORMS:
        refuse(400, "status_error_generic")
    _require_account(engine)
    _check_input(engine, text, lang, form)
    current = profiles.current(engine)
    with engine.lock:
        _busy(engine)
        job = Job(_new_id(engine), engine.account_id(), text, lang, form,
                  current["sid"] if current else None)
        _launch(engine, job)
    return 200, {"id": job.id}


@route("POST", "/api/again")
def again(engine, req):
    _require_account(engine)
    with engine.lock:
        source = _find(engine, req.body.get("id"))
        _busy(engine)
        current = profiles.current(engine)
        job = Job(_new_id(engine), source.account, source.input, source.lang, source.form,
                  current["sid"] if current else source.sid)
        job.regen = source.regen + 1
        _launch(engine, job)
    return 200, {"id": job.id}


@route("POST", "/api/rewrite/resume")
def resume(engine, req):
    _require_account(engine)
    with engine.lock:
        job = _find(engine, req.body.get("id"))
        _busy(engine)
        if job.state == "error":
            _refresh_wait(engine, job)
        if job.state != "error" or not job.resumable or job.stop or not job.todo:
            refuse(409, "status_error_generic")
        job.error = None
        job.resumable = False
        _launch(engine, job)
    return 200, {"id": job.id}


@route("POST", "/api/redo")
def redo(engine, req):
    _require_account(engine)
    part = req.body.get("part")
    revert = req.flag("revert")
    kept = _kept_job(engine, req.body.get("id"))
    with engine.lock:
        source = _find(engine, req.body.get("id"), kept)
        _busy(engine)
        if source.state != "done":
            refuse(409, "status_error_generic")
        n = len(source.parts)
        if part is not None:
            index = req.whole("part")
            if index is None or not 1 <= index <= n:
                refuse(400, "status_error_generic")
            targets = [index - 1]
            if source.part_left[index - 1] <= 0 or source.left <= 0:
                refuse(409, "status_error_redo_limit_item")
        else:
            targets = list(range(n))
            if source.left <= 0:
                refuse(409, "status_error_redo_limit_item")
        edit = source.edit
        hits = edit is not None and any(edit["a"] <= i <= edit["b"] for i in targets)
        if hits and not revert:
            refuse(409, "redo_reverts_edit", reverts=[edit["a"] + 1, edit["b"] + 1])
        job = source.copy_for_redo(_new_id(engine))
        if hits:
            job.edit = None
        job.left = source.left - 1
        for i in targets:
            job.variants[i] += 1
            if part is not None:
                job.part_left[i] -= 1
        job.todo = targets
        job.profile_changed = False
        _launch(engine, job)
    return 200, {"id": job.id}


@route("POST", "/api/cancel")
def cancel(engine, req):
    with engine.lock:
        job = _find(engine, req.body.get("id"))
        if job.state == "running":
            job.state = "canceled"
            job.gen += 1
            job.took = engine.clock.mono() - job.started
            _end(engine, job)
            engine.log("[rewrite] job %s canceled" % job.id)
        return 200, {"ok": True, "state": job.state}


@route("GET", "/api/result")
def result(engine, req):
    with engine.lock:
        job = _find(engine, req.query.get("id"))
        return 200, answer(engine, job)


def apply_edit(job, text):
    """Take a hand-corrected whole output: the changed stretch becomes one edit block
    covering the parts it touches."""
    old = job.output()
    if text == old:
        return
    p = 0
    limit = min(len(old), len(text))
    while p < limit and old[p] == text[p]:
        p += 1
    s = 0
    while s < limit - p and old[len(old) - 1 - s] == text[len(text) - 1 - s]:
        s += 1
    end = len(old) - s
    spans, offset = [], 0
    for index, (a, b, run) in enumerate(job.units()):
        if index:
            offset += len(job.seps[a - 1])
        spans.append((a, b, offset, offset + len(run)))
        offset += len(run)
    touched = [span for span in spans if span[2] <= end and span[3] >= p]
    if not touched:
        touched = [min(spans, key=lambda span: abs(span[2] - p))]
    a, start = touched[0][0], touched[0][2]
    b, stop = touched[-1][1], touched[-1][3]
    for span in spans:
        if span[0] >= a and span[1] <= b:
            start = min(start, span[2])
            stop = max(stop, span[3])
    job.edit = {"a": a, "b": b, "text": text[start:len(text) - (len(old) - stop)]}


@route("POST", "/api/output")
def save_output(engine, req):
    text = req.body.get("text")
    if not isinstance(text, str) or not text.strip():
        refuse(400, "status_error_generic")
    with engine.lock:
        job = _find(engine, req.body.get("id"))
        if job.state != "done":
            refuse(409, "status_error_generic")
        before = job.edit, job.unkept
        apply_edit(job, text)
        _write_row(engine, job)
        if job.unkept:
            # The row keeps the result as it was: so does the job.
            job.edit, job.unkept = before
            engine.log("[rewrite] the correction of %s was not kept" % job.id)
            refuse_no_room()
    return 200, {"ok": True}


@route("GET", "/api/rewrite/plan")
def plan(engine, req):
    raw = req.query.get("units", "")
    # ASCII digits only ("²" passes str.isdigit but not int), and no more digits than a 64-bit
    # count has: the interpreter refuses to convert thousands of digits, and a float of a few
    # hundred overflows.
    if not (raw.isascii() and raw.isdigit()) or len(raw) > MAX_UNITS_DIGITS:
        refuse(400, "status_error_generic")
    lang = units.lang_or_default(req.query.get("lang", "ja"))
    table = units.table(lang)
    # The job cuts its text into as many parts as its count gives.
    parts = splitter.part_count(int(raw), lang)
    eta = int(math.ceil(parts * engine.part_sec()))
    return 200, {"parts": parts, "eta_sec": eta, "confirm": parts > CONFIRM_PARTS,
                 "limit": table["rewrite"]["max"]}


def _account_changed(engine, old, new):
    running = jobs(engine).running
    if running is not None and running.state == "running" and (new is None or old != new):
        running.state = "canceled"
        running.gen += 1
        _end(engine, running)


def _keep_written_parts(engine, why):
    """An engine that stops mid-job, or an account that signs out during one, keeps the parts
    already written as a partial history row, as a job stopped after some parts is kept. A redo
    leaves the row of its finished result."""
    with engine.lock:
        job = jobs(engine).running
        if job is None or job.state != "running" or job.redo_of is not None:
            return
        job.state = "canceled"
        job.gen += 1
        job.current = None  # a part still being written is not kept
        job.took = engine.clock.mono() - job.started
        _end(engine, job)
        written = len(job.parts) - len(job.todo)
        if written == 0:
            return
        _write_row(engine, job)
        engine.log("[rewrite] job %s stopped %s; %d of %d parts kept" % (
            job.id, why, written, len(job.parts)))


@on_start
def _install(engine):
    engine.on_account_change(_account_changed)
    engine.at_exit(lambda: _keep_written_parts(engine, "with the engine"))
    engine.before_sign_out(lambda: _keep_written_parts(engine, "by the sign-out"))


@status_part
def _status(engine, req, out):
    running = jobs(engine).running
    if running is not None and running.state == "running" and out.get("state") != "loading":
        out["state"] = "busy"
