"""Rewritten documents differ from their sources as a draft of their text does, and keep their
form: a .docx its package, a .txt its encoding and line ends, a Markdown file its markup (the
form is seen through a rewrite that changes every paragraph); a row that fails ends failed and
never holds the job. An
output is no easier to read than its source, and a document whose folder takes no new file is
named in the plan instead of being rewritten for nothing."""

import codecs
import errno
import json
import os
import re
import subprocess
import sys
from pathlib import Path
from unittest import mock

from tests import docx_fixtures as dx
from tests import docx_inline_fixtures as ix
from tests import mail_fixtures as mf
from tests.test_files_keypoints_http import LEAD, EngineCase
from tests.engine_harness import ENGINE_DIR, Child, call, skip_unless_runnable_by, wait_until
from readers import doc_readers
from api import files

NOBODY = 65534

_TEXT = re.compile(r"<w:t(?: [^>]*)?>[^<]*</w:t>|<w:t/>")


class FileOutputsTest(EngineCase):
    def run_job(self, paths, lang="ja"):
        status, answer = self.engine.post("/api/files/start", {"paths": paths, "lang": lang, "suffix": "_out"})
        self.assertEqual(status, 200, answer)
        job = wait_until(lambda: (lambda job: job["state"] != "running" and job)(
            self.engine.get("/api/files/job")[1]))
        self.assertTrue(job, "the job stayed running")
        return job

    def doc(self, name, data):
        return mf.write(os.path.join(self.root, name), data)

    def draft_rewrite(self, text, lang):
        status, answer = self.engine.post("/api/rewrite", {"text": text, "lang": lang})
        self.assertEqual(status, 200, answer)
        done = wait_until(lambda: (lambda r: r["state"] != "running" and r)(
            self.engine.get("/api/result?id=" + answer["id"])[1]))
        self.assertEqual(done["state"], "done")
        return done["output"]

    def test_a_document_is_rewritten_as_a_draft_of_its_text_is(self):
        # A style this account trained, chosen in the style switch.
        (self.engine.engine.account_dir() / "styles.json").write_text(json.dumps({"styles": [
            {"sid": "blog-1", "date": "2026-03-02", "lang": "ja", "use": "blog", "session": "onb-1a2b"}]}))
        self.assertEqual(self.engine.post("/api/profile", {"sid": "blog-1"})[0], 200)
        cases = [
            ("ja", ["今日の会議では来期の計画について話し合い、担当ごとの課題を確かめた。",
                    "次回は資料をそろえてから集まることにした。"]),
            ("en", ["We met today to talk through the plan for next year and what each team has to do.",
                    "Next time we will bring the figures along before we sit down."]),
        ]
        for lang, paragraphs in cases:
            text = "\n".join(paragraphs)
            draft = self.draft_rewrite(text, lang)
            self.assertNotEqual(draft, text)
            for kind, data, read in (("txt", text.encode("utf-8"), lambda out: out.decode("utf-8")),
                                     ("docx", dx.valid_docx([ix.para(ix.run(p)) for p in paragraphs]),
                                      lambda out: "\n".join(doc_readers.docx_paragraphs(out)))):
                with self.subTest(lang=lang, kind=kind):
                    row = self.run_job([self.doc("%s-memo.%s" % (lang, kind), data)], lang)["files"][0]
                    self.assertEqual((row["state"], row["unchanged"]), ("saved", False))
                    self.assertEqual(read(Path(row["out_path"]).read_bytes()), draft)
                    self.assertEqual(self.engine.post("/api/files/clear", {})[0], 200)

    def test_docx_keeps_its_package(self):
        source = self.doc("rich.docx", dx.rich_docx())
        with mock.patch.object(files, "restyle", ix.spelled_out):
            row = self.run_job([source])["files"][0]
        self.assertEqual((row["state"], row["unchanged"]), ("saved", False))
        before, after = dx.members(Path(source).read_bytes()), dx.members(Path(row["out_path"]).read_bytes())
        self.assertEqual(list(after), list(before))
        for name in before:
            if name != "word/document.xml":
                self.assertEqual(after[name], before[name], name)
        old_xml, new_xml = before["word/document.xml"].decode(), after["word/document.xml"].decode()
        # Only the text changed: tables, lists, breaks, fields, styles and the text box stay.
        self.assertEqual(_TEXT.sub("<w:t/>", new_xml), _TEXT.sub("<w:t/>", old_xml))
        self.assertEqual(new_xml.count("枠の中の文です。"), 2)
        self.assertIn("<w:t>かんじ</w:t>", new_xml)
        self.assertEqual(doc_readers.docx_paragraphs(Path(row["out_path"]).read_bytes()), [
            "報告書です！", "最初の文です！太字の続きです！\tタブの後です！", "左の欄です！", "右の欄です！",
            "箇条書きです！", "\n", "図の説明です！", "漢字を含む文です！", "ページ番号は3です！"])

    def test_a_docx_whose_rewrite_changes_nothing_is_unchanged_and_whole(self):
        xml = dx.document_xml().replace("!", "。")
        source = self.doc("calm.docx", dx.rich_docx(xml))
        with mock.patch.object(files, "restyle", ix.spelled_out):
            row = self.run_job([source])["files"][0]
        self.assertEqual((row["state"], row["unchanged"]), ("saved", True))
        self.assertEqual(dx.members(Path(row["out_path"]).read_bytes()), dx.members(Path(source).read_bytes()))

    def test_a_docx_keeps_every_inline_element_in_place(self):
        source = self.doc("inline.docx", dx.valid_docx([case[1] for case in ix.ENGLISH]))
        with mock.patch.object(files, "restyle", ix.spelled_out):
            row = self.run_job([source], lang="en")["files"][0]
        self.assertEqual(row["state"], "saved", row)
        self.assertNotIn("kept_paragraphs", row)
        out = Path(row["out_path"]).read_bytes()
        self.assertEqual(dx.package_faults(out), [])
        for (name, _, expected), got in zip(ix.ENGLISH, dx.inline_view(out)):
            with self.subTest(name):
                self.assertEqual(got, expected)
        self.assertEqual(dx.bold_words(out), ["Do not", "fine"])

    def test_a_docx_paragraph_whose_elements_cannot_be_placed_is_left_and_counted(self):
        source = self.doc("placed.docx", dx.valid_docx([
            ix.para(ix.run("Keep it short"), ix.FOOTNOTE, ix.run(" and plain, please.")),
            ix.para(ix.run("Don't wait.")),
        ]))

        def restyle(paragraphs, lang, sid):
            # Shares no words with the first paragraph: its note has no place in it.
            return ["Completely different words here." if "short" in paragraph else ix.spell_out(paragraph, lang)
                    for paragraph in paragraphs]

        with mock.patch.object(files, "restyle", restyle):
            row = self.run_job([source], lang="en")["files"][0]
        self.assertEqual((row["state"], row["unchanged"], row.get("kept_paragraphs")), ("saved", False, 1))
        out = Path(row["out_path"]).read_bytes()
        self.assertEqual(dx.package_faults(out), [])
        self.assertEqual(dx.inline_view(out), ["Keep it short[fn] and plain, please.", "Do not wait."])

    def test_plain_text_keeps_encoding_bom_and_line_ends(self):
        text = "最初の段落です!\r\n\r\n次の段落です?\r\n"
        done = LEAD + text
        extended = "①の件です!\n㈱ミライの髙橋です。"
        cases = [
            ("sjis.txt", text.encode("cp932"), done.encode("cp932"), None),
            ("euc.txt", text.replace("\r\n", "\n").encode("euc_jp"), done.replace("\r\n", "\n").encode("euc_jp"), None),
            ("bom8.txt", codecs.BOM_UTF8 + text.encode("utf-8"), codecs.BOM_UTF8 + done.encode("utf-8"), None),
            ("bom16.txt", codecs.BOM_UTF16_LE + text.encode("utf-16-le"),
             codecs.BOM_UTF16_LE + done.encode("utf-16-le"), None),
            ("cr.txt", text.replace("\r\n", "\r").encode("utf-8"), done.replace("\r\n", "\r").encode("utf-8"), None),
            # ISO-2022-JP cannot hold the Windows extensions on the way out: UTF-8, said so.
            ("jis.txt", mf.to_iso2022jp(extended), (LEAD + extended).encode("utf-8"), "utf-8"),
        ]
        paths = [self.doc(name, data) for name, data, _, _ in cases]
        job = self.run_job(paths)
        for row, (name, _, expected, encoding) in zip(job["files"], cases):
            with self.subTest(name):
                self.assertEqual(row["state"], "saved")
                self.assertEqual(Path(row["out_path"]).read_bytes(), expected)
                self.assertEqual(row.get("out_encoding"), encoding)
                self.assertIs(row["unchanged"], False)

    def test_markdown_keeps_its_markup(self):
        source = ("---\ntitle: 題です!\n---\n# 見出しです!\n\n本文です! [リンクです!](https://x.example/a!b) と"
                  " ![図です!](a!.png) と `コード!` です!\n\n```\nprint('コード!')\n```\n\n<!-- メモです! -->\n"
                  "- 項目です!\n  1. 入れ子です!\n\n| 欄です! | 値 |\n|---|---|\n| 行です! | 1 |\n\n"
                  "[r]: https://x.example/r!\n")
        expected = source
        for old, new in (("# 見出しです!", "# 見出しです！"), ("本文です! [リンクです!]", "本文です！ [リンクです！]"),
                         ("` です!", "` です！"), ("- 項目です!", "- 項目です！"), ("入れ子です!", "入れ子です！"),
                         ("| 欄です! |", "| 欄です！ |"), ("| 行です! |", "| 行です！ |")):
            self.assertIn(old, expected)
            expected = expected.replace(old, new)
        with mock.patch.object(files, "restyle", ix.spelled_out):
            row = self.run_job([self.doc("post.md", source.encode("utf-8"))])["files"][0]
        self.assertEqual(Path(row["out_path"]).read_text(encoding="utf-8"), expected)

    def test_refused_rows_are_not_written(self):
        cases = [
            ("empty.txt", b"", "ja", "files_error_unreadable"),
            ("blank.md", b"\n\n   \n", "ja", "files_error_unreadable"),
            ("japanese.txt", "日本語の本文です。".encode("utf-8"), "en", "files_error_not_writing_lang"),
            ("damaged.docx", dx.rich_docx()[:300], "ja", "files_error_unreadable"),
        ]
        for name, data, lang, error in cases:
            with self.subTest(name):
                path = self.doc(name, data)
                job = self.run_job([path], lang)
                self.assertEqual((job["state"], job["files"][0]["state"], job["files"][0].get("error")),
                                 ("error", "failed", error))
                self.assertFalse([n for n in os.listdir(self.root) if "_out" in n], os.listdir(self.root))
                self.assertEqual(self.engine.post("/api/files/clear", {})[0], 200)

    def test_a_row_that_breaks_fails_alone_and_frees_the_job(self):
        good = self.doc("good.txt", "本文です!".encode("utf-8"))
        bad = self.doc("bad.txt", "壊れる本文です!".encode("utf-8"))
        real = files.restyle

        def restyle(paragraphs, lang, sid):
            if any("壊れる" in paragraph for paragraph in paragraphs):
                raise RuntimeError("rewrite fault")
            return real(paragraphs, lang, sid)

        with mock.patch.object(files, "restyle", restyle):
            job = self.run_job([bad, good])
        self.assertEqual(job["state"], "done")
        self.assertEqual([(row["state"], row.get("error")) for row in job["files"]],
                         [("failed", "files_error_failed"), ("saved", None)])
        for path, body in (("/api/files/plan", {"paths": [good], "lang": "ja"}),
                           ("/api/files/start", {"paths": [good], "lang": "ja"}),):
            self.assertEqual(self.engine.post(path, body)[0], 200, path)
        self.assertTrue(wait_until(lambda: self.engine.get("/api/files/job")[1]["state"] != "running"))
        self.assertEqual(self.engine.post("/api/files/clear", {})[0], 200)

    def test_an_output_is_no_easier_to_read_than_its_source(self):
        # (source mode, output mode) under the usual umask: the owner may always write it.
        cases = [(0o600, 0o600), (0o640, 0o640), (0o604, 0o604), (0o644, 0o644), (0o400, 0o600),
                 (0o755, 0o644), (0o666, 0o644)]
        old_umask = os.umask(0o022)
        self.addCleanup(os.umask, old_umask)
        paths = []
        for source_mode, _ in cases:
            path = self.doc("mode-%o.txt" % source_mode, "本文です!".encode("utf-8"))
            os.chmod(path, source_mode)
            paths.append(path)
        job = self.run_job(paths)
        for row, (source_mode, wanted) in zip(job["files"], cases):
            with self.subTest("%o" % source_mode):
                self.assertEqual(row["state"], "saved", row)
                self.assertEqual(oct(os.stat(row["out_path"]).st_mode & 0o7777), oct(wanted))

    def test_a_source_swapped_while_its_row_runs_gives_no_wider_output(self):
        # In a folder others may write, the private source is replaced after it was read.
        old_umask = os.umask(0o022)
        self.addCleanup(os.umask, old_umask)
        wide = self.doc("wide.txt", "他人の文です!".encode("utf-8"))
        os.chmod(wide, 0o666)

        def by_file(path):
            staged = path + ".new"
            with open(staged, "wb") as out:
                out.write("他人の文です!".encode("utf-8"))
            os.chmod(staged, 0o666)
            os.replace(staged, path)

        def by_link(path):
            os.unlink(path)
            os.symlink(wide, path)

        self.engine.engine.settings.overrides["part_sec"] = 1.0
        for name, swap in (("a file others may read", by_file), ("a link", by_link)):
            with self.subTest(name):
                source = self.doc("private-%s.txt" % swap.__name__, "本文です!\n\n次です!".encode("utf-8"))
                os.chmod(source, 0o600)
                status, answer = self.engine.post("/api/files/start", {"paths": [source], "lang": "ja", "suffix": "_out"})
                self.assertEqual(status, 200, answer)
                self.assertTrue(wait_until(lambda: self.engine.get("/api/files/job")[1]["files"][0]["state"] == "running"))
                swap(source)
                job = wait_until(lambda: (lambda job: job["state"] != "running" and job)(
                    self.engine.get("/api/files/job")[1]))
                row = job["files"][0]
                self.assertEqual(row["state"], "saved", row)
                self.assertEqual(oct(os.stat(row["out_path"]).st_mode & 0o7777), oct(0o600))
                self.assertEqual(self.engine.post("/api/files/clear", {})[0], 200)

    def test_a_write_killed_part_way_leaves_no_output_and_its_leftover_is_swept(self):
        source = self.doc("plan.docx", dx.valid_docx(["本文です。"]))
        data = b"PK" + os.urandom(1 << 20)
        # A real process killed when its output is written but not yet on disk.
        killed = subprocess.run([sys.executable, "-c", (
            "import os, signal, sys\n"
            "sys.path.insert(0, %r)\n"
            "from api import files\n"
            "os.fsync = lambda fd: os.kill(os.getpid(), signal.SIGKILL)\n"
            "files.write_beside(%r, '_vavad', bytes.fromhex(sys.stdin.read()), 0o600)\n") % (
                str(ENGINE_DIR), source)], input=data.hex(), text=True, capture_output=True)
        self.assertEqual(killed.returncode, -9, killed.stderr)
        names = sorted(os.listdir(self.root))
        self.assertNotIn("plan_vavad.docx", names)
        left = [name for name in names if files.STAGED_NAME.match(name)]
        self.assertEqual(len(left), 1, names)
        # A staged output of an engine that still runs is its own, and stays.
        busy = ".plan_vavad.%d-%s%s" % (os.getppid(), "0" * 16, files.STAGED_END)
        mf.write(os.path.join(self.root, busy), b"PK")

        self.assertEqual(files.write_beside(source, "_vavad", data, 0o600),
                         os.path.join(self.root, "plan_vavad.docx"))
        self.assertEqual(sorted(os.listdir(self.root)), sorted([busy, "plan.docx", "plan_vavad.docx"]))
        self.assertEqual(Path(self.root, "plan_vavad.docx").read_bytes(), data)

    def test_an_output_takes_the_next_free_name_and_never_goes_through_a_link(self):
        def no_hard_links(*args, **kwargs):
            raise PermissionError(errno.EPERM, "no hard links on this file system")

        # A file system without hard links (a FAT stick) is written to by a rename that
        # replaces nothing.
        for name, link in (("hard links", os.link), ("no hard links", no_hard_links)):
            with self.subTest(name), mock.patch.object(os, "link", link):
                folder = os.path.join(self.root, name)
                source = mf.write(os.path.join(folder, "memo.txt"), "本文です!".encode("utf-8"))
                elsewhere = os.path.join(folder, "elsewhere.txt")
                mf.write(os.path.join(folder, "memo_out.txt"), b"kept")
                os.symlink(elsewhere, os.path.join(folder, "memo_out 2.txt"))
                target = files.write_beside(source, "_out", b"new", 0o600)
                self.assertEqual(target, os.path.join(folder, "memo_out 3.txt"))
                self.assertEqual(Path(target).read_bytes(), b"new")
                self.assertEqual(Path(folder, "memo_out.txt").read_bytes(), b"kept")
                self.assertFalse(os.path.lexists(elsewhere))
                self.assertEqual(sorted(os.listdir(folder)),
                                 ["memo.txt", "memo_out 2.txt", "memo_out 3.txt", "memo_out.txt"])

    def test_a_document_in_a_folder_that_takes_no_file_is_named_in_the_plan(self):
        # Permissions do not bind root: the engine then runs as another user.
        user = NOBODY if os.geteuid() == 0 else None
        if user is not None:
            skip_unless_runnable_by(self, user)
        os.chmod(self.root, 0o755)
        shut, open_ = os.path.join(self.root, "shut"), os.path.join(self.root, "open")
        os.mkdir(shut)
        os.mkdir(open_)
        if user is not None:
            os.chown(open_, user, user)
        body = "最初の段落です!\n\n次の段落です?".encode("utf-8")
        paths = [mf.write(os.path.join(folder, "memo.txt"), body) for folder in (shut, open_)]
        os.chmod(shut, 0o555)
        engine = Child(user=user).started()
        self.addCleanup(engine.close)
        status, plan = call(engine.port, "POST", "/api/files/plan", {"paths": paths, "lang": "ja"})
        self.assertEqual(status, 200, plan)
        shut_row, open_row = plan["files"]
        self.assertEqual(shut_row.get("error"), "files_error_save_failed", shut_row)
        self.assertNotIn("presses", shut_row)
        self.assertNotIn("error", open_row)
        self.assertGreater(open_row["presses"], 0)
        self.assertEqual(plan["total_presses"], open_row["presses"])
