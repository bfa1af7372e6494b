"""The history's folder on disk: only the rows shown are read, a history of the older single
file is moved into it without losing a row at any crash, and a save cut short by a crash is
taken in at the next load."""

import json
import os
import shutil
import stat
import tempfile
import unittest
from pathlib import Path
from unittest import mock

from tests import engine_harness  # noqa: F401 - puts the engine on the path

from storage import history_store  # noqa: E402
from storage import state_files  # noqa: E402
from text import units  # noqa: E402

PAGE = 10


def row(n, text=None):
    return {"key": "r%d" % n, "at": 1700000000.0 + n, "input": text or "input %d" % n,
            "output": "output %d" % n, "lang": "en", "form": "draft", "id": "j%d" % n}


def inputs(rows):
    return [item["input"] for item in rows]


class StoreTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.account = Path(folder.name) / "account"
        self.account.mkdir()
        self.folder = self.account / history_store.FOLDER
        self.old = self.account / history_store.OLD_FILE
        self.lines = []

    def store(self):
        return history_store.Store(self.account, self.lines.append, PAGE)

    def everything(self):
        """Every row a freshly loaded store holds, newest first."""
        return inputs(self.store().page(history_store.MAX_ROWS + 10))

    def files(self):
        return sorted(os.listdir(self.folder))

    def write_old(self, rows):
        self.old.write_text(json.dumps(rows), encoding="utf-8")


class ReadingTest(StoreTest):
    def test_a_page_reads_the_index_and_its_own_rows_only(self):
        history_store.write_rows(self.account, [row(n) for n in range(history_store.MAX_ROWS, 0, -1)])
        read = []
        real = state_files.read_json

        def counted(path, *args, **kwargs):
            read.append(Path(path).name)
            return real(path, *args, **kwargs)

        with mock.patch.object(state_files, "read_json", counted):
            page = self.store().page(PAGE)
        self.assertEqual(inputs(page), ["input %d" % n for n in range(200, 190, -1)])
        self.assertEqual(sorted(read), sorted(["index.json"] + ["%d.json" % n for n in range(200, 190, -1)]))

    def test_a_row_file_gone_or_damaged_is_passed_over_and_the_loss_logged(self):
        history_store.write_rows(self.account, [row(n) for n in range(5, 0, -1)])
        os.unlink(self.folder / "4.json")
        (self.folder / "2.json").write_text('{"key": "r2", "input": ', encoding="utf-8")
        self.assertEqual(inputs(self.store().page(3)), ["input 5", "input 3", "input 1"])
        self.assertIn("[history] 4.json missing", self.lines)
        self.assertTrue(any("2.json dropped (not JSON)" in line for line in self.lines), self.lines)
        # The index no longer names them: the next load says nothing more.
        self.lines.clear()
        self.assertEqual(self.everything(), ["input 5", "input 3", "input 1"])
        self.assertEqual(self.lines, [])

    def test_a_file_larger_than_the_engine_writes_is_set_aside_unread(self):
        history_store.write_rows(self.account, [row(n) for n in range(3, 0, -1)])
        # A hand-edited row far beyond what one rewrite holds; the cap is made small here so the
        # file need not be.
        big = row(2, "x" * 5000)
        (self.folder / "2.json").write_text(json.dumps(big), encoding="utf-8")
        read = []
        real = os.read

        def counted(fd, size):
            data = real(fd, size)
            read.append(len(data))
            return data
        with mock.patch.object(history_store, "ROW_READ_LIMIT", 4096), mock.patch.object(os, "read", counted):
            self.assertEqual(inputs(self.store().page(3)), ["input 3", "input 1"])
        self.assertTrue(any("2.json not read: " in line for line in self.lines), self.lines)
        self.assertTrue((self.folder / ("2.json" + state_files.DAMAGED_SUFFIX)).exists())
        self.assertLess(sum(read), 3 * 4096, "the large row was read")
        (self.folder / "index.json").write_text(json.dumps({"next": 4, "rows": [["r3", 3]],
                                                           "pad": "x" * 5000}), encoding="utf-8")
        with mock.patch.object(history_store, "INDEX_READ_LIMIT", 4096):
            self.store()
        self.assertTrue(any("index.json not read: " in line for line in self.lines), self.lines)
        # A history of the older layout is not read whole under the engine's lock either.
        shutil.rmtree(self.folder)
        self.old.write_text(json.dumps([row(1), row(2, "x" * 5000)]), encoding="utf-8")
        with mock.patch.object(history_store, "OLD_READ_LIMIT", 4096):
            self.assertEqual(inputs(self.store().page(3)), [])
        self.assertTrue(any("history.json dropped (too large); kept as history.json.damaged" in line
                            for line in self.lines), self.lines)

    def test_a_next_row_number_out_of_range_is_not_taken(self):
        history_store.write_rows(self.account, [row(n) for n in range(2, 0, -1)])
        for declared in (10 ** 300, 10 ** 18, -5):
            with self.subTest(declared=declared):
                index = json.loads((self.folder / "index.json").read_text(encoding="utf-8"))
                index["next"] = declared
                (self.folder / "index.json").write_text(json.dumps(index), encoding="utf-8")
                self.store().put(row(len(index["rows"]) + 1))
                self.assertEqual(self.everything()[0], "input %d" % (len(index["rows"]) + 1))
                self.assertTrue(all(len(name) <= len("%d.json" % history_store.MAX_ROW_NUMBER)
                                    for name in self.files()), self.files())

    def test_a_lost_index_is_rebuilt_from_the_row_files(self):
        history_store.write_rows(self.account, [row(n) for n in range(3, 0, -1)])
        for damage in ("missing", "damaged"):
            with self.subTest(damage):
                if damage == "missing":
                    os.unlink(self.folder / "index.json")
                else:
                    (self.folder / "index.json").write_text("{", encoding="utf-8")
                self.assertEqual(self.everything(), ["input 3", "input 2", "input 1"])
                self.assertTrue(any("3 rows taken from their files" in line for line in self.lines))
                self.assertTrue((self.folder / "index.json").exists())


