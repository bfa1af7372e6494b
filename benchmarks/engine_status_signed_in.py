#!/usr/bin/env python3
"""Status reads of a signed-in reference engine, beside a signed-out one, in the same run.

Each engine keeps its state at the depth a user's has ("~/.local/share/KIVO Vavad/state"); the
signed-in one holds a trained style. Both are read on one kept-alive connection each, in blocks
taken in turn; then an engine of each kind started under `strace -f` is read for the system
calls a read costs.
Further arguments name other engine folders (an earlier checkout's refengine/) measured the
same way in the same run, for a before and after:
    python3 benchmarks/engine_status_signed_in.py [ENGINE_DIR ...]
"""

import http.client
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
READS = 2000
BLOCK = 100
TRACED_READS = 500
READY_TIMEOUT_SEC = 30
# The goal of a status read's median (the application's round trip has the same).
P50_GOAL_MS = 1.5


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


class Engine:
    """A real (not mock) engine program with a state folder of its own."""

    def __init__(self, engine_dir, root, signed_in, traced=False):
        state = root / ".local" / "share" / "KIVO Vavad" / "state"
        state.mkdir(parents=True, mode=0o700)
        if signed_in:
            (state / "account.json").write_text(json.dumps({"email": "writer@example.com"}))
        self.port = free_port()
        env = {k: v for k, v in os.environ.items() if not k.startswith("KIVO_")}
        env.update(HOME=str(root), KIVO_VAVAD_STATE_DIR=str(state), PYTHONDONTWRITEBYTECODE="1",
                   KIVO_REFENGINE_ACCOUNT_LOADING_SEC="0")
        self.trace = root / "strace.txt"
        self.traced = traced
        command = [sys.executable, "-I", "-B", str(Path(engine_dir) / "server.py"), "--port", str(self.port)]
        if traced:
            command = ["strace", "-f", "-s", "40", "-o", str(self.trace)] + command
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.conn = None
        deadline = time.monotonic() + READY_TIMEOUT_SEC
        while True:
            try:
                self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
                body = self.read()
                break
            except OSError:
                self.conn = None
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.stop()
                    raise RuntimeError("the engine in %s did not answer" % engine_dir)
                time.sleep(0.05)
        if body["account"]["signed_in"] != signed_in:
            self.stop()
            raise RuntimeError("the engine in %s is not signed %s" % (engine_dir, "in" if signed_in else "out"))
        if signed_in:
            self.train_a_style(state)

    def train_a_style(self, state):
        """A style of the account's own, as a user has after a training."""
        accounts = state / "accounts"
        folder = next(accounts.iterdir())
        (folder / "styles.json").write_text(json.dumps({"styles": [
            {"sid": "work-mail-1", "date": "2026-01-01", "lang": "ja", "use": "work_mail", "session": "onb-1"}]}))
        os.chmod(folder / "styles.json", 0o600)

    def read(self):
        self.conn.request("GET", "/api/status?lang=ja")
        answer = self.conn.getresponse()
        raw = answer.read()
        if answer.status != 200:
            raise RuntimeError("status answered %d" % answer.status)
        return json.loads(raw)

    def timed(self, count):
        times = []
        for _ in range(count):
            t0 = time.perf_counter()
            self.read()
            times.append((time.perf_counter() - t0) * 1000.0)
        return times

    def calls_per_read(self):
        """System calls of every thread of the engine per status read, from its trace: the lines
        between a read marked at its start and one marked at its end."""
        self.conn.request("GET", "/api/status?mark=first")
        self.conn.getresponse().read()
        self.timed(TRACED_READS)
        self.conn.request("GET", "/api/status?mark=last")
        self.conn.getresponse().read()
        time.sleep(0.2)
        lines = Path(self.trace).read_text(errors="replace").splitlines()
        first = next(n for n, line in enumerate(lines) if "mark=first" in line)
        last = next(n for n, line in enumerate(lines) if "mark=last" in line)
        # A call another thread interrupted is written twice, begun and resumed.
        return sum(1 for line in lines[first:last] if "resumed>" not in line) / TRACED_READS

    def stop(self):
        if self.conn is not None:
            self.conn.close()
        if self.traced:
            # strace ends with the engine it started; told to end itself, it would leave it running.
            try:
                engines = Path("/proc/%d/task/%d/children" % (self.process.pid, self.process.pid)).read_text().split()
            except OSError:
                engines = []
            for pid in engines:
                try:
                    os.kill(int(pid), signal.SIGTERM)
                except ProcessLookupError:
                    pass
        if self.process.poll() is None:
            if not self.traced:
                self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def percentile(values, p):
    ordered = sorted(values)
    return ordered[max(0, min(len(ordered) - 1, int(round(p / 100.0 * len(ordered) + 0.5)) - 1))]


def main(argv):
    engine_dirs = [ROOT / "refengine"] + [Path(a) for a in argv]
    if not shutil.which("strace"):
        print("strace is missing: the system calls are not counted", file=sys.stderr)
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as folder:
        engines = []
        try:
            for number, engine_dir in enumerate(engine_dirs):
                for signed_in in (True, False):
                    root = Path(folder) / ("%d-%s" % (number, "in" if signed_in else "out"))
                    engines.append((engine_dir, signed_in, Engine(engine_dir, root, signed_in)))
            times = {id(e): [] for _, _, e in engines}
            for _ in range(0, READS, BLOCK):
                for _, _, engine in engines:
                    times[id(engine)] += engine.timed(BLOCK)
            calls = {}
            for engine_dir, signed_in, engine in engines:
                if not shutil.which("strace"):
                    calls[id(engine)] = float("nan")
                    continue
                # Traced apart: a traced engine's reads are slower by far.
                root = Path(folder) / ("traced-%d" % len(calls))
                traced = Engine(engine_dir, root, signed_in, traced=True)
                try:
                    calls[id(engine)] = traced.calls_per_read()
                finally:
                    traced.stop()
        finally:
            for _, _, engine in engines:
                engine.stop()
    for engine_dir, signed_in, engine in engines:
        ms = times[id(engine)]
        print("status read, %s, engine %s: p50 %.3f ms, p99 %.3f ms, max %.2f ms, %.1f system calls per read" % (
            "signed in" if signed_in else "signed out", engine_dir, statistics.median(ms), percentile(ms, 99),
            max(ms), calls[id(engine)]))
    first = times[id(engines[0][2])]
    print("signed-in status read p50 < %.1f ms: %s (p50 %.3f ms)" % (
        P50_GOAL_MS, "met" if statistics.median(first) < P50_GOAL_MS else "NOT met", statistics.median(first)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
