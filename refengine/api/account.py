"""The account service of the "cloud" engine: browser sign-in, e-mail sign-up with a code, and
sign-out. Accounts are local: a browser sign-in is confirmed on a small page that the engine
serves itself on 127.0.0.1; nothing leaves the machine.

The sign-in is kept in "account.json" in the state folder (token store "file"); a mock engine
keeps it in memory only (token store "test")."""

import hashlib
import hmac
import os
import re
from pathlib import Path

from signin import browser_open
from signin import signin_page
from storage import state_files
from serving.routes import on_start, refuse, route, status_part

ACCOUNT_FILE = "account.json"
# The private file the browser is opened on while a sign-in waits: it forwards to the page.
FORWARD_FILE = "signin.html"
# The sign-in is an address; a longer file is not read.
ACCOUNT_READ_LIMIT = 64 * 1024
MOCK_EMAIL = "mock@kivo.invalid"
# Status reads after which a mock browser sign-in completes.
DEFAULT_SIGNIN_POLLS = 3
# A browser sign-in that nobody confirms ends after this long.
SIGNIN_TIMEOUT_SEC = 600
EMAIL_RE = re.compile(r"^[^@\s]+@[^@\s]+$")


def account_for(email):
    ident = hashlib.sha256(email.strip().lower().encode("utf-8")).hexdigest()[:16]
    return {"id": ident, "email": email.strip()}


class SignIn:
    def __init__(self):
        self.state = "idle"
        # The engine's key of a failed sign-in ("browser_unavailable", "browser_timeout"), which
        # the application turns into its own text.
        self.error = None
        self.polls = 0
        self.started = 0.0
        self.page = None
        self.signup_email = None


def signin(engine):
    return engine.sub("signin", SignIn)


# Replaced by tests; starts opening the user's browser and returns at once (see browser_open).
def open_browser(url, failed):
    return browser_open.start(url, failed)


def _open_page(engine, page):
    """Opens the browser on the page through a file of the state folder (0600 in a 0700
    folder) that forwards to it, as the page's address holds the one-time token: on the
    opener's command line any other user could read it and sign the engine in to an address
    of theirs first. Whether a browser could be started; one that reports later that it could
    not open the page ends the sign-in then, while it still waits on that page."""
    path = engine.state_dir / FORWARD_FILE
    try:
        state_files.write_bytes(path, page.forward().encode("utf-8"))
    except OSError as error:
        engine.log("[account] could not write the sign-in page's forward: %s" % (error.strerror or error))
        return False
    return open_browser(path.as_uri(), lambda: _no_browser(engine, page))


def _no_browser(engine, page):
    s = signin(engine)
    # Only the sign-in that waits on this page ends: a later start has a page of its own.
    with engine.lock:
        if s.page is not page or s.state != "waiting":
            return
        s.page = None
        s.state = "error"
        s.error = "browser_unavailable"
    engine.log("[account] no browser could be opened")
    _remove_forward(engine)
    page.close()


def _remove_forward(engine):
    try:
        folder = state_files.open_folder(engine.state_dir)
    except OSError:
        return
    try:
        os.unlink(FORWARD_FILE, dir_fd=folder)
    except OSError:
        pass
    finally:
        os.close(folder)


def _store(engine, account):
    if engine.mock:
        return
    path = engine.state_dir / ACCOUNT_FILE
    try:
        if account is None:
            path.unlink(missing_ok=True)
            return
        state_files.write_json(path, account)
    except (OSError, ValueError) as error:
        engine.log("[account] could not store the sign-in: %s" % error)


def _load(engine):
    data = state_files.read_json(engine.state_dir / ACCOUNT_FILE, engine.log, set_aside=False,
                                 limit=ACCOUNT_READ_LIMIT)
    if data and isinstance(data.get("email"), str) and data["email"]:
        return account_for(data["email"])
    return None


def sign_in(engine, email):
    account = account_for(email)
    _store(engine, account)
    engine.set_account(account, loading=True)
    engine.log("[account] signed in")


