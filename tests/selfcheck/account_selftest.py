#!/usr/bin/env python3
"""Runs the real application's account self-check ("--account-selftest") offscreen with temporary
folders and checks its report.

  account_selftest.py EXE BUNDLE SERVER offline|offline-draft BUILD_TYPE
  account_selftest.py EXE BUNDLE SERVER live-signed-out|live-signed-in BUILD_TYPE

The live modes start the reference engine in mock mode on a free port (signed out or signed in,
the sign-in code only in its environment), run the application with "--mock --port N" and the
code in the application's environment, and end the engine by its process id.

"offline-draft" is the offline run with the input form "draft" stored before it starts, which
the split step's warm-up checks must meet as well as none; the choice is still stored after it.
The split step must count the checks of all its tables.

Every group of the run and every table of its account-switch, split and files steps names itself
as it begins ("running " + name), and they must run once each in the order of GROUPS below; one
left out fails the test by its name, one out of order or run twice fails it with both orders. The two checks that would repeat another one (the Japanese consent page as the service's
address, whether another use is offered) must each be named by the line that says why it is not
made. The three steps must report all their checks passed ("N checks, 0 failed"), no "FAIL "
line may appear, and the run must end with "PASS" and status 0. The files step talks to its
in-process stub on port 18941: the log must show its engine client attached there without
starting an engine.

BUILD_TYPE is the build system's name for the build (Debug is the test build, any other a released
one): the run must say it held itself to the folder rule of that kind."""

import os
import re
import secrets
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import app_sandbox  # noqa: E402
import run_report  # noqa: E402

# The run is mostly waits whose lengths are fixed (about two minutes on a loaded machine). A broken
# rule lets many of them run to their end (a broken plan-cancel: about three minutes), so the limit
# leaves room for that and only ends a hang: a breakage is named by its checks, never timed out.
RUN_LIMIT_S = 300
ENGINE_START_LIMIT_S = 20
PREFIX = "accountselftest: "
RUNNING = PREFIX + "running "
FILES_ATTACH = "attached to port 18941 (spawned=false)"
BUILD_KIND = PREFIX + "folder: a %s build, its own folder "

# The groups of the run and the tables of its steps, in their order.
ACCOUNT_SWITCH = ["store", "monitor", "restore", "walk with sessions and pieces", "walk with uploads",
                  "another use", "closed route", "trigger", "English floors", "sign-in gate",
                  "account loading", "history", "kp values", "panes"]
SPLIT = ["note", "confirm", "hot-key busy", "stopped", "redo by parts", "hand-correction revert", "stop kinds",
         "partial history rows", "keep-awake", "sign-out", "warning lines", "warm-up", "parse"]
FILES = ["parse", "copy keys and words", "gate", "flow", "refusal", "stop", "start refused", "adopt",
         "rewrite start", "hold", "lost job", "sign-out", "round-2 parse", "round-2 rules", "folder",
         "round-2 flow", "round-3 rules", "round-3 flow", "round-4 rules", "round-4 flow", "round-5 rules",
         "round-5 flow"]
GROUPS = (["status table", "account table", "refusal table", "presenter walk", "flow walk", "app glue",
           "account switch"] + ["account switch: " + name for name in ACCOUNT_SWITCH]
          + ["split"] + ["split: " + name for name in SPLIT]
          + ["files"] + ["files: " + name for name in FILES]
          + ["plan", "guide", "guide screens", "copy", "live"])

# Checks that would repeat another one say so in a line of their own, in place of a check.
NOT_REPEATED = {
    "consent": "app glue: the Japanese consent page is checked as a row of the page table, not again as the "
               "service's account_url: the app opens its own address and takes none from the engine",
    "another use": "guide screens: one check per another-use row, none for whether it is offered: that is the "
                   "same call with per-use styles off, so it holds exactly when the offer does",
}

