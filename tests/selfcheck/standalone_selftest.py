#!/usr/bin/env python3
"""Runs the real application of the embedded-engine bundle with "--standalone-selftest" and
checks its report.

  standalone_selftest.py EXE BUNDLE

The run spawns the bundle's own engine, kills it and waits for its replacement, drives the MCP
script, and stops the engine when it quits. Everything this script starts is ended by its
process id: a private X server (Xvfb, display chosen by the server) and the application inside
dbus-run-session, with temporary HOME, XDG folders and support folder. Afterwards no engine of
the run may answer on either of its ports, and no process started from the sandbox may be left."""

import os
import re
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import account_selftest  # noqa: E402
import app_sandbox  # noqa: E402
import live_selftest  # noqa: E402
import run_report  # noqa: E402

RUN_LIMIT_S = 360
# The run takes a file of the bundle changed within a second before its start for one it wrote;
# a bundle the build has only just laid out is let age past that first.
SETTLED_S = 2.0
PREFIX = "standalone-selftest: "

EXPECTED = [
    r"begin \(mock=true\)",
    r"layout=embedded python=.+/resources/python/bin/python3\.14 script=.+/resources/engine/server\.py state=.+",
    r"answered=true port=(\d+) spawned=true state=\S+ error=\S+ engine=cloud",
    r"status without the key -> 403",
    r"key file perms=600",
    r"port file says (\d+), backend\.port=\1",
    r"after SIGKILL of pid=\d+: restarted=true newPid=\d+ port=(\d+)",
    r"claude button -> opened opened=.+/claude/KIVO Vavad\.mcpb",
    r"claude extension read back: ok",
    r"mcp tools/call -> isError=false line=Sent to the KIVO Vavad input box\. .+",
    r"mcp text arrived=true after \d+\.\ds",
    r"app\.log start line: .*\[server\] start engine=cloud python=\S+ .*",
    r"files modified inside Resources since launch: 0",
    r"notices available=true chars=[1-9]\d*",
    r"status menu: .+",
    r"app menu items: .+",
    r"server stopped=true",
    r"PASS",
    r"exiting 0",
]


def ports_of(lines):
    found = set()
    for line in lines:
        for pattern in (r"answered=true port=(\d+) .*", r"after SIGKILL of pid=\d+: .* port=(\d+)"):
            match = re.fullmatch(re.escape(PREFIX) + pattern, line)
            if match:
                found.add(int(match.group(1)))
    return found


def let_settle(bundle):
    newest = max((os.lstat(os.path.join(folder, name)).st_mtime
                  for folder, _, names in os.walk(bundle) for name in names), default=0.0)
    time.sleep(max(0.0, newest + SETTLED_S - time.time()))


def main():
    exe, built = sys.argv[1], os.path.normpath(sys.argv[2])
    with tempfile.TemporaryDirectory() as root:
        exe, env, folders, _, bundle = app_sandbox.make(root, built, os.path.basename(exe))
        let_settle(bundle)
        xserver = None
        try:
            xserver, display = live_selftest.start_x()
            env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "GSETTINGS_BACKEND": "memory"})
            env.pop("DBUS_SESSION_BUS_ADDRESS", None)
            args = ["dbus-run-session", "--", exe, "--standalone-selftest"]
            status, stderr_lines = app_sandbox.run_to_end(args, env, RUN_LIMIT_S, "the standalone self-check run")
        finally:
            if xserver is not None:
                account_selftest.stop_engine(xserver)
        with open(os.path.join(folders["support"], "native.log"), encoding="utf-8") as log:
            file_lines = app_sandbox.log_lines(line.rstrip("\n") for line in log)
        for where, lines in (("stderr", stderr_lines), ("native.log", file_lines)):
            run_lines = [line for line in lines if line.startswith(PREFIX)]
            run_report.expect_in_order(run_lines, EXPECTED, PREFIX, where)
            run_report.check_report(run_lines, status, PREFIX, set(), where, last=PREFIX + "exiting 0")
        left = sorted(port for port in ports_of(file_lines) if app_sandbox.port_answers(port))
        if left:
            raise AssertionError("an engine still answers on port(s) %s after the run" % left)
        running = app_sandbox.processes_under(root)
        if running:
            raise AssertionError("still running after the run:\n%s" % "\n".join(
                "%d: %s" % process for process in running))
    print("standalone self-check run passed")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
