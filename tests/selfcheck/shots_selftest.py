#!/usr/bin/env python3
"""Runs the real application's screenshot self-check ("--shots") offscreen with temporary
folders and checks its report.

  shots_selftest.py EXE BUNDLE SERVER SHOTS full LANG PAIRS
  shots_selftest.py EXE BUNDLE SERVER SHOTS files
  shots_selftest.py EXE BUNDLE SERVER SHOTS unset

"full" starts the reference engine in mock mode, signed in and loaded ("cloud", "ready"), on a
free port, runs the application in the UI language LANG (Japanese; German for long words; Thai for
a complex script) inside dbus-run-session (the reopen check sends its request over the session
bus) with "--shots --mock --port N" and KIVO_SELFTEST_SHOTS=SHOTS, and ends the engine by its
process id. SHOTS is emptied first; the pictures stay there as the test's output. The run's lines
must come in order, every picture must be written and no other, "guide-menu.txt" must hold its
five lines and "vavad-switch.txt" the switch's copy and styles, the buttons of every picture must
keep 12 px beside their labels, no "shots: " line may contain " FAILED" or read false (the
key-point checks only log theirs), and the run must pass. The
pictures of each pair in DIFFERING show states that differ: PAIRS (a program that compares
pictures by their decoded pixels) must find them different.

"files" is the same run in Japanese with KIVO_SELFTEST_SHOTS_ONLY=files: the file pictures and
checks only, and the run must pass.

"unset" runs with KIVO_SELFTEST_SHOTS empty: one failure, "FAIL (1)", status 1, and no folder
made."""

import os
import re
import shutil
import subprocess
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
LOCALES = {"ja": "ja_JP.UTF-8", "de": "de_DE.UTF-8", "th": "th_TH.UTF-8"}

RESULT_PANE = ["06-result-warnings", "16-result-not-japanese", "18-result-redo", "38-result-buttons-narrow",
               "39-result-buttons-wide", "19-result-redo-used", "20-redoing", "22-result-no-redo",
               "23-result-redo-style-changed"]
HISTORY_KEYPOINTS = ["24-history-redo"]
KEYPOINT_INPUT = ["25-keypoints-input", "26-keypoints-result", "27-keypoints-not-japanese"]
UPLOAD = ["28-upload-use-stored", "29-upload-use-stored-chosen", "30-upload-nothing-stored", "50-upload-masked-row"]
GUIDE_START = ["60-guide-can-start", "63-guide-training-running", "66-guide-other", "66b-guide-policy-consent",
               "67-guide-service-says-nothing", "68-write-use-line"]
# The places the upload screen offers (the engine reads no PDF, so the screen offers none).
SOURCES = ["mac_mail", "outlook_mac", "gmail", "word", "txt", "md", "paste"]
GUIDE_SCREENS = (["70-band-use-narrow", "71-route-work-mail", "72-route-sns-both-marked", "73-route-narrow",
                  "74-write-band-progress", "75-upload-source-none"]
                 + ["%d-upload-source-%s" % (76 + i, source) for i, source in enumerate(SOURCES)]
                 + ["84-upload-source-narrow", "88-done-training-running", "85-done-another-use",
                    "87-done-no-answer-since", "89-done-narrow", "91-done-failed-add-writing", "91a-done-failed-narrow",
                    "92-done-failed-start-over", "93-done-failed-retry", "94a-unreachable-reconnect",
                    "90-rewrite-no-style"])
