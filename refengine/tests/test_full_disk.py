"""A state folder on a disk with no room left: a request that cannot save is refused with the
engine's error key, never a 5xx with a traceback; a rewrite that finished but whose history row
could not be saved says so; and the engine goes on answering once there is room again.

The disk is a small tmpfs mounted for the test; where none can be mounted (no privilege for it),
those cases are skipped with the reason the system gave. The same rules are also tried where
nothing can be mounted: under a limit on the size of the files the engine writes, with its
folders answering as read-only ones, and with the port file in a folder the engine may not write
in."""

import contextlib
import errno
import io
import json
import os
import resource
import shutil
import signal
import subprocess
import tempfile
import unittest
import unittest.mock
from pathlib import Path

from tests.engine_harness import Child, InProcess, call, needs_root, wait_until


DISK_SIZE = "3m"
FILL_PIECE = 64 * 1024
# Room left on a nearly full disk: a training's record fits, a styles file of this many styles
# does not.
ROOM_LEFT = 32 * 1024
STYLES_KEPT = 2000
DRAFT = " ".join(["Thanks for the notes, I'll send the figures on Friday."] * 8)
PASTE = " ".join(["Here is a paragraph of my own writing about the week at work."] * 400)


def fill(folder):
    """Writes a file into the folder until the disk has no room left; answers its path."""
    path = Path(folder) / "filler"
    # Unbuffered: a buffer left over when the disk is full would fail again at the close.
    with open(path, "wb", buffering=0) as out:
        try:
            while True:
                out.write(b"\0" * FILL_PIECE)
        except OSError:
            pass
    return path


