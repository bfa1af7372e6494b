"""A mail upload leaves the engine answering: status reads are answered while it is read,
sorted and saved, a session changed outside the engine lock loses no other change, and the
calls after it (a sender click, a second import) start from the session kept in memory, with
the same answers as from its file."""

import contextlib
import json
import os
import shutil
import tempfile
import threading
import unittest
from pathlib import Path
from unittest import mock

from tests import mail_fixtures as mf
from tests.engine_harness import InProcess

from readers import doc_readers  # noqa: E402 - the harness puts the engine on the path
from storage import onb_sessions  # noqa: E402
from readers import sender_pick  # noqa: E402
from storage import state_files  # noqa: E402
from storage.engine_state import Engine  # noqa: E402
from serving.routes import Refusal  # noqa: E402

MAILS = 40
IMPORT_TIMEOUT_SEC = 120
# Only a fault waits this long: a status read blocked behind the import's lock.
BLOCKED_SEC = 30


def mbox_file(path):
    sentences = ["先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。",
                 "来週までに修正版をお送りしますので、ご確認をお願いいたします。",
                 "The schedule moved by a week; I will send the updated plan on Friday."]
    mails = []
    for n in range(MAILS):
        body = "\n".join("%s(%d-%d)" % (sentences[(n + line) % 3], n, line) for line in range(20))
        mails.append(mf.raw_mail(body + "\n\n> 前のメールの引用です。", sender="writer%d@example.com" % (n % 5)))
    return mf.write(path, mf.mbox(mails))


