"""One import into a reference engine of its own over HTTP, with the status read in a loop
meanwhile: what the engine import benchmarks share."""

import http.client
import json
import os
import statistics
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "refengine"))

from tests.engine_harness import Child  # noqa: E402

# Status reads while the import runs: one every this many seconds.
STATUS_EVERY_SEC = 0.05
# Status reads of the idle engine before the import.
IDLE_READS = 60
IMPORT_TIMEOUT_SEC = 600
READY_TIMEOUT_SEC = 30
# The slowest status read the import may cause.
STATUS_GOAL_MS = 50


def request(port, method, path, body=None, timeout=10):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        data = None if body is None else json.dumps(body).encode("utf-8")
        conn.request(method, path, data, {"Content-Type": "application/json"} if data else {})
        answer = conn.getresponse()
        raw = answer.read()
        return answer.status, json.loads(raw) if raw else None
    finally:
        conn.close()


def peak_memory_kib(pid):
    try:
        with open("/proc/%d/status" % pid, encoding="ascii") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return None


def wait_ready(port):
    deadline = time.monotonic() + READY_TIMEOUT_SEC
    while time.monotonic() < deadline:
        try:
            status, answer = request(port, "POST", "/api/onb/start", {"lang": "ja"})
            if status == 200:
                return answer["sid"]
        except OSError:
            pass
        time.sleep(0.1)
    raise SystemExit("the engine did not become ready")


class Run:
    """The answer of one import and what was measured during it; `idle` holds the status reads
    of the same engine before the import, the baseline of this machine's load."""

    def __init__(self, answer, seconds, memory_kib, latencies, idle):
        self.answer = answer
        self.seconds = seconds
        self.memory_kib = memory_kib
        self.latencies = latencies
        self.idle = idle

    def print_figures(self):
        print("%-26s %10s" % ("import (s)", "%.2f" % self.seconds))
        print("%-26s %10s" % ("engine peak memory (MiB)",
                              "%.1f" % (self.memory_kib / 1024) if self.memory_kib else "n/a"))
        print("%-26s %10s %10s %10s %6s" % ("status read (ms)", "min", "median", "max", "n"))
        for label, values in (("during the import", self.latencies), ("idle, before it", self.idle)):
            if values:
                ms = sorted(value * 1000 for value in values)
                print("%-26s %10.1f %10.1f %10.1f %6d" % (label, ms[0], statistics.median(ms), ms[-1], len(ms)))

    def slowest_ms(self):
        return max(self.latencies) * 1000 if self.latencies else 0.0

    def print_verdict(self):
        slowest = self.slowest_ms()
        print("status reads < %d ms meanwhile: %s (slowest %.1f ms)" % (
            STATUS_GOAL_MS, "met" if slowest < STATUS_GOAL_MS else "NOT met", slowest))


def import_path(path):
    """Import `path` into a fresh engine while reading its status; SystemExit when refused."""
    engine = Child()
    try:
        port = engine.wait_port()
        if port is None:
            raise SystemExit("the engine did not start")
        sid = wait_ready(port)
        request(port, "POST", "/api/onb/route", {"sid": sid, "route": "upload"})
        idle = []
        for _ in range(IDLE_READS):
            started = time.perf_counter()
            request(port, "GET", "/api/status?lang=ja")
            idle.append(time.perf_counter() - started)
            time.sleep(STATUS_EVERY_SEC)
        latencies = []
        done = threading.Event()

        def sample():
            while not done.is_set():
                started = time.perf_counter()
                request(port, "GET", "/api/status?lang=ja")
                latencies.append(time.perf_counter() - started)
                done.wait(STATUS_EVERY_SEC)

        sampler = threading.Thread(target=sample, daemon=True)
        started = time.perf_counter()
        sampler.start()
        status, answer = request(port, "POST", "/api/onb/import", {"sid": sid, "paths": [path]},
                                 timeout=IMPORT_TIMEOUT_SEC)
        seconds = time.perf_counter() - started
        done.set()
        sampler.join()
        memory = peak_memory_kib(engine.process.pid)
    finally:
        engine.close()
    if status != 200:
        raise SystemExit("the import was refused: %s %s" % (status, answer))
    return Run(answer, seconds, memory, latencies, idle)
