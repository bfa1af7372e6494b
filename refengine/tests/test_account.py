"""The account service: browser sign-in (mock and confirmed on the engine's own page),
sign-out, e-mail sign-up with a code, and the account's loading window."""

import html
import http.client
import json
import os
import re
import shutil
import socket
import stat
import sys
import tempfile
import unittest
from pathlib import Path
from urllib.parse import unquote, urlencode, urlsplit

from api import account
from signin import signin_page
from serving.routes import Refusal
from tests.engine_harness import HANG_S, Child, InProcess, call, wait_until

SHORT = "word " * 30
KEY = "k" * 43
REFRESH = re.compile(r'<meta http-equiv="refresh" content="0;url=([^"]+)">')


def forwarded(opened):
    """(the file that the address the browser was opened on names, the address it forwards
    to)."""
    parts = urlsplit(opened)
    if parts.scheme != "file":
        raise AssertionError("the browser was opened on %r, not on a file" % opened)
    path = Path(unquote(parts.path))
    found = REFRESH.search(path.read_text(encoding="utf-8"))
    if not found:
        raise AssertionError("%s forwards nowhere" % path)
    return path, html.unescape(found.group(1))


def page_call(port, method, path, body=None, headers=None):
    """(status, page text) of a request to the sign-in page, as the browser makes it."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=HANG_S)
    try:
        sent = dict(headers or {})
        if body is not None:
            sent["Content-Type"] = "application/x-www-form-urlencoded"
        conn.request(method, path, body=body, headers=sent)
        answer = conn.getresponse()
        return answer.status, answer.read().decode("utf-8")
    finally:
        conn.close()


class MockSignInTest(unittest.TestCase):
    def setUp(self):
        self.e = InProcess(settings={"scenario": "signed_out", "verify_code": "424242"})

    def tearDown(self):
        self.e.close()

    def status(self):
        return self.e.get("/api/status")[1]

    def test_signed_out_status_asks_for_sign_in(self):
        status = self.status()
        self.assertEqual((status["state"], status["error"]), ("error", "status_error_signin"))
        self.assertEqual(status["account"], {"signed_in": False})
        self.assertEqual(self.e.get("/api/account")[1]["signed_in"], False)

    def test_browser_sign_in_completes_after_a_few_reads(self):
        self.assertEqual(self.e.post("/api/account/browser/start", {"locale": "en"}),
                         (200, {"ok": True}))
        states = [self.e.get("/api/account/browser/status")[1]["state"] for _ in range(3)]
        self.assertEqual(states, ["waiting", "done", "done"])
        self.assertTrue(self.status()["account"]["signed_in"])

    def test_cancel_leaves_the_user_signed_out(self):
        self.e.post("/api/account/browser/start", {"locale": "en"})
        self.e.post("/api/account/browser/cancel")
        self.assertEqual(self.e.get("/api/account/browser/status")[1], {"state": "idle"})
        self.assertEqual(self.e.get("/api/account/browser/status")[1], {"state": "idle"})
        self.assertFalse(self.status()["account"]["signed_in"])

    def test_verify_refuses_wrong_codes_and_takes_the_set_one(self):
        email = "live@example.com"
        self.assertEqual(self.e.post("/api/account/signup", {"email": email})[0], 200)
        for code in ("000000", "", "4242420", "42424"):
            with self.subTest(code=code):
                status, body = self.e.post("/api/account/verify", {"email": email, "code": code})
                self.assertEqual((status, body["error"]), (400, "invalid_code"))
        self.assertFalse(self.e.get("/api/account")[1]["signed_in"])
        status, _ = self.e.post("/api/account/verify", {"email": email, "code": "424242"})
        self.assertEqual(status, 200)
        self.assertEqual(self.e.get("/api/account")[1], {"signed_in": True, "email": email})

    def test_without_a_configured_code_every_code_is_wrong(self):
        del self.e.engine.settings.overrides["verify_code"]
        self.e.post("/api/account/signup", {"email": "a@b.c"})
        status, body = self.e.post("/api/account/verify", {"email": "a@b.c", "code": "123456"})
        self.assertEqual((status, body["error"]), (400, "invalid_code"))

    def test_signup_refuses_a_non_address(self):
        status, body = self.e.post("/api/account/signup", {"email": "nobody"})
        self.assertEqual((status, body["error"]), (400, "invalid_email"))


class AccountLoadingTest(unittest.TestCase):
    def setUp(self):
        self.e = InProcess(settings={"scenario": "signed_out", "account_loading_sec": 0.8})

    def tearDown(self):
        self.e.close()

    def test_account_loads_for_a_moment_after_sign_in(self):
        self.e.post("/api/account/browser/start", {"locale": "ja"})
        wait_until(lambda: self.e.get("/api/account/browser/status")[1]["state"] == "done")
        page = self.e.get("/api/history")[1]
        self.assertEqual(page, {"items": [], "redo_pending": False, "account_loading": True})
        with self.assertRaises(Refusal) as refused:
            self.e.engine.require_account_ready()
        self.assertEqual((refused.exception.status, refused.exception.key),
                         (503, "onb_account_loading"))
        page = wait_until(lambda: (lambda p: p if not p["account_loading"] else None)(
            self.e.get("/api/history")[1]), 3)
        self.assertEqual(page["items"], [])
        self.e.engine.require_account_ready()


class SignOutTest(unittest.TestCase):
    def setUp(self):
        self.e = InProcess()

    def tearDown(self):
        self.e.close()

    def test_logout_signs_out_and_stops_the_running_job(self):
        status, body = self.e.post("/api/rewrite", {"text": SHORT * 40, "lang": "en"})
        self.assertEqual(status, 200)
        self.assertEqual(self.e.post("/api/account/logout"), (200, {"ok": True}))
        status = self.e.get("/api/status")[1]
        self.assertEqual((status["state"], status["error"]), ("error", "status_error_signin"))
        self.assertEqual(self.e.get("/api/account")[1]["signed_in"], False)
        self.assertEqual(self.e.get("/api/result?id=" + body["id"])[0], 404)


class ConfirmationPageTest(unittest.TestCase):
    """A real (non-mock) engine: the sign-in completes only on the engine's own page."""

    def setUp(self):
        self.opened = []
        self._saved = account.open_browser
        account.open_browser = lambda url, failed: self.opened.append(url) or True
        self.e = InProcess(mock=False)

    def tearDown(self):
        account.open_browser = self._saved
        self.e.close()

    def page(self, method, path, body=None, headers=None, port=None):
        return page_call(port or self.port, method, path, body, headers)

    def start(self):
        self.assertFalse(self.e.get("/api/account")[1]["signed_in"])
        self.assertEqual(self.e.post("/api/account/browser/start", {"locale": "en"})[0], 200)
        self.assertEqual(len(self.opened), 1)
        self.forward, address = forwarded(self.opened[0])
        url = urlsplit(address)
        self.port = url.port
        token = url.query.split("t=", 1)[1]
        return url.port, token

    def test_confirming_on_the_page_signs_in_once(self):
        port, token = self.start()
        status, html = self.page("GET", "/signin?t=" + token)
        self.assertEqual(status, 200)
        self.assertIn(token, html)
        self.assertEqual(self.e.get("/api/account/browser/status")[1]["state"], "waiting")
        form = urlencode({"t": token, "email": "me@example.com"})
        origin = {"Origin": "http://127.0.0.1:%d" % port}
        self.assertEqual(self.page("POST", "/signin", form, origin)[0], 200)
        self.assertEqual(self.e.get("/api/account/browser/status")[1]["state"], "done")
        # The second post of a double click finds the page still there, and the same answer.
        status, text = self.page("POST", "/signin", form, origin)
        self.assertEqual(status, 200, text)
        self.assertIn("You are signed in.", text)
        self.assertEqual(self.e.get("/api/account")[1],
                         {"signed_in": True, "email": "me@example.com"})
        self.assertEqual(self.e.get("/api/status")[1]["token_store"], "file")
        stored = (self.e.state_dir / "account.json")
        self.assertEqual(stored.stat().st_mode & 0o777, 0o600)

    def test_cross_site_and_tokenless_confirmations_are_refused(self):
        port, token = self.start()
        # Differs from the token in its last character whatever that character is.
        wrong = token[:-1] + ("B" if token.endswith("A") else "A")
        cases = [
            ("no token", {"email": "x@y.z"}, {}),
            ("wrong token", {"t": wrong, "email": "x@y.z"}, {}),
            ("other origin", {"t": token, "email": "x@y.z"}, {"Origin": "http://evil.example"}),
            ("other host", {"t": token, "email": "x@y.z"}, {"Host": "evil.example"}),
        ]
        for name, form, headers in cases:
            with self.subTest(name):
                status, _ = self.page("POST", "/signin", urlencode(form), headers, port)
                self.assertEqual(status, 403)
        self.assertEqual(self.e.get("/api/account/browser/status")[1]["state"], "waiting")
        self.assertFalse(self.e.get("/api/account")[1]["signed_in"])

    def assert_page_gone(self, port, token, after):
        self.assertFalse(self.forward.exists(), "the forward to a closed page is kept %s" % after)

        def refused():
            try:
                self.page("GET", "/signin?t=" + token, port=port)
            except OSError:
                return True
            return False
        self.assertTrue(wait_until(refused), "the page still answers %s" % after)

    def browser_status(self):
        return self.e.get("/api/account/browser/status")[1]

    def test_cancel_closes_the_page(self):
        port, token = self.start()
        self.e.post("/api/account/browser/cancel")
        self.assert_page_gone(port, token, "after the cancel")

    def test_a_sign_in_nobody_confirms_ends_with_the_timeout_key(self):
        port, token = self.start()
        # The engine's clock is moved on rather than waited for.
        clock = self.e.engine.clock
        real_mono = clock.mono
        self.addCleanup(setattr, clock, "mono", real_mono)
        clock.mono = lambda: real_mono() + account.SIGNIN_TIMEOUT_SEC - 60
        self.assertEqual(self.browser_status(), {"state": "waiting"})
        clock.mono = lambda: real_mono() + account.SIGNIN_TIMEOUT_SEC + 1
        ended = {"state": "error", "error": "browser_timeout"}
        self.assertEqual(self.browser_status(), ended)
        self.assertEqual(self.browser_status(), ended, "the ended sign-in did not stay ended")
        self.assert_page_gone(port, token, "after the time-out")
        self.assertFalse(self.e.get("/api/account")[1]["signed_in"])

    def test_a_page_whose_port_cannot_be_bound_ends_the_sign_in_as_unavailable(self):
        taken = socket.socket()
        self.addCleanup(taken.close)
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        self.addCleanup(setattr, signin_page, "ADDRESS", signin_page.ADDRESS)
        signin_page.ADDRESS = taken.getsockname()
        self.assertEqual(self.e.post("/api/account/browser/start", {"locale": "en"}), (200, {"ok": True}))
        failed = {"state": "error", "error": "browser_unavailable"}
        self.assertEqual(self.browser_status(), failed)
        self.assertEqual(self.browser_status(), failed, "the ended sign-in did not stay ended")
        self.assertEqual(self.opened, [], "a browser was opened on a page that is not there")
        self.assertFalse((self.e.state_dir / account.FORWARD_FILE).exists())
        # Once the port is free again, the next start waits on its page.
        taken.close()
        self.start()
        self.assertEqual(self.browser_status(), {"state": "waiting"})


