"""The engine's state on disk: private modes whatever the umask, damaged files read as far as
they can be, one engine per state folder, and a rewrite's written parts kept when the engine
stops mid-job or its account signs out."""

import json
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path
from unittest import mock

from tests.engine_harness import (Child, InProcess, call, ended_with, needs_root, root_only, root_rows,
                                  skip_unless_runnable_by, wait_until)

from api import account  # noqa: E402 - the harness puts the engine on the path
from storage import engine_state  # noqa: E402
from api import history  # noqa: E402
from storage import history_store  # noqa: E402
from api import keypoints  # noqa: E402
from storage import log_bounds  # noqa: E402
from storage import state_files  # noqa: E402
from storage import style_store  # noqa: E402
from api import training  # noqa: E402
from storage.engine_state import Engine  # noqa: E402

MOCK_ID = account.account_for(account.MOCK_EMAIL)["id"]
NOBODY = 65534
SENTENCE = ("This paragraph is here to give the engine something to chew on, and it is padded "
            "out so that the chunker has to cut the draft into several pieces. ")
LONG = "\n\n".join("Paragraph %d. %s" % (i, SENTENCE * 4) for i in range(10))


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def row(n):
    return {"key": "r%d" % n, "at": 1700000000.0 + n, "input": "input %d" % n,
            "output": "output %d" % n, "lang": "en", "form": "draft", "id": "j%d" % n,
            "warns": [], "regen": 0, "edited": False, "partial": False,
            "redo": {"root": "r%d" % n, "left": 3, "edited": False,
                     "parts": [{"i": 1, "left": 2, "head": "h", "edited": False}]}}


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


class PrivateModesTest(unittest.TestCase):
    def test_folders_0700_and_files_0600_whatever_the_umask(self):
        for umask in (0o000, 0o022, 0o077):
            with self.subTest(umask=oct(umask)):
                child = Child(umask=umask).started()
                self.addCleanup(child.close)
                self.assertEqual(call(child.port, "POST", "/api/history/clear", {})[0], 200)
                owner = call(child.port, "GET", "/api/kp/values")[1]["owner"]
                status, _ = call(child.port, "POST", "/api/kp/values",
                                 {"owner": owner, "values": {"work_mail": {"to": "Ms Sato"}}})
                self.assertEqual(status, 200)
                state = child.state_dir
                folders = [state, child.port_file.parent, state / "accounts",
                           state / "accounts" / MOCK_ID, state / "accounts" / MOCK_ID / "history"]
                files = [child.port_file, state / "app.log", state / "engine.lock",
                         state / "accounts" / MOCK_ID / "history" / "index.json",
                         state / "accounts" / MOCK_ID / "kp_values.json"]
                for folder in folders:
                    self.assertEqual(mode(folder), 0o700, folder)
                for path in files:
                    self.assertEqual(mode(path), 0o600, path)

    def test_an_existing_open_state_folder_is_narrowed(self):
        with tempfile.TemporaryDirectory() as folder:
            state = Path(folder) / "state"
            state.mkdir()
            os.chmod(state, 0o755)
            child = Child(state_dir=state).started()
            # Ended before its folder goes: a running engine may still be making entries in it.
            try:
                self.assertEqual(mode(state), 0o700)
            finally:
                child.close()


class DamagedHistoryTest(unittest.TestCase):
    """A history file damaged by a crash or a bad hand: every readable row stays."""

    def history_after(self, content):
        engine = InProcess()
        self.addCleanup(engine.close)
        folder = engine.state_dir / "accounts" / MOCK_ID
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "history.json").write_bytes(content)
        status, body = engine.get("/api/history")
        self.assertEqual(status, 200)
        log_file = engine.state_dir / "app.log"
        log = log_file.read_text(encoding="utf-8") if log_file.exists() else ""
        return [item["input"] for item in body["items"]], log, folder

    def test_readable_rows_are_kept_and_the_loss_is_logged(self):
        r = [compact(row(n)) for n in range(1, 5)]
        cases = [
            ("cut off in the last row", "[" + ",".join(r[:3]) + "," + r[3][:40],
             ["input 1", "input 2", "input 3"], "rows kept 3, rows dropped 0"),
            ("garbage in a middle row", "[" + r[0] + ',{"key":"r9","input":"x\x00\x01' + ","
             + r[2] + "," + r[3] + "]", ["input 1", "input 3", "input 4"], "rows kept 3, rows dropped 0"),
            ("lone surrogate in a row", "[" + r[0] + "," + r[1].replace("input 2", "input \\udc00")
             + "," + r[2] + "]", ["input 1", "input 3"], "rows kept 2, rows dropped 1,"),
            ("not a list", '{"rows": 1}', [], "rows kept 0"),
            ("cut between two rows", "[" + r[0] + "," + r[1] + ",", ["input 1", "input 2"],
             "rows kept 2, rows dropped 0, unreadable characters 0, the end is missing;"),
            ("cut after the last row", "[" + r[0] + "," + r[1] + "\n", ["input 1", "input 2"],
             "rows kept 2, rows dropped 0, unreadable characters 0, the end is missing;"),
            ("cut to nothing", "", [], "rows kept 0, rows dropped 0, unreadable characters 0, "
             "the end is missing;"),
            ("text after the end", "[" + r[0] + "]" + r[1], ["input 1"],
             "rows kept 1, rows dropped 0, unreadable characters %d;" % len(r[1])),
        ]
        for name, text, kept, said in cases:
            with self.subTest(name):
                inputs, log, folder = self.history_after(text.encode("utf-8"))
                self.assertEqual(inputs, kept)
                self.assertIn("history.json damaged: " + said, log)
                self.assertTrue((folder / "history.json.damaged").exists())

    def test_a_damaged_file_goes_to_the_first_free_aside_name(self):
        # An earlier damaged copy and a folder (another user's, as only root can make it) at the
        # first aside names: both stay as they are.
        engine = InProcess()
        self.addCleanup(engine.close)
        folder = engine.state_dir / "accounts" / MOCK_ID
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "history.json").write_bytes(b"[" + compact(row(1)).encode("utf-8") + b",")
        (folder / "history.json.damaged").write_bytes(b"[earlier")
        (folder / "history.json.damaged-2").mkdir()
        if os.geteuid() == 0:
            os.chown(folder / "history.json.damaged-2", NOBODY, NOBODY)
        self.assertEqual([item["input"] for item in engine.get("/api/history")[1]["items"]], ["input 1"])
        self.assertIn("the file as it was is kept as history.json.damaged-3",
                      (engine.state_dir / "app.log").read_text(encoding="utf-8"))
        self.assertEqual((folder / "history.json.damaged-3").read_bytes(), b"[" + compact(row(1)).encode("utf-8") + b",")
        self.assertEqual((folder / "history.json.damaged").read_bytes(), b"[earlier")
        self.assertEqual(os.listdir(folder / "history.json.damaged-2"), [])

    def test_each_damaged_copy_of_a_state_file_keeps_a_name_of_its_own(self):
        # Past the names looked at one by one, the folder is listed: a fifth and a sixth copy
        # still overwrite none before them.
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "styles.json"
            said = []
            for n in range(1, 7):
                path.write_text('{"styles": [damaged %d' % n, encoding="utf-8")
                self.assertIsNone(state_files.read_json(path, said.append))
            copies = {name: (Path(folder) / name).read_text(encoding="utf-8") for name in os.listdir(folder)}
            self.assertEqual(copies, {"styles.json.damaged" + ("" if n == 1 else "-%d" % n): '{"styles": [damaged %d' % n
                                      for n in range(1, 7)})
            self.assertEqual(said[-1], "[state] styles.json dropped (not JSON); kept as styles.json.damaged-6")

    def test_bytes_that_are_not_utf8_drop_only_their_row(self):
        r = [compact(row(n)).encode("utf-8") for n in range(1, 4)]
        content = b"[" + r[0] + b"," + r[1].replace(b"input 2", b"input \xff\xfe") + b"," + r[2] + b"]"
        inputs, log, _ = self.history_after(content)
        self.assertEqual(inputs, ["input 1", "input 3"])
        self.assertIn("history.json damaged: rows kept 2, rows dropped 1,", log)

    def test_a_sound_file_is_read_whole_and_left_alone(self):
        inputs, log, folder = self.history_after(compact([row(1), row(2)]).encode("utf-8"))
        self.assertEqual(inputs, ["input 1", "input 2"])
        self.assertNotIn("damaged", log)
        self.assertFalse((folder / "history.json.damaged").exists())

    def test_a_file_over_the_cap_is_cut_to_it_and_a_read_answers_the_newest_page(self):
        engine = InProcess()
        self.addCleanup(engine.close)
        folder = engine.state_dir / "accounts" / MOCK_ID
        folder.mkdir(parents=True, exist_ok=True)
        rows = [row(n) for n in range(1, history.MAX_ROWS + 51)]
        (folder / "history.json").write_bytes(compact(rows).encode("utf-8"))
        items = engine.get("/api/history")[1]["items"]
        self.assertEqual([item["input"] for item in items],
                         ["input %d" % n for n in range(1, history.PAGE_ROWS + 1)])
        self.assertEqual(items[0]["redo"], row(1)["redo"])
        # What the engine keeps is the cap: a file per row and the index.
        self.assertEqual(len(list((folder / "history").iterdir())), history.MAX_ROWS + 1)
        self.assertFalse((folder / "history.json").exists())


