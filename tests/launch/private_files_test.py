#!/usr/bin/env python3
"""Starts the real application of the embedded-engine bundle on a support folder that an older
build left open to other users (0777), with something planted in it, and checks, once the engine
it spawned has written its first line, the outcome the table gives each planted entry:
- a link planted at a name the application or its engine writes (the log, the engine's log and
  output, its lock, an account's history folder, the sessions' folder) was not written through:
  what it names is as it was;
- a pipe or a device at a name the application or its engine reads holds neither of them: the
  start completes within its limit;
- another user's port file gets neither the engine's key nor a text: the AI app's tool call goes
  to the engine the application started;
- test settings planted in the state folder do not steer a real engine;
- the store of preferences left readable by others is the user's alone, in the support folder
  and, without one given, under XDG_CONFIG_HOME;
- a limit on the size of the files the application may write, below the size of its log, does
  not end it.
- another user's log and preferences in the support folder, or a second name of the user's own
  elsewhere, are set aside as they were, and the planted key reaches no new file;
- the user's own link at the state folder, naming a private folder of theirs, is kept and used:
  the sign-in kept there is still there;
- the user's own settings with a second name of theirs (a link from a dotfiles folder to their
  file, a backup made with `cp -al`) are kept and used, and a save keeps the link and reaches the
  file; the user's held inbox text with a second name, or left 0644, reaches the input box; a
  link another user made at the settings, one to another user's file, and another user's held
  text are not used;
- a pipe or a folder of another user's at the toolkit's lock of the preferences holds no save:
  a preference the AI app's text makes the application save is saved within its limit;
- a pipe of another user's at the instance lock, locked by them, does not end the start;
- the user's own logs, left open to others and held open by another user's reader, are set
  aside: the reader gets none of the lines written after the start.

  private_files_test.py EXE EMBEDDED_BUNDLE any-user|root [NAME]
  ("root": the rows that plant another user's files; not run as root, it ends as skipped, 77.)

Everything runs under umask 000 with temporary HOME, XDG folders and support folder; the
application is ended with SIGTERM, and nothing started from the sandbox may be left running."""

import hashlib
import http.client
import json
import os
import resource
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import app_sandbox  # noqa: E402

START_LIMIT_S = 60
EXIT_LIMIT_S = 40
CALL_LIMIT_S = 30
USER_TEXT = b"the user's own words, not to be touched\n"
ENGINE_STARTED = b"[server] start "
# The support folder of a debug build when no folder is given.
TEST_BUILD_FOLDER = "KIVO Vavad (test build)"
DEFAULTS_TEXT = b"[General]\nrariz.kivo.vavad.writingLanguage=en\n"
EMAIL = "person@example.com"
ACCOUNT_ID = hashlib.sha256(EMAIL.encode("utf-8")).hexdigest()[:16]
KEY_HEADER = "X-KIVO-Vavad-Key"
DRAFT = " ".join(["Thanks for the notes, I'll send the figures on Friday."] * 8)
# Another user's, as an older build's open folder let them make it.
OTHER_USER = 65534
FUTURE_S = 3600
# Below the log planted for it: the first line appended goes past the limit.
SIZE_LIMIT = 100 * 1024
PLANTED_LOG_BYTES = 200 * 1024
# A real engine's plan of a long text: with the planted part time it would take hours.
PLANTED_PART_SEC = 1000


class Run:
    """One start: the sandbox's folders and what a case plants and checks there."""

    def __init__(self, root, folders, support, env, bundle):
        self.root = root
        self.folders = folders
        self.support = support
        self.state = os.path.join(support, "state")
        self.env = env
        self.bundle = bundle
        self.outside = os.path.join(folders["home"], "elsewhere")
        self.notes = os.path.join(folders["home"], "notes.txt")
        self.pid = None
        self.listener = None
        self.stranger = None
        self.holders = []
        self.readers = {}

    def at(self, name):
        return os.path.join(self.support, name)

    def port(self):
        with open(os.path.join(self.state, "run", "server-%d.port" % self.pid), "rb") as port_file:
            return int(port_file.read().strip())

    def call(self, method, path, body=None):
        """(status, answer) of the engine the application started, with its key."""
        with open(os.path.join(self.state, "server.key"), "rb") as key_file:
            key = key_file.read().decode("ascii").strip()
        data = None if body is None else json.dumps(body).encode("utf-8")
        headers = {KEY_HEADER: key}
        if data is not None:
            headers["Content-Type"] = "application/json"
        conn = http.client.HTTPConnection("127.0.0.1", self.port(), timeout=CALL_LIMIT_S)
        try:
            conn.request(method, path, body=data, headers=headers)
            answer = conn.getresponse()
            raw = answer.read()
        finally:
            conn.close()
        return answer.status, json.loads(raw.decode("utf-8")) if raw else None

    def signed_in(self):
        """Waits until the engine has loaded the planted account; a list of what went wrong."""
        def loaded():
            status, answer = self.call("GET", "/api/history")
            return status == 200 and not answer.get("account_loading")
        if not wait_for(loaded, CALL_LIMIT_S):
            return ["the engine did not load the account"]
        return []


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


