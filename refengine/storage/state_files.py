"""State files: private folders and files, atomic replacement, reads that keep what they can,
and the one-engine lock of a state folder.

Every state file holds the user's own texts, so folders are 0700 and files 0600 whatever the
umask. A file is replaced only by a complete, synced copy, so a crash leaves the old or the new
version, never half of one. A damaged file is set aside beside itself, and the reader keeps
every row it can still read."""

import errno
import fcntl
import json
import math
import os
import re
import secrets
import stat
import threading
from pathlib import Path

from serving import json_checks
from readers import safe_open

DIR_MODE = 0o700
FILE_MODE = 0o600
LOCK_FILE = "engine.lock"
DAMAGED_SUFFIX = ".damaged"
# What is at a state file's or folder's name and is not the engine's own (another user's file or
# folder that an older build's open folder let in, the user's own link) is renamed so, with a
# number when that name is taken.
FOREIGN_SUFFIX = ".foreign"
# What an earlier start, or the history's load, set aside: left where it was put.
SET_ASIDE_NAME = re.compile(r"(%s|%s)(-\d+)?$" % (re.escape(FOREIGN_SUFFIX), re.escape(DAMAGED_SUFFIX)))
# Between two rows of a compact JSON list. Inside a JSON string a quote is always escaped, so
# this never occurs in a text: a reader can start again here after a damaged row.
_ROW_SEAM = ',{"'
# A link at a private file's name is removed and the open tried again, this many times at most.
_OPEN_TRIES = 3
# Names looked at one by one for an entry that is set aside, before the folder is listed.
_ASIDE_NAMES = 3
# Random names tried for a staged copy.
_TEMP_NAMES = 100


# A folder on the way to a state file is opened so: a link at any part of the path is never
# followed, whatever was checked before, and passing through needs only the search right (a
# hardened machine's /home may be 0711, a folder that cannot be listed).
FOLDER_FLAGS = os.O_PATH | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC
# A folder whose own fd is used for more than opening what lies in it (syncing, locking).
READABLE_FOLDER_FLAGS = os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC

# Folders checked once and held open, each as {path: (fd, its os.stat_result)}: the engine's
# state folder for its whole life and the signed-in account's folder. Whatever lies below one is
# opened in it, so a read costs no walk from "/" again. A held fd is only used, replaced or
# closed under the lock, so no open goes through an fd that another thread closed.
_held = {}
_held_lock = threading.Lock()


def hold(path):
    """Makes or checks the folder as `private_dir` does and keeps it open: later opens below it
    start there. Answers the path."""
    return private_dir(path, keep=True)


def release(path):
    """Closes a folder `hold` kept; nothing when it is not held."""
    with _held_lock:
        held = _held.pop(Path(os.path.abspath(path)), None)
    if held is not None:
        os.close(held[0])


def _nearest_held(path):
    """(the held folder at or above `path` or None, the parts of `path` below it, or all of
    them from "/"). Only under `_held_lock`."""
    place = path
    while place not in _held:
        if place.parent == place:
            return None, path.parts
        place = place.parent
    return place, path.parts[len(place.parts):]


def _walk(path, flags=FOLDER_FLAGS):
    """An fd of the folder at the absolute `path` of the caller's own, every part opened in the
    one before (from the nearest held folder, else from "/") without following a link, the
    last with `flags`."""
    with _held_lock:
        above, parts = _nearest_held(path)
        if above is not None:
            # The first step is taken under the lock, while the held fd is sure to be open.
            fd = os.open(parts[0] if parts else ".", flags if len(parts) <= 1 else FOLDER_FLAGS,
                         dir_fd=_held[above][0])
            parts = parts[1:]
    if above is None:
        fd = os.open(parts[0], flags if len(parts) == 1 else FOLDER_FLAGS)
        parts = parts[1:]
    try:
        for place, name in enumerate(parts, 1):
            inner = os.open(name, flags if place == len(parts) else FOLDER_FLAGS, dir_fd=fd)
            os.close(fd)
            fd = inner
    except BaseException:
        os.close(fd)
        raise
    return fd