class BoundedStateReadsTest(unittest.TestCase):
    """Files read at every status read, or at start, are never read whole past what the engine
    writes into them."""

    def setUp(self):
        self.engine = InProcess()
        self.addCleanup(self.engine.close)
        self.engine.engine.set_account(account.account_for(account.MOCK_EMAIL), loading=False)
        self.folder = self.engine.engine.account_dir()

    def test_a_state_file_past_its_bound_is_set_aside_unread(self):
        engine = self.engine.engine
        styles = {"styles": [{"sid": "blog-%d" % n, "date": "2026-01-01", "lang": "en", "use": "blog"}
                             for n in range(100)]}
        record = {"state": "failed", "note": "train_failed", "pad": "x" * 5000}
        cases = [
            ("styles.json", style_store, "STYLES_READ_LIMIT", self.folder / "styles.json", styles,
             lambda: training.trained_styles(engine)),
            ("a training record", training, "RECORD_READ_LIMIT", engine.state_dir / "train" / "onb-x.json",
             record, lambda: training.read_record(engine, "onb-x")),
            ("the kept values", keypoints, "VALUES_READ_LIMIT", self.folder / keypoints.VALUES_FILE,
             {"values": {"work_mail": {"name": "x" * 5000}}},
             lambda: self.engine.get("/api/kp/values")[1]["values"]),
        ]
        for name, module, limit, path, content, read in cases:
            with self.subTest(name):
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(json.dumps(content), encoding="utf-8")
                with mock.patch.object(module, limit, 4096):
                    self.assertFalse(read())
                self.assertTrue(Path(str(path) + state_files.DAMAGED_SUFFIX).exists())
                self.assertIn("%s dropped (too large)" % path.name,
                              (engine.state_dir / "app.log").read_text(encoding="utf-8"))

    def test_the_sign_in_and_settings_files_are_read_no_further_than_their_bound(self):
        # Each file grows after its size was looked at: the read itself stops at the bound.
        engine = self.engine.engine
        pad = "x" * (2 * max(account.ACCOUNT_READ_LIMIT, engine_state.SETTINGS_READ_LIMIT))
        sign_in = engine.state_dir / account.ACCOUNT_FILE
        sign_in.write_text(json.dumps({"email": account.MOCK_EMAIL, "pad": pad}), encoding="utf-8")
        settings = engine.state_dir / engine_state.SETTINGS_FILE
        settings.write_text(json.dumps({"scenario": "signed_out", "pad": pad}), encoding="utf-8")
        real_fstat = os.fstat

        def grown_later(fd):
            info = list(real_fstat(fd))
            info[stat.ST_SIZE] = 0
            return os.stat_result(info)
        cases = [("the sign-in", lambda: account._load(engine)),
                 ("the settings", lambda: engine.settings.get("scenario"))]
        for name, read in cases:
            with self.subTest(name), mock.patch.object(os, "fstat", grown_later):
                self.assertIsNone(read())
        log = (engine.state_dir / "app.log").read_text(encoding="utf-8")
        self.assertIn("[state] %s not read: more than the %d bytes" % (
            account.ACCOUNT_FILE, account.ACCOUNT_READ_LIMIT), log)


class AtomicWriteTest(unittest.TestCase):
    def test_a_value_that_cannot_be_written_leaves_the_old_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "rows.json"
            state_files.write_json(path, [row(1)])
            with self.assertRaises(ValueError):
                state_files.write_json(path, [row(1), {"key": "x", "input": "\ud800"}])
            self.assertEqual(json.loads(path.read_text(encoding="utf-8")), [row(1)])
            self.assertEqual(sorted(os.listdir(folder)), ["rows.json"], "a temporary file stayed")


