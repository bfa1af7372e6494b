#!/usr/bin/env python3
"""The real application of the embedded-engine bundle, with its own engine, is sent a text by an
AI app through the bundle's MCP script and ends by SIGTERM a moment after the engine took it.
The text is never lost: the application put it into the input box before it ended, or kept it at
the quit and the next start puts it there, whatever the tool answered; and the answer says which."""

import json
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import app_sandbox  # noqa: E402

START_LIMIT_S = 60
EXIT_LIMIT_S = 40
# The longest the tool call may take: its own limit is 10 s.
CALL_LIMIT_S = 30
# The next start takes a kept text in with its first status passes.
ARRIVAL_LIMIT_S = 30
# The application's log line of its first status read.
STATE_LINE = "state="
# How long after the engine took the text the application is ended, as a person quits right
# after the AI app sent, and once after its status poll (every second) has had time to take it.
QUIT_AFTER_S = (0.1, 0.5, 2.0)
TEXT = "Dear Ms Hill,\nthe figures follow on Friday. \u65e5\u672c\u8a9e\u3067\u3059\u3002"
# The MCP script's diagnostic once the engine holds the text.
HELD_LINE = b"the engine holds the text"
# User-perceived characters of TEXT, as the application's log counts them.
TEXT_CHARS = len(TEXT)
SENT_START = "Sent to the KIVO Vavad input box."
KEPT_START = "KIVO Vavad was closing, so it kept the text"


def wait_for(condition, limit_s):
    deadline = time.monotonic() + limit_s
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


class App:
    """One run of the application; its log messages on standard error are gathered as they come."""

    def __init__(self, exe, env):
        self.lines = []
        self.proc = subprocess.Popen([exe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, env=env, start_new_session=True)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for raw in self.proc.stderr:
            self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))

    def said(self, line):
        return line in app_sandbox.log_lines(list(self.lines))

    def end(self):
        """Ends it by SIGTERM; its exit status, or None when it had to be killed."""
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGTERM)
        try:
            status = self.proc.wait(timeout=EXIT_LIMIT_S)
        except subprocess.TimeoutExpired:
            status = None
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()
        self._reader.join(5)
        self.proc.stderr.close()
        return status


class AiApp:
    """The bundle's MCP script, started as the AI app starts it, initialised and ready to call."""

    def __init__(self, bundle, env):
        script = os.path.join(bundle, "resources", "engine", "kivostyle_mcp.py")
        self.proc = subprocess.Popen([sys.executable, script], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env)
        self.held = threading.Event()
        self._diagnostics = threading.Thread(target=self._watch, daemon=True)
        self._diagnostics.start()
        self.write({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"protocolVersion": "2025-06-18"}})
        self.read()
        self.write({"jsonrpc": "2.0", "method": "notifications/initialized"})

    def _watch(self):
        for line in self.proc.stderr:
            if HELD_LINE in line:
                self.held.set()

    def write(self, message):
        self.proc.stdin.write(json.dumps(message).encode("utf-8") + b"\n")
        self.proc.stdin.flush()

    def read(self):
        got = []
        reader = threading.Thread(target=lambda: got.append(self.proc.stdout.readline()), daemon=True)
        reader.start()
        reader.join(CALL_LIMIT_S)
        if not got or not got[0]:
            raise AssertionError("the MCP script gave no answer within %d s" % CALL_LIMIT_S)
        return json.loads(got[0])

    def call(self, text):
        self.write({"jsonrpc": "2.0", "id": 2, "method": "tools/call",
                    "params": {"name": "send_to_kivo_vavad", "arguments": {"text": text}}})

    def answer(self):
        reply = self.read()
        return reply["result"]["content"][0]["text"]

    def close(self):
        self.proc.stdin.close()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self._diagnostics.join(5)
        self.proc.stdout.close()
        self.proc.stderr.close()


def started(app):
    """Whether the application runs and has read its engine's status, as it does every second."""
    def polling():
        return any(line.startswith(STATE_LINE) for line in app_sandbox.log_lines(list(app.lines)))
    return wait_for(lambda: polling() or app.proc.poll() is not None, START_LIMIT_S) and app.proc.poll() is None


def one_quit(exe_name, built, quit_after):
    """A list of what went wrong when the application ends `quit_after` s after the tool call."""
    problems = []
    with tempfile.TemporaryDirectory() as root:
        exe, env, folders, _, bundle = app_sandbox.make(root, built, exe_name)
        state = os.path.join(folders["support"], "state")
        shown = "inbox: from an AI app form=draft chars=%d" % TEXT_CHARS
        first = App(exe, env)
        status = None
        try:
            if not started(first):
                return ["the first run did not read its engine's status"]
            ai = AiApp(bundle, dict(env, KIVO_VAVAD_STATE_DIR=state))
            try:
                ai.call(TEXT)
                if not ai.held.wait(CALL_LIMIT_S):
                    return ["the engine never held the text"]
                time.sleep(quit_after)
                status = first.end()
                answer = ai.answer()
            finally:
                ai.close()
        finally:
            if status is None:
                first.end()
        if status != 0:
            problems.append("the first run ended with status %s" % status)
        print("quit %.1f s after the engine took the text: %s" % (quit_after, answer), flush=True)

        # The engine held the text before the quit began: the application put it into the box,
        # or kept it at the quit for the next start, and the answer says which.
        if first.said(shown):
            if not answer.startswith(SENT_START):
                problems.append("the text reached the input box, but the answer says otherwise")
            return problems
        if answer.startswith(SENT_START):
            return problems + ["told it was sent, but the text never reached the input box"]
        if not answer.startswith(KEPT_START):
            problems.append("the answer does not say the text was kept for the next start")

        # Whatever the answer said, the next start puts the kept text into the box.
        second = App(exe, env)
        try:
            if not wait_for(lambda: second.said(shown) or second.proc.poll() is not None, ARRIVAL_LIMIT_S) \
                    or not second.said(shown):
                problems.append("the text was not kept at the quit: the next start never put it into the input "
                                "box; log:\n" + "\n".join(app_sandbox.log_lines(list(second.lines))))
        finally:
            if second.end() != 0:
                problems.append("the second run did not end with status 0")
        if not wait_for(lambda: not app_sandbox.processes_under(root), 10):
            problems.append("still running after the application ended: %s" % app_sandbox.processes_under(root))
            for pid, _ in app_sandbox.processes_under(root):
                os.kill(pid, signal.SIGKILL)
    return problems


def main():
    exe_name, built = os.path.basename(sys.argv[1]), os.path.normpath(sys.argv[2])
    failures = []
    for quit_after in QUIT_AFTER_S:
        failures += ["quit %.1f s after: %s" % (quit_after, problem)
                     for problem in one_quit(exe_name, built, quit_after)]
    if failures:
        raise AssertionError("\n".join(failures))
    print("inbox at quit test passed")


if __name__ == "__main__":
    app_sandbox.run_test(main)
