"""The page of a browser sign-in, served while the sign-in waits: its form is taken as browsers
send it and only then; connections that never send a request are capped and closed by the head
deadline, as the engine's own are, and the page still opens meanwhile."""

import http.client
import re
import socket
import threading
import unittest
from urllib.parse import urlencode, urlsplit

from tests.engine_harness import HANG_S, read_to_end, wait_until

from serving import conn_limits  # noqa: E402 - the harness puts the engine on the path
from signin import signin_page  # noqa: E402


class SignInPageLimitsTest(unittest.TestCase):
    def setUp(self):
        self.page = signin_page.SignInPage(lambda email: True)
        self.addCleanup(self.page.close)

    def open_page(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.page.port, timeout=HANG_S)
        try:
            parts = urlsplit(self.page.url())
            conn.request("GET", parts.path + "?" + parts.query)
            answer = conn.getresponse()
            answer.read()
            return answer.status
        finally:
            conn.close()

    def test_idle_connections_are_capped_and_closed_by_the_head_deadline(self):
        base = threading.active_count()
        idle = []
        for _ in range(conn_limits.MAX_UNCHECKED + 40):
            sock = socket.create_connection(("127.0.0.1", self.page.port),
                                            timeout=conn_limits.HEAD_TIMEOUT_SEC + 5)
            self.addCleanup(sock.close)
            idle.append(sock)
        self.assertTrue(wait_until(
            lambda: threading.active_count() <= base + conn_limits.MAX_UNCHECKED),
            "%d threads for %d idle connections" % (threading.active_count() - base, len(idle)))
        self.assertEqual(self.open_page(), 200)
        for sock in idle:
            received = read_to_end(sock)
            self.assertTrue(received == b"" or received.startswith(b"HTTP/1.1 408 "), received[:40])


META_POLICY = re.compile(r'<meta name="referrer" content="([^"]*)"')

# Policies under which a browser sends the page's whole address, token and all, to other sites.
LEAKING_POLICIES = {"unsafe-url", "no-referrer-when-downgrade"}


def browser_origin(policy, own):
    """The Origin a browser sends with the page's own form (a same-origin POST) under the page's
    referrer policy: "null" under "no-referrer", the page's origin under every other."""
    return "null" if policy == "no-referrer" else own