class OneEnginePerFolderTest(unittest.TestCase):
    def test_a_second_engine_on_the_same_folder_exits_and_says_why(self):
        first = Child().started()
        self.addCleanup(first.close)
        second = Child(state_dir=first.state_dir)
        self.addCleanup(second.close)
        self.assertTrue(second.exited_within())
        self.assertNotEqual(second.process.returncode, 0)
        self.assertFalse(second.port_file.exists())
        log = (first.state_dir / "app.log").read_text(encoding="utf-8")
        self.assertIn("[server] another engine (pid %d) uses the state folder" % first.process.pid,
                      log)
        self.assertEqual(call(first.port, "GET", "/api/status")[0], 200)

    def test_the_folder_is_free_again_once_the_engine_ended(self):
        first = Child().started()
        self.addCleanup(first.close)
        self.assertEqual(call(first.port, "POST", "/api/quit", {})[0], 200)
        self.assertTrue(first.exited_within())
        second = Child(state_dir=first.state_dir).started()
        self.addCleanup(second.close)
        self.assertEqual(call(second.port, "GET", "/api/status")[0], 200)


class LockHeldByAProcessTest(unittest.TestCase):
    """A lock some process holds on the state folder or on "engine.lock", which an older build's
    open folder let anyone open: another user's keeps no engine out, this user's (an engine of
    an older version) does."""

    HOLD = ("import fcntl, os, sys\n"
            "fd = os.open(sys.argv[1], os.O_RDONLY)\n"
            "fcntl.flock(fd, fcntl.LOCK_EX)\n"
            "print('held', flush=True)\n"
            "sys.stdin.read()\n")

    def open_state(self):
        root = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, root, True)
        os.chmod(root, 0o755)
        state = root / "state"
        state.mkdir()
        os.chmod(state, 0o777)
        # As an older build left them; the private lock's name is one no build left open, but
        # others may have put a file there while the folder was open.
        for name in (state_files.LOCK_FILE, state_files.PRIVATE_LOCK_FILE):
            (state / name).write_bytes(b"")
            os.chmod(state / name, 0o666)
        return state

    def held_by(self, path, user):
        """A process of `user` (None: this one's) holding an flock on `path` until the test ends."""
        holder = subprocess.Popen(["/usr/bin/python3" if user is not None else sys.executable, "-c", self.HOLD,
                                   str(path)], stdin=subprocess.PIPE, stdout=subprocess.PIPE, user=user,
                                  group=user, extra_groups=[] if user is not None else None)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.stdin.close)
        self.addCleanup(holder.stdout.close)
        self.assertEqual(holder.stdout.readline(), b"held\n")
        return holder

    @needs_root
    def test_another_users_lock_keeps_no_engine_out(self):
        cases = [("on the folder", "", True), ("on the older lock file", state_files.LOCK_FILE, True),
                 ("on a file others could open at the private lock's name", state_files.PRIVATE_LOCK_FILE, False)]
        for name, locked, logged in cases:
            with self.subTest(name):
                state = self.open_state()
                holder = self.held_by(state / locked, NOBODY)
                child = Child(state_dir=state)
                self.addCleanup(child.close)
                self.assertTrue(child.wait_port(), "the engine did not start")
                self.assertEqual(call(child.port, "GET", "/api/status")[0], 200)
                if logged:
                    self.assertIn("held by another user's process (pid %d); not counted" % holder.pid,
                                  (state / "app.log").read_text(encoding="utf-8"))
                self.assertEqual(mode(state), 0o700)
                # The engine's own lock still keeps a second engine out.
                second = Child(state_dir=state)
                self.addCleanup(second.close)
                self.assertTrue(second.exited_within(), "a second engine runs on the same folder")
                self.assertEqual(second.process.returncode, 3)

    def test_a_lock_of_this_users_keeps_the_engine_out(self):
        for name, locked in (("on the folder", ""), ("on the older lock file", state_files.LOCK_FILE)):
            with self.subTest(name):
                state = self.open_state()
                holder = self.held_by(state / locked, None)
                child = Child(state_dir=state)
                self.addCleanup(child.close)
                self.assertTrue(child.exited_within(), "the engine runs beside an older one")
                self.assertEqual(child.process.returncode, 3)
                self.assertIn("[server] another engine (pid %d) uses the state folder" % holder.pid,
                              (state / "app.log").read_text(encoding="utf-8"))


class StateFolderAtStartTest(unittest.TestCase):
    def test_staged_copies_an_ended_engine_left_are_removed(self):
        with tempfile.TemporaryDirectory() as folder:
            state = Path(folder) / "state"
            account_dir = "accounts/%s/" % MOCK_ID
            # What a kill in the middle of a save leaves: the copy that was to replace the file.
            left = ["onb/.onb-1a2b3c4d5e6f.json.k2j3h4l5.tmp", "train/.onb-1a2b3c4d5e6f.json.x9.tmp",
                    ".account.json.q1w2.tmp", account_dir + ".kp_values.json.zz.tmp"]
            # Not staged copies: left as they are.
            kept = ["onb/notes.tmp", "onb/.keep", account_dir + "kp_values.tmp"]
            for name in left + kept:
                (state / name).parent.mkdir(parents=True, exist_ok=True)
                (state / name).write_bytes(b"x" * 4096)
            child = Child(state_dir=state).started()
            child.close()
            self.assertEqual([name for name in left if (state / name).exists()], [])
            self.assertEqual([name for name in kept if not (state / name).exists()], [])

    def test_nothing_at_a_private_name_is_written_through(self):
        # What an older build's open state folder may hold at the names the engine writes.
        def link_to_notes(path):
            path.symlink_to(path.parent.parent / "notes.txt")

        def folder_of_notes(path):
            path.mkdir()
            (path / "notes.txt").write_bytes(b"kept in the folder\n")
        cases = [
            ("a link at the log", "app.log", link_to_notes),
            ("a link at the lock", "engine.lock", link_to_notes),
            # Opening a pipe to write waits for a reader: the engine's first log line would hold
            # it for good, and it would never quit.
            ("a pipe at the log", "app.log", os.mkfifo),
            # Set aside with what it holds, as a folder at any other state name is.
            ("a folder at the lock", state_files.LOCK_FILE, folder_of_notes),
            ("a folder at the private lock", state_files.PRIVATE_LOCK_FILE, folder_of_notes),
        ]
        for name, file_name, make in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                notes = Path(folder) / "notes.txt"
                notes.write_bytes(b"the user's own words\n")
                os.chmod(notes, 0o644)
                state = Path(folder) / "state"
                state.mkdir(mode=0o700)
                make(state / file_name)
                child = Child(state_dir=state)
                try:
                    # The log is read only once the start failed: a started engine may not
                    # have written its first line yet.
                    if not child.wait_port():
                        self.fail("the engine did not start: %s" % (
                            (state / "app.log").read_text(encoding="utf-8")))
                    self.assertEqual(call(child.port, "POST", "/api/quit", {})[0], 200)
                    self.assertTrue(child.exited_within(), "the engine did not quit")
                finally:
                    child.close()
                self.assertEqual((notes.read_bytes(), mode(notes)), (b"the user's own words\n", 0o644))
                self.assertFalse(os.path.islink(state / file_name))
                if make is folder_of_notes:
                    aside = file_name + state_files.FOREIGN_SUFFIX
                    self.assertEqual((state / aside / "notes.txt").read_bytes(), b"kept in the folder\n")
                    self.assertTrue((state / file_name).is_file())
                    self.assertIn("[state] a folder stood at %s; set aside as %s" % (file_name, aside),
                                  (state / "app.log").read_text(encoding="utf-8"))


