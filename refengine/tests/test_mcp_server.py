"""The MCP server over standard input and output, started as the written extension says and
with no more environment than an AI application gives it, driven as that application drives
it, with the reference engine behind it."""

import json
import os
import pwd
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path
from unittest import mock

from tests.engine_harness import ENGINE_DIR, Child, call, ended_with, free_port, root_only, root_rows, wait_until
from tests.test_mcp_bundle import run_tool
import kivostyle_mcp

KEY = "k" * 43
# A message line this long (MiB) is far over the server's cap; read whole it would take as much
# memory at least.
LONG_LINE_MIB = 256
NOBODY = 65534
# The longest the server may take over one answer here.
READ_LIMIT_S = 30
# A peer that sends a byte of its answer every DRIP_EVERY_S (below the time-out of each read)
# takes DRIP_S for its answer.
DRIP_EVERY_S = 0.1
DRIP_S = 30
# The tool call's deadline in the cases of a peer that does not answer: time for the call to see
# its connection taken on a busy machine (it reads /proc for the peer), and still far below DRIP_S.
CALL_DEADLINE_S = 6
# How often the stand-in application reads the status.
APP_POLL_S = 0.05


def written_launch(folder, env=None):
    """The MCP configuration of an extension written from the application's order (with the
    order's "env" only when given), as read back from the written file."""
    out = Path(folder) / "KIVO Vavad.mcpb"
    order = {"out": str(out), "command": sys.executable,
             "args": ["-I", "-B", "-X", "utf8", str(ENGINE_DIR / "kivostyle_mcp.py")],
             "version": "1.0.0", "description": "Sends text", "platform": "linux",
             "homepage": "https://example.invalid/en/vavad/",
             "privacy_policy": "https://example.invalid/en/privacy/vavad/"}
    if env is not None:
        order["env"] = env
    if not run_tool([], json.dumps(order).encode("utf-8"))["ok"]:
        raise AssertionError("the extension was not written")
    return run_tool(["--read", str(out)])["manifest"]["server"]["mcp_config"]


