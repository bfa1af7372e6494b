"""The page of a browser sign-in, served while the sign-in waits: connections that never send a
request are capped and closed by the head deadline, as the engine's own are, and the page still
opens meanwhile."""

import http.client
import socket
import threading
import unittest
from urllib.parse import urlsplit

from tests.engine_harness import read_to_end, wait_until

import conn_limits  # noqa: E402 - the harness puts the engine on the path
import signin_page  # noqa: E402


class SignInPageLimitsTest(unittest.TestCase):
    def setUp(self):
        self.page = signin_page.SignInPage(lambda email: True)
        self.addCleanup(self.page.close)

    def open_page(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.page.port, timeout=5)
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
            lambda: threading.active_count() <= base + conn_limits.MAX_UNCHECKED, 5),
            "%d threads for %d idle connections" % (threading.active_count() - base, len(idle)))
        self.assertEqual(self.open_page(), 200)
        for sock in idle:
            received = read_to_end(sock)
            self.assertTrue(received == b"" or received.startswith(b"HTTP/1.1 408 "), received[:40])


if __name__ == "__main__":
    unittest.main()
