"""The engine program as the application starts it: port file, key, host and origin checks,
and the three ways it ends."""

import contextlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

from tests.engine_harness import (ENGINE_DIR, Child, call, free_port, wait_until,
                                   write_private)

import server  # noqa: E402 - the harness puts the engine on the path

KEY = "k" * 20 + "-_" + "Z9" * 10
# Engines signalled in each way: a lost signal showed in about one engine of five.
SIGNALLED_ENGINES = 12
STATUS_READERS = 4
READS_BEFORE_SIGNAL = 5
# The longest an engine may take to end or to answer here; it never takes nearly so long.
END_LIMIT_S = 10


class KeyedEngineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.child = Child(key=KEY).started()

    @classmethod
    def tearDownClass(cls):
        cls.child.close()

    def test_port_file_names_the_port_it_serves_from_the_one_asked_for(self):
        # The free port was let go before the engine bound it, so another program may have taken
        # it meanwhile; the engine then serves on the next free one and names that.
        asked = self.child.requested_port
        self.assertIn(self.child.port, range(asked, asked + server.PORT_TRIES))
        status, body = call(self.child.port, "GET", "/api/status", headers={"X-KIVO-Vavad-Key": KEY})
        self.assertEqual(status, 200)
        self.assertEqual(body["port"], self.child.port)

    def test_start_line_in_app_log(self):
        log = (self.child.state_dir / "app.log").read_text(encoding="utf-8")
        line = next(l for l in log.splitlines() if "[server] start" in l)
        self.assertIn("engine=cloud", line)
        self.assertIn("python=%d.%d.%d" % sys.version_info[:3], line)

    def test_requests_are_judged_by_key_host_and_origin(self):
        port = self.child.port
        good = {"X-KIVO-Vavad-Key": KEY}
        cases = [
            ("no key", {}, None, 403),
            ("wrong key", {"X-KIVO-Vavad-Key": KEY[:-1] + "x"}, None, 403),
            ("right key", good, None, 200),
            ("localhost", good, "localhost:%d" % port, 200),
            ("foreign host", good, "evil.example:%d" % port, 403),
            ("other port", good, "127.0.0.1:%d" % (port + 1), 403),
            ("browser origin", dict(good, Origin="http://127.0.0.1:%d" % port), None, 403),
            ("cross-site fetch", dict(good, **{"Sec-Fetch-Site": "cross-site"}), None, 403),
            ("same-site fetch", dict(good, **{"Sec-Fetch-Site": "same-site"}), None, 403),
            ("same-origin fetch", dict(good, **{"Sec-Fetch-Site": "same-origin"}), None, 403),
        ]
        for name, headers, host, expected in cases:
            with self.subTest(name):
                status, body = call(port, "GET", "/api/status", headers=headers, host=host)
                self.assertEqual(status, expected)
                if expected == 200:
                    self.assertTrue(body["model_ok"])
                    self.assertEqual(body["token_store"], "test")

    def test_inbox_door_needs_the_key_too(self):
        status, _ = call(self.child.port, "POST", "/api/inbox", {"text": "x", "form": "draft"})
        self.assertEqual(status, 403)


class LinkedStateTest(unittest.TestCase):
    """A user who keeps the state elsewhere: the state folder's name is a link of theirs to a
    private folder of theirs."""

    def test_the_state_is_kept_and_used_where_the_link_leads(self):
        with tempfile.TemporaryDirectory() as root:
            kept = Path(root) / "kept"
            kept.mkdir(mode=0o755)
            os.chmod(kept, 0o755)
            write_private(kept / "account.json", json.dumps({"email": "person@example.com"}))
            link = Path(root) / "state"
            link.symlink_to(kept)
            child = Child(key=KEY, state_dir=link, mock=False).started()
            log = kept / "app.log"
            try:
                status, body = call(child.port, "GET", "/api/account", headers={"X-KIVO-Vavad-Key": KEY})
                # The engine serves as soon as its port file names its port and logs its start
                # right after: on a loaded machine the answer can come first.
                logged = wait_until(lambda: log.exists() and "[server] start" in log.read_text(encoding="utf-8"))
            finally:
                child.close()
            self.assertEqual((status, body), (200, {"signed_in": True, "email": "person@example.com"}))
            self.assertTrue(link.is_symlink())
            self.assertTrue(logged, "no start line in the log where the link leads")
            self.assertEqual(os.stat(kept).st_mode & 0o777, 0o700)


