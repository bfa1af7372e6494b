"""The reference engine: answers the application's engine requests on 127.0.0.1.

Bundle: server.py --config <path> --parent-pid <pid> --port-file <path> [--mock --port n]
with KIVO_VAVAD_STATE_DIR, KIVO_VAVAD_AUTH_FILE, KIVO_VAVAD_COPY_DIR, KIVO_MLX_LIMIT_GB and
KIVO_KEYCHAIN_SERVICE in the environment. Development: server.py with no flags, no key.
"""

import argparse
import hmac
import importlib
import json
import os
import platform
import signal
import sys
import threading
import traceback
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import parse_qs, urlsplit

sys.path.insert(0, str(Path(__file__).resolve().parent))

import modules  # noqa: E402
from engine_state import Engine  # noqa: E402
from routes import Raw, Request, dispatch, SETUP  # noqa: E402

DEFAULT_PORT = 8899
PORT_TRIES = 20
MAX_BODY = 256 * 1024 * 1024
PARENT_CHECK_SEC = 0.5
KEY_HEADER = "X-KIVO-Vavad-Key"


def load_modules(log):
    for name in modules.MODULES:
        try:
            importlib.import_module(name)
        except ModuleNotFoundError as error:
            if error.name != name:
                raise
            log("[server] module %s not present" % name)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True
    server_version = "kivo-refengine"
    sys_version = ""

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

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
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        for name, value in extra.items():
            self.send_header(name, value)
        if close:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def _read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            return None
        try:
            length = int(self.headers.get("Content-Length") or 0)
        except ValueError:
            return None
        if length < 0 or length > MAX_BODY:
            return None
        return self.rfile.read(length) if length else b""

    def _allowed(self, engine):
        host = (self.headers.get("Host") or "").strip().lower()
        if host not in ("127.0.0.1:%d" % engine.port, "localhost:%d" % engine.port):
            return False
        # A browser page must never drive the engine.
        if self.headers.get("Origin") is not None:
            return False
        if engine.auth_key is not None:
            given = self.headers.get(KEY_HEADER)
            if given is None:
                return False
            return hmac.compare_digest(given.encode("utf-8", "surrogateescape"),
                                       engine.auth_key.encode("ascii"))
        return True

    def _handle(self, method):
        engine = self.server.engine
        raw = self._read_body()
        if raw is None:
            self._send(413, {"error": "status_error_generic"}, close=True)
            return
        if not self._allowed(engine):
            self._send(403, {"error": "status_error_generic"})
            return
        parts = urlsplit(self.path)
        query = {name: values[0] for name, values in
                 parse_qs(parts.query, keep_blank_values=True).items()}
        body = {}
        if raw:
            try:
                parsed = json.loads(raw.decode("utf-8"))
            except (UnicodeDecodeError, ValueError):
                self._send(400, {"error": "status_error_generic"})
                return
            if isinstance(parsed, dict):
                body = parsed
        req = Request(method, parts.path, query, body, self.headers, raw)
        try:
            status, answer = dispatch(engine, req)
        except Exception:  # one bad request must not stop the engine
            engine.log("[server] %s %s failed: %s" % (
                method, parts.path, traceback.format_exc().strip().replace("\n", " | ")))
            status, answer = 500, {"error": "status_error_generic"}
        try:
            self._send(status, answer)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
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
    if not path:
        return {}
    try:
        data = json.loads(Path(path).read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return {}
    return data if isinstance(data, dict) else {}


def read_key(path):
    """The shared key from the key file, or None when it is unreadable or unusable."""
    try:
        text = Path(path).read_bytes().decode("ascii").strip()
    except (OSError, UnicodeDecodeError):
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
    target.parent.mkdir(parents=True, exist_ok=True)
    temp = target.with_name(target.name + ".%d.tmp" % os.getpid())
    temp.write_text("%d\n" % port, encoding="ascii")
    os.replace(temp, target)


def parent_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def open_engine(engine, first_port, fallback_any=False):
    """Bind, run the modules' start hooks and serve on a thread; None when no port is free."""
    load_modules(engine.log)
    server = bind(first_port, fallback_any)
    if server is None:
        return None
    server.engine = engine
    engine.port = server.server_address[1]
    for setup in SETUP:
        setup(engine)
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2},
                     daemon=True).start()
    return server


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    config = read_config(args.config)
    state_dir = os.environ.get("KIVO_VAVAD_STATE_DIR") or str(Path(__file__).resolve().parent / "state")

    auth_key = None
    auth_file = os.environ.get("KIVO_VAVAD_AUTH_FILE")
    if auth_file:
        auth_key = read_key(auth_file)
        if auth_key is None:
            print("[server] no usable key in %s; not starting" % auth_file, file=sys.stderr)
            return 2

    engine = Engine(state_dir, mock=args.mock, config=config, auth_key=auth_key)
    first = args.port if args.port else config.get("port_start", DEFAULT_PORT)
    if isinstance(first, bool) or not isinstance(first, int):
        first = DEFAULT_PORT
    server = open_engine(engine, first, fallback_any=bool(args.port_file))
    if server is None:
        engine.log("[server] no free port from %d" % first)
        return 1

    def stop(signum, frame):
        engine.quit_requested.set()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    if args.port_file:
        write_port_file(args.port_file, engine.port)
    engine.log("[server] start engine=cloud python=%s port=%d mock=%s pid=%d key=%s" % (
        platform.python_version(), engine.port, "true" if args.mock else "false", os.getpid(),
        "yes" if auth_key else "no"))

    reason = "quit"
    while not engine.quit_requested.wait(PARENT_CHECK_SEC):
        if args.parent_pid and not parent_alive(args.parent_pid):
            reason = "parent %d gone" % args.parent_pid
            break
    engine.quit_requested.set()
    engine.log("[server] stop (%s)" % reason)
    server.shutdown()
    server.server_close()
    for hook in engine.exit_hooks():
        try:
            hook()
        except Exception:
            pass
    if args.port_file:
        try:
            if Path(args.port_file).read_text(encoding="ascii").strip() == str(engine.port):
                os.remove(args.port_file)
        except OSError:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