def open_folder(path, flags=FOLDER_FLAGS):
    """An fd of the folder at the absolute `path`, every part of it opened in the one before
    without following a link (OSError ELOOP or ENOTDIR where a part is a link or no folder).
    The engine's state folder is resolved once at start, so a link on the way to a state file
    was put there since; its target is never written or read. The fd serves to reach what lies
    in the folder unless `flags` ask for more (READABLE_FOLDER_FLAGS: to sync or lock it)."""
    return _walk(Path(os.path.abspath(path)), flags)


def rebased(path, given_root, resolved_root):
    """`path` below `resolved_root` when it lies below `given_root` (the same folder, named
    before its links were resolved), else `path` with its folder resolved."""
    path = Path(os.path.abspath(path))
    try:
        return Path(resolved_root) / path.relative_to(os.path.abspath(given_root))
    except ValueError:
        return folder_resolved(path)


def folder_resolved(path):
    """`path` with the folders above it resolved and its last part as it is: a link there is
    judged by whoever opens it, never followed on the way."""
    path = Path(os.path.abspath(path))
    return Path(os.path.realpath(path.parent)) / path.name


def open_in_folder(path, flags, mode=FILE_MODE):
    """os.open of the file at `path` in its folder opened as `open_folder` does; in a held
    folder, opened there at once."""
    path = Path(os.path.abspath(path))
    with _held_lock:
        held = _held.get(path.parent)
        if held is not None:
            return os.open(path.name, flags, mode, dir_fd=held[0])
    folder = _walk(path.parent)
    try:
        return os.open(path.name, flags, mode, dir_fd=folder)
    finally:
        os.close(folder)


def private_dir(path, keep=False):
    """Create the folder and its missing parents as 0700, or narrow an existing one to 0700.

    Every part is opened in the one before without following a link. What an older build's
    open folder let others put at the name, or at a part of it inside a private folder of this
    user, is never used: a link there (the engine would write into, or clear, the folder it
    names) or anything else that is no folder of this user's is cleared away and a folder of the
    engine's own made in its place. Only the parts below the nearest
    held folder are looked at (that folder too when it lies in another held one). A held folder
    still at its name as it was checked is taken as it is; one that is not is made again and
    held anew. With `keep`, the folder is held from now on. What is cleared away is set aside or
    removed as `clear_away` says."""
    path = Path(os.path.abspath(path))
    with _held_lock:
        was_held = path in _held
    if was_held and _still_at_name(path):
        return path
    with _held_lock:
        above, _ = _nearest_held(path.parent)
        inner = above is not None and _nearest_held(above.parent)[0] is not None
    if inner and not _still_at_name(above):
        # A held folder inside another (an account's) that is no longer at its name is made again
        # first: what is written goes to the folder at the name, never to one gone from it.
        private_dir(above)
    first = len(above.parts) if above is not None else 1
    fd = _walk(above) if above is not None else os.open(path.parts[0], FOLDER_FLAGS)
    try:
        for place in range(first, len(path.parts)):
            inner = _enter(fd, path.parts[place], last=place == len(path.parts) - 1,
                           shown=Path(*path.parts[:place + 1]))
            os.close(fd)
            fd = inner
        info = os.fstat(fd) if keep or was_held else None
    except BaseException:
        os.close(fd)
        raise
    if not (keep or was_held):
        os.close(fd)
        return path
    with _held_lock:
        old = _held.get(path)
        _held[path] = (fd, info)
    if old is not None:
        os.close(old[0])
    return path


def _still_at_name(path):
    """Whether the held folder is still the folder of this user at `path`, 0700, reached
    without a link."""
    try:
        folder = _walk(path.parent)
    except OSError:
        return False
    try:
        named = os.lstat(path.name, dir_fd=folder)
    except OSError:
        return False
    finally:
        os.close(folder)
    with _held_lock:
        held = _held.get(path)
    return (held is not None and (named.st_dev, named.st_ino) == (held[1].st_dev, held[1].st_ino)
            and stat.S_ISDIR(named.st_mode) and named.st_uid == os.geteuid()
            and stat.S_IMODE(named.st_mode) == DIR_MODE)