class StrangeEntriesTest(StoreTest):
    """What is at a row's or the index's name and is no regular file of the engine's own (an
    older build's open folder let others put it there, or a hand did) is set aside with a log
    line; the rows beside it are listed and the next row is written."""

    PLANTED = row(99, "planted")
    KINDS = [("a folder", "a folder"), ("a pipe", "a pipe"), ("a link", "a link"),
             ("another user's file", "another user's file")]
    # The next row's name, a listed row's, the index's: the rows then listed.
    PLACES = [("6.json", [5, 4, 3, 2, 1]), ("3.json", [5, 4, 2, 1]), ("index.json", [5, 4, 3, 2, 1])]

    def plant(self, kind, path):
        if kind == "a folder":
            path.mkdir()
            (path / "inside").write_text("kept", encoding="utf-8")
        elif kind == "a pipe":
            os.mkfifo(path)
        elif kind == "a link":
            target = self.account.parent / "elsewhere.json"
            target.write_text(json.dumps(self.PLANTED), encoding="utf-8")
            path.symlink_to(target)
        else:
            path.write_text(json.dumps(self.PLANTED), encoding="utf-8")
            if os.geteuid() == 0:
                os.chown(path, 65534, 65534)

    def foreign(self, kind, path):
        """Without root no file of another user can be made: a stand-in reports the planted
        file's owner as another user's."""
        if kind != "another user's file" or os.geteuid() == 0:
            return mock.patch.object(os, "geteuid", os.geteuid)
        real = os.lstat

        def lstat(name, *args, **kwargs):
            info = real(name, *args, **kwargs)
            if isinstance(name, (str, os.PathLike)) and Path(name) == path:
                fields = list(info[:10])
                fields[4] = os.geteuid() + 1
                return os.stat_result(fields)
            return info
        return mock.patch.object(os, "lstat", lstat)

    # Aside names already taken (by what earlier loads set aside, or by folders a hand put
    # there), each name as it is then looked for: the entry goes to the first free one.
    TAKEN = [([], ".damaged"), ([".damaged", ".damaged-2", ".damaged-3"], ".damaged-4"),
             ([".damaged", ".damaged-3"], ".damaged-2")]

    def test_it_is_set_aside_and_the_other_rows_listed(self):
        for kind, what in self.KINDS:
            for (name, listed), (taken, free) in [(place, names) for place in self.PLACES for names in self.TAKEN]:
                with self.subTest(kind=kind, at=name, aside_names_taken=len(taken)):
                    shutil.rmtree(self.folder, ignore_errors=True)
                    self.lines.clear()
                    history_store.write_rows(self.account, [row(n) for n in range(5, 0, -1)])
                    if os.path.lexists(self.folder / name):
                        os.unlink(self.folder / name)
                    self.plant(kind, self.folder / name)
                    for suffix in taken:
                        (self.folder / (name + suffix)).mkdir()
                        (self.folder / (name + suffix) / "inside").write_text(suffix, encoding="utf-8")
                    with self.foreign(kind, self.folder / name):
                        store = self.store()
                    self.assertEqual(inputs(store.page(PAGE)), ["input %d" % n for n in listed])
                    self.assertIn("[history] %s is %s: set aside as %s%s" % (name, what, name, free), self.lines)
                    aside = self.folder / (name + free)
                    self.assertTrue(os.path.lexists(aside))
                    self.assertTrue(store.put(row(6)))
                    self.assertEqual(self.everything(), ["input 6"] + ["input %d" % n for n in listed])
                    if kind == "a folder":
                        self.assertEqual((aside / "inside").read_text(encoding="utf-8"), "kept")
                    for suffix in taken:
                        self.assertEqual((self.folder / (name + suffix) / "inside").read_text(encoding="utf-8"),
                                         suffix)

    def test_one_that_cannot_be_set_aside_is_passed_over(self):
        history_store.write_rows(self.account, [row(n) for n in range(3, 0, -1)])
        os.unlink(self.folder / "2.json")
        (self.folder / "2.json").mkdir()
        with mock.patch.object(os, "rename", side_effect=PermissionError(13, "Permission denied")):
            store = self.store()
        self.assertEqual(inputs(store.page(PAGE)), ["input 3", "input 1"])
        self.assertIn("[history] 2.json is a folder and could not be set aside: Permission denied", self.lines)
        self.assertTrue((self.folder / "2.json").is_dir())


