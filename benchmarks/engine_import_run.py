"""One import into a reference engine of its own over HTTP, with the status read in a loop
meanwhile: what the engine import benchmarks share."""

import contextlib
import http.client
import io
import json
import os
import statistics
import sys
import threading
import time
import zipfile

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


class Step:
    """One call to the engine and the status reads taken while it ran."""

    def __init__(self, label, answer, seconds, latencies):
        self.label = label
        self.answer = answer
        self.seconds = seconds
        self.latencies = latencies

    def slowest_ms(self):
        return max(self.latencies) * 1000 if self.latencies else 0.0


def print_reads(label, values):
    if values:
        ms = sorted(value * 1000 for value in values)
        print("%-26s %10.1f %10.1f %10.1f %6d" % (label, ms[0], statistics.median(ms), ms[-1], len(ms)))


class Run:
    """The answer of one import and what was measured during it; `idle` holds the status reads
    of the same engine before the import, the baseline of this machine's load. `later` holds the
    calls made on the same session after it (a sender click, a second import)."""

    def __init__(self, step, memory_kib, idle, later=()):
        self.answer = step.answer
        self.seconds = step.seconds
        self.memory_kib = memory_kib
        self.latencies = step.latencies
        self.idle = idle
        self.later = list(later)

    def print_figures(self):
        print("%-26s %10s" % ("import (s)", "%.2f" % self.seconds))
        for step in self.later:
            print("%-26s %10s" % (step.label + " (s)", "%.2f" % step.seconds))
        print("%-26s %10s" % ("engine peak memory (MiB)",
                              "%.1f" % (self.memory_kib / 1024) if self.memory_kib else "n/a"))
        print("%-26s %10s %10s %10s %6s" % ("status read (ms)", "min", "median", "max", "n"))
        print_reads("during the import", self.latencies)
        for step in self.later:
            print_reads("during the " + step.label, step.latencies)
        print_reads("idle, before it", self.idle)

    def slowest_ms(self):
        return max(self.latencies) * 1000 if self.latencies else 0.0

    def print_verdict(self):
        slowest = self.slowest_ms()
        print("status reads < %d ms meanwhile: %s (slowest %.1f ms)" % (
            STATUS_GOAL_MS, "met" if slowest < STATUS_GOAL_MS else "NOT met", slowest))
        for step in self.later:
            slowest = step.slowest_ms()
            print("status reads < %d ms during the %s: %s (slowest %.1f ms)" % (
                STATUS_GOAL_MS, step.label, "met" if slowest < STATUS_GOAL_MS else "NOT met", slowest))


def measured(port, label, method, path, body):
    """Make the call while reading the status every STATUS_EVERY_SEC; SystemExit when refused."""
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
    try:
        status, answer = request(port, method, path, body, timeout=IMPORT_TIMEOUT_SEC)
    finally:
        seconds = time.perf_counter() - started
        done.set()
        sampler.join()
    if status != 200:
        raise SystemExit("the %s was refused: %s %s" % (label, status, answer))
    return Step(label, answer, seconds, latencies)


def write_docx(path, document, level=None, parts=None):
    """A minimal package holding `document` as its word/document.xml, and `parts` ({name: XML})
    beside it, zipped at `level`."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=level) as archive:
        archive.writestr("[Content_Types].xml",
                         '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                         'content-types"><Default Extension="xml" ContentType="application/xml"/></Types>')
        archive.writestr("word/document.xml", document)
        for name, xml in (parts or {}).items():
            archive.writestr(name, xml)
    with open(path, "wb") as target:
        target.write(out.getvalue())
    return os.path.getsize(path)


@contextlib.contextmanager
def fresh_engine():
    """(engine, port, session id): an engine of its own, ready, with an onboarding session on the
    upload route; ended afterwards."""
    engine = Child()
    try:
        port = engine.wait_port()
        if port is None:
            raise SystemExit("the engine did not start")
        sid = wait_ready(port)
        request(port, "POST", "/api/onb/route", {"sid": sid, "route": "upload"})
        yield engine, port, sid
    finally:
        engine.close()


def english_session(port):
    """The id of a new English onboarding session on the upload route."""
    status, started = request(port, "POST", "/api/onb/start", {"lang": "en"})
    if status != 200:
        raise SystemExit("no English session: %s %s" % (status, started))
    request(port, "POST", "/api/onb/route", {"sid": started["sid"], "route": "upload"})
    return started["sid"]


def import_path(path, then=()):
    """Import `path` into a fresh engine while reading its status, then make each of `then`'s
    calls on the same session: (label, path, body maker) where the body maker is given the
    session id and the import's answer. SystemExit when refused."""
    with fresh_engine() as (engine, port, sid):
        idle = []
        for _ in range(IDLE_READS):
            started = time.perf_counter()
            request(port, "GET", "/api/status?lang=ja")
            idle.append(time.perf_counter() - started)
            time.sleep(STATUS_EVERY_SEC)
        first = measured(port, "import", "POST", "/api/onb/import", {"sid": sid, "paths": [path]})
        later = [measured(port, label, "POST", call_path, make_body(sid, first.answer))
                 for label, call_path, make_body in then]
        memory = peak_memory_kib(engine.process.pid)
    return Run(first, memory, idle, later)
