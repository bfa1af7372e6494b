"""The checks a request passes before and while its body is read.

Host, Origin and key come from the headers alone, so a refused request costs nothing; a body
is read only when its declared length is within MAX_BODY and it is declared JSON."""

import hmac
import json
import math

from . import json_checks

KEY_HEADER = "X-KIVO-Vavad-Key"
FETCH_SITE_HEADER = "Sec-Fetch-Site"
# Far above any real request (the largest texts are a few hundred kilobytes; a paste may reach
# the engine's own cap of a few million characters), far below what would strain memory.
MAX_BODY = 16 * 1024 * 1024
JSON_TYPE = "application/json"
# A declared length of more digits than this is far over any cap.
_LENGTH_DIGITS = 18


class Refused(Exception):
    def __init__(self, status, key="status_error_generic"):
        super().__init__(key)
        self.status = status
        self.key = key


def check_peer(headers, port, auth_key):
    """Refuses (403) a foreign Host, any browser-made request, and a missing or wrong key."""
    host = (headers.get("Host") or "").strip().lower()
    if host not in ("127.0.0.1:%d" % port, "localhost:%d" % port):
        raise Refused(403)
    # A browser page must never drive the engine. Browsers mark what they send with Origin and
    # Sec-Fetch-Site; no program of ours sends either.
    if headers.get("Origin") is not None or headers.get(FETCH_SITE_HEADER) is not None:
        raise Refused(403)
    if auth_key is not None:
        given = headers.get(KEY_HEADER)
        if given is None or not hmac.compare_digest(
                given.encode("utf-8", "surrogateescape"), auth_key.encode("ascii")):
            raise Refused(403)


def declared_length(headers):
    """The body's length from Content-Length (0 when absent); None for a chunked or unreadable
    one, or one too long to be within the cap. Lengths that disagree are refused (400): where
    the body ends is then anyone's guess, and a reader that guessed otherwise would take the
    rest for a request of its own."""
    if headers.get("Transfer-Encoding") is not None:
        return None
    texts = {text.strip() for text in headers.get_all("Content-Length", ["0"])}
    if len(texts) > 1:
        raise Refused(400)
    text = texts.pop()
    # ASCII digits only ("²" passes str.isdigit but not int).
    if not (text.isascii() and text.isdigit()) or len(text) > _LENGTH_DIGITS:
        return None
    return int(text)


def check_length(length):
    """An unknown or too large body is 413: it is never read."""
    if length is None or length > MAX_BODY:
        raise Refused(413)


def check_type(headers, length):
    """A body must be declared JSON: a plain form post from a web page never is (415)."""
    if length == 0:
        return
    media = (headers.get("Content-Type") or "").split(";", 1)[0].strip().lower()
    if media != JSON_TYPE:
        raise Refused(415)


def _no_constant(name):
    # NaN and the infinities are not JSON; every later dump of them would write bad JSON.
    raise ValueError("not JSON: %s" % name)


def _finite(text):
    # A number too large for a float (1e999) would become an infinity.
    value = float(text)
    if not math.isfinite(value):
        raise ValueError("not a finite number")
    return value


def parse_body(raw):
    """The body's object ({} for an empty body); 400 for text that is not UTF-8 JSON, is not an
    object, holds NaN or an infinity, nests too deep or holds a lone surrogate. Of duplicate
    members the last one counts."""
    if not raw:
        return {}
    try:
        parsed = json.loads(raw.decode("utf-8"), parse_constant=_no_constant,
                            parse_float=_finite)
    except (UnicodeDecodeError, ValueError, RecursionError):
        raise Refused(400) from None
    if not isinstance(parsed, dict) or json_checks.problem(parsed) is not None:
        raise Refused(400)
    return parsed
