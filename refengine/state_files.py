"""State files: private folders and files, atomic replacement, reads that keep what they can,
and the one-engine lock of a state folder.

Every state file holds the user's own texts, so folders are 0700 and files 0600 whatever the
umask. A file is replaced only by a complete, synced copy, so a crash leaves the old or the new
version, never half of one. A damaged file is set aside beside itself, and the reader keeps
every row it can still read."""

import errno
import fcntl
import json
import os
import re
import stat
import tempfile
from pathlib import Path

import json_checks

DIR_MODE = 0o700
FILE_MODE = 0o600
LOCK_FILE = "engine.lock"
DAMAGED_SUFFIX = ".damaged"
# Between two rows of a compact JSON list. Inside a JSON string a quote is always escaped, so
# this never occurs in a text: a reader can start again here after a damaged row.
_ROW_SEAM = ',{"'
# A link at a private file's name is removed and the open tried again, this many times at most.
_OPEN_TRIES = 3


def private_dir(path, tighten=False):
    """Create the folder and its missing parents as 0700; `tighten` also narrows an existing
    folder the engine owns."""
    path = Path(path)
    missing = []
    probe = path
    while not os.path.lexists(probe) and probe != probe.parent:
        missing.append(probe)
        probe = probe.parent
    for folder in reversed(missing):
        try:
            os.mkdir(folder, DIR_MODE)
        except FileExistsError:
            continue
        os.chmod(folder, DIR_MODE)  # the umask may have narrowed or (000) not touched it
    if tighten and not missing:
        os.chmod(path, DIR_MODE)
    return path


def open_private(path, flags):
    """An fd of a 0600 regular file (created when missing), opened with the given extra flags.

    The name is never followed: a link planted there (while an older build left the folder open
    to others) would have the engine write into, or cut, whatever file it names. Such a link is
    removed and a file of the engine's own made in its place. Anything else that is no regular
    file (a folder, a pipe that would hold the engine at start) is refused with an OSError."""
    for _ in range(_OPEN_TRIES):
        try:
            # Opening never waits, so a pipe at the name is found out below instead.
            fd = os.open(path, os.O_CREAT | os.O_CLOEXEC | os.O_NOFOLLOW | os.O_NONBLOCK | flags,
                         FILE_MODE)
        except OSError as error:
            if error.errno != errno.ELOOP:
                raise
            _unlink_link(path)
            continue
        try:
            if not stat.S_ISREG(os.fstat(fd).st_mode):
                raise OSError(errno.EINVAL, "not a regular file", str(path))
            os.set_blocking(fd, True)
        except BaseException:
            os.close(fd)
            raise
        try:
            os.fchmod(fd, FILE_MODE)
        except OSError:
            pass
        return fd
    raise OSError(errno.ELOOP, "a link keeps coming back", str(path))


def _unlink_link(path):
    """Removes the name when it is still a link; what took its place meanwhile is left alone."""
    try:
        if stat.S_ISLNK(os.lstat(path).st_mode):
            os.unlink(path)
    except FileNotFoundError:
        pass


def write_bytes(path, data):
    """Replace the file by `data` (bytes, or an iterable of bytes) atomically: temporary file,
    flush, fsync, rename."""
    Staged(path, data).commit()


def write_json(path, data):
    """A value that cannot be written (a ValueError) leaves the old file as it was: it is
    written beside it and only then swapped in."""
    write_bytes(path, encode_json(data))


_ENCODER = json.JSONEncoder(ensure_ascii=False, separators=(",", ":"))
# Characters encoded to bytes in one call.
_ENCODE_BATCH_CHARS = 64 * 1024


def encode_json(data):
    """The compact UTF-8 JSON of `data` as pieces of bytes. Piece by piece rather than in one
    call, since a call into the interpreter's C code holds it for the whole of a large session
    (a 30 MB one: 0.15 s to encode, 0.06 s to join and 0.17 s to convert, each in one go) while
    status reads wait; between pieces other requests' threads run."""
    batch = []
    size = 0
    for piece in _ENCODER.iterencode(data):
        batch.append(piece)
        size += len(piece)
        if size >= _ENCODE_BATCH_CHARS:
            yield "".join(batch).encode("utf-8")
            batch = []
            size = 0
    if batch:
        yield "".join(batch).encode("utf-8")


# The name a staged copy has until it replaces its file: "." + the file's name + "." + random
# letters + ".tmp".
STAGED_NAME = re.compile(r"^\..+\.tmp$")


def sweep_staged(folder):
    """Removes the staged copies under the state folder that an engine ended mid-save left behind
    (a session's may hold megabytes of imported mail). Only for the holder of the folder's lock:
    no other engine can be saving there. Answers how many were removed."""
    removed = 0
    # Links to folders are not walked into: only the state folder's own files go.
    for root, _folders, names in os.walk(folder):
        for name in names:
            if STAGED_NAME.match(name):
                try:
                    os.unlink(os.path.join(root, name))
                except OSError:
                    continue
                removed += 1
    return removed


