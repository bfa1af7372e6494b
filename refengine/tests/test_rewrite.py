"""Rewrite jobs over real HTTP against an engine in this process."""

import time
import unittest
from urllib.parse import quote

from api import rewrite
from tests.engine_harness import HANG_S, InProcess, wait_until
from text import splitter
from text import units

SENTENCE = ("This paragraph is here to give the engine something to chew on, and it is padded "
            "out so that the chunker has to cut the draft into several pieces rather than "
            "passing it through whole. ")
LONG = "\n\n".join("Paragraph %d. %s" % (i, SENTENCE * 2) for i in range(4))
SHORT = ("KIVO Vavad hotkey selftest draft. This paragraph exists only to give the mock engine "
         "something long enough to accept, so the capture and paste handlers can be exercised "
         "without a person pressing any keys at all.")


class RewriteTestBase(unittest.TestCase):
    settings = {}

    def setUp(self):
        self.e = InProcess(settings=self.settings)

    def tearDown(self):
        self.e.close()

    def start(self, text=LONG, lang="en", **extra):
        status, body = self.e.post("/api/rewrite", dict({"text": text, "lang": lang}, **extra))
        self.assertEqual(status, 200, body)
        return body["id"]

    def result(self, ident):
        status, body = self.e.get("/api/result?id=" + ident)
        self.assertEqual(status, 200, body)
        return body

    def finish(self, ident, seconds=HANG_S):
        return wait_until(lambda: (lambda r: r if r["state"] != "running" else None)(
            self.result(ident)), seconds)


