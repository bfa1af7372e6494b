"""The engine program's door: what it refuses before reading a body, what a body must be, and
how it treats connections that idle or stall. All over real sockets."""

import http.client
import json
import os
import select
import socket
import threading
import unittest

from tests.engine_harness import HANG_S, Child, call, raw_request, read_to_end, wait_until

from serving import http_guard  # noqa: E402 - the harness puts the engine on the path
import server  # noqa: E402

KEY = "k" * 20 + "-_" + "Z9" * 10
HUGE = 250 * 1024 * 1024


def head(port, method, path, headers):
    headers = dict({"Host": "127.0.0.1:%d" % port}, **headers)
    lines = ["%s %s HTTP/1.1" % (method, path)] + ["%s: %s" % item for item in headers.items()]
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")


class KeyedDoorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.child = Child(key=KEY).started()
        cls.port = cls.child.port

    @classmethod
    def tearDownClass(cls):
        cls.child.close()

    def post(self, path, body, headers=None):
        return call(self.port, "POST", path, body, headers=dict({http_guard.KEY_HEADER: KEY},
                                                               **(headers or {})))

    def test_refused_before_the_body_is_read(self):
        # Only the head is sent: an engine that waited for the body would never answer.
        within = str(http_guard.MAX_BODY // 2)
        cases = [
            ("no key", {}, 403),
            ("wrong key", {http_guard.KEY_HEADER: "x" * 40}, 403),
            ("browser origin", {http_guard.KEY_HEADER: KEY, "Origin": "http://evil.example"}, 403),
            ("foreign host", {http_guard.KEY_HEADER: KEY, "Host": "evil.example"}, 403),
            ("over the cap", {http_guard.KEY_HEADER: KEY}, 413),
            ("chunked", {http_guard.KEY_HEADER: KEY, "Transfer-Encoding": "chunked"}, 413),
            ("form post", {http_guard.KEY_HEADER: KEY, "Content-Length": within,
                           "Content-Type": "application/x-www-form-urlencoded"}, 415),
        ]
        for name, headers, expected in cases:
            with self.subTest(name):
                sent = dict({"Content-Type": "application/json", "Content-Length": str(HUGE)},
                            **headers)
                if "Transfer-Encoding" in sent:
                    del sent["Content-Length"]
                status, body = raw_request(self.port, head(self.port, "POST", "/api/inbox", sent))
                self.assertEqual(status, expected)
                self.assertEqual(body, {"error": "status_error_generic"})

    def test_a_body_length_that_cannot_be_told_is_refused(self):
        data = json.dumps({"text": "hello there", "form": "draft"}).encode("utf-8")
        cases = [
            ("two lengths that differ", [len(data), len(data) + 4], 400),
            ("the same length twice", [len(data), len(data)], 200),
            ("a superscript digit", ["\u00b2"], 413),
            ("more digits than any length", ["9" * 5000], 413),
        ]
        for name, lengths, expected in cases:
            with self.subTest(name):
                lines = ["POST /api/inbox HTTP/1.1", "Host: 127.0.0.1:%d" % self.port,
                         "%s: %s" % (http_guard.KEY_HEADER, KEY), "Content-Type: application/json"]
                lines += ["Content-Length: %s" % length for length in lengths]
                sent = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + data
                status, body = raw_request(self.port, sent)
                self.assertEqual(status, expected)
                if expected != 200:
                    self.assertEqual(body, {"error": "status_error_generic"})
                self.post("/api/inbox/take", {})

    def test_cap_is_large_enough_for_real_texts(self):
        text = "長い下書きの一文です。" * 40000  # over a megabyte of UTF-8
        self.assertEqual(self.post("/api/inbox", {"text": text, "form": "draft"})[0], 200)
        self.assertEqual(self.post("/api/inbox/take", {})[0], 200)

    def test_a_body_must_be_declared_json(self):
        data = json.dumps({"text": "hello there", "form": "draft"}).encode("utf-8")
        cases = [
            ("json", "application/json", 200),
            ("json with charset", "Application/JSON; charset=utf-8", 200),
            ("plain text", "text/plain", 415),
            ("form", "application/x-www-form-urlencoded", 415),
            ("multipart", "multipart/form-data; boundary=x", 415),
            ("none", None, 415),
        ]
        for name, ctype, expected in cases:
            with self.subTest(name):
                headers = {http_guard.KEY_HEADER: KEY, "Content-Length": str(len(data))}
                if ctype:
                    headers["Content-Type"] = ctype
                status, _ = raw_request(self.port, head(self.port, "POST", "/api/inbox", headers)
                                        + data)
                self.assertEqual(status, expected)
                self.post("/api/inbox/take", {})

    def test_a_post_without_a_body_needs_no_type(self):
        headers = {http_guard.KEY_HEADER: KEY, "Content-Length": "0"}
        status, body = raw_request(self.port, head(self.port, "POST", "/api/inbox/take", headers))
        self.assertEqual((status, body), (200, {"item": None}))

    def test_a_refused_small_body_leaves_the_connection_usable(self):
        data = b"text=hello"
        headers = {http_guard.KEY_HEADER: KEY, "Content-Length": str(len(data)),
                   "Content-Type": "application/x-www-form-urlencoded"}
        follow = head(self.port, "GET", "/api/status", {http_guard.KEY_HEADER: KEY})
        with socket.create_connection(("127.0.0.1", self.port), timeout=HANG_S) as sock:
            sock.sendall(head(self.port, "POST", "/api/inbox", headers) + data + follow)
            stream = sock.makefile("rb")
            statuses = []
            for _ in range(2):
                statuses.append(int(stream.readline().split()[1]))
                length = 0
                while True:
                    line = stream.readline()
                    if line in (b"\r\n", b""):
                        break
                    name, _, value = line.decode("latin-1").partition(":")
                    if name.lower() == "content-length":
                        length = int(value)
                stream.read(length)
        self.assertEqual(statuses, [415, 200])

    def test_unfit_json_is_a_400_and_the_engine_goes_on(self):
        headers = {http_guard.KEY_HEADER: KEY, "Content-Type": "application/json"}
        cases = [
            ("nested far too deep", b"[" * 200000 + b"]" * 200000),
            ("nested beyond the engine's depth", b'{"text":' + b"[" * 100 + b"]" * 100 + b"}"),
            ("lone surrogate in a text", b'{"text":"abc \\ud800 def","form":"draft"}'),
            ("lone low surrogate", b'{"text":"abc \\udc00","form":"draft"}'),
            ("lone surrogate in a name", b'{"\\ud83d":"x","text":"fine","form":"draft"}'),
            ("not UTF-8", b'{"text":"\xff\xfe","form":"draft"}'),
        ]
        for name, data in cases:
            with self.subTest(name):
                sent = dict(headers, **{"Content-Length": str(len(data))})
                status, body = raw_request(self.port, head(self.port, "POST", "/api/inbox", sent)
                                           + data)
                self.assertEqual((status, body), (400, {"error": "status_error_generic"}))
        status, body = call(self.port, "GET", "/api/status",
                            headers={http_guard.KEY_HEADER: KEY})
        self.assertEqual(status, 200)
        self.assertFalse(body["inbox"], "a refused text reached the inbox")
        # A paired surrogate is an ordinary character.
        self.assertEqual(self.post("/api/inbox", {"text": "ok \U0001F600", "form": "draft"})[0], 200)
        self.assertEqual(self.post("/api/inbox/take", {})[1]["item"]["text"], "ok \U0001F600")

    def test_a_body_must_be_a_json_object_of_finite_numbers(self):
        headers = {http_guard.KEY_HEADER: KEY, "Content-Type": "application/json"}
        cases = [
            ("array", b'[{"text":"hello","form":"draft"}]'),
            ("string", b'"hello"'),
            ("number", b"12"),
            ("null", b"null"),
            ("true", b"true"),
            ("NaN", b'{"text":"hello","form":"draft","n":NaN}'),
            ("Infinity", b'{"text":"hello","form":"draft","n":Infinity}'),
            ("-Infinity", b'{"text":"hello","form":"draft","n":-Infinity}'),
            ("a number beyond a float", b'{"text":"hello","form":"draft","n":1e999}'),
        ]
        routes = ["/api/inbox", "/api/rewrite", "/api/history/clear", "/api/load"]
        for name, data in cases:
            for route in routes:
                with self.subTest(name, route=route):
                    sent = dict(headers, **{"Content-Length": str(len(data))})
                    status, body = raw_request(self.port, head(self.port, "POST", route, sent)
                                               + data)
                    self.assertEqual((status, body), (400, {"error": "status_error_generic"}))
        status, body = call(self.port, "GET", "/api/status", headers={http_guard.KEY_HEADER: KEY})
        self.assertFalse(body["inbox"], "a refused body reached the inbox")

    def test_of_duplicate_members_the_last_one_counts(self):
        # The standard library's reading, kept on purpose: one rule, the same in every route.
        data = b'{"text":"the first","form":"draft","text":"the last"}'
        sent = {http_guard.KEY_HEADER: KEY, "Content-Type": "application/json",
                "Content-Length": str(len(data))}
        status, _ = raw_request(self.port, head(self.port, "POST", "/api/inbox", sent) + data)
        self.assertEqual(status, 200)
        self.assertEqual(self.post("/api/inbox/take", {})[1]["item"]["text"], "the last")

    def test_surrogate_texts_never_reach_the_history(self):
        data = b'{"text":"' + b"A sentence that is long enough. " * 4 + b'\\ud800","lang":"en"}'
        sent = {http_guard.KEY_HEADER: KEY, "Content-Type": "application/json",
                "Content-Length": str(len(data))}
        status, _ = raw_request(self.port, head(self.port, "POST", "/api/rewrite", sent) + data)
        self.assertEqual(status, 400)
        status, body = call(self.port, "GET", "/api/history", headers={http_guard.KEY_HEADER: KEY})
        self.assertEqual(status, 200)
        self.assertFalse(any("\ud800" in json.dumps(item) for item in body["items"]))


class ConnectionLimitsTest(unittest.TestCase):
    TIMEOUT = 0.5

    def setUp(self):
        self.child = Child(env={"KIVO_REFENGINE_CONN_TIMEOUT_SEC": str(self.TIMEOUT)})
        self.addCleanup(self.child.close)
        self.assertTrue(self.child.wait_port(), "no port file")
        self.port = self.child.port

    def connect(self):
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        self.addCleanup(sock.close)
        return sock

    def test_an_idle_kept_alive_connection_is_closed(self):
        sock = self.connect()
        sock.sendall(head(self.port, "GET", "/api/status", {}))
        stream = sock.makefile("rb")
        self.assertIn(b" 200 ", stream.readline())
        while stream.readline() not in (b"\r\n", b""):
            pass
        stream.read1(1 << 16)
        # Nothing more is asked: the engine ends the connection well before the test's 5 s.
        self.assertEqual(read_to_end(sock), b"")

    def test_a_stalled_request_is_answered_408_and_closed(self):
        cases = [
            ("in the head", b"GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Par" % self.port),
            ("in the body", head(self.port, "POST", "/api/inbox",
                                 {"Content-Type": "application/json", "Content-Length": "100"})
             + b'{"text":'),
        ]
        for name, data in cases:
            with self.subTest(name):
                sock = self.connect()
                sock.sendall(data)
                received = read_to_end(sock)
                self.assertTrue(received.startswith(b"HTTP/1.1 408 "), received[:40])


class ConnectionThreadsTest(ConnectionLimitsTest):
    TIMEOUT = 60  # outlasts the test: the stalled connections stay stalled

    test_an_idle_kept_alive_connection_is_closed = None
    test_a_stalled_request_is_answered_408_and_closed = None

    def test_connection_threads_are_bounded_and_a_full_engine_says_busy(self):
        task_dir = "/proc/%d/task" % self.child.process.pid
        base = len(os.listdir(task_dir))
        # Checked connections: each asked once, then stays open and idle.
        held = []
        for _ in range(server.MAX_CONNECTIONS):
            sock = self.connect()
            sock.sendall(head(self.port, "GET", "/api/status", {}))
            answer = http.client.HTTPResponse(sock)
            answer.begin()
            answer.read()
            held.append(sock)
        # Connections that never send their head come on top, in a pool of their own.
        for _ in range(server.MAX_UNCHECKED + 40):
            self.connect()
        bound = base + server.MAX_CONNECTIONS + server.MAX_UNCHECKED
        self.assertTrue(wait_until(lambda: len(os.listdir(task_dir)) <= bound))
        # Every checked slot is taken: a request that passes the checks hears the engine is busy.
        for _ in range(5):
            status, body = raw_request(self.port, head(self.port, "GET", "/api/status", {}))
            self.assertEqual((status, body), (503, {"error": "busy"}))
        for sock in held:
            sock.close()
        self.assertTrue(wait_until(lambda: self._status() == 200))

    def _status(self):
        try:
            return call(self.port, "GET", "/api/status")[0]
        except OSError:
            return None


class KeylessFloodTest(unittest.TestCase):
    HEAD_TIMEOUT = 2.0
    FLOOD = 100

    def setUp(self):
        self.child = Child(key=KEY, env={"KIVO_REFENGINE_HEAD_TIMEOUT_SEC": str(self.HEAD_TIMEOUT)})
        self.addCleanup(self.child.close)
        self.port = self.child.started().port

    def half_sent(self, closed_by_test=True):
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        if closed_by_test:
            self.addCleanup(sock.close)
        sock.sendall(b"GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Par" % self.port)
        return sock

    def test_keyless_connections_never_lock_the_key_holder_out(self):
        flood = [self.half_sent() for _ in range(self.FLOOD)]
        for _ in range(10):
            status, body = call(self.port, "GET", "/api/status",
                                headers={http_guard.KEY_HEADER: KEY}, timeout=2)
            self.assertEqual(status, 200)
            self.assertTrue(body["model_ok"])
            flood.append(self.half_sent())
        # Every keyless connection ends by its head deadline, not the 30 s of a checked one:
        # closed to make room, or answered 408.
        for sock in flood:
            sock.settimeout(self.HEAD_TIMEOUT + 5)
            received = read_to_end(sock)
            self.assertTrue(received == b"" or received.startswith(b"HTTP/1.1 408 "),
                            received[:40])

    def test_keyless_connections_reopened_as_they_close_never_lock_the_key_holder_out(self):
        # The attacker keeps FLOOD keyless connections open, opening a new one for each the
        # engine closes, so every slot it loses it takes again at once.
        stop = threading.Event()
        reopened = []

        def attacker():
            held = [self.half_sent(closed_by_test=False) for _ in range(self.FLOOD)]
            while not stop.is_set():
                closed, _, _ = select.select(held, [], [], 0.05)
                for sock in closed:
                    held.remove(sock)
                    sock.close()
                    try:
                        held.append(self.half_sent(closed_by_test=False))
                    except OSError:
                        continue
                    reopened.append(1)
            for sock in held:
                sock.close()

        thread = threading.Thread(target=attacker)
        thread.start()
        try:
            self.assertTrue(wait_until(lambda: len(reopened) >= self.FLOOD))
            for _ in range(10):
                status, _ = call(self.port, "GET", "/api/status",
                                 headers={http_guard.KEY_HEADER: KEY}, timeout=2)
                self.assertEqual(status, 200)
        finally:
            stop.set()
            thread.join()


if __name__ == "__main__":
    unittest.main()
