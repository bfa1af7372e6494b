"""One account's rewrite history on disk: a folder with a file per row and an index of their
order, so that the newest rows are read without reading the others.

"history/index.json" is {"next": n, "rows": [[key, number], ...]}, newest first; each row is
in "history/<number>.json". A row is written under a new number and only then named in the
index; files the index no longer names are removed after it is saved. A crash at any point
leaves an index that names complete rows only; a row file numbered at or after the index's
"next" is a save the crash cut short, and it is taken in at the next load.

A history of earlier versions, one "history.json" list, is moved into the folder when first
loaded (outside the engine's lock, by `move_old`): the folder is built beside under another name
and renamed into place whole, and only then is the old file removed. Whatever is at a row's or
the index's name and is no regular file of the engine's own is set aside at load."""

import os
import re
import shutil
import stat

from serving import http_guard
from . import state_files
from text import units

FOLDER = "history"
OLD_FILE = "history.json"
INDEX_FILE = "index.json"
MAX_ROWS = 200
_BUILDING = FOLDER + ".new"
_ROW_NAME = re.compile(r"^(\d{1,18})\.json$")
# Row numbers have at most the 18 digits a row's file name may have.
MAX_ROW_NUMBER = 10 ** 18 - 1
# The most one file is read for, under the engine's lock. A row holds a text and its rewrite,
# each at most an engine request's body; the index only keys and numbers of MAX_ROWS rows. A
# larger file was not written by the engine, and is set aside rather than read whole.
ROW_READ_LIMIT = 2 * http_guard.MAX_BODY + 1024 * 1024
INDEX_READ_LIMIT = 1024 * 1024
# A history of the older layout holds at most MAX_ROWS rows of a text and its rewrite, each at
# most the longest text a rewrite takes: 30,000 characters in Japanese, each at most 4 bytes of
# UTF-8 in the file, or 14,000 English words, taken at 12 bytes a word with its space (twice what
# English prose averages); beside them a row's other fields. A larger file was not written by
# the engine, and is set aside rather than read whole.
_CHAR_BYTES = 4
_WORD_BYTES = 12
_ROW_FIELDS_BYTES = 16 * 1024
LONGEST_TEXT_BYTES = max(units.table("ja")["rewrite"]["max"] * _CHAR_BYTES,
                         units.table("en")["rewrite"]["max"] * _WORD_BYTES)
OLD_READ_LIMIT = MAX_ROWS * (2 * LONGEST_TEXT_BYTES + _ROW_FIELDS_BYTES)


def readable_row(row):
    return isinstance(row, dict) and isinstance(row.get("key"), str) and isinstance(row.get("input"), str)


def _time(row):
    """A row's "at", or minus infinity when it has none."""
    at = row.get("at")
    if isinstance(at, (int, float)) and not isinstance(at, bool):
        return float(at)
    return float("-inf")


def _row_name(number):
    return "%d.json" % number


def write_rows(account_dir, rows):
    """Write `rows` (newest first) as the history folder of an account that has none yet, then
    remove a history of the older layout. Answers the index written."""
    account_dir = state_files.private_dir(account_dir)
    building = account_dir / _BUILDING
    if os.path.lexists(building):
        shutil.rmtree(building)
    state_files.private_dir(building)
    count = len(rows)
    index = {"next": count + 1, "rows": []}
    for place, row in enumerate(rows):
        number = count - place
        # Each file is synced; the folder once, before it is renamed into place.
        state_files.Staged(building / _row_name(number), state_files.encode_json(row)).replace()
        index["rows"].append([row["key"], number])
    state_files.Staged(building / INDEX_FILE, state_files.encode_json(index)).replace()
    state_files.sync_dir(building)
    os.rename(building, account_dir / FOLDER)
    state_files.sync_dir(account_dir)
    _remove(account_dir / OLD_FILE)
    state_files.sync_dir(account_dir)
    return index


def _remove(path):
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass


