import os
import shutil
import tempfile
import time
import unittest
from pathlib import Path

from tests import fixtures_training as fx
from tests.engine_harness import InProcess, wait_until
from readers import doc_readers
from api import profiles
from api import rewrite
from api import training

ACCOUNT = {"id": "acct-files-1", "email": "writer@example.com"}
# What the engine's rewrite puts in front of a Japanese document in the default style.
LEAD = rewrite.lead("ja", 0, profiles.DEFAULT_SID)


class EngineCase(unittest.TestCase):
    def setUp(self):
        # The folder goes after the engine, so that a job still running has stopped writing.
        self.root = tempfile.mkdtemp(prefix="kivo-files-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.start_engine()

    def start_engine(self):
        """A new engine, signed in, with state of its own, in place of the case's engine."""
        self.engine = InProcess(settings={"part_sec": 0.01, "plan_busy_sec": 30})
        self.addCleanup(self.engine.close)
        self.engine.engine.set_account(ACCOUNT, loading=False)


class FilesTest(EngineCase):
    def documents(self):
        return {
            "txt": fx.write(os.path.join(self.root, "memo.txt"), "最初の段落です!\n\n次の段落です?"),
            "md": fx.write(os.path.join(self.root, "note.md"), "# 見出し\n\n本文です!"),
            "docx": fx.write(os.path.join(self.root, "report.docx"), fx.docx(["報告です!", "以上です。"])),
            "pdf": fx.write(os.path.join(self.root, "scan.pdf"), b"%PDF-1.4\n"),
        }

    def wait_job(self):
        return wait_until(lambda: (lambda job: job["state"] != "running" and job)(self.engine.get("/api/files/job")[1]))

    def test_plan_rows_and_totals(self):
        docs = self.documents()
        status, plan = self.engine.post("/api/files/plan", {"paths": list(docs.values()), "lang": "ja", "plan_id": "p1"})
        self.assertEqual(status, 200)
        rows = {row["name"]: row for row in plan["files"]}
        self.assertEqual(rows["scan.pdf"]["error"], "files_error_unsupported")
        self.assertEqual(rows["memo.txt"]["write_paragraphs"], 2)
        self.assertEqual(plan["total_chars"], sum(row.get("chars", 0) for row in plan["files"]))
        self.assertEqual(self.engine.post("/api/files/plan", {"paths": [docs["txt"]], "lang": "en"})[1]["files"][0]["error"],
                         "files_error_not_writing_lang")
        too_many = [docs["txt"]] * 51
        self.assertEqual(self.engine.post("/api/files/plan", {"paths": too_many, "lang": "ja"}),
                         (400, {"error": "files_error_too_many"}))
        # Right after a plan is let go, plans answer "busy" for a moment.
        self.assertEqual(self.engine.post("/api/files/plan/cancel", {"plan_id": "p1"})[0], 200)
        self.assertEqual(self.engine.post("/api/files/plan", {"paths": [docs["txt"]], "lang": "ja"}),
                         (409, {"error": "busy"}))

    def test_a_long_documents_plan_names_the_parts_its_rewrite_runs(self):
        # About 30,000 characters in paragraphs of about 300, as a long report is written; its
        # text is what a person would paste as a draft.
        paragraphs = ["今日の会議では来期の計画について話し合い、担当ごとの課題を確かめた。" * 8
                      + "次回は資料をそろえてから集まることにした。"] * 100
        cases = [("report.txt", "\n\n".join(paragraphs), "\n\n".join(paragraphs)),
                 ("report.docx", fx.docx(paragraphs), "\n".join(paragraphs))]
        for name, data, text in cases:
            with self.subTest(name):
                path = fx.write(os.path.join(self.root, name), data)
                row = self.engine.post("/api/files/plan", {"paths": [path], "lang": "ja"})[1]["files"][0]
                status, answer = self.engine.post("/api/rewrite", {"text": text, "lang": "ja"})
                self.assertEqual(status, 200, answer)
                draft = wait_until(lambda: (lambda r: r["state"] != "running" and r)(
                    self.engine.get("/api/result?id=" + answer["id"])[1]))
                self.assertEqual(draft["state"], "done")
                self.assertEqual(row["presses"], draft["parts"])
                self.assertEqual(self.engine.post("/api/files/start", {"paths": [path], "lang": "ja"})[0], 200)
                job = self.wait_job()
                self.assertEqual((job["files"][0]["state"], job["files"][0]["pieces"]), ("saved", draft["parts"]))
                self.assertEqual(self.engine.post("/api/files/clear", {})[0], 200)

    def test_every_offered_extension_is_read(self):
        exts = self.engine.get("/api/status?lang=ja")[1]["files"]["exts"]
        self.assertTrue(exts)
        for ext in exts:
            with self.subTest(ext=ext):
                data = fx.docx(["本文です。"]) if ext == ".docx" else "本文です。"
                path = fx.write(os.path.join(self.root, "doc" + ext), data)
                row = self.engine.post("/api/files/plan", {"paths": [path], "lang": "ja"})[1]["files"][0]
                self.assertNotIn("error", row)

    def test_job_writes_outputs_beside_the_sources(self):
        docs = self.documents()
        before = {key: Path(path).read_bytes() for key, path in docs.items()}
        taken = fx.write(os.path.join(self.root, "memo_out.txt"), "already here")
        os.symlink(os.path.join(self.root, "elsewhere.txt"), os.path.join(self.root, "note_out.md"))
        self.assertEqual(self.engine.post("/api/files/start", {"paths": [docs["txt"], docs["md"], docs["docx"], docs["pdf"]],
                                                               "lang": "ja", "suffix": "_out"})[0], 200)
        job = self.wait_job()
        self.assertEqual(job["state"], "done")
        states = [(row["name"], row["state"], os.path.basename(row.get("out_path", "")), row.get("error"))
                  for row in job["files"]]
        self.assertEqual(states, [("memo.txt", "saved", "memo_out 2.txt", None),
                                  ("note.md", "saved", "note_out 2.md", None),
                                  ("report.docx", "saved", "report_out.docx", None),
                                  ("scan.pdf", "failed", "", "files_error_unsupported")])
        self.assertEqual(Path(taken).read_text(), "already here")
        self.assertFalse(os.path.exists(os.path.join(self.root, "elsewhere.txt")))
        self.assertEqual(Path(self.root, "memo_out 2.txt").read_text(encoding="utf-8"),
                         LEAD + "最初の段落です!\n\n次の段落です?")
        docx = Path(self.root, "report_out.docx").read_bytes()
        self.assertEqual(doc_readers.docx_paragraphs(docx), [LEAD + "報告です!", "以上です。"])
        self.assertEqual({key: Path(path).read_bytes() for key, path in docs.items()}, before)
        self.assertEqual(self.engine.post("/api/files/clear", {})[0], 200)
        self.assertEqual(self.engine.get("/api/files/job")[1]["state"], "idle")

    def test_a_suffix_that_leaves_the_folder_is_refused(self):
        docs = self.documents()
        for suffix in ("/x", "..", "a\\b", "a\x00b", ""):
            for member in ("suffix", "suffix_partial"):
                with self.subTest(suffix=suffix, member=member):
                    status, _ = self.engine.post("/api/files/start", {"paths": [docs["txt"]], "lang": "ja", member: suffix})
                    self.assertEqual(status, 400)
        self.assertEqual(os.listdir(self.root).count("memo_vavad.txt"), 0)

    def test_stop_leaves_the_rest_stopped(self):
        self.engine.engine.settings.overrides["part_sec"] = 0.5
        # A document of blank lines fails at once (nothing to rewrite), so it is handled while
        # the others still run.
        docs = [fx.write(os.path.join(self.root, "d0.txt"), "\n\n")]
        docs += [fx.write(os.path.join(self.root, "d%d.txt" % n), "段落です。\n" * 4) for n in (1, 2)]
        self.assertEqual(self.engine.post("/api/files/start", {"paths": docs, "lang": "ja"})[0], 200)
        running = wait_until(lambda: (lambda job: job["files"][0]["state"] == "failed" and job)(
            self.engine.get("/api/files/job")[1]))
        self.assertEqual((running["state"], running["done_files"]), ("running", 1))
        self.assertIs(self.engine.get("/api/status?lang=ja")[1]["files_job"], True)
        self.assertEqual(self.engine.post("/api/files/start", {"paths": docs, "lang": "ja"}), (409, {"error": "busy"}))
        self.assertEqual(self.engine.post("/api/files/cancel", {})[0], 200)
        job = self.wait_job()
        self.assertIs(self.engine.get("/api/status?lang=ja")[1]["files_job"], False)
        self.assertEqual(job["state"], "stopped")
        self.assertTrue(all(row["state"] in ("stopped", "partial") for row in job["files"][1:]))
        self.assertEqual(job["done_files"], 3)

    def test_a_quitting_engine_saves_the_part_written(self):
        # Four paragraphs of about a second each: the quit comes while the second is being written.
        self.engine.engine.settings.overrides["part_sec"] = 4.0
        doc = fx.write(os.path.join(self.root, "long.txt"), "一段落目です!\n二段落目です!\n三段落目です!\n四段落目です!")
        self.assertEqual(self.engine.post("/api/files/start", {"paths": [doc], "lang": "ja"})[0], 200)
        self.assertTrue(wait_until(lambda: self.engine.get("/api/files/job")[1]["files"][0].get("piece") == 1))
        started = time.monotonic()
        self.engine.close()
        self.assertLess(time.monotonic() - started, 3.0)
        partial = Path(self.root, "long_vavad_partial.txt")
        self.assertEqual(partial.read_text(encoding="utf-8"), LEAD + "一段落目です!")


class KeyPointsTest(EngineCase):
    def test_schema_per_use(self):
        cases = [(None, "work_mail", ["party", "self", "subject", "points", "numbers", "request"]),
                 ("blog", "blog", ["title", "theme", "events", "numbers", "thoughts"]),
                 ("general", "general", ["title", "points", "numbers", "note"])]
        for use, expected_use, fields in cases:
            with self.subTest(use):
                path = "/api/kp/schema" + ("" if use is None else "?use=" + use)
                schema = self.engine.get(path)[1]
                self.assertEqual(schema["use"], expected_use)
                self.assertEqual([field["id"] for field in schema["fields"]], fields)
                first = schema["fields"][0]
                self.assertEqual(first["name"], "kpf_%s_%s_name" % (expected_use, fields[0]))

    def test_the_fields_follow_the_style_in_use(self):
        engine = self.engine.engine
        for n, use in enumerate(("work_doc", "blog")):
            training._add_style(engine, {"id": "onb-kp%d" % n, "lang": "ja", "use": use}, time.time())
        sids = {style["use"]: style["sid"] for style in training.trained_styles(engine)}
        # The latest style is in use; switching to the other one moves the fields with it.
        for chosen, expected in ((None, "blog"), ("work_doc", "work_doc"), ("default", "blog")):
            with self.subTest(chosen=chosen):
                if chosen is not None:
                    sid = sids.get(chosen, chosen)
                    self.assertEqual(self.engine.post("/api/profile", {"sid": sid})[0], 200)
                self.assertEqual(self.engine.get("/api/status?lang=ja")[1].get("kp_use"), expected)
                schema = self.engine.get("/api/kp/schema")[1]
                self.assertEqual((schema["use"], schema.get("current_use")), (expected, expected))
        engine.set_account(None)
        self.assertNotIn("kp_use", self.engine.get("/api/status?lang=ja")[1])

    def test_values_per_account(self):
        self.assertEqual(self.engine.get("/api/kp/values")[1], {"values": {}, "owner": ACCOUNT["id"]})
        values = {"work_mail": {"party": "山田様", "n": 5}, "blog": "x"}
        self.assertEqual(self.engine.post("/api/kp/values", {"values": values, "owner": ACCOUNT["id"]})[0], 200)
        self.assertEqual(self.engine.get("/api/kp/values")[1]["values"], {"work_mail": {"party": "山田様"}})
        for owner in (None, "someone-else"):
            with self.subTest(owner=owner):
                self.assertEqual(self.engine.post("/api/kp/values", {"values": {}, "owner": owner}),
                                 (409, {"error": "kp_values_owner_changed"}))
        self.engine.engine.settings.overrides["account_loading_sec"] = 30
        self.engine.engine.set_account({"id": "acct-2", "email": "b@example.com"}, loading=True)
        self.assertEqual(self.engine.post("/api/kp/values", {"values": {}, "owner": "acct-2"})[0], 503)
        self.assertEqual(self.engine.get("/api/kp/values")[1], {"values": {}, "account_loading": True})

    def test_assembly(self):
        party, me, subject = "山田様", "ミライ商事 佐藤", "勉強会のご案内と出欠の確認"
        cases = [
            ("work_mail", {"party": party, "self": me}, "- 山田様\n- ミライ商事 佐藤", "too_short"),
            ("work_mail", {"party": party, "self": me, "subject": subject, "points": "駅前の会議室\n\n未申込"},
             "- 山田様\n- ミライ商事 佐藤\n- 勉強会のご案内と出欠の確認\n- 駅前の会議室\n- 未申込", None),
            ("blog", {"events": "材料はスーパーで\n生地が膨らまなかった", "title": "はじめてのパン作り"},
             "- 題: はじめてのパン作り\n- 材料はスーパーで\n- 生地が膨らまなかった", None),
            ("blog", {}, "", "too_short"),
        ]
        for use, values, text, error in cases:
            with self.subTest(use=use, values=values):
                status, answer = self.engine.post("/api/kp/assemble", {"use": use, "values": values})
                self.assertEqual(status, 200)
                self.assertEqual((answer["text"], answer.get("error")), (text, error))
                self.assertEqual(answer["lines"], len([line for line in text.split("\n") if line]))
        long_points = {"party": party, "subject": "あ" * 4100}
        self.assertEqual(self.engine.post("/api/kp/assemble", {"use": "work_mail", "values": long_points})[1]["error"],
                         "too_long")


if __name__ == "__main__":
    unittest.main()