class EndingTest(unittest.TestCase):
    def setUp(self):
        self.children = []

    def tearDown(self):
        for child in self.children:
            child.close()

    def start(self, *args):
        child = Child(args=args)
        self.children.append(child)
        self.assertTrue(child.wait_port(), "no port file")
        return child

    def test_quit_answers_and_exits_within_3_s(self):
        child = self.start()
        status, body = call(child.port, "POST", "/api/quit", {})
        self.assertEqual((status, body), (200, {"ok": True}))
        self.assertTrue(child.exited_within(3))
        self.assertFalse(child.port_file.exists())

    def test_sigterm_ends_within_2_s(self):
        child = self.start()
        child.process.send_signal(signal.SIGTERM)
        self.assertTrue(child.exited_within(2))
        self.assertEqual(child.process.returncode, 0)

    def test_the_first_sigterm_ends_it_whenever_it_lands_and_the_next_engine_starts(self):
        # The kernel hands the signal to any of the engine's threads; a serving thread that
        # takes it must not leave the main thread asleep with the state lock held.
        folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, folder)
        shared = folder / "state"
        for name, load in (("as its port first answers", _first_answer),
                           ("under status reads", _status_reads)):
            with self.subTest(name):
                for _ in range(SIGNALLED_ENGINES):
                    child = Child(state_dir=shared)
                    self.children.append(child)
                    with load(self, child):
                        child.process.send_signal(signal.SIGTERM)
                        self.assertTrue(child.exited_within(END_LIMIT_S), "the SIGTERM was lost")
                    # Killed by it before its handler was set, or ended by the handler.
                    self.assertIn(child.process.returncode, (0, -signal.SIGTERM))
                following = Child(state_dir=shared)
                self.children.append(following)
                following.started()
                following.close()

    def test_at_exit_the_port_file_is_removed_in_its_own_folder_alone(self):
        # A link put at the run folder since the start leads to a folder holding a file of the
        # same name and port: the engine's exit must not remove it.
        def planted_link(run, elsewhere):
            run.rename(run.with_name("run.kept"))
            run.symlink_to(elsewhere)

        for name, change, removed in (("as it was", lambda run, elsewhere: None, True),
                                      ("a link at the run folder", planted_link, False)):
            with self.subTest(name):
                folder = Path(tempfile.mkdtemp())
                self.addCleanup(shutil.rmtree, folder)
                state = folder / "state"
                child = Child(args=["--port-file", str(state / "run" / "server-1.port")],
                              state_dir=state)
                self.children.append(child)
                child.port_file = state / "run" / "server-1.port"
                port_text = b"%d\n" % child.started().port
                elsewhere = folder / "elsewhere"
                elsewhere.mkdir(mode=0o700)
                (elsewhere / "server-1.port").write_bytes(port_text)
                change(state / "run", elsewhere)
                child.process.send_signal(signal.SIGTERM)
                self.assertTrue(child.exited_within(END_LIMIT_S))
                self.assertTrue((elsewhere / "server-1.port").exists(), "removed through the link")
                self.assertIsNot((state / "run" / "server-1.port").exists(), removed)

    def test_exits_when_its_parent_is_gone(self):
        parent = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(60)"])
        try:
            child = self.start("--parent-pid", str(parent.pid))
            time.sleep(0.7)
            self.assertIsNone(child.process.poll(), "ended while the parent lived")
            parent.kill()
            parent.wait()
            self.assertTrue(child.exited_within())
        finally:
            if parent.poll() is None:
                parent.kill()
                parent.wait()

    def test_exits_when_its_parent_is_a_zombie(self):
        # Killed and never reaped: the process id still answers, yet the parent is gone.
        parent = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(60)"])
        try:
            child = self.start("--parent-pid", str(parent.pid))
            parent.kill()
            self.assertTrue(wait_until(lambda: _state_letter(parent.pid) == "Z"))
            self.assertTrue(child.exited_within())
            self.assertIn("[server] stop (parent %d gone)" % parent.pid,
                          (child.state_dir / "app.log").read_text(encoding="utf-8"))
        finally:
            parent.kill()
            parent.wait()

    def test_unusable_key_file_refuses_to_start(self):
        child = Child(key="short")
        self.children.append(child)
        self.assertTrue(child.exited_within())
        self.assertNotEqual(child.process.returncode, 0)
        self.assertFalse(child.port_file.exists())

    def test_a_key_file_that_is_not_a_private_regular_file_is_never_read(self):
        # A FIFO would hold a plain open for good; a link would lend another file's content; a
        # key others may read protects nothing. Each ends the engine at once, unread.
        folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, folder)
        good = folder / "good.key"
        write_private(good, KEY)

        def fifo(path):
            os.mkfifo(path, 0o600)

        def link(path):
            os.symlink(good, path)

        def readable_by_others(path):
            write_private(path, KEY)
            os.chmod(path, 0o644)

        def folder_at_the_name(path):
            os.mkdir(path, 0o700)

        for make in (fifo, link, readable_by_others, folder_at_the_name):
            with self.subTest(make.__name__):
                path = folder / (make.__name__ + ".key")
                make(path)
                child = Child(env={"KIVO_VAVAD_AUTH_FILE": str(path)})
                self.children.append(child)
                self.assertTrue(child.exited_within(), "the engine hangs on the key file")
                self.assertEqual(child.process.returncode, 2)
                self.assertFalse(child.port_file.exists())
        self.assertEqual(server.read_key(str(good)), KEY)


