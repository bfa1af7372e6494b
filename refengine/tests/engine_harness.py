"""Helpers for the engine tests: an engine in this process, or the real program as a child
process, both on free ports of 127.0.0.1, and a small HTTP client."""

import http.client
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

ENGINE_DIR = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ENGINE_DIR))

import server  # noqa: E402
from storage.engine_state import Engine  # noqa: E402

FAST = {"part_sec": 0.12, "load_sec": 0.06, "account_loading_sec": 0.3, "signin_polls": 2}
# The bound of every wait for an answer, a start or an exit: far beyond what any of them takes on
# a loaded machine, so only a hang reaches it (the application itself waits up to 600 s for a
# plan or an import). A wait that ends in time costs nothing of it.
HANG_S = 120


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def call(port, method, path, body=None, headers=None, host=None, timeout=HANG_S):
    """(status, parsed answer or None)."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        data = None if body is None else json.dumps(body).encode("utf-8")
        sent = {"Content-Type": "application/json"} if data is not None else {}
        sent.update(headers or {})
        conn.putrequest(method, path, skip_host=host is not None)
        if host is not None:
            conn.putheader("Host", host)
        for name, value in sent.items():
            conn.putheader(name, value)
        if data is not None:
            conn.putheader("Content-Length", str(len(data)))
        conn.endheaders(data)
        answer = conn.getresponse()
        raw = answer.read()
        try:
            parsed = json.loads(raw.decode("utf-8")) if raw else None
        except ValueError:
            parsed = None
        return answer.status, parsed
    finally:
        conn.close()


def raw_request(port, data, timeout=HANG_S):
    """Sends the bytes as they are and reads one answer: (status, parsed body or None)."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as sock:
        sock.sendall(data)
        answer = http.client.HTTPResponse(sock)
        answer.begin()
        raw = answer.read()
        try:
            return answer.status, json.loads(raw.decode("utf-8")) if raw else None
        except ValueError:
            return answer.status, None


def read_to_end(sock):
    """Everything the server sends until it closes; the socket's time-out fails the test when
    it never does."""
    received = b""
    while True:
        chunk = sock.recv(1 << 16)
        if not chunk:
            return received
        received += chunk


