#!/usr/bin/env python3
"""Runs the real application's screenshot self-check ("--shots") offscreen with temporary
folders and checks its report.

  shots_selftest.py EXE BUNDLE SERVER SHOTS full
  shots_selftest.py EXE BUNDLE SERVER SHOTS files
  shots_selftest.py EXE BUNDLE SERVER SHOTS unset

"full" starts the reference engine in mock mode, signed in and loaded ("cloud", "ready"), on a
free port, runs the application in Japanese inside dbus-run-session (the reopen check sends its
request over the session bus) with "--shots --mock --port N" and KIVO_SELFTEST_SHOTS=SHOTS, and
ends the engine by its process id. SHOTS is emptied first; the pictures stay there as the test's
output. The run's lines must come in order, every picture must be written, "guide-menu.txt" must
hold its five lines, no "shots: " line may end in " FAILED", and the only failures allowed are
those of the groups not built yet.

"files" is the same run with KIVO_SELFTEST_SHOTS_ONLY=files: the file pictures and checks only,
and the run must pass.

"unset" runs with KIVO_SELFTEST_SHOTS empty: one failure, "FAIL (1)", status 1, and no folder
made."""

import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import account_selftest  # noqa: E402
import app_sandbox  # noqa: E402
import live_selftest  # noqa: E402
import run_report  # noqa: E402

RUN_LIMIT_S = 300
PREFIX = "shots: "
LANG = "ja"

RESULT_PANE = ["06-result-warnings", "16-result-not-japanese", "18-result-redo", "38-result-buttons-narrow",
               "39-result-buttons-wide", "19-result-redo-used", "20-redoing", "22-result-no-redo",
               "23-result-redo-style-changed"]
HISTORY_KEYPOINTS = ["24-history-redo"]
KEYPOINT_INPUT = ["25-keypoints-input", "26-keypoints-result", "27-keypoints-not-japanese"]
UPLOAD = ["28-upload-use-stored", "29-upload-use-stored-chosen", "30-upload-nothing-stored", "50-upload-masked-row"]
GUIDE_START = ["60-guide-can-start", "63-guide-training-running", "66-guide-other", "66b-guide-policy-consent",
               "67-guide-service-says-nothing", "68-write-use-line"]
SOURCES = ["mac_mail", "outlook_mac", "gmail", "word", "txt", "md", "paste", "pdf"]
GUIDE_SCREENS = (["70-band-use-narrow", "71-route-work-mail", "72-route-sns-both-marked", "73-route-narrow",
                  "74-write-band-progress", "75-upload-source-none"]
                 + ["%d-upload-source-%s" % (76 + i, source) for i, source in enumerate(SOURCES)]
                 + ["84-upload-source-narrow", "88-done-training-running", "85-done-another-use",
                    "87-done-no-answer-since", "89-done-narrow", "91-done-failed-add-writing", "91a-done-failed-narrow",
                    "92-done-failed-start-over", "93-done-failed-retry", "94a-unreachable-reconnect",
                    "90-rewrite-no-style"])
FILES = ["f1-files-confirm", "f2-files-confirm-none", "f3-files-confirm-too-many",
         "the files' question opens on the window and goes with やめる: true",
         "the files' OK-only question goes with Esc: true",
         "f4-files-running", "the files' list keeps the Mac awake and holds the entries only while it runs: true",
         "f5-files-done", "f8-files-done-narrow", "f6-files-stopped", "f7-files-error",
         "the job's reason is on the last line only (f7): true", "f14-files-partial",
         "a partly saved file has its state, Finder and the last line counts it (f14): true",
         "f15-files-running-single", "f16-files-running-parts", "f17-files-quit", "f18-files-not-written",
         "a file not written says so, the reason on the last line only (f18): true", "f19-files-partial-own-reason",
         "a partly saved file's own failure is under it (f19): true", "f20-files-signout",
         "the sign-out question while a file job runs has its body (f20): true", "f9-files-drop-hint",
         # The class names are the toolkit's: the catcher for files, the box for text.
         "a drag of files goes to FileDropCatcher, a drag of text to ComposingTextEdit",
         "f10-files-button-narrow", "f11-files-counting-narrow"]
