#!/usr/bin/env python3
"""Importing a 20 MB mbox of 5,000 mails into the reference engine over HTTP.

Prints how long the import took, the engine's peak memory, and how long status reads took
while the import ran (min / median / max). Run from the repository root:
    python3 benchmarks/engine_mbox_import.py
"""

import http.client
import json
import os
import statistics
import sys
import tempfile
import threading
import time
from email.message import EmailMessage

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "refengine"))

from tests.engine_harness import Child  # noqa: E402

MAILS = 5000
MBOX_BYTES = 20 * 1024 * 1024
# Status reads while the import runs: one every this many seconds.
STATUS_EVERY_SEC = 0.05
IMPORT_TIMEOUT_SEC = 600
READY_TIMEOUT_SEC = 30

SENTENCES = ["先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。",
             "来週までに修正版をお送りしますので、ご確認をお願いいたします。",
             "The schedule moved by a week; I will send the updated plan on Friday.",
             "入力にかかる時間は一件あたり平均で四十秒短くなりました。"]


def write_mbox(path):
    per_mail = MBOX_BYTES // MAILS
    with open(path, "wb") as out:
        for n in range(MAILS):
            message = EmailMessage()
            message["From"] = "writer%d@example.com" % (n % 7)
            message["To"] = "team@example.com"
            message["Subject"] = "報告 %d" % n
            body = []
            while len("\n".join(body).encode("utf-8")) < per_mail - 420:
                body.append(SENTENCES[(n + len(body)) % len(SENTENCES)] + "(%d)" % n)
            body += ["", "> 前のメールの引用です。", "-- ", "署名"]
            message.set_content("\n".join(body), cte="8bit")
            out.write(b"From writer@example.com Fri May 10 10:00:00 2024\n")
            out.write(message.as_bytes().replace(b"\nFrom ", b"\n>From "))
            out.write(b"\n")
    return os.path.getsize(path)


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


def main():
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as folder:
        mbox = os.path.join(folder, "archive.mbox")
        size = write_mbox(mbox)
        engine = Child()
        try:
            port = engine.wait_port()
            if port is None:
                raise SystemExit("the engine did not start")
            sid = wait_ready(port)
            request(port, "POST", "/api/onb/route", {"sid": sid, "route": "upload"})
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
            status, answer = request(port, "POST", "/api/onb/import", {"sid": sid, "paths": [mbox]},
                                     timeout=IMPORT_TIMEOUT_SEC)
            seconds = time.perf_counter() - started
            done.set()
            sampler.join()
            memory = peak_memory_kib(engine.process.pid)
        finally:
            engine.close()
    if status != 200:
        raise SystemExit("the import was refused: %s %s" % (status, answer))
    row = answer["files"][0]
    print("mbox: %.1f MB, %d mails; taken: %d texts, %s" % (
        size / 1e6, MAILS, answer["import"]["units"], row.get("error") or "no error"))
    print("%-26s %10s" % ("import (s)", "%.2f" % seconds))
    print("%-26s %10s" % ("engine peak memory (MiB)", "%.1f" % (memory / 1024) if memory else "n/a"))
    if latencies:
        ms = sorted(value * 1000 for value in latencies)
        print("%-26s %10s %10s %10s %6s" % ("status read (ms)", "min", "median", "max", "n"))
        print("%-26s %10.1f %10.1f %10.1f %6d" % ("", ms[0], statistics.median(ms), ms[-1], len(ms)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