class ChangesTest(StoreTest):
    def test_rows_are_put_replaced_in_place_and_cut_to_the_cap(self):
        store = self.store()
        for n in range(1, history_store.MAX_ROWS + 6):
            store.put(row(n))
        store.put(row(150, "input 150 again"))
        newest = ["input %d" % n for n in range(history_store.MAX_ROWS + 5, 5, -1)]
        newest[newest.index("input 150")] = "input 150 again"
        self.assertEqual(inputs(store.page(history_store.MAX_ROWS)), newest)
        self.assertEqual(self.everything(), newest)
        # A file per row kept and the index; nothing of the rows that went.
        self.assertEqual(len(self.files()), history_store.MAX_ROWS + 1)
        for name in self.files():
            self.assertEqual(stat.S_IMODE(os.stat(self.folder / name).st_mode), 0o600, name)

    def test_a_row_written_again_by_a_later_run_comes_first_and_a_correction_keeps_its_place(self):
        later = dict(row(2, "input 2 redone"), at=1700000009.0)
        for name, again, expected in [
            ("a correction, at its own time", row(2, "input 2 corrected"), ["input 3", "input 2 corrected", "input 1"]),
            ("a redo, at a later time", later, ["input 2 redone", "input 3", "input 1"]),
            ("the oldest redone", dict(row(1, "input 1 redone"), at=1700000009.0), ["input 1 redone", "input 3", "input 2"]),
            ("the newest redone", dict(row(3, "input 3 redone"), at=1700000009.0), ["input 3 redone", "input 2", "input 1"]),
        ]:
            with self.subTest(name):
                shutil.rmtree(self.folder, ignore_errors=True)
                store = self.store()
                for n in range(1, 4):
                    store.put(row(n))
                store.put(again)
                self.assertEqual(inputs(store.page(PAGE)), expected)
                self.assertEqual(self.everything(), expected)
                self.assertEqual(len(self.files()), 4)
        # A store just loaded holds no row: the first row's time is read from its file.
        shutil.rmtree(self.folder)
        for n in range(1, 4):
            self.store().put(row(n))
        self.store().put(later)
        self.assertEqual(self.everything(), ["input 2 redone", "input 3", "input 1"])

    def test_a_clear_removes_every_row_file(self):
        store = self.store()
        for n in range(1, 4):
            store.put(row(n))
        store.clear()
        self.assertEqual(store.page(PAGE), [])
        self.assertEqual(self.files(), ["index.json"])
        self.assertEqual(self.everything(), [])


