#!/usr/bin/env python3
"""Runs the real application's screenshot self-check ("--shots") offscreen with temporary
folders and checks its report.

  shots_selftest.py EXE BUNDLE SERVER SHOTS full
  shots_selftest.py EXE BUNDLE SERVER SHOTS unset

"full" starts the reference engine in mock mode, signed in and loaded ("cloud", "ready"), on a
free port, runs the application in Japanese inside dbus-run-session (the reopen check sends its
request over the session bus) with "--shots --mock --port N" and KIVO_SELFTEST_SHOTS=SHOTS, and
ends the engine by its process id. SHOTS is emptied first; the pictures stay there as the test's
output. The run's lines must come in order, every picture must be written, no "shots: " line
may contain " FAILED" (the key-point checks only log theirs), "vavad-switch.txt" must list the
switch's copy and styles, and the only failures allowed are those of the groups not built yet.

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
USES = ("work_mail", "work_doc", "blog", "sns", "essay", "paper", "article")
TASKS = ["%s-%s-%s" % (kind, lang, use) for lang in ("ja", "en") for use in USES for kind in ("44-warmup", "45-task")]
TASKS_NARROW = ["46-task-ja-longest-narrow", "44-warmup-ja-longest-narrow", "46-task-en-longest-narrow",
                "44-warmup-en-longest-narrow"]
KEYPOINT_FIELDS = ["40-kp-fields-empty", "44-kp-fields-narrow", "41-kp-fields-preview", "42-kp-fields-blog-menu-use",
                   "43-kp-free-converted", "45-kp-free-keeps-own-text"]
STYLE_SWITCH = ["54-style-switch-two", "55-style-switch-three", "56-style-switch-working", "57-style-switch-narrow"]
TRAINING_CARDS = ["14-training-too-little", "15-training-done-selection"]
PICTURES = (RESULT_PANE + HISTORY_KEYPOINTS + KEYPOINT_INPUT + TASKS + TASKS_NARROW + KEYPOINT_FIELDS + STYLE_SWITCH
            + TRAINING_CARDS)

# The task pictures' lines, in the run's order: each use of "ja", then of "en".
TASK_LINES = ([r"warmup ja work_mail prompt=\d+ min=150 pieces=8"]
              + [r"task en sns piece=\d+ prompt=\d+ chip=.+"]
              + [re.escape("pieces ja=[article: 4, blog: 4, essay: 4, paper: 4, sns: 8, work_doc: 5, work_mail: 8] "
                           "en=[article: 6, blog: 6, essay: 6, paper: 6, sns: 14, work_doc: 9, work_mail: 14]")])
KEYPOINT_LINES = [re.escape("the typed fields reached the input by themselves: true"),
                  r"the fields put together 7 lines, \d+ chars",
                  re.escape("another use picked, its empty fields reached the input by themselves: true"),
                  re.escape("the title is the first line with its head (blog): true"),
                  re.escape("back to the style's use, what was typed there is the input again: true"),
                  re.escape("a draft typed under the other form stays in the free box: true"),
                  re.escape("自由に書く right after typing moves the last words too (pending at the press: ")
                  + r"(true|false)\): true",
                  re.escape("a party and a name alone are too short (the button is off, the hint says so): true"),
                  re.escape("with one content line the button is on: true"),
                  re.escape("the person's own free text stays and the key points are offered behind the button: true"),
                  re.escape("the button replaces the free text with the key points: true")]
SWITCH_LINES = [re.escape("style switch two styles: shown=true enabled=true styles=2"),
                re.escape("style switch three styles: shown=true enabled=true styles=3"),
                re.escape("style switch while a rewrite runs: shown=true enabled=false styles=3")]

FORM_SWITCH = "restoring a key-point row left the switch on the draft: true; a draft row left it on key points: true"
REOPEN = (r'a reopen after the red button brings the one window back and opens no second one '
          r'\(windows titled ".+": before 1, after 1, shown 1\): true')

# Groups not in this build yet: each records one failure, and a picture drawn by one of them is
# reported by its save.
NOT_BUILT = {group + ": not built yet" for group in (
    "fileShots", "uploadShots", "guideStartShots", "guideScreenShots", "formSwitchShots", "noticeShots",
    "aiConnectShots")}


def expected_full(shots):
    return ([r"begin lang=%s -> %s" % (LANG, _literal(os.path.join(shots, LANG))), "sent reopen to self", REOPEN]
            + [_literal(name) for name in RESULT_PANE + HISTORY_KEYPOINTS] + [_literal(FORM_SWITCH)]
            + [_literal(name) for name in KEYPOINT_INPUT]
            + [TASK_LINES[0]] + [_literal(name) for name in TASKS[:2]] + TASK_LINES[1:2]
            + [_literal(name) for name in TASKS[-2:] + TASKS_NARROW[2:]] + TASK_LINES[2:]
            + [KEYPOINT_LINES[0], _literal("44-kp-fields-narrow"), KEYPOINT_LINES[1]]
            + KEYPOINT_LINES[2:-1] + [_literal("45-kp-free-keeps-own-text")] + KEYPOINT_LINES[-1:] + SWITCH_LINES
            + [_literal(name) for name in STYLE_SWITCH[2:] + TRAINING_CARDS])


def check_switch_file(shots):
    """Two copy lines, then one line per pinned style, the current one marked."""
    with open(os.path.join(shots, LANG, "vavad-switch.txt"), encoding="utf-8", newline="") as listing:
        text = listing.read()
    lines = text.split("\n")
    if not text.endswith("\n") or len(lines) != 6 or not all(lines[:5]):
        raise AssertionError("vavad-switch.txt is not two copy lines and three style lines: %r" % text)
    styles = lines[2:5]
    if [line[:2] for line in styles].count("* ") != 1 or not all(line[:2] in ("* ", "  ") for line in styles):
        raise AssertionError("vavad-switch.txt does not mark one current style: %r" % text)


def _literal(text):
    return re.escape(text)


def run_full(exe, built, server, shots, root):
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    exe, env, folders, _, _ = app_sandbox.make(root, built, os.path.basename(exe))
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.update({"KIVO_SELFTEST_SHOTS": shots, "LANGUAGE": LANG, "LANG": "ja_JP.UTF-8"})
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
    app_sandbox.expect_in_order(run_lines, expected_full(shots), "stderr", PREFIX)
    broken = [line for line in run_lines if " FAILED" in line]
    if broken:
        raise AssertionError("rules logged as broken:\n%s" % "\n".join(broken))
    run_report.check_report(run_lines, status, PREFIX, NOT_BUILT, "stderr")
    if not any(line.startswith(PREFIX + "begin ") for line in file_lines):
        raise AssertionError("native.log: no begin line")
    missing = [name for name in PICTURES if not os.path.isfile(os.path.join(shots, LANG, name + ".png"))]
    if missing:
        raise AssertionError("pictures not written: %s" % missing)
    check_switch_file(shots)
    print("screenshot run passed but for the groups not built yet; pictures in %s" % os.path.join(shots, LANG))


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
        if mode == "full":
            run_full(exe, built, server, shots, root)
        else:
            run_unset(exe, built, root)


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
