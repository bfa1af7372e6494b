"""History per account and the inbox door."""

import json
import unittest
from unittest import mock

from tests.engine_harness import InProcess, call, wait_until
from api import account  # noqa: E402 - the harness puts the engine folder on the path
from api import history  # noqa: E402
from storage import history_store  # noqa: E402
from api import inbox  # noqa: E402
import server  # noqa: E402
from storage import state_files  # noqa: E402

TEXT = "word " * 30
# Longer than any wait here but a hang.
HANG_S = 30


class RecordingWriter:
    """A connection's writing side that keeps each write made on it."""

    def __init__(self, raw, writes):
        self._raw = raw
        self._writes = writes

    def write(self, data):
        self._writes.append(bytes(data))
        return self._raw.write(data)

    def __getattr__(self, name):
        return getattr(self._raw, name)


class HistoryTest(unittest.TestCase):
    def setUp(self):
        self.e = InProcess(settings={"verify_code": "777777"})

    def tearDown(self):
        self.e.close()

    def rewrite(self, text):
        ident = self.e.post("/api/rewrite", {"text": text, "lang": "en"})[1]["id"]
        wait_until(lambda: self.e.get("/api/result?id=" + ident)[1]["state"] == "done")
        return ident

    def switch_to(self, email):
        self.e.post("/api/account/signup", {"email": email})
        self.assertEqual(self.e.post("/api/account/verify",
                                     {"email": email, "code": "777777"})[0], 200)
        wait_until(lambda: not self.e.get("/api/history")[1]["account_loading"])

    def inputs(self):
        return [row["input"] for row in self.e.get("/api/history")[1]["items"]]

    def test_rows_are_newest_first_and_kept_per_account(self):
        first = self.rewrite(TEXT + "one")
        self.rewrite(TEXT + "two")
        self.assertEqual(self.inputs(), [TEXT + "two", TEXT + "one"])
        row = self.e.get("/api/history")[1]["items"][1]
        self.assertEqual((row["id"], row["lang"], row["form"], row["edited"]),
                         (first, "en", "draft", False))
        self.assertTrue(row["output"].endswith(TEXT + "one"))

        self.switch_to("other@example.com")
        self.assertEqual(self.inputs(), [])
        self.rewrite(TEXT + "three")
        self.assertEqual(self.inputs(), [TEXT + "three"])
        self.assertEqual(self.e.get("/api/result?id=" + first)[0], 404)

        self.e.post("/api/account/logout")
        self.assertEqual(self.e.get("/api/history")[1],
                         {"items": [], "redo_pending": False, "account_loading": False})
        self.switch_to("other@example.com")
        self.assertEqual(self.inputs(), [TEXT + "three"], "rows must outlive a sign-out")

    def test_a_row_that_cannot_be_written_says_so_and_the_rows_beside_it_stay(self):
        self.rewrite(TEXT + "one")
        folder = self.e.engine.account_dir() / "history"
        index = json.loads((folder / "index.json").read_text(encoding="utf-8"))
        # A folder where the next row is written.
        (folder / ("%d.json" % index["next"])).mkdir()
        ident = self.rewrite(TEXT + "two")
        self.assertEqual(self.e.get("/api/result?id=" + ident)[1]["warns"], ["history_not_kept"])
        self.assertEqual(self.inputs(), [TEXT + "one"])
        # A later engine on the same folder sets it aside and keeps the next row.
        self.e.engine.sub("history", history.History).stores.clear()
        self.assertEqual(self.inputs(), [TEXT + "one"])
        ident = self.rewrite(TEXT + "three")
        self.assertEqual(self.e.get("/api/result?id=" + ident)[1]["warns"], [])
        self.assertEqual(self.inputs(), [TEXT + "three", TEXT + "one"])

    def test_an_older_history_file_is_moved_while_the_status_answers(self):
        rows = [{"key": "r%d" % n, "at": 1700000000.0 + n, "input": TEXT + str(n), "output": TEXT,
                 "lang": "en", "form": "draft", "id": "j%d" % n} for n in range(3, 0, -1)]
        folder = self.e.engine.account_dir()
        (folder / "history.json").write_text(json.dumps(rows), encoding="utf-8")
        statuses = []

        def with_status(real):
            def step(*args, **kwargs):
                # A status read made meanwhile, as the window's poll makes them.
                statuses.append(call(self.e.port, "GET", "/api/status")[0])
                return real(*args, **kwargs)
            return step

        with mock.patch.object(state_files, "read_rows", with_status(state_files.read_rows)), \
                mock.patch.object(history_store, "write_rows", with_status(history_store.write_rows)):
            self.assertEqual(self.inputs(), [TEXT + "3", TEXT + "2", TEXT + "1"])
        self.assertEqual(statuses, [200, 200])
        self.assertFalse((folder / "history.json").exists())
        self.assertEqual(len(json.loads((folder / "history" / "index.json").read_text(encoding="utf-8"))["rows"]), 3)

    def test_clear_empties_only_this_account_with_its_kept_values(self):
        self.rewrite(TEXT)
        owner = self.e.get("/api/kp/values")[1]["owner"]
        values = {"work_mail": {"party": "Ms Hill"}}
        self.assertEqual(self.e.post("/api/kp/values", {"values": values, "owner": owner})[0], 200)
        self.switch_to("other@example.com")
        self.rewrite(TEXT + "other")
        other = self.e.get("/api/kp/values")[1]["owner"]
        self.assertEqual(self.e.post("/api/kp/values", {"values": values, "owner": other})[0], 200)

        self.assertEqual(self.e.post("/api/history/clear")[0], 200)
        self.assertEqual(self.inputs(), [])
        self.assertEqual(self.e.get("/api/kp/values")[1], {"values": {}, "owner": other})
        self.e.post("/api/account/logout")
        self.switch_to(account.MOCK_EMAIL)
        self.assertEqual(self.inputs(), [TEXT])
        self.assertEqual(self.e.get("/api/kp/values")[1]["values"], values)