def minimal_environment(home):
    """What an AI application hands the servers it starts: no XDG folders, nothing of ours."""
    return {"HOME": str(home), "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "USER": pwd.getpwuid(os.getuid()).pw_name}


class McpClient:
    """The server as a child process, spoken to one line at a time."""

    def __init__(self, launch, home):
        env = minimal_environment(home)
        env.update(launch.get("env", {}))
        self.process = subprocess.Popen(
            [launch["command"]] + launch["args"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        self.next_id = 0

    def send_raw(self, data):
        self.process.stdin.write(data + b"\n")
        self.process.stdin.flush()

    def read(self):
        """The server's next message; a server that gives none in time is ended, so a test of
        one that blocks fails rather than waits for good."""
        lines = []
        reader = threading.Thread(target=lambda: lines.append(self.process.stdout.readline()), daemon=True)
        reader.start()
        reader.join(READ_LIMIT_S)
        if reader.is_alive():
            self.process.kill()
            reader.join()
            raise AssertionError("the server gave no answer within %d s" % READ_LIMIT_S)
        if not lines[0]:
            raise AssertionError("the server closed its output")
        return json.loads(lines[0])

    def notify(self, method, params=None):
        message = {"jsonrpc": "2.0", "method": method}
        if params is not None:
            message["params"] = params
        self.send_raw(json.dumps(message).encode())

    def request(self, method, params=None):
        self.next_id += 1
        message = {"jsonrpc": "2.0", "id": self.next_id, "method": method}
        if params is not None:
            message["params"] = params
        self.send_raw(json.dumps(message).encode())
        reply = self.read()
        assert reply["id"] == self.next_id, reply
        return reply

    def handshake(self, version="2025-11-25"):
        reply = self.request("initialize", {"protocolVersion": version, "capabilities": {},
                                            "clientInfo": {"name": "test", "version": "1"}})
        self.notify("notifications/initialized")
        return reply

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=10)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.process.stdout.close()


class RecordingListener:
    """A listener on a free port of 127.0.0.1 in this process that keeps what each connection
    sends first; closed when the test ends."""

    def __init__(self, test):
        self.heard = []
        self.sock = socket.socket()
        test.addCleanup(self.sock.close)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen()
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            with conn:
                conn.settimeout(2)
                try:
                    self.heard.append(conn.recv(65536))
                except OSError:
                    pass


def with_owner(texts, port, uid, inode=None):
    """The socket tables with the owner of every entry whose local port is `port` replaced by
    `uid`, and its inode by `inode` when given."""
    out = []
    for text in texts:
        lines = text.splitlines()
        for number, line in enumerate(lines[1:], 1):
            fields = line.split()
            if len(fields) > 9 and fields[1].endswith(":%04X" % port):
                fields[7] = str(uid)
                if inode is not None:
                    fields[9] = str(inode)
                lines[number] = " ".join(fields)
        out.append("\n".join(lines))
    return out


def file_status(mode, uid):
    return os.stat_result((stat.S_IFREG | mode, 1, 1, 1, uid, uid, 6, 0, 0, 0))


class StandInApp:
    """The application's status poll, quicker than its second: once a read shows a text in the
    inbox, `act` is done once, and with `reads_on` the reads go on until stopped."""

    def __init__(self, engine_call, act, reads_on):
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._poll, args=(engine_call, act, reads_on), daemon=True)
        self._thread.start()

    def _poll(self, engine_call, act, reads_on):
        acted = False
        while not self._stop.wait(APP_POLL_S):
            if acted and not reads_on:
                return
            if engine_call("GET", "/api/status")[1]["inbox"] and not acted:
                acted = True
                act()

    def stop(self):
        self._stop.set()
        self._thread.join()


class McpCase(unittest.TestCase):
    """A run with a support folder of its own, whose extension names its state folder. The
    extension is written once for the class; each test has its folders afresh."""

    @classmethod
    def setUpClass(cls):
        cls._dir = tempfile.TemporaryDirectory()
        cls.root = Path(cls._dir.name)
        cls.home = cls.root / "home"
        cls.state = cls.state_folder()
        cls.written = cls.launch()

    @classmethod
    def tearDownClass(cls):
        cls._dir.cleanup()

    @classmethod
    def state_folder(cls):
        return cls.root / "support" / "state"

    @classmethod
    def launch(cls):
        return written_launch(cls.root, {"KIVO_VAVAD_STATE_DIR": str(cls.state)})

    def setUp(self):
        for folder in (self.home, self.state):
            shutil.rmtree(folder, ignore_errors=True)
        self.home.mkdir()
        (self.state / "run").mkdir(parents=True)
        (self.state / "server.key").write_text(KEY)
        self.engine = None
        self.client = McpClient(self.written, self.home)
        self.addCleanup(self.client.close)

    def start_engine(self):
        """An engine of the test's own; every one a test starts (a table may start one per row)
        is ended when the test ends, however its rows went."""
        port_file = self.state / "run" / ("server-%d.port" % os.getpid())
        self.engine = ended_with(self, Child(args=["--port-file", str(port_file)], key=KEY, state_dir=self.state))
        self.engine.port_file = port_file
        self.engine.started()

    def engine_call(self, method, path, body=None):
        return call(self.engine.port, method, path, body, headers={"X-KIVO-Vavad-Key": KEY})

    def send(self, text):
        return self.client.request("tools/call", {"name": "send_to_kivo_vavad",
                                                  "arguments": {"text": text}})



class McpServerTest(McpCase):
    def test_version_negotiation_keeps_a_known_version_and_offers_the_newest_otherwise(self):
        for asked, given in (("2025-06-18", "2025-06-18"), ("2024-11-05", "2024-11-05"),
                             ("1999-01-01", "2025-11-25")):
            with self.subTest(asked):
                result = self.client.request("initialize", {"protocolVersion": asked,
                                                            "capabilities": {}})["result"]
                self.assertEqual(result["protocolVersion"], given)
                self.assertEqual(result["capabilities"], {"tools": {"listChanged": False}})
                self.assertEqual(result["serverInfo"]["name"], "kivo-style")
        self.assertEqual(self.client.request("initialize", {})["error"]["code"], -32602)

    def test_tools_list_names_the_tool_with_its_input_schema(self):
        self.client.handshake()
        tools = self.client.request("tools/list")["result"]["tools"]
        self.assertEqual([tool["name"] for tool in tools], ["send_to_kivo_vavad"])
        schema = tools[0]["inputSchema"]
        self.assertEqual((schema["type"], schema["required"]), ("object", ["text"]))
        self.assertEqual(schema["properties"]["text"]["type"], "string")
        self.assertEqual(self.client.request("ping")["result"], {})

    def test_the_answer_says_what_became_of_the_text(self):
        text = "Dear Ms Hill,\nthe draft \u2014 \u65e5\u672c\u8a9e."
        # (what the application does once its status read shows the text, whether it reads the
        # status on (an application that quits stops its poll first), the answer, whether it is a
        # tool error, whether the text then still waits in the engine)
        take = lambda: self.engine_call("POST", "/api/inbox/take", {})
        cases = [
            ("takes it into the box", take, True, kivostyle_mcp.SENT, False, False),
            ("quits, keeping it for its next start",
             lambda: self.engine_call("POST", "/api/inbox/take", {"hold": True}), False,
             kivostyle_mcp.KEPT, False, False),
            # Typing began after the status read that let the text in; the next read says so.
            ("finds typing in the box", lambda: self.engine_call("GET", "/api/status?unsent=1"), True,
             kivostyle_mcp.WAITING_TYPING, False, True),
            ("is busy and reads on", lambda: None, True, kivostyle_mcp.WAITING_APP, False, True),
            ("quits without taking it", lambda: self.engine_call("POST", "/api/quit", {}), False,
             kivostyle_mcp.CLOSED, True, False),
        ]
        self.client.handshake()
        for name, act, reads_on, answer, is_error, waits in cases:
            with self.subTest(name):
                self.start_engine()
                app = StandInApp(self.engine_call, act, reads_on)
                try:
                    result = self.send(text)["result"]
                    app.stop()
                    self.assertEqual((result["content"][0]["text"], result["isError"]), (answer, is_error))
                    if reads_on:
                        self.assertEqual(self.engine_call("GET", "/api/status")[1]["inbox"], waits)
                finally:
                    # Each row has an engine of its own, whichever way the row went; the next
                    # engine's port file is awaited, and a killed one leaves its own.
                    app.stop()
                    self.engine.close()
                    self.engine.port_file.unlink(missing_ok=True)

    def test_a_text_sent_after_one_was_taken_is_told_its_own_fate(self):
        self.start_engine()
        self.client.handshake()
        take = lambda: self.engine_call("POST", "/api/inbox/take", {})
        # (what the application does with the text, the answer)
        sends = [("takes the first into the box", take, kivostyle_mcp.SENT),
                 ("is busy as the second comes", lambda: None, kivostyle_mcp.WAITING_APP)]
        for name, act, answer in sends:
            with self.subTest(name):
                app = StandInApp(self.engine_call, act, True)
                result = self.send(name)["result"]
                app.stop()
                self.assertEqual((result["content"][0]["text"], result["isError"]), (answer, False))
        self.assertEqual(take()[1]["item"]["text"], "is busy as the second comes")

    def test_a_text_no_application_takes_waits_in_the_engine(self):
        self.start_engine()
        self.client.handshake()
        result = self.send("Dear Ms Hill,\nthe draft.")["result"]
        self.assertEqual((result["content"][0]["text"], result["isError"]), (kivostyle_mcp.WAITING_APP, False))
        taken = self.engine_call("POST", "/api/inbox/take", {})[1]["item"]
        self.assertEqual(taken, {"text": "Dear Ms Hill,\nthe draft.", "form": "draft"})

    def test_a_text_the_engine_refuses_is_a_tool_error_and_the_server_carries_on(self):
        self.start_engine()
        self.client.handshake()
        take = lambda: self.engine_call("POST", "/api/inbox/take", {})[1]["item"]
        # (what stands in the way, the refusal's words, what clears the way)
        cases = [
            ("unsent typing", lambda: self.engine_call("GET", "/api/status?unsent=1"), "not sent yet",
             lambda: self.engine_call("GET", "/api/status?unsent=0")),
            # Two sends in a row: the first one stays, and the second is not said to be sent.
            ("a text waiting to be taken", lambda: self.send("first text"), "has not yet taken",
             lambda: self.assertEqual(take()["text"], "first text")),
        ]
        for name, block, words, clear in cases:
            with self.subTest(name):
                block()
                result = self.send("new text")["result"]
                self.assertIs(result["isError"], True, result)
                self.assertIn(words, result["content"][0]["text"])
                clear()
                self.assertIs(self.send("new text")["result"]["isError"], False)
                self.assertEqual(take()["text"], "new text")

    def test_tool_errors_for_no_engine_a_wrong_key_and_bad_arguments(self):
        self.client.handshake()
        self.assertIn("not running", self.send("text")["result"]["content"][0]["text"])
        self.start_engine()
        (self.state / "server.key").write_text("w" * 43)
        result = self.send("text")["result"]
        self.assertIs(result["isError"], True)
        self.assertIn("did not take", result["content"][0]["text"])
        (self.state / "server.key").write_text(KEY)
        for arguments in ({}, {"text": "  "}, {"text": 5}, None):
            with self.subTest(arguments=arguments):
                reply = self.client.request("tools/call", {"name": "send_to_kivo_vavad",
                                                           "arguments": arguments})
                self.assertIs(reply["result"]["isError"], True)
        self.assertFalse(self.engine_call("GET", "/api/status")[1]["inbox"])

    def test_a_key_that_is_a_fifo_or_a_link_is_no_key_and_never_blocks(self):
        self.start_engine()
        self.client.handshake()
        key_file = self.state / "server.key"
        elsewhere = Path(self._dir.name) / "key-elsewhere"
        elsewhere.write_text(KEY)
        for make in (lambda: os.mkfifo(key_file), lambda: key_file.symlink_to(elsewhere)):
            key_file.unlink()
            make()
            with self.subTest(kind="fifo" if key_file.is_fifo() else "link"):
                result = self.send("text")["result"]
                self.assertIs(result["isError"], True)
        self.assertFalse(self.engine_call("GET", "/api/status")[1]["inbox"])

    def test_a_port_file_of_an_application_that_is_gone_is_passed_over(self):
        self.start_engine()
        gone = subprocess.Popen([sys.executable, "-c", "pass"])
        gone.wait()
        self.engine.port_file.rename(self.state / "run" / ("server-%d.port" % gone.pid))
        self.client.handshake()
        self.assertIn("not running", self.send("text")["result"]["content"][0]["text"])
        self.assertFalse(self.engine_call("GET", "/api/status")[1]["inbox"])

    @root_rows
    def test_a_port_file_is_taken_only_where_this_users_engine_listens(self):
        # A file left by an application that died with its engine: its pid may be another
        # program's now and its port another listener's. Each is newer than the engine's own
        # file, so it would come first.
        self.start_engine()
        self.client.handshake()
        listener = RecordingListener(self)
        stranger = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(120)"])
        self.addCleanup(lambda: (stranger.kill(), stranger.wait()))
        gone = subprocess.Popen([sys.executable, "-c", "pass"])
        gone.wait()
        cases = [("an application that is gone", gone.pid, listener.port),
                 ("a pid another program has now", stranger.pid, listener.port),
                 ("a pid another program has now, naming no listener", stranger.pid, free_port())]
        if root_only(self, "another user's listener"):
            others = subprocess.Popen(
                [sys.executable, "-c", "import socket, sys, time; s = socket.socket(); "
                 "s.bind(('127.0.0.1', 0)); s.listen(); print(s.getsockname()[1], flush=True); "
                 "[s.accept()[0].recv(65536) for _ in iter(int, 1)]"],
                stdout=subprocess.PIPE, user=NOBODY, group=NOBODY, extra_groups=[])
            self.addCleanup(lambda: (others.kill(), others.wait(), others.stdout.close()))
            # Named after the very process that listens: only its owner tells it apart.
            cases.append(("another user's listener", others.pid, int(others.stdout.readline())))
        for name, pid, port in cases:
            with self.subTest(name):
                planted = self.state / "run" / ("server-%d.port" % pid)
                planted.write_text(str(port))
                os.chmod(planted, 0o600)
                later = os.stat(self.engine.port_file).st_mtime + 3600
                os.utime(planted, (later, later))
                try:
                    self.assertEqual(kivostyle_mcp.engine_ports(self.state),
                                     [(self.engine.port, os.getpid())])
                    result = self.send(name)["result"]
                    taken = self.engine_call("POST", "/api/inbox/take", {})[1]["item"] or {}
                    self.assertIs(result["isError"], False, result)
                    self.assertEqual((listener.heard, taken.get("text")), ([], name))
                finally:
                    planted.unlink()

    def test_the_owner_rules_refuse_another_users_file_and_listener(self):
        # The rules given another owner's file status and socket entry, so that they are tried
        # whoever runs the tests; the cases above try them on real files and sockets as root.
        me = os.getuid()
        other = me + 1
        for name, info, fits in [("this user's, private", file_status(0o600, me), True),
                                 ("this user's, others may write it", file_status(0o602, me), False),
                                 ("this user's, its group may write it", file_status(0o620, me), False),
                                 ("another user's, private", file_status(0o600, other), False)]:
            with self.subTest(name):
                self.assertIs(kivostyle_mcp.own_unshared(info), fits)
        self.start_engine()
        stranger = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(120)"])
        self.addCleanup(lambda: (stranger.kill(), stranger.wait()))
        texts = kivostyle_mcp.read_socket_tables()
        for name, tables, pid, ours in [
                ("this user's engine", texts, os.getpid(), True),
                ("this user's socket, no pid named", texts, None, True),
                ("held by the named process itself", texts, self.engine.process.pid, True),
                ("held by none of the named process's", texts, stranger.pid, False),
                ("another user's socket", with_owner(texts, self.engine.port, other), os.getpid(), False),
                ("another user's socket, no pid named", with_owner(texts, self.engine.port, other), None, False)]:
            with self.subTest(name):
                self.assertIs(kivostyle_mcp.engine_listening(self.engine.port, pid, tables), ours)

    def test_the_far_end_of_a_connection_is_the_engine_only_once_taken_by_it(self):
        # The socket that took the connection, as the tables show it in each case: another
        # user's, and one no process has taken yet (no inode; root's on older kernels, else
        # the listener's owner's).
        self.start_engine()
        stranger = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(120)"])
        self.addCleanup(lambda: (stranger.kill(), stranger.wait()))
        me, other, port = os.getuid(), os.getuid() + 1, self.engine.port
        with socket.create_connection(("127.0.0.1", port)) as conn:
            from_port = conn.getsockname()[1]
            self.assertTrue(wait_until(lambda: kivostyle_mcp.peer_kind(
                port, from_port, os.getpid()) == kivostyle_mcp.ENGINE))
            texts = kivostyle_mcp.read_socket_tables()
            engine, stranger_kind, unknown = (kivostyle_mcp.ENGINE, kivostyle_mcp.STRANGER,
                                              kivostyle_mcp.UNKNOWN)
            theirs = with_owner(texts, port, other)
            for name, tables, pid, kind in [
                    ("this user's engine", texts, os.getpid(), engine),
                    ("held by the named process itself", texts, self.engine.process.pid, engine),
                    ("no pid named", texts, None, engine),
                    ("held by none of the named process's", texts, stranger.pid, unknown),
                    ("another user's", theirs, os.getpid(), stranger_kind),
                    ("another user's, no pid named", theirs, None, stranger_kind),
                    ("not taken yet", with_owner(texts, port, me, 0), None, unknown),
                    ("not taken yet, shown as root's", with_owner(texts, port, 0, 0), None, unknown),
                    ("not taken yet, of another user's listener", with_owner(texts, port, other, 0),
                     None, unknown)]:
                with self.subTest(name):
                    self.assertEqual(kivostyle_mcp.peer_kind(port, from_port, pid, tables), kind)

    @root_rows
    def test_a_port_file_another_user_made_or_could_write_is_passed_over_and_never_blocks(self):
        # What an older build's open "run/" folder let others put there: each newer than the
        # engine's own file, naming a listener that keeps what it is sent.
        self.start_engine()
        self.client.handshake()
        listener = RecordingListener(self)
        heard = listener.heard
        port_text = str(listener.port).encode()
        named = self.root / "port-elsewhere"
        named.write_bytes(port_text)
        os.chmod(named, 0o600)
        cases = [
            ("others may write it", lambda p: (p.write_bytes(port_text), os.chmod(p, 0o666))),
            ("a link to a file naming a port", lambda p: p.symlink_to(named)),
        ]
        if root_only(self, "another user's"):
            cases.append(("another user's", lambda p: (p.write_bytes(port_text), os.chmod(p, 0o644),
                                                        os.chown(p, NOBODY, NOBODY))))
        # Last: a server held by it is ended, and takes no later case.
        cases.append(("a pipe", os.mkfifo))
        planted = self.state / "run" / "server-1.port"
        for name, plant in cases:
            with self.subTest(name):
                heard.clear()
                plant(planted)
                try:
                    if not planted.is_symlink():
                        later = os.stat(self.engine.port_file).st_mtime + 3600
                        os.utime(planted, (later, later))
                    result = self.send(name)["result"]
                    # Taken before any check fails, so that the next case finds the inbox empty.
                    taken = self.engine_call("POST", "/api/inbox/take", {})[1]["item"] or {}
                    self.assertIs(result["isError"], False, result)
                    self.assertEqual(heard, [])
                    self.assertEqual(taken.get("text"), name)
                finally:
                    planted.unlink()

    def test_a_text_with_half_a_character_is_named_as_the_fault(self):
        self.start_engine()
        self.client.handshake()
        result = self.send("Dear Ms Hill, \ud83d the rest.")["result"]
        self.assertIs(result["isError"], True, result)
        self.assertIn("The text holds half of a character", result["content"][0]["text"])
        self.assertFalse(self.engine_call("GET", "/api/status")[1]["inbox"])

    def test_malformed_messages_get_json_rpc_errors(self):
        cases = [
            (b"{not json", None, -32700),
            (b"\xff\xfe", None, -32700),
            (b"[1, 2]", None, -32600),
            (b'"text"', None, -32600),
            (b'{"id": 7, "method": "ping"}', 7, -32600),
            (b'{"jsonrpc": "2.0", "id": 8, "method": 3}', 8, -32600),
            (b'{"jsonrpc": "2.0", "id": 9, "method": "resources/list"}', 9, -32601),
            (b'{"jsonrpc": "2.0", "id": 10, "method": "tools/call", "params": {"name": "x"}}',
             10, -32602),
            (b'{"jsonrpc": "2.0", "id": true, "method": "ping"}', None, -32600),
            # Lone surrogates have no UTF-8 form: the answer that echoes them must still go out.
            (b'{"jsonrpc": "2.0", "id": "\\ud800", "method": "resources/list"}', "\ud800", -32601),
            (b'{"jsonrpc": "2.0", "id": 11, "method": "\\udfff"}', 11, -32601),
            (b'{"jsonrpc": "2.0", "id": 12, "method": "tools/call", "params": {"name": "\\ud800"}}',
             12, -32602),
            (b"[" * 100000 + b"]" * 100000, None, -32700),
        ]
        for data, ident, code in cases:
            with self.subTest(data=data[:80]):
                self.client.send_raw(data)
                reply = self.client.read()
                self.assertEqual((reply["id"], reply["error"]["code"]), (ident, code))
        # Notifications and stray responses get no reply; the next request still does.
        self.client.notify("notifications/cancelled", {"requestId": 1})
        self.client.send_raw(b'{"jsonrpc": "2.0", "id": 99, "result": {}}')
        self.client.send_raw(b"")
        self.assertEqual(self.client.request("ping")["result"], {})

    def test_a_line_over_the_cap_is_refused_without_being_held(self):
        piece = b"x" * (1 << 20)
        for _ in range(LONG_LINE_MIB):
            self.client.process.stdin.write(piece)
        self.client.send_raw(b"")
        reply = self.client.read()
        self.assertEqual((reply["id"], reply["error"]["code"]), (None, -32600))
        self.assertEqual(self.client.request("ping")["result"], {})
        self.assertLess(peak_mib(self.client.process.pid), LONG_LINE_MIB // 2)


def peak_mib(pid):
    with open("/proc/%d/status" % pid, encoding="ascii") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) // 1024
    raise AssertionError("no VmHWM for %d" % pid)


class ReleasedRunTest(McpCase):
    """The user's own application on a data folder that is not the default one: its extension
    names no folder, and the server finds the engine through the application's pointer file."""

    @classmethod
    def state_folder(cls):
        return cls.root / "data" / "KIVO Vavad" / "state"

    @classmethod
    def launch(cls):
        return written_launch(cls.root)

    def point(self, text):
        pointer = self.home / ".local" / "share" / "KIVO Vavad" / "state-folder"
        pointer.parent.mkdir(parents=True, exist_ok=True)
        if pointer.is_symlink() or pointer.exists():
            pointer.unlink()
        pointer.write_text(text)
        os.chmod(pointer, 0o600)
        return pointer

    @root_rows
    def test_the_pointer_of_this_user_leads_to_the_engine_and_nothing_else_does(self):
        self.start_engine()
        self.client.handshake()
        elsewhere = self.root / "elsewhere"
        elsewhere.write_text(str(self.state))
        cases = [
            ("no pointer", None, None, False),
            ("written by the application", str(self.state), None, True),
            ("with a line end", str(self.state) + "\n", None, True),
            ("others may write it", str(self.state), lambda p: os.chmod(p, 0o622), False),
            ("a link", str(self.state), lambda p: (p.unlink(), p.symlink_to(elsewhere)), False),
            ("a relative folder", "data/KIVO Vavad/state", None, False),
        ]
        if root_only(self, "another user's"):
            cases.append(("another user's", str(self.state), lambda p: os.chown(p, NOBODY, NOBODY), False))
        for name, text, spoil, reaches in cases:
            with self.subTest(name):
                self.engine_call("POST", "/api/inbox/take", {})
                if text is not None:
                    pointer = self.point(text)
                    if spoil:
                        spoil(pointer)
                result = self.send(name)["result"]
                self.assertIs(result["isError"], not reaches, result)
                self.assertEqual(self.engine_call("GET", "/api/status")[1]["inbox"], reaches)
                if not reaches:
                    self.assertIn("not running", result["content"][0]["text"])


# A listener on the port given that keeps what its one connection sends and prints it (in
# hexadecimal) once the sender is done; with "later" it takes the connection only once a line
# comes on its input, so that what was sent waited in the kernel meanwhile.
STRANGER = r"""
import socket, sys, time
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
# On a busy machine the port the engine just let go may serve another connection's end for a
# moment: try again for a few seconds.
for attempt in range(50):
    try:
        listener.bind(("127.0.0.1", int(sys.argv[1])))
        break
    except OSError:
        if attempt == 49:
            raise
        time.sleep(0.1)
listener.listen()
print("ready", flush=True)
if sys.argv[2] == "later":
    sys.stdin.readline()
conn, _ = listener.accept()
conn.settimeout(%d)
heard = b""
try:
    while True:
        piece = conn.recv(65536)
        if not piece:
            break
        heard += piece
except OSError:
    pass
print(heard.hex(), flush=True)
""" % READ_LIMIT_S


class ListenerSwapTest(unittest.TestCase):
    """The engine ends between the check of its listener and the connection, and another
    program binds its port at once: the key and the text reach only the engine."""

    def setUp(self):
        root = tempfile.TemporaryDirectory()
        self.addCleanup(root.cleanup)
        self.state = Path(root.name) / "state"
        (self.state / "run").mkdir(parents=True)
        (self.state / "server.key").write_text(KEY)
        self.environ = {"KIVO_VAVAD_STATE_DIR": str(self.state)}

    def engine(self):
        """An engine whose port file is named after the engine itself, so that no process of
        this test counts as its own."""
        given = self.state / "run" / "server-1.port"
        engine = Child(args=["--port-file", str(given)], key=KEY, state_dir=self.state)
        self.addCleanup(engine.close)
        engine.port_file = given
        engine.started()
        named = self.state / "run" / ("server-%d.port" % engine.process.pid)
        given.rename(named)
        engine.port_file = named
        return engine

    def stranger(self, port, when, user):
        process = subprocess.Popen(
            [sys.executable, "-c", STRANGER, str(port), when], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, bufsize=0, user=user, group=user,
            extra_groups=None if user is None else [])
        self.addCleanup(lambda: (process.kill(), process.wait(), process.stdin.close(),
                                 process.stdout.close()))
        self.assertEqual(process.stdout.readline(), b"ready\n")
        return process

    @root_rows
    def test_a_listener_that_takes_the_port_after_the_check_is_sent_nothing(self):
        cases = [("this user's, not the engine", "at once", None),
                 ("this user's, taking the connection later", "later", None)]
        if root_only(self, "another user's"):
            cases += [("another user's", "at once", NOBODY),
                      ("another user's, taking the connection later", "later", NOBODY)]
        checked = kivostyle_mcp.engine_ports
        for name, when, user in cases:
            with self.subTest(name):
                engine = self.engine()
                strangers = []

                def check_then_swap(folder):
                    found = checked(folder)
                    self.assertEqual(found, [(engine.port, engine.process.pid)])
                    engine.process.kill()
                    engine.process.wait()
                    strangers.append(self.stranger(engine.port, when, user))
                    return found
                with mock.patch.object(kivostyle_mcp, "engine_ports", check_then_swap), \
                        mock.patch.object(kivostyle_mcp, "ENGINE_TIMEOUT_SEC", CALL_DEADLINE_S):
                    answer = kivostyle_mcp.send_text(name, self.environ)
                stranger = strangers[0]
                if when == "later":
                    stranger.stdin.write(b"go\n")
                    stranger.stdin.flush()
                heard = bytes.fromhex(stranger.stdout.readline().decode().strip())
                engine.port_file.unlink()
                self.assertEqual(heard, b"")
                self.assertEqual(answer, kivostyle_mcp.NOT_RUNNING)

    def test_a_call_whose_engine_ends_before_taking_the_connection_ends_at_once(self):
        engine = self.engine()
        # Stopped, the engine takes no connection: the call's one waits in its listener's queue.
        os.kill(engine.process.pid, signal.SIGSTOP)
        self.assertTrue(wait_until(lambda: kivostyle_mcp.process_fields(engine.process.pid)[:1] == ["T"]))
        looked = kivostyle_mcp.peer_kind

        def killed_then_looked(*args, **kwargs):
            if engine.process.poll() is None:
                engine.process.kill()
                engine.process.wait()
            return looked(*args, **kwargs)
        started = time.monotonic()
        with mock.patch.object(kivostyle_mcp, "peer_kind", killed_then_looked):
            answer = kivostyle_mcp.send_text("text", self.environ)
        self.assertEqual(answer, kivostyle_mcp.NOT_RUNNING)
        # Far below the call's time-out, which a call that missed the closed connection waits.
        self.assertLess(time.monotonic() - started, kivostyle_mcp.ENGINE_TIMEOUT_SEC / 2)

    def test_the_engine_named_by_its_own_port_file_is_sent_the_text(self):
        engine = self.engine()
        self.assertEqual(kivostyle_mcp.send_text("for the engine", self.environ), kivostyle_mcp.WAITING_APP)
        taken = call(engine.port, "POST", "/api/inbox/take", {}, headers={"X-KIVO-Vavad-Key": KEY})
        self.assertEqual(taken[1]["item"]["text"], "for the engine")


class SilentEngineTest(unittest.TestCase):
    """A port that takes the connection and never answers: the text may have arrived, which the
    AI application is told, instead of being told to send it again."""

    def test_no_answer_is_not_not_running(self):
        root = tempfile.TemporaryDirectory()
        self.addCleanup(root.cleanup)
        state = Path(root.name) / "state"
        (state / "run").mkdir(parents=True)
        (state / "server.key").write_text(KEY)
        silent = socket.socket()
        self.addCleanup(silent.close)
        silent.bind(("127.0.0.1", 0))
        silent.listen()
        held = []
        threading.Thread(target=lambda: held.append(silent.accept()), daemon=True).start()
        self.addCleanup(lambda: [conn.close() for conn, _ in held])
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            closed_port = probe.getsockname()[1]
        port_file = state / "run" / ("server-%d.port" % os.getpid())
        environ = {"KIVO_VAVAD_STATE_DIR": str(state)}
        cases = [("silent", silent.getsockname()[1], kivostyle_mcp.NO_ANSWER),
                 ("a byte now and then", self.dripping(), kivostyle_mcp.NO_ANSWER),
                 ("nothing listening", closed_port, kivostyle_mcp.NOT_RUNNING)]
        for name, port, message in cases:
            with self.subTest(name):
                port_file.write_text(str(port))
                started = time.monotonic()
                with mock.patch.object(kivostyle_mcp, "ENGINE_TIMEOUT_SEC", CALL_DEADLINE_S):
                    self.assertEqual(kivostyle_mcp.send_text("text", environ), message)
                # Far below the dripping peer's whole answer, with room for a busy machine.
                self.assertLess(time.monotonic() - started, DRIP_S / 2)

    def dripping(self):
        """A port whose peer answers one byte at a time, the next one before a read would time
        out, for DRIP_S in all."""
        peer = socket.socket()
        self.addCleanup(peer.close)
        peer.bind(("127.0.0.1", 0))
        peer.listen()

        def drip():
            try:
                conn, _ = peer.accept()
            except OSError:
                return
            with conn:
                answer = b"HTTP/1.1 200 OK\r\nX-Drip: " + b"a" * int(DRIP_S / DRIP_EVERY_S)
                for byte in answer[:int(DRIP_S / DRIP_EVERY_S)]:
                    try:
                        conn.sendall(bytes([byte]))
                    except OSError:
                        return
                    time.sleep(DRIP_EVERY_S)
        threading.Thread(target=drip, daemon=True).start()
        return peer.getsockname()[1]


if __name__ == "__main__":
    unittest.main()