def recorded(path):
    """What an opener wrote once it has written it whole; None before."""
    try:
        return json.loads(path.read_text())
    except (OSError, ValueError):
        return None


class BrowserOpenerTest(unittest.TestCase):
    """The engine program opens the browser through the system's opener, whose command line
    every user of the machine can read: it names a private file that forwards to the page,
    never the page's one-time token."""

    def setUp(self):
        folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, folder)
        self.record = folder / "opened.json"
        opener = folder / "opener"
        opener.write_text("#!%s\nimport json, sys\nopen(%r, 'w').write(json.dumps(sys.argv))\n"
                          % (sys.executable, str(self.record)))
        opener.chmod(0o700)
        self.engine = Child(key=KEY, mock=False, env={"BROWSER": str(opener)}).started()
        self.addCleanup(self.engine.close)

    def engine_call(self, method, path, body=None):
        return call(self.engine.port, method, path, body, headers={"X-KIVO-Vavad-Key": KEY})

    def test_the_opener_is_handed_no_token_and_the_private_file_it_names_leads_to_the_page(self):
        self.assertEqual(self.engine_call("POST", "/api/account/browser/start", {"locale": "en"}),
                         (200, {"ok": True}))
        # The start does not wait for the opener: what it was handed comes when it runs.
        command_line = wait_until(lambda: recorded(self.record), 10)
        self.assertIsNotNone(command_line, "the opener never ran")
        self.assertEqual(len(command_line), 2, command_line)
        forward, address = forwarded(command_line[1])
        url = urlsplit(address)
        token = url.query.split("t=", 1)[1]
        self.assertGreaterEqual(len(token), 32)
        self.assertNotIn(token, "\0".join(command_line))
        info = os.lstat(forward)
        self.assertEqual((stat.S_ISREG(info.st_mode), info.st_uid, stat.S_IMODE(info.st_mode)),
                         (True, os.geteuid(), 0o600))
        self.assertEqual(forward.parent, self.engine.state_dir.resolve())
        self.assertEqual(stat.S_IMODE(os.stat(forward.parent).st_mode), 0o700)
        # The browser follows the forward and signs in on the page.
        self.assertEqual((url.hostname, url.path), ("127.0.0.1", "/signin"))
        status, text = page_call(url.port, "GET", url.path + "?" + url.query)
        self.assertEqual(status, 200)
        self.assertIn(token, text)
        form = urlencode({"t": token, "email": "me@example.com"})
        origin = {"Origin": "http://127.0.0.1:%d" % url.port}
        self.assertEqual(page_call(url.port, "POST", "/signin", form, origin)[0], 200)
        self.assertEqual(self.engine_call("GET", "/api/account"),
                         (200, {"signed_in": True, "email": "me@example.com"}))
        self.assertFalse(forward.exists(), "the forward of a finished sign-in is kept")


