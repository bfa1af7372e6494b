"""Imports over HTTP: skipped files named with their reasons, damaged and special files as their
own errors, default sender picks, and masking of the kept texts."""

import json
import os
import shutil
import threading

from tests import docx_fixtures as dx
from tests import fixtures_training as fx
from tests import mail_fixtures as mf
from tests.engine_harness import InProcess, wait_until
from tests.test_files_keypoints_http import ACCOUNT, EngineCase
from readers import doc_readers
import masking
from storage import onb_sessions

OWN = mf.OWN


def damaged_docx():
    """name -> a .docx broken in one of the ways real files break."""
    data = dx.rich_docx()
    bad_zlib = bytearray(data)
    start = bad_zlib.find(b"word/document.xml") + len("word/document.xml")
    for offset in range(8, 40, 3):
        bad_zlib[start + offset] ^= 0x5A
    method = bytearray(data)
    # The compression method in the document's local and central headers: one zipfile lacks.
    local = method.find(b"word/document.xml") - 30
    central = method.find(b"word/document.xml", local + 31) - 46
    method[local + 8:local + 10] = (97).to_bytes(2, "little")
    method[central + 10:central + 12] = (97).to_bytes(2, "little")
    encoding = dx.rich_docx(dx.document_xml().replace('encoding="UTF-8"', 'encoding="x-no-such"'))
    return {"truncated.docx": data[: len(data) // 2], "bad_zlib.docx": bytes(bad_zlib),
            "method.docx": bytes(method), "encoding.docx": encoding}


class ImportCase(EngineCase):
    def session(self, lang="ja"):
        status, answer = self.engine.post("/api/onb/start", {"lang": lang})
        self.assertEqual(status, 200, answer)
        sid = answer["sid"]
        self.assertEqual(self.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        return sid

    def handed_over(self, path, lang, name=None):
        """(the text as read, as the training keeps it) for each text a session in `lang` takes of
        the one unit at `path`."""
        sid = self.session(lang)
        self.upload([path], sid)
        status, answer = self.engine.get("/api/onb/session?sid=" + sid)
        self.assertEqual((status, answer["import"]["units"]), (200, 1), (name or path, answer))
        # What the training keeps of the session, as it keeps it.
        session_path = self.engine.state_dir / onb_sessions.SESSIONS_DIR / (sid + ".json")
        session = json.loads(session_path.read_text(encoding="utf-8"))
        hidden = onb_sessions.hidden_words(session)
        return [(body, masking.mask(body, hidden)) for body in onb_sessions.taken_texts(session)]

    def upload(self, paths, sid=None):
        sid = sid or self.session()
        status, answer = self.engine.post("/api/onb/import", {"sid": sid, "paths": paths})
        self.assertEqual(status, 200, answer)
        return answer


class ImportErrorsTest(ImportCase):
    def test_a_damaged_docx_is_its_own_error(self):
        good = mf.write(os.path.join(self.root, "good.txt"), (OWN * 3).encode("utf-8"))
        for name, data in damaged_docx().items():
            with self.subTest(name):
                bad = mf.write(os.path.join(self.root, name), data)
                rows = [(row["name"], row["texts"], row.get("error")) for row in self.upload([bad, good])["files"]]
                self.assertEqual(rows, [(name, 0, "unreadable"), ("good.txt", 1, None)])

    def test_special_files_are_refused_without_opening(self):
        fifo = os.path.join(self.root, "pipe.txt")
        os.mkfifo(fifo)
        # Should a reader open the FIFO after all, this writer lets it finish instead of hanging.
        self.addCleanup(lambda: threading.Thread(target=lambda: open(fifo, "wb").close(), daemon=True).start())
        proc_link = os.path.join(self.root, "environ.txt")
        os.symlink("/proc/self/environ", proc_link)
        good = mf.write(os.path.join(self.root, "good.txt"), (OWN * 3).encode("utf-8"))
        answer = self.upload([fifo, proc_link, "/proc/self/status", "/dev/zero", "/sys/kernel", good])
        self.assertEqual([(row["name"], row.get("error")) for row in answer["files"]], [
            ("pipe.txt", "unreadable"), ("environ.txt", "unreadable"), ("status", "unreadable"),
            ("zero", "unreadable"), ("kernel", "unreadable"), ("good.txt", None)])

    def test_a_folder_names_each_file_it_skipped(self):
        folder = os.path.join(self.root, "mail")
        mf.write(os.path.join(folder, "1.eml"), mf.raw_mail(OWN))
        mf.write(os.path.join(folder, "scan.pdf"), b"%PDF-1.4\n")
        mf.write(os.path.join(folder, "sub", "broken.docx"), b"not a zip")
        mf.write(os.path.join(folder, "empty.txt"), b"  \n")
        mf.write(os.path.join(folder, "Inbox.msf"), b"index")
        mf.write(os.path.join(folder, ".hidden.txt"), OWN.encode("utf-8"))
        os.mkfifo(os.path.join(folder, "pipe"))
        os.symlink("/etc/hostname", os.path.join(folder, "link.txt"))
        rows = [(row["name"], row["type"], row["texts"], row.get("error")) for row in self.upload([folder])["files"]]
        self.assertEqual(rows, [
            ("mail", "folder", 1, None),
            ("mail/empty.txt", "txt", 0, "no_text"),
            ("mail/link.txt", "txt", 0, "unreadable"),
            ("mail/pipe", "file", 0, "unreadable"),
            ("mail/scan.pdf", "pdf", 0, "unsupported"),
            ("mail/sub/broken.docx", "docx", 0, "unreadable"),
        ])


class RewriteOutputsTest(ImportCase):
    def test_an_upload_in_a_later_run_passes_over_what_file_jobs_wrote(self):
        folder = os.path.join(self.root, "reports")
        sources = {"report.docx": fx.docx(["来期の計画についての報告です。" * 3]),
                   "memo.txt": ("打ち合わせのメモです。" * 3).encode("utf-8")}
        paths = [mf.write(os.path.join(folder, name), data) for name, data in sources.items()]
        state = os.path.join(self.root, "state")
        # Jobs as the application starts them in English and in Japanese, the second writing
        # beside the first's outputs; then the engine is started again, as the next day.
        first = InProcess(settings={"part_sec": 0.01}, state_dir=state)
        self.addCleanup(first.close)
        for suffix in ("_rewritten", "_書き換え後", "_rewritten"):
            body = {"paths": paths, "lang": "ja", "suffix": suffix, "suffix_partial": suffix + "_partial"}
            self.assertEqual(first.post("/api/files/start", body)[0], 200)
            job = wait_until(lambda: (lambda job: job["state"] != "running" and job)(first.get("/api/files/job")[1]))
            self.assertEqual([row["state"] for row in job["files"]], ["saved", "saved"])
        first.close()
        self.assertEqual(sorted(os.listdir(folder)), [
            "memo.txt", "memo_rewritten 2.txt", "memo_rewritten.txt", "memo_書き換え後.txt",
            "report.docx", "report_rewritten 2.docx", "report_rewritten.docx", "report_書き換え後.docx"])
        later = InProcess(settings={"part_sec": 0.01}, state_dir=state)
        self.addCleanup(later.close)
        later.engine.set_account(ACCOUNT, loading=False)
        self.engine = later
        sid = self.session()
        rows = self.upload([folder], sid)["files"]
        self.assertEqual([(row["name"], row["texts"], row.get("error")) for row in rows], [("reports", 2, None)])
        kept = onb_sessions.load_unlocked(later.engine, sid)["files"][0]["texts"]
        self.assertEqual(sorted(text["body"] for text in kept),
                         sorted(doc_readers.read_path(path).texts[0].body for path in paths))


    def test_a_new_engine_passes_over_the_outputs_of_every_catalogues_suffix(self):
        # The suffixes the application sends, as its copy catalogues hold them.
        catalogues = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "copy")
        suffixes = []
        for name in sorted(os.listdir(catalogues)):
            if name.startswith("app_strings."):
                with open(os.path.join(catalogues, name), encoding="utf-8") as catalogue:
                    strings = json.load(catalogue)
                suffixes += [(name, strings[key]) for key in ("files_out_suffix", "files_out_suffix_partial")]
        # Every interface language gives both.
        self.assertEqual(len(suffixes), 30)
        folder = os.path.join(self.root, "reports")
        sources = {"report.docx": fx.docx(["来期の計画についての報告です。" * 3]),
                   "memo.txt": ("打ち合わせのメモです。" * 3).encode("utf-8")}
        for name, data in sources.items():
            mf.write(os.path.join(folder, name), data)
        for catalogue, suffix in suffixes:
            for output in ("report%s.docx", "report%s 2.docx", "memo%s.txt", "memo%s 3.txt"):
                text = "書き換えた結果の文書です（%s、%s）。" % (catalogue, output % suffix) * 3
                mf.write(os.path.join(folder, output % suffix),
                         fx.docx([text]) if output.endswith(".docx") else text.encode("utf-8"))
        # A state folder no file job ever ran in.
        self.assertFalse(os.path.exists(os.path.join(self.engine.engine.state_dir, "file_suffixes.json")))
        sid = self.session()
        rows = self.upload([folder], sid)["files"]
        self.assertEqual([(row["name"], row["texts"], row.get("error")) for row in rows], [("reports", 2, None)])
        kept = onb_sessions.load_unlocked(self.engine.engine, sid)["files"][0]["texts"]
        self.assertEqual(sorted(text["body"] for text in kept),
                         sorted(doc_readers.read_path(os.path.join(folder, name)).texts[0].body for name in sources))


class SkippedMessagesTest(ImportCase):
    def test_a_skipped_message_is_named_once_under_its_store_and_typed_by_its_kind(self):
        broken = mf.raw_mail(b"QkFEQjY0!!!@@@Q", cte="7bit").replace(b"7bit", b"base64")
        messages = [mf.raw_mail(OWN + "(1)"), broken, mf.raw_mail(OWN + "(2)")]

        def maildir(folder, names=("0.host:2,S", "1.host:2,S", "2.host:2,S")):
            for name, data in zip(names, messages):
                mf.write(os.path.join(folder, "cur", name), data)
            os.makedirs(os.path.join(folder, "new"), exist_ok=True)
            return folder

        mbox = mf.mbox(messages)
        store = os.path.join(self.root, "store")
        cases = [
            ("an mbox", mf.write(os.path.join(self.root, "n971.mbox"), mbox), ("n971.mbox#2", "mbox")),
            ("an mbox in a folder", os.path.dirname(mf.write(os.path.join(self.root, "mail", "box.mbox"), mbox)),
             ("mail/box.mbox#2", "mbox")),
            ("an export folder", os.path.dirname(mf.write(os.path.join(self.root, "Sent.mbox", "mbox"), mbox)),
             ("Sent.mbox/mbox#2", "mbox")),
            ("a Maildir", maildir(os.path.join(self.root, "Maildir")), ("Maildir/cur/1.host:2,S", "eml")),
            ("a Maildir in a folder", os.path.dirname(maildir(os.path.join(store, "Mail"))),
             ("store/Mail/cur/1.host:2,S", "eml")),
            ("a Maildir++ folder", os.path.dirname(maildir(os.path.join(self.root, "Root", ".Sent"))),
             ("Root/.Sent/cur/1.host:2,S", "eml")),
        ]
        os.makedirs(os.path.join(self.root, "Root", "cur"))
        os.makedirs(os.path.join(self.root, "Root", "new"))
        for name, path, skipped in cases:
            with self.subTest(name):
                rows = [(row["name"], row["type"], row.get("error")) for row in self.upload([path])["files"]]
                self.assertEqual(rows[1:], [skipped + ("unreadable",)])
                self.assertIsNone(rows[0][2])


class LongDocumentTest(ImportCase):
    def test_a_document_over_the_cap_is_taken_up_to_it(self):
        paragraphs = ["長い報告書の%05d段落目です。内容を確かめてから次の段落へ進みます。" % n for n in range(6000)]
        # The fixture's footnote is read after the body.
        total = len("\n".join(paragraphs + ["A note."]))
        long_doc = mf.write(os.path.join(self.root, "long.docx"),
                            dx.valid_docx(["<w:p><w:r><w:t>%s</w:t></w:r></w:p>" % text for text in paragraphs]))
        after = mf.write(os.path.join(self.root, "after.txt"), (OWN * 3).encode("utf-8"))
        answer = self.upload([long_doc, after])
        block, rows = answer["import"], answer["files"]
        self.assertGreater(total, block["cap"])
        # Taken up to the last sentence that fits; the row says how much was taken and left out.
        self.assertTrue(block["cap"] - len(paragraphs[0]) <= block["counted_chars"] <= block["cap"], block)
        self.assertEqual((rows[0]["texts"], rows[0]["counted_chars"], rows[0]["over_cap"], rows[0].get("error")),
                         (1, block["counted_chars"], total - block["counted_chars"], None))
        self.assertEqual((rows[1]["texts"], block["excluded"]), (0, {"over_cap": 1}))


class KeptCountsTest(ImportCase):
    """A session keeps each text's count from its import on: every answer on it, and what a
    masking action or a sender click then gives, is what counting every text afresh gives,
    for the texts taken, short, duplicated, of a sender not picked, taken in part at the cap
    and past it; and a session an earlier version kept, without counts, answers the same."""

    SENTENCES = {
        "en": ["The schedule moved by a week, so I will send the updated plan on Friday.",
               "Could you check the figures in the second table before the review?",
               "We met the supplier yesterday and agreed on\u00a0the new delivery dates."],
        "ja": ["先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。",
               "来週までに修正版をお送りしますので、ご確認をお願いいたします。",
               "担当者の確認を経て、第二段階の作業に移ります。"],
    }
    # Sentences a mail holds, and mails in each store: the own mails come near the cap, the
    # document after them is taken in part, the archive's mails are past it.
    MAIL_SENTENCES = {"en": 40, "ja": 28}
    OWN_MAILS = {"en": 160, "ja": 170}
    DOCUMENT_SENTENCES = {"en": 3000, "ja": 2000}
    ARCHIVE_MAILS = 30

    def mail(self, lang, n, sender="yamada@example.com"):
        sentences = self.SENTENCES[lang]
        body = " ".join(sentences[(n + k) % len(sentences)] + " (%d)" % n for k in range(self.MAIL_SENTENCES[lang]))
        greeting, closing = (("Hi Anna,", "Best regards,\nMia Clarke") if lang == "en"
                             else ("佐藤様", "よろしくお願いいたします。\n山田"))
        return mf.raw_mail("%s\n\n%s\n\n%s\n" % (greeting, body, closing), sender=sender)

    def material(self, lang):
        mails = [self.mail(lang, n) for n in range(self.OWN_MAILS[lang])]
        mails += [self.mail(lang, 0), mf.raw_mail("Thanks, will do." if lang == "en" else "了解です。")]
        mails += [self.mail(lang, 900 + n, "sato@example.com") for n in range(3)]
        sentences = self.SENTENCES[lang]
        # A document whose lines end in CR LF (as Windows programs write them), its words apart by
        # other spaces than the plain one.
        document = "\r\n".join(sentences[n % len(sentences)].replace(" ", "\u3000" if n % 5 else "\u2003 ")
                                for n in range(self.DOCUMENT_SENTENCES[lang]))
        archive = [self.mail(lang, 2000 + n) for n in range(self.ARCHIVE_MAILS)]
        return [mf.write(os.path.join(self.root, lang, "Sent"), mf.mbox(mails)),
                mf.write(os.path.join(self.root, lang, "report.txt"), document.encode("utf-8")),
                mf.write(os.path.join(self.root, lang, "Archive"), mf.mbox(archive))]

    def counted_afresh(self, sid):
        """The engine's answer on the session as its files hold it, with no count kept."""
        path = self.engine.state_dir / onb_sessions.SESSIONS_DIR / (sid + ".json")
        session = onb_sessions.with_masks(self.engine.engine, json.loads(path.read_text(encoding="utf-8")))
        for file in session["files"]:
            for text in file.get("texts", []):
                text.pop(onb_sessions.WORD_COUNT, None)
        return session, json.loads(json.dumps(onb_sessions.answer(self.engine.engine, session)))

    def test_the_answers_are_those_of_every_text_counted_afresh(self):
        for lang in ("en", "ja"):
            with self.subTest(lang):
                sid = self.engine.post("/api/onb/start", {"lang": lang})[1]["sid"]
                self.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})
                answer = self.upload(self.material(lang), sid)
                block = answer["import"]
                # Every way a text is sorted is in the material.
                self.assertEqual(sorted(block["excluded"]), ["dup", "over_cap", "sender", "short"], block)
                self.assertTrue(any(row.get("over_cap") for row in answer["files"]), answer["files"])
                found = block["masked"]["items"][0]
                steps = [
                    ("the import", None),
                    ("a session read", ("GET", "/api/onb/session?sid=" + sid, None)),
                    ("a word added", ("POST", "/api/onb/mask", {"sid": sid, "op": "word_add", "w": "Friday"
                                                                if lang == "en" else "資料", "k": "name"})),
                    ("a name kept", ("POST", "/api/onb/mask", {"sid": sid, "op": "keep", "w": found["w"],
                                                               "k": found["k"]})),
                    ("a sender picked", ("POST", "/api/onb/import/senders", {"sid": sid, "pick": ["sato@example.com"]})),
                    ("every sender picked", ("POST", "/api/onb/import/senders",
                                             {"sid": sid, "pick": ["sato@example.com", "yamada@example.com"]})),
                ]
                for name, call in steps:
                    if call is not None:
                        method, path, body = call
                        status, answer = self.engine.get(path) if method == "GET" else self.engine.post(path, body)
                        self.assertEqual(status, 200, answer)
                    stored, afresh = self.counted_afresh(sid)
                    self.assertEqual(answer, afresh, name)
                # Kept as an earlier version kept it, then read by an engine started on it.
                path = self.engine.state_dir / onb_sessions.SESSIONS_DIR / (sid + ".json")
                path.write_text(json.dumps(stored), encoding="utf-8")
                # The first engine's folder goes with it.
                state = os.path.join(self.root, lang, "state")
                shutil.copytree(self.engine.state_dir, state)
                self.engine.close()
                self.engine = InProcess(settings={"part_sec": 0.01, "plan_busy_sec": 30}, state_dir=state)
                self.addCleanup(self.engine.close)
                self.engine.engine.set_account(ACCOUNT, loading=False)
                status, answer = self.engine.get("/api/onb/session?sid=" + sid)
                self.assertEqual((status, answer), (200, afresh))
                status, answer = self.engine.post("/api/onb/mask", {"sid": sid, "op": "unkeep", "w": found["w"],
                                                                    "k": found["k"]})
                self.assertEqual(answer, self.counted_afresh(sid)[1])