class MboxEngineTest(unittest.TestCase):
    """An engine and an mbox file to hand over to it."""

    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.addCleanup(self._dir.cleanup)
        self.mbox = mbox_file(os.path.join(self._dir.name, "archive.mbox"))
        self.engine = InProcess()
        self.addCleanup(self.engine.close)

    def upload_session(self):
        status, answer = self.engine.post("/api/onb/start", {"lang": "ja"})
        self.assertEqual(status, 200, answer)
        sid = answer["sid"]
        self.assertEqual(self.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        return sid


class ImportStepsTest(MboxEngineTest):
    """At each long step of an import (reading, changing the session, writing it, building the
    answer) a status read is made from another thread and must be answered before the step goes
    on: a step that held the engine lock would keep it waiting. How long reads take meanwhile is
    measured in benchmarks/engine_mbox_import.py."""

    STEPS = [(doc_readers, "read_path"), (sender_pick, "refresh"), (state_files, "encode_json"),
             (onb_sessions, "import_block")]

    def status_answers_meanwhile(self, step):
        answered = []
        reader = threading.Thread(target=lambda: answered.append(self.engine.get("/api/status?lang=ja")[0]))
        reader.start()
        reader.join(BLOCKED_SEC)
        return "%s: %s" % (step, answered[0] if answered else "no answer while it ran")

    def checked(self, module, name, seen):
        original = getattr(module, name)

        def step(*args, **kwargs):
            seen.append(self.status_answers_meanwhile(name))
            return original(*args, **kwargs)
        return mock.patch.object(module, name, step)

    def test_status_answers_at_every_step_of_an_import(self):
        sid = self.upload_session()
        seen = []
        with contextlib.ExitStack() as steps:
            for module, name in self.STEPS:
                steps.enter_context(self.checked(module, name, seen))
            status, answer = self.engine.post("/api/onb/import", {"sid": sid, "paths": [self.mbox]},
                                              timeout=IMPORT_TIMEOUT_SEC)
        self.assertEqual(status, 200, answer)
        self.assertEqual(sorted(set(seen)), sorted("%s: 200" % name for _, name in self.STEPS))
        self.assertEqual([(row["name"], row.get("error")) for row in answer["files"]], [("archive.mbox", None)])
        # Five writers and no sent mail: listed, none picked until the user ticks them.
        self.assertEqual(sum(row["n"] for row in answer["import"]["senders"]), MAILS)
        # The session read afterwards is the one the import answered.
        status, again = self.engine.get("/api/onb/session?sid=" + sid)
        self.assertEqual((status, again["import"], again["files"]), (200, answer["import"], answer["files"]))


class KeptSessionTest(MboxEngineTest):
    """The session a call saved is kept parsed for the next call on it."""

    def setUp(self):
        super().setUp()
        self.sid = self.upload_session()
        status, self.imported = self.engine.post("/api/onb/import", {"sid": self.sid, "paths": [self.mbox]},
                                                 timeout=IMPORT_TIMEOUT_SEC)
        self.assertEqual(status, 200, self.imported)

    def from_file(self):
        """The session's answer worked out from its files alone."""
        path = onb_sessions._path(self.engine.engine, self.sid)
        session = onb_sessions.with_masks(self.engine.engine, json.loads(path.read_text(encoding="utf-8")))
        return onb_sessions.answer(self.engine.engine, session)

    def test_later_calls_read_no_file_and_answer_as_the_file_says(self):
        senders = [row["addr"] for row in self.imported["import"]["senders"]]
        self.assertGreater(len(senders), 2)
        calls = [("sender click", "/api/onb/import/senders", {"sid": self.sid, "pick": senders[1:]}),
                 ("second import", "/api/onb/import", {"sid": self.sid, "paste": "追加の文章です。" * 20}),
                 ("mask", "/api/onb/mask", {"sid": self.sid, "op": "word_add", "w": "資料", "k": "name"}),
                 ("file removed", "/api/onb/import/remove", {"sid": self.sid, "n": 1})]
        read = []
        real = state_files.read_json

        def counted(path, *args, **kwargs):
            read.append(str(path))
            return real(path, *args, **kwargs)

        for name, path, body in calls:
            with self.subTest(name):
                with mock.patch.object(state_files, "read_json", counted):
                    status, answer = self.engine.post(path, body, timeout=IMPORT_TIMEOUT_SEC)
                    self.assertEqual(status, 200, answer)
                    self.assertEqual(self.engine.get("/api/onb/session?sid=" + self.sid)[1], answer)
                self.assertNotIn(str(onb_sessions._path(self.engine.engine, self.sid)), read)
                self.assertEqual(answer, self.from_file())
        self.assertEqual([row["n"] for row in self.from_file()["files"]], [2])

    def test_a_masking_action_writes_its_choices_alone_over_a_session_kept_before_them(self):
        # Nothing of this store tells whose mail it is: the person ticks every writer first.
        senders = [row["addr"] for row in self.imported["import"]["senders"]]
        status, self.imported = self.engine.post("/api/onb/import/senders", {"sid": self.sid, "pick": senders},
                                                 timeout=IMPORT_TIMEOUT_SEC)
        self.assertEqual(status, 200, self.imported)
        # A session an earlier version kept: the choices in the session's own file, none beside it;
        # an engine started on it.
        state = Path(self._dir.name) / "state"
        shutil.copytree(self.engine.engine.state_dir, state)
        path = state / onb_sessions.SESSIONS_DIR / (self.sid + ".json")
        session = json.loads(path.read_text(encoding="utf-8"))
        session["words"] = [{"w": "資料", "k": "name"}]
        path.write_text(json.dumps(session), encoding="utf-8")
        stored = path.read_bytes()
        self.engine.close()
        self.engine = InProcess(state_dir=state)
        self.addCleanup(self.engine.close)
        read = self.engine.get("/api/onb/session?sid=" + self.sid)[1]
        self.assertEqual(read["mask_words"], [{"w": "資料", "k": "name"}])
        self.assertGreater(read["import"]["masked"]["n"], self.imported["import"]["masked"]["n"])

        status, answer = self.engine.post("/api/onb/mask", {"sid": self.sid, "op": "word_add", "w": "意見", "k": "name"})
        self.assertEqual(status, 200, answer)
        self.assertEqual(path.read_bytes(), stored, "the whole session was written again")
        self.assertEqual(answer["mask_words"], [{"w": "資料", "k": "name"}, {"w": "意見", "k": "name"}])
        self.assertGreater(answer["import"]["masked"]["n"], read["import"]["masked"]["n"])
        # The next engine on these files answers as this one did.
        self.engine.close()
        self.engine = InProcess(state_dir=state)
        self.addCleanup(self.engine.close)
        self.assertEqual(self.engine.get("/api/onb/session?sid=" + self.sid)[1], answer)

    def test_a_session_file_without_language_shares_answers_the_same(self):
        # Files of earlier versions hold no share per text: it is worked out on each answer.
        path = onb_sessions._path(self.engine.engine, self.sid)
        session = json.loads(path.read_text(encoding="utf-8"))
        texts = [text for file in session["files"] for text in file["texts"]]
        self.assertTrue(texts and all(isinstance(text["share"], float) for text in texts))
        for text in texts:
            del text["share"]
        self.assertEqual(onb_sessions.answer(self.engine.engine, session), self.imported)

    def test_a_loaded_session_changed_without_a_save_leaves_the_kept_one_alone(self):
        with self.engine.engine.lock:
            session = onb_sessions.load(self.engine.engine, self.sid)
            session["files"][0]["texts"].clear()
            session["picked"] = []
        self.assertEqual(self.engine.get("/api/onb/session?sid=" + self.sid)[1], self.imported)


class SessionUpdateTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.engine = Engine(os.path.join(folder.name, "state"), mock=True, environ={})
        self.engine.echo = False
        self.engine.set_account({"id": "acct-update", "email": "writer@example.com"}, loading=False)
        self.session = onb_sessions.new_session(self.engine, "ja")
        onb_sessions.save(self.engine, self.session)
        self.sid = self.session["id"]

    def stored(self):
        return onb_sessions.load(self.engine, self.sid)

    def test_a_save_in_between_is_kept_and_the_change_made_again_on_it(self):
        seen = []

        def add_file(session):
            seen.append(session["use"])
            if len(seen) == 1:
                # Another request changes the session while this change is being written.
                other = onb_sessions.load(self.engine, self.sid)
                other["use"] = "work_mail"
                onb_sessions.save(self.engine, other)
            session["files"].append({"n": session["next_n"], "name": "a.mbox"})
            session["next_n"] += 1

        answered = onb_sessions.update(self.engine, self.sid, add_file)
        self.assertEqual(seen, ["", "work_mail"])
        stored = self.stored()
        self.assertEqual(answered, stored)
        self.assertEqual((stored["use"], stored["files"], stored["next_n"]),
                         ("work_mail", [{"n": 1, "name": "a.mbox"}], 2))
        # The copy written for the first try is gone.
        folder = os.path.dirname(onb_sessions._path(self.engine, self.sid))
        self.assertEqual(os.listdir(folder), [self.sid + ".json"])

    def test_a_refused_change_or_another_account_leaves_the_session_as_it_was(self):
        def refused(session):
            session["use"] = "changed"
            raise Refusal(409, "status_error_generic")

        with self.assertRaises(Refusal) as caught:
            onb_sessions.update(self.engine, self.sid, refused)
        self.assertEqual(caught.exception.status, 409)
        self.assertEqual(self.stored(), self.session)

        def sign_out_meanwhile(session):
            session["use"] = "changed"
            self.engine.set_account({"id": "acct-other", "email": "other@example.com"}, loading=False)

        with self.assertRaises(Refusal) as caught:
            onb_sessions.update(self.engine, self.sid, sign_out_meanwhile)
        self.assertEqual(caught.exception.status, 404)
        self.engine.set_account({"id": "acct-update", "email": "writer@example.com"}, loading=False)
        self.assertEqual(self.stored(), self.session)


if __name__ == "__main__":
    unittest.main()
