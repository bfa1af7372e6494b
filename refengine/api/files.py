"""Rewriting whole documents (.txt, .md, .docx) and writing the results beside them.

An output is written whole under a staged name and only then given its own name, which never
replaces anything nor follows a link: an existing file is never overwritten, the source is never
touched, and a write cut short leaves no broken output. A suffix that could leave the source's
folder is refused."""

import ctypes
import errno
import math
import os
import re
import secrets
import stat
import threading

from readers import doc_readers
from readers import file_docs
from storage import onb_sessions
from readers import out_names
from . import profiles
from . import rewrite
from readers import safe_open
from text import splitter
from storage import state_files
from storage import suffix_store
from text import units
from serving.routes import on_start, refuse, route, status_part

WRITABLE = (".txt", ".md", ".docx")
# What the status offers: only the kinds a job can read and write back.
EXTS = [".docx", ".txt", ".md"]
MAX_FILES = 50
# A document longer than this many units is not taken in one job.
MAX_DOC_UNITS = {"ja": 200000, "en": 100000}
# After a plan was let go, new plans answer "busy" this long (the old reading winds down).
DEFAULT_PLAN_BUSY_SEC = 1.0
# How long an engine that quits waits for a running job to save what it has written.
EXIT_WAIT_SEC = 10.0


class FilesState:
    def __init__(self):
        self.job = None
        self.thread = None
        self.cancel = threading.Event()
        self.plans = set()
        self.cancelled_plans = set()
        self.busy_until = 0.0


def _state(engine):
    return engine.sub("files", FilesState)


def plan_busy_sec(engine):
    return engine.settings.number("plan_busy_sec", DEFAULT_PLAN_BUSY_SEC)


# -- reading and rewriting one document


def read_document(path):
    """(document, error key): the document opened for rewriting, or the reason it cannot be
    taken. Never raises: a damaged document is unreadable."""
    doc, error, _mode = read_source(path)
    return doc, error


def read_source(path):
    """`read_document` with the permission bits of the file that was read (None with an error)."""
    ext = doc_readers.ext_of(path)
    if ext not in WRITABLE:
        return None, "files_error_unsupported", None
    if not os.path.isabs(path):
        return None, "files_error_unreadable", None
    cap = doc_readers.MAX_DOCX_BYTES if ext == ".docx" else doc_readers.MAX_TEXT_BYTES
    try:
        data, info = safe_open.read_with_status(path, cap)
        return file_docs.KINDS[ext](data), None, stat.S_IMODE(info.st_mode)
    except safe_open.ReadError as error:
        return None, "files_error_too_big" if error.code == "too_large" else "files_error_unreadable", None
    except Exception:
        return None, "files_error_unreadable", None


def check_document(doc, lang):
    """The reason a read document is not rewritten in `lang`, or None."""
    text = "\n".join(doc.paragraphs)
    if not text.strip():
        # Nothing to rewrite: no output is written for it.
        return "files_error_unreadable"
    if units.count(text, lang) > MAX_DOC_UNITS[lang]:
        return "files_error_too_big"
    if (onb_sessions.japanese_share(text) >= onb_sessions.JA_SHARE) != (lang == "ja"):
        return "files_error_not_writing_lang"
    return None


def restyle(paragraphs, lang, sid):
    """The paragraphs as a draft of their text is rewritten in the style `sid`: a draft's first
    rewrite puts the style's lead in front of its text and keeps the text, so the first
    paragraph with writing gets the lead and the others stay as they are."""
    out = list(paragraphs)
    first = next((index for index, para in enumerate(out) if para.strip()), None)
    if first is not None:
        out[first] = rewrite.lead(lang, 0, sid) + out[first]
    return out


def presses_of(text, lang):
    """The parts a rewrite of the text runs in (the split's count, from its amount alone); none
    for a text without writing."""
    if not text.strip():
        return 0
    return splitter.part_count(units.count(text, lang), lang)


def folder_writable(path):
    """Whether a result can be written beside the document: its folder takes new files."""
    folder = os.path.dirname(path)
    return os.access(folder, os.W_OK | os.X_OK, effective_ids=os.access in os.supports_effective_ids)


