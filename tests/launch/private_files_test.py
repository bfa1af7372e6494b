#!/usr/bin/env python3
"""Starts the real application of the embedded-engine bundle on a support folder that an older
build left open to other users (0777), with something planted in it, and checks after the start,
once the engine it spawned has written its first line, that:
- a link planted at a name the application or its engine writes (the log, the engine's log and
  output, its lock) was not written through: the user's file it names is as it was;
- the store of preferences left readable by others is the user's alone, in the support folder
  and, without one given, under XDG_CONFIG_HOME.

  private_files_test.py EXE EMBEDDED_BUNDLE

Everything runs under umask 000 with temporary HOME, XDG folders and support folder; the
application is ended with SIGTERM, and nothing started from the sandbox may be left running."""

import os
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import app_sandbox  # noqa: E402

START_LIMIT_S = 60
EXIT_LIMIT_S = 40
USER_TEXT = b"the user's own words, not to be touched\n"
ENGINE_STARTED = b"[server] start "
# The support folder of a debug build when no folder is given.
TEST_BUILD_FOLDER = "KIVO Vavad (test build)"
DEFAULTS_TEXT = b"[General]\nrariz.kivo.vavad.writingLanguage=en\n"


def link_case(name):
    return {"name": "a link at " + name, "link": name, "override": True}


# Each case is one start of the application.
CASES = [
    link_case("native.log"),
    link_case("state/app.log"),
    link_case("state/server.out"),
    link_case("state/engine.lock"),
    {"name": "preferences left 0666 in the support folder", "defaults": "support", "override": True},
    {"name": "preferences left 0666 under XDG_CONFIG_HOME", "defaults": "config", "override": False},
]


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def write(path, data, file_mode):
    with open(path, "wb") as out:
        out.write(data)
    os.chmod(path, file_mode)


def wait_for(condition, limit_s):
    deadline = time.monotonic() + limit_s
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def engine_started(app_log):
    try:
        with open(app_log, "rb") as log:
            return ENGINE_STARTED in log.read()
    except OSError:
        return False


def run_once(root, built, exe_name, case):
    """Plants what the case names, starts the application until its engine has written its first
    line, ends it, and returns a list of what went wrong."""
    exe, env, folders, _, _ = app_sandbox.make(root, built, exe_name)
    if case["override"]:
        support = folders["support"]
        defaults = os.path.join(support, "defaults.ini")
    else:
        del env["KIVO_VAVAD_SUPPORT_DIR"]
        support = os.path.join(folders["data"], TEST_BUILD_FOLDER)
        defaults = os.path.join(folders["config"], "rariz.kivo.vavad", "defaults.ini")
    state = os.path.join(support, "state")
    for folder in (support, state):
        os.makedirs(folder, exist_ok=True)
        os.chmod(folder, 0o777)
    target = os.path.join(folders["home"], "notes.txt")
    write(target, USER_TEXT, 0o644)
    if "link" in case:
        os.symlink(target, os.path.join(support, case["link"]))
    if "defaults" in case:
        os.makedirs(os.path.dirname(defaults), exist_ok=True)
        os.chmod(os.path.dirname(defaults), 0o777)
        write(defaults, DEFAULTS_TEXT, 0o666)

    problems = []
    proc = subprocess.Popen([exe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=env, umask=0, start_new_session=True)
    try:
        if not wait_for(lambda: engine_started(os.path.join(state, "app.log")), START_LIMIT_S):
            problems.append("the engine did not start within %d s" % START_LIMIT_S)
        os.kill(proc.pid, signal.SIGTERM)
        try:
            proc.wait(timeout=EXIT_LIMIT_S)
        except subprocess.TimeoutExpired:
            problems.append("the application did not end after SIGTERM")
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
    # The engine ends once the application asked it to quit.
    if not wait_for(lambda: not app_sandbox.processes_under(root), 10):
        left = app_sandbox.processes_under(root)
        problems.append("still running after the application ended: %s" % left)
        for pid, _ in left:
            os.kill(pid, signal.SIGKILL)

    with open(target, "rb") as notes:
        if notes.read() != USER_TEXT or mode(target) != 0o644:
            problems.append("the user's file was written or its mode changed")
    if "link" in case and os.path.islink(os.path.join(support, case["link"])):
        problems.append("the link is still there")
    if "defaults" in case:
        if mode(defaults) != 0o600:
            problems.append("defaults.ini is %o, not 600" % mode(defaults))
        if mode(os.path.dirname(defaults)) != 0o700:
            problems.append("the folder of defaults.ini is %o, not 700" % mode(os.path.dirname(defaults)))
        with open(defaults, "rb") as ini:
            if b"writingLanguage=en" not in ini.read():
                problems.append("defaults.ini lost what it held")
    return problems


def main():
    exe, built = sys.argv[1], os.path.normpath(sys.argv[2])
    failures = []
    for case in CASES:
        with tempfile.TemporaryDirectory() as root:
            problems = run_once(root, built, os.path.basename(exe), case)
            failures += ["%s: %s" % (case["name"], problem) for problem in problems]
    if failures:
        raise AssertionError("\n".join(failures))
    print("private files test passed")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