FILE_PICTURES = [line for line in FILES if re.fullmatch(r"f\d+-[a-z-]+", line)]
FILES_ONLY = "the file pictures only (KIVO_SELFTEST_SHOTS_ONLY=files)"
FORM_SWITCH_SHOTS = ["31-form-switch-points", "32-form-switch-draft", "33-form-no-switch"]
NOTICE = ["17-toast-not-japanese", "18-licenses"]
PICTURES = (RESULT_PANE + FILE_PICTURES + HISTORY_KEYPOINTS + KEYPOINT_INPUT + UPLOAD + GUIDE_START + GUIDE_SCREENS
            + FORM_SWITCH_SHOTS + NOTICE)

FORM_SWITCH = "restoring a key-point row left the switch on the draft: true; a draft row left it on key points: true"
REOPEN = (r'a reopen after the red button brings the one window back and opens no second one '
          r'\(windows titled ".+": before 1, after 1, shown 1\): true')
DRAFT_PICK = "the pick of the draft way reached the model and the settings"
PICK_FORGOTTEN = "the pick forgotten, back to draft (stored: -)"
MENU_SITUATIONS = [("a training on its way (the button is not on the finished screen)", "off"),
                   ("can start", "on"), ("not asked since", "hidden"),
                   ("job_busy (the card on the next screen says it)", "on"),
                   ("a person who has made no style yet", "hidden")]

# Groups not in this build yet: each records one failure, and a picture drawn by one of them is
# reported by its save.
NOT_BUILT = {group + ": not built yet" for group in (
    "taskShots", "keypointFieldShots", "vavadSwitchShots", "maskedSheetShot", "aiConnectShot",
    "cardShot")}
NOT_DRAWN = {name + ": nothing to draw" for name in (
    "51-masked-sheet", "52-masked-sheet-many", "53-masked-sheet-empty", "34-ai-connect",
    "34b-ai-connect-claude-opened", "34c-ai-connect-claude-missing", "34d-ai-connect-claude-failed",
    "34e-ai-connect-by-hand", "35-ai-connect-move", "36-ai-connect-unavailable", "14-training-too-little",
    "15-training-done-selection")}


def expected_full(shots):
    names = [_literal(name) for name in RESULT_PANE + FILES + HISTORY_KEYPOINTS]
    names += [_literal(FORM_SWITCH)] + [_literal(name) for name in KEYPOINT_INPUT + UPLOAD + GUIDE_START]
    names += [_literal(name) for name in GUIDE_SCREENS + FORM_SWITCH_SHOTS[:1]]
    names += [_literal(DRAFT_PICK), _literal(FORM_SWITCH_SHOTS[1]), _literal(PICK_FORGOTTEN)]
    names += [_literal(name) for name in FORM_SWITCH_SHOTS[2:] + NOTICE]
    return ([r"begin lang=%s -> %s" % (LANG, _literal(os.path.join(shots, LANG))), "sent reopen to self", REOPEN]
            + names)


def check_guide_menu(folder):
    """Five lines "text | situation | case", LF-joined with a final LF."""
    with open(os.path.join(folder, "guide-menu.txt"), "rb") as menu:
        data = menu.read()
    if not data.endswith(b"\n") or b"\r" in data:
        raise AssertionError("guide-menu.txt does not end in one LF per line: %r" % data)
    lines = data.decode("utf-8").split("\n")[:-1]
    got = [tuple(line.split(" | ")[1:]) for line in lines]
    if got != MENU_SITUATIONS or any(not line.split(" | ")[0] for line in lines):
        raise AssertionError("guide-menu.txt:\n%s" % "\n".join(lines))


def _literal(text):
    return re.escape(text)


