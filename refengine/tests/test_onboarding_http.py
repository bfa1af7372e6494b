import json
import os
import shutil
import tempfile
import time
import unittest

from tests import fixtures_training as fx
from tests import mail_fixtures as mf
from tests.engine_harness import HANG_S, InProcess, wait_until

ACCOUNT = {"id": "acct-onb-1", "email": "writer@example.com"}
# Pieces per use with a target of 2000 and the language's warm-up minimum.
EXPECTED_PIECES = {
    "ja": {"article": 4, "blog": 4, "essay": 4, "paper": 4, "sns": 8, "work_doc": 5, "work_mail": 8},
    "en": {"article": 6, "blog": 6, "essay": 6, "paper": 6, "sns": 14, "work_doc": 9, "work_mail": 14},
}


def expected_pieces(target, warmup, length):
    return 1 if length < 1 else 1 + -(-max(target - warmup, 0) // length)


class OnbCase(unittest.TestCase):
    settings = {"train_sec": 0.3}

    def setUp(self):
        self.engine = InProcess(settings=self.settings)
        self.addCleanup(self.engine.close)
        self.engine.engine.set_account(ACCOUNT, loading=False)

    def ok(self, method, path, body=None):
        status, answer = (self.engine.get(path) if method == "GET" else self.engine.post(path, body))
        self.assertEqual(status, 200, (path, answer))
        return answer

    def start(self, lang="ja", use="work_mail", route=None):
        sid = self.ok("POST", "/api/onb/start", {"lang": lang})["sid"]
        self.ok("POST", "/api/onb/use", {"sid": sid, "use": use})
        if route:
            self.ok("POST", "/api/onb/route", {"sid": sid, "route": route})
        return sid

    def session(self, sid):
        return self.ok("GET", "/api/onb/session?sid=" + sid)

    def status(self, sid):
        return self.ok("GET", "/api/train/status?sid=" + sid)

    def wait_state(self, sid, states, seconds=HANG_S):
        return wait_until(lambda: self.status(sid)["state"] in states and self.status(sid), seconds)

    def record_path(self, sid):
        return os.path.join(str(self.engine.state_dir), "train", sid + ".json")


class TasksTest(OnbCase):
    def test_catalogue_per_language(self):
        for lang in ("ja", "en"):
            with self.subTest(lang):
                tasks = self.ok("GET", "/api/onb/tasks?lang=" + lang)
                units = tasks["units"]
                self.assertEqual(units["lang"], lang)
                self.assertIs(units["upload"]["write_route"], True)
                got = {use["id"]: expected_pieces(units["onb"]["target"], units["onb"]["warmup_min"], use["len"])
                       for use in tasks["uses"]}
                self.assertEqual(got, EXPECTED_PIECES[lang])
                scenes = tasks["scenes"]
                for use in tasks["uses"]:
                    listed = tasks.get("tasks_" + use["id"]) or tasks["tasks"]
                    self.assertTrue(all(task["prompt"] for task in listed))
                    self.assertTrue(tasks.get("warmup_" + use["id"], tasks["warmup"])["prompt"])
                    for task in listed:
                        self.assertTrue(0 <= task.get("scene", 0) < len(scenes))
                kinds = [key for key in ("material", "scene", "alts")
                         if any(key in task for name, value in tasks.items()
                                if name.startswith("tasks") for task in value)]
                self.assertEqual(kinds, ["material", "scene", "alts"])

    def test_every_use_has_a_different_task_for_each_piece_a_session_takes(self):
        def topic(task):
            return task["prompt"], task.get("material")

        for lang, pieces in EXPECTED_PIECES.items():
            tasks = self.ok("GET", "/api/onb/tasks?lang=" + lang)
            onb = tasks["units"]["onb"]
            # A session whose every piece is as short as a piece may be takes the most tasks.
            most = -(-(onb["target"] - onb["warmup_min"]) // onb["task_min"])
            for use, announced in pieces.items():
                with self.subTest(lang=lang, use=use):
                    listed = tasks["tasks_" + use]
                    warmup = tasks.get("warmup_" + use, tasks["warmup"])
                    # A swap shows an alternative in the place of its task: it must not be
                    # another piece's task either.
                    topics = [topic(warmup)] + [topic(task) for task in listed] + [
                        topic(dict(task, **alt)) for task in listed for alt in task.get("alts", [])]
                    self.assertEqual(len(topics), len(set(topics)), topics)
                    self.assertGreaterEqual(len(listed), max(announced, most))

    def test_unknown_language_is_refused_and_a_scenario_closes_the_write_route(self):
        self.assertEqual(self.engine.get("/api/onb/tasks?lang=fr")[0], 400)
        self.engine.engine.settings.overrides["scenario"] = "write_closed"
        self.assertIs(self.ok("GET", "/api/onb/tasks?lang=ja")["units"]["upload"]["write_route"], False)
        sid = self.start()
        piece = {"sid": sid, "task": "t", "scene": None, "material": None, "text": fx.REPORT * 2, "sec": 5}
        # Neither choosing the route nor a first piece opens it.
        for path, body in [("/api/onb/route", {"sid": sid, "route": "write"}), ("/api/onb/piece", piece)]:
            with self.subTest(path):
                self.assertEqual(self.engine.post(path, body)[0], 409)
        self.assertIsNone(self.session(sid)["route"])


class SessionTest(OnbCase):
    def test_sessions_are_the_accounts_own(self):
        sid = self.start()
        self.assertRegex(sid, r"^onb-[A-Za-z0-9_-]+$")
        for path, status in [("/api/onb/session?sid=onb-unknown", 404),
                             ("/api/onb/session?sid=../../etc", 400),
                             ("/api/onb/session?sid=" + sid, 200)]:
            with self.subTest(path):
                self.assertEqual(self.engine.get(path)[0], status)
        self.engine.engine.set_account({"id": "acct-other", "email": "o@example.com"}, loading=False)
        self.assertEqual(self.engine.get("/api/onb/session?sid=" + sid), (404, {"error": "status_error_generic"}))

    def test_calls_wait_while_the_account_loads(self):
        self.engine.engine.settings.overrides["account_loading_sec"] = 30
        self.engine.engine.set_account(ACCOUNT, loading=True)
        for path, body in [("/api/onb/start", {"lang": "ja"}), ("/api/train", {"sid": "onb-x"})]:
            with self.subTest(path):
                self.assertEqual(self.engine.post(path, body), (503, {"error": "onb_account_loading"}))
        self.assertEqual(self.engine.get("/api/onb/tasks?lang=ja")[0], 200)

    def test_write_route_walk_to_a_finished_training(self):
        # Long enough that the run is still going when it is looked at on a busy machine.
        self.engine.engine.settings.overrides["train_sec"] = 2
        sid = self.start(route="write")
        answer = self.engine.post("/api/onb/piece", {"sid": sid, "task": "t", "scene": None,
                                                     "material": None, "text": "短すぎる。", "sec": 2})
        self.assertEqual(answer, (400, {"error": "input_too_short"}))
        self.assertEqual(self.status(sid)["state"], "none")
        piece = "今日は朝から会議が続き、昼過ぎにようやく資料の見直しに取りかかった。" * 8
        n = 0
        result = None
        while result is None or result["chars"] < result["target"]:
            n += 1
            result = self.ok("POST", "/api/onb/piece", {"sid": sid, "task": "t%d" % n, "scene": 0,
                                                        "material": None, "text": piece, "sec": 30})
            self.assertEqual(result["n"], n)
        self.assertEqual(self.session(sid)["pieces"], n)
        self.assertEqual(self.status(sid)["state"], "running")
        # A second start while the run goes is answered 409.
        self.assertEqual(self.engine.post("/api/train", {"sid": sid})[0], 409)
        done = self.wait_state(sid, ("done", "failed"))
        self.assertEqual(done["state"], "done")
        self.assertEqual(done["selection"]["units_used"], n)
        profiles = [ref["sid"] for ref in self.ok("GET", "/api/status?lang=ja")["profiles"]]
        # The style is listed under an id a person reads: its use and a number.
        self.assertIn("work-mail-1", profiles)
        self.assertFalse([ref for ref in profiles if ref.startswith(sid)], profiles)
        guide = self.ok("GET", "/api/guide?refresh=1")
        self.assertTrue(guide["has_vavad"])
        self.assertEqual(guide["train"]["done"], 1)
        self.assertEqual(guide["train"]["styles"]["held"], [{"lang": "ja", "use": "work_mail"}])
        self.assertEqual(guide["uses"][sid], "work_mail")


class StyleIdTest(OnbCase):
    def train_upload(self, use, root):
        sid = self.start(use=use, route="upload")
        notes = "\n".join("%sの記録を書き直してから二週間がたった。朝の確認にかかる時間は短くなった。(%d日目)" % (use, n)
                          for n in range(300))
        self.ok("POST", "/api/onb/import", {"sid": sid, "paths": [], "paste": notes})
        self.ok("POST", "/api/train", {"sid": sid})
        self.assertEqual(self.wait_state(sid, ("done", "failed"))["state"], "done")
        return sid

    def test_each_style_gets_its_use_and_a_number_and_older_ids_keep_working(self):
        root = tempfile.mkdtemp(prefix="kivo-styles-")
        self.addCleanup(shutil.rmtree, root, True)
        # A style trained before ids were made readable, as it stands in the account's list.
        folder = self.engine.engine.account_dir()
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "styles.json"), "w", encoding="utf-8") as out:
            json.dump({"styles": [{"sid": "onb-5b2d2b358890.s1", "date": "2026-01-05", "lang": "ja",
                                   "use": "blog", "session": "onb-5b2d2b358890"}]}, out)
        for use in ("blog", "blog", "work_mail"):
            self.train_upload(use, root)
        profiles = [ref["sid"] for ref in self.ok("GET", "/api/status?lang=ja")["profiles"]]
        self.assertCountEqual([ref for ref in profiles if ref not in ("default", "sample-b")],
                              ["onb-5b2d2b358890.s1", "blog-1", "blog-2", "work-mail-1"])
        for sid in ("onb-5b2d2b358890.s1", "blog-2"):
            with self.subTest(sid):
                self.assertEqual(self.ok("POST", "/api/profile", {"sid": sid})["profile"], sid)
                self.assertEqual(self.ok("GET", "/api/status?lang=ja")["profile"]["sid"], sid)

    def test_an_id_already_taken_is_passed_over(self):
        from api.training import readable_style_id
        cases = [("blog", set(), "blog-1"), ("blog", {"blog-1", "blog-3"}, "blog-2"),
                 ("work_mail", {"work-mail-1"}, "work-mail-2"), (None, {"default"}, "style-1"),
                 ("", set(), "style-1")]
        for use, taken, expected in cases:
            with self.subTest(use=use, taken=taken):
                self.assertEqual(readable_style_id(use, taken), expected)


