"""Runs a test program as a person's desktop terminal runs it: under a desktop session of its own
(a private runtime folder, mode 0700, with a live session bus in it, and the accessibility bus
address, display, X authority and session manager such a session hands on), which must reach
none of the test's processes. The program learns the session's runtime folder and display through
KIVO_TEST_CALLERS_RUNTIME_DIR and KIVO_TEST_CALLERS_DISPLAY; the run fails when the program does,
or when it left anything in that folder. The caller's own folder (its XDG_RUNTIME_DIR, if any) is
not touched.

    caller_session.py PROGRAM [ARGUMENTS...]
"""

import os
import shutil
import subprocess
import sys
import tempfile

LIMIT_S = 10
# A display no server answers on: a walk that took it would reach the person's screen.
DISPLAY = ":97"


def held(folder):
    """Every path in the folder, below it as well."""
    return {os.path.relpath(os.path.join(top, name), folder)
            for top, folders, files in os.walk(folder) for name in folders + files}


def main(argv):
    folder = tempfile.mkdtemp(prefix="callers-session-")
    os.chmod(folder, 0o700)
    # The session's bus keeps what it makes in the session's runtime folder, as a login's does.
    env = dict(os.environ, XDG_RUNTIME_DIR=folder)
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                            "--address=unix:path=" + os.path.join(folder, "bus")],
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    try:
        address = bus.stdout.readline().decode().strip()
        if not address:
            print("caller_session: the caller's session bus did not start", file=sys.stderr)
            return 1
        before = held(folder)
        env.update({
            "DBUS_SESSION_BUS_ADDRESS": address,
            "AT_SPI_BUS_ADDRESS": "unix:path=" + os.path.join(folder, "at-spi", "bus_97"),
            "DISPLAY": DISPLAY, "XAUTHORITY": os.path.join(folder, "Xauthority"),
            # A session manager's address, as a login session hands it on, naming the folder.
            "SESSION_MANAGER": "local/caller:@%s/ice,unix/caller:%s/ice" % (folder, folder),
            "KIVO_TEST_CALLERS_RUNTIME_DIR": folder, "KIVO_TEST_CALLERS_DISPLAY": DISPLAY,
        })
        status = subprocess.call(argv, env=env)
        left = sorted(held(folder) - before)
        if left:
            print("caller_session: the test left %s in the caller's runtime folder" % left, file=sys.stderr)
            return status or 1
        return status
    finally:
        bus.terminate()
        try:
            bus.wait(LIMIT_S)
        except subprocess.TimeoutExpired:
            bus.kill()
            bus.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
