"""The one shared Engine object: lock, state folder, mode, test settings, account and clock.

Modules keep their own sub-state on it through `engine.sub(name, factory)`; every change of
shared state happens under `engine.lock`.
"""

import os
import sys
import threading
import time
from pathlib import Path

from . import log_bounds
from . import state_files
from serving.routes import refuse

# Test settings: an environment variable "KIVO_REFENGINE_<NAME>" or, for a mock engine only,
# the member <name> of this file in the state folder. The application never sets either.
SETTINGS_FILE = "refengine-test.json"
ENV_PREFIX = "KIVO_REFENGINE_"
# A settings file is a few names and values; a longer one is not read.
SETTINGS_READ_LIMIT = 64 * 1024

# Mock timings (seconds) when no setting gives them.
DEFAULT_PART_SEC = 1.5
DEFAULT_LOAD_SEC = 1.2
DEFAULT_ACCOUNT_LOADING_SEC = 2.0
SLOW_LOAD_FACTOR = 8


class Clock:
    """Wall time for dates, monotonic time for deadlines; tests may replace either."""

    def now(self):
        return time.time()

    def mono(self):
        return time.monotonic()


class Settings:
    def __init__(self, state_dir, environ=None, from_file=True):
        self._state_dir = Path(state_dir)
        self._environ = os.environ if environ is None else environ
        # A real engine reads no file: whoever could once write the state folder would steer it.
        self._from_file = from_file
        self.overrides = {}

    def _file(self):
        if not self._from_file:
            return {}
        data = state_files.read_json(self._state_dir / SETTINGS_FILE, set_aside=False,
                                     limit=SETTINGS_READ_LIMIT)
        return data or {}

    def get(self, name, default=None):
        if name in self.overrides:
            return self.overrides[name]
        env = self._environ.get(ENV_PREFIX + name.upper())
        if env is not None:
            return env
        return self._file().get(name, default)

    def number(self, name, default):
        value = self.get(name)
        try:
            number = float(value)
        except (TypeError, ValueError):
            return default
        return number if number >= 0 else default

    def scenario(self):
        """The scenario words: "signed_out,fail_after=2,stop=wait" gives
        {"signed_out": True, "fail_after": "2", "stop": "wait"}."""
        value = self.get("scenario", "")
        out = {}
        if not isinstance(value, str):
            return out
        for word in value.split(","):
            word = word.strip()
            if not word:
                continue
            name, sep, arg = word.partition("=")
            out[name.strip()] = arg.strip() if sep else True
        return out


class Engine:
    def __init__(self, state_dir, mock=False, config=None, auth_key=None, environ=None, clock=None):
        self.lock = threading.RLock()
        # The folders above it resolved once, so that every path below is opened part by part
        # without following a link; a link at the folder's own name is the caller's to take
        # (the user's own link is followed before the engine is made) and is cleared otherwise.
        # Held open from here on: what lies below is opened in it.
        self.state_dir = state_files.hold(state_files.folder_resolved(state_dir))
        self.mock = mock
        self.config = dict(config or {})
        self.auth_key = auth_key
        self.environ = os.environ if environ is None else environ
        self.settings = Settings(self.state_dir, self.environ, from_file=mock)
        self.clock = clock or Clock()
        self.port = None
        self.quit_requested = threading.Event()
        # Signed-in account: {"id": ..., "email": ...} or None.
        self.account = None
        self.account_loading_until = 0.0
        self._account_listeners = []
        self._subs = {}
        self._exit_hooks = [self._release_folders]
        self._sign_out_hooks = []
        self._log_lock = threading.Lock()
        self.echo = True  # log lines also go to standard error

    # -- sub-state of the modules

    def sub(self, name, factory):
        with self.lock:
            if name not in self._subs:
                self._subs[name] = factory()
            return self._subs[name]

    def at_exit(self, hook):
        with self.lock:
            self._exit_hooks.append(hook)

    def exit_hooks(self):
        with self.lock:
            return list(self._exit_hooks)

    def before_sign_out(self, hook):
        """hook(), run outside the lock by a sign-out before the account goes: what it writes
        still reaches the account that signs out."""
        with self.lock:
            self._sign_out_hooks.append(hook)

    def sign_out_hooks(self):
        with self.lock:
            return list(self._sign_out_hooks)

    # -- timings

    def part_sec(self):
        return self.settings.number("part_sec", DEFAULT_PART_SEC if self.mock else 0.3)

    def load_sec(self):
        base = self.settings.number("load_sec", DEFAULT_LOAD_SEC if self.mock else 0.5)
        slow = self.scenario().get("slow_load")
        if slow is True:
            return base * SLOW_LOAD_FACTOR
        if slow and _is_number(slow):
            return float(slow)
        return base

    def account_loading_sec(self):
        return self.settings.number("account_loading_sec", DEFAULT_ACCOUNT_LOADING_SEC)

    def scenario(self):
        return self.settings.scenario()

    # -- account

    def token_store(self):
        return "test" if self.mock else "file"

    def signed_in(self):
        with self.lock:
            return self.account is not None

    def account_id(self):
        with self.lock:
            return self.account["id"] if self.account else None

    def account_loading(self):
        with self.lock:
            return self.account is not None and self.clock.mono() < self.account_loading_until

    def require_account_ready(self):
        """Training and onboarding calls wait out the account's load."""
        if self.account_loading():
            refuse(503, "onb_account_loading")

    def on_account_change(self, listener):
        """listener(engine, old_account, new_account), called under the lock."""
        with self.lock:
            self._account_listeners.append(listener)

    def set_account(self, account, loading=True):
        with self.lock:
            old = self.account
            self.account = dict(account) if account else None
            if old and (not account or account["id"] != old["id"]):
                state_files.release(self._account_path(old["id"]))
            self.account_loading_until = (
                self.clock.mono() + self.account_loading_sec() if account and loading else 0.0)
            for listener in list(self._account_listeners):
                listener(self, old, self.account)

    def _account_path(self, ident):
        return self.state_dir / "accounts" / ident

    def account_dir(self):
        """The folder of the signed-in account's own files, or None when signed out. Held open
        while the account is signed in, and looked at again (not walked to) at each call."""
        ident = self.account_id()
        if ident is None:
            return None
        path = state_files.hold(self._account_path(ident))
        if self.account_id() != ident:
            state_files.release(path)  # signed out meanwhile
        return path

    def _release_folders(self):
        ident = self.account_id()
        if ident is not None:
            state_files.release(self._account_path(ident))
        state_files.release(self.state_dir)

    # -- log

    def log(self, line):
        stamp = time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(self.clock.now()))
        text = "%s %s\n" % (stamp, line)
        with self._log_lock:
            try:
                log_bounds.append(self.state_dir / log_bounds.LOG_FILE, text.encode("utf-8", "backslashreplace"))
            except OSError:
                pass
            if not self.echo:
                return
            log_bounds.bound_output()
            try:
                sys.stderr.write(text)
                sys.stderr.flush()
            except (OSError, ValueError):
                pass


def _is_number(text):
    try:
        float(text)
    except (TypeError, ValueError):
        return False
    return True