class JobLifeTest(RewriteTestBase):
    def test_long_draft_grows_in_parts_and_ends_with_the_given_text(self):
        ident = self.start()
        samples, chunks = [], set()
        while True:
            answer = self.result(ident)
            if answer["state"] != "running":
                break
            samples.append(len(answer["partial"]))
            chunks.add(answer["progress"]["chunks"])
            time.sleep(0.03)
        self.assertEqual(answer["state"], "done")
        self.assertEqual(samples, sorted(samples), "partial went backwards")
        self.assertGreaterEqual(len(set(samples)), 3)
        self.assertGreaterEqual(max(chunks), 2)
        output = answer["output"]
        self.assertTrue(output.endswith(LONG))
        self.assertGreater(len(output), len(LONG))
        self.assertTrue(any(p["out"] != p["in"] and p["out"].endswith(p["in"])
                            for p in answer["pairs"]), "no pair carries an insertion")
        self.assertEqual("".join(p["in"] for p in answer["pairs"]).replace("\n", ""),
                         LONG.replace("\n", ""))
        self.assertEqual(answer["parts"], len(answer["redo"]["parts"]))

    def test_status_is_busy_while_a_job_runs_and_a_second_job_is_refused(self):
        self.e.post("/api/load")
        wait_until(lambda: self.e.get("/api/status")[1]["state"] == "ready")
        ident = self.start()
        self.assertEqual(self.e.get("/api/status")[1]["state"], "busy")
        status, body = self.e.post("/api/rewrite", {"text": SHORT, "lang": "en"})
        self.assertEqual((status, body["error"]), (409, "status_busy"))
        self.finish(ident)
        self.assertEqual(self.e.get("/api/status")[1]["state"], "ready")

    def test_cancel_keeps_the_partial_text(self):
        # Parts slow enough that the job is still running when the cancel comes on a busy machine.
        self.e.engine.settings.overrides["part_sec"] = 1
        ident = self.start()
        wait_until(lambda: len(self.result(ident)["partial"]) > 0)
        self.assertEqual(self.e.post("/api/cancel", {"id": ident})[0], 200)
        answer = self.result(ident)
        self.assertEqual(answer["state"], "canceled")
        self.assertTrue(answer["partial"])
        time.sleep(0.3)
        self.assertEqual(self.result(ident)["partial"], answer["partial"], "grew after cancel")

    def test_again_gives_a_new_job_with_another_styling(self):
        first = self.finish(self.start(SHORT))
        status, body = self.e.post("/api/again", {"id": first["id"]})
        self.assertEqual(status, 200)
        second = self.finish(body["id"])
        self.assertNotEqual(body["id"], first["id"])
        self.assertEqual(second["regen"], 1)
        self.assertNotEqual(second["output"], first["output"])
        self.assertTrue(second["output"].endswith(SHORT))

    def test_input_refusals(self):
        cases = [
            ("too short en", "word " * 23, "en", None, 400, "input_too_short"),
            ("too long en", "word " * 14001, "en", None, 400, "input_too_long_words"),
            ("too short ja", "あ" * 49, "ja", None, 400, "input_too_short"),
            ("too long ja", "あ" * 30001, "ja", None, 400, "input_too_long"),
            ("unknown form", SHORT, "en", "points", 400, "status_error_generic"),
            ("unknown job", None, None, None, 404, "status_error_generic"),
        ]
        for name, text, lang, form, status, key in cases:
            with self.subTest(name):
                if text is None:
                    got = self.e.get("/api/result?id=nope")
                else:
                    body = {"text": text, "lang": lang}
                    if form:
                        body["form"] = form
                    got = self.e.post("/api/rewrite", body)
                self.assertEqual((got[0], got[1]["error"]), (status, key))

    def test_exact_limits_are_taken(self):
        for text, lang in (("word " * 24, "en"), ("あ" * 50, "ja")):
            with self.subTest(lang):
                ident = self.start(text, lang, form="draft")
                self.assertEqual(self.finish(ident)["state"], "done")

    def test_plan(self):
        cases = [(1530, "ja", 2), (500, "ja", 1), (1200, "en", 9), (20000, "ja", 25)]
        for count, lang, parts in cases:
            with self.subTest(count=count, lang=lang):
                status, plan = self.e.get(
                    "/api/rewrite/plan?units=%d&lang=%s&form=draft" % (count, lang))
                self.assertEqual(status, 200)
                self.assertEqual(plan["parts"], parts)
                self.assertEqual(plan["confirm"], parts > 8)
                self.assertGreaterEqual(plan["eta_sec"], 1)
                self.assertIn("limit", plan)
        # Eighteen digits, what every client's 64-bit count can send, still get a plan.
        self.assertEqual(self.e.get("/api/rewrite/plan?units=%d&lang=en" % (10 ** 18 - 1))[0], 200)

    def test_the_plan_names_as_many_parts_as_the_job_runs(self):
        paragraph = "今日の会議では来期の計画について話し合い、担当ごとの課題を確かめた。" * 9
        cases = [
            # 30,000 characters in paragraphs of about 300.
            ("ja paragraphs", "ja", "\n\n".join([paragraph[:298]] * 100) + "。" * 2),
            ("ja one block", "ja", paragraph * 30),
            ("en paragraphs", "en", "\n\n".join("Paragraph %d. %s" % (i, SENTENCE * 2) for i in range(40))),
            ("en lines", "en", "\n".join(SENTENCE for _ in range(90))),
        ]
        for name, lang, draft in cases:
            with self.subTest(name):
                count = units.count(draft, lang)
                status, plan = self.e.get("/api/rewrite/plan?units=%d&lang=%s&form=draft" % (count, lang))
                self.assertEqual(status, 200, plan)
                ident = self.start(draft, lang)
                try:
                    self.assertEqual(self.result(ident)["parts"], plan["parts"])
                finally:
                    self.assertEqual(self.e.post("/api/cancel", {"id": ident})[0], 200)
        self.assertEqual(units.count(cases[0][2], "ja"), 30000)

    def test_a_bad_units_query_is_a_400(self):
        cases = [
            ("letters", "x"),
            ("missing", ""),
            ("negative", "-5"),
            ("fraction", "1.5"),
            ("superscript two", quote("\u00b2")),
            ("Arabic-Indic digits", quote("\u0661\u0662")),
            ("a number that overflows a float", "9" * 400),
            ("more digits than the interpreter converts", "7" * 4500),
            ("nineteen digits", str(10 ** 18)),
        ]
        for name, units in cases:
            with self.subTest(name):
                status, body = self.e.get("/api/rewrite/plan?units=%s&lang=en&form=draft" % units)
                self.assertEqual((status, body), (400, {"error": "status_error_generic"}))