class HeldFolderTest(unittest.TestCase):
    """A folder the engine holds open (the signed-in account's) is written only while it is
    still the folder at its name: when the user moves it away and another folder of theirs
    takes its name (a backup put back), what is written goes to the folder at the name, and the
    one moved away gets nothing more."""

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.state = Path(folder.name) / "state"

    def engine(self):
        engine = InProcess(state_dir=self.state)
        self.addCleanup(engine.close)
        return engine

    def rewritten(self, engine, text):
        status, job = engine.post("/api/rewrite", {"text": text, "lang": "en"})
        self.assertEqual(status, 200, job)
        self.assertTrue(wait_until(lambda: engine.get("/api/result?id=" + job["id"])[1]["state"] == "done", 20))

    def test_what_is_written_goes_to_the_folder_now_at_the_held_ones_name(self):
        first = self.engine()
        self.rewritten(first, LONG[:600])
        account_dir = self.state / "accounts" / MOCK_ID
        moved = account_dir.with_name(MOCK_ID + " moved")
        os.rename(account_dir, moved)
        account_dir.mkdir()
        os.chmod(account_dir, 0o700)
        before = sorted((path.relative_to(moved), path.read_bytes() if path.is_file() else None)
                        for path in moved.rglob("*"))
        self.rewritten(first, LONG[:500])
        self.assertEqual(sorted((path.relative_to(moved), path.read_bytes() if path.is_file() else None)
                                for path in moved.rglob("*")), before)
        first.close()
        # The row is in the folder at the name, as an engine started on it reads it.
        self.assertEqual([item["input"] for item in self.engine().get("/api/history")[1]["items"]], [LONG[:500]])