def move_old(account_dir, log):
    """Moves a history of the older layout into the folder, when there is one and no folder
    yet. It takes no lock (tens of megabytes are read and written at the cap): a caller makes
    sure no Store of the account is made meanwhile. When the move fails, answers (rows, what the
    file was) for a Store to take, which uses the rows only when the file is still the one read,
    and tries the move again; else None."""
    if os.path.lexists(account_dir / FOLDER) or not os.path.lexists(account_dir / OLD_FILE):
        return None
    rows = state_files.read_rows(account_dir / OLD_FILE, log, readable_row, OLD_READ_LIMIT)
    try:
        write_rows(account_dir, _unique(rows)[:MAX_ROWS])
    except (OSError, ValueError) as error:
        log("[history] could not move the history to its folder: %s" % error)
        # After the read: a damaged file was set aside by it, and its rows are still the ones read.
        return rows, _identity(account_dir / OLD_FILE)
    return None


def _identity(path):
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return None
    return info.st_dev, info.st_ino, info.st_size, info.st_mtime_ns


def _stranger(info):
    """What makes an entry no regular file of this user's, or None."""
    if stat.S_ISDIR(info.st_mode):
        return "a folder"
    if stat.S_ISLNK(info.st_mode):
        return "a link"
    if stat.S_ISFIFO(info.st_mode):
        return "a pipe"
    if not stat.S_ISREG(info.st_mode):
        return "not a regular file"
    if info.st_uid != os.geteuid():
        return "another user's file"
    return None


def _set_aside(folder, name, log, what):
    """Renames the entry beside itself, to its first free aside name; answers whether it
    went."""
    try:
        aside = state_files.free_aside_name(folder / name, state_files.DAMAGED_SUFFIX)
        os.rename(folder / name, aside)
    except OSError as error:
        log("[history] %s is %s and could not be set aside: %s" % (name, what, error.strerror or error))
        return False
    log("[history] %s is %s: set aside as %s" % (name, what, os.path.basename(aside)))
    return True