def _narrow(fd):
    """Sets the folder `fd` (which may be opened only to pass through) to 0700."""
    try:
        os.fchmod(fd, DIR_MODE)
    except OSError as error:
        if error.errno != errno.EBADF:
            raise
        # An fd opened only to pass through takes no fchmod; its /proc name is the folder itself.
        os.chmod("/proc/self/fd/%d" % fd, DIR_MODE)


def _enter(fd, name, last, shown):
    """An fd of the folder `name` in the folder `fd`, made when missing. Inside a private folder
    of this user, and always at the last part, whatever else is at the name is cleared away
    first; the last part, and every part made, is narrowed to 0700."""
    outer = os.fstat(fd)
    ours = last or (outer.st_uid == os.geteuid() and stat.S_IMODE(outer.st_mode) == DIR_MODE)
    for _ in range(_OPEN_TRIES):
        try:
            info = os.lstat(name, dir_fd=fd)
        except FileNotFoundError:
            info = None
        if info is not None and ours and not (stat.S_ISDIR(info.st_mode) and info.st_uid == os.geteuid()):
            clear_away(name, info, fd)
            info = None
        made = info is None
        if made:
            try:
                os.mkdir(name, DIR_MODE, dir_fd=fd)
            except FileExistsError:
                continue  # made meanwhile: looked at again
        try:
            inner = os.open(name, FOLDER_FLAGS, dir_fd=fd)
        except OSError as error:
            if error.errno in (errno.ELOOP, errno.ENOTDIR, errno.ENOENT) and ours:
                continue  # swapped meanwhile
            raise
        try:
            inner_info = os.fstat(inner)
            if ours and inner_info.st_uid != os.geteuid():
                os.close(inner)
                continue
            if (made or last) and stat.S_IMODE(inner_info.st_mode) != DIR_MODE:
                _narrow(inner)  # the umask may have narrowed or (000) not touched it
        except BaseException:
            os.close(inner)
            raise
        return inner
    raise OSError(errno.ELOOP, "something that is no folder of this user keeps coming back", str(shown))


def own_folder(path):
    """Whether `path` is a folder of this user (narrowed to 0700 if it was wider). Anything else
    at the name is cleared away (`clear_away`), so that a folder can be made there."""
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return False
    if stat.S_ISDIR(info.st_mode) and info.st_uid == os.geteuid():
        if stat.S_IMODE(info.st_mode) != DIR_MODE:
            os.chmod(path, DIR_MODE)
        return True
    clear_away(path, info)
    return False


def clear_away(name, info, dir_fd=None):
    """Clears the name (in the folder `dir_fd` when given), whose entry `info` is not the
    engine's own, for one of its own; answers the name it was set aside as, or None when it was
    removed. Nothing that may hold someone's words is deleted: a folder, a regular file, and a
    link of this user's (their own way to what they keep elsewhere, which the engine never
    follows: its target is left as it is) are set aside. Another user's link, a pipe, a socket
    or a device holds nothing and is removed."""
    if (stat.S_ISDIR(info.st_mode) or stat.S_ISREG(info.st_mode)
            or (stat.S_ISLNK(info.st_mode) and info.st_uid == os.geteuid())):
        return _set_aside_foreign(name, dir_fd)
    os.unlink(name, dir_fd=dir_fd)
    return None


def _set_aside_foreign(path, dir_fd=None):
    """Renames the entry beside itself (in the folder `dir_fd` when given) to its first free
    aside name."""
    aside = free_aside_name(path, FOREIGN_SUFFIX, dir_fd)
    os.rename(path, aside, src_dir_fd=dir_fd, dst_dir_fd=dir_fd)
    return aside


def _aside(path, suffix, number):
    return "%s%s%s" % (path, suffix, "" if number == 1 else "-%d" % number)


def free_aside_name(path, suffix, dir_fd=None):
    """The first of `path` + `suffix`, + `suffix` + "-2", "-3"… at which nothing is (in the
    folder `dir_fd` when given, else beside `path`). Whatever is at the names before it stays
    there: what an earlier start set aside, and what another user put at such a name while an
    older build left the folder open to others (itself a stranger, never the engine's to move
    or use), so that however many names another user took, an entry can still be set aside
    and the engine can use its own name. Past a few names the folder is listed once: one of
    as many names as it holds, and one more, is free."""
    for number in range(1, _ASIDE_NAMES + 1):
        aside = _aside(path, suffix, number)
        try:
            os.lstat(aside, dir_fd=dir_fd)
        except FileNotFoundError:
            return aside
    folder, name = os.path.split(str(path))
    taken = set(_listed(folder or ".", dir_fd))
    number = _ASIDE_NAMES + 1
    while _aside(name, suffix, number) in taken:
        number += 1
    return _aside(path, suffix, number)