class EngineCalls:
    """Calls to `self.engine` and what the engine's log says (`self.log()`)."""

    def post(self, path, body):
        return call(self.engine.port, "POST", path, body)

    def get(self, path):
        status, answer = call(self.engine.port, "GET", path)
        self.assertEqual(status, 200, (path, answer))
        return answer

    def rewrite(self, text):
        status, job = self.post("/api/rewrite", {"text": text, "lang": "en"})
        self.assertEqual(status, 200, job)
        result = wait_until(lambda: (lambda answer: answer["state"] == "done" and answer)(
            self.get("/api/result?id=" + job["id"])), 20)
        self.assertTrue(result, "the rewrite did not finish")
        return result

    def history(self):
        return [item["input"] for item in self.get("/api/history")["items"]]

    def assert_refused(self, answer, why):
        self.assertEqual(answer, (422, {"error": "status_error_generic"}))
        self.assertIn(why, self.log())

    def start_training(self):
        """A training on the write route, started by its last piece; answers its session id."""
        started = self.post("/api/onb/start", {"lang": "en"})[1]
        sid = started["sid"]
        self.assertEqual(self.post("/api/onb/use", {"sid": sid, "use": "work_mail"})[0], 200)
        piece = "This morning went to meetings, and only after lunch did I get to the slides. " * 6
        n = 0
        while self.get("/api/train/status?sid=" + sid)["state"] == "none":
            n += 1
            status, answer = self.post("/api/onb/piece", {"sid": sid, "task": "t%d" % n, "scene": 0,
                                                           "material": None, "text": piece, "sec": 30})
            self.assertEqual(status, 200, answer)
        return sid

    def styles_file(self):
        (folder,) = (self.engine.state_dir / "accounts").iterdir()
        return folder / "styles.json"

    def profile_ids(self):
        return [ref["sid"] for ref in self.get("/api/status")["profiles"]]

    def check_a_training_that_cannot_keep_its_style_fails(self, no_room, reason):
        """While `no_room()` is open, a training that ends cannot keep its style: it fails with
        the engine's error key and may be retried, the style kept before stays, and once there
        is room a retry keeps the new one."""
        sid = self.start_training()
        self.styles_file().write_text(json.dumps({"styles": [
            {"sid": "blog-1", "date": "2026-01-05", "lang": "en", "use": "blog", "session": "onb-%012x" % 1}]}),
            encoding="utf-8")
        kept = self.styles_file().read_bytes()
        status_path = "/api/train/status?sid=" + sid
        with no_room():
            ended = wait_until(lambda: (lambda status: status["state"] != "running" and status)(
                self.get(status_path)), 20)
            self.assertTrue(ended, "the run still waits for room: %s" % self.get(status_path))
            self.assertEqual((ended["state"], ended["stage"], ended["error"], ended["retry"]),
                             ("failed", "save", "training_error_not_kept", True), ended)
            self.assertIn("blog-1", self.profile_ids())
            self.assertNotIn("work-mail-1", self.profile_ids())
        self.assertEqual(self.get(status_path)["state"], "failed")
        self.assertEqual(self.styles_file().read_bytes(), kept)
        self.assertIn("[train] %s: the trained style could not be kept: %s" % (sid, reason), self.log())

        self.assertEqual(self.post("/api/train", {"sid": sid, "retry": True}), (200, {"ok": True, "sid": sid}))
        self.assertTrue(wait_until(lambda: self.get(status_path)["state"] == "done", 20), self.get(status_path))
        self.assertLessEqual({"blog-1", "work-mail-1"}, set(self.profile_ids()))
        self.assertNotIn("Traceback", self.log())

    def check_read_only_refusals(self, state, read_only):
        """While `read_only(folders)` is open, the folders the requests below write in take no
        writes: each request is refused, and the rows that could not be removed are listed."""
        self.rewrite(DRAFT)
        sid = self.post("/api/onb/start", {"lang": "en"})[1]["sid"]
        with read_only([state / "onb"] + list(state.glob("accounts/*/history"))):
            for path, body in (("/api/onb/start", {"lang": "en"}), ("/api/onb/use", {"sid": sid, "use": "blog"}),
                               ("/api/history/clear", {})):
                with self.subTest(path):
                    self.assertEqual(self.post(path, body), (422, {"error": "status_error_generic"}))
            self.assertEqual(self.history(), [DRAFT])
        log = self.log()
        self.assertIn("[server] POST /api/history/clear: could not save: Read-only file system", log)
        self.assertNotIn("Traceback", log)
        self.assertNotIn(" failed: ", log)

    def check_unkept_correction_and_style_choice(self, no_room, reason):
        """While `no_room()` is open, a correction and a style choice are refused and undone;
        `reason` is what the system said."""
        result = self.rewrite(DRAFT)
        with no_room():
            self.assert_refused(self.post("/api/output", {"id": result["id"], "text": "My own words."}),
                                "[history] could not save")
            self.assertEqual(self.get("/api/result?id=" + result["id"])["output"], result["output"])
            self.assertIn("[rewrite] the correction of %s was not kept" % result["id"], self.log())
            self.assertEqual(self.get("/api/history")["items"][0]["output"], result["output"])

            self.assertEqual(self.get("/api/status")["profile"]["sid"], "default")
            self.assert_refused(self.post("/api/profile", {"sid": "sample-b"}),
                                "[server] POST /api/profile: could not save: " + reason)
            self.assertEqual(self.get("/api/status")["profile"]["sid"], "default")
        self.assertNotIn("Traceback", self.log())


@contextlib.contextmanager
def full(disk):
    """While open, the disk has no room left."""
    filler = fill(disk)
    try:
        yield
    finally:
        filler.unlink()


