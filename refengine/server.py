"""The reference engine: answers the application's engine requests on 127.0.0.1.

Bundle: server.py --config <path> --parent-pid <pid> --port-file <path> [--mock --port n]
with KIVO_VAVAD_STATE_DIR, KIVO_VAVAD_AUTH_FILE, KIVO_VAVAD_COPY_DIR, KIVO_MLX_LIMIT_GB and
KIVO_KEYCHAIN_SERVICE in the environment. Development: server.py with no flags, no key.
"""

import argparse
import errno
import importlib
import json
import os
import platform
import signal
import socket
import stat
import sys
import threading
import time
import traceback
from http.server import ThreadingHTTPServer
from pathlib import Path
from urllib.parse import parse_qs, urlsplit

sys.path.insert(0, str(Path(__file__).resolve().parent))

from serving import conn_limits  # noqa: E402
from serving import http_guard  # noqa: E402
from serving import idle_wait  # noqa: E402
from storage import log_bounds  # noqa: E402
from api import modules  # noqa: E402
from storage import state_files  # noqa: E402
from storage.engine_state import Engine  # noqa: E402
from serving.routes import NO_ROOM_KEY, NO_ROOM_STATUS, Raw, Request, dispatch, SETUP  # noqa: E402

DEFAULT_PORT = 8899
CONFIG_NAME = "config.json"
PORT_TRIES = 20
# A connection is checked once its request passed the Host, Origin and key checks.
MAX_CONNECTIONS = conn_limits.MAX_CONNECTIONS
MAX_UNCHECKED = conn_limits.MAX_UNCHECKED
CONN_TIMEOUT_SEC = conn_limits.CONN_TIMEOUT_SEC
HEAD_TIMEOUT_SEC = conn_limits.HEAD_TIMEOUT_SEC
WRITE_TIMEOUT_SEC = 30.0
# Errors of a save that had no room: a full disk, a quota, a limit on file sizes, or a state
# folder on a read-only file system.
NO_ROOM_ERRORS = (errno.ENOSPC, errno.EDQUOT, errno.EFBIG, errno.EROFS)
# A refused body up to this size is read and dropped so the connection can be used again.
DISCARD_MAX = 64 * 1024
LINGER_SEC = 1.0
# A usable key is at most 128 characters; a larger file is not read whole.
KEY_READ_LIMIT = 4096
# The port file read back at exit holds a port; a longer file is not the one written.
PORT_FILE_LIMIT = 256
READ_BUFFER = conn_limits.READ_BUFFER
# How long a thread runs before one waiting for the interpreter gets its turn (Python's default
# is 5 ms). A status read waits that long at each of its file and socket calls while an import
# parses on another thread; shorter turns keep it quick.
SWITCH_INTERVAL_SEC = 0.0005


class BrokenInstall(Exception):
    """A file of the engine's own is missing or broken: the engine does not start."""


def load_modules():
    """Import every route module. One that is missing or fails at import would leave its routes
    answering 404 on a server that looks well, so it stops the start instead."""
    for name in modules.MODULES:
        try:
            importlib.import_module(name)
        except Exception as error:  # noqa: BLE001 - whatever breaks an import breaks the install
            if isinstance(error, ModuleNotFoundError) and error.name == name:
                raise BrokenInstall("the route module %s is missing" % name) from error
            frame = traceback.extract_tb(error.__traceback__)[-1]
            raise BrokenInstall("the route module %s cannot be loaded (%s: %s, %s line %d)" % (
                name, type(error).__name__, error, Path(frame.filename).name, frame.lineno)) from error