@contextlib.contextmanager
def _first_answer(test, child):
    """Signalled as soon as the engine's port answers a status read."""
    def answering():
        return any(port and _answers(port) for port in (child.requested_port, child.wait_port(0)))
    test.assertTrue(wait_until(answering, END_LIMIT_S, step=0), "the engine never answered")
    yield


@contextlib.contextmanager
def _status_reads(test, child):
    """Signalled while threads read the status one after another, each read a few times."""
    port = child.started().port
    stop = threading.Event()
    counts = [0] * STATUS_READERS

    def read(number):
        while not stop.is_set():
            try:
                call(port, "GET", "/api/status", timeout=2)
                counts[number] += 1
            except OSError:
                pass
    readers = [threading.Thread(target=read, args=(number,)) for number in range(STATUS_READERS)]
    for reader in readers:
        reader.start()
    try:
        test.assertTrue(wait_until(lambda: min(counts) >= READS_BEFORE_SIGNAL, END_LIMIT_S),
                        "the status reads did not get through")
        yield
    finally:
        stop.set()
        for reader in readers:
            reader.join()


def _state_letter(pid):
    with open("/proc/%d/stat" % pid) as source:
        text = source.read()
    return text[text.rfind(")") + 2]


class BindTest(unittest.TestCase):
    def test_a_taken_port_is_passed_over_for_the_next(self):
        taken = server.bind(free_port(), False)
        self.addCleanup(taken.server_close)
        port = taken.server_address[1]
        other = server.bind(port, False)
        self.assertIsNotNone(other)
        self.addCleanup(other.server_close)
        self.assertNotEqual(other.server_address[1], port)