class UploadTest(OnbCase):
    def setUp(self):
        super().setUp()
        self.root = tempfile.mkdtemp(prefix="kivo-upload-")
        self.addCleanup(shutil.rmtree, self.root, True)

    def test_upload_of_a_fixture_folder(self):
        paths = fx.material_folder(self.root)
        sid = self.start(route="upload")
        order = ["txt", "md", "docx", "eml", "mbox", "pdf"]
        answer = self.ok("POST", "/api/onb/import", {"sid": sid, "paths": [paths[key] for key in order]})
        rows = [(row["n"], row["type"], row["texts"], row.get("error")) for row in answer["files"]]
        # The mail says Yamada is the user (the mbox is all theirs, Sato's mail is addressed to
        # them): Sato's mail is left out until ticked.
        self.assertEqual(answer["import"]["senders"], [{"addr": "sato@example.com", "n": 1, "picked": False},
                                                       {"addr": "yamada@example.com", "n": 4, "picked": True}])
        self.assertEqual(answer["import"]["excluded"], {"sender": 1})
        answer = self.ok("POST", "/api/onb/import/senders", {"sid": sid, "pick": ["yamada@example.com", "sato@example.com"]})
        rows = [(row["n"], row["type"], row["texts"], row.get("error")) for row in answer["files"]]
        self.assertEqual(rows, [(1, "txt", 1, None), (2, "md", 1, None), (3, "docx", 1, None),
                                (4, "eml", 3, None), (5, "mbox", 2, None), (6, "pdf", 0, "unsupported")])
        block = answer["import"]
        self.assertEqual(block["units"], 8)
        # A row's length is in the session's unit, as the upload list shows it: the mbox's two
        # mails count their characters, not 2, and the rows add up to the amount counted.
        self.assertEqual([row["units"] for row in answer["files"]], [row["counted_chars"] for row in answer["files"]])
        self.assertGreater(answer["files"][4]["units"], 2)
        self.assertEqual(sum(row["units"] for row in answer["files"]), block["counted_chars"])
        self.assertEqual(block["counted_chars"], block["chars"])
        self.assertEqual(block["boiler_lines"], 1)
        self.assertEqual((block["min_any"], block["cap"]), (8000, 200000))
        self.assertEqual(block["senders"], [{"addr": "sato@example.com", "n": 1, "picked": True},
                                            {"addr": "yamada@example.com", "n": 4, "picked": True}])
        self.assertFalse(answer["stored_texts"])
        # Picking one sender leaves the other's mail out, for the reason "sender".
        picked = self.ok("POST", "/api/onb/import/senders", {"sid": sid, "pick": ["yamada@example.com"]})
        self.assertEqual(picked["import"]["excluded"], {"sender": 1})
        self.assertEqual(picked["import"]["units"], 7)
        self.assertEqual([s["picked"] for s in picked["import"]["senders"]], [False, True])
        # Removing the folder's row takes its texts out.
        removed = self.ok("POST", "/api/onb/import/remove", {"sid": sid, "n": 4})
        self.assertEqual([row["n"] for row in removed["files"]], [1, 2, 3, 5, 6])
        self.assertEqual(removed["import"]["units"], 5)
        self.assertEqual(self.engine.post("/api/onb/import/remove", {"sid": sid, "n": 4})[0], 404)
        # With material held, the write route is closed to this session.
        self.assertEqual(self.engine.post("/api/onb/route", {"sid": sid, "route": "write"})[0], 409)

    def test_exclusions_short_duplicate_and_language(self):
        sid = self.start(route="upload")
        english = "This paragraph is written in English and says nothing in Japanese at all here."
        answer = self.ok("POST", "/api/onb/import", {"sid": sid, "paths": [], "paste": fx.REPORT})
        for paste in (fx.REPORT, "短い一文。", english):
            answer = self.ok("POST", "/api/onb/import", {"sid": sid, "paths": [], "paste": paste})
        self.assertEqual(answer["import"]["excluded"], {"dup": 1, "short": 1, "not_ja": 1})
        self.assertEqual(answer["import"]["units"], 1)

    def test_masking_on_a_fixture_letter(self):
        sid = self.start(route="upload")
        first = self.ok("POST", "/api/onb/import", {"sid": sid, "paths": [], "paste": fx.LETTER})
        masked = first["import"]["masked"]
        self.assertEqual(masked["n"], 5)
        items = {(item["w"], item["k"]): item for item in masked["items"]}
        self.assertIn((fx.COMPANY, "company"), items)
        self.assertFalse(items[(fx.MANAGER, "name")]["kept"])

        def mask(op, word, kind="name"):
            body = {"sid": sid, "op": op, "w": word}
            if kind:
                body["k"] = kind
            return self.ok("POST", "/api/onb/mask", body)["import"]["masked"]

        kept = mask("keep", fx.MANAGER)
        self.assertEqual(kept["kept"], 1)
        self.assertEqual(kept["n"], 4)
        self.assertEqual(self.ok("POST", "/api/onb/mask", {"sid": sid, "op": "find", "w": "共有しました"}), {"n": 1})
        self.assertEqual(mask("word_add", "共有しました")["n"], 5)
        answer = self.ok("POST", "/api/onb/mask", {"sid": sid, "op": "word_remove", "w": "共有しました"})
        self.assertEqual((answer["import"]["masked"]["n"], answer["mask_words"]), (4, []))
        self.assertEqual(mask("unkeep", fx.MANAGER)["kept"], 0)
        for word in ("あ" * 61, ""):
            with self.subTest(len(word)):
                status, _ = self.engine.post("/api/onb/mask", {"sid": sid, "op": "word_add", "w": word, "k": "name"})
                self.assertEqual(status, 400)


