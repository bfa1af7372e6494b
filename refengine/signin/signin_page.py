"""The confirmation page of a browser sign-in, served on 127.0.0.1 on a port of its own.

The page carries a one-time token; a confirmation counts only with that token, from this
page's own origin, so another site cannot sign the user in or out."""

import hmac
import html
import secrets
import threading
from http.server import ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from serving import conn_limits

MAX_FORM = 4096
# After the sign-in the page stays this long for a repeat of its post: a double click on its
# button sends the form twice, and the browser shows the answer to the second.
REPEAT_SEC = 10
# How long a repeat waits for the answer of the post it repeats, which is still on its way.
REPEAT_WAIT_SEC = 10
# Where the page is served: any free port of 127.0.0.1 (a port of its own, so that no other page
# of the engine shares its origin).
ADDRESS = ("127.0.0.1", 0)

PAGE = """<!doctype html>
<html lang="{lang}"><head><meta charset="utf-8"><title>KIVO Vavad</title></head>
<body style="font-family: sans-serif; max-width: 32em; margin: 4em auto">
<h1>KIVO Vavad</h1>
<p>Sign in to KIVO Vavad on this computer.</p>
<form method="post" action="/signin">
<input type="hidden" name="t" value="{token}">
<label>E-mail <input type="email" name="email" required autofocus></label>
<button type="submit">Sign in</button>
</form></body></html>
"""

# What the browser is opened on: a file that forwards to the page's address, which holds the
# token and so must be on no command line (every user may read those of the opener and of a
# browser it starts).
FORWARD = """<!doctype html>
<html><head><meta charset="utf-8"><meta name="referrer" content="no-referrer">
<meta http-equiv="refresh" content="0;url={url}"><title>KIVO Vavad</title></head>
<body style="font-family: sans-serif; max-width: 32em; margin: 4em auto">
<p><a href="{url}">Continue to the KIVO Vavad sign-in</a></p></body></html>
"""

DONE = """<!doctype html><html><head><meta charset="utf-8"><title>KIVO Vavad</title></head>
<body style="font-family: sans-serif; max-width: 32em; margin: 4em auto">
<p>{text}</p></body></html>
"""


class SignInPage:
    def __init__(self, confirm, locale="en"):
        self._confirm = confirm
        self._lang = html.escape(locale or "en", quote=True)
        self._token = secrets.token_urlsafe(32)
        self._used = False
        self._lock = threading.Lock()
        # The post that took the token, its answer once known, and whether the page closed.
        self._taken_email = None
        self._outcome = None
        self._answered = threading.Event()
        self._closed = False
        self._server = _PageServer(ADDRESS, self._handler())
        self.port = self._server.server_address[1]
        threading.Thread(target=self._server.serve_forever, daemon=True).start()

    def url(self):
        return "http://127.0.0.1:%d/signin?t=%s" % (self.port, self._token)

    def forward(self):
        """The text of a page that forwards the browser to this one."""
        return FORWARD.format(url=html.escape(self.url(), quote=True))

    def close(self):
        with self._lock:
            if self._closed:
                return
            self._closed = True
        self._server.shutdown()
        self._server.server_close()

    def close_soon(self):
        """Closes the page once a repeat of its post could no longer come."""
        timer = threading.Timer(REPEAT_SEC, self.close)
        timer.daemon = True
        timer.start()

    def _token_ok(self, token):
        return isinstance(token, str) and hmac.compare_digest(
            token.encode("utf-8"), self._token.encode("ascii"))

    def _take(self, token, email):
        """"first" for the post that takes the token, "repeat" for the same post again (the
        same token and address), None for any other."""
        with self._lock:
            if not self._token_ok(token):
                return None
            if not self._used:
                self._used = True
                self._taken_email = email
                return "first"
            return "repeat" if email == self._taken_email else None

    def _confirmed(self, email):
        """(status, text) of the post that took the token, given to its repeats as well."""
        if self._confirm(email):
            answer = (200, "You are signed in. You can close this page.")
        else:
            answer = (409, "This sign-in has ended.")
        self._outcome = answer
        self._answered.set()
        return answer

    def _repeated(self):
        if not self._answered.wait(REPEAT_WAIT_SEC):
            return 503, "Busy."
        return self._outcome

    def _handler(self):
        page = self

        class Handler(conn_limits.LimitedHandler):
            protocol_version = "HTTP/1.1"
            disable_nagle_algorithm = True

            def log_message(self, format, *args):  # noqa: A002
                pass

            def timed_out(self):
                self.close_connection = True
                self._answer(408, DONE.format(text="Too slow."))

            def _admitted(self):
                """Only a request of the page itself (its host, origin and token) earns its
                connection more than the short head deadline; False when it must end."""
                held = self.server.slots.promote(self.connection)
                if held == "checked":
                    return True
                self.close_connection = True
                if held == "busy":
                    self._answer(503, DONE.format(text="Busy."))
                return False

            def _answer(self, status, text):
                data = text.encode("utf-8")
                self.send_response(status)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Cache-Control", "no-store")
                self.send_header("X-Frame-Options", "DENY")
                self.send_header("Content-Security-Policy",
                                 "default-src 'none'; style-src 'unsafe-inline'; "
                                 "form-action 'self'; frame-ancestors 'none'")
                # Not "no-referrer": under it browsers send the page's own form with the origin
                # "null", which cannot be told from an opaque origin elsewhere. The address with
                # its token still reaches no other site.
                self.send_header("Referrer-Policy", "same-origin")
                self.end_headers()
                self.wfile.write(data)

            def _own(self):
                own = "127.0.0.1:%d" % page.port
                if (self.headers.get("Host") or "").lower() != own:
                    return False
                origin = self.headers.get("Origin")
                return origin is None or origin == "http://" + own

            def do_GET(self):
                parts = urlsplit(self.path)
                token = parse_qs(parts.query).get("t", [""])[0]
                if not self._own() or parts.path != "/signin" or not page._token_ok(token):
                    self._answer(403, DONE.format(text="This sign-in link is not valid."))
                    return
                if self._admitted():
                    self._answer(200, PAGE.format(lang=page._lang, token=html.escape(token)))

            def do_POST(self):
                try:
                    length = int(self.headers.get("Content-Length") or 0)
                except ValueError:
                    length = -1
                if length < 0 or length > MAX_FORM:
                    self.close_connection = True
                    self._answer(413, DONE.format(text="Too large."))
                    return
                form = parse_qs(self.rfile.read(length).decode("utf-8", "replace"))
                token = form.get("t", [""])[0]
                email = form.get("email", [""])[0].strip()
                if (not self._own() or urlsplit(self.path).path != "/signin"
                        or "@" not in email or not page._token_ok(token)):
                    self._answer(403, DONE.format(text="This sign-in link is not valid."))
                    return
                if not self._admitted():
                    return
                taken = page._take(token, email)
                if taken is None:
                    self._answer(403, DONE.format(text="This sign-in link is not valid."))
                    return
                status, text = page._confirmed(email) if taken == "first" else page._repeated()
                self._answer(status, DONE.format(text=text))

        return Handler


class _PageServer(conn_limits.LimitedServer, ThreadingHTTPServer):
    pass