class SendersTest(ImportCase):
    def test_default_pick_is_the_users_own_writing(self):
        news = {"List-Unsubscribe": "<mailto:off@news.example>", "Precedence": "bulk"}
        sent = mf.mbox([mf.raw_mail(OWN + "(%d)" % n) for n in range(3)]
                       + [mf.raw_mail(OWN + "(代理)", sender="boss@example.com")])
        inbox = mf.mbox([mf.raw_mail(OWN + "(佐藤)", sender="sato@example.com"),
                         mf.raw_mail(OWN + "(便り)", sender="news@news.example", headers=news)])
        mine = mf.raw_mail(OWN + "(本人)", sender="Writer <%s>" % ACCOUNT["email"])
        cases = [
            ("sent store", {"Sent": sent, "Inbox": inbox}, ["yamada@example.com"]),
            ("signed-in address", {"Inbox": inbox, "mine.eml": mine}, [ACCOUNT["email"]]),
            ("nothing says who", {"Inbox": inbox}, ["sato@example.com"]),
        ]
        for name, stores, picked in cases:
            with self.subTest(name):
                folder = os.path.join(self.root, name)
                for store, data in stores.items():
                    mf.write(os.path.join(folder, store), data)
                answer = self.upload([folder])
                self.assertEqual([s["addr"] for s in answer["import"]["senders"] if s["picked"]], picked)
                taken = answer["import"]["units"]
                self.assertEqual(taken, sum(s["n"] for s in answer["import"]["senders"] if s["picked"]))

    def test_the_users_pick_stays_after_more_material(self):
        sid = self.session()
        self.upload([mf.write(os.path.join(self.root, "Sent"), mf.mbox([mf.raw_mail(OWN)]))], sid)
        pick = ["sato@example.com"]
        self.assertEqual(self.engine.post("/api/onb/import/senders", {"sid": sid, "pick": pick})[0], 200)
        more = mf.write(os.path.join(self.root, "b.eml"), mf.raw_mail(OWN + "二", sender="sato@example.com"))
        answer = self.upload([more], sid)
        self.assertEqual([s["addr"] for s in answer["import"]["senders"] if s["picked"]], pick)