class BoilerUnitsTest(OnbCase):
    """The import answer tells what the lines left out as boilerplate held, in the session's
    unit: the words or characters of those lines, never more than was handed over."""

    OWN = {"en": [mf.OWN_EN, "The second table still needs the figures from March."],
           "ja": [mf.OWN, "三月の数字は第二表にまだ入っていません。"]}
    ATTRIBUTION = "On Mon, 3 Jun 2024 at 10:00, Anna Berg <anna@example.com> wrote:"
    QUOTED = {"en": ["> Could you send the plan by Friday?", ">> And the figures too, please."],
              "ja": ["> 金曜日までに計画をお送りください。", ">> 数字もお願いします。"]}
    SIGNATURE = ["-- ", "Mia Clarke", "Northwind Traders Ltd.  "]

    @staticmethod
    def amount(lines, lang):
        """The words of `lines`, or their characters without the spaces at their ends."""
        return sum(len(line.split()) if lang == "en" else len(line.strip()) for line in lines)

    def test_the_left_out_lines_are_counted_in_the_sessions_unit(self):
        folder = tempfile.mkdtemp(prefix="kivo-boiler-")
        self.addCleanup(shutil.rmtree, folder, True)
        for lang in ("en", "ja"):
            own = self.OWN[lang]
            reply = [self.ATTRIBUTION] + self.QUOTED[lang]
            # (route, what is handed over, the lines of it left out)
            cases = [("paste", "\n".join(own + [""] + reply), reply),
                     ("txt", "\n".join(own + [""] + reply), reply),
                     ("mbox", "\n".join(own + self.QUOTED[lang] + [""] + self.SIGNATURE), self.QUOTED[lang] + self.SIGNATURE),
                     ("nothing left out", "\n".join(own), [])]
            for route, text, left_out in cases:
                with self.subTest(lang=lang, route=route):
                    sid = self.start(lang=lang, route="upload")
                    body = {"sid": sid, "paths": []}
                    if route == "paste" or route == "nothing left out":
                        body["paste"] = text
                    elif route == "txt":
                        body["paths"] = [mf.write(os.path.join(folder, lang + ".txt"), text.encode("utf-8"))]
                    else:
                        body["paths"] = [mf.write(os.path.join(folder, lang + ".mbox"), mf.mbox([mf.raw_mail(text)]))]
                    block = self.ok("POST", "/api/onb/import", body)["import"]
                    self.assertEqual(block["boiler_lines"], len([line for line in left_out if line.strip()]))
                    self.assertEqual(block["boiler_units"], self.amount(left_out, lang))
                    self.assertLessEqual(block["boiler_units"], self.amount(text.split("\n"), lang))
                    self.assertEqual(block["counted_chars"], self.amount(own, lang) if lang == "en"
                                     else len("\n".join(own)))

    def test_a_session_kept_before_the_figure_answers_without_it(self):
        sid = self.start(lang="en", route="upload")
        self.ok("POST", "/api/onb/import", {"sid": sid, "paths": [], "paste": "\n".join(
            self.OWN["en"] + ["", self.ATTRIBUTION] + self.QUOTED["en"])})
        # Kept so, and read by an engine started on it.
        folder = tempfile.mkdtemp(prefix="kivo-boiler-")
        self.addCleanup(shutil.rmtree, folder, True)
        state = os.path.join(folder, "state")
        shutil.copytree(self.engine.state_dir, state)
        path = os.path.join(state, "onb", sid + ".json")
        with open(path, encoding="utf-8") as stored:
            session = json.load(stored)
        for file in session["files"]:
            del file["boiler_units"]
        with open(path, "w", encoding="utf-8") as stored:
            json.dump(session, stored)
        self.engine.close()
        self.engine = InProcess(settings=self.settings, state_dir=state)
        self.addCleanup(self.engine.close)
        self.engine.engine.set_account(ACCOUNT, loading=False)
        block = self.session(sid)["import"]
        self.assertEqual(block["boiler_lines"], 3)
        self.assertNotIn("boiler_units", block)