class DevelopmentLayoutTest(unittest.TestCase):
    def test_started_from_the_application_folder_it_listens_where_the_settings_say(self):
        # The development layout: the script in the application's folder, started from there
        # with no arguments; the application searches from that folder's "port_start".
        with tempfile.TemporaryDirectory() as folder:
            app = _engine_copy(Path(folder))
            port = free_port()
            (app / "config.json").write_text(json.dumps({"port_start": port, "gpu_limit_gb": 44}))
            env = {k: v for k, v in os.environ.items() if not k.startswith("KIVO_")}
            process = subprocess.Popen([sys.executable, "-B", str(app / "server.py")], env=env,
                                       cwd=folder, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            try:
                self.assertTrue(wait_until(lambda: _answers(port)),
                                "nothing answers on the settings' port")
                self.assertEqual(call(port, "GET", "/api/status")[1]["engine"], "cloud")
                # The start line is logged just after serving began: wait for it.
                self.assertTrue(wait_until(lambda: (app / "state" / "app.log").exists()))
            finally:
                process.kill()
                process.wait()

    def test_first_port_follows_the_arguments_then_the_settings(self):
        cases = [
            ("--port wins", ["--port", "9300"], {"port_start": 9100}, 9300),
            ("port_start", [], {"port_start": 9100}, 9100),
            ("a whole float", [], {"port_start": 9100.0}, 9100),
            ("fraction", [], {"port_start": 9100.5}, server.DEFAULT_PORT),
            ("digits as text", [], {"port_start": "9100"}, server.DEFAULT_PORT),
            ("boolean", [], {"port_start": True}, server.DEFAULT_PORT),
            ("out of range", [], {"port_start": 70000}, server.DEFAULT_PORT),
            ("absent", [], {}, server.DEFAULT_PORT),
        ]
        for name, argv, config, expected in cases:
            with self.subTest(name):
                self.assertEqual(server.first_port(server.parse_args(argv), config), expected)

    def test_answers_without_a_key_on_the_configured_port(self):
        with tempfile.TemporaryDirectory() as folder:
            port = free_port()
            config = Path(folder) / "config.json"
            config.write_text(json.dumps({"port_start": port}))
            env = {k: v for k, v in os.environ.items() if not k.startswith("KIVO_")}
            env["KIVO_VAVAD_STATE_DIR"] = str(Path(folder) / "state")
            process = subprocess.Popen(
                [sys.executable, str(ENGINE_DIR / "server.py"), "--config", str(config)],
                env=env, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                self.assertTrue(wait_until(lambda: _answers(port)))
                status, body = call(port, "GET", "/api/status")
                self.assertEqual(body["engine"], "cloud")
                self.assertEqual(body["token_store"], "file")
                self.assertFalse(body["mock"])
            finally:
                process.kill()
                process.wait()


class BrokenBundleTest(unittest.TestCase):
    def test_a_route_module_that_cannot_be_loaded_stops_the_start_and_says_which(self):
        # (what is done to the copy's route module, what the log then says of it)
        cases = [
            ("missing", lambda path: path.unlink(), "the route module api.mask_actions is missing; not starting"),
            ("raising at import", lambda path: path.write_text("raise RuntimeError('half written')\n"),
             "the route module api.mask_actions cannot be loaded (RuntimeError: half written, mask_actions.py line 1)"),
            ("importing what is not there", lambda path: path.write_text("import text.not_there\n"),
             "the route module api.mask_actions cannot be loaded (ModuleNotFoundError: No module named "
             "'text.not_there'"),
        ]
        for name, breaking, said in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                app = _engine_copy(Path(folder))
                breaking(app / "api" / "mask_actions.py")
                port_file = Path(folder) / "run" / "server-1.port"
                env = {k: v for k, v in os.environ.items() if not k.startswith("KIVO_")}
                env["KIVO_VAVAD_STATE_DIR"] = str(Path(folder) / "state")
                process = subprocess.run(
                    [sys.executable, "-I", "-B", str(app / "server.py"), "--mock", "--port", str(free_port()),
                     "--port-file", str(port_file)],
                    env=env, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                    timeout=END_LIMIT_S, check=False)
                self.assertEqual(process.returncode, 1)
                self.assertFalse(port_file.exists(), "the broken engine named a port")
                log = (Path(folder) / "state" / "app.log").read_text(encoding="utf-8")
                self.assertIn("[server] " + said, log)
                self.assertNotIn("[server] start ", log)


def _engine_copy(folder):
    """The engine's files as a bundle holds them, copied into `folder`; the folder."""
    for source in ENGINE_DIR.glob("*.py"):
        shutil.copy(source, folder / source.name)
    for package in ENGINE_DIR.glob("*/__init__.py"):
        if package.parent.name != "tests":
            shutil.copytree(package.parent, folder / package.parent.name,
                            ignore=shutil.ignore_patterns("__pycache__"))
    return folder


def _answers(port):
    try:
        return call(port, "GET", "/api/status")[0] == 200
    except OSError:
        return False


if __name__ == "__main__":
    unittest.main()
