"""A state folder on a disk with no room left: a request that cannot save is refused with the
engine's error key, never a 5xx with a traceback; a rewrite that finished but whose history row
could not be saved says so; and the engine goes on answering once there is room again.

The disk is a small tmpfs mounted for the test; where none can be mounted (no privilege for it),
the test is skipped with the reason the system gave."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from tests.engine_harness import Child, call, wait_until


DISK_SIZE = "3m"
FILL_PIECE = 64 * 1024
DRAFT = " ".join(["Thanks for the notes, I'll send the figures on Friday."] * 8)
PASTE = " ".join(["Here is a paragraph of my own writing about the week at work."] * 400)


def fill(folder):
    """Writes a file into the folder until the disk has no room left; answers its path."""
    path = Path(folder) / "filler"
    with open(path, "wb") as out:
        try:
            while True:
                out.write(b"\0" * FILL_PIECE)
                out.flush()
        except OSError:
            pass
    return path


class FullDiskTest(unittest.TestCase):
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
        self.engine = Child(state_dir=self.disk / "state", key=None)
        self.addCleanup(self.engine.close)
        self.assertTrue(self.engine.wait_port(), "the engine did not start")

    def post(self, path, body):
        return call(self.engine.port, "POST", path, body, timeout=30)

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


if __name__ == "__main__":
    unittest.main()