class ForegroundBrowserTest(unittest.TestCase):
    """A browser the opener does not know, started as the person's "BROWSER": a program that
    stays in the foreground until its window closes, or one that ends at once with a failure.
    The start answers while the first still runs, and the engine reaps it when it ends."""

    STAYS_SEC = 15

    def setUp(self):
        folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, folder)
        self.folder = folder

    def start_engine(self, ends_with):
        """The engine with an opener that records its address and its process, then stays
        STAYS_SEC seconds (ends_with None) or ends at once with the status given."""
        self.record = self.folder / "opened.json"
        self.ended = self.folder / "ended"
        opener = self.folder / "opener"
        if ends_with is None:
            tail = "time.sleep(%d)\nopen(%r, 'w').close()\n" % (self.STAYS_SEC, str(self.ended))
        else:
            tail = "sys.exit(%d)\n" % ends_with
        opener.write_text("#!%s\nimport json, os, sys, time\n"
                          "open(%r + '.part', 'w').write(json.dumps([os.getpid()] + sys.argv[1:]))\n"
                          "os.rename(%r + '.part', %r)\n%s"
                          % (sys.executable, str(self.record), str(self.record), str(self.record), tail))
        opener.chmod(0o700)
        self.engine = Child(key=KEY, mock=False, env={"BROWSER": str(opener)}).started()
        self.addCleanup(self.engine.close)

    def engine_call(self, method, path, body=None):
        # Long enough for a start that waited for the browser to answer all the same.
        return call(self.engine.port, method, path, body, headers={"X-KIVO-Vavad-Key": KEY},
                    timeout=self.STAYS_SEC + 10)

    def opener_process(self):
        opened = wait_until(lambda: recorded(self.record), 10)
        self.assertIsNotNone(opened, "the browser was never started")
        pid = opened[0]

        def end():
            try:
                os.kill(pid, 9)
            except ProcessLookupError:
                pass
        self.addCleanup(end)
        return pid, opened[1]

    def test_the_start_answers_while_the_browser_stays_and_the_page_signs_in(self):
        self.start_engine(None)
        answer = self.engine_call("POST", "/api/account/browser/start", {"locale": "en"})
        ended_first = self.ended.exists()
        self.assertEqual(answer, (200, {"ok": True}))
        pid, opened = self.opener_process()
        self.assertFalse(ended_first, "the start answered only once the browser had ended")
        self.assertFalse(self.ended.exists())
        self.assertEqual(self.engine_call("GET", "/api/account/browser/status"), (200, {"state": "waiting"}))
        # Signing in on the page works while the browser stays.
        _, address = forwarded(opened)
        url = urlsplit(address)
        form = urlencode({"t": url.query.split("t=", 1)[1], "email": "me@example.com"})
        origin = {"Origin": "http://127.0.0.1:%d" % url.port}
        self.assertEqual(page_call(url.port, "POST", "/signin", form, origin)[0], 200)
        self.assertEqual(self.engine_call("GET", "/api/account/browser/status"), (200, {"state": "done"}))
        # The browser ends: the engine reaps it, as a process that ended and waits for its
        # parent to read its status stays listed until then.
        os.kill(pid, 9)
        self.assertTrue(wait_until(lambda: not os.path.exists("/proc/%d" % pid), 10),
                        "the ended browser is left a zombie")

    def test_a_browser_that_ends_with_a_failure_ends_the_sign_in(self):
        self.start_engine(3)
        self.assertEqual(self.engine_call("POST", "/api/account/browser/start", {"locale": "en"}),
                         (200, {"ok": True}))
        _, opened = self.opener_process()
        self.assertEqual(urlsplit(opened).scheme, "file")
        status = wait_until(lambda: (lambda s: s if s["state"] != "waiting" else None)(
            self.engine_call("GET", "/api/account/browser/status")[1]), 10)
        self.assertEqual(status, {"state": "error", "error": "browser_unavailable"})
        self.assertFalse(Path(unquote(urlsplit(opened).path)).exists(), "the forward to a closed page is kept")


