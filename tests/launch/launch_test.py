#!/usr/bin/env python3
"""Runs the real application once, offscreen, with temporary folders; checks its launch lines on
standard error and in native.log, ends it with SIGTERM and checks the orderly shutdown."""

import json
import os
import re
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import app_sandbox  # noqa: E402

START_LIMIT_S = 30
EXIT_LIMIT_S = 40
STAMP = re.compile(r"^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] ")
START_LINE = "start: reading config and copy off the main thread"


def message(line):
    return STAMP.sub("", line, count=1)


def log_lines(lines):
    """The log's lines among other output (the toolkit writes its own warnings to stderr)."""
    return [STAMP.sub("", line, count=1) for line in lines if STAMP.match(line)]


def read_until(stream, wanted, limit_s):
    """The lines of the stream up to and with the wanted one, whether it came before the limit,
    and what was read past it."""
    lines, pending = [], b""
    deadline = time.monotonic() + limit_s
    while time.monotonic() < deadline:
        ready, _, _ = select.select([stream], [], [], 0.2)
        if not ready:
            continue
        chunk = os.read(stream.fileno(), 65536)
        if not chunk:
            break
        pending += chunk
        while b"\n" in pending:
            raw, pending = pending.split(b"\n", 1)
            lines.append(raw.decode("utf-8", "replace"))
            if message(lines[-1]) == wanted:
                return lines, True, pending
    return lines, False, pending


def group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


def expect_in_order(lines, patterns, where):
    """Each pattern matches a whole line, each after the one before."""
    at = 0
    for pattern in patterns:
        regex = re.compile(pattern)
        while at < len(lines) and not regex.fullmatch(lines[at]):
            at += 1
        if at == len(lines):
            raise AssertionError(f"{where}: no line matching {pattern!r} in order; lines:\n" + "\n".join(lines))
        at += 1


def expect_steps(lines, where):
    """The launch steps line: every step from the start of main to the window found, in the order
    they come, on a clock that never goes back."""
    found = [line for line in lines if line.startswith("launch: steps ")]
    if len(found) != 1:
        raise AssertionError(f"{where}: {len(found)} launch steps lines")
    steps = re.findall(r"([\w-]+)=(\d+)", found[0])
    names = [name for name, _ in steps]
    wanted = ["main", "toolkit", "single-instance", "model", "menus", "content", "shown", "event-loop", "services",
              "model-started", "window-found"]
    if names != wanted:
        raise AssertionError(f"{where}: launch steps {names}, wanted {wanted}")
    times = [int(at) for _, at in steps]
    if times != sorted(times):
        raise AssertionError(f"{where}: launch steps out of time order: {found[0]}")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def second_copy_ends(exe, env, support):
    """Without a session bus a second launch on the same support folder must not run: it says
    so and ends with status 0, leaving the first copy alone."""
    status, lines = app_sandbox.run_to_end([exe], env, START_LIMIT_S,
                                           "a second copy on the same support folder")
    wanted = ("launch: already running (" + os.path.join(support, "instance.lock")
              + " is locked); it cannot be asked to reopen without a session bus, exiting")
    if wanted not in lines:
        raise AssertionError("the second copy did not say why it ended; stderr:\n" + "\n".join(lines))
    if status != 0:
        raise AssertionError(f"the second copy ended with status {status}")


def main():
    built = os.path.normpath(sys.argv[2])
    with tempfile.TemporaryDirectory() as root:
        # A copy of the bundle beside settings of its own, so that the run never looks for an
        # engine on the usual ports, where another program's engine may answer.
        exe, env, folders, app_dir, bundle = app_sandbox.make(root, built, os.path.basename(sys.argv[1]))
        # One folder per UI language the bundle carries.
        resources = os.path.join(bundle, "resources")
        localizations = sorted(name[:-len(".lproj")] for name in os.listdir(resources) if name.endswith(".lproj"))
        with open(os.path.join(app_dir, "config.json"), "w", encoding="utf-8") as config:
            json.dump({"port_start": free_port()}, config)
        # The moments of the launch, as the start-up benchmark reads them.
        env["KIVO_VAVAD_LAUNCH_STEPS"] = "1"
        proc = subprocess.Popen([exe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                env=env, start_new_session=True)
        pgid = proc.pid
        leftover = False
        try:
            before, started, past = read_until(proc.stderr, START_LINE, START_LIMIT_S)
            if not started:
                raise AssertionError("no start line within the limit; stderr:\n" + "\n".join(before))
            second_copy_ends(exe, env, folders["support"])
            os.kill(proc.pid, signal.SIGTERM)
            try:
                rest = (past + proc.stderr.read()).decode("utf-8", "replace").splitlines()
                status = proc.wait(timeout=EXIT_LIMIT_S)
            except subprocess.TimeoutExpired:
                raise AssertionError("the application did not end after SIGTERM")
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            if group_alive(pgid):
                leftover = True
                os.killpg(pgid, signal.SIGKILL)
        stderr_lines = log_lines(before + rest)

        launch = [
            re.escape("launch: mock=false hotkeySelftest=false v2Selftest=false v3Selftest=false bundle=" + bundle),
            re.escape("launch: appDir=" + app_dir),
            re.escape("launch: supportDir=" + folders["support"] + " bundledCopy=true bundledConfig=true"),
            r"language: resolved=\S+ rule=\S+ tag=\S+ preferred=\[.*\]",
            re.escape("language: bundleLocalizations=" + " ".join(localizations)) + r" preferredLocalization=en"
            + r" copyBundled=\[ja en( \S+)*\]",
            re.escape("launch: ax trusted=false canPostEvents=false front=- heldModifiers=none"),
        ]
        after = [
            re.escape("service: provider installed, dynamic services updated"),
            re.escape(START_LINE),
            re.escape("launch: windows=1"),
            r"window: QMainWindow visible=true frame=QRect\(-?\d+,-?\d+ \d+x\d+\)",
            r"launch: steps on the monotonic clock in µs: (\S+=\d+ ?)+",
        ]
        quit_lines = [
            re.escape("quit: SIGTERM, no questions asked; shutting down"),
            re.escape("quit: shutdown complete, terminating"),
        ]
        with open(os.path.join(folders["support"], "native.log"), encoding="utf-8") as log:
            file_lines = log_lines(line.rstrip("\n") for line in log)

        for where, lines in (("stderr", stderr_lines), ("native.log", file_lines)):
            # The launch lines are the first record of every run, exactly and in order.
            for index, pattern in enumerate(launch):
                if index >= len(lines) or not re.fullmatch(pattern, lines[index]):
                    raise AssertionError(f"{where}: line {index + 1} does not match {pattern!r}; lines:\n"
                                         + "\n".join(lines))
            expect_in_order(lines[len(launch):], after + quit_lines, where)
            expect_steps(lines, where)
            if any(line.startswith("quit: cancelled") for line in lines):
                raise AssertionError(f"{where}: a signal must not ask")
        if status != 0:
            raise AssertionError(f"exit status {status} after SIGTERM")
        if leftover:
            raise AssertionError("a process of the application was still running after it ended")
    print("launch test passed")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