class TrainingTest(OnbCase):
    def upload_session(self, paste):
        sid = self.start(route="upload")
        self.ok("POST", "/api/onb/import", {"sid": sid, "paths": [], "paste": paste})
        return sid

    def notes(self, count):
        return "\n".join("記録の方法を変えてから二週間がたった。朝の確認にかかる時間は短くなった。(%d日目)" % n
                         for n in range(count))

    def test_refusals_in_order(self):
        little = self.upload_session(fx.REPORT)
        cases = [
            ({"sid": little, "use_stored": True}, 400, "no_stored_texts"),
            ({"sid": little}, 400, "upload_too_little"),
        ]
        for body, status, key in cases:
            with self.subTest(key):
                self.assertEqual(self.engine.post("/api/train", body), (status, {"error": key}))
        enough = self.upload_session(self.notes(300))
        self.engine.engine.settings.overrides["scenario"] = "no_consent"
        self.assertEqual(self.engine.post("/api/train", {"sid": enough}), (403, {"error": "policy_consent_required"}))
        self.assertEqual(self.status(enough), {"state": "none", "sid": enough, "error": "policy_consent_required"})
        self.assertEqual(self.ok("GET", "/api/guide")["train"]["blocked_by"], "policy_consent")
        overrides = self.engine.engine.settings.overrides
        overrides["scenario"] = ""
        overrides["train_sec"] = 30
        self.ok("POST", "/api/train", {"sid": enough})
        # While the run goes, a start is answered 409 whatever else would refuse it.
        changes = [("again", lambda: None),
                   ("consent missing", lambda: overrides.__setitem__("scenario", "no_consent")),
                   ("material taken out", lambda: self.ok("POST", "/api/onb/import/remove", {"sid": enough, "n": 1}))]
        for label, change in changes:
            with self.subTest(label):
                change()
                self.assertEqual(self.engine.post("/api/train", {"sid": enough})[0], 409)
        for path, status in [("/api/train/status?sid=onb-nothing", 404), ("/api/train/status?sid=a/b", 400)]:
            with self.subTest(path):
                self.assertEqual(self.engine.get(path)[0], status)

    def write_record(self, sid, note, use_stored=False):
        now = time.time()
        record = {"state": "failed", "stage": "learn", "started": now - 60, "updated": now,
                  "note": note, "pid": 0, "sid": sid}
        if use_stored:
            record["use_stored"] = True
        temp = self.record_path(sid) + ".tmp"
        with open(temp, "w") as out:
            json.dump(record, out)
        os.replace(temp, self.record_path(sid))

    def test_a_written_record_turns_the_run_failed(self):
        sid = self.upload_session(self.notes(300))
        self.ok("POST", "/api/train", {"sid": sid})
        self.assertEqual(self.wait_state(sid, ("done",))["state"], "done")
        fired = self.session(sid)["fired_counted"]
        self.assertGreaterEqual(fired, 8000)
        cases = [("upload_too_little", False), ("train_failed", True), ("lost", True)]
        for note, retry in cases:
            with self.subTest(note):
                self.write_record(sid, note)
                status = self.status(sid)
                self.assertEqual((status["state"], status["error"], status["retry"]), ("failed", note, retry))
        self.write_record(sid, "upload_too_little", use_stored=True)
        self.assertTrue(self.status(sid)["use_stored"])
        # Nothing added since the run that had too little: refused.
        self.assertEqual(self.engine.post("/api/train", {"sid": sid}), (400, {"error": "upload_too_little"}))
        added = self.ok("POST", "/api/onb/import", {"sid": sid, "paths": [], "paste": fx.REPORT})
        self.assertGreater(added["import"]["counted_chars"], fired)
        self.ok("POST", "/api/train", {"sid": sid})
        self.assertEqual(self.wait_state(sid, ("done",))["state"], "done")
        # The first run kept the texts: a new session may use them.
        other = self.upload_session(fx.REPORT)
        self.assertTrue(self.session(other)["stored_texts"])
        self.ok("POST", "/api/train", {"sid": other, "use_stored": True})
        self.assertTrue(self.status(other)["use_stored"])

    def test_a_run_on_stored_texts_fires_at_the_sessions_own_amount(self):
        first = self.upload_session(self.notes(300))
        self.ok("POST", "/api/train", {"sid": first})
        self.wait_state(first, ("done",))
        sid = self.upload_session(self.notes(300))
        self.ok("POST", "/api/train", {"sid": sid, "use_stored": True})
        self.assertTrue(self.wait_state(sid, ("done",))["use_stored"])
        # The application compares this figure with the session's counted amount.
        answer = self.session(sid)
        self.assertEqual(answer["fired_counted"], answer["import"]["counted_chars"])
        self.write_record(sid, "upload_too_little", use_stored=True)
        # Stored texts again are not more writing; a paragraph of the session's own is.
        steps = [(None, {"sid": sid, "use_stored": True}, 400),
                 (fx.REPORT, {"sid": sid}, 200)]
        for paste, body, status in steps:
            with self.subTest(paste=bool(paste), body=body):
                if paste:
                    self.ok("POST", "/api/onb/import", {"sid": sid, "paths": [], "paste": paste})
                self.assertEqual(self.engine.post("/api/train", body)[0], status)

    def test_the_amount_used_is_counted_in_the_sessions_unit(self):
        english = " ".join("On day %d the new way of keeping notes saved us about forty seconds a case, "
                           "and fewer entries were missed than the month before." % n for n in range(400))
        cases = [("en", "words", english), ("ja", "chars", self.notes(300))]
        for lang, unit, paste in cases:
            with self.subTest(lang):
                sid = self.start(lang=lang, route="upload")
                answer = self.ok("POST", "/api/onb/import", {"sid": sid, "paths": [], "paste": paste})
                self.assertEqual(answer["unit"], unit)
                self.ok("POST", "/api/train", {"sid": sid})
                done = self.wait_state(sid, ("done", "failed"))
                self.assertEqual(done["state"], "done")
                self.assertEqual(done["selection"]["chars_used"], answer["import"]["counted_chars"])

    def test_a_run_of_an_engine_that_is_gone_is_lost(self):
        sid = self.upload_session(self.notes(300))
        now = time.time()
        os.makedirs(os.path.dirname(self.record_path(sid)), exist_ok=True)
        with open(self.record_path(sid), "w") as out:
            json.dump({"state": "running", "stage": "learn", "started": now, "pid": -1, "sid": sid}, out)
        status = self.status(sid)
        self.assertEqual((status["state"], status["error"], status["retry"]), ("failed", "lost", True))
        self.ok("POST", "/api/train", {"sid": sid, "retry": True})
        self.assertEqual(self.status(sid)["state"], "running")


if __name__ == "__main__":
    unittest.main()