class FailingBrowserTest(unittest.TestCase):
    """The browser that the engine finds on the desktop by itself (no "BROWSER"), as a known
    browser or through the desktop's opener, ends at once with status 1, as Chromium does when
    run as root: the sign-in ends with the engine's key for a browser that could not be opened,
    at the first start, at a start after that failure and at "open the browser again" while a
    browser that opened the page still waits."""

    # What webbrowser finds on PATH: a browser it knows, started in the background, and the
    # desktop's opener.
    ROWS = ("chromium", "xdg-open")

    def start_engine(self, name):
        """The engine, with `name` on its PATH: a program that records its process in
        self.runs, then ends with the status written in self.mode or stays ("stays")."""
        folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, folder)
        self.mode = folder / "mode"
        self.runs = folder / "runs"
        self.runs.write_text("")
        bin_dir = folder / "bin"
        bin_dir.mkdir()
        program = bin_dir / name
        program.write_text("#!%s\nimport os, sys, time\n"
                           "open(%r, 'a').write('%%d\\n' %% os.getpid())\n"
                           "mode = open(%r).read()\n"
                           "if mode == 'stays':\n    time.sleep(%d)\n    sys.exit(0)\n"
                           "sys.exit(int(mode))\n"
                           % (sys.executable, str(self.runs), str(self.mode), HANG_S))
        program.chmod(0o700)
        self.addCleanup(self.end_runs, self.runs)
        env = {"BROWSER": "", "PATH": str(bin_dir), "DISPLAY": ":0", "WAYLAND_DISPLAY": ""}
        engine = Child(key=KEY, mock=False, env=env).started()
        self.addCleanup(engine.close)
        return engine

    @staticmethod
    def end_runs(runs):
        for pid in FailingBrowserTest.started_in(runs):
            try:
                os.kill(pid, 9)
            except ProcessLookupError:
                pass

    @staticmethod
    def started_in(runs):
        return [int(line) for line in runs.read_text().split()]

    def started(self):
        return self.started_in(self.runs)

    def test_a_browser_that_ends_at_once_with_a_failure_ends_every_start(self):
        for name in self.ROWS:
            with self.subTest(name):
                engine = self.start_engine(name)

                def engine_call(method, path):
                    body = {"locale": "en"} if method == "POST" else None
                    return call(engine.port, method, path, body, headers={"X-KIVO-Vavad-Key": KEY})

                def ended():
                    status = engine_call("GET", "/api/account/browser/status")[1]
                    return status if status["state"] != "waiting" else None

                failed = {"state": "error", "error": "browser_unavailable"}
                self.mode.write_text("1")
                for start in ("the first start", "the start after the failure"):
                    runs = len(self.started())
                    self.assertEqual(engine_call("POST", "/api/account/browser/start"), (200, {"ok": True}))
                    self.assertEqual(wait_until(ended, 10), failed, start)
                    self.assertGreater(len(self.started()), runs, "%s started no browser" % start)
                # The browser opens the page and stays; it is then asked again, and fails.
                self.mode.write_text("stays")
                runs = len(self.started())
                engine_call("POST", "/api/account/browser/start")
                self.assertTrue(wait_until(lambda: len(self.started()) > runs, 10), "no browser started")
                self.assertIsNone(ended(), "the sign-in ended while its browser stays")
                self.mode.write_text("1")
                engine_call("POST", "/api/account/browser/start")
                self.assertEqual(wait_until(ended, 10), failed, "open the browser again")


if __name__ == "__main__":
    unittest.main()