def _listed(folder, dir_fd):
    """The names in the folder `dir_fd` when given (which may be opened only to pass through,
    so it is opened again to be read), else in `folder`."""
    if dir_fd is None:
        return os.listdir(folder)
    fd = os.open(".", READABLE_FOLDER_FLAGS, dir_fd=dir_fd)
    try:
        return os.listdir(fd)
    finally:
        os.close(fd)


def open_private(path, flags, log=None):
    """An fd of a 0600 regular file (created when missing), opened with the given extra flags.

    The name is never followed and the open never waits: a link planted there (while an older
    build left the folder open to others) would have the engine write into, or cut, whatever
    file it names, and a pipe would hold the engine at start. Such an entry is removed and a
    file of the engine's own made in its place (a link of this user's is set aside, as
    `clear_away` does). A folder at the name is set aside, as everything it holds may be
    someone's, and said so through `log` when given."""
    for _ in range(_OPEN_TRIES):
        try:
            fd = open_in_folder(path, os.O_CREAT | os.O_CLOEXEC | os.O_NOFOLLOW | os.O_NONBLOCK | flags)
        except OSError as error:
            # ELOOP: a link; ENXIO: a pipe with no reader, or a socket; EISDIR: a folder.
            if error.errno not in (errno.ELOOP, errno.ENXIO, errno.EISDIR):
                raise
            _unlink_planted(path, log)
            continue
        try:
            if not stat.S_ISREG(os.fstat(fd).st_mode):
                os.close(fd)
                fd = None
                _unlink_planted(path, log)
                continue
            os.set_blocking(fd, True)
        except BaseException:
            if fd is not None:
                os.close(fd)
            raise
        try:
            os.fchmod(fd, FILE_MODE)
        except OSError:
            pass
        return fd
    raise OSError(errno.ELOOP, "something that is no file keeps coming back", str(path))


def _unlink_planted(path, log=None):
    """Clears the name away when it is still no regular file; what took its place meanwhile is
    left alone. A folder set aside is said through `log` when given."""
    try:
        info = os.lstat(path)
        if not stat.S_ISREG(info.st_mode):
            aside = clear_away(path, info)
            if aside is not None and stat.S_ISDIR(info.st_mode):
                _say(log, "[state] a folder stood at %s; set aside as %s" % (
                    os.path.basename(path), os.path.basename(aside)))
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

# Entries named in one log line about what others put in the state folder.
SWEEP_NAMES_LOGGED = 20


class Swept:
    def __init__(self):
        self.staged = 0
        self.planted = []  # paths (relative to the swept folder) removed or set aside
        self.exposed = {}  # {name: the name it was set aside as} of files written in place


def sweep(folder, in_place=()):
    """Tidies the state folder at start; only for the holder of the folder's lock, since no other
    engine can be saving there.

    Staged copies that an engine ended mid-save left behind go (a session's may hold megabytes
    of imported mail). Whatever else is no file or folder of this user's (an older build's open
    folder let others put it there, or the user linked a name elsewhere) is cleared away as
    `clear_away` says: other users' files and folders, and this user's links, are set aside,
    never deleted, and stay aside at later starts. Every folder left is narrowed to 0700 and
    every file to 0600. A file that is written in place (the names `in_place`, in the folder
    itself: the logs) and that others could read or that has another name too is set aside,
    narrowed when it is this user's, for a new one to begin:
    whoever opened it or linked it while it was open would read every later line, whatever its
    mode is now. (Every other file is replaced whole at each write, so what others hold of it
    never sees a later one.)"""
    swept = Swept()
    _sweep_into(Path(folder), Path(folder), swept, in_place)
    return swept