class MaskingTest(ImportCase):
    def test_names_given_names_and_addresses_are_hidden(self):
        cases = [
            ("山田 太郎 さんから連絡がありました。太郎さんによると、太郎が担当です。",
             "〔＊＊＊＊〕 さんから連絡がありました。〔＊＊〕さんによると、〔＊＊〕が担当です。"),
            ("鈴木　花子様へ。花子から返事が来ました。", "〔＊＊＊＊〕様へ。〔＊＊〕から返事が来ました。"),
            ("詳しくは yamada.taro@example.co.jp までご連絡ください。", "詳しくは 〔＊＊＊＊〕 までご連絡ください。"),
            # Garbled text next to an honorific is not a name.
            ("菴占陸縺輔様にお送りしました。", "菴占陸縺輔様にお送りしました。"),
        ]
        for text, masked in cases:
            with self.subTest(text):
                words = masking.find_names([text], "ja")
                self.assertEqual(masking.mask(text, list(words)), masked)
        english = "Dear John Smith,\nJohn and Johnson met. Write to j.smith@example.com."
        self.assertEqual(masking.mask(english, list(masking.find_names([english], "en"))),
                         "Dear 〔＊＊＊＊〕,\n〔＊＊＊＊〕 and Johnson met. Write to 〔＊＊＊＊〕.")

    def test_company_names_are_listed_whole(self):
        letter = "ひまわり物産株式会社から届きました。" + OWN + "明日は㈱なでしこ銀行とやまと運輸株式会社に伺います。"
        answer = self.engine.post("/api/onb/import", {"sid": self.session(), "paths": [], "paste": letter})[1]
        companies = {item["w"] for item in answer["import"]["masked"]["items"] if item["k"] == "company"}
        self.assertEqual(companies, {"ひまわり物産株式会社", "㈱なでしこ銀行", "やまと運輸株式会社"})

    def test_a_mail_as_outlook_writes_it_is_masked_where_its_names_stand(self):
        body = ("佐藤様\n\nお世話になっております。みらい商事の山田です。\n昨日株式会社あおば建設に伺いました。\n"
                + OWN * 240 + "\n中間報告はお忙しい中様々なご意見をいただいてから送ります。\n\nよろしくお願いいたします。\n\n"
                "株式会社みらい商事\n営業部　山田　太郎\nTEL: 03-1234-5678\n")
        path = mf.write(os.path.join(self.root, "outlook.eml"),
                        mf.raw_mail(mf.to_iso2022jp(body), charset="iso-2022-jp", cte="7bit"))
        sid = self.session()
        answer = self.upload([path], sid)
        words = {(item["w"], item["k"]) for item in answer["import"]["masked"]["items"]}
        self.assertEqual(words, {("佐藤", "name"), ("山田", "name"), ("山田　太郎", "name"), ("太郎", "name"),
                                 ("株式会社あおば建設", "company"), ("株式会社みらい商事", "company"),
                                 ("みらい商事", "company")})
        self.assertEqual(self.engine.post("/api/train", {"sid": sid})[0], 200)
        kept = "".join(path.read_text(encoding="utf-8")
                       for path in (self.engine.state_dir / "accounts").glob("*/stored_texts.json"))
        self.assertEqual([word for word in ("佐藤", "山田", "太郎", "あおば建設", "みらい商事") if word in kept], [])
        self.assertEqual([word for word in ("昨日", "中間報告", "お忙しい中様々な", "営業部") if word not in kept], [])

    def test_a_years_english_mail_is_stored_without_its_names_and_with_its_words(self):
        # Two mails of one writer as Apple Mail and Outlook lay them out, with the greetings,
        # closings and signature blocks people write, and given names that are also words.
        first = ("Hi June,\n\nHope all is well. The review moved to June 3, and May 20 stays the deadline.\n"
                 + mf.OWN_EN * 400 + "\nWill do the summary tonight.\n\nMany thanks, Tom")
        second = ("Hi \u0141ukasz,\n\nThe pumps from M\u00fcller Anlagenbau GmbH arrived. This Summer the office "
                  "closes early.\n" + mf.OWN_EN * 400 + "\n\nKind regards,\nTom Becker\nAccount Manager\n"
                  "Northwind Traders\nTel +44 20 7946 0000\n")
        path = mf.write(os.path.join(self.root, "Sent"), mf.mbox([
            mf.raw_mail(first, sender="tom@example.com"),
            mf.raw_mail(second, sender="tom@example.com", headers={"X-Mailer": "Microsoft Outlook 16.0"})]))
        status, answer = self.engine.post("/api/onb/start", {"lang": "en"})
        sid = answer["sid"]
        self.assertEqual(self.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        answer = self.upload([path], sid)
        listed = {(item["w"], item["k"]) for item in answer["import"]["masked"]["items"]}
        self.assertTrue({("June", "name"), ("Tom", "name"), ("Tom Becker", "name"), ("\u0141ukasz", "name"),
                         ("M\u00fcller Anlagenbau GmbH", "company"), ("Northwind Traders", "company")} <= listed, listed)
        self.assertEqual(self.engine.post("/api/train", {"sid": sid})[0], 200)
        stored = "\n".join(onb_sessions.stored_texts(self.engine.engine, "en"))
        self.assertIn(mf.OWN_EN, stored)
        self.assertEqual([word for word in ("Hi June", "Tom", "Becker", "\u0141ukasz", "M\u00fcller", "Anlagenbau",
                                            "Northwind", "tom@example.com") if word in stored], [])
        self.assertEqual([word for word in ("Hope all is well.", "June 3", "May 20", "Will do the summary",
                                            "This Summer the office", "Many thanks,", "Account Manager",
                                            "Tel +44 20 7946 0000") if word not in stored], [])

    def test_a_years_japanese_mail_is_stored_without_its_names_and_with_its_words(self):
        # Mails of one writer: a first-line self-introduction, a signature with the name's reading
        # and a kana company, a unit-title-name line above a notice, and a name after a request.
        first = ("佐々木です。\n有限会社さくらの見積もりが届きました。八百屋さんの件も進めます。\n" + OWN * 130
                 + "\nよろしくお願いいたします。\n\n佐々木　誠（ささき　まこと）\n株式会社みらい\n")
        second = ("お世話になっております。\n" + OWN * 130 + "\nまことにありがとうございます。\n\n製造部　課長　田中 一郎\n\n"
                  "本メールは機密情報を含みます。\n")
        third = "図面を添付しました。\nご確認をお願いします。\n\n木村\n"
        path = mf.write(os.path.join(self.root, "Sent"), mf.mbox([mf.raw_mail(body) for body in (first, second, third)]))
        sid = self.session()
        answer = self.upload([path], sid)
        listed = {(item["w"], item["k"]) for item in answer["import"]["masked"]["items"]}
        self.assertTrue({("佐々木", "name"), ("ささき　まこと", "name"), ("有限会社さくら", "company"),
                         ("株式会社みらい", "company"), ("田中 一郎", "name"), ("木村", "name")} <= listed, listed)
        self.assertEqual(self.engine.post("/api/train", {"sid": sid})[0], 200)
        stored = "\n".join(onb_sessions.stored_texts(self.engine.engine, "ja"))
        self.assertIn(OWN, stored)
        self.assertEqual([word for word in ("佐々木", "ささき", "さくら", "みらい", "田中", "一郎", "木村")
                          if word in stored], [])
        self.assertEqual([word for word in ("八百屋さん", "まことにありがとうございます。", "製造部　課長", "ご確認をお願いします。",
                                            "本メールは機密情報を含みます。") if word not in stored], [])

    def test_the_kept_texts_are_masked(self):
        letter = ("山田 太郎 さん\n\n" + OWN * 60 + "\n太郎さんにもよろしくお伝えください。連絡先は yamada@example.com です。")
        sid = self.session()
        answer = self.engine.post("/api/onb/import", {"sid": sid, "paths": [], "paste": letter * 4})[1]
        self.assertGreaterEqual(answer["import"]["counted_chars"], answer["import"]["min_any"])
        words = {item["w"] for item in answer["import"]["masked"]["items"]}
        self.assertTrue({"山田 太郎", "太郎", "yamada@example.com"} <= words, words)
        self.assertEqual(self.engine.post("/api/train", {"sid": sid})[0], 200)
        stored = (self.engine.state_dir / "accounts").glob("*/stored_texts.json")
        kept = "".join(path.read_text(encoding="utf-8") for path in stored)
        self.assertTrue(kept)
        for word in ("山田", "太郎", "yamada@example.com"):
            self.assertNotIn(word, kept)