class SplitTest(unittest.TestCase):
    def test_parts_join_to_the_text_and_are_cut_at_breaks(self):
        line = "会議の記録です。" * 40
        cases = [
            # (name, text, lang, the separators between the parts)
            ("paragraphs", "\r\n\r\n".join([line] * 6), "ja", {"\r\n\r\n"}),
            ("lines", "\n".join([line] * 6), "ja", {"\n"}),
            ("no break at all", "あ" * 2500, "ja", {""}),
            # Blank lines reaching past the next cut's place: that part still gets its text.
            ("a long run of blank lines", "あ" * 850 + "\n" * 300 + "あ" * 550, "ja", {"", "\n" * 300}),
            # Blank lines longer than a whole share: no part is made of them alone.
            ("blank lines past a share", line + "\n" * 1300 + "\n\n".join([line] * 3), "ja",
             {"\n" * 1300, "\n\n"}),
            ("blank lines around", "\n\n" + "\n\n".join([line] * 3) + "\n\n\n", "ja", {"\n\n"}),
            ("words", " ".join(["word"] * 400), "en", {" "}),
            ("sentences in words", "We agreed on it. " * 90, "en", {" "}),
            ("short", "A short note of a few words.", "en", set()),
        ]
        for name, text, lang, seps in cases:
            with self.subTest(name):
                parts, found = splitter.split(text, lang)
                self.assertEqual(len(parts), splitter.part_count(units.count(text, lang), lang))
                self.assertEqual("".join(part + sep for part, sep in zip(parts, found + [""])), text)
                self.assertEqual(set(found), seps)
                self.assertTrue(all(part.strip() for part in parts), parts)

    def test_without_spaces_a_part_ends_with_its_sentence(self):
        # Eleven characters a sentence: an even share of the text ends inside one.
        parts, _ = splitter.split("会議の記録をまとめた。" * 181, "ja")
        self.assertEqual(len(parts), 3)
        self.assertEqual([part[-1] for part in parts], ["。"] * 3)


class NotWritingLanguageTest(RewriteTestBase):
    settings = {"scenario": "lang_check"}

    def test_text_in_the_other_language_is_refused(self):
        for text, lang in ((SHORT, "ja"), ("これは日本語の文章です。" * 10, "en")):
            with self.subTest(lang):
                status, body = self.e.post("/api/rewrite", {"text": text, "lang": lang})
                self.assertEqual((status, body["error"]), (400, "input_not_writing_lang"))


class HandCorrectionTest(RewriteTestBase):
    def test_redo_over_a_hand_correction_asks_first(self):
        done = self.finish(self.start())
        ident = done["id"]
        corrected = done["output"] + " [hand corrected]"
        self.assertEqual(self.e.post("/api/output", {"id": ident, "text": corrected})[0], 200)
        after = self.result(ident)
        self.assertEqual(after["output"], corrected)
        self.assertTrue(after["redo"]["edited"])
        marks = [(p["i"], p["edited"]) for p in after["redo"]["parts"]]
        self.assertEqual(marks, [(1, False), (2, False), (3, True)])
        row = self.e.get("/api/history")[1]["items"][0]
        self.assertEqual((row["output"], row["edited"]), (corrected, True))

        # A redo that would overwrite the correction is refused with the range.
        for body in ({"id": ident}, {"id": ident, "part": 3}):
            with self.subTest(body=body):
                status, answer = self.e.post("/api/redo", body)
                self.assertEqual((status, answer["error"], answer["reverts"]),
                                 (409, "redo_reverts_edit", [3, 3]))

        # A redo elsewhere keeps the correction.
        status, answer = self.e.post("/api/redo", {"id": ident, "part": 1})
        self.assertEqual(status, 200)
        kept = self.finish(answer["id"])
        self.assertTrue(kept["output"].endswith(" [hand corrected]"))
        self.assertEqual(kept["redo"]["root"], ident)
        self.assertEqual(kept["redo"]["left"], done["redo"]["left"] - 1)

        # With revert the correction goes.
        status, answer = self.e.post("/api/redo", {"id": kept["id"], "part": 3, "revert": True})
        self.assertEqual(status, 200)
        reverted = self.finish(answer["id"])
        self.assertNotIn("[hand corrected]", reverted["output"])
        self.assertFalse(reverted["redo"]["edited"])
        rows = self.e.get("/api/history")[1]["items"]
        self.assertEqual(len(rows), 1, "a redo must replace its history row")
        self.assertEqual(rows[0]["output"], reverted["output"])

    def test_redo_limit(self):
        ident = self.finish(self.start(SHORT))["id"]
        lefts = []
        for _ in range(3):
            status, answer = self.e.post("/api/redo", {"id": ident})
            self.assertEqual(status, 200)
            done = self.finish(answer["id"])
            lefts.append(done["redo"]["left"])
            ident = done["id"]
        self.assertEqual(lefts, [2, 1, 0])
        status, answer = self.e.post("/api/redo", {"id": ident})
        self.assertEqual((status, answer["error"]), (409, "status_error_redo_limit_item"))


