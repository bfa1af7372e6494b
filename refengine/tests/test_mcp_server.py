"""The MCP server over standard input and output, driven as an AI application drives it, with
the reference engine behind it."""

import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from tests.engine_harness import ENGINE_DIR, Child, call

KEY = "k" * 43
# A message line this long (MiB) is far over the server's cap; read whole it would take as much
# memory at least.
LONG_LINE_MIB = 256


class McpClient:
    """The server as a child process, spoken to one line at a time."""

    def __init__(self, state_dir):
        env = {k: v for k, v in os.environ.items() if not k.startswith("KIVO_")}
        env["KIVO_VAVAD_STATE_DIR"] = str(state_dir)
        self.process = subprocess.Popen(
            [sys.executable, "-I", "-B", "-X", "utf8", str(ENGINE_DIR / "kivostyle_mcp.py")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        self.next_id = 0

    def send_raw(self, data):
        self.process.stdin.write(data + b"\n")
        self.process.stdin.flush()

    def read(self):
        line = self.process.stdout.readline()
        if not line:
            raise AssertionError("the server closed its output")
        return json.loads(line)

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


class McpServerTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.state = Path(self._dir.name) / "state"
        (self.state / "run").mkdir(parents=True)
        (self.state / "server.key").write_text(KEY)
        self.engine = None
        self.client = McpClient(self.state)

    def tearDown(self):
        self.client.close()
        if self.engine:
            self.engine.close()
        self._dir.cleanup()

    def start_engine(self):
        port_file = self.state / "run" / ("server-%d.port" % os.getpid())
        self.engine = Child(args=["--port-file", str(port_file)], key=KEY, state_dir=self.state)
        self.engine.port_file = port_file
        self.engine.started()

    def engine_call(self, method, path, body=None):
        return call(self.engine.port, method, path, body, headers={"X-KIVO-Vavad-Key": KEY})

    def send(self, text):
        return self.client.request("tools/call", {"name": "send_to_kivo_vavad",
                                                  "arguments": {"text": text}})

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

    def test_a_sent_text_lands_in_the_engine_inbox(self):
        self.start_engine()
        self.client.handshake()
        reply = self.send("Dear Ms Hill,\nthe draft \u2014 \u65e5\u672c\u8a9e.")
        self.assertIs(reply["result"]["isError"], False, reply)
        self.assertTrue(reply["result"]["content"][0]["text"].startswith("Sent to the KIVO Vavad input box."))
        self.assertTrue(self.engine_call("GET", "/api/status")[1]["inbox"])
        taken = self.engine_call("POST", "/api/inbox/take", {})[1]["item"]
        self.assertEqual(taken, {"text": "Dear Ms Hill,\nthe draft \u2014 \u65e5\u672c\u8a9e.",
                                 "form": "draft"})

    def test_unsent_typing_is_a_tool_error_and_the_server_carries_on(self):
        self.start_engine()
        self.client.handshake()
        self.engine_call("GET", "/api/status?unsent=1")
        result = self.send("new text")["result"]
        self.assertIs(result["isError"], True)
        self.assertIn("not sent yet", result["content"][0]["text"])
        self.engine_call("GET", "/api/status?unsent=0")
        self.assertIs(self.send("new text")["result"]["isError"], False)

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


if __name__ == "__main__":
    unittest.main()
