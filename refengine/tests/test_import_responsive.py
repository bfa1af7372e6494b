"""A large mail upload leaves the engine answering: status reads stay quick while it is read,
sorted and saved, and a session changed outside the engine lock loses no other change."""

import os
import tempfile
import threading
import time
import unittest

from tests import mail_fixtures as mf
from tests.engine_harness import Child, InProcess, call, wait_until

import doc_readers  # noqa: E402 - the harness puts the engine on the path
import onb_sessions  # noqa: E402
import sender_pick  # noqa: E402
import state_files  # noqa: E402
from engine_state import Engine  # noqa: E402
from routes import Refusal  # noqa: E402

MAILS = 1500
STATUS_PAUSE_SEC = 0.02
IMPORT_TIMEOUT_SEC = 120
# Only the bound of a read that never comes: how quick the reads are is measured in
# benchmarks/engine_mbox_import.py.
STALL_SEC = 30


def large_mbox(path):
    sentences = ["先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。",
                 "来週までに修正版をお送りしますので、ご確認をお願いいたします。",
                 "The schedule moved by a week; I will send the updated plan on Friday."]
    mails = []
    for n in range(MAILS):
        body = "\n".join("%s(%d-%d)" % (sentences[(n + line) % 3], n, line) for line in range(60))
        mails.append(mf.raw_mail(body + "\n\n> 前のメールの引用です。", sender="writer%d@example.com" % (n % 5)))
    return mf.write(path, mf.mbox(mails))


class LargeImportTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.addCleanup(self._dir.cleanup)
        self.mbox = large_mbox(os.path.join(self._dir.name, "archive.mbox"))
        self.child = Child().started()
        self.addCleanup(self.child.close)

    def post(self, path, body, timeout=5):
        status, answer = call(self.child.port, "POST", path, body, timeout=timeout)
        self.assertEqual(status, 200, answer)
        return answer

    def test_status_reads_stay_quick_during_a_large_import(self):
        def start():
            status, answer = call(self.child.port, "POST", "/api/onb/start", {"lang": "ja"})
            return answer["sid"] if status == 200 else None
        sid = wait_until(start)
        self.assertIsNotNone(sid)
        self.post("/api/onb/route", {"sid": sid, "route": "upload"})
        reads = []
        failures = []
        done = threading.Event()

        def read_status():
            while not done.is_set():
                began = time.perf_counter()
                try:
                    status, _ = call(self.child.port, "GET", "/api/status?lang=ja")
                except OSError as error:
                    failures.append(repr(error))
                    return
                reads.append(time.perf_counter() - began)
                if status != 200:
                    failures.append(status)
                done.wait(STATUS_PAUSE_SEC)

        reader = threading.Thread(target=read_status)
        reader.start()
        try:
            answer = self.post("/api/onb/import", {"sid": sid, "paths": [self.mbox]},
                               timeout=IMPORT_TIMEOUT_SEC)
        finally:
            done.set()
            reader.join()
        self.assertEqual(failures, [])
        self.assertEqual([(row["name"], row.get("error")) for row in answer["files"]], [("archive.mbox", None)])
        self.assertGreater(answer["import"]["units"], 0)
        # The reads covered the import, its end included.
        self.assertGreater(len(reads), 10)
        # The session read afterwards is the one the import answered.
        # Building the answer of a session this large takes seconds on a loaded machine.
        status, again = call(self.child.port, "GET", "/api/onb/session?sid=" + sid,
                             timeout=IMPORT_TIMEOUT_SEC)
        self.assertEqual((status, again["import"], again["files"]), (200, answer["import"], answer["files"]))


class ImportPhasesTest(unittest.TestCase):
    """The import is held in each of its long phases in turn; a status read must be answered
    while it waits there, which it cannot be when the phase holds the engine lock."""

    PHASES = [(doc_readers, "read_path"), (sender_pick, "refresh"), (state_files, "encode_json")]

    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.addCleanup(self._dir.cleanup)
        self.mbox = mf.write(os.path.join(self._dir.name, "small.mbox"),
                             mf.mbox([mf.raw_mail("先日の資料をお送りします。" * 10)]))
        self.engine = InProcess()
        self.addCleanup(self.engine.close)

    def test_a_status_read_is_answered_in_every_phase_of_an_import(self):
        def start():
            status, answer = self.engine.post("/api/onb/start", {"lang": "ja"})
            return answer["sid"] if status == 200 else None
        sid = wait_until(start)
        self.assertIsNotNone(sid)
        self.assertEqual(self.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        for module, name in self.PHASES:
            with self.subTest(name):
                reached, release = threading.Event(), threading.Event()
                original = getattr(module, name)

                def parked(*args, original=original, reached=reached, release=release, **kw):
                    # The first call, made by the import, waits; any later one goes through.
                    if not reached.is_set():
                        reached.set()
                        release.wait(STALL_SEC)
                    return original(*args, **kw)

                answers = []
                importer = threading.Thread(target=lambda: answers.append(self.engine.post(
                    "/api/onb/import", {"sid": sid, "paths": [self.mbox]}, timeout=STALL_SEC)))
                setattr(module, name, parked)
                try:
                    importer.start()
                    self.assertTrue(wait_until(reached.is_set, STALL_SEC), "the phase never came")
                    status, _ = self.engine.get("/api/status?lang=ja", timeout=STALL_SEC)
                    self.assertEqual(status, 200)
                finally:
                    release.set()
                    importer.join()
                    setattr(module, name, original)
                self.assertEqual(answers[0][0], 200)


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