COMMON = [
    r"begin \(mock={mock}\)",
    "status table 14 rows, 0 wrong",
    "account table 8 rows, 0 wrong",
    "refusal table 15 rows, 0 wrong",
    "presenter walk, 0 wrong",
    "flow walk, 8 starts, 0 wrong",
    re.escape(NOT_REPEATED["consent"]),
    "app glue, 0 wrong",
    r"account switch: [1-9]\d* checks, 0 failed",
    r"split: [1-9]\d* checks, 0 failed",
    r"files: [1-9]\d* checks, 0 failed",
    "plan, 0 wrong",
    re.escape(NOT_REPEATED["another use"]),
    r"copy lang=\S+ origin=.* 29/29 keys have a value",
]
OFFLINE = ["live leg skipped (no --mock)"]
LIVE_SIGNED_OUT = [
    "live leg on port {port}",
    "live status state=error error=status_error_signin engine=cloud signedIn=false",
    "live sign-in done, 0 problems",
    "live sign-out done, 0 problems",
]
LIVE_SIGNED_IN = [
    "live leg on port {port}",
    r"live status state=\S+ error=- engine=cloud signedIn=true",
    "live sign-out done, 0 problems",
    "live sign-in done, 0 problems",
    "live sign-out done, 0 problems",
]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def check_groups(lines, where):
    """Every group and table ran once, in its order; one that did not is named."""
    ran = [line[len(RUNNING):] for line in lines if line.startswith(RUNNING)]
    missing = [name for name in GROUPS if name not in ran]
    if missing:
        raise AssertionError("%s: did not run: %s" % (where, "; ".join(missing)))
    if ran != GROUPS:
        raise AssertionError("%s: the groups and tables ran as\n%s\nnot once each in the order\n%s"
                             % (where, "\n".join(ran), "\n".join(GROUPS)))


KEPT_SID = "onb-kept-1"


WRITING_EN = "rariz.kivo.vavad.writingLanguage=en"


def seed_defaults(support, form, writing_en):
    """A remembered session of the user's, which the account-switch step must leave as it was, the
    user's input form when one is given, which the split step must leave as it was, and with
    `writing_en` English as the writing language, which every step must put back."""
    path = os.path.join(support, "defaults.ini")
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as ini:
        ini.write("[General]\nrariz.kivo.vavad.onb.sid=%s\n" % KEPT_SID)
        if form:
            ini.write("rariz.kivo.vavad.inputForm=%s\n" % form)
        if writing_en:
            ini.write(WRITING_EN + "\n")


def check_defaults_kept(support, form, writing_en):
    with open(os.path.join(support, "defaults.ini"), encoding="utf-8") as ini:
        lines = [line.strip() for line in ini]
    onb = sorted(line for line in lines if line.startswith("rariz.kivo.vavad.onb."))
    if onb != ["rariz.kivo.vavad.onb.sid=%s" % KEPT_SID]:
        raise AssertionError("the onboarding defaults are not as they were before the run: %r" % onb)
    kept = [line for line in lines if line.startswith("rariz.kivo.vavad.inputForm=")]
    if kept != (["rariz.kivo.vavad.inputForm=%s" % form] if form else []):
        raise AssertionError("the input form is not as it was before the run (%r): %r" % (form, kept))
    if writing_en and WRITING_EN not in lines:
        raise AssertionError("the writing language is not English again after the run")


def start_engine(server, root, code, signed_out):
    """The engine in mock mode, searching from a port found free; returns it and the port it
    listens on.

    Another test's engine or connection may take that port between the probe and the engine's
    bind; the engine then listens further on, so the port is read from the file it writes once it
    listens, never assumed."""
    port = free_port()
    state = os.path.join(root, "engine-state")
    os.makedirs(state, mode=0o700)
    port_file = os.path.join(root, "engine-port", "port")
    env = dict(os.environ)
    env.update({"KIVO_VAVAD_STATE_DIR": state, "KIVO_REFENGINE_VERIFY_CODE": code, "PYTHONDONTWRITEBYTECODE": "1"})
    env.pop("KIVO_VAVAD_AUTH_FILE", None)
    if signed_out:
        env["KIVO_REFENGINE_SCENARIO"] = "signed_out"
    else:
        env.pop("KIVO_REFENGINE_SCENARIO", None)
    log = open(os.path.join(root, "engine.log"), "wb")
    engine = subprocess.Popen([sys.executable, server, "--mock", "--port", str(port), "--port-file", port_file],
                              stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env,
                              start_new_session=True)
    log.close()
    deadline = time.monotonic() + ENGINE_START_LIMIT_S
    while time.monotonic() < deadline:
        if engine.poll() is not None:
            raise AssertionError("the engine ended at start with status %s" % engine.returncode)
        try:
            with open(port_file, encoding="ascii") as written:
                bound = int(written.read().strip())
            with socket.create_connection(("127.0.0.1", bound), timeout=0.5):
                return engine, bound
        except (OSError, ValueError):
            time.sleep(0.1)
    stop_engine(engine)
    raise AssertionError("the engine did not listen from port %d" % port)