FILES = ["f1-files-confirm", "f2-files-confirm-none", "f3-files-confirm-too-many",
         "the files' question shows its figures whole inside the list (f1): true",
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
MASKED_SHEET = ["51-masked-sheet", "52-masked-sheet-many", "53-masked-sheet-empty"]
USES = ("work_mail", "work_doc", "blog", "sns", "essay", "paper", "article")
TASKS = ["%s-%s-%s" % (kind, lang, use) for lang in ("ja", "en") for use in USES for kind in ("44-warmup", "45-task")]
TASKS_NARROW = ["46-task-ja-longest-narrow", "44-warmup-ja-longest-narrow", "46-task-en-longest-narrow",
                "44-warmup-en-longest-narrow"]
KEYPOINT_FIELDS = ["40-kp-fields-empty", "44-kp-fields-narrow", "41-kp-fields-preview", "42-kp-fields-blog-menu-use",
                   "43-kp-free-converted", "45-kp-free-keeps-own-text"]
STYLE_SWITCH = ["54-style-switch-two", "55-style-switch-three", "56-style-switch-working", "57-style-switch-narrow"]
AI_CONNECT = ["34-ai-connect", "34b-ai-connect-claude-opened", "34c-ai-connect-claude-missing",
              "34d-ai-connect-claude-failed", "34e-ai-connect-by-hand", "35-ai-connect-move",
              "36-ai-connect-unavailable"]
TRAINING_CARDS = ["14-training-too-little", "15-training-done-selection"]
# Both file choosers at their opening size, each followed by its layout rule.
CHOOSERS = ["c1-upload-chooser", "the upload chooser shows its Size and Type columns whole (c1): true",
            "c2-files-chooser",
            "the files chooser shows its Size and Type columns and its folder box whole (c2): true"]
CHOOSER_PICTURES = [line for line in CHOOSERS if re.fullmatch(r"c\d+-[a-z-]+", line)]
PICTURES = (RESULT_PANE + FILE_PICTURES + HISTORY_KEYPOINTS + KEYPOINT_INPUT + UPLOAD + MASKED_SHEET + GUIDE_START
            + TASKS + TASKS_NARROW + GUIDE_SCREENS + FORM_SWITCH_SHOTS + KEYPOINT_FIELDS + STYLE_SWITCH + NOTICE
            + AI_CONNECT + TRAINING_CARDS + CHOOSER_PICTURES)

# The task pictures' lines: each use of "ja", then of "en", then the pieces of both.
TASK_LINES = [r"warmup ja work_mail prompt=\d+ min=150 pieces=8", r"task en sns piece=\d+ prompt=\d+ chip=.+",
              re.escape("pieces ja=[article: 4, blog: 4, essay: 4, paper: 4, sns: 8, work_doc: 5, work_mail: 8] "
                        "en=[article: 6, blog: 6, essay: 6, paper: 6, sns: 14, work_doc: 9, work_mail: 14]")]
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

LABEL_ROOM = r"the tabs and toggles keep 12 px beside their labels \(%s, least \d+ px beside \".+\"\): true"
BUTTON_ROOM = r"the buttons keep 12 px beside their labels in every picture \(least \d+ px beside \".+\"\): true"

# Pictures of states that differ, so their decoded pixels must too.
DIFFERING = [
    # The upload screen scrolled to the row each picture is for.
    ("28-upload-use-stored", "29-upload-use-stored-chosen"),
    ("28-upload-use-stored", "30-upload-nothing-stored"),
    ("30-upload-nothing-stored", "50-upload-masked-row"),
    # The masked-words sheet with four names, with forty more, with none.
    ("51-masked-sheet", "52-masked-sheet-many"),
    ("51-masked-sheet", "53-masked-sheet-empty"),
    # A guide that answered against one asked for that never answered; two reasons not to start.
    ("60-guide-can-start", "67-guide-service-says-nothing"),
    ("66-guide-other", "66b-guide-policy-consent"),
    # A guide that answered since the training against one that has not.
    ("85-done-another-use", "87-done-no-answer-since"),
    # No redo left against no redo count; one redo left with the style changed against two.
    ("19-result-redo-used", "22-result-no-redo"),
    ("18-result-redo", "23-result-redo-style-changed"),
] + [("75-upload-source-none", "%d-upload-source-%s" % (76 + i, source)) for i, source in enumerate(SOURCES)]

FORM_SWITCH = "restoring a key-point row left the switch on the draft: true; a draft row left it on key points: true"
REOPEN = (r'a reopen after the red button brings the one window back and opens no second one '
          r'\(windows titled ".+": before 1, after 1, shown 1\): true')
DRAFT_PICK = "the pick of the draft way reached the model and the settings"
PICK_FORGOTTEN = "the pick forgotten, back to draft (stored: -)"
MENU_SITUATIONS = [("a training on its way (the button is not on the finished screen)", "off"),
                   ("can start", "on"), ("not asked since", "hidden"),
                   ("job_busy (the card on the next screen says it)", "on"),
                   ("a person who has made no style yet", "hidden")]


def expected_full(shots, lang):
    narrow = RESULT_PANE.index("38-result-buttons-narrow") + 1
    names = [_literal(name) for name in RESULT_PANE[:narrow]] + [LABEL_ROOM % "38-result-buttons-narrow"]
    names += [_literal(name) for name in RESULT_PANE[narrow:] + FILES + HISTORY_KEYPOINTS]
    names += [_literal(FORM_SWITCH)] + [_literal(name) for name in KEYPOINT_INPUT + UPLOAD + MASKED_SHEET + GUIDE_START]
    names += TASK_LINES[:1] + [_literal(name) for name in TASKS[:2]] + TASK_LINES[1:2]
    names += [_literal(name) for name in TASKS[-2:] + TASKS_NARROW[2:]] + TASK_LINES[2:]
    names += [_literal(name) for name in GUIDE_SCREENS + FORM_SWITCH_SHOTS[:1]]
    names += [_literal(DRAFT_PICK), _literal(FORM_SWITCH_SHOTS[1]), _literal(PICK_FORGOTTEN)]
    names += [_literal(FORM_SWITCH_SHOTS[2]), KEYPOINT_LINES[0], _literal(KEYPOINT_FIELDS[1])]
    names += [LABEL_ROOM % KEYPOINT_FIELDS[1], KEYPOINT_LINES[1]]
    names += KEYPOINT_LINES[2:-1] + [_literal(KEYPOINT_FIELDS[-1])] + KEYPOINT_LINES[-1:] + SWITCH_LINES
    names += [_literal(name) for name in STYLE_SWITCH[2:] + NOTICE + AI_CONNECT + TRAINING_CARDS + CHOOSERS]
    names += [BUTTON_ROOM]
    return ([r"begin lang=%s -> %s" % (lang, _literal(os.path.join(shots, lang))), "sent reopen to self", REOPEN]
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


def check_switch_file(folder):
    """Two copy lines, then one line per pinned style with the current one marked, each ended by
    a line feed."""
    with open(os.path.join(folder, "vavad-switch.txt"), encoding="utf-8", newline="") as listing:
        text = listing.read()
    lines = text.split("\n")
    if not text.endswith("\n") or len(lines) != 6 or not all(lines[:5]):
        raise AssertionError("vavad-switch.txt is not two copy lines and three style lines: %r" % text)
    styles = lines[2:5]
    if [line[:2] for line in styles].count("* ") != 1 or not all(line[:2] in ("* ", "  ") for line in styles):
        raise AssertionError("vavad-switch.txt does not mark one current style: %r" % text)


def _literal(text):
    return re.escape(text)


def check_differing(pairs_program, folder):
    """Every pair of DIFFERING decodes to different pixels."""
    names = [name for pair in DIFFERING for name in pair]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    answer = subprocess.run([pairs_program, folder] + names, stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, env=env, timeout=120)
    lines = answer.stdout.splitlines()
    if answer.returncode != 0 or len(lines) != len(DIFFERING):
        raise AssertionError("the pictures could not be compared (status %s):\n%s%s"
                             % (answer.returncode, answer.stdout, answer.stderr))
    same = [line[len("same "):] for line in lines if line.startswith("same ")]
    if same:
        raise AssertionError("pictures of different states show the same pixels:\n%s" % "\n".join(same))


def read_false(line):
    """A rule's line whose verdict, at its end, reads false."""
    return re.search(r"[:=] ?false( FAILED.*)?$", line) is not None


def run_full(exe, built, server, shots, root, lang, pairs_program=None, files_only=False):
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    exe, env, folders, _, _ = app_sandbox.make(root, built, os.path.basename(exe))
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.update({"KIVO_SELFTEST_SHOTS": shots, "LANGUAGE": lang, "LANG": LOCALES[lang]})
    if files_only:
        env["KIVO_SELFTEST_SHOTS_ONLY"] = "files"
    engine = None
    try:
        engine, port = account_selftest.start_engine(server, root, "000000", signed_out=False)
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
    begin = expected_full(shots, lang)[:3]
    full = expected_full(shots, lang)
    expected = begin + [_literal(FILES_ONLY)] + [_literal(line) for line in FILES] + [BUTTON_ROOM] if files_only else full
    app_sandbox.expect_in_order(run_lines, expected, "stderr", PREFIX)
    broken = [line for line in run_lines if " FAILED" in line or read_false(line)]
    if broken:
        raise AssertionError("rules logged as broken:\n%s" % "\n".join(broken))
    run_report.check_report(run_lines, status, PREFIX, set(), "stderr")
    if not any(line.startswith(PREFIX + "begin ") for line in file_lines):
        raise AssertionError("native.log: no begin line")
    folder = os.path.join(shots, lang)
    wanted = FILE_PICTURES if files_only else PICTURES
    missing = [name for name in wanted if not os.path.isfile(os.path.join(folder, name + ".png"))]
    if missing:
        raise AssertionError("pictures not written: %s" % missing)
    written = sorted(name[:-4] for name in os.listdir(folder) if name.endswith(".png"))
    if written != sorted(wanted):
        raise AssertionError("the run wrote pictures it is not for: %s" % sorted(set(written) - set(wanted)))
    if not files_only:
        check_guide_menu(folder)
        check_switch_file(folder)
        check_differing(pairs_program, folder)
    print("screenshot run%s passed; pictures in %s" % (" (files only)" if files_only else "", folder))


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
            run_full(exe, built, server, shots, root, sys.argv[6], pairs_program=sys.argv[7])
        elif mode == "files":
            run_full(exe, built, server, shots, root, "ja", files_only=True)
        else:
            run_unset(exe, built, root)


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