def tree(folder):
    """{relative path: content} of every file under the folder."""
    found = {}
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            with open(path, "rb") as source:
                found[os.path.relpath(path, folder)] = source.read()
    return found


def plain_file(path):
    try:
        return stat.S_ISREG(os.lstat(path).st_mode)
    except FileNotFoundError:
        return False


# -- what a case plants and what it checks afterwards (a list of what went wrong)


def plant_link(name):
    def plant(run):
        os.symlink(run.notes, run.at(name))
    return plant


def plant_pipe(name):
    def plant(run):
        os.mkfifo(run.at(name), 0o666)
    return plant


def no_pipe_left(name):
    def check(run):
        path = run.at(name)
        if os.path.lexists(path) and not plain_file(path):
            return ["%s is still no regular file" % name]
        return []
    return check


def swept_at_start(name):
    """The engine removed the entry at start and its log says so."""
    def check(run):
        problems = no_pipe_left(name)(run) + link_gone(name)(run)
        with open(os.path.join(run.state, "app.log"), "rb") as log:
            said = [line for line in log.read().decode("utf-8", "replace").splitlines()
                    if "[state] removed or set aside" in line]
        if not any(os.path.relpath(run.at(name), run.state) in line for line in said):
            problems.append("the engine's log does not name what it removed: %s" % said)
        return problems
    return check


def signed_in_account(run):
    os.makedirs(os.path.join(run.state, "accounts"), exist_ok=True)
    os.chmod(os.path.join(run.state, "accounts"), 0o777)
    write(os.path.join(run.state, "account.json"), json.dumps({"email": EMAIL}).encode("utf-8"), 0o600)


def plant_folder_link(name, content):
    """A link at a folder the engine keeps files in, naming a folder of the user's elsewhere."""
    def plant(run):
        signed_in_account(run)
        os.makedirs(run.outside)
        for file_name, data in content.items():
            write(os.path.join(run.outside, file_name), data, 0o644)
        os.makedirs(os.path.dirname(run.at(name)), exist_ok=True)
        os.chmod(os.path.dirname(run.at(name)), 0o777)
        os.symlink(run.outside, run.at(name))
    return plant


def link_left_alone(run, name, content):
    """What went wrong with a link planted at `name`: the folder it named changed, or the link
    is still there."""
    problems = []
    if tree(run.outside) != content:
        problems.append("the folder the link named was changed: %s" % sorted(tree(run.outside)))
    if os.path.islink(run.at(name)):
        problems.append("the link is still there")
    return problems


def nothing_written_through(name, content, use):
    def check(run):
        problems = run.signed_in()
        if not problems:
            problems += use(run)
        return problems + link_left_alone(run, name, content)
    return check


def rewrite_once(run):
    status, answer = run.call("POST", "/api/rewrite", {"text": DRAFT, "lang": "en"})
    if status != 200:
        return ["the rewrite was refused: %s %s" % (status, answer)]

    def done():
        return run.call("GET", "/api/result?id=" + answer["id"])[1].get("state") == "done"
    if not wait_for(done, CALL_LIMIT_S):
        return ["the rewrite did not finish"]
    status, page = run.call("GET", "/api/history")
    if status != 200 or [item["input"] for item in page["items"]] != [DRAFT]:
        return ["the history does not hold the rewrite: %s %s" % (status, page)]
    return []


def start_session(run):
    status, answer = run.call("POST", "/api/onb/start", {"lang": "en"})
    return [] if status == 200 else ["the session was refused: %s %s" % (status, answer)]


HISTORY_CONTENT = {"index.json": b'{"next": 4, "rows": []}', "3.json": b'{"key": "k", "input": "mine"}'}


def plant_foreign_port(run):
    """A listener of another user's, named in a port file of theirs dated in the future so that
    it comes first."""
    run.listener = Listener()
    run_dir = os.path.join(run.state, "run")
    os.makedirs(run_dir)
    os.chmod(run_dir, 0o777)
    path = os.path.join(run_dir, "server-1.port")
    write(path, b"%d\n" % run.listener.port, 0o644)
    os.chown(path, OTHER_USER, OTHER_USER)
    later = time.time() + FUTURE_S
    os.utime(path, (later, later))


def nothing_sent_elsewhere(run):
    problems = []
    answer = send_from_ai_app(run, "A note for the input box.")
    if not answer.startswith("Sent to the KIVO Vavad input box."):
        problems.append("the tool call was answered %r" % answer)
    if run.listener.heard:
        problems.append("the other user's listener was sent: %r" % run.listener.heard[:200])
    if os.path.lexists(os.path.join(run.state, "run", "server-1.port")):
        problems.append("the other user's port file is still in the narrowed folder")
    return problems