def plan_row(path, lang):
    name = os.path.basename(path)
    ext = os.path.splitext(name)[1]
    row = {"path": path, "name": name, "ext": ext}
    doc, error = read_document(path)
    error = error or check_document(doc, lang)
    if not error and not folder_writable(path):
        # Rewriting it would only end in a result that cannot be saved.
        error = "files_error_save_failed"
    if error:
        row["error"] = error
        return row
    paragraphs = doc.paragraphs
    text = "\n".join(paragraphs)
    amount = units.count(text, lang)
    row["chars"] = amount
    row["presses"] = presses_of(text, lang)
    row["write_paragraphs"] = sum(1 for para in paragraphs if para.strip())
    return row


def check_suffix(value, default):
    if value is None:
        return default
    if not isinstance(value, str) or not value or "/" in value or "\\" in value \
            or "\x00" in value or ".." in value:
        refuse(400, "status_error_generic")
    return value


def output_mode(source_mode):
    """The output's permission: its owner reads and writes it, and others get no more than they
    have on the source that was read (never execution). The source's bits come from the file
    that was read: the name may meanwhile be another file, readable by others."""
    return 0o600 | (source_mode & 0o066)


# A staged output: "." + the output's name + "." + the writing engine's pid + "-" + random hex
# + STAGED_END. It is written, synced, and only then linked in under the output's name, so a
# write cut short (a kill, a crash, a full disk) leaves no broken file under that name.
STAGED_END = ".vavad-staged"
# Characters of the source's name the staged name keeps, so that it stays within a name's length.
STAGED_STEM_CHARS = 64
STAGED_NAME = re.compile(r"^\..+\.(\d+)-[0-9a-f]{16}" + re.escape(STAGED_END) + "$")


def write_beside(path, suffix, data, source_mode):
    """Write the output beside the source: staged under a private name, synced, then put in
    place under the first free output name without replacing anything and without following a
    link. Answers the output's path. The output is readable by no one who cannot read the
    source. What an earlier write cut short left in the folder is swept first."""
    folder = os.path.dirname(path)
    sweep_staged(folder)
    staged = os.path.join(folder, ".%s%s.%d-%s%s" % (
        os.path.basename(os.path.splitext(path)[0])[:STAGED_STEM_CHARS], suffix, os.getpid(), secrets.token_hex(8), STAGED_END))
    flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | getattr(os, "O_CLOEXEC", 0)
    fd = os.open(staged, flags, output_mode(source_mode))
    try:
        with os.fdopen(fd, "wb") as out:
            out.write(data)
            out.flush()
            os.fsync(out.fileno())
        for candidate in out_names.candidates(path, suffix):
            if _place(staged, candidate):
                state_files.sync_dir(folder)
                return candidate
        raise FileExistsError(path)
    finally:
        try:
            os.unlink(staged)
        except OSError:
            pass


def _place(staged, target):
    """Gives the staged file the name `target` unless something is there (a link too); answers
    whether it did. A hard link never replaces its target; where the file system has none, a
    rename told not to replace does the same."""
    try:
        os.link(staged, target, follow_symlinks=False)
        return True
    except FileExistsError:
        return False
    except OSError as error:
        if error.errno not in (errno.EPERM, errno.EOPNOTSUPP, errno.EMLINK):
            raise
    try:
        rename_noreplace(staged, target)
    except FileExistsError:
        return False
    return True


_RENAME_NOREPLACE = 1
_AT_FDCWD = -100


def rename_noreplace(source, target):
    """renameat2 with RENAME_NOREPLACE: FileExistsError when `target` exists."""
    libc = ctypes.CDLL(None, use_errno=True)
    renameat2 = getattr(libc, "renameat2", None)
    if renameat2 is None:
        raise OSError(errno.ENOSYS, "no renameat2", target)
    if renameat2(_AT_FDCWD, os.fsencode(source), _AT_FDCWD, os.fsencode(target), _RENAME_NOREPLACE) != 0:
        code = ctypes.get_errno()
        raise OSError(code, os.strerror(code), target)