@needs_root
class FullDiskTest(EngineCalls, unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.disk = Path(folder.name) / "disk"
        self.disk.mkdir()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + DISK_SIZE, "tmpfs", str(self.disk)],
                                 capture_output=True, text=True) if shutil.which("mount") else None
        if mounted is None or mounted.returncode != 0:
            self.skipTest("a tmpfs cannot be mounted here: %s" % (
                mounted.stderr.strip() if mounted else "no mount command"))
        # Cleanups run last first: the engine ends before the disk goes.
        self.addCleanup(subprocess.run, ["umount", "-l", str(self.disk)], check=False)
        self.start_engine()

    def start_engine(self):
        self.engine = Child(state_dir=self.disk / "state", key=None, env={"KIVO_REFENGINE_TRAIN_SEC": "1"})
        self.addCleanup(self.engine.close)
        self.assertTrue(self.engine.wait_port(), "the engine did not start")

    def restart(self):
        self.engine.close()
        self.start_engine()

    def log(self):
        return (self.disk / "state" / "app.log").read_text(encoding="utf-8")

    def test_requests_that_cannot_save_are_refused_and_an_unkept_rewrite_says_so(self):
        status, started = self.post("/api/onb/start", {"lang": "en"})
        self.assertEqual(status, 200, started)
        sid = started["sid"]
        self.assertEqual(self.post("/api/onb/use", {"sid": sid, "use": "work_mail"})[0], 200)
        self.assertEqual(self.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        filler = fill(self.disk)

        for path, body in (("/api/onb/start", {"lang": "en"}),
                           ("/api/onb/import", {"sid": sid, "paste": PASTE})):
            with self.subTest(path):
                status, answer = self.post(path, body)
                self.assertLess(status, 500, answer)
                self.assertGreaterEqual(status, 400, answer)
                self.assertEqual(answer, {"error": "status_error_generic"})

        status, job = self.post("/api/rewrite", {"text": DRAFT, "lang": "en"})
        self.assertEqual(status, 200, job)
        result = wait_until(lambda: (lambda answer: answer["state"] == "done" and answer)(
            call(self.engine.port, "GET", "/api/result?id=" + job["id"])[1]), 20)
        self.assertTrue(result, "the rewrite did not finish")
        self.assertEqual(result["warns"], ["history_not_kept"])
        self.assertEqual(call(self.engine.port, "GET", "/api/status")[0], 200)

        # With room again, the next rewrite is kept and says nothing of the kind.
        filler.unlink()
        status, job = self.post("/api/again", {"id": job["id"]})
        self.assertEqual(status, 200, job)
        result = wait_until(lambda: (lambda answer: answer["state"] == "done" and answer)(
            call(self.engine.port, "GET", "/api/result?id=" + job["id"])[1]), 20)
        self.assertEqual(result["warns"], [])
        self.assertEqual([item["input"] for item in call(self.engine.port, "GET", "/api/history")[1]["items"]],
                         [DRAFT])
        log = (self.disk / "state" / "app.log").read_text(encoding="utf-8")
        self.assertIn("[server] POST /api/onb/start: could not save: No space left on device", log)
        self.assertNotIn("Traceback", log)

    def test_a_clear_removes_every_row_on_a_full_disk_and_they_stay_gone(self):
        for n in range(3):
            self.rewrite("%s (%d)" % (DRAFT, n))
        self.assertEqual(len(self.history()), 3)
        filler = fill(self.disk)
        self.assertEqual(self.post("/api/history/clear", {}), (200, {"ok": True}))
        self.assertEqual(self.history(), [])
        filler.unlink()
        self.restart()
        self.assertEqual(self.history(), [])

    def test_a_correction_or_a_style_choice_that_cannot_be_kept_is_refused_and_undone(self):
        self.check_unkept_correction_and_style_choice(lambda: contextlib.nullcontext(fill(self.disk)),
                                                      "No space left on device")

    def refuse_the_styles_write_alone(self):
        """A disk nearly full: the account's styles file is larger than the room left, while a
        training's small record still fits. Answers the filler, whose removal makes room."""
        (folder,) = (self.disk / "state" / "accounts").iterdir()
        styles = [{"sid": "blog-%d" % n, "date": "2026-01-05", "lang": "en", "use": "blog",
                   "session": "onb-%012x" % n} for n in range(1, STYLES_KEPT + 1)]
        (folder / "styles.json").write_text(json.dumps({"styles": styles}), encoding="utf-8")
        self.assertGreater((folder / "styles.json").stat().st_size, 4 * ROOM_LEFT)
        filler = fill(self.disk)
        os.truncate(filler, filler.stat().st_size - ROOM_LEFT)
        return filler

    def train_record(self, sid):
        return json.loads((self.disk / "state" / "train" / (sid + ".json")).read_text(encoding="utf-8"))

    def test_a_training_that_ends_on_a_full_disk_fails_and_a_retry_with_room_keeps_its_style(self):
        self.check_a_training_that_cannot_keep_its_style_fails(lambda: full(self.disk), "No space left on device")
        self.restart()
        self.assertIn("work-mail-1", self.profile_ids())

    def test_a_training_whose_style_alone_cannot_be_kept_fails_and_keeps_the_styles(self):
        sid = self.start_training()
        filler = self.refuse_the_styles_write_alone()
        kept = self.styles_file().read_bytes()
        # The status reads, as the application makes them, move the run on past its length.
        self.assertTrue(wait_until(lambda: self.get("/api/status") and (
            "the trained style could not be kept: No space left on device" in self.log()), 20), self.log())
        for _ in range(3):
            self.assertNotIn("work-mail-1", self.profile_ids())
            status = self.get("/api/train/status?sid=" + sid)
            self.assertEqual((status["state"], status["stage"], status["error"]), ("failed", "save", "training_error_not_kept"))
        self.assertEqual((self.train_record(sid)["state"], self.train_record(sid)["note"]),
                         ("failed", "training_error_not_kept"))
        filler.unlink()
        self.assertEqual(self.styles_file().read_bytes(), kept)
        self.assertEqual(self.get("/api/train/status?sid=" + sid)["state"], "failed")
        self.assertEqual(self.log().count("the trained style could not be kept"), 1)
        self.assertNotIn("Traceback", self.log())

    def test_a_training_whose_style_could_not_be_kept_is_still_failed_after_a_restart(self):
        sid = self.start_training()
        self.refuse_the_styles_write_alone()
        self.assertTrue(wait_until(lambda: self.get("/api/status") and (
            "the trained style could not be kept" in self.log()), 20), self.log())
        self.restart()
        status = self.get("/api/train/status?sid=" + sid)
        self.assertEqual((status["state"], status["stage"], status["error"]), ("failed", "save", "training_error_not_kept"))
        self.assertTrue(status["retry"])

    def test_a_read_only_state_folder_refuses_what_it_cannot_keep(self):
        def bound_read_only(folders):
            for folder in folders:
                for command in (["mount", "--bind", str(folder), str(folder)],
                                ["mount", "-o", "remount,bind,ro", str(folder)]):
                    subprocess.run(command, check=True)
                self.addCleanup(subprocess.run, ["umount", "-l", str(folder)], check=False)
            return contextlib.nullcontext()
        self.check_read_only_refusals(self.disk / "state", bound_read_only)

    def test_an_engine_that_cannot_write_its_port_file_ends_and_says_why(self):
        self.engine.close()
        fill(self.disk)
        port_file = self.disk / "run" / "server-1.port"
        port_file.parent.mkdir()
        with tempfile.TemporaryDirectory() as state:
            assert_ends_without_port_file(self, port_file, Path(state), "No space left on device")


def assert_ends_without_port_file(test, port_file, root, reason):
    """An engine started with its state in `root` that cannot write `port_file` ends with
    status 1 and says why in its log, leaving no port file."""
    engine = Child(args=["--port-file", str(port_file)], state_dir=root / "state", key=None)
    test.addCleanup(engine.close)
    test.assertTrue(engine.exited_within(), "the engine went on without its port file")
    test.assertEqual(engine.process.returncode, 1)
    log = (root / "state" / "app.log").read_text(encoding="utf-8")
    test.assertIn("[server] could not write the port file %s: %s; not starting" % (port_file, reason), log)
    test.assertFalse(port_file.exists())


@contextlib.contextmanager
def no_file_grows():
    """While open, no file of this process can take a byte (RLIMIT_FSIZE 0: a write fails with
    "File too large", as one on a full disk does with "No space left on device"); entries can
    still be removed. The signal the limit raises is ignored meanwhile, as it is when the write
    alone should fail."""
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    before = signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (0, hard))
    try:
        yield
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, (soft, hard))
        signal.signal(signal.SIGXFSZ, before)