class CrashTest(StoreTest):
    """What a crash leaves at each step of a save, and what the next load makes of it."""

    def test_a_row_written_before_its_index_is_taken_in(self):
        store = self.store()
        for n in range(1, 4):
            store.put(row(n))
        index = (self.folder / "index.json").read_bytes()
        for name, new, expected in [
            ("a new row", row(4), ["input 4", "input 3", "input 2", "input 1"]),
            ("a row replaced", row(2, "input 2 redone"), ["input 3", "input 2 redone", "input 1"]),
            ("a row redone later", dict(row(2, "input 2 redone"), at=1700000009.0), ["input 2 redone", "input 3", "input 1"]),
        ]:
            with self.subTest(name):
                # The row file of the save is written; the crash comes before the index.
                (self.folder / "index.json").write_bytes(index)
                for extra in set(self.files()) - {"index.json", "1.json", "2.json", "3.json"}:
                    os.unlink(self.folder / extra)
                state_files.write_json(self.folder / "9.json", new)
                self.assertEqual(self.everything(), expected)
                self.assertEqual(len(self.files()), len(expected) + 1)

    def test_files_the_index_no_longer_names_and_temporary_files_are_removed(self):
        store = self.store()
        for n in range(1, 4):
            store.put(row(n))
        store.put(row(2, "input 2 redone"))
        # The crash came after the index was saved, before the replaced row and a staged copy
        # were removed.
        state_files.write_json(self.folder / "2.json", row(2))
        (self.folder / ".5.json.abc.tmp").write_text("{", encoding="utf-8")
        self.assertEqual(self.everything(), ["input 3", "input 2 redone", "input 1"])
        self.assertEqual(self.files(), ["1.json", "3.json", "4.json", "index.json"])


class OlderFileTest(StoreTest):
    """A history kept by earlier versions in one "history.json" list."""

    def test_it_is_moved_into_the_folder_whole(self):
        rows = [row(n) for n in range(history_store.MAX_ROWS + 20, 0, -1)]
        self.write_old(rows)
        newest = inputs(rows[:history_store.MAX_ROWS])
        self.assertEqual(inputs(self.store().page(PAGE)), newest[:PAGE])
        self.assertFalse(self.old.exists())
        self.assertEqual(self.everything(), newest)
        self.assertEqual(json.loads((self.folder / "1.json").read_text(encoding="utf-8")), rows[199])

    def test_a_crash_during_the_move_loses_nothing(self):
        rows = [row(n) for n in range(5, 0, -1)]
        for name in ("folder half built", "folder in place, old file not yet removed"):
            with self.subTest(name):
                shutil.rmtree(self.folder, ignore_errors=True)
                self.write_old(rows)
                history_store.write_rows(self.account, rows[:2])
                self.write_old(rows)
                if name == "folder half built":
                    os.rename(self.folder, self.account / "history.new")
                    expected = inputs(rows)
                else:
                    expected = inputs(rows[:2])  # the folder was whole: it is the history
                self.assertEqual(self.everything(), expected)
                self.assertFalse(self.old.exists())
                self.assertFalse((self.account / "history.new").exists())

    def test_a_move_that_fails_keeps_the_old_file_and_is_tried_again_at_the_next_save(self):
        self.write_old([row(2), row(1)])
        with mock.patch.object(history_store, "write_rows", side_effect=OSError("disk full")):
            store = self.store()
            self.assertEqual(inputs(store.page(PAGE)), ["input 2", "input 1"])
            store.put(row(3))
            self.assertEqual(inputs(store.page(PAGE)), ["input 3", "input 2", "input 1"])
        self.assertIn("[history] could not move the history to its folder: disk full", self.lines)
        self.assertEqual(inputs(json.loads(self.old.read_text(encoding="utf-8"))), ["input 2", "input 1"])
        store.put(row(4))
        self.assertFalse(self.old.exists())
        self.assertEqual(self.everything(), ["input 4", "input 3", "input 2", "input 1"])

    def test_a_file_as_large_as_an_earlier_version_could_write_is_moved_whole(self):
        # The longest texts a rewrite takes, in and out, in every row an earlier version kept.
        cases = [("Japanese", "見" * units.table("ja")["rewrite"]["max"]),
                 ("English", "word " * units.table("en")["rewrite"]["max"])]
        for name, text in cases:
            with self.subTest(name):
                shutil.rmtree(self.folder, ignore_errors=True)
                rows = [dict(row(n, text), output=text) for n in range(history_store.MAX_ROWS, 0, -1)]
                # As earlier versions wrote it: UTF-8 text, unescaped.
                self.old.write_bytes(json.dumps(rows, ensure_ascii=False).encode("utf-8"))
                del rows
                self.assertEqual(len(self.store().page(history_store.MAX_ROWS)), history_store.MAX_ROWS)
                self.assertFalse(self.old.exists())
                self.assertEqual(len(self.everything()), history_store.MAX_ROWS)

    def test_a_clear_removes_the_old_file_too(self):
        self.write_old([row(1)])
        with mock.patch.object(history_store, "write_rows", side_effect=OSError("disk full")):
            store = self.store()
        store.clear()
        self.assertFalse(self.old.exists())
        self.assertEqual(self.everything(), [])


if __name__ == "__main__":
    unittest.main()