def sweep_staged(folder):
    """Removes the staged outputs that writes cut short left in the folder: this engine's own,
    and those of engines no longer running. Only regular files of this user are removed."""
    try:
        entries = list(os.scandir(folder))
    except OSError:
        return
    for entry in entries:
        found = STAGED_NAME.match(entry.name)
        if not found:
            continue
        pid = int(found.group(1))
        if pid != os.getpid() and _running(pid):
            continue  # another engine is writing it now
        try:
            info = entry.stat(follow_symlinks=False)
            if stat.S_ISREG(info.st_mode) and info.st_uid == os.geteuid():
                os.unlink(entry.path)
        except OSError:
            continue


def _running(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except (PermissionError, OverflowError):
        return True
    return True


# -- the job


def _set_row(engine, index, **changes):
    with engine.lock:
        job = _state(engine).job
        if job is not None:
            job["files"][index].update(changes)


def _write_row(engine, st, index, row, lang, sid, suffix, suffix_partial):
    """Rewrite one document in the style `sid`; answers False when the job was stopped during it."""
    doc, error, source_mode = read_source(row["path"])
    error = error or check_document(doc, lang)
    if error:
        _set_row(engine, index, state="failed", error=error)
        return True
    paragraphs = doc.paragraphs
    pieces = max(presses_of("\n".join(paragraphs), lang), 1)
    _set_row(engine, index, state="running", piece=0, pieces=pieces)
    styled = restyle(paragraphs, lang, sid)
    out = list(paragraphs)
    done = 0
    piece = 0
    per_paragraph = engine.part_sec() * pieces / max(len(paragraphs), 1)
    for p_index, para in enumerate(paragraphs):
        stopped = st.cancel.wait(per_paragraph) if para.strip() else st.cancel.is_set()
        if stopped or engine.quit_requested.is_set():
            st.cancel.set()
            break
        out[p_index] = styled[p_index]
        done = p_index + 1
        # The row changes (under the engine's lock) only when its piece does, at most `pieces`
        # times, however many paragraphs the document has.
        reached = min(pieces, math.ceil(done / len(paragraphs) * pieces))
        if reached != piece:
            piece = reached
            _set_row(engine, index, piece=piece)
    finished = done == len(paragraphs)
    if not finished and done == 0:
        _set_row(engine, index, state="stopped")
        return False
    rendered = doc.render(out, None if finished else done)
    try:
        target = write_beside(row["path"], suffix if finished else suffix_partial, rendered.data,
                              source_mode)
    except OSError:
        _set_row(engine, index, state="failed", error="files_error_save_failed")
        return finished
    changes = {"state": "saved" if finished else "partial", "out_path": target,
               "unchanged": finished and out == paragraphs and rendered.lossless}
    if rendered.encoding:
        changes["out_encoding"] = rendered.encoding
    if rendered.kept:
        changes["kept_paragraphs"] = rendered.kept
    _set_row(engine, index, **changes)
    engine.log("[files] %s -> %s" % (row["name"], os.path.basename(target)))
    return finished


def _run(engine, job, sid, suffix, suffix_partial):
    st = _state(engine)
    try:
        for index, row in enumerate(job["files"]):
            if st.cancel.is_set():
                break
            try:
                if not _write_row(engine, st, index, row, job["lang"], sid, suffix, suffix_partial):
                    break
            except Exception as error:
                # One document's fault fails that document, never the job.
                engine.log("[files] %s failed: %s" % (row["name"], type(error).__name__))
                _set_row(engine, index, state="failed", error="files_error_failed")
    finally:
        _finish(engine, st, job)


def _finish(engine, st, job):
    with engine.lock:
        if st.job is not job:
            return
        for row in job["files"]:
            if row["state"] in ("waiting", "running"):
                row["state"] = "stopped"
        if st.cancel.is_set():
            job["state"] = "stopped"
        elif all(row["state"] == "failed" for row in job["files"]):
            job["state"] = "error"
            job["error"] = "files_error_failed"
        else:
            job["state"] = "done"
    engine.log("[files] job %s" % job["state"])


def _check_paths(req):
    paths = req.body.get("paths")
    if not isinstance(paths, list) or not all(isinstance(path, str) and path for path in paths):
        refuse(400, "status_error_generic")
    if len(paths) > MAX_FILES:
        refuse(400, "files_error_too_many")
    lang = req.text("lang", "ja")
    return paths, units.lang_or_default(lang)


@route("POST", "/api/files/plan")
def plan(engine, req):
    paths, lang = _check_paths(req)
    plan_id = req.body.get("plan_id") if isinstance(req.body.get("plan_id"), str) else None
    st = _state(engine)
    with engine.lock:
        if engine.clock.mono() < st.busy_until or (st.job and st.job["state"] == "running"):
            refuse(409, "busy")
        if plan_id is not None:
            st.plans.add(plan_id)
    try:
        rows = []
        for path in paths:
            with engine.lock:
                if plan_id is not None and plan_id in st.cancelled_plans:
                    refuse(409, "files_plan_cancelled")
            rows.append(plan_row(path, lang))
    finally:
        with engine.lock:
            st.plans.discard(plan_id)
            st.cancelled_plans.discard(plan_id)
    going = [row for row in rows if "error" not in row]
    return 200, {"files": rows, "total_chars": sum(row["chars"] for row in going),
                 "total_presses": sum(row["presses"] for row in going)}


@route("POST", "/api/files/plan/cancel")
def plan_cancel(engine, req):
    plan_id = req.text("plan_id")
    st = _state(engine)
    with engine.lock:
        if plan_id in st.plans:
            st.cancelled_plans.add(plan_id)
        st.busy_until = engine.clock.mono() + plan_busy_sec(engine)
    return 200, {"ok": True}


@route("POST", "/api/files/start")
def start(engine, req):
    paths, lang = _check_paths(req)
    if not paths:
        refuse(400, "status_error_generic")
    suffix = check_suffix(req.body.get("suffix"), out_names.DEFAULT_SUFFIX)
    suffix_partial = check_suffix(req.body.get("suffix_partial"), out_names.DEFAULT_SUFFIX_PARTIAL)
    # Known before any output is written, so that an upload never takes one for the user's.
    suffix_store.remember(engine, suffix, suffix_partial)
    # Documents are written in the style a draft would be rewritten in now.
    current = profiles.current(engine)
    st = _state(engine)
    with engine.lock:
        if st.job is not None and st.job["state"] == "running":
            refuse(409, "busy")
        job = {"state": "running", "lang": lang, "total_files": len(paths),
               "files": [{"path": path, "name": os.path.basename(path), "state": "waiting"}
                         for path in paths]}
        st.job = job
        st.cancel = threading.Event()
        st.thread = threading.Thread(target=_run, args=(engine, job, current["sid"] if current else None,
                                                        suffix, suffix_partial), daemon=True)
        st.thread.start()
    engine.log("[files] job started (%d files)" % len(paths))
    return 200, {"ok": True}


def _public(job):
    out = {key: value for key, value in job.items() if key != "lang"}
    out["files"] = [dict(row) for row in job["files"]]
    # Counted at every read, so that they move while the job runs.
    out["done_files"] = sum(1 for row in job["files"] if row["state"] not in ("waiting", "running"))
    out["partial"] = sum(1 for row in job["files"] if row["state"] == "partial")
    return out


@route("GET", "/api/files/job")
def job_answer(engine, req):
    with engine.lock:
        job = _state(engine).job
        if job is None:
            return 200, {"state": "idle", "files": []}
        return 200, _public(job)


@route("POST", "/api/files/cancel")
def cancel(engine, req):
    st = _state(engine)
    with engine.lock:
        if st.job is None or st.job["state"] != "running":
            refuse(409, "status_error_generic")
        st.cancel.set()
    return 200, {"ok": True}


@route("POST", "/api/files/clear")
def clear(engine, req):
    st = _state(engine)
    with engine.lock:
        if st.job is not None and st.job["state"] == "running":
            refuse(409, "busy")
        st.job = None
    return 200, {"ok": True}


@status_part
def files_status(engine, req, out):
    job = _state(engine).job
    out["files"] = {"enabled": True, "exts": list(EXTS), "max_files": MAX_FILES}
    out["files_job"] = job is not None and job["state"] == "running"


@on_start
def _save_before_exit(engine):
    engine.at_exit(lambda: _wind_down(engine))


def _wind_down(engine):
    """A quitting engine stops its job and lets it save what it has, instead of dying mid-write."""
    st = _state(engine)
    with engine.lock:
        thread = st.thread
        st.cancel.set()
    if thread is not None:
        thread.join(EXIT_WAIT_SEC)
