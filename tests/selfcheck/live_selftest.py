#!/usr/bin/env python3
"""Runs the real application's hot-key or rewrite-job self-check ("--hotkey-selftest",
"--v2-selftest") or composition self-check ("--compose-selftest") against the reference engine in mock mode, and checks its report.

  live_selftest.py EXE BUNDLE SERVER hotkey|hotkey-desktop-clipboard|v2|v2-no-accessibility|compose

Everything the run needs is started here and ended by its process id: a private X server
(Xvfb, display chosen by the server), the reference engine on a free port, and the application
inside dbus-run-session, with the accessibility bus switched on ("org.a11y.Status" "IsEnabled")
except in the v2-no-accessibility mode, which has no session bus at all and starts with the
login item on. The engine is asked to load its model first, so that it reads "ready" as the runs
expect. The application gets temporary HOME, XDG folders and support folder, and a private
clipboard (KIVO_SELFTEST_PASTEBOARD) except in the hotkey-desktop-clipboard mode, which uses the
private X server's."""

import os
import re
import select
import subprocess
import sys
import tempfile
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import account_selftest  # noqa: E402
import app_sandbox  # noqa: E402

RUN_LIMIT_S = 300
X_START_LIMIT_S = 15

# Switches on the accessibility bus of the session, then becomes the application.
WITH_ACCESSIBILITY = (
    "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
    "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true "
    ">/dev/null || { echo 'the accessibility bus could not be switched on' >&2; exit 3; }\n"
    'exec "$@"\n')

EXPECTED = {
    "hotkey": ("selftest: ", [
        r"begin \(mock=true\)",
        "hotkeys registered=true capture=true paste=true",
        r"backend state=ready ready=true",
        "clipboard held 0 usable chars; seeded 211 instead",
        r"rewrite finished=true output=\d+ chars",
        r"at the end of the rewrite the clipboard holds \d+ chars, hud=hud_done_manual",
        r"clipboard now holds \d+ chars",
        "second rewrite finished=true; the clipboard holds 211 chars, hud=hud_done_not_copied",
        "PASS",
        "backend stopped, exiting 0",
    ]),
    "v2": ("v2selftest: ", [
        r"begin \(mock=true\)",
        "diff table over 8 pairs, 0 problems",
        r"ax trusted=true .*",
        'the PRIMARY selection now holds "primary decoy"',
        'AXSelectedText read back "bravo"',
        'AXSelectedText write returned true, the view now reads "ax route check: alpha ZULU charlie delta"',
        "ax routes checked, 0 problems",
        r"backend ready on port \d+",
        r"profiles=\[.*\] current=\S+ submenuShown=true",
        r"switched to \S+ = true",
        r"partial samples=\[.*\]… monotonic=true chunks=[2-9]\d* statusLine=.*",
        r"canceled=true kept=[1-9]\d* chars working=false",
        r"done pairs=[1-9]\d* output=\d+ chars canShowDiff=true",
        r"diff blocks=[1-9]\d* added=[1-9]\d* removed=\d+ equal=\d+",
        r"edit saved=true error=- note=true canShowDiff=false",
        "history head follows the correction = true",
        "service path started=true",
        "login item before=false",
        "register -> true, isEnabled=true",
        "unregister -> true, isEnabled=false",
        "PASS",
        "backend stopped, exiting 0",
    ]),
}
# The composition run types and composes in the window's six boxes; the engine is left running.
COMPOSE_BOXES = [
    ("points (empty)", 2), ("points (after typed text)", 5), ("party (empty)", 2), ("party (after typed text)", 4),
    ("free box (key points)", 2), ("free box (key points, after typed text)", 5), ("draft box", 2),
    ("draft box (after typed text)", 6), ("hand correction", 5), ("onboarding writing box", 5),
]
COMPOSE_LINES = [r"%s: ok focus=true marked=true/true view=%d/%d chars model=%d chars" % (re.escape(name), n, n + 1, n + 1)
                 for name, n in COMPOSE_BOXES]
