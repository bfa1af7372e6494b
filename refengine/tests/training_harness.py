"""A reference engine running in this test process on a free loopback port, with a
temporary state folder, a signed-in account and fast mock timings."""

import json
import shutil
import sys
import tempfile
import threading
import urllib.error
import urllib.request
from pathlib import Path

ENGINE_DIR = Path(__file__).resolve().parent.parent
if str(ENGINE_DIR) not in sys.path:
    sys.path.insert(0, str(ENGINE_DIR))

import server  # noqa: E402
from engine_state import Engine  # noqa: E402
from routes import SETUP  # noqa: E402

ACCOUNT = {"id": "acct-test-1", "email": "writer@example.com"}


class RunningEngine:
    def __init__(self, settings=None, account=ACCOUNT):
        self.folder = Path(tempfile.mkdtemp(prefix="kivo-refengine-"))
        self.state_dir = self.folder / "state"
        environ = {}
        self.engine = Engine(self.state_dir, mock=True, environ=environ)
        self.engine.settings.overrides.update({"train_sec": 0.3, "part_sec": 0.01,
                                               "plan_busy_sec": 0.5})
        self.engine.settings.overrides.update(settings or {})
        server.load_modules(lambda line: None)
        self.httpd = server.Server(("127.0.0.1", 0), server.Handler)
        self.httpd.engine = self.engine
        self.engine.port = self.httpd.server_address[1]
        for setup in SETUP:
            setup(self.engine)
        if account:
            self.engine.set_account(account, loading=False)
        self.thread = threading.Thread(target=self.httpd.serve_forever,
                                       kwargs={"poll_interval": 0.05}, daemon=True)
        self.thread.start()

    def call(self, method, path, body=None):
        """(status, parsed answer) of one request."""
        data = None if body is None else json.dumps(body).encode("utf-8")
        request = urllib.request.Request(
            "http://127.0.0.1:%d%s" % (self.engine.port, path), data=data, method=method)
        if data is not None:
            request.add_header("Content-Type", "application/json")
        try:
            with urllib.request.urlopen(request, timeout=10) as reply:
                return reply.status, json.loads(reply.read() or b"null")
        except urllib.error.HTTPError as error:
            raw = error.read()
            return error.code, json.loads(raw) if raw else None

    def get(self, path):
        return self.call("GET", path)

    def post(self, path, body):
        return self.call("POST", path, body)

    def close(self):
        self.engine.quit_requested.set()
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join(5)
        shutil.rmtree(self.folder, ignore_errors=True)