class PartHeadTest(RewriteTestBase):
    def test_the_head_of_a_part_ends_after_a_whole_word(self):
        limit = rewrite.HEAD_CHARS
        cases = [
            ("a part shorter than the limit", "Short part.", "en", "Short part."),
            ("cut back to the last whole word", "The new system handles every order the same day",
             "en", "The new system handles every order the"),
            ("a word that ends at the limit", "x" * (limit - 4) + " abc defgh", "en", "x" * (limit - 4) + " abc"),
            ("a space at the limit", "y" * limit + " tail", "en", "y" * limit),
            ("a first word longer than the limit", "z" * (limit + 10), "en", "z" * limit),
            ("spaces before the cut go", "word " * 7 + "   next thing", "en", ("word " * 7).rstrip()),
            ("Japanese: each character stands alone, a space or not", "はい。 " + "これは長い日本語の文章です。" * 4,
             "ja", ("はい。 " + "これは長い日本語の文章です。" * 4)[:limit]),
        ]
        for name, text, lang, head in cases:
            with self.subTest(name):
                self.assertEqual(rewrite.head_of(text, lang), head)
                self.assertLessEqual(len(rewrite.head_of(text, lang)), limit)

    def test_the_redo_list_shows_whole_words(self):
        done = self.finish(self.start())
        parts = done["redo"]["parts"]
        self.assertGreaterEqual(len(parts), 2)
        for part in parts:
            with self.subTest(part=part["i"]):
                at = done["output"].find(part["head"])
                self.assertGreaterEqual(at, 0, part["head"])
                after = done["output"][at + len(part["head"]):][:1]
                self.assertTrue(after == "" or after.isspace(),
                                "%r is cut inside a word (%r follows)" % (part["head"], after))


class FailAndResumeTest(RewriteTestBase):
    settings = {"scenario": "fail_after=1"}

    def test_failed_job_keeps_its_parts_and_resumes(self):
        ident = self.start()
        stopped = self.finish(ident)
        self.assertEqual(stopped["state"], "error")
        self.assertEqual((stopped["done_parts"], stopped["parts_total"]), (1, 3))
        self.assertTrue(stopped["resumable"])
        self.assertNotIn("stop", stopped)
        self.assertTrue(stopped["partial"])
        status, body = self.e.post("/api/rewrite/resume", {"id": ident})
        self.assertEqual(status, 200)
        done = self.finish(body["id"])
        self.assertEqual(done["state"], "done")
        self.assertTrue(done["output"].startswith(stopped["partial"]))
        self.assertTrue(done["output"].endswith(LONG))


class StopTest(RewriteTestBase):
    def test_stop_reasons(self):
        # The wait outlasts any read on a loaded machine; the test then reads the job with the
        # engine's clock moved past the wait's end instead of waiting for it.
        wait_sec = 30
        clock = self.e.engine.clock
        real_mono = clock.mono

        def after_the_wait(ident):
            clock.mono = lambda: real_mono() + wait_sec
            try:
                return self.result(ident)
            finally:
                clock.mono = real_mono
        for reason in ("wait", "limit"):
            with self.subTest(reason):
                self.e.engine.settings.overrides["scenario"] = "stop=" + reason
                self.e.engine.settings.overrides["wait_sec"] = wait_sec
                ident = self.start()
                stopped = self.finish(ident)
                self.assertEqual((stopped["state"], stopped.get("stop")), ("error", reason))
                self.assertFalse(stopped["resumable"])
                self.assertEqual(self.e.post("/api/rewrite/resume", {"id": ident})[0], 409)
                if reason == "wait":
                    self.assertEqual(stopped["wait_min"], 1)
                    later = after_the_wait(ident)
                    self.assertNotIn("stop", later)
                    self.assertTrue(later["resumable"])
                    self.assertNotIn("wait_min", later)
                    self.assertEqual(self.e.post("/api/rewrite/resume", {"id": ident})[0], 200)
                    self.assertEqual(self.finish(ident)["state"], "done")
                else:
                    self.assertEqual(after_the_wait(ident).get("stop"), "limit")
                self.e.engine.settings.overrides["scenario"] = ""


class SignedOutTest(RewriteTestBase):
    settings = {"scenario": "signed_out"}

    def test_rewrite_needs_an_account(self):
        status, body = self.e.post("/api/rewrite", {"text": SHORT, "lang": "en"})
        self.assertEqual((status, body["error"]), (409, "status_error_signin"))


if __name__ == "__main__":
    unittest.main()
