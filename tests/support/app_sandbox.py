"""The real application in a sandbox: a copy of the built bundle in a temporary folder, with
HOME, the XDG folders and the support folder of its own, offscreen, and without a session bus,
so a run never touches a real user's files or meets another copy of the application."""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys

STAMP = re.compile(r"^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] ")
# The first line of a report of the address, leak or undefined-behaviour sanitizer, which a
# sanitizer-built application writes to its standard error on a fault before it ends.
SANITIZER_REPORT = re.compile(r"==\d+==ERROR: \w+Sanitizer|.*: runtime error: |SUMMARY: \w+Sanitizer")
FOLDERS = ("home", "config", "data", "cache", "support", "runtime")


def log_lines(lines):
    """The log's messages among other output (the toolkit writes its own warnings to stderr)."""
    return [STAMP.sub("", line, count=1) for line in lines if STAMP.match(line)]


def expect_in_order(lines, patterns, where, prefix=""):
    """Each pattern (a regular expression after the literal prefix) matches a whole line, in the
    given order, other lines in between allowed."""
    at = 0
    for pattern in patterns:
        regex = re.compile(re.escape(prefix) + pattern)
        while at < len(lines) and not regex.fullmatch(lines[at]):
            at += 1
        if at == len(lines):
            raise AssertionError("%s: no line matching %r in order; lines:\n%s" % (where, pattern, "\n".join(lines)))
        at += 1


def sanitizer_report(lines):
    """The sanitizers' report among the lines of a standard error, from its first line on; empty
    when there is none."""
    for at, line in enumerate(lines):
        if SANITIZER_REPORT.match(line):
            return lines[at:]
    return []


def _link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def make(root, built_bundle, exe_name):
    """Copies the bundle (without its settings) to root/app and makes the folders. Returns the
    executable, the environment, the folders by name, the app folder and the bundle copy."""
    app_dir = os.path.join(root, "app")
    bundle = os.path.join(app_dir, os.path.basename(os.path.normpath(built_bundle)))
    shutil.copytree(built_bundle, bundle, copy_function=_link_or_copy, ignore=shutil.ignore_patterns("config.json"))
    exe = os.path.join(bundle, "bin", exe_name)
    folders = {name: os.path.join(root, name) for name in FOLDERS}
    for path in folders.values():
        os.makedirs(path, mode=0o700)
    env = dict(os.environ)
    # Nothing of the caller's desktop session (display, X authority, accessibility bus, session
    # manager) reaches the run.
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "AT_SPI_BUS_ADDRESS", "DBUS_STARTER_ADDRESS",
                 "DBUS_STARTER_BUS_TYPE", "SESSION_MANAGER", "LC_ALL", "LC_MESSAGES", "KIVO_VAVAD_ACCOUNT_CODE"):
        env.pop(name, None)
    env.update({
        "HOME": folders["home"], "XDG_CONFIG_HOME": folders["config"], "XDG_DATA_HOME": folders["data"],
        "XDG_CACHE_HOME": folders["cache"], "XDG_RUNTIME_DIR": folders["runtime"],
        "KIVO_VAVAD_SUPPORT_DIR": folders["support"], "QT_QPA_PLATFORM": "offscreen",
        "LANG": "en_US.UTF-8", "LANGUAGE": "en_US",
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(root, "no-bus"),
    })
    return exe, env, folders, app_dir, bundle


def run_to_end(args, env, limit_s, what, nothing_left=False):
    """Runs the application in a process group of its own until it ends; returns its exit status
    and the log messages of its standard error. A run that outlives the limit, and anything it
    left behind, is killed and fails as `what` + " went on running". With `nothing_left`, a
    process of its group still running once it ended fails the run too; a sanitizer's report on
    its standard error fails it with the report."""
    proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            env=env, start_new_session=True)
    try:
        _, err = proc.communicate(timeout=limit_s)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        raise AssertionError(what + " went on running")
    else:
        if nothing_left and _group_alive(proc.pid):
            raise AssertionError(what + " left a process running after it ended")
    finally:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    lines = err.decode("utf-8", "replace").splitlines()
    # A fault a sanitizer found fails the run whatever its status, which may even be the one the
    # run expects (the sanitizers end with status 1, as a run whose checks failed does).
    report = sanitizer_report(lines)
    if report:
        raise AssertionError("%s ended on a sanitizer's report (exit status %s):\n%s"
                             % (what, proc.returncode, "\n".join(report)))
    return proc.returncode, log_lines(lines)


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
    except ProcessLookupError:
        return False
    return True


def port_answers(port):
    """Whether something still accepts connections on the port of 127.0.0.1."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def processes_under(root):
    """(pid, command line) of every process started from the sandbox: the application, its
    engine and the MCP script all run from its copy of the bundle."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as cmdline:
                args = cmdline.read().decode("utf-8", "replace").split("\0")
        except OSError:
            continue
        if any(arg.startswith(root) for arg in args):
            found.append((int(pid), " ".join(args)))
    return found


def run_test(main):
    """Runs a test script's `main`: an AssertionError is its failure, said on standard error with
    status 1."""
    try:
        main()
    except AssertionError as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