class InboxTest(unittest.TestCase):
    def setUp(self):
        self.e = InProcess()

    def tearDown(self):
        self.e.close()

    def waiting(self, unsent=False):
        return self.e.get("/api/status" + ("?unsent=1" if unsent else ""))[1]["inbox"]

    def test_take_gives_the_item_once_with_line_feeds(self):
        text = "来週の定例の件です。\r\n13時を15時に変えたいです。"
        self.assertEqual(self.e.post("/api/inbox", {"text": text, "form": "draft"})[0], 200)
        self.assertTrue(self.waiting())
        self.assertEqual(self.e.post("/api/inbox/take")[1], {"item": {
            "text": "来週の定例の件です。\n13時を15時に変えたいです。", "form": "draft"}})
        self.assertFalse(self.waiting())
        self.assertEqual(self.e.post("/api/inbox/take")[1], {"item": None})

    def test_a_text_sent_while_another_waits_is_refused_and_the_first_kept(self):
        first, second = "別の文章です。", "さらに別の文章です。"
        self.assertEqual(self.e.post("/api/inbox", {"text": first, "form": "draft"})[0], 200)
        self.assertEqual(self.e.post("/api/inbox", {"text": second, "form": "draft"}),
                         (409, {"error": "inbox_waiting"}))
        self.assertEqual(self.e.post("/api/inbox/take")[1]["item"]["text"], first)
        # Once the first is taken, the next one goes in.
        self.assertEqual(self.e.post("/api/inbox", {"text": second, "form": "draft"})[0], 200)
        self.assertEqual(self.e.post("/api/inbox/take")[1]["item"]["text"], second)

    def test_each_text_has_an_id_of_its_own_and_is_told_its_own_fate(self):
        first = self.e.post("/api/inbox", {"text": "別の文章です。", "form": "draft"})[1]["id"]
        self.e.post("/api/inbox/take")
        second = self.e.post("/api/inbox", {"text": "さらに別の文章です。", "form": "draft"})[1]["id"]
        self.assertNotEqual(second, first)
        # A whole pass of the application's poll sees the second without taking it.
        self.waiting()
        self.waiting()
        self.assertEqual(self.e.post("/api/inbox/wait", {"id": second})[1],
                         {"state": "waiting", "reason": "not_taken"})
        self.assertEqual(self.e.post("/api/inbox/wait", {"id": first})[1], {"state": "taken"})
        self.assertEqual(self.e.post("/api/inbox/take")[1]["item"]["text"], "さらに別の文章です。")

    def test_a_sender_counts_as_waiting_until_its_answer_went_out(self):
        # The engine's end waits for the senders it counts as waiting. A loaded machine may hold
        # the answering thread after the fate is decided; were the sender let go then, the
        # engine could end before the answer left, and the sender would never learn the text
        # was lost.
        ident = self.e.post("/api/inbox", {"text": "別の文章です。", "form": "draft"})[1]["id"]
        box = inbox.inbox(self.e.engine)
        counted = []
        real_send = server.Handler._send

        def send(handler, status, body, close=False):
            if handler.path == "/api/inbox/wait":
                with self.e.engine.lock:
                    counted.append(box.waiters)
            real_send(handler, status, body, close)
        self.e.engine.quit_requested.set()
        with mock.patch.object(server.Handler, "_send", send):
            self.assertEqual(self.e.post("/api/inbox/wait", {"id": ident}), (200, {"state": "closed"}))
        self.assertEqual(counted, [1])
        self.assertTrue(wait_until(lambda: box.waiters == 0, seconds=HANG_S),
                        "the sender was never let go")

    def test_an_answer_leaves_whole_in_one_write(self):
        # An engine that ends while answering then sends all of the answer or none of it: a head
        # without its body would read as an answer with nothing in it.
        ident = self.e.post("/api/inbox", {"text": "別の文章です。", "form": "draft"})[1]["id"]
        writes = []
        real_setup = server.Handler.setup

        def setup(handler):
            real_setup(handler)
            handler.wfile = RecordingWriter(handler.wfile, writes)
        self.e.engine.quit_requested.set()
        with mock.patch.object(server.Handler, "setup", setup):
            self.assertEqual(self.e.post("/api/inbox/wait", {"id": ident}), (200, {"state": "closed"}))
        self.assertEqual(len(writes), 1, writes)
        self.assertTrue(writes[0].startswith(b"HTTP/1.1 200 "), writes)
        self.assertTrue(writes[0].endswith(b'\r\n\r\n{"state":"closed"}'), writes)

    def test_refusals(self):
        cases = [
            ("key points", {"text": "・会議を来週火曜に変更", "form": "keypoints"}, False,
             409, "form_unavailable"),
            ("unsent typing", {"text": "別の文章です。", "form": "draft"}, True,
             409, "input_in_progress"),
            ("empty text", {"text": "", "form": "draft"}, False, 400, "status_error_generic"),
            ("unknown form", {"text": "x", "form": "points"}, False, 400, "status_error_generic"),
        ]
        for name, body, unsent, status, key in cases:
            with self.subTest(name):
                self.waiting(unsent)
                got = self.e.post("/api/inbox", body)
                self.assertEqual((got[0], got[1]["error"]), (status, key))
                self.assertFalse(self.waiting())
        self.assertEqual(self.e.post("/api/inbox", {"text": "x", "form": "draft"})[0], 200,
                         "an empty box takes the text again")


if __name__ == "__main__":
    unittest.main()
