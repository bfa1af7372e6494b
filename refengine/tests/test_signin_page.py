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

import conn_limits  # noqa: E402 - the harness puts the engine on the path
import signin_page  # noqa: E402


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
        cases = [
            ("other host", self.token, dict(browser, Host="evil.example"), 403),
            ("other host, same port", self.token, dict(browser, Host="localhost:%d" % port), 403),
            ("other origin", self.token, {"Origin": "http://evil.example"}, 403),
            ("other port", self.token, {"Origin": "http://127.0.0.1:%d" % (port ^ 1)}, 403),
            # A sandboxed frame of another site, or a file, posts as "null".
            ("opaque origin", self.token, {"Origin": "null"}, 403),
            ("wrong token", wrong, browser, 403),
            ("no token", "", browser, 403),
            ("as a browser posts the page's own form", self.token, browser, 200),
            ("used token", self.token, browser, 403),
        ]
        for name, token, headers, expected in cases:
            with self.subTest(name):
                form = urlencode({"t": token, "email": "me@example.com"})
                status, _, text = self.request("POST", "/signin", form, headers)
                self.assertEqual(status, expected, text)
        self.assertEqual(self.confirmed, ["me@example.com"])


if __name__ == "__main__":
    unittest.main()
