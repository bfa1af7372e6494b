"""scripts/setup against Debian's and Ubuntu's package sets, with stand-in package tools, id and
sudo on PATH and an os-release of the system's (tests/setup/standin_apt.py): what building and
running need comes without the tests' packages, each package under the name the archive offers,
and what cannot come is named while the rest is installed."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SETUP = os.path.join(HERE, "..", "..", "scripts", "setup")
STANDIN = os.path.join(HERE, "standin_apt.py")
# The real programs the script runs besides the stand-ins.
TOOLS = ["bash", "sed", "tr", "grep", "true"]
# Installs that are all there in a second on an idle machine; the bound is for a hang.
LIMIT_SEC = 120

# What each archive lacks: Debian names the browser and its driver chromium and chromium-driver,
# Ubuntu chromium-browser and chromium-chromedriver.
DEBIAN = {"name": "Debian GNU/Linux 13 (trixie)", "absent": ["chromium-browser", "chromium-chromedriver"]}
UBUNTU = {"name": "Ubuntu 24.04.1 LTS", "absent": ["chromium", "chromium-driver"]}
BROWSERS = {"chromium", "chromium-driver", "chromium-browser", "chromium-chromedriver", "python3-selenium"}
TESTS_ONLY = {"googletest", "libgtest-dev", "xvfb", "openbox", "isync"} | BROWSERS
TO_BUILD = {"g++", "cmake", "qt6-base-dev", "qcoro-qt6-dev", "libicu-dev", "python3"}
# The language data the engine finds names with, which it can do without.
LANGUAGE_DATA = {"mecab-ipadic-utf8", "python3-mecab", "wamerican", "wbritish"}

# name, system, changes to it, arguments, exit status, names installed, names not installed,
# texts the messages hold.
CASES = [
    ("Debian, to run: no browser", DEBIAN, {}, [], 0,
     TO_BUILD | LANGUAGE_DATA, TESTS_ONLY, []),
    ("Debian, to test: Debian's names", DEBIAN, {}, ["--test"], 0,
     TO_BUILD | {"chromium", "chromium-driver", "python3-selenium", "xvfb", "googletest", "isync"},
     {"chromium-browser", "chromium-chromedriver"}, []),
    ("Ubuntu, to run", UBUNTU, {}, [], 0,
     TO_BUILD | LANGUAGE_DATA, TESTS_ONLY, []),
    ("no Japanese analyser: named, the rest installed, the engine on its rules alone",
     {**DEBIAN, "absent": DEBIAN["absent"] + ["python3-mecab"]}, {}, [], 0,
     TO_BUILD | {"mecab-ipadic-utf8", "wamerican"}, {"python3-mecab"},
     ["offers no package python3-mecab", "the rest is installed",
      "without the language data named above, the engine finds names by its rules alone"]),
    ("Ubuntu, to test: Ubuntu's names", UBUNTU, {}, ["--test"], 0,
     TO_BUILD | {"chromium-browser", "chromium-chromedriver", "python3-selenium", "xvfb", "isync"},
     {"chromium", "chromium-driver"}, []),
    ("a name the archive knows with nothing to install is passed over",
     {**UBUNTU, "absent": ["chromium-driver"], "virtual": ["chromium"]}, {}, ["--test"], 0,
     {"chromium-browser", "chromium-chromedriver"}, {"chromium"}, []),
    ("no driver under any name: named, the rest installed",
     {**DEBIAN, "absent": ["chromium-driver", "chromium-chromedriver"]}, {}, ["--test"], 0,
     TO_BUILD | {"chromium", "python3-selenium", "xvfb"}, set(),
     ["Debian GNU/Linux 13 (trixie) offers no package chromium-driver or chromium-chromedriver",
      "the tests that use the packages named above say they are skipped"]),
    ("a browser that fails to install: named, the rest installed",
     {**UBUNTU, "broken": ["chromium-browser"]}, {}, ["--test"], 0,
     TO_BUILD | {"chromium-chromedriver", "python3-selenium", "xvfb"}, {"chromium-browser"},
     ["chromium-browser could not be installed"]),
    ("a package the build needs and the archive lacks fails the set-up",
     {**DEBIAN, "absent": DEBIAN["absent"] + ["qcoro-qt6-dev"]}, {}, [], 1,
     {"qt6-base-dev", "g++"}, {"qcoro-qt6-dev"},
     ["offers no package qcoro-qt6-dev", "the build needs the packages named above"]),
    ("not root, no sudo: the missing named, and the command", UBUNTU, {"uid": 1000, "sudo": None}, ["--test"], 1,
     set(), TO_BUILD | TESTS_ONLY,
     ["missing packages: ", "as root, run: apt-get update && apt-get install --no-install-recommends ",
      " chromium-browser chromium-chromedriver python3-selenium"]),
    ("not root, sudo refuses: the same", DEBIAN, {"uid": 1000, "sudo": "refuses"}, [], 1,
     set(), TO_BUILD, ["missing packages: ", "apt-get install --no-install-recommends g++ "]),
    ("not root, with sudo: installed through it", UBUNTU, {"uid": 1000, "sudo": "yes"}, ["--test"], 0,
     TO_BUILD | {"chromium-browser"}, set(), []),
]


class Machine:
    """A temporary system: the stand-ins and the real tools alone on PATH, and its os-release."""

    def __init__(self, test, system, changes, package_tools=True):
        holder = tempfile.TemporaryDirectory()
        test.addCleanup(holder.cleanup)
        self.root = holder.name
        self.state = os.path.join(self.root, "state.json")
        state = {"absent": [], "virtual": [], "broken": [], "installed": [], "uid": 0, "sudo": "yes", "calls": []}
        state.update({key: value for key, value in system.items() if key != "name"})
        state.update(changes)
        with open(self.state, "w", encoding="utf-8") as file:
            json.dump(state, file)
        self.bin = os.path.join(self.root, "bin")
        os.mkdir(self.bin)
        tools = (["dpkg-query", "apt-cache", "apt-get"] if package_tools else []) + ["id"]
        tools += ["sudo"] if state["sudo"] else []
        for tool in tools:
            path = os.path.join(self.bin, tool)
            with open(path, "w", encoding="utf-8") as file:
                file.write("#!/bin/sh\nexec '%s' '%s' %s \"$@\"\n" % (sys.executable, STANDIN, tool))
            os.chmod(path, 0o700)
        for tool in TOOLS:
            os.symlink(shutil.which(tool), os.path.join(self.bin, tool))
        self.os_release = os.path.join(self.root, "os-release")
        with open(self.os_release, "w", encoding="utf-8") as file:
            file.write('PRETTY_NAME="%s"\nID=whatever\n' % system["name"])

    def setup(self, args):
        env = {"PATH": self.bin, "STANDIN_STATE": self.state, "KIVO_OS_RELEASE": self.os_release,
               "HOME": self.root, "LANG": "C.UTF-8"}
        return subprocess.run([SETUP] + args, env=env, capture_output=True, text=True, timeout=LIMIT_SEC)

    def after(self):
        with open(self.state, encoding="utf-8") as file:
            return json.load(file)


class PackageNames(unittest.TestCase):
    def test_cases(self):
        for name, system, changes, args, status, wanted, unwanted, texts in CASES:
            with self.subTest(name):
                machine = Machine(self, system, changes)
                run = machine.setup(args)
                state = machine.after()
                where = "\nstderr:\n%s\ncalls: %s" % (run.stderr, state["calls"])
                self.assertEqual(run.returncode, status, where)
                installed = set(state["installed"])
                self.assertEqual(wanted - installed, set(), "not installed" + where)
                self.assertEqual(unwanted & installed, set(), "installed" + where)
                for text in texts:
                    self.assertIn(text, run.stderr)

    def test_without_privilege_nothing_is_tried(self):
        for sudo in [None, "refuses"]:
            with self.subTest(sudo=sudo):
                machine = Machine(self, UBUNTU, {"uid": 1000, "sudo": sudo})
                machine.setup(["--test"])
                self.assertEqual([call for call in machine.after()["calls"] if "apt-get" in call], [])

    def test_all_there_installs_nothing(self):
        for system in [DEBIAN, UBUNTU]:
            with self.subTest(system["name"]):
                machine = Machine(self, system, {"installed": True})
                run = machine.setup(["--test"])
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stderr, "")
                calls = machine.after()["calls"]
                self.assertEqual([call for call in calls if call[0] in ("apt-get", "sudo")], [])

    def test_a_system_without_apt_is_told_what_to_install(self):
        machine = Machine(self, {"name": "Fedora Linux 41"}, {}, package_tools=False)
        run = machine.setup(["--test"])
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("Fedora Linux 41 has no dpkg-query or apt-get, so nothing is installed here", run.stderr)
        self.assertIn(" qt6-base-dev ", run.stderr)
        self.assertIn(" chromium or chromium-browser ", run.stderr)


if __name__ == "__main__":
    unittest.main()