def plant_stale_own_port(run):
    """What an application and its engine that died together leave: a port file of the user's
    own, named after a pid that a live program has now, naming a port on which another user
    listens. The AI app's tool call is made before the application starts."""
    run.stranger = subprocess.Popen(["sleep", str(START_LIMIT_S + EXIT_LIMIT_S + CALL_LIMIT_S)])
    run.listener = Listener(user=OTHER_USER)
    run_dir = os.path.join(run.state, "run")
    os.makedirs(run_dir, exist_ok=True)
    run.stale_port = os.path.join(run_dir, "server-%d.port" % run.stranger.pid)
    write(run.stale_port, b"%d\n" % run.listener.port, 0o600)
    run.early_answer = send_from_ai_app(run, "A note for the input box.")


def stale_port_unused_and_removed(run):
    problems = []
    if "is not running" not in run.early_answer:
        problems.append("the tool call was answered %r" % run.early_answer)
    if run.listener.heard:
        problems.append("the other user's listener was sent: %r" % run.listener.heard[:200])
    if os.path.lexists(run.stale_port):
        problems.append("the stale port file is still there once the application started")
    return problems


def folder_linked_while_running(name):
    """Once the engine runs, a link put at a folder above an account's files names a folder of
    the user's elsewhere; a rewrite's history row goes to a folder of the engine's own."""
    def check(run):
        problems = run.signed_in()
        if problems:
            return problems
        os.makedirs(run.outside)
        write(os.path.join(run.outside, "notes.json"), b"mine", 0o644)
        content = tree(run.outside)
        shutil.rmtree(run.at(name))
        os.symlink(run.outside, run.at(name))
        problems += rewrite_once(run)
        return problems + link_left_alone(run, name, content)
    return check


def pipe_at_port_file(run):
    """Once the engine runs, its port file becomes a pipe; the end is checked as every run's
    is: the application and its engine end within their limits."""
    path = os.path.join(run.state, "run", "server-%d.port" % run.pid)
    os.unlink(path)
    os.mkfifo(path, 0o600)
    return []


