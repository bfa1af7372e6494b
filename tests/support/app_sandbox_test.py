"""The self-check wrappers' run of the application fails on a sanitizer's report in its standard
error, whatever status the run ended with, and passes a run without one: a child that writes
the report's lines as a sanitizer-built application does stands in for it. The run's sandbox
hands on nothing of the caller's desktop session."""

import os
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_sandbox  # noqa: E402

# The first lines of the reports, as each sanitizer writes them.
REPORTS = [
    ("address", "==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010"),
    ("leak", "==4242==ERROR: LeakSanitizer: detected memory leaks"),
    ("undefined behaviour", "src/model/AppModelPoll.cpp:216:9: runtime error: signed integer overflow"),
    ("a summary alone", "SUMMARY: AddressSanitizer: 24 byte(s) leaked in 1 allocation(s)."),
]
LOGGED = "[2026-01-05 10:00:00] quit: shutdown complete, terminating"


def child(lines, status):
    """Arguments of a child that writes the lines to its standard error and ends with `status`."""
    return [sys.executable, "-c", "import sys; sys.stderr.write(sys.argv[1]); sys.exit(int(sys.argv[2]))",
            "".join(line + "\n" for line in lines), str(status)]


class SanitizerReportTest(unittest.TestCase):
    def test_a_report_in_the_standard_error_fails_the_run_whatever_its_status(self):
        for name, report in REPORTS:
            for status in (0, 1):
                with self.subTest(name, status=status):
                    with self.assertRaises(AssertionError) as failed:
                        app_sandbox.run_to_end(child([LOGGED, report, "    #0 0x4a1b2c in main"], status),
                                               dict(os.environ), 60, "the planted run")
                    said = str(failed.exception)
                    self.assertIn("the planted run ended on a sanitizer's report (exit status %d)" % status, said)
                    self.assertIn(report, said)
                    self.assertIn("#0 0x4a1b2c in main", said)
                    self.assertNotIn("quit: shutdown complete", said)

    def test_a_run_without_a_report_gives_its_status_and_log(self):
        # Words of a report inside another line are no report.
        lines = [LOGGED, "[2026-01-05 10:00:01] selfcheck: no AddressSanitizer: report expected here"]
        self.assertEqual(app_sandbox.run_to_end(child(lines, 3), dict(os.environ), 60, "the planted run"),
                         (3, ["quit: shutdown complete, terminating",
                              "selfcheck: no AddressSanitizer: report expected here"]))


class SandboxTest(unittest.TestCase):
    def test_nothing_of_the_callers_desktop_session_reaches_the_run(self):
        caller = {
            "DISPLAY": ":97", "WAYLAND_DISPLAY": "wayland-caller", "XAUTHORITY": "/caller/Xauthority",
            "AT_SPI_BUS_ADDRESS": "unix:path=/caller/at-spi/bus", "DBUS_SESSION_BUS_ADDRESS": "unix:path=/caller/bus",
            "DBUS_STARTER_ADDRESS": "unix:path=/caller/bus", "DBUS_STARTER_BUS_TYPE": "session",
            "SESSION_MANAGER": "local/caller:@/caller/ice,unix/caller:/caller/ice",
        }
        with tempfile.TemporaryDirectory() as root:
            bundle = os.path.join(root, "built", "App")
            os.makedirs(os.path.join(bundle, "bin"))
            with mock.patch.dict(os.environ, caller):
                _, env, _, _, _ = app_sandbox.make(os.path.join(root, "run"), bundle, "app")
        self.assertEqual({name: env[name] for name in caller if env.get(name) == caller[name]}, {})


if __name__ == "__main__":
    unittest.main()
