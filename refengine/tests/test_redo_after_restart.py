"""A history row from before the engine started again is redone by its job id, as the
application sends it for a restored row: whole or by a part, over a hand correction, with the
redos it had left; rows the store kept before rows held what a redo needs are redone too."""

import shutil
import tempfile
import unittest
from pathlib import Path

from api import history
from text import redo_rows
from api import rewrite
from storage import state_files
from tests.engine_harness import InProcess, wait_until
from tests.test_rewrite import LONG, SHORT

CORRECTION = " [hand corrected]"

# Each case: what is done before the restart (a hand correction of the last part, redos of the
# whole result) and the redo then asked for.
CASES = [
    ("the whole result", {"redos": 0}, {}),
    ("one part", {"redos": 0}, {"part": 2}),
    ("the first part", {"redos": 0}, {"part": 1}),
    ("a corrected part, without revert", {"corrected": True}, {"part": 3}),
    ("a corrected part, with revert", {"corrected": True}, {"part": 3, "revert": True}),
    ("a part beside a correction", {"corrected": True}, {"part": 1}),
    ("the whole corrected result, with revert", {"corrected": True}, {"revert": True}),
    ("a result with no redo left", {"redos": rewrite.REDO_LIMIT}, {}),
    # Redone once, so that every part's output has a lead of its own, then corrected across
    # the seam of parts 2 and 3: the redo of one of them shows the other's output again, which
    # the correction had hidden.
    ("a part of a correction over two parts", {"redos": 1, "across": True}, {"part": 2, "revert": True}),
    ("the other part of a correction over two parts", {"redos": 1, "across": True}, {"part": 3, "revert": True}),
    ("a part with no redo left", {"part_redos": rewrite.PART_REDO_LIMIT}, {"part": 2}),
]

# The layouts of a kept row: as the engine writes it now, and as earlier versions did.
LAYOUTS = ("kept now", "older")


def row_files(state):
    return [path for path in state.glob("accounts/*/history/*.json") if path.name != "index.json"]


def as_older_layout(state):
    """Rewrites every kept row as earlier versions wrote it: without what a redo needs."""
    for path in row_files(state):
        row = state_files.read_json(path)
        row.pop(redo_rows.FIELD, None)
        state_files.write_json(path, row)


def without_leads(text):
    for lead in rewrite.LEADS["en"]:
        text = text.replace(lead, "")
    return text


def figures(answer):
    """What the application shows of a result's redos, and the texts without their styling."""
    redo = answer["redo"]
    return (redo["left"], redo["edited"],
            [(p["i"], p["left"], p["edited"], p.get("reverts")) for p in redo["parts"]],
            without_leads(answer["output"]))


class RedoAfterRestartTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = Path(folder.name)
        self.engines = []

    def tearDown(self):
        for engine in self.engines:
            engine.close()

    def engine(self, state):
        engine = InProcess(state_dir=state)
        self.engines.append(engine)
        return engine

    def finish(self, engine, ident):
        def ended():
            status, answer = engine.get("/api/result?id=" + ident)
            self.assertEqual(status, 200, answer)
            return answer if answer["state"] != "running" else None
        return wait_until(ended)

    def redo(self, engine, body):
        """(status, the finished answer or the refusal)."""
        status, answer = engine.post("/api/redo", body)
        if status != 200:
            return status, answer
        return status, self.finish(engine, answer["id"])

    def shown(self, engine, state, before):
        """The result as it stands after `before`, its row saved in `state`."""
        status, answer = engine.post("/api/rewrite", {"text": LONG, "lang": "en"})
        self.assertEqual(status, 200, answer)
        done = self.finish(engine, answer["id"])
        if before.get("corrected"):
            status, _ = engine.post("/api/output", {"id": done["id"], "text": done["output"] + CORRECTION})
            self.assertEqual(status, 200)
            done = self.finish(engine, done["id"])
        for body in [{}] * before.get("redos", 0) + [{"part": 2}] * before.get("part_redos", 0):
            status, done = self.redo(engine, dict(body, id=done["id"]))
            self.assertEqual(status, 200, done)
        if before.get("across"):
            # The second part's last letter and the break after it become words of the user's.
            second, third = done["pairs"][1]["out"], done["pairs"][2]["out"]
            seam = done["output"].index(third)
            end = done["output"].rindex(second, 0, seam) + len(second)
            status, _ = engine.post("/api/output", {"id": done["id"], "text": done["output"][:end - 1]
                                                    + " and, by hand, " + done["output"][seam:]})
            self.assertEqual(status, 200)
            done = self.finish(engine, done["id"])
            self.assertEqual([part.get("reverts") for part in done["redo"]["parts"][1:3]], [[2, 3], [2, 3]])
        return done

    def test_a_row_of_an_earlier_run_is_redone_as_in_the_run_that_wrote_it(self):
        for layout in LAYOUTS:
            for name, before, asked in CASES:
                with self.subTest(layout=layout, case=name):
                    state = self.root / layout / name / "state"
                    first = self.engine(state)
                    done = self.shown(first, state, before)
                    restored = self.root / layout / name / "restored"
                    shutil.copytree(state, restored, symlinks=True)
                    # The same redo in the run that wrote the row says what it is to give.
                    expected = self.redo(first, dict(asked, id=done["id"]))
                    if layout == "older":
                        as_older_layout(restored)
                    again = self.engine(restored)
                    # The application reads the history first and restores a row of it.
                    row = again.get("/api/history")[1]["items"][0]
                    self.assertEqual((row["id"], row["output"]), (done["id"], done["output"]))
                    got = self.redo(again, dict(asked, id=row["id"]))
                    self.assertEqual(got[0], expected[0], got[1])
                    if got[0] != 200:
                        self.assertEqual(got[1], expected[1])
                        continue
                    self.assertEqual(got[1]["state"], "done", got[1])
                    self.assertEqual(got[1]["redo"]["root"], done["redo"]["root"])
                    self.assertEqual(figures(got[1]), figures(expected[1]))
                    if layout == "kept now" or asked.get("part") == 1:
                        # An older row's style is not known: a part redone that had no lead of
                        # its own may take another lead than the run that wrote it would.
                        self.assertEqual(got[1]["output"], expected[1]["output"])
                    rows = again.get("/api/history")[1]["items"]
                    self.assertEqual([(r["id"], r["output"]) for r in rows],
                                     [(got[1]["id"], got[1]["output"])], "the redo replaces its row")
                    # And the redone row is redone after a further restart too.
                    again.close()
                    self.engines.remove(again)
                    third = self.engine(restored)
                    third.get("/api/history")
                    status, answer = third.post("/api/redo", {"id": got[1]["id"], "part": 1})
                    redo = got[1]["redo"]
                    self.assertEqual(status, 200 if redo["left"] and redo["parts"][0]["left"] else 409, answer)

    def test_a_row_past_the_newest_ten_is_redone_from_its_file(self):
        # The engine keeps the rows of the page it answers in memory; an older row restored (the
        # application keeps a restored row's id) is read from its file for the redo.
        state = self.root / "state"
        first = self.engine(state)
        done = self.shown(first, state, {})
        for n in range(history.PAGE_ROWS):
            status, answer = first.post("/api/rewrite", {"text": "%s (%d)" % (SHORT, n), "lang": "en"})
            self.assertEqual(status, 200, answer)
            self.finish(first, answer["id"])
        restored = self.root / "restored"
        shutil.copytree(state, restored, symlinks=True)
        expected = self.redo(first, {"id": done["id"], "part": 2})
        again = self.engine(restored)
        self.assertNotIn(done["id"], [row["id"] for row in again.get("/api/history")[1]["items"]])
        got = self.redo(again, {"id": done["id"], "part": 2})
        self.assertEqual(got[0], 200, got[1])
        self.assertEqual((got[1]["output"], figures(got[1])), (expected[1]["output"], figures(expected[1])))

    def test_a_run_begun_within_the_second_the_last_one_ended_keeps_its_rows_apart(self):
        state = self.root / "state"
        rows = []
        for run in range(2):
            engine = self.engine(state)
            engine.engine.clock.now = lambda: 1797000000.0
            status, answer = engine.post("/api/rewrite", {"text": LONG, "lang": "en"})
            self.assertEqual(status, 200, answer)
            self.finish(engine, answer["id"])
            rows = engine.get("/api/history")[1]["items"]
            engine.close()
            self.engines.remove(engine)
        self.assertEqual(len({row["id"] for row in rows}), 2, [row["id"] for row in rows])

    def test_what_is_no_finished_row_of_the_account_is_not_redone(self):
        state = self.root / "state"
        first = self.engine(state)
        done = self.shown(first, state, {})
        first.close()
        self.engines.remove(first)
        row_file, = row_files(state)
        row = state_files.read_json(row_file)
        # An older row whose output no longer shows its parts cannot be read back: it is
        # still listed, and refused as a result that cannot be redone, not as a passing fault.
        row.pop(redo_rows.FIELD)
        row["output"] = "Not what the parts gave."
        state_files.write_json(row_file, row)
        again = self.engine(state)
        self.assertEqual(again.get("/api/history")[1]["items"][0]["output"], row["output"])
        cases = [
            ("an older row not read back", {"id": done["id"]}, 409, "status_error_redo_limit_item"),
            ("an id no row has", {"id": done["id"] + "x"}, 404, "status_error_generic"),
            ("no id", {}, 404, "status_error_generic"),
        ]
        for name, body, status, key in cases:
            with self.subTest(name):
                answer = again.post("/api/redo", body)
                self.assertEqual((answer[0], answer[1]["error"]), (status, key))


if __name__ == "__main__":
    unittest.main()