@on_start
def _start(engine):
    if engine.mock:
        if not engine.scenario().get("signed_out"):
            engine.set_account(account_for(MOCK_EMAIL), loading=False)
        return
    stored = _load(engine)
    if stored:
        engine.set_account(stored, loading=True)
    _remove_forward(engine)  # an earlier run's, whose page is gone
    engine.at_exit(lambda: _close_page(engine))


def _close_page(engine):
    s = signin(engine)
    with engine.lock:
        page, s.page = s.page, None
    if page:
        _remove_forward(engine)
        page.close()


def _confirmed(engine, email):
    s = signin(engine)
    with engine.lock:
        if s.state != "waiting":
            return False
        s.state = "done"
        s.error = None
        page, s.page = s.page, None
    sign_in(engine, email)
    if page:
        _remove_forward(engine)
        page.close_soon()
    return True


@route("GET", "/api/account")
def account(engine, req):
    with engine.lock:
        acc = engine.account
        return 200, {"signed_in": acc is not None, "email": acc["email"] if acc else None}


@route("POST", "/api/account/browser/start")
def browser_start(engine, req):
    _close_page(engine)
    s = signin(engine)
    with engine.lock:
        s.state = "waiting"
        s.error = None
        s.polls = 0
        s.started = engine.clock.mono()
    if engine.mock:
        return 200, {"ok": True}
    try:
        page = signin_page.SignInPage(lambda email: _confirmed(engine, email),
                                      req.text("locale", "en"))
    except OSError:
        with engine.lock:
            s.state = "error"
            s.error = "browser_unavailable"
        return 200, {"ok": True}
    with engine.lock:
        s.page = page
    if not _open_page(engine, page):
        _no_browser(engine, page)
    return 200, {"ok": True}


@route("GET", "/api/account/browser/status")
def browser_status(engine, req):
    s = signin(engine)
    done_mock = False
    with engine.lock:
        if s.state == "waiting":
            s.polls += 1
            if engine.mock:
                wanted = int(engine.settings.number("signin_polls", DEFAULT_SIGNIN_POLLS))
                if s.polls >= wanted:
                    s.state = "done"
                    done_mock = True
            elif engine.clock.mono() - s.started > SIGNIN_TIMEOUT_SEC:
                s.state = "error"
                s.error = "browser_timeout"
        answer = {"state": s.state}
        if s.error:
            answer["error"] = s.error
    if done_mock:
        sign_in(engine, MOCK_EMAIL)
    if answer["state"] == "error":
        _close_page(engine)
    return 200, answer


@route("POST", "/api/account/browser/cancel")
def browser_cancel(engine, req):
    s = signin(engine)
    with engine.lock:
        s.state = "idle"
        s.error = None
    _close_page(engine)
    return 200, {"ok": True}


@route("POST", "/api/account/logout")
def logout(engine, req):
    for hook in engine.sign_out_hooks():
        hook()
    _store(engine, None)
    engine.set_account(None)
    s = signin(engine)
    with engine.lock:
        s.state = "idle"
    engine.log("[account] signed out")
    return 200, {"ok": True}


@route("POST", "/api/account/signup")
def signup(engine, req):
    email = req.text("email").strip()
    if not EMAIL_RE.match(email):
        refuse(400, "invalid_email")
    s = signin(engine)
    with engine.lock:
        s.signup_email = email.lower()
    return 200, {"ok": True}


@route("POST", "/api/account/verify")
def verify(engine, req):
    email = req.text("email").strip()
    code = req.text("code").strip()
    expected = engine.settings.get("verify_code")
    s = signin(engine)
    with engine.lock:
        pending = s.signup_email
    # Without a configured code every code is wrong; there is no built-in one.
    if (not isinstance(expected, str) or not expected or not code
            or pending != email.lower()
            or not hmac.compare_digest(code.encode("utf-8"), expected.strip().encode("utf-8"))):
        refuse(400, "invalid_code")
    with engine.lock:
        s.signup_email = None
    sign_in(engine, email)
    return 200, {"ok": True}


@status_part
def _status(engine, req, out):
    out["account"] = {"signed_in": engine.account is not None}