def run_full(exe, built, server, shots, root, files_only=False):
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    exe, env, folders, _, _ = app_sandbox.make(root, built, os.path.basename(exe))
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.update({"KIVO_SELFTEST_SHOTS": shots, "LANGUAGE": LANG, "LANG": "ja_JP.UTF-8"})
    if files_only:
        env["KIVO_SELFTEST_SHOTS_ONLY"] = "files"
    port = account_selftest.free_port()
    engine = None
    try:
        engine = account_selftest.start_engine(server, root, port, "000000", signed_out=False)
        live_selftest.load_model(port)
        args = ["dbus-run-session", "--", exe, "--shots", "--mock", "--port", str(port)]
        status, stderr_lines = app_sandbox.run_to_end(args, env, RUN_LIMIT_S, "the screenshot run")
    finally:
        if engine is not None:
            account_selftest.stop_engine(engine)
    with open(os.path.join(folders["support"], "native.log"), encoding="utf-8") as log:
        file_lines = app_sandbox.log_lines(line.rstrip("\n") for line in log)
    # The run ends without waiting for the log file, so only standard error holds every line.
    run_lines = [line for line in stderr_lines if line.startswith(PREFIX)]
    begin = expected_full(shots)[:3]
    expected = begin + [_literal(FILES_ONLY)] + [_literal(line) for line in FILES] if files_only else expected_full(shots)
    app_sandbox.expect_in_order(run_lines, expected, "stderr", PREFIX)
    broken = [line for line in run_lines if line.endswith(" FAILED")]
    if broken:
        raise AssertionError("rules logged as broken:\n%s" % "\n".join(broken))
    run_report.check_report(run_lines, status, PREFIX, set() if files_only else NOT_BUILT | NOT_DRAWN, "stderr")
    if not any(line.startswith(PREFIX + "begin ") for line in file_lines):
        raise AssertionError("native.log: no begin line")
    wanted = FILE_PICTURES if files_only else PICTURES
    missing = [name for name in wanted if not os.path.isfile(os.path.join(shots, LANG, name + ".png"))]
    if missing:
        raise AssertionError("pictures not written: %s" % missing)
    written = sorted(name[:-4] for name in os.listdir(os.path.join(shots, LANG)) if name.endswith(".png"))
    if files_only and written != sorted(FILE_PICTURES):
        raise AssertionError("the files-only run wrote %s" % written)
    if not files_only:
        check_guide_menu(os.path.join(shots, LANG))
    print("screenshot run%s passed%s; pictures in %s" % (" (files only)" if files_only else "",
                                                       "" if files_only else " but for the groups not built yet",
                                                       os.path.join(shots, LANG)))


def run_unset(exe, built, root):
    exe, env, _, _, _ = app_sandbox.make(root, built, os.path.basename(exe))
    env["KIVO_SELFTEST_SHOTS"] = ""
    # A folder made relative to the working folder would show up here.
    cwd = os.path.join(root, "cwd")
    os.makedirs(cwd)
    # Nothing listens on this port: the run must end before it needs an engine.
    args = [exe, "--shots", "--mock", "--port", str(account_selftest.free_port())]
    old = os.getcwd()
    os.chdir(cwd)
    try:
        status, stderr_lines = app_sandbox.run_to_end(args, env, RUN_LIMIT_S, "the screenshot run")
    finally:
        os.chdir(old)
    run_lines = [line for line in stderr_lines if line.startswith(PREFIX)]
    if run_lines != [PREFIX + "FAIL KIVO_SELFTEST_SHOTS is not set", PREFIX + "FAIL (1)"]:
        raise AssertionError("the run's lines are not the one failure and its summary:\n%s" % "\n".join(run_lines))
    if status != 1:
        raise AssertionError("exit status %s, expected 1" % status)
    if os.listdir(cwd):
        raise AssertionError("the run made %s" % os.listdir(cwd))
    print("screenshot run without a picture folder ended as expected")


def main():
    exe, built, server, shots, mode = sys.argv[1], os.path.normpath(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
    with tempfile.TemporaryDirectory() as root:
        if mode in ("full", "files"):
            run_full(exe, built, server, shots, root, files_only=(mode == "files"))
        else:
            run_unset(exe, built, root)


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