def _sweep_into(top, folder, swept, in_place=()):
    try:
        entries = list(os.scandir(folder))
    except OSError:
        return
    for entry in entries:
        path = Path(entry.path)
        try:
            info = entry.stat(follow_symlinks=False)
            ours = info.st_uid == os.geteuid()
            own_kind = stat.S_ISDIR(info.st_mode) or stat.S_ISREG(info.st_mode)
            if ours and stat.S_ISDIR(info.st_mode):
                if stat.S_IMODE(info.st_mode) != DIR_MODE:
                    os.chmod(path, DIR_MODE)
                _sweep_into(top, path, swept)
            elif not (ours and own_kind) and entry.name in in_place and stat.S_ISREG(info.st_mode):
                # Its owner reads every later line: a new one begins, as below.
                swept.exposed[entry.name] = Path(_set_aside_foreign(path)).name
            elif not (ours and own_kind):
                if SET_ASIDE_NAME.search(entry.name) and (own_kind or stat.S_ISLNK(info.st_mode) and ours):
                    continue  # set aside at an earlier start, or by the history's load
                clear_away(path, info)
                swept.planted.append(str(path.relative_to(top)))
            elif entry.name in in_place and (info.st_mode & 0o077 or info.st_nlink > 1):
                aside = _set_aside_foreign(path)
                os.chmod(aside, FILE_MODE)
                swept.exposed[entry.name] = Path(aside).name
            elif STAGED_NAME.match(entry.name):
                os.unlink(path)
                swept.staged += 1
            elif stat.S_IMODE(info.st_mode) != FILE_MODE:
                os.chmod(path, FILE_MODE)
        except OSError:
            continue


class Staged:
    """A complete, synced copy waiting beside the file it will replace. Writing it may take long;
    `replace` (the rename) is quick, so a caller can decide under a lock whether it still holds,
    and sync the folder after."""

    def __init__(self, path, data):
        """`data`: bytes, or an iterable of bytes written one after the other."""
        self.path = Path(path)
        private_dir(self.path.parent)
        # The folder is held open from here to the rename, so the copy goes where it was checked.
        self._folder = open_folder(self.path.parent)
        self._temp = None
        try:
            fd = self._create_temp()
            with os.fdopen(fd, "wb") as out:
                for piece in ([data] if isinstance(data, (bytes, bytearray)) else data):
                    out.write(piece)
                out.flush()
                os.fsync(out.fileno())
        except BaseException:
            self.discard()
            raise

    def _create_temp(self):
        for _ in range(_TEMP_NAMES):
            name = "." + self.path.name + "." + secrets.token_hex(6) + ".tmp"
            try:
                fd = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC,
                             FILE_MODE, dir_fd=self._folder)
            except FileExistsError:
                continue
            self._temp = name
            os.fchmod(fd, FILE_MODE)
            return fd
        raise OSError(errno.EEXIST, "no free name for a staged copy", str(self.path))

    def commit(self):
        self.replace()
        self.sync_folder()

    def replace(self):
        try:
            os.replace(self._temp, self.path.name, src_dir_fd=self._folder, dst_dir_fd=self._folder)
        except BaseException:
            self.discard()
            raise
        self._temp = None
        self._close()

    def sync_folder(self):
        sync_dir(self.path.parent)

    def discard(self):
        if self._temp is not None:
            try:
                os.unlink(self._temp, dir_fd=self._folder)
            except OSError:
                pass
            self._temp = None
        self._close()

    def _close(self):
        if self._folder is not None:
            os.close(self._folder)
            self._folder = None


def sync_dir(folder):
    try:
        fd = open_folder(folder, READABLE_FOLDER_FLAGS)
    except OSError:
        return
    try:
        os.fsync(fd)
    except OSError:
        pass
    finally:
        os.close(fd)


