"""The style a user chose is the account's: the engine started again over the same state folder
has it active and rewrites in it, in mock mode as in normal mode. A kept choice whose style is
gone falls back to the default style, and the log says so."""

import json
import tempfile
import unittest
from pathlib import Path

from tests.engine_harness import Child, call, wait_until
from api import account
from api import rewrite

EMAIL = "writer@example.com"
TEXT = ("This note is long enough for the engine to take as a draft, and it is written in plain "
        "English so that an engine which checks the writing language takes it as well.")
TRAINED = "blog-1"


class ChosenStyleTest(unittest.TestCase):
    def new_state(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.state = Path(folder.name) / "state"

    def account_dir(self, mock):
        """The account's folder; an engine in normal mode finds the account signed in."""
        email = account.MOCK_EMAIL if mock else EMAIL
        if not mock:
            self.state.mkdir(parents=True, exist_ok=True)
            (self.state / account.ACCOUNT_FILE).write_text(json.dumps({"email": email}), encoding="utf-8")
        return self.state / "accounts" / account.account_for(email)["id"]

    def keep_trained_style(self, folder):
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "styles.json").write_text(json.dumps({"styles": [
            {"sid": TRAINED, "date": "2026-03-02", "lang": "en", "use": "blog", "session": "onb-1a2b"}]}),
            encoding="utf-8")

    def started(self, mock):
        child = Child(state_dir=self.state, mock=mock).started()
        self.addCleanup(child.close)
        return child

    def quit(self, child):
        self.assertEqual(call(child.port, "POST", "/api/quit", {})[0], 200)
        self.assertTrue(child.exited_within())

    def status(self, child):
        status, answer = call(child.port, "GET", "/api/status?lang=en")
        self.assertEqual(status, 200)
        return answer

    def rewritten(self, child):
        status, answer = call(child.port, "POST", "/api/rewrite", {"text": TEXT, "lang": "en"})
        self.assertEqual(status, 200, answer)
        done = wait_until(lambda: (lambda r: r["state"] != "running" and r)(
            call(child.port, "GET", "/api/result?id=" + answer["id"])[1]), 10)
        self.assertEqual(done["state"], "done")
        return done["output"]

    def test_the_chosen_style_is_active_after_a_restart(self):
        cases = [("mock", True, "sample-b"), ("mock", True, TRAINED), ("normal", False, TRAINED)]
        for mode, mock, sid in cases:
            with self.subTest(mode=mode, sid=sid):
                self.new_state()
                self.keep_trained_style(self.account_dir(mock))
                first = self.started(mock)
                self.assertEqual(call(first.port, "POST", "/api/profile", {"sid": sid}),
                                 (200, {"ok": True, "profile": sid}))
                self.quit(first)
                again = self.started(mock)
                status = self.status(again)
                self.assertEqual(status["profile"]["sid"], sid)
                self.assertIn(sid, [ref["sid"] for ref in status["profiles"]])
                self.assertEqual(self.rewritten(again), rewrite.lead("en", 0, sid) + TEXT)

    def test_a_kept_choice_whose_style_is_gone_falls_back_to_the_default(self):
        self.new_state()
        folder = self.account_dir(True)
        self.keep_trained_style(folder)
        first = self.started(True)
        self.assertEqual(call(first.port, "POST", "/api/profile", {"sid": TRAINED})[0], 200)
        self.quit(first)
        (folder / "styles.json").unlink()
        again = self.started(True)
        status = self.status(again)
        self.assertEqual(status["profile"]["sid"], "default")
        self.assertNotIn(TRAINED, [ref["sid"] for ref in status["profiles"]])
        log = (self.state / "app.log").read_text(encoding="utf-8")
        self.assertIn("[profile] the kept style %s no longer exists; now default" % TRAINED, log)


if __name__ == "__main__":
    unittest.main()