class UnlistedFolderAboveTest(unittest.TestCase):
    """A folder above the state folder that its user may pass through but not list, as a
    hardened machine's /home (0711) is: the engine starts and works below it."""

    def test_start_rewrite_file_output_and_upload_below_a_folder_that_cannot_be_listed(self):
        # Root lists every folder: the engine then runs as another user, with a Python that user
        # can run.
        user = NOBODY if os.geteuid() == 0 else None
        python = "/usr/bin/python3" if user is not None else None
        if user is not None:
            skip_unless_runnable_by(self, user, python)
        root = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, root, True)
        os.chmod(root, 0o755)
        closed = root / "closed"
        home = closed / "home"
        docs = home / "docs"
        docs.mkdir(parents=True)
        (docs / "memo.txt").write_text("最初の段落です。\n\n次の段落です。", encoding="utf-8")
        (docs / "notes.txt").write_text(SENTENCE * 3, encoding="utf-8")
        if user is not None:
            for path in (closed, home, docs, docs / "memo.txt", docs / "notes.txt"):
                os.chown(path, user, user)
        os.chmod(home, 0o700)
        # Its owner may pass through, but not list it; put back for the clean-up.
        os.chmod(closed, 0o311)
        self.addCleanup(os.chmod, closed, 0o700)
        child = Child(state_dir=home / ".local" / "share" / "KIVO Vavad" / "state", user=user, python=python,
                      port_file=home / "run" / "server-1.port", env={"HOME": str(home)})
        self.addCleanup(child.close)
        self.assertTrue(child.wait_port(), "the engine did not start")
        self.assertEqual(call(child.port, "GET", "/api/status")[0], 200)

        status, job = call(child.port, "POST", "/api/rewrite", {"text": LONG[:600], "lang": "en"})
        self.assertEqual(status, 200, job)
        done = wait_until(lambda: (lambda r: r["state"] != "running" and r)(
            call(child.port, "GET", "/api/result?id=" + job["id"])[1]), 20)
        self.assertEqual(done and done["state"], "done", done)
        self.assertEqual([item["input"] for item in call(child.port, "GET", "/api/history")[1]["items"]],
                         [LONG[:600]])

        status, answer = call(child.port, "POST", "/api/files/start",
                              {"paths": [str(docs / "memo.txt")], "lang": "ja", "suffix": "_out"})
        self.assertEqual(status, 200, answer)
        files_job = wait_until(lambda: (lambda j: j["state"] != "running" and j)(
            call(child.port, "GET", "/api/files/job")[1]), 20)
        self.assertTrue(files_job, "the files job stayed running")
        row = files_job["files"][0]
        self.assertNotIn("error", row)
        self.assertTrue(Path(row["out_path"]).is_file(), row)

        status, answer = call(child.port, "POST", "/api/onb/start", {"lang": "en"})
        self.assertEqual(status, 200, answer)
        sid = answer["sid"]
        self.assertEqual(call(child.port, "POST", "/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        status, answer = call(child.port, "POST", "/api/onb/import", {"sid": sid, "paths": [str(docs / "notes.txt")]})
        self.assertEqual(status, 200, answer)
        self.assertNotIn("error", answer["files"][0])
        self.assertGreater(answer["import"]["units"], 0, answer)


class PlantedStateTest(unittest.TestCase):
    """What a state folder that an older build left open to others may hold: nothing planted
    there holds the engine's start, is written through or stays at its name after the start;
    nothing of a person's is deleted."""

    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.addCleanup(self._dir.cleanup)
        self.root = Path(self._dir.name)
        self.state = self.root / "state"
        self.state.mkdir()
        os.chmod(self.state, 0o777)
        self.outside = self.root / "elsewhere"
        self.outside.mkdir()
        (self.outside / "index.json").write_bytes(b'{"next": 4, "rows": []}')
        (self.outside / "3.json").write_bytes(b'{"key": "k", "input": "mine"}')

    def outside_files(self):
        return {path.name: path.read_bytes() for path in self.outside.iterdir()}

    def outside_tree(self):
        return sorted(str(path.relative_to(self.outside)) for path in self.outside.rglob("*")), self.outside_files()

    def started(self, mock=True):
        child = Child(state_dir=self.state, mock=mock)
        self.addCleanup(child.close)
        self.assertTrue(child.wait_port(), "the engine did not start")
        return child

    def test_a_pipe_or_a_device_at_a_name_the_engine_reads_never_holds_its_start(self):
        cases = [
            # A mock engine reads its test settings at start.
            ("a pipe at the test settings", "refengine-test.json", os.mkfifo, True),
            ("the test settings linked to a device", "refengine-test.json",
             lambda path: path.symlink_to("/dev/zero"), True),
            # A real engine reads its sign-in at start.
            ("a pipe at the sign-in", account.ACCOUNT_FILE, os.mkfifo, False),
            ("a pipe at the lock", state_files.LOCK_FILE, os.mkfifo, True),
        ]
        for name, file_name, make, mock in cases:
            with self.subTest(name):
                path = self.state / file_name
                path.unlink(missing_ok=True)
                make(path)
                child = self.started(mock)
                self.assertEqual(call(child.port, "GET", "/api/status")[0], 200)
                child.close()
                self.assertTrue(not os.path.lexists(path) or stat.S_ISREG(os.lstat(path).st_mode),
                                "still there: " + file_name)

    @root_rows
    def test_what_others_put_in_the_state_folder_is_cleared_at_start(self):
        history = self.state / "accounts" / MOCK_ID / "history"
        history.parent.mkdir(parents=True)
        for folder in (self.state / "accounts", history.parent):
            os.chmod(folder, 0o777)
        history.symlink_to(self.outside)
        (self.state / "onb").symlink_to(self.outside)
        (self.state / "run").mkdir(mode=0o777)
        os.chmod(self.state / "run", 0o777)
        own_port = self.state / "run" / "server-7.port"
        own_port.write_bytes(b"8899\n")
        os.chmod(own_port, 0o644)
        planted = ["accounts/%s/history" % MOCK_ID, "onb"]
        others = root_only(self, "another user's port file and folder")
        if others:
            for name, make in (("run/server-1.port", lambda p: p.write_bytes(b"8899\n")),
                               ("train", lambda p: p.mkdir())):
                make(self.state / name)
                os.chown(self.state / name, NOBODY, NOBODY)
                planted.append(name)
        child = self.started()
        log = (self.state / "app.log").read_text(encoding="utf-8")
        self.assertIn("[state] removed or set aside %d entries that were no files or folders of "
                      "this user: " % len(planted), log)
        for name in planted:
            self.assertFalse(os.path.lexists(self.state / name) and (self.state / name).is_symlink(), name)
            self.assertIn(name, log)
        if others:
            self.assertFalse(os.path.lexists(self.state / "run" / "server-1.port"))
            self.assertEqual(os.stat(self.state / ("train" + state_files.FOREIGN_SUFFIX)).st_uid, NOBODY)
        for folder in (self.state, self.state / "run", self.state / "accounts", history.parent):
            self.assertEqual(mode(folder), 0o700, folder)
        self.assertEqual(mode(own_port), 0o600)
        # What the engine writes afterwards goes to folders of its own.
        self.assertEqual(call(child.port, "POST", "/api/onb/start", {"lang": "en"})[0], 200)
        self.assertEqual(call(child.port, "GET", "/api/history")[0], 200)
        self.assertEqual(self.outside_files(), {"index.json": b'{"next": 4, "rows": []}',
                                                "3.json": b'{"key": "k", "input": "mine"}'})
        if others:
            # What was set aside stays where it was put at the next start.
            child.close()
            self.started()
            self.assertEqual(sorted(name for name in os.listdir(self.state) if name.startswith("train")),
                             ["train" + state_files.FOREIGN_SUFFIX])

    @root_rows
    def test_what_is_no_file_or_folder_of_the_engines_own_is_set_aside_at_start_never_deleted(self):
        rows = "accounts/%s/history/" % MOCK_ID

        def row_file(path):
            path.write_text(json.dumps(row(8)), encoding="utf-8")

        def others(make):
            def made(path):
                make(path)
                os.chown(path, NOBODY, NOBODY)
            return made
        # (case, where, how it is made, the rows then listed, the line that says so, only as
        # root). Another user's entries can only be made as root; the pass as another user tries
        # what it can make. A file of theirs where a folder belongs is set aside once the folder
        # is used; a log of another user's is begun anew.
        swept = "[state] removed or set aside 1 entries that were no files or folders of this user: %s\n"
        begun = "[state] %s could be read by others or had another name; set aside as %s.foreign and begun anew"
        cases = [
            ("another user's history row", rows + "8.json", others(row_file), [7, 6, 5], swept, True),
            ("another user's file", "notes.json", others(row_file), [7, 6, 5], swept, True),
            ("another user's folder of rows", rows + "kept", others(os.mkdir), [7, 6, 5], swept, True),
            ("another user's log", "app.log", others(row_file), [7, 6, 5], begun, True),
            ("a link where a history row belongs", rows + "8.json",
             lambda path: path.symlink_to(self.outside / "3.json"), [7, 6, 5], swept, False),
            ("the user's own link at the history", rows[:-1],
             lambda path: (shutil.rmtree(path), path.symlink_to(self.outside)), [], swept, False),
            ("a file where a folder belongs", "onb", row_file, [7, 6, 5], None, False),
        ]
        outside_before = self.outside_tree()
        for name, where, make, listed, line, as_root in cases:
            if as_root and not root_only(self, name):
                continue
            with self.subTest(name):
                state = self.root / name / "state"
                history_store.write_rows(state / "accounts" / MOCK_ID, [row(n) for n in range(7, 4, -1)])
                planted = state / where
                make(planted)
                before = (os.lstat(planted).st_uid, os.readlink(planted) if planted.is_symlink()
                          else sorted(os.listdir(planted)) if planted.is_dir() else planted.read_bytes())
                aside = state / (where + state_files.FOREIGN_SUFFIX)
                for start in range(2):
                    child = ended_with(self, Child(state_dir=state)).started()
                    self.assertEqual([item["input"] for item in call(child.port, "GET", "/api/history")[1]["items"]],
                                     ["input %d" % n for n in listed])
                    # What is written afterwards goes to folders of the engine's own.
                    self.assertEqual(call(child.port, "POST", "/api/onb/start", {"lang": "en"})[0], 200)
                    child.close()
                    log = (state / "app.log").read_text(encoding="utf-8")
                    # At its name now: nothing, or a folder or file the engine made.
                    now = os.lstat(planted) if os.path.lexists(planted) else None
                    self.assertTrue(now is None or (now.st_uid == os.geteuid() and (
                        stat.S_ISDIR(now.st_mode) or stat.S_ISREG(now.st_mode))), where)
                    self.assertTrue(os.path.lexists(aside), "not set aside as " + aside.name)
                    kept = (os.lstat(aside).st_uid, os.readlink(aside) if aside.is_symlink()
                            else sorted(os.listdir(aside)) if aside.is_dir() else aside.read_bytes())
                    self.assertEqual(kept, before, "set aside as it was")
                    said = line and (line % where if line is swept else line % (where, where))
                    self.assertEqual(log.count(said) if said else None, 1 if said else None, log)
                self.assertEqual(self.outside_tree(), outside_before)

    @root_rows
    def test_strangers_at_every_aside_name_keep_neither_the_start_nor_the_state_from_the_engine(self):
        """Another user's folders at a name the engine uses and at the names it sets such an
        entry aside as: the entry at the name goes to the next free aside name, those already
        aside stay as they are, and the engine starts (its port file in the state folder's
        "run", where the application names it) and keeps a sign-in, the history and a new row."""
        email = "me@example.com"
        ident = account.account_for(email)["id"]
        asides = [state_files.FOREIGN_SUFFIX + number for number in ("", "-2", "-3")]

        def others_folder(path):
            path.mkdir()
            (path / "theirs").write_bytes(b"kept")
            os.chown(path / "theirs", NOBODY, NOBODY)
            os.chown(path, NOBODY, NOBODY)

        def others_file(path):
            path.write_bytes(b"theirs\n")
            os.chown(path, NOBODY, NOBODY)

        def own_link(path):
            path.symlink_to(self.outside)
        # (case, the name, how each entry there and at the aside names is made, only as root)
        cases = [
            ("another user's folders at the port file's folder", "run", others_folder, True),
            ("another user's folders at the sign-in", account.ACCOUNT_FILE, others_folder, True),
            ("another user's folders at the lock", state_files.PRIVATE_LOCK_FILE, others_folder, True),
            ("another user's folders at the history", "accounts/%s/history" % ident, others_folder, True),
            # Else the engine would go on writing its log into their file.
            ("another user's files at the log", "app.log", others_file, True),
            # What earlier starts set aside, a link of the user's own at each name.
            ("the user's own links at the port file's folder", "run", own_link, False),
        ]
        outside_before = self.outside_tree()
        for name, where, make, as_root in cases:
            if as_root and not root_only(self, name):
                continue
            with self.subTest(name):
                state = self.root / name / "state"
                kept = [] if where.startswith("accounts/") else [row(n) for n in range(7, 4, -1)]
                history_store.write_rows(state / "accounts" / ident, kept)
                for folder in (state, state / "accounts", state / "accounts" / ident):
                    os.chmod(folder, 0o777)
                planted = {}
                for suffix in [""] + asides:
                    path = state / (where + suffix)
                    if os.path.isdir(path) and not path.is_symlink():
                        shutil.rmtree(path)
                    make(path)
                    planted[suffix] = self.entry(path)
                for start in range(2):
                    child = Child(state_dir=state, mock=False, port_file=state / "run" / "server-1.port",
                                  env={"KIVO_REFENGINE_VERIFY_CODE": "424242"})
                    self.addCleanup(child.close)
                    self.assertTrue(child.wait_port(), "the engine did not start")
                    if start == 0:
                        self.assertEqual(call(child.port, "POST", "/api/account/signup", {"email": email})[0], 200)
                        self.assertEqual(call(child.port, "POST", "/api/account/verify",
                                              {"email": email, "code": "424242"})[0], 200)
                    self.assertEqual(call(child.port, "GET", "/api/account")[1], {"signed_in": True, "email": email})
                    # Listed once the account has loaded.
                    history = wait_until(lambda: self.loaded(call(child.port, "GET", "/api/history")), 10)
                    self.assertEqual([item["input"] for item in history["items"]],
                                     [LONG[:600]] * start + [item["input"] for item in kept])
                    if start == 0:
                        status, job = call(child.port, "POST", "/api/rewrite", {"text": LONG[:600], "lang": "en"})
                        self.assertEqual(status, 200, job)
                        self.assertTrue(wait_until(lambda: call(child.port, "GET", "/api/result?id=" + job["id"])[1]
                                                   ["state"] == "done", 20))
                    # Ended as the application ends it: its port file goes with it.
                    child.process.send_signal(signal.SIGTERM)
                    self.assertTrue(child.exited_within(20), "the engine did not end")
                    child.close()
                # What is at the name now is the engine's own.
                now = os.lstat(state / where)
                self.assertEqual((now.st_uid, stat.S_ISLNK(now.st_mode)), (os.geteuid(), False), where)
                # The entry that was at the name is at the next free aside name; the others stay.
                moved = {"": state_files.FOREIGN_SUFFIX + "-4"}
                for suffix, before in planted.items():
                    self.assertEqual(self.entry(state / (where + moved.get(suffix, suffix))), before, suffix)
                self.assertFalse(os.path.lexists(state / (where + state_files.FOREIGN_SUFFIX + "-5")))
                self.assertEqual(self.outside_tree(), outside_before)

    @staticmethod
    def entry(path):
        """What is at `path` as a person would miss it: its owner, and where it leads or what
        it holds."""
        info = os.lstat(path)
        if stat.S_ISLNK(info.st_mode):
            return info.st_uid, os.readlink(path)
        if stat.S_ISREG(info.st_mode):
            return info.st_uid, path.read_bytes()
        return info.st_uid, sorted((item.name, item.read_bytes()) for item in path.iterdir())

    @staticmethod
    def loaded(reply):
        status, answer = reply
        return answer if status == 200 and not answer["account_loading"] else None

    def test_no_folder_the_engine_uses_is_reached_through_a_link(self):
        # Planted while the engine runs (no start sweeps them): each folder is looked at as used,
        # every part of its path, whether the link is at the folder itself or above it.
        outside_before = self.outside_tree()
        cases = [("history", ["accounts/%s/history" % MOCK_ID, "onb"]),
                 ("an account's folder", ["accounts/%s" % MOCK_ID]),
                 ("the accounts' folder", ["accounts"])]
        # The history read before the link is put there (as the application reads it at its
        # start), so that the rewrite's row is the first thing written after it, or after.
        for (name, links), read_first in [(case, first) for case in cases for first in (False, True)]:
            with self.subTest(name, history_read_first=read_first):
                engine = InProcess()
                self.addCleanup(engine.close)
                # The signed-in account's folder is made at start, when its kept style is looked for.
                account_dir = engine.state_dir / "accounts" / MOCK_ID
                self.assertTrue(account_dir.is_dir())
                if read_first:
                    self.assertEqual(engine.get("/api/history")[0], 200)
                for link in links:
                    planted = engine.state_dir / link
                    if planted.is_dir():
                        shutil.rmtree(planted)
                    planted.symlink_to(self.outside)
                if not read_first:
                    self.assertEqual(engine.get("/api/history")[0], 200)
                status, job = engine.post("/api/rewrite", {"text": LONG[:600], "lang": "en"})
                self.assertEqual(status, 200, job)
                self.assertTrue(wait_until(lambda: engine.get("/api/result?id=" + job["id"])[1]["state"] == "done"))
                self.assertEqual(engine.post("/api/onb/start", {"lang": "en"})[0], 200)
                self.assertEqual(self.outside_tree(), outside_before)
                self.assertEqual([item["input"] for item in engine.get("/api/history")[1]["items"]], [LONG[:600]])
                for folder in [engine.state_dir / link for link in links] + [account_dir / "history"]:
                    self.assertFalse(folder.is_symlink(), folder)
                    self.assertEqual(mode(folder), 0o700, folder)

    def test_a_state_folder_reached_through_the_users_own_link_is_used(self):
        private = self.root / "private-state"
        private.mkdir(mode=0o700)
        linked = self.root / "linked-state"
        linked.symlink_to(private)
        child = Child(state_dir=linked)
        self.addCleanup(child.close)
        self.assertTrue(child.wait_port(), "the engine did not start")
        status, job = call(child.port, "POST", "/api/rewrite", {"text": LONG[:600], "lang": "en"})
        self.assertEqual(status, 200, job)
        self.assertTrue(wait_until(
            lambda: call(child.port, "GET", "/api/result?id=" + job["id"])[1]["state"] == "done", 20))
        self.assertTrue(linked.is_symlink())
        self.assertTrue((private / "accounts" / MOCK_ID / "history").is_dir())
        self.assertIn(b"[server] start", (private / "app.log").read_bytes())

    def test_a_pipe_at_the_port_file_never_holds_the_exit(self):
        first = Child(state_dir=self.state)
        self.addCleanup(first.close)
        self.assertTrue(first.wait_port(), "the engine did not start")
        first.port_file.unlink()
        os.mkfifo(first.port_file)
        first.process.send_signal(signal.SIGTERM)
        self.assertTrue(first.exited_within(), "the engine hangs at exit on a pipe at its port file")
        self.assertEqual(first.process.returncode, 0)
        self.assertTrue(stat.S_ISFIFO(os.lstat(first.port_file).st_mode))
        # The lock went with it: the next engine on the folder starts.
        self.started()

    def test_a_real_engine_reads_no_test_settings_from_its_state_folder(self):
        (self.state / "refengine-test.json").write_text('{"part_sec": 1000}')
        for mock, wanted in ((False, None), (True, 1000)):
            with self.subTest(mock=mock):
                self.assertEqual(Engine(self.state, mock=mock, environ={}).settings.get("part_sec"), wanted)

    def test_a_lock_file_removed_while_an_engine_runs_lets_no_second_one_in(self):
        first = self.started()
        for name in (state_files.LOCK_FILE, state_files.PRIVATE_LOCK_FILE):
            with self.subTest(name):
                os.unlink(self.state / name)
                second = Child(state_dir=self.state)
                self.addCleanup(second.close)
                self.assertTrue(second.exited_within(), "a second engine runs on the same folder")
                self.assertEqual(second.process.returncode, 3)
                self.assertEqual(call(first.port, "GET", "/api/status")[0], 200)


class BoundedLogTest(unittest.TestCase):
    """The engine's log and its output, which the application keeps in a file, stay a bounded
    pair: the current file and the one before."""

    # Lines the engine writes in the run below, each about 60 bytes, against a bound of 2000.
    SCRIPT = """
import sys
sys.path.insert(0, sys.argv[1])
from storage import log_bounds
from storage.engine_state import Engine
log_bounds.LOG_BOUND = 2000
engine = Engine(sys.argv[2], mock=True, environ={})
for n in range(200):
    engine.log("[test] line %d of the engine's log, padded out a little" % n)
"""

    def test_the_log_and_the_output_are_moved_aside_past_their_bound(self):
        with tempfile.TemporaryDirectory() as folder:
            state = Path(folder) / "state"
            out = Path(folder) / "server.out"
            with open(out, "ab") as output:
                done = subprocess.run([sys.executable, "-c", self.SCRIPT, str(Path(state_files.__file__).parent),
                                       str(state)], stdout=output, stderr=output, timeout=60)
            self.assertEqual(done.returncode, 0)
            for path in (state / "app.log", out):
                with self.subTest(path.name):
                    older = Path(str(path) + ".1")
                    self.assertLessEqual(path.stat().st_size, 2000 + 100)
                    self.assertLessEqual(older.stat().st_size, 2000 + 100)
                    self.assertIn("line 199 of", path.read_text(encoding="utf-8"))
                    self.assertNotIn("line 199 of", older.read_text(encoding="utf-8"))
                    self.assertEqual(mode(path), 0o600)


class ExposedLogTest(unittest.TestCase):
    """The engine's log and output as an older build may have left them: readable by others, or
    with another name (a hard link another user made). Whoever opened or linked them then would
    read every later line: each is set aside at the start and begun anew."""

    def test_a_log_others_could_read_or_reach_by_another_name_is_begun_anew(self):
        def readable(path, elsewhere):
            os.chmod(path, 0o666)

        def group_readable(path, elsewhere):
            os.chmod(path, 0o640)
        cases = [("the log, readable by others", "app.log", readable),
                 ("the output, readable by others", "server.out", readable),
                 ("the log, readable by its group", "app.log", group_readable),
                 ("the output, readable by its group", "server.out", group_readable),
                 ("the log, with another name", "app.log", os.link),
                 ("the output, with another name", "server.out", os.link)]
        for name, file_name, expose in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                state = Path(folder) / "state"
                state.mkdir(mode=0o700)
                path = state / file_name
                path.write_bytes(b"an older run's line\n")
                os.chmod(path, 0o600)
                elsewhere = Path(folder) / "elsewhere"
                expose(path, elsewhere)
                # What another user opened while it was open to them.
                held = open(path, "rb")
                self.addCleanup(held.close)
                held.read()
                child = Child(state_dir=state, output=state / "server.out")
                try:
                    self.assertTrue(child.wait_port(), "the engine did not start")
                    self.assertEqual(call(child.port, "GET", "/api/status")[0], 200)
                    self.assertEqual(call(child.port, "POST", "/api/quit", {})[0], 200)
                    self.assertTrue(child.exited_within(), "the engine did not quit")
                finally:
                    child.close()
                self.assertEqual(held.read(), b"", "a later line reached the held file")
                aside = state / (file_name + state_files.FOREIGN_SUFFIX)
                self.assertEqual((aside.read_bytes(), mode(aside)), (b"an older run's line\n", 0o600))
                # The other one, never open to others, is kept.
                other = ({"app.log", "server.out"} - {file_name}).pop()
                self.assertFalse(os.path.lexists(state / (other + state_files.FOREIGN_SUFFIX)), other)
                for fresh in (state / "app.log", state / "server.out"):
                    self.assertEqual((mode(fresh), os.stat(fresh).st_nlink), (0o600, 1), fresh)
                    self.assertIn(b"[server] start", fresh.read_bytes(), fresh)
                self.assertIn("[state] %s could be read by others or had another name; set aside as %s" % (
                    file_name, aside.name), (state / "app.log").read_text(encoding="utf-8"))


class OutputBegunAnewTest(unittest.TestCase):
    """The engine's output, one file for its standard output and error as the application gives
    it: once the file is moved away (set aside, or past its bound), both go on in a new file at
    the file's own name, and nothing more reaches the old one."""

    SCRIPT = """
import os, sys
sys.path.insert(0, sys.argv[1])
from storage import log_bounds
path, way = sys.argv[2], sys.argv[3]
print("before", flush=True)
if way == "set aside":
    os.rename(path, path + ".foreign")
    log_bounds.output_set_aside(path, path + ".foreign")
else:
    log_bounds.LOG_BOUND = 1
    log_bounds.bound_output()
print("after, standard output", flush=True)
print("after, standard error", file=sys.stderr, flush=True)
"""

    def test_both_streams_go_on_under_the_outputs_own_name(self):
        for way, moved_to in (("set aside", ".foreign"), ("past its bound", log_bounds.OLDER_SUFFIX)):
            with self.subTest(way), tempfile.TemporaryDirectory() as folder:
                out = Path(folder) / "server.out"
                with open(out, "ab") as output:
                    done = subprocess.run([sys.executable, "-c", self.SCRIPT, str(Path(state_files.__file__).parent),
                                           str(out), way], stdout=output, stderr=output, timeout=60)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(Path(str(out) + moved_to).read_text(encoding="utf-8"), "before\n")
                self.assertEqual(out.read_text(encoding="utf-8"), "after, standard output\nafter, standard error\n")
                self.assertEqual(mode(out), 0o600)


class StopMidJobTest(unittest.TestCase):
    """However the engine is told to stop, and at a sign-out, the parts already written stay in the
    history."""

    def run_until_parts(self, child, parts):
        status, body = call(child.port, "POST", "/api/rewrite", {"text": LONG, "lang": "en"})
        self.assertEqual(status, 200, body)
        ident = body["id"]

        def written():
            answer = call(child.port, "GET", "/api/result?id=" + ident)[1]
            return answer["state"] == "running" and answer.get("done_parts", 0) >= parts and answer
        answer = wait_until(written)
        self.assertTrue(answer, "the job never got that far")
        return answer

    def signed_in_again(self, child):
        """Signs the mock account in again after its sign-out; answers its history once loaded."""
        email = account.MOCK_EMAIL
        self.assertEqual(call(child.port, "POST", "/api/account/signup", {"email": email})[0], 200)
        self.assertEqual(call(child.port, "POST", "/api/account/verify", {"email": email, "code": "424242"})[0], 200)
        history = wait_until(lambda: (lambda h: not h.get("account_loading") and h)(
            call(child.port, "GET", "/api/history")[1]), 10)
        self.assertTrue(history, "the account never loaded again")
        return history

    def test_written_parts_become_a_partial_history_row(self):
        ways = ["SIGTERM", "quit", "parent gone", "sign-out"]
        for way in ways:
            with self.subTest(way):
                parent = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(60)"])
                self.addCleanup(lambda p=parent: (p.kill(), p.wait()))
                child = Child(args=("--parent-pid", str(parent.pid)),
                              env={"KIVO_REFENGINE_PART_SEC": "0.4", "KIVO_REFENGINE_VERIFY_CODE": "424242"}).started()
                self.addCleanup(child.close)
                answer = self.run_until_parts(child, 2)
                if way == "sign-out":
                    self.assertEqual(call(child.port, "POST", "/api/account/logout", {})[0], 200)
                    self.assertEqual(call(child.port, "GET", "/api/history")[1]["items"], [])
                    items = self.signed_in_again(child)["items"]
                    reader = child
                else:
                    if way == "SIGTERM":
                        child.process.send_signal(signal.SIGTERM)
                    elif way == "quit":
                        call(child.port, "POST", "/api/quit", {})
                    else:
                        parent.kill()
                    self.assertTrue(child.exited_within())

                    reader = Child(state_dir=child.state_dir).started()
                    self.addCleanup(reader.close)
                    items = call(reader.port, "GET", "/api/history")[1]["items"]
                self.assertEqual(len(items), 1)
                item = items[0]
                self.assertTrue(item["partial"])
                self.assertGreaterEqual(item["done_parts"], 2)
                self.assertEqual(item["parts_total"], answer["parts_total"])
                self.assertLess(item["done_parts"], item["parts_total"])
                self.assertEqual(item["input"], LONG)
                self.assertTrue(item["output"].startswith(answer["partial"][:200]))
                self.assertNotIn("error", item)
                reader.close()


if __name__ == "__main__":
    unittest.main()
