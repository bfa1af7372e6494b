#!/usr/bin/env python3
"""Runs the real application's onboarding self-check ("--v3-selftest --mock") offscreen with
temporary folders and a fresh engine state, and checks its report.

  v3_selftest.py EXE BUNDLE SHOTS

The application starts the bundle's reference engine itself and must stop it before it exits:
nothing of the run may be left running, and the engine's port must be closed. The pictures the
run takes go to SHOTS, emptied first and kept as the test's output.

Every rule must hold: the run ends with "PASS", then "backend stopped, exiting 0", and status 0."""

import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import app_sandbox  # noqa: E402
import run_report  # noqa: E402

RUN_LIMIT_S = 420
PREFIX = "v3selftest: "
PICTURES = ("v13-route", "v13-failed-start-over", "v13-failed-retry", "v13-after-retry", "v13-upload",
            "v13-relaunch-failed-add-writing", "v13-add-writing-waits", "v13-relaunch-failed-retry")

EXPECTED = [
    r"begin \(mock=true\)",
    r"app copy missing=0 onb copy missing=0 origin=.+",
    r"backend on port (\d+)",
    r"inbox draft took=true input=\d+ chars tab=rewrite window=true",
    r"inbox with a conversion open: composing=true input=0 chars answered=409 input_in_progress kept=true",
    r"inbox after typing: refused=409 then accepted=200 took=true",
    r"ai connect sheet presented=true",
    r"claude button with no Claude -> missing",
    r"claude button with a Claude -> opened written=true opened=KIVO Vavad\.mcpb",
    r"claude extension read back: ok",
    r"claude button with no interpreter -> failed",
    r"sid=onb-\S+ uses=[1-9]\d* tab=onboarding windows=\[.*\]",
    re.escape("titlebar toolbar=false accessories=not applicable (the window manager draws the title bar; "
              "an application cannot put views into it)"),
    r"shot v13-route",
    r"draft stored=true",
    r"resumed sid=onb-\S+ chars=\d+ notice=\".+\"",
    r"reached \d+/2000 in \d+ pieces, milestone seen=true",
    r"done lead=\".+\"",
    r"training running=true state=running line=\".+\"",
    r"training settled=true state=done elapsed=\d+s profiles=\d+",
    r"retry: failed screen with 「やり直す」 \(sid=onb-\S+\)",
    r"retry: restarted=true done=true sid=onb-\S+ phase=done refusal=-",
    r"short piece -> 400 input_too_short => \".*\"",
    r"upload units=[1-9]\d* counted=\d+ min=\d+/\d+ files=1",
    r"upload below minimum -> 400 upload_too_little => \".+\"",
    r"upload use_stored without stored texts -> 400 no_stored_texts => \".+\"",
    r"mask places=([4-9]|\d\d+) items=\d+ words=0",
    r"shot v13-upload",
    r"add writing: restarted=true done=true phase=done refusal=-",
    r"relaunch: failed upload reopened on the failed screen with 「やり直す」 \(sid=onb-\S+\)",
    r"relaunch: restarted=true done=true sid=onb-\S+ phase=done refusal=-",
]


def main():
    exe, built, shots = sys.argv[1], os.path.normpath(sys.argv[2]), sys.argv[3]
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    with tempfile.TemporaryDirectory() as root:
        exe, env, folders, _, _ = app_sandbox.make(root, built, os.path.basename(exe))
        env["KIVO_SELFTEST_SHOTS"] = shots
        status, stderr_lines = app_sandbox.run_to_end([exe, "--v3-selftest", "--mock"], env, RUN_LIMIT_S,
                                                       "the onboarding self-check run", nothing_left=True)
        with open(os.path.join(folders["support"], "native.log"), encoding="utf-8") as log:
            file_lines = app_sandbox.log_lines(line.rstrip("\n") for line in log)
        for where, lines in (("stderr", stderr_lines), ("native.log", file_lines)):
            run_lines = [line for line in lines if line.startswith(PREFIX)]
            run_report.expect_in_order(run_lines, EXPECTED, PREFIX, where)
            run_report.check_report(run_lines, status, PREFIX, set(), where, last=PREFIX + "backend stopped, exiting 0")
        port = next(int(m.group(1)) for m in (re.fullmatch(re.escape(PREFIX) + r"backend on port (\d+)", line)
                                               for line in file_lines) if m)
        if app_sandbox.port_answers(port):
            raise AssertionError("the engine still answers on port %d after the run" % port)
    missing = [name for name in PICTURES if not os.path.isfile(os.path.join(shots, name + ".png"))]
    if missing:
        raise AssertionError("pictures not taken: %s" % ", ".join(missing))
    print("onboarding self-check run passed; pictures in %s" % shots)


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