class SignInFormTest(unittest.TestCase):
    def setUp(self):
        self.confirmed = []
        self.page = signin_page.SignInPage(lambda email: self.confirmed.append(email) or True)
        self.addCleanup(self.page.close)
        self.own = "127.0.0.1:%d" % self.page.port
        self.token = urlsplit(self.page.url()).query.split("t=", 1)[1]

    def request(self, method, path, body=None, headers=None):
        """(status, answer's headers, page text), with the headers given sent as they are."""
        conn = http.client.HTTPConnection("127.0.0.1", self.page.port, timeout=HANG_S)
        try:
            sent = {"Host": self.own}
            sent.update(headers or {})
            conn.putrequest(method, path, skip_host=True)
            for name, value in sent.items():
                conn.putheader(name, value)
            data = None if body is None else body.encode("utf-8")
            if data is not None:
                conn.putheader("Content-Type", "application/x-www-form-urlencoded")
                conn.putheader("Content-Length", str(len(data)))
            conn.endheaders(data)
            answer = conn.getresponse()
            return answer.status, answer.headers, answer.read().decode("utf-8")
        finally:
            conn.close()

    def page_policy(self):
        """The referrer policy of the form page as a browser reads it: its meta over its
        header."""
        status, headers, text = self.request("GET", "/signin?t=" + self.token)
        self.assertEqual(status, 200)
        found = META_POLICY.search(text)
        return found.group(1) if found else headers.get("Referrer-Policy", "")

    def test_the_form_is_taken_as_browsers_send_it_and_only_so(self):
        policy = self.page_policy()
        self.assertNotIn(policy, LEAKING_POLICIES, "the page's address reaches other sites")
        wrong = self.token[:-1] + ("B" if self.token.endswith("A") else "A")
        browser = {"Origin": browser_origin(policy, "http://" + self.own)}
        port = self.page.port
        me = "me@example.com"
        refused = "This sign-in link is not valid."
        signed_in = "You are signed in. You can close this page."
        cases = [
            ("other host", self.token, me, dict(browser, Host="evil.example"), 403, refused),
            ("other host, same port", self.token, me, dict(browser, Host="localhost:%d" % port), 403, refused),
            ("other origin", self.token, me, {"Origin": "http://evil.example"}, 403, refused),
            ("other port", self.token, me, {"Origin": "http://127.0.0.1:%d" % (port ^ 1)}, 403, refused),
            # A sandboxed frame of another site, or a file, posts as "null".
            ("opaque origin", self.token, me, {"Origin": "null"}, 403, refused),
            ("wrong token", wrong, me, browser, 403, refused),
            ("no token", "", me, browser, 403, refused),
            ("as a browser posts the page's own form", self.token, me, browser, 200, signed_in),
            # A double click sends the form a second time: it reads as the first did.
            ("the same post again", self.token, me, browser, 200, signed_in),
            ("the used token with another address", self.token, "other@example.com", browser, 403, refused),
            ("the same post from another origin", self.token, me, {"Origin": "http://evil.example"}, 403, refused),
            ("the same post to another host", self.token, me, dict(browser, Host="evil.example"), 403, refused),
            ("the same post with a wrong token", wrong, me, browser, 403, refused),
        ]
        for name, token, email, headers, expected, shown in cases:
            with self.subTest(name):
                form = urlencode({"t": token, "email": email})
                status, _, text = self.request("POST", "/signin", form, headers)
                self.assertEqual(status, expected, text)
                self.assertIn(shown, text)
        self.assertEqual(self.confirmed, [me])

    def test_a_second_post_while_the_first_is_confirmed_reads_as_the_first_once_it_is_known(self):
        # The first post's confirmation waits until the second has been taken as its repeat.
        repeat_taken = threading.Event()
        take = self.page._take

        def taking(token, email):
            taken = take(token, email)
            if taken == "repeat":
                repeat_taken.set()
            return taken
        self.page._take = taking
        self.page._confirm = lambda email: repeat_taken.wait(10) and self.confirmed.append(email) is None
        form = urlencode({"t": self.token, "email": "me@example.com"})
        answers = []

        def post():
            answers.append(self.request("POST", "/signin", form, {"Origin": "http://" + self.own}))
        posts = [threading.Thread(target=post) for _ in range(2)]
        for thread in posts:
            thread.start()
        for thread in posts:
            thread.join(30)
        self.assertEqual([status for status, _, _ in answers], [200, 200], [text for _, _, text in answers])
        self.assertEqual(self.confirmed, ["me@example.com"])

    def test_a_repeat_of_a_refused_post_reads_as_the_first(self):
        # A double click on a sign-in that has ended: the browser shows the answer to the second
        # post, which says what the first said.
        def refused(email):
            self.confirmed.append(email)
            return False
        self.page._confirm = refused
        form = urlencode({"t": self.token, "email": "me@example.com"})
        for post in ("first", "repeat"):
            status, _, text = self.request("POST", "/signin", form, {"Origin": "http://" + self.own})
            self.assertEqual((status, "This sign-in has ended." in text), (409, True), (post, text))
        self.assertEqual(self.confirmed, ["me@example.com"])

    def test_after_its_short_life_the_page_is_gone(self):
        form = urlencode({"t": self.token, "email": "me@example.com"})
        self.assertEqual(self.request("POST", "/signin", form)[0], 200)
        saved = signin_page.REPEAT_SEC
        signin_page.REPEAT_SEC = 0.1
        self.addCleanup(setattr, signin_page, "REPEAT_SEC", saved)
        self.page.close_soon()

        def gone():
            try:
                self.request("POST", "/signin", form)
            except OSError:
                return True
            return False
        self.assertTrue(wait_until(gone, 5), "the page still answers")


if __name__ == "__main__":
    unittest.main()