# The outside checks run on "points" once the key-point fields are done.
EXPECTED["compose"] = ("compose: ", [r"begin lang=\S+"] + COMPOSE_LINES[:4] + [
    "points from outside: ok came=true waited=true committed-wins=true dropped-takes=true",
] + COMPOSE_LINES[4:] + ["PASS"])
# The desktop's clipboard (of the private X server) in place of the private one: the run puts
# back what it found there, here nothing.
EXPECTED["hotkey-desktop-clipboard"] = ("selftest: ", EXPECTED["hotkey"][1][:-2] + [
    "clipboard put back as it was before the run",
] + EXPECTED["hotkey"][1][-2:])
# No session bus, and a user who starts the application at login: the run skips the
# accessibility checks and leaves the login item on, as it found it.
LOGIN_ITEM_ON = [
    "login item before=true",
    "register -> true, isEnabled=true",
    "unregister -> true, isEnabled=false",
    "login item put back as it was before the run -> true",
]
EXPECTED["v2-no-accessibility"] = ("v2selftest: ", [
    EXPECTED["v2"][1][0], EXPECTED["v2"][1][1],
    "not trusted for Accessibility; skipping the AXSelectedText checks",
] + EXPECTED["v2"][1][7:-5] + LOGIN_ITEM_ON + EXPECTED["v2"][1][-2:])
AUTOSTART_ENTRY = "rariz.kivo.vavad.desktop"
# The read of the selection must go through the accessibility service: PRIMARY holds other text
# by then, and only the service's own line says where the text came from.
AX_PATH = {"v2": [
    'v2selftest: the PRIMARY selection now holds "primary decoy"',
    re.escape("ax: AXSelectedText gave 5 chars (read through the accessibility bus)"),
    'v2selftest: AXSelectedText read back "bravo"',
]}


def start_x():
    """A private X server on the display it picks itself; returns the process and the display."""
    server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    ready, _, _ = select.select([server.stdout], [], [], X_START_LIMIT_S)
    number = server.stdout.readline().decode().strip() if ready else ""
    if not number.isdigit():
        account_selftest.stop_engine(server)
        raise AssertionError("Xvfb named no display")
    return server, ":" + number


def load_model(port):
    """The runs wait for an engine that reads "ready"; the mock engine loads only when asked."""
    request = urllib.request.Request("http://127.0.0.1:%d/api/load" % port, data=b"{}", method="POST",
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as answer:
        if answer.status != 200:
            raise AssertionError("the engine did not take the load: %s" % answer.status)


def main():
    exe, built, server_script, mode = sys.argv[1], os.path.normpath(sys.argv[2]), sys.argv[3], sys.argv[4]
    prefix, patterns = EXPECTED[mode]
    switch = {"hotkey": "--hotkey-selftest", "compose": "--compose-selftest"}.get(mode.split("-")[0], "--v2-selftest")
    with tempfile.TemporaryDirectory() as root:
        exe, env, folders, _, _ = app_sandbox.make(root, built, os.path.basename(exe))
        xserver = engine = None
        try:
            xserver, display = start_x()
            engine, port = account_selftest.start_engine(server_script, root, "000000", signed_out=False)
            load_model(port)
            args = [exe, switch, "--mock", "--port", str(port)]
            env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "GSETTINGS_BACKEND": "memory"})
            if mode != "hotkey-desktop-clipboard":
                env["KIVO_SELFTEST_PASTEBOARD"] = "ci"
            if mode != "v2-no-accessibility":
                env.pop("DBUS_SESSION_BUS_ADDRESS", None)
                args = ["dbus-run-session", "--", "sh", "-c", WITH_ACCESSIBILITY, "sh"] + args
            autostart = os.path.join(folders["config"], "autostart")
            if mode == "v2-no-accessibility":
                os.makedirs(autostart)
                with open(os.path.join(autostart, AUTOSTART_ENTRY), "w", encoding="utf-8") as entry:
                    entry.write("[Desktop Entry]\nType=Application\nName=KIVO Vavad\nExec=kivo-vavad\n")
            status, stderr_lines = app_sandbox.run_to_end(args, env, RUN_LIMIT_S, "the %s self-check run" % mode)
        finally:
            if engine is not None:
                account_selftest.stop_engine(engine)
            if xserver is not None:
                account_selftest.stop_engine(xserver)
        with open(os.path.join(folders["support"], "native.log"), encoding="utf-8") as log:
            file_lines = app_sandbox.log_lines(line.rstrip("\n") for line in log)
        for where, lines in (("stderr", stderr_lines), ("native.log", file_lines)):
            run_lines = [line for line in lines if line.startswith(prefix)]
            app_sandbox.expect_in_order(run_lines, patterns, where, prefix)
            app_sandbox.expect_in_order(lines, AX_PATH.get(mode, []), where)
            failed = [line for line in run_lines if line.startswith(prefix + "FAIL")]
            if failed:
                raise AssertionError("%s: the run failed:\n%s" % (where, "\n".join(failed)))
        if status != 0:
            raise AssertionError("exit status %s, expected 0" % status)
        left = sorted(os.listdir(autostart)) if os.path.isdir(autostart) else []
        wanted = [AUTOSTART_ENTRY] if mode == "v2-no-accessibility" else []
        if left != wanted:
            raise AssertionError("the login items after the run are %r, expected %r" % (left, wanted))
    print("%s self-check run passed" % mode)


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