# What a folder on a read-only mount refuses: any entry made, removed or renamed in it, or a file
# in it opened for writing.
_WRITE_FLAGS = os.O_WRONLY | os.O_RDWR | os.O_CREAT | os.O_TRUNC | os.O_APPEND
_ENTRY_CHANGES = ("unlink", "remove", "rmdir", "mkdir")


@contextlib.contextmanager
def read_only(folders):
    """While open, the folders (and everything below them) answer this process's calls as if
    they were bound read-only: the system calls that would fail with EROFS there fail so, named
    through a folder's fd as the engine names them or by path."""
    tops = [os.path.realpath(folder) for folder in folders]

    def below(path, dir_fd):
        if dir_fd is not None and not os.path.isabs(path):
            path = os.path.join(os.readlink("/proc/self/fd/%d" % dir_fd), path)
        parent = os.path.dirname(os.path.abspath(path))
        return any(parent == top or parent.startswith(top + os.sep) for top in tops)

    def refused(path):
        return OSError(errno.EROFS, os.strerror(errno.EROFS), str(path))

    real = {name: getattr(os, name) for name in _ENTRY_CHANGES + ("open", "rename", "replace")}

    def opened(path, flags, mode=0o777, *, dir_fd=None):
        if flags & _WRITE_FLAGS and below(path, dir_fd):
            raise refused(path)
        return real["open"](path, flags, mode, dir_fd=dir_fd)

    def changing(name):
        def change(path, *args, dir_fd=None, **kw):
            if below(path, dir_fd):
                raise refused(path)
            return real[name](path, *args, dir_fd=dir_fd, **kw)
        return change

    def moving(name):
        def move(src, dst, *, src_dir_fd=None, dst_dir_fd=None):
            if below(src, src_dir_fd) or below(dst, dst_dir_fd):
                raise refused(src)
            return real[name](src, dst, src_dir_fd=src_dir_fd, dst_dir_fd=dst_dir_fd)
        return move

    stand_ins = {"open": opened, "rename": moving("rename"), "replace": moving("replace")}
    stand_ins.update({name: changing(name) for name in _ENTRY_CHANGES})
    with contextlib.ExitStack() as patched:
        for name, stand_in in stand_ins.items():
            patched.enter_context(unittest.mock.patch.object(os, name, stand_in))
        yield