class Handler(conn_limits.LimitedHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True
    server_version = "kivo-refengine"
    sys_version = ""

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def timed_out(self):
        self._refuse(408, close=True)

    def handle_expect_100(self):
        return True  # "100 Continue" is sent only once the request passed its checks

    def do_GET(self):
        self._handle("GET")

    def do_POST(self):
        self._handle("POST")

    def do_PUT(self):
        self._handle("PUT")

    def do_DELETE(self):
        self._handle("DELETE")

    def _send(self, status, body, close=False):
        if isinstance(body, Raw):
            data, ctype, extra = body.data, body.content_type, body.headers
            status = body.status
        else:
            data = json.dumps(body, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
            ctype, extra = "application/json; charset=utf-8", {}
        self.connection.settimeout(WRITE_TIMEOUT_SEC)
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        for name, value in extra.items():
            self.send_header(name, value)
        if close:
            self.send_header("Connection", "close")
            self.close_connection = True
        # Head and body leave in one write. The engine's threads stop with it, so one that ends
        # while answering then sends the whole answer or none, never a head whose body is cut
        # off: a client reads no answer as the engine gone, but a head as an answer it got.
        self._headers_buffer.append(b"\r\n")
        if self.command != "HEAD":
            self._headers_buffer.append(data)
        self.flush_headers()

    def _refuse(self, status, key="status_error_generic", close=False):
        try:
            self._send(status, {"error": key}, close=close)
        except OSError:
            self.close_connection = True

    def _refuse_unread(self, refused, length):
        """Answers without reading the body; a small one is read and dropped so the connection
        stays usable, a large one ends the connection after the answer."""
        if length is not None and length <= DISCARD_MAX:
            try:
                self.rfile.read(length)
            except OSError:
                self.close_connection = True
                return
            self._refuse(refused.status, refused.key)
            return
        self._refuse(refused.status, refused.key, close=True)
        self._linger()

    def _linger(self):
        # Closing with unread data resets the connection, which can destroy the answer before
        # the client reads it: say we are done, then drop what still arrives for a moment.
        try:
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_WR)
            self.deadline = time.monotonic() + LINGER_SEC
            while self.rfile.read1(READ_BUFFER):
                pass
        except OSError:
            pass

    def _failed(self, method, path):
        self.server.engine.log("[server] %s %s failed: %s" % (
            method, path, traceback.format_exc().strip().replace("\n", " | ")))
        return 500, {"error": "status_error_generic"}

    def _hold_slot(self):
        """Moves a connection that passed the checks to a checked slot; False when it must end
        (every checked slot taken: 503 "busy", or it was closed to make room meanwhile)."""
        held = self.server.slots.promote(self.connection)
        if held == "checked":
            return True
        self.close_connection = True
        if held == "busy":
            self._refuse(503, "busy", close=True)
            self._linger()
        return False

    def _handle(self, method):
        engine = self.server.engine
        try:
            length = http_guard.declared_length(self.headers)
        except http_guard.Refused as refused:
            self._refuse_unread(refused, None)  # where its body ends is unknown
            return
        try:
            http_guard.check_peer(self.headers, engine.port, engine.auth_key)
        except http_guard.Refused as refused:
            self._refuse_unread(refused, length)
            return
        if not self._hold_slot():
            return
        try:
            http_guard.check_length(length)
            http_guard.check_type(self.headers, length)
        except http_guard.Refused as refused:
            self._refuse_unread(refused, length)
            return
        if length and (self.headers.get("Expect") or "").lower() == "100-continue":
            try:
                self.send_response_only(100)
                self.end_headers()
            except OSError:
                self.close_connection = True
                return
        try:
            raw = self.rfile.read(length) if length else b""
        except TimeoutError:
            self._refuse(408, close=True)
            return
        if len(raw) < length:
            self.close_connection = True
            return
        try:
            body = http_guard.parse_body(raw)
        except http_guard.Refused as refused:
            self._refuse(refused.status, refused.key)
            return
        parts = urlsplit(self.path)
        query = {name: values[0] for name, values in
                 parse_qs(parts.query, keep_blank_values=True).items()}
        req = Request(method, parts.path, query, body, self.headers, raw)
        try:
            status, answer = dispatch(engine, req)
            if not isinstance(answer, Raw):
                # Encoded here so that an answer that cannot be sent is a 500, not a dropped
                # connection.
                json.dumps(answer, ensure_ascii=False).encode("utf-8")
        except OSError as error:
            if error.errno not in NO_ROOM_ERRORS:
                status, answer = self._failed(method, parts.path)
            else:
                # Nothing is wrong with the request or the engine: the disk is full, or a limit
                # on the size of files was reached. Said as a refusal, without a traceback.
                engine.log("[server] %s %s: could not save: %s" % (
                    method, parts.path, error.strerror or error))
                status, answer = NO_ROOM_STATUS, {"error": NO_ROOM_KEY}
        except Exception:  # one bad request must not stop the engine
            status, answer = self._failed(method, parts.path)
        try:
            self._send(status, answer)
        except OSError:
            self.close_connection = True
        finally:
            for hook in req.after_answer:
                hook()


class Server(idle_wait.WakeableServe, conn_limits.LimitedServer, ThreadingHTTPServer):
    allow_reuse_address = False


def parse_args(argv):
    parser = argparse.ArgumentParser(prog="server.py", add_help=False)
    parser.add_argument("--config")
    parser.add_argument("--parent-pid", type=int)
    parser.add_argument("--port-file")
    parser.add_argument("--mock", action="store_true")
    parser.add_argument("--port", type=int)
    args, _unknown = parser.parse_known_args(argv)
    return args


def read_config(path):
    """The settings file the engine is given; without one, the "config.json" beside this script,
    which is the file the application read when it started the engine from its own folder."""
    if not path:
        path = Path(__file__).resolve().parent / CONFIG_NAME
    try:
        data = json.loads(Path(path).read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return {}
    return data if isinstance(data, dict) else {}


def first_port(args, config):
    """The port the application searches from: "--port", else the settings' "port_start" (a
    whole number, as the application reads it), else the default."""
    if args.port:
        return args.port
    value = config.get("port_start")
    if isinstance(value, float) and value.is_integer():
        value = int(value)
    if isinstance(value, bool) or not isinstance(value, int) or not 0 < value < 65536:
        return DEFAULT_PORT
    return value


def read_key(path):
    """The shared key from the key file, or None when it is unreadable or unusable.

    The name is not followed and the open never waits (a FIFO would wait for a writer for
    good); only a regular file of this user that no other user may read or write is read."""
    flags = os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC
    try:
        fd = os.open(path, flags)
    except (OSError, ValueError):
        return None
    try:
        info = os.fstat(fd)
        if (not stat.S_ISREG(info.st_mode) or info.st_uid != os.geteuid()
                or info.st_mode & 0o077):
            return None
        data = os.read(fd, KEY_READ_LIMIT + 1)
    except OSError:
        return None
    finally:
        os.close(fd)
    try:
        text = data.decode("ascii").strip()
    except UnicodeDecodeError:
        return None
    ok = 32 <= len(text) <= 128 and all(c.isascii() and (c.isalnum() or c in "-_") for c in text)
    return text if ok else None


def bind(first, fallback_any):
    for port in range(first, first + PORT_TRIES):
        if not 0 < port < 65536:
            continue
        try:
            return Server(("127.0.0.1", port), Handler)
        except OSError:
            continue
    if fallback_any:
        return Server(("127.0.0.1", 0), Handler)
    return None


def write_port_file(path, port):
    target = Path(path)
    state_files.private_dir(target.parent)
    state_files.write_bytes(target, b"%d\n" % port)


def remove_port_file(path, port):
    """Removes the port file when it still names `port` (an engine started since on another
    port keeps its own). Its folder is opened as every state write opens it, so a link put at
    a folder on the way since the start leads nowhere; the file is read without waiting or
    following a link, so that a pipe there cannot hold the exit."""
    path = Path(path)
    folder = state_files.open_folder(path.parent)
    try:
        fd = os.open(path.name, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC,
                     dir_fd=folder)
        try:
            named = (stat.S_ISREG(os.fstat(fd).st_mode)
                     and os.read(fd, PORT_FILE_LIMIT + 1).strip() == b"%d" % port)
        finally:
            os.close(fd)
        if named:
            os.unlink(path.name, dir_fd=folder)
    finally:
        os.close(folder)


def _process_state(pid):
    """The state letter of /proc/<pid>/stat ("Z" for a zombie), or None when unreadable."""
    try:
        with open("/proc/%d/stat" % pid, "rb") as source:
            text = source.read().decode("ascii", "replace")
    except OSError:
        return None
    # The name in brackets may hold anything; the state follows its last bracket.
    return text[text.rfind(")") + 2:][:1] or None


def parent_alive(pid, own_parent=False):
    """A parent that ended but was not reaped yet (a zombie) is gone too; when it was this
    process's own parent, being handed to another parent also means it is gone."""
    if own_parent and os.getppid() != pid:
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return _process_state(pid) != "Z"


def open_engine(engine, first_port, fallback_any=False):
    """Bind, run the modules' start hooks and serve on a thread; None when no port is free.
    Raises BrokenInstall, before binding, when a route module cannot be loaded."""
    load_modules()
    server = bind(first_port, fallback_any)
    if server is None:
        return None
    server.engine = engine
    server.conn_timeout = engine.settings.number("conn_timeout_sec", CONN_TIMEOUT_SEC)
    server.head_timeout = engine.settings.number("head_timeout_sec", HEAD_TIMEOUT_SEC)
    engine.port = server.server_address[1]
    for setup in SETUP:
        setup(engine)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def state_root(given):
    """The state folder to work in: `given`, or where it leads when it is a link of this user's
    own naming a folder of theirs (where they keep the state). Followed once here, so that every
    folder below is opened under the folder itself; any other link at the name is cleared away
    as the folder is made."""
    try:
        if os.lstat(given).st_uid != os.geteuid() or not os.path.islink(given):
            return given
        real = os.path.realpath(given)
        named = os.lstat(real)
    except (OSError, ValueError):
        return given
    return real if stat.S_ISDIR(named.st_mode) and named.st_uid == os.geteuid() else given


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    sys.setswitchinterval(SWITCH_INTERVAL_SEC)
    config = read_config(args.config)
    given_state = os.environ.get("KIVO_VAVAD_STATE_DIR") or str(Path(__file__).resolve().parent / "state")
    state_dir = state_root(given_state)

    auth_key = None
    auth_file = os.environ.get("KIVO_VAVAD_AUTH_FILE")
    if auth_file:
        auth_key = read_key(auth_file)
        if auth_key is None:
            print("[server] no usable key in %s; not starting" % auth_file, file=sys.stderr)
            return 2

    engine = Engine(state_dir, mock=args.mock, config=config, auth_key=auth_key)
    if args.port_file:
        args.port_file = str(state_files.rebased(args.port_file, given_state, engine.state_dir))
    # Two engines on one folder would overwrite each other's files; the lock lives as long as
    # this process.
    # Lines about the lock are logged after the sweep, which may begin a new log.
    lock_notes = []
    try:
        lock_fd, holder = state_files.lock_folder(engine.state_dir, lock_notes.append)
    except OSError as error:
        engine.log("[server] the lock file in the state folder %s cannot be used (%s); not starting" % (
            engine.state_dir, error.strerror or error))
        return 3
    if lock_fd is None:
        engine.log("[server] another engine (pid %s) uses the state folder %s; not starting" % (
            holder, engine.state_dir))
        return 3
    logs = (log_bounds.LOG_FILE, log_bounds.OUTPUT_FILE)
    swept = state_files.sweep(engine.state_dir, logs)
    if log_bounds.OUTPUT_FILE in swept.exposed:
        log_bounds.output_set_aside(engine.state_dir / log_bounds.OUTPUT_FILE,
                                    engine.state_dir / swept.exposed[log_bounds.OUTPUT_FILE])
    for name, aside in sorted(swept.exposed.items()):
        engine.log("[state] %s could be read by others or had another name; set aside as %s and begun anew" % (
            name, aside))
    for line in lock_notes:
        engine.log(line)
    if swept.staged:
        engine.log("[state] removed %d staged copies an earlier run left behind" % swept.staged)
    if swept.planted:
        shown = swept.planted[:state_files.SWEEP_NAMES_LOGGED]
        engine.log("[state] removed or set aside %d entries that were no files or folders of this "
                   "user: %s%s" % (len(swept.planted), ", ".join(shown),
                                   ", ..." if len(swept.planted) > len(shown) else ""))
    first = first_port(args, config)
    try:
        server = open_engine(engine, first, fallback_any=bool(args.port_file))
    except BrokenInstall as error:
        engine.log("[server] %s; not starting" % error)
        return 1
    if server is None:
        engine.log("[server] no free port from %d" % first)
        return 1

    stops = idle_wait.StopSignals(engine.quit_requested, (signal.SIGTERM, signal.SIGINT))

    if args.port_file:
        try:
            write_port_file(args.port_file, engine.port)
        except OSError as error:
            # Unfound, the engine would serve nobody: it ends, and its output says why.
            engine.log("[server] could not write the port file %s: %s; not starting" % (
                args.port_file, error.strerror or error))
            server.shutdown()
            server.server_close()
            return 1
    engine.log("[server] start engine=cloud python=%s port=%d mock=%s pid=%d key=%s" % (
        platform.python_version(), engine.port, "true" if args.mock else "false", os.getpid(),
        "yes" if auth_key else "no"))

    own_parent = bool(args.parent_pid) and os.getppid() == args.parent_pid
    reasons = []
    if args.parent_pid:
        def parent_gone():
            reasons.append("parent %d gone" % args.parent_pid)
            engine.quit_requested.set()
        idle_wait.watch_parent(args.parent_pid, lambda: parent_alive(args.parent_pid, own_parent), parent_gone)
    # Sleeps until a quit request, the parent's exit or a signal; the jobs see the stop.
    stops.wait()
    engine.quit_requested.set()
    engine.log("[server] stop (%s)" % (reasons[0] if reasons else "quit"))
    server.shutdown()
    server.server_close()
    for hook in engine.exit_hooks():
        try:
            hook()
        except Exception:
            pass
    if args.port_file:
        try:
            remove_port_file(args.port_file, engine.port)
        except OSError:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