class Store:
    """The history of one account folder. Only the index is read at load; rows are read when
    asked for and the newest `kept_rows` of them stay in memory."""

    def __init__(self, account_dir, log, kept_rows, old=None):
        """`old`: what `move_old` answered for this folder, read outside the engine's lock."""
        self.account_dir = account_dir
        self.folder = account_dir / FOLDER
        self.log = log
        self.kept_rows = kept_rows
        self.entries = []  # [key, number], newest first
        self.next = 1
        self.rows = {}  # number -> row read or written
        # Rows of an older file that could not be moved yet: each save tries the move again.
        self.unmoved = False
        self._load(old)

    # -- loading

    def _load(self, old):
        if os.path.lexists(self.account_dir / _BUILDING):
            # A move or rewrite cut short: the old file, or the folder, is still whole.
            shutil.rmtree(self.account_dir / _BUILDING, ignore_errors=True)
        # Never a link or a folder of another user: the rows would go where it leads.
        if state_files.own_folder(self.folder):
            self._load_folder()
            _remove(self.account_dir / OLD_FILE)  # moved; a crash came before its removal
        else:
            if old is not None and old[1] != _identity(self.account_dir / OLD_FILE):
                old = None  # changed since it was read
            if old is not None or os.path.lexists(self.account_dir / OLD_FILE):
                self._move_old(old)

    def _move_old(self, old):
        if old is not None:
            rows = old[0]
        else:
            rows = state_files.read_rows(self.account_dir / OLD_FILE, self.log, readable_row, OLD_READ_LIMIT)
        # A file written by another build may hold more than the cap; the rest is never shown.
        rows = _unique(rows)[:MAX_ROWS]
        count = len(rows)
        self.entries = [[row["key"], count - place] for place, row in enumerate(rows)]
        self.next = count + 1
        self.rows = {count - place: row for place, row in enumerate(rows)}
        self.unmoved = True
        self._move()

    def _move(self):
        rows = [self.rows[number] for _key, number in self.entries]
        try:
            index = write_rows(self.account_dir, rows)
        except (OSError, ValueError) as error:
            self.log("[history] could not move the history to its folder: %s" % error)
            return
        self.entries, self.next, self.unmoved = index["rows"], index["next"], False
        self.rows = {number: row for (_key, number), row in zip(self.entries, rows)}

    def _load_folder(self):
        left = self._set_aside_strangers()
        names = {number for number in _names(self.folder) if _row_name(number) not in left}
        index = state_files.read_json(self.folder / INDEX_FILE, self.log, limit=INDEX_READ_LIMIT)
        changed = False
        if index is None:
            self.entries, self.next = self._rebuilt(names)
            changed = True
        else:
            self.entries, self.next = _entries_of(index, names)
            changed = self._take_cut_short(names)
        named = {number for _key, number in self.entries}
        for number in names:
            if number not in named:
                _remove(self.folder / _row_name(number))
        for name in os.listdir(self.folder):
            if state_files.STAGED_NAME.match(name) and name not in left:
                _remove(self.folder / name)
        if changed:
            self._save_index()

    def _set_aside_strangers(self):
        """Whatever is at the name of a row, of the index or of a staged copy and is no regular
        file of this user's (a folder, a link, a pipe, another user's file) is set aside, so
        that the rows beside it are listed and a row can be written at its name. Answers the
        names of those that could not be set aside: they are neither read nor removed."""
        left = set()
        for name in os.listdir(self.folder):
            if not (_ROW_NAME.match(name) or name == INDEX_FILE or state_files.STAGED_NAME.match(name)):
                continue
            try:
                what = _stranger(os.lstat(self.folder / name))
            except FileNotFoundError:
                continue
            if what is not None and not _set_aside(self.folder, name, self.log, what):
                left.add(name)
        return left

    def _rebuilt(self, names):
        """Entries from the row files themselves, newest written first, when the index is gone."""
        entries, seen = [], set()
        for number in sorted(names, reverse=True):
            row = self._read(number)
            if row is not None and row["key"] not in seen and len(entries) < MAX_ROWS:
                seen.add(row["key"])
                entries.append([row["key"], number])
        if names:
            self.log("[history] %s missing or damaged: %d rows taken from their files" % (
                INDEX_FILE, len(entries)))
        return entries, max(names, default=0) + 1

    def _take_cut_short(self, names):
        """Rows written after the index was last saved: their save was cut short."""
        taken = False
        for number in sorted(n for n in names if n >= self.next):
            row = self._read(number)
            self.next = number + 1
            if row is not None:
                self._place(row, number)
                self.rows[number] = row
                taken = True
        return taken

    def _read(self, number):
        row = state_files.read_json(self.folder / _row_name(number), self.log, limit=ROW_READ_LIMIT)
        if row is not None and not readable_row(row):
            self.log("[history] %s dropped: not a history row" % _row_name(number))
            return None
        return row

    # -- reading

    def page(self, count):
        """The newest `count` rows; a row whose file is gone or damaged is dropped (logged)."""
        out = []
        dropped = False
        place = 0
        while place < len(self.entries) and len(out) < count:
            key, number = self.entries[place]
            row = self.rows.get(number)
            if row is None:
                row = self._read(number)
                if row is None or row["key"] != key:
                    if row is None and not os.path.lexists(self.folder / _row_name(number)):
                        self.log("[history] %s missing" % _row_name(number))
                    del self.entries[place]
                    dropped = True
                    continue
                self.rows[number] = row
            out.append(row)
            place += 1
        if dropped:
            self._save_index()
        self._forget_old_rows()
        return out

    def row_of_job(self, job_id):
        """The row whose "id" is `job_id`, or None. Rows not in memory are read for it and not
        kept: a redo asks for a job of an earlier run, whose row is shown, so mostly in memory."""
        for key, number in self.entries:
            row = self.rows.get(number)
            if row is None:
                row = self._read(number)
            if row is not None and row["key"] == key and row.get("id") == job_id:
                return row
        return None

    # -- changes

    def put(self, row):
        """Insert the row, or replace the row with the same "key" (see `_place`). Answers
        whether its file was saved: a row whose index entry could not be saved is taken in at
        the next load."""
        number = self.next
        self.next += 1
        self.rows[number] = dict(row)
        before = [list(entry) for entry in self.entries]
        gone = self._place(row, number)
        if self.unmoved:
            self._move()
            self._forget_old_rows()
            return not self.unmoved
        try:
            state_files.write_json(self.folder / _row_name(number), row)
        except (OSError, ValueError) as error:
            self.log("[history] could not save: %s" % error)
            # Listed as kept, it would be gone after a restart: the rows on disk stay the list.
            self.entries = before
            self.rows.pop(number, None)
            return False
        if self._save_index():
            for old in gone:
                try:
                    _remove(self.folder / _row_name(old))
                except OSError as error:
                    # The row is kept; what stays at the old name is set aside at the next load.
                    self.log("[history] %s not removed: %s" % (_row_name(old), error.strerror or error))
        self._forget_old_rows()
        return True

    def clear(self):
        """Remove every row. Removing needs no room, so a full disk does not keep a row; a row
        that cannot be removed (a read-only folder) stays listed, and the OSError is raised."""
        if self.unmoved:
            _remove(self.account_dir / OLD_FILE)
            self.entries, self.rows, self.next, self.unmoved = [], {}, 1, False
            return
        left, failure = [], None
        for entry in self.entries:
            try:
                _remove(self.folder / _row_name(entry[1]))
            except OSError as error:
                left.append(entry)
                failure = error
        self.entries = left
        self.rows = {number: self.rows[number] for _key, number in left if number in self.rows}
        if not self._save_index() and not left:
            # No room for an empty index: without one, the history is rebuilt from the row
            # files, of which there are none.
            _remove(self.folder / INDEX_FILE)
        if failure is not None:
            raise failure

    def _place(self, row, number):
        """Name `number` for the row's key in the order, newest first, and answer the numbers no
        longer named. A row written again for its key keeps its place (a correction), unless a
        later run wrote it (a redo, a resume): then it is the newest and comes first."""
        key = row["key"]
        for place, entry in enumerate(self.entries):
            if entry[0] == key:
                old = entry[1]
                self.rows.pop(old, None)
                if place > 0 and self._later_than_first(row):
                    del self.entries[place]
                    self.entries.insert(0, [key, number])
                else:
                    entry[1] = number
                return [old]
        self.entries.insert(0, [key, number])
        gone = [old for _key, old in self.entries[MAX_ROWS:]]
        del self.entries[MAX_ROWS:]
        for old in gone:
            self.rows.pop(old, None)
        return gone

    def _later_than_first(self, row):
        """Whether the row's time is later than the first row's; a first row that gives no time
        is taken as older."""
        number = self.entries[0][1]
        first = self.rows.get(number)
        if first is None:
            first = self._read(number)
        return _time(row) > (_time(first) if first is not None else float("-inf"))

    def _save_index(self):
        try:
            state_files.write_json(self.folder / INDEX_FILE, {"next": self.next, "rows": self.entries})
        except (OSError, ValueError) as error:
            self.log("[history] could not save: %s" % error)
            return False
        return True

    def _forget_old_rows(self):
        if self.unmoved:
            return
        shown = {number for _key, number in self.entries[:self.kept_rows]}
        for number in [n for n in self.rows if n not in shown]:
            del self.rows[number]


def _names(folder):
    numbers = set()
    for name in os.listdir(folder):
        found = _ROW_NAME.match(name)
        if found:
            numbers.add(int(found.group(1)))
    return numbers


def _entries_of(index, names):
    """The index's entries that are well formed, each key and number once, and its "next"."""
    entries, keys, numbers = [], set(), set()
    rows = index.get("rows")
    for entry in rows if isinstance(rows, list) else []:
        if (isinstance(entry, list) and len(entry) == 2 and isinstance(entry[0], str)
                and type(entry[1]) is int and 0 <= entry[1] <= MAX_ROW_NUMBER and entry[0] not in keys
                and entry[1] not in numbers):
            keys.add(entry[0])
            numbers.add(entry[1])
            entries.append(entry)
    entries = entries[:MAX_ROWS]
    declared = index.get("next")
    floor = max(numbers, default=0) + 1
    sane = type(declared) is int and floor <= declared <= MAX_ROW_NUMBER
    next_number = declared if sane else floor
    return entries, next_number


def _unique(rows):
    """Each key once, at its newest place: replacing a row by key needs keys to be unique."""
    seen = set()
    out = []
    for row in rows:
        if row["key"] not in seen:
            seen.add(row["key"])
            out.append(row)
    return out