class WithoutMountsTest(EngineCalls, unittest.TestCase):
    """The full disk's rules on an engine in this process, where nothing can be mounted: while no
    file it writes can grow, and while its folders answer as read-only ones; what any user can
    do. The limit keeps app.log from growing too: the log is read from the engine's standard
    error."""

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.state = Path(folder.name) / "state"
        self.said = io.StringIO()
        redirected = contextlib.redirect_stderr(self.said)
        redirected.__enter__()
        self.addCleanup(redirected.__exit__, None, None, None)
        self.start_engine()

    def start_engine(self):
        self.engine = InProcess(state_dir=self.state, settings={"train_sec": 1})
        self.engine.engine.echo = True
        self.addCleanup(self.engine.close)

    def log(self):
        return self.said.getvalue()

    def test_a_clear_removes_every_row_when_no_file_can_grow_and_they_stay_gone(self):
        for n in range(3):
            self.rewrite("%s (%d)" % (DRAFT, n))
        self.assertEqual(len(self.history()), 3)
        with no_file_grows():
            self.assertEqual(self.post("/api/history/clear", {}), (200, {"ok": True}))
            self.assertEqual(self.history(), [])
        self.assertIn("[history] could not save: [Errno 27] File too large", self.log())
        self.engine.close()
        self.start_engine()
        self.assertEqual(self.history(), [])

    def test_a_correction_or_a_style_choice_that_cannot_be_kept_is_refused_and_undone(self):
        self.check_unkept_correction_and_style_choice(no_file_grows, "File too large")

    def test_a_read_only_state_folder_refuses_what_it_cannot_keep(self):
        self.check_read_only_refusals(self.state, read_only)

    def test_a_training_that_ends_when_no_file_can_grow_fails_and_a_retry_keeps_its_style(self):
        self.check_a_training_that_cannot_keep_its_style_fails(no_file_grows, "File too large")

class ClosedPortFolderTest(unittest.TestCase):
    def test_an_engine_that_may_not_write_its_port_file_ends_and_says_why(self):
        if os.geteuid() == 0:
            self.skipTest("a folder's modes do not bind root (the full disk's case is run as root)")
        with tempfile.TemporaryDirectory() as root:
            closed = Path(root) / "closed"
            closed.mkdir(mode=0o500)
            assert_ends_without_port_file(self, closed / "run" / "server-1.port", Path(root), "Permission denied")


if __name__ == "__main__":
    unittest.main()