def stop_engine(engine):
    if engine.poll() is None:
        engine.send_signal(signal.SIGTERM)
        try:
            engine.wait(timeout=10)
        except subprocess.TimeoutExpired:
            engine.kill()
            engine.wait()


def main():
    exe, built, server, mode = sys.argv[1], os.path.normpath(sys.argv[2]), sys.argv[3], sys.argv[4]
    kind = "test" if sys.argv[5] == "Debug" else "released"
    live = mode.startswith("live")
    with tempfile.TemporaryDirectory() as root:
        exe, env, folders, _, _ = app_sandbox.make(root, built, os.path.basename(exe))
        args = [exe, "--account-selftest"]
        form = "draft" if mode == "offline-draft" else None
        # The plain offline run starts with English as the writing language, the others with none.
        writing_en = mode == "offline"
        seed_defaults(folders["support"], form, writing_en)
        # A temporary folder of the run's own, to see what it leaves there.
        scratch = os.path.join(root, "tmp")
        os.makedirs(scratch, mode=0o700)
        env["TMPDIR"] = scratch
        engine = None
        port = None
        try:
            if live:
                # The code reaches the application through its environment, never its arguments.
                code = "%06d" % (secrets.randbelow(999999) + 1)
                env["KIVO_VAVAD_ACCOUNT_CODE"] = code
                engine, port = start_engine(server, root, code, signed_out=(mode == "live-signed-out"))
                args += ["--mock", "--port", str(port)]
            status, stderr_lines = app_sandbox.run_to_end(args, env, RUN_LIMIT_S, "the account self-check run")
        finally:
            if engine is not None:
                stop_engine(engine)
        with open(os.path.join(folders["support"], "native.log"), encoding="utf-8") as log:
            file_lines = app_sandbox.log_lines(line.rstrip("\n") for line in log)
        expected = [p.replace("{mock}", "true" if live else "false") for p in COMMON]
        if not live:
            expected += [re.escape(p) for p in OFFLINE]
        else:
            steps = LIVE_SIGNED_OUT if mode == "live-signed-out" else LIVE_SIGNED_IN
            expected += [p.replace("{port}", str(port)) for p in steps]
        for where, lines in (("stderr", stderr_lines), ("native.log", file_lines)):
            run_lines = [line for line in lines if line.startswith(PREFIX)]
            app_sandbox.expect_in_order(run_lines, expected, where, PREFIX)
            check_groups(run_lines, where)
            # No stand-in is left: every failure fails the test.
            run_report.check_report(run_lines, status, PREFIX, set(), where)
        if not any(line.startswith(BUILD_KIND % kind) for line in file_lines):
            raise AssertionError("native.log: a %s build (%s) did not hold itself to the folder rule of a %s build; "
                                 "its lines:\n%s" % (kind, sys.argv[5], kind, "\n".join(
                                     line for line in file_lines if line.startswith(PREFIX + "folder: "))))
        if not any(line.endswith(FILES_ATTACH) for line in file_lines):
            raise AssertionError("native.log: no line ending %r" % FILES_ATTACH)
        check_defaults_kept(folders["support"], form, writing_en)
        left = [name for name in os.listdir(scratch) if "state-own" in name]
        if left:
            raise AssertionError("the run left %s in its temporary folder" % left)
    print("account self-check run %s passed" % mode)


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