def _read_text(path, log, limit):
    """(text, clean, whole): invalid UTF-8 becomes lone surrogates, which the checks then drop.
    Only a regular file is read, its name never followed and its open never waiting; a file of
    more than `limit` bytes is not read (text None, whole False)."""
    name = Path(path).name
    try:
        fd = open_in_folder(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC)
    except FileNotFoundError:
        return None, True, True
    except OSError as error:
        _say(log, "[state] %s unreadable: %s" % (
            name, "a link" if error.errno == errno.ELOOP else error.strerror or error))
        return None, True, True
    try:
        info = os.fstat(fd)
        if not stat.S_ISREG(info.st_mode):
            _say(log, "[state] %s unreadable: not a regular file" % name)
            return None, True, True
        if limit is not None and info.st_size > limit:
            _say(log, "[state] %s not read: %d bytes, more than the %d such a file holds" % (
                name, info.st_size, limit))
            return None, True, False
        data = b"".join(safe_open.capped_chunks(lambda size: os.read(fd, size),
                                                math.inf if limit is None else limit))
    except safe_open.ReadError:
        _say(log, "[state] %s not read: more than the %d bytes such a file holds" % (name, limit))
        return None, True, False
    except OSError as error:
        _say(log, "[state] %s unreadable: %s" % (name, error.strerror or error))
        return None, True, True
    finally:
        os.close(fd)
    try:
        return data.decode("utf-8"), True, True
    except UnicodeDecodeError:
        return data.decode("utf-8", "surrogateescape"), False, True


def _set_aside(path):
    """Renames a damaged file to its first free aside name: an earlier damaged copy, or what
    another user put at such a name, is neither replaced nor in the way. Answers the name, or
    None when it could not be renamed."""
    try:
        aside = free_aside_name(path, DAMAGED_SUFFIX)
        os.rename(path, aside)
    except OSError:
        return None
    return Path(aside).name


def _say(log, line):
    if log is not None:
        log(line)


def read_json(path, log=None, set_aside=True, limit=None):
    """The object in the file, or None when it is missing or damaged (then set aside and
    logged, unless `set_aside` is false). A file of more than `limit` bytes counts as damaged:
    it is never read whole."""
    text, _clean, whole = _read_text(path, log, limit)
    if text is None:
        if not whole and set_aside:
            set_aside_damaged(path, log, "too large")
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
    if set_aside:
        set_aside_damaged(path, log, reason)
    return None


def set_aside_damaged(path, log, reason):
    """Set a damaged file aside, at its first free aside name, and log why and where."""
    aside = _set_aside(path)
    _say(log, "[state] %s dropped (%s); %s" % (
        Path(path).name, reason, "kept as " + aside if aside else "could not set it aside"))


def read_rows(path, log=None, keep=None, limit=None):
    """The rows (objects) of a JSON list file, every readable one kept. A damaged file is set
    aside and the log says how many rows were kept and what was dropped; a file of more than
    `limit` bytes is set aside unread."""
    text, clean, whole = _read_text(path, log, limit)
    if text is None:
        if not whole:
            set_aside_damaged(path, log, "too large")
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


def lock_folder(folder, log=None):
    """(the held locks, None), or (None, pid text of the holder).

    The lock that counts is on a file that only engines of this version make, and only in the
    state folder narrowed to this user, so no other user can have opened it: an older build's
    open folder let them open the folder itself and "engine.lock", and a lock of theirs there
    would keep every engine out. That file must still be at its name once locked, or a second
    engine could lock a new file there. The folder and "engine.lock", which engines of earlier
    versions lock, are locked too: a lock a process of this user holds there (an older engine)
    keeps this one out, one that only other users' processes hold is logged and not counted."""
    folder_fd = os.open(folder, READABLE_FOLDER_FLAGS)
    held = [folder_fd]
    try:
        for _ in range(_OPEN_TRIES):
            private = _private_lock(folder_fd, log)
            if not _try_lock(private):
                holder = _holder_named(private)
                _close_all(held + [private])
                return None, holder
            if _at_name(private, PRIVATE_LOCK_FILE, folder_fd):
                break
            os.close(private)
        else:
            raise OSError(errno.ENOENT, "the lock file keeps going from its name", PRIVATE_LOCK_FILE)
        held.append(private)
        older = open_private(Path(folder) / LOCK_FILE, os.O_RDWR, log)
        held.append(older)
        for fd, what in ((folder_fd, "the state folder"), (older, LOCK_FILE)):
            if _try_lock(fd):
                continue
            holders = lock_holders(fd)
            if not holders and _try_lock(fd):
                continue  # let go meanwhile
            ours = [pid for pid, uid in holders if uid == os.geteuid()]
            if ours or not holders:
                # Not shown to be only other users': an older engine of this user.
                named = _holder_named(older)
                _close_all(held)
                return None, str(ours[0]) if ours and named == "?" else named
            _say(log, "[state] the lock on %s is held by another user's process (pid %s); not counted" % (
                what, ", ".join(str(pid) for pid, _ in holders)))
    except BaseException:
        _close_all(held)
        raise
    for fd in held[1:]:
        os.ftruncate(fd, 0)
        os.write(fd, b"%d\n" % os.getpid())
    return tuple(held), None