class Staged:
    """A complete, synced copy waiting beside the file it will replace. Writing it may take long;
    `replace` (the rename) is quick, so a caller can decide under a lock whether it still holds,
    and sync the folder after."""

    def __init__(self, path, data):
        """`data`: bytes, or an iterable of bytes written one after the other."""
        self.path = Path(path)
        private_dir(self.path.parent)
        fd, self._temp = tempfile.mkstemp(dir=str(self.path.parent), prefix="." + self.path.name + ".",
                                          suffix=".tmp")
        try:
            with os.fdopen(fd, "wb") as out:
                os.fchmod(fd, FILE_MODE)
                for piece in ([data] if isinstance(data, (bytes, bytearray)) else data):
                    out.write(piece)
                out.flush()
                os.fsync(out.fileno())
        except BaseException:
            self.discard()
            raise

    def commit(self):
        self.replace()
        self.sync_folder()

    def replace(self):
        try:
            os.replace(self._temp, self.path)
        except BaseException:
            self.discard()
            raise
        self._temp = None

    def sync_folder(self):
        sync_dir(self.path.parent)

    def discard(self):
        if self._temp is None:
            return
        try:
            os.unlink(self._temp)
        except OSError:
            pass
        self._temp = None


def sync_dir(folder):
    try:
        fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    except OSError:
        return
    try:
        os.fsync(fd)
    except OSError:
        pass
    finally:
        os.close(fd)


def _read_text(path, log):
    """(text, clean): invalid UTF-8 becomes lone surrogates, which the checks then drop."""
    try:
        data = Path(path).read_bytes()
    except FileNotFoundError:
        return None, True
    except OSError as error:
        _say(log, "[state] %s unreadable: %s" % (Path(path).name, error.strerror or error))
        return None, True
    try:
        return data.decode("utf-8"), True
    except UnicodeDecodeError:
        return data.decode("utf-8", "surrogateescape"), False


def _set_aside(path):
    aside = Path(str(path) + DAMAGED_SUFFIX)
    try:
        os.replace(path, aside)
    except OSError:
        return None
    return aside.name


def _say(log, line):
    if log is not None:
        log(line)


def read_json(path, log=None, set_aside=True):
    """The object in the file, or None when it is missing or damaged (then set aside and
    logged, unless `set_aside` is false)."""
    text, _clean = _read_text(path, log)
    if text is None:
        return None
    try:
        data = json.loads(text)
        reason = json_checks.problem(data)
    except (ValueError, RecursionError):
        data, reason = None, "not JSON"
    if reason is None and not isinstance(data, dict):
        reason = "not an object"
    if reason is None:
        return data
    if not set_aside:
        return None
    aside = _set_aside(path)
    _say(log, "[state] %s dropped (%s); %s" % (
        Path(path).name, reason, "kept as " + aside if aside else "could not set it aside"))
    return None


def read_rows(path, log=None, keep=None):
    """The rows (objects) of a JSON list file, every readable one kept. A damaged file is set
    aside and the log says how many rows were kept and what was dropped."""
    text, clean = _read_text(path, log)
    if text is None:
        return []
    rows, dropped, lost, ended = _salvage(text, keep)
    if clean and not dropped and not lost and ended:
        return rows
    aside = _set_aside(path)
    _say(log, "[state] %s damaged: rows kept %d, rows dropped %d, unreadable characters %d%s; %s" % (
        Path(path).name, len(rows), dropped, lost, "" if ended else ", the end is missing",
        "the file as it was is kept as " + aside if aside else "could not set it aside"))
    return rows


def _fit(row, keep):
    return isinstance(row, dict) and json_checks.problem(row) is None and (keep is None or keep(row))


def _salvage(text, keep):
    """(rows, rows dropped, characters that could not be read as rows, whether the list ended).
    A file cut anywhere, even between two rows, has no end: only a whole document ends."""
    try:
        data = json.loads(text)
    except (ValueError, RecursionError):
        data = None
    if isinstance(data, list):
        rows = [row for row in data if _fit(row, keep)]
        return rows, len(data) - len(rows), 0, True
    decoder = json.JSONDecoder()
    rows, dropped, lost = [], 0, 0
    at = _skip_space(text, 0)
    if not text.startswith("[", at):
        return [], 0, len(text.strip()), False
    at += 1
    while True:
        at = _skip_space(text, at)
        if at >= len(text):
            return rows, dropped, lost, False
        if text[at] == "]":
            # What follows the end is not part of the list.
            return rows, dropped, lost + len(text[at + 1:].strip()), True
        try:
            row, end = decoder.raw_decode(text, at)
        except (ValueError, RecursionError):
            seam = text.find(_ROW_SEAM, at + 1)
            stop = len(text) if seam < 0 else seam
            lost += len(text[at:stop].strip())
            if seam < 0:
                return rows, dropped, lost, False
            at = seam + 1
            continue
        if _fit(row, keep):
            rows.append(row)
        else:
            dropped += 1
        at = _skip_space(text, end)
        if text.startswith(",", at):
            at += 1
        elif not text.startswith("]", at):
            seam = text.find(_ROW_SEAM, at)
            stop = len(text) if seam < 0 else seam
            lost += len(text[at:stop].strip())
            if seam < 0:
                return rows, dropped, lost, False
            at = seam + 1


def _skip_space(text, at):
    while at < len(text) and text[at] in " \t\r\n":
        at += 1
    return at


def lock_folder(folder):
    """(fd, None) holding the folder's engine lock, or (None, pid text of the holder)."""
    path = Path(folder) / LOCK_FILE
    fd = open_private(path, os.O_RDWR)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        try:
            holder = os.read(fd, 32).decode("ascii", "replace").strip()
        except OSError:
            holder = ""
        os.close(fd)
        return None, holder or "?"
    os.ftruncate(fd, 0)
    os.write(fd, b"%d\n" % os.getpid())
    return fd, None
