"""The masking choices (the names kept, the words added) live in a file of their own beside the
session: the training hides and keeps what that file says, and a damaged one is set aside and
logged, never passed over for the next masking action to write anew."""

import unittest

from tests import fixtures_training as fx
from tests.test_import_http import ImportCase
from storage import onb_sessions

# A word the user adds to be hidden, which no rule finds as a name.
ADDED = "記録方法"
# The letter's manager, found as a name, kept by the user.
KEPT = fx.MANAGER
# Enough of the user's writing to train on, around the letter's names.
MATERIAL = fx.LETTER + "\n" + "\n".join(fx.REPORT + "(%d)" % n for n in range(90))


class MaskChoicesCase(ImportCase):
    def setUp(self):
        super().setUp()
        self.sid = self.session()
        self.assertEqual(self.engine.post("/api/onb/import", {"sid": self.sid, "paste": MATERIAL})[0], 200)

    def mask(self, op, word):
        status, answer = self.engine.post("/api/onb/mask", {"sid": self.sid, "op": op, "w": word, "k": "name"})
        self.assertEqual(status, 200, answer)
        return answer

    def masks_path(self):
        return self.engine.state_dir / onb_sessions.SESSIONS_DIR / onb_sessions.MASKS_DIR / (self.sid + ".json")

    def trained(self):
        """What the training keeps of the session's writing, with the names it hid hidden."""
        status, answer = self.engine.post("/api/train", {"sid": self.sid})
        self.assertEqual(status, 200, answer)
        return "\n".join(onb_sessions.stored_texts(self.engine.engine, "ja"))


class MaskChoicesTrainedTest(MaskChoicesCase):
    def test_the_training_hides_the_added_word_and_keeps_the_kept_name(self):
        self.mask("keep", KEPT)
        self.mask("word_add", ADDED)
        stored = self.trained()
        self.assertEqual((ADDED in stored, KEPT in stored, fx.COMPANY in stored), (False, True, False))
        self.assertIn("新しい", stored)


class DamagedMasksTest(MaskChoicesCase):
    """A masking file cut short or garbled (a disk fault, a sync tool) is set aside as a damaged
    state file is, and logged; the session then shows the choices its own file kept."""

    DAMAGED = [
        ("cut short", lambda data: data[:len(data) // 2]),
        ("garbled", lambda data: b"\x00\xfe" + data[3:]),
        ("without its lists", lambda data: b'{"kept": {}, "words": "' + ADDED.encode("utf-8") + b'"}'),
    ]
    # What comes first after the damage: a read of the session, or the next masking action.
    FIRST = ["a session read", "a masking action"]

    def test_a_damaged_masking_file_is_set_aside_logged_and_not_written_over(self):
        # The session file holds the choices as of its last save (the import after the first
        # action); the masking file alone holds the later one.
        self.mask("word_add", ADDED)
        self.assertEqual(self.engine.post("/api/onb/import", {"sid": self.sid, "paste": fx.MAIL_BODY})[0], 200)
        self.mask("keep", KEPT)
        whole = self.masks_path().read_bytes()
        log = self.engine.state_dir / "app.log"
        for (name, damage), first in [(row, first) for row in self.DAMAGED for first in self.FIRST]:
            with self.subTest(name, first=first):
                for aside in self.masks_path().parent.glob("*.damaged*"):
                    aside.unlink()
                damaged = damage(whole)
                self.masks_path().write_bytes(damaged)
                logged = log.read_text(encoding="utf-8")
                if first == "a session read":
                    answer = self.engine.get("/api/onb/session?sid=" + self.sid)[1]
                    self.assertFalse(self.masks_path().exists())
                else:
                    answer = self.mask("word_add", "三週間")
                    self.assertEqual(onb_sessions.read_json(self.masks_path())["words"],
                                     [{"w": ADDED, "k": "name"}, {"w": "三週間", "k": "name"}])
                aside = self.masks_path().with_name(self.sid + ".json.damaged")
                self.assertEqual(aside.read_bytes(), damaged)
                said = [line for line in log.read_text(encoding="utf-8")[len(logged):].splitlines() if "[state]" in line]
                self.assertEqual(len(said), 1, said)
                self.assertRegex(said[0], r"\[state\] %s\.json dropped \(.+\); kept as %s\.json\.damaged$"
                                 % (self.sid, self.sid))
                # The word added before the session's last save is still hidden, and shown.
                self.assertIn({"w": ADDED, "k": "name"}, answer["mask_words"])
        self.assertFalse(ADDED in self.trained(), "the added word reached the training")


if __name__ == "__main__":
    unittest.main()