def write_private(path, text):
    """A 0600 file of this user, as the application writes its key."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    os.fchmod(fd, 0o600)
    with os.fdopen(fd, "w", encoding="ascii") as out:
        out.write(text)


ROOT_REASON = "another user's files and processes can only be made as root"


def needs_root(case):
    """Marks a case, or a class of them, that only root can make: the module's entry of root
    cases runs it, and that entry reports itself skipped when not run as root."""
    case.kivo_needs_root = True
    return unittest.skipUnless(os.geteuid() == 0, "only root can make this case")(case)


def root_rows(case):
    """Marks a case with rows that only root can make (through `root_only`): it runs in both
    entries of its module, its root rows in the entry of root cases alone."""
    case.kivo_root_rows = True
    return case


def root_only(test, name):
    """True where a row of another user's files or processes is to be made: as root, unless this
    run leaves such rows to the entry of root cases; elsewhere the row is reported skipped under
    its name, so the run shows what it did not try."""
    if not getattr(getattr(test, test._testMethodName), "kivo_root_rows", False):
        raise AssertionError("a case with rows that need root is marked @root_rows")
    # Set by tests/run_cases.py for each CTest entry of a module: "any-user" leaves what needs
    # root to the entry "root". Unset, a run takes every row.
    if os.environ.get("KIVO_ENGINE_CASES") == "any-user":
        return False
    if os.geteuid() == 0:
        return True
    with test.subTest(name):
        test.skipTest(ROOT_REASON)
    return False


def skip_unless_runnable_by(test, user, python=None):
    """Skips `test` when `user` cannot run the engine with `python` (the checkout may lie in a
    folder only its owner can enter); the pass run as that user tries the same case."""
    python = python or sys.executable
    engine = str(ENGINE_DIR / "server.py")
    try:
        subprocess.run([python, "-c", "open(%r).close()" % engine], user=user, group=user,
                       extra_groups=[], check=True, stderr=subprocess.DEVNULL)
    except (OSError, subprocess.CalledProcessError):
        test.skipTest("another user cannot run %s on %s" % (python, engine))


def wait_until(condition, seconds=HANG_S, step=0.02):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


class InProcess:
    """An engine served on a thread of the test process."""

    def __init__(self, mock=True, settings=None, auth_key=None, state_dir=None):
        self._dir = tempfile.TemporaryDirectory()
        self.state_dir = Path(state_dir) if state_dir else Path(self._dir.name) / "state"
        self.engine = Engine(self.state_dir, mock=mock, auth_key=auth_key, environ={})
        self.engine.echo = False
        self.engine.settings.overrides.update(FAST)
        self.engine.settings.overrides.update(settings or {})
        self.server = server.open_engine(self.engine, free_port(), fallback_any=True)
        self.port = self.engine.port

    def get(self, path, **kw):
        return call(self.port, "GET", path, **kw)

    def post(self, path, body=None, **kw):
        return call(self.port, "POST", path, {} if body is None else body, **kw)

    def close(self):
        self.engine.quit_requested.set()
        self.server.shutdown()
        self.server.server_close()
        for hook in self.engine.exit_hooks():
            hook()
        self._dir.cleanup()


class Child:
    """The engine program as a child process. It is told this process is its parent (unless the
    test names one), so it ends with the test's process however that ends, killed at a time-out
    too; `close` ends it at once."""

    def __init__(self, args=(), env=None, key=None, state_dir=None, umask=None, user=None, mock=True,
                 port_file=None, python=None, output=None):
        """`output`: a file its standard output and error are appended to, as the application
        gives it "server.out"; else they are dropped."""
        self._dir = tempfile.TemporaryDirectory()
        root = Path(self._dir.name)
        if user is not None:
            # Its folder is the other user's, as their own engine's would be.
            os.chown(root, user, user)
        self.state_dir = Path(state_dir) if state_dir else root / "state"
        self.port_file = Path(port_file) if port_file else root / "run" / "server-1.port"
        full_env = {k: v for k, v in os.environ.items() if not k.startswith("KIVO_")}
        full_env["KIVO_VAVAD_STATE_DIR"] = str(self.state_dir)
        for name, value in FAST.items():
            full_env["KIVO_REFENGINE_" + name.upper()] = str(value)
        if key is not None:
            key_file = root / "server.key"
            write_private(key_file, key)
            full_env["KIVO_VAVAD_AUTH_FILE"] = str(key_file)
        full_env.update(env or {})
        self.requested_port = free_port()
        command = [python or sys.executable, "-I", "-B", "-X", "utf8", str(ENGINE_DIR / "server.py"),
                   "--port-file", str(self.port_file), "--port", str(self.requested_port)]
        command += (["--mock"] if mock else []) + list(args)
        if "--parent-pid" not in args:
            command += ["--parent-pid", str(os.getpid())]
        out = subprocess.DEVNULL if output is None else os.open(output, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o600)
        try:
            self.process = subprocess.Popen(command, env=full_env, cwd=str(root), stdout=out, stderr=out,
                                            umask=-1 if umask is None else umask, user=user, group=user,
                                            extra_groups=[] if user is not None else None)
        finally:
            if output is not None:
                os.close(out)
        self.port = None

    def wait_port(self, seconds=HANG_S):
        def read():
            try:
                text = self.port_file.read_text().strip()
            except OSError:
                return None
            return int(text) if text.isdigit() else None
        self.port = wait_until(read, seconds)
        return self.port

    def started(self):
        """The child once its port file names a port; a child that never writes one is ended
        and raises."""
        if not self.wait_port():
            self.close()
            raise RuntimeError("the engine wrote no port file")
        return self

    def exited_within(self, seconds=HANG_S):
        try:
            self.process.wait(timeout=seconds)
            return True
        except subprocess.TimeoutExpired:
            return False

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._dir.cleanup()


def ended_with(test, engine):
    """`engine` (a Child or an InProcess), closed when `test` ends however it ends: a failed
    row of a table, or a failure in the test's own tearDown, leaves none running."""
    test.addCleanup(engine.close)
    return engine