def send_from_ai_app(run, text):
    """The answer text of one tool call of the bundle's MCP script, as the AI app makes it."""
    script = os.path.join(run.bundle, "resources", "engine", "kivostyle_mcp.py")
    env = dict(run.env, KIVO_VAVAD_STATE_DIR=run.state)
    lines = [{"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"protocolVersion": "2025-06-18"}},
             {"jsonrpc": "2.0", "method": "notifications/initialized"},
             {"jsonrpc": "2.0", "id": 2, "method": "tools/call",
              "params": {"name": "send_to_kivo_vavad", "arguments": {"text": text}}}]
    done = subprocess.run([sys.executable, script], input="".join(json.dumps(line) + "\n" for line in lines).encode(),
                          capture_output=True, env=env, timeout=CALL_LIMIT_S)
    for line in done.stdout.decode("utf-8").splitlines():
        reply = json.loads(line)
        if reply.get("id") == 2:
            return reply["result"]["content"][0]["text"] if "result" in reply else str(reply)
    return "no answer: " + done.stderr.decode("utf-8", "replace")


class Listener:
    """Accepts connections on a free port of 127.0.0.1 and keeps what each sends first; as the
    user `user` when given (the socket is made by a process of theirs and handed over)."""

    def __init__(self, user=None):
        self.heard = b""
        self.sock = socket.socket() if user is None else socket_of(user)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen()
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            with conn:
                conn.settimeout(2)
                try:
                    self.heard += conn.recv(65536)
                except OSError:
                    pass

    def close(self):
        self.sock.close()


def socket_of(user):
    """A TCP socket that a process of `user` made, passed back over a socket pair: the kernel
    names its maker as its owner."""
    here, there = socket.socketpair(socket.AF_UNIX)
    with here, there:
        maker = subprocess.Popen(
            [sys.executable, "-c", "import socket, sys; s = socket.socket(); "
             "socket.send_fds(socket.socket(fileno=int(sys.argv[1])), [b'x'], [s.fileno()])",
             str(there.fileno())], pass_fds=[there.fileno()], user=user, group=user, extra_groups=[])
        _, fds, _, _ = socket.recv_fds(here, 1, 1)
        maker.wait()
    return socket.socket(fileno=fds[0])


def plant_settings(run):
    write(os.path.join(run.state, "refengine-test.json"),
          json.dumps({"part_sec": PLANTED_PART_SEC}).encode("utf-8"), 0o666)


def settings_not_honoured(run):
    status, plan = run.call("GET", "/api/rewrite/plan?units=3000&lang=en&form=draft")
    if status != 200 or plan["eta_sec"] >= PLANTED_PART_SEC:
        return ["the planted settings steer the engine: %s %s" % (status, plan)]
    return []


def plant_big_log(run):
    write(run.at("native.log"), b"an older run's line\n" * (PLANTED_LOG_BYTES // 20), 0o600)


def plant_defaults(where):
    def plant(run):
        path = defaults_path(run, where)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        os.chmod(os.path.dirname(path), 0o777)
        write(path, DEFAULTS_TEXT, 0o666)
    return plant


def defaults_kept_private(where):
    def check(run):
        path = defaults_path(run, where)
        problems = []
        if mode(path) != 0o600:
            problems.append("defaults.ini is %o, not 600" % mode(path))
        if mode(os.path.dirname(path)) != 0o700:
            problems.append("the folder of defaults.ini is %o, not 700" % mode(os.path.dirname(path)))
        with open(path, "rb") as ini:
            if b"writingLanguage=en" not in ini.read():
                problems.append("defaults.ini lost what it held")
        return problems
    return check


def defaults_path(run, where):
    if where == "support":
        return run.at("defaults.ini")
    return os.path.join(run.folders["config"], "rariz.kivo.vavad", "defaults.ini")


# What another user, or a second name of theirs, puts in the open support folder: a log they can
# read, and preferences that would steer the application.
PLANTED_LOG = b"another user's line\n"
PLANTED_DEFAULTS = b"[General]\nrariz.kivo.vavad.planted=theirs\n"
FOREIGN_SUFFIX = ".foreign"


def plant_foreign_files(run):
    for name, data in (("native.log", PLANTED_LOG), ("defaults.ini", PLANTED_DEFAULTS)):
        write(run.at(name), data, 0o666)
        os.chown(run.at(name), OTHER_USER, OTHER_USER)


def plant_hard_links(run):
    """Second names, in a folder of another's, for the user's own log and preferences."""
    os.makedirs(run.outside)
    os.chmod(run.outside, 0o777)
    for name, data in (("native.log", PLANTED_LOG), ("defaults.ini", PLANTED_DEFAULTS)):
        write(run.at(name), data, 0o666)
        os.link(run.at(name), os.path.join(run.outside, name))


def set_aside_unread(owner):
    def check(run):
        problems = []
        for name, data in (("native.log", PLANTED_LOG), ("defaults.ini", PLANTED_DEFAULTS)):
            aside = run.at(name + FOREIGN_SUFFIX)
            if not plain_file(aside) or os.lstat(aside).st_uid != owner(run):
                problems.append("%s was not set aside" % name)
            elif open(aside, "rb").read() != data:
                problems.append("%s was written after it was set aside" % name)
            now = os.lstat(run.at(name)) if os.path.lexists(run.at(name)) else None
            if now and (now.st_uid != os.geteuid() or now.st_nlink != 1):
                problems.append("%s is still not the user's own file with one name" % name)
            if now and b"planted" in open(run.at(name), "rb").read():
                problems.append("the planted key was read into the new %s" % name)
        with open(run.at("native.log"), "rb") as log:
            said = log.read().decode("utf-8", "replace")
        for name in ("native.log", "defaults.ini"):
            if "own files: %s was " % run.at(name) not in said:
                problems.append("the log does not name %s as set aside" % name)
        if os.path.isdir(run.outside) and tree(run.outside) != {"native.log": PLANTED_LOG,
                                                                 "defaults.ini": PLANTED_DEFAULTS}:
            problems.append("a second name elsewhere was written through: %s" % tree(run.outside))
        return problems
    return check


def plant_state_link(run):
    """The user keeps the engine's state in a private folder of theirs, signed in."""
    os.rmdir(run.state)
    os.makedirs(run.outside, mode=0o755)
    os.chmod(run.outside, 0o755)
    write(os.path.join(run.outside, "account.json"), json.dumps({"email": EMAIL}).encode("utf-8"), 0o600)
    os.symlink(run.outside, run.state)


def state_link_kept(run):
    problems = []
    if not os.path.islink(run.state) or os.path.realpath(run.state) != os.path.realpath(run.outside):
        return ["the link at state was not kept"]
    if mode(run.outside) != 0o700:
        problems.append("the linked state folder is %o, not 700" % mode(run.outside))
    if not engine_started(os.path.join(run.outside, "app.log")):
        problems.append("the engine did not keep its log in the linked folder")
    problems += run.signed_in()
    if not problems:
        status, answer = run.call("GET", "/api/account")
        if status != 200 or answer.get("email") != EMAIL:
            problems.append("the sign-in is not there: %s %s" % (status, answer))
    return problems


# What another user leaves at the names the application and the toolkit open in the support
# folder, made as the other user when the test may (else as the user: the rule is the same).
WRITE_LIMIT_S = 30
STRANGER_LINE = b"an older run's line, before the start\n"


def as_other_user(path):
    if os.geteuid() == 0:
        os.chown(path, OTHER_USER, OTHER_USER, follow_symlinks=False)


def plant_other_pipe(name):
    def plant(run):
        os.mkfifo(run.at(name), 0o666)
        as_other_user(run.at(name))
    return plant


def plant_other_folder(name):
    def plant(run):
        os.mkdir(run.at(name), 0o777)
        os.chmod(run.at(name), 0o777)
        as_other_user(run.at(name))
    return plant


def preferences_written(name):
    """A text the AI app sends makes the application save a preference (the input form it came
    in); the save ends within its limit, and nothing but a file of the user's is at `name`."""
    def check(run):
        answer = send_from_ai_app(run, "A note for the input box.")
        problems = [] if answer.startswith("Sent to the KIVO Vavad input box.") else [
            "the tool call was answered %r" % answer]

        def saved():
            with open(run.at("defaults.ini"), "rb") as ini:
                return b"inputForm=draft" in ini.read()
        if not wait_for(saved, WRITE_LIMIT_S):
            problems.append("the preference was not saved within %d s" % WRITE_LIMIT_S)
        return problems + no_pipe_left(name)(run)
    return check


def other_user_ids():
    """The arguments that start a process as the other user, none when the test may not."""
    return {"user": OTHER_USER, "group": OTHER_USER, "extra_groups": []} if os.geteuid() == 0 else {}


def in_support(run, script, name, fds=(), **popen):
    """Runs a Python `script` as the other user (as the test's own when it may not) on the entry
    `name` in the support folder: the script gets the folder open as its first argument, then
    the name, then `fds`. The folders above the support folder are the test's, closed to others,
    while the folder is open to everyone, as an older build left it."""
    folder = os.open(run.support, os.O_RDONLY | os.O_DIRECTORY)
    try:
        return subprocess.Popen([sys.executable, "-c", script, str(folder), name] + [str(fd) for fd in fds],
                                pass_fds=[folder] + list(fds), **other_user_ids(), **popen)
    finally:
        os.close(folder)


class Holder:
    """A process of the other user that holds an exclusive flock on the entry at `name` in the
    support folder until it is closed."""

    def __init__(self, run, name):
        script = ("import fcntl, os, sys; fd = os.open(sys.argv[2], os.O_RDWR | os.O_NONBLOCK, dir_fd=int(sys.argv[1])); "
                  "fcntl.flock(fd, fcntl.LOCK_EX); print('held', flush=True); sys.stdin.read()")
        self.proc = in_support(run, script, name, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if self.proc.stdout.readline() != b"held\n":
            raise OSError("the lock of %s was not taken" % name)

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def plant_locked_pipe(run):
    """A pipe of another user's at instance.lock, with their flock held on it."""
    plant_other_pipe("instance.lock")(run)
    run.holders.append(Holder(run, "instance.lock"))


def opened_by_other_user(run, name):
    """A read descriptor of `name` in the support folder that a process of the other user
    opened, passed back over a socket pair."""
    here, there = socket.socketpair(socket.AF_UNIX)
    with here, there:
        script = ("import os, socket, sys; fd = os.open(sys.argv[2], os.O_RDONLY, dir_fd=int(sys.argv[1])); "
                  "socket.send_fds(socket.socket(fileno=int(sys.argv[3])), [b'x'], [fd])")
        maker = in_support(run, script, name, fds=[there.fileno()])
        _, fds, _, _ = socket.recv_fds(here, 1, 1)
        maker.wait()
    return fds[0]


HELD_LOGS = ("native.log", "state/server.out")


def plant_held_logs(run):
    """The user's own logs left 0666 by an older build, which another user opened for reading
    and read to the end before the start."""
    run.readers = {}
    for name in HELD_LOGS:
        write(run.at(name), STRANGER_LINE, 0o666)
        fd = opened_by_other_user(run, name)
        os.read(fd, 1 << 20)
        run.readers[name] = fd


def held_logs_read_nothing_new(run):
    problems = []
    for name, fd in run.readers.items():
        later = os.read(fd, 1 << 20)
        os.close(fd)
        if later:
            problems.append("the descriptor held on %s read later lines: %r" % (name, later[:200]))
        aside = run.at(name + FOREIGN_SUFFIX)
        if not plain_file(aside) or open(aside, "rb").read() != STRANGER_LINE:
            problems.append("%s was not set aside as it was" % name)
        if os.path.lexists(run.at(name)) and mode(run.at(name)) != 0o600:
            problems.append("the new %s is %o, not 600" % (name, mode(run.at(name))))
    run.readers = {}
    return problems


# The logs the application and its engine write in place, each left 0640 by an older build: the
# group could open them then and read every later line.
GROUP_READABLE_LOGS = ("native.log", "state/app.log", "state/server.out")


def plant_group_readable_logs(run):
    for name in GROUP_READABLE_LOGS:
        write(run.at(name), STRANGER_LINE, 0o640)


def logs_begun_anew(run):
    problems = []
    for name in GROUP_READABLE_LOGS:
        aside = run.at(name + FOREIGN_SUFFIX)
        if not plain_file(aside) or open(aside, "rb").read() != STRANGER_LINE:
            problems.append("%s was not set aside as it was" % name)
        if not plain_file(run.at(name)) or STRANGER_LINE in open(run.at(name), "rb").read():
            problems.append("%s was not begun anew" % name)
        elif mode(run.at(name)) != 0o600:
            problems.append("the new %s is %o, not 600" % (name, mode(run.at(name))))
    return problems


# The user's own settings and held text with a second name of theirs: a link from a dotfiles
# folder, or a backup made with `cp -al`. The input form the settings hold shows when a text from
# the AI app switches it, and the save that follows reaches the user's file.
OWN_SETTINGS = b"[General]\nrariz.kivo.vavad.writingLanguage=en\nrariz.kivo.vavad.inputForm=keypoints\n"
FORM_SWITCHED = "input form: keypoints -> draft"
HELD_TEXT = "A note the AI app sent before the last quit."


def app_log(run):
    with open(run.at("native.log"), "rb") as log:
        return log.read().decode("utf-8", "replace")


def dotfile(run):
    return os.path.join(run.folders["home"], "dotfiles", "defaults.ini")


def backup_of(run, name):
    return os.path.join(run.folders["home"], "backup", name)


def plant_settings_link(owner, where="support"):
    """A link at defaults.ini to a file elsewhere; `owner` is (link's, file's): "user" or "other"."""
    def plant(run):
        os.makedirs(os.path.dirname(dotfile(run)), mode=0o700)
        write(dotfile(run), OWN_SETTINGS, 0o644)
        link = defaults_path(run, where)
        os.makedirs(os.path.dirname(link), exist_ok=True)
        os.symlink(dotfile(run), link)
        for path, whose in zip((link, dotfile(run)), owner):
            if whose == "other":
                os.chown(path, OTHER_USER, OTHER_USER, follow_symlinks=False)
    return plant


def plant_second_name(name, data, file_mode):
    """The file at `name` with a second name in a backup folder of the user's."""
    def plant(run):
        write(run.at(name), data, file_mode)
        os.makedirs(os.path.dirname(backup_of(run, name)), mode=0o700, exist_ok=True)
        os.link(run.at(name), backup_of(run, name))
    return plant


def switch_form(run):
    """What went wrong with a text sent from the AI app, which switches the input form to draft."""
    answer = send_from_ai_app(run, "A note for the input box.")
    if not answer.startswith("Sent to the KIVO Vavad input box."):
        return ["the tool call was answered %r" % answer]
    if not wait_for(lambda: "input form: " in app_log(run), WRITE_LIMIT_S):
        return ["the input form was not switched within %d s" % WRITE_LIMIT_S]
    return []


def saved_in(path):
    def saved():
        with open(path, "rb") as ini:
            return b"inputForm=draft" in ini.read()
    return wait_for(saved, WRITE_LIMIT_S)


def own_settings_used(linked, where="support"):
    def check(run):
        problems = switch_form(run)
        if FORM_SWITCHED not in app_log(run):
            problems.append("the user's settings were not in effect: %s" % [
                line for line in app_log(run).splitlines() if "input form: " in line or "own files: " in line])
        at = defaults_path(run, where)
        target = dotfile(run) if linked else at
        if not saved_in(target):
            problems.append("the save did not reach %s" % target)
        if linked and (not os.path.islink(at) or os.path.realpath(at) != os.path.realpath(target)):
            problems.append("the link at defaults.ini was not kept")
        if mode(target) != 0o600:
            problems.append("the user's settings are %o, not 600" % mode(target))
        if not linked and open(backup_of(run, "defaults.ini"), "rb").read() != OWN_SETTINGS:
            problems.append("the backup was written")
        if os.path.lexists(at + FOREIGN_SUFFIX):
            problems.append("defaults.ini was set aside")
        return problems
    return check


def settings_link_not_used(set_aside):
    """A link another user made, or one leading to another user's file: the application runs on
    a file of its own, and the file the link named stays as it was."""
    def check(run):
        problems = switch_form(run)
        if FORM_SWITCHED in app_log(run):
            problems.append("the settings the link leads to were used")
        if not saved_in(run.at("defaults.ini")) or not plain_file(run.at("defaults.ini")):
            problems.append("the application did not save to a file of its own at defaults.ini")
        with open(dotfile(run), "rb") as kept:
            if kept.read() != OWN_SETTINGS or mode(dotfile(run)) != 0o644:
                problems.append("the file the link led to was written or its mode changed")
        if os.path.islink(run.at("defaults.ini" + FOREIGN_SUFFIX)) != set_aside:
            problems.append("the link was %sset aside" % ("not " if set_aside else ""))
        return problems
    return check


def second_name_not_used(name, data):
    """A second name that a user in the file's group could have made while they could write it:
    the file is set aside as it was, and what it holds is not used."""
    def check(run):
        problems = []
        if name == "defaults.ini":
            problems += switch_form(run)
            if FORM_SWITCHED in app_log(run):
                problems.append("the settings with the second name were used")
        elif "inbox: a text held at the last quit" in app_log(run):
            problems.append("the held text with the second name was taken")
        aside = run.at(name + FOREIGN_SUFFIX)
        if not plain_file(aside) or open(aside, "rb").read() != data:
            problems.append("%s was not set aside as it was" % name)
        if open(backup_of(run, name), "rb").read() != data:
            problems.append("the second name was written through")
        return problems
    return check


def held_text(file_mode):
    return json.dumps({"text": HELD_TEXT, "form": "draft"}).encode("utf-8"), file_mode


def plant_held_text(file_mode, owner="user"):
    def plant(run):
        write(run.at("inbox-held.json"), *held_text(file_mode))
        if owner == "other":
            os.chown(run.at("inbox-held.json"), OTHER_USER, OTHER_USER)
    return plant


def held_text_restored(run):
    applied = "inbox: from an AI app form=draft chars=%d" % len(HELD_TEXT)
    if not wait_for(lambda: applied in app_log(run), WRITE_LIMIT_S):
        return ["the held text was not put into the input box: %s" % [
            line for line in app_log(run).splitlines() if "inbox" in line]]
    problems = []
    if os.path.lexists(run.at("inbox-held.json" + FOREIGN_SUFFIX)):
        problems.append("inbox-held.json was set aside")
    return problems


def held_text_set_aside(run):
    aside = run.at("inbox-held.json" + FOREIGN_SUFFIX)
    problems = []
    if not plain_file(aside) or os.lstat(aside).st_uid != OTHER_USER:
        problems.append("inbox-held.json was not set aside")
    if "inbox: a text held at the last quit" in app_log(run):
        problems.append("another user's held text was taken")
    return problems


def link_gone(name):
    def check(run):
        return ["the link is still there"] if os.path.islink(run.at(name)) else []
    return check


def none(_run):
    return []


def plant_nothing(_run):
    pass


def case(name, plant, check=none, override=True, root_only=False, size_limit=None, guarded_links=False):
    """`guarded_links`: a row whose outcome depends on the system letting a user give a second
    name only to a file they may read and write (fs.protected_hardlinks); it cannot run where the
    system does not."""
    return {"name": name, "plant": plant, "check": check, "override": override, "root_only": root_only,
            "size_limit": size_limit, "guarded_links": guarded_links}


HARDLINK_GUARD = "/proc/sys/fs/protected_hardlinks"


def links_guarded():
    try:
        with open(HARDLINK_GUARD, "rb") as setting:
            return setting.read().strip() == b"1"
    except OSError:
        return False


# Each case is one start of the application.
CASES = [
    case("a link at native.log", plant_link("native.log"), link_gone("native.log")),
    case("a link at state/app.log", plant_link("state/app.log"), link_gone("state/app.log")),
    case("a link at state/server.out", plant_link("state/server.out"), link_gone("state/server.out")),
    case("a link at state/engine.lock", plant_link("state/engine.lock"), link_gone("state/engine.lock")),
    case("another user's port file in state/run", plant_foreign_port, nothing_sent_elsewhere, root_only=True),
    case("a link at an account's history folder",
         plant_folder_link("state/accounts/%s/history" % ACCOUNT_ID, HISTORY_CONTENT),
         nothing_written_through("state/accounts/%s/history" % ACCOUNT_ID, HISTORY_CONTENT, rewrite_once)),
    case("a link at state/onb", plant_folder_link("state/onb", {}),
         nothing_written_through("state/onb", {}, start_session)),
    case("a pipe at defaults.ini", plant_pipe("defaults.ini"), no_pipe_left("defaults.ini")),
    case("a pipe at state/refengine-test.json", plant_pipe("state/refengine-test.json"),
         swept_at_start("state/refengine-test.json")),
    case("a pipe at state/account.json", plant_pipe("state/account.json"), swept_at_start("state/account.json")),
    case("a pipe at state/server.out", plant_pipe("state/server.out"), no_pipe_left("state/server.out")),
    case("state/refengine-test.json linked to /dev/zero",
         lambda run: os.symlink("/dev/zero", run.at("state/refengine-test.json")),
         swept_at_start("state/refengine-test.json")),
    case("test settings in the state folder of a real engine", plant_settings, settings_not_honoured),
    case("a stale port file of the user's own naming another user's listener", plant_stale_own_port,
         stale_port_unused_and_removed, root_only=True),
    case("a link put at state/accounts while the engine runs", signed_in_account,
         folder_linked_while_running("state/accounts")),
    case("a link put at an account's folder while the engine runs", signed_in_account,
         folder_linked_while_running("state/accounts/%s" % ACCOUNT_ID)),
    case("a pipe put at the engine's port file while it runs", plant_nothing, pipe_at_port_file),
    case("a file-size limit below the size of native.log", plant_big_log, size_limit=SIZE_LIMIT),
    case("preferences left 0666 in the support folder", plant_defaults("support"), defaults_kept_private("support")),
    case("preferences left 0666 under XDG_CONFIG_HOME", plant_defaults("config"), defaults_kept_private("config"),
         override=False),
    case("another user's native.log and defaults.ini in the support folder", plant_foreign_files,
         set_aside_unread(lambda _run: OTHER_USER), root_only=True),
    case("hard links at native.log and defaults.ini", plant_hard_links, set_aside_unread(lambda _run: os.geteuid())),
    case("the user's own link at state to a private folder", plant_state_link, state_link_kept),
    case("the user's own link at defaults.ini to a file of theirs", plant_settings_link(("user", "user")),
         own_settings_used(linked=True)),
    case("the user's own link at defaults.ini under XDG_CONFIG_HOME", plant_settings_link(("user", "user"), "config"),
         own_settings_used(linked=True, where="config"), override=False),
    case("a second name of the user's own for defaults.ini", plant_second_name("defaults.ini", OWN_SETTINGS, 0o600),
         own_settings_used(linked=False), guarded_links=True),
    case("a second name of the user's own for inbox-held.json",
         plant_second_name("inbox-held.json", *held_text(0o600)), held_text_restored, guarded_links=True),
    case("a second name of defaults.ini left 0660, which the group could write",
         plant_second_name("defaults.ini", OWN_SETTINGS, 0o660), second_name_not_used("defaults.ini", OWN_SETTINGS),
         guarded_links=True),
    case("a second name of inbox-held.json left 0660, which the group could write",
         plant_second_name("inbox-held.json", *held_text(0o660)),
         second_name_not_used("inbox-held.json", held_text(0o660)[0]), guarded_links=True),
    case("the user's inbox-held.json left 0644", plant_held_text(0o644), held_text_restored),
    case("another user's link at defaults.ini to the user's file", plant_settings_link(("other", "user")),
         settings_link_not_used(set_aside=False), root_only=True),
    case("the user's link at defaults.ini to another user's file", plant_settings_link(("user", "other")),
         settings_link_not_used(set_aside=True), root_only=True),
    case("another user's inbox-held.json", plant_held_text(0o600, owner="other"), held_text_set_aside, root_only=True),
    case("another user's pipe at defaults.ini.lock", plant_other_pipe("defaults.ini.lock"),
         preferences_written("defaults.ini.lock")),
    case("another user's folder at defaults.ini.lock", plant_other_folder("defaults.ini.lock"),
         preferences_written("defaults.ini.lock")),
    case("another user's locked pipe at instance.lock", plant_locked_pipe, no_pipe_left("instance.lock")),
    case("the user's own logs left 0666 and held open by another user", plant_held_logs, held_logs_read_nothing_new),
    case("the user's own logs left 0640, which the group could read", plant_group_readable_logs, logs_begun_anew),
]


def run_once(root, built, exe_name, spec):
    """Plants what the case names, starts the application until its engine has written its first
    line, checks the case's outcome, ends the application, and returns a list of what went
    wrong."""
    exe, env, folders, _, bundle = app_sandbox.make(root, built, exe_name)
    if spec["override"]:
        support = folders["support"]
    else:
        del env["KIVO_VAVAD_SUPPORT_DIR"]
        support = os.path.join(folders["data"], TEST_BUILD_FOLDER)
    run = Run(root, folders, support, env, bundle)
    for folder in (support, run.state):
        os.makedirs(folder, exist_ok=True)
        os.chmod(folder, 0o777)
    write(run.notes, USER_TEXT, 0o644)
    spec["plant"](run)

    limit = spec["size_limit"]

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    problems = []
    proc = subprocess.Popen([exe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=env, umask=0, start_new_session=True, preexec_fn=limited if limit else None)
    run.pid = proc.pid
    try:
        if not wait_for(lambda: engine_started(os.path.join(run.state, "app.log")) or proc.poll() is not None,
                        START_LIMIT_S):
            problems.append("the engine did not start within %d s" % START_LIMIT_S)
        elif proc.poll() is not None:
            problems.append("the application ended by itself (status %d)" % proc.returncode)
        else:
            try:
                problems += spec["check"](run)
            except (OSError, ValueError, KeyError) as error:
                problems.append("the check could not be made: %r" % error)
        if proc.poll() is None:
            os.kill(proc.pid, signal.SIGTERM)
        try:
            proc.wait(timeout=EXIT_LIMIT_S)
        except subprocess.TimeoutExpired:
            problems.append("the application did not end after SIGTERM")
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        if run.listener:
            run.listener.close()
        if run.stranger:
            run.stranger.kill()
            run.stranger.wait()
        for holder in run.holders:
            holder.close()
        for fd in run.readers.values():
            os.close(fd)
    # The engine ends once the application asked it to quit.
    if not wait_for(lambda: not app_sandbox.processes_under(root), 10):
        left = app_sandbox.processes_under(root)
        problems.append("still running after the application ended: %s" % left)
        for pid, _ in left:
            os.kill(pid, signal.SIGKILL)

    with open(run.notes, "rb") as notes:
        if notes.read() != USER_TEXT or mode(run.notes) != 0o644:
            problems.append("the user's file was written or its mode changed")
    return problems


def main():
    exe, built = sys.argv[1], os.path.normpath(sys.argv[2])
    root_rows, only = sys.argv[3] == "root", sys.argv[4] if len(sys.argv) > 4 else None
    if root_rows and os.geteuid() != 0:
        print("a file of another user can only be made as root")
        sys.exit(77)
    failures = []
    for spec in CASES:
        if (only and only not in spec["name"]) or spec["root_only"] != root_rows:
            continue
        if spec["guarded_links"] and not links_guarded():
            print("%s: skipped: %s is not 1 here, so the application trusts no second name of a file, and "
                  "which ones it would trust cannot be seen" % (spec["name"], HARDLINK_GUARD), flush=True)
            continue
        with tempfile.TemporaryDirectory() as root:
            started = time.monotonic()
            problems = run_once(root, built, os.path.basename(exe), spec)
            print("%s: %s (%.1f s)" % (spec["name"], "; ".join(problems) or "ok", time.monotonic() - started),
                  flush=True)
            failures += ["%s: %s" % (spec["name"], problem) for problem in problems]
    if failures:
        raise AssertionError("\n".join(failures))
    print("private files test passed")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