# The lock file only engines of this version make, never at a name an older build used.
PRIVATE_LOCK_FILE = "engine-private.lock"


def _private_lock(folder_fd, log=None):
    """An fd of the private lock file in the folder `folder_fd`, locked or not. Anything at its
    name that is not a file of this user with one name and no rights for others (so that no one
    else can have opened it) is cleared away and a new file made: a file of this user's removed
    (a lock file holds a pid, nothing more), anything else as `clear_away` says (a folder set
    aside is said through `log`)."""
    for _ in range(_OPEN_TRIES):
        try:
            info = os.lstat(PRIVATE_LOCK_FILE, dir_fd=folder_fd)
        except FileNotFoundError:
            info = None
        if info is not None and not _private_file(info):
            if stat.S_ISREG(info.st_mode) and info.st_uid == os.geteuid():
                os.unlink(PRIVATE_LOCK_FILE, dir_fd=folder_fd)
            else:
                aside = clear_away(PRIVATE_LOCK_FILE, info, folder_fd)
                if aside is not None and stat.S_ISDIR(info.st_mode):
                    _say(log, "[state] a folder stood at %s; set aside as %s" % (PRIVATE_LOCK_FILE, aside))
        try:
            fd = os.open(PRIVATE_LOCK_FILE, os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC,
                         FILE_MODE, dir_fd=folder_fd)
        except OSError as error:
            if error.errno in (errno.ELOOP, errno.ENXIO, errno.EISDIR):
                continue  # swapped meanwhile
            raise
        if _private_file(os.fstat(fd)):
            os.set_blocking(fd, True)
            return fd
        os.close(fd)
    raise OSError(errno.ELOOP, "something that is no private file keeps coming back", PRIVATE_LOCK_FILE)


def _private_file(info):
    return (stat.S_ISREG(info.st_mode) and info.st_uid == os.geteuid() and info.st_nlink == 1
            and not info.st_mode & 0o077)


def _at_name(fd, name, folder_fd):
    """Whether the file `fd` is the one at `name` in the folder `folder_fd`."""
    try:
        named = os.lstat(name, dir_fd=folder_fd)
    except FileNotFoundError:
        return False
    info = os.fstat(fd)
    return (named.st_dev, named.st_ino) == (info.st_dev, info.st_ino)


def _try_lock(fd):
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return True
    except BlockingIOError:
        return False


def _holder_named(fd):
    """The pid a lock file names, "?" when it names none."""
    try:
        return os.pread(fd, 32, 0).decode("ascii", "replace").strip() or "?"
    except OSError:
        return "?"


def _close_all(fds):
    for fd in fds:
        os.close(fd)


def lock_holders(fd):
    """[(pid, uid of the process or None when it is gone)] of the processes that hold an flock
    on the file or folder `fd`, as /proc/locks names them."""
    info = os.fstat(fd)
    place = "%02x:%02x:%d" % (os.major(info.st_dev), os.minor(info.st_dev), info.st_ino)
    holders = []
    try:
        with open("/proc/locks", encoding="ascii", errors="replace") as table:
            for line in table:
                fields = line.split()
                # "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; a waiting lock's line has "->".
                if len(fields) >= 6 and fields[1] == "FLOCK" and fields[5] == place and fields[4].isdigit():
                    holders.append(int(fields[4]))
    except OSError:
        return []
    found = []
    for pid in holders:
        try:
            found.append((pid, os.stat("/proc/%d" % pid).st_uid))
        except OSError:
            found.append((pid, None))
    return found
