"""Runs one engine test module for one CTest entry of it:
    python -m tests.run_cases MODULE any-user|root
"any-user" takes every case any user can make, leaving out the cases and rows that need root;
"root" takes only those, and when not run as root ends at once as skipped (exit 77), so CTest
shows them skipped rather than passed. Every case skipped inside a run is named at its end."""

import os
import sys
import unittest

SKIPPED = 77
SETS = ("any-user", "root")


def cases(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from cases(item)
        else:
            yield item


def marked(case, mark):
    method = getattr(case, getattr(case, "_testMethodName", ""), None)
    return bool(getattr(method, mark, False) or getattr(type(case), mark, False))


def needs_root(case):
    return marked(case, "kivo_needs_root")


def taken(case, which):
    if which == "root":
        return needs_root(case) or marked(case, "kivo_root_rows")
    return not needs_root(case)


def main(argv):
    if len(argv) != 3 or argv[2] not in SETS:
        print("usage: python -m tests.run_cases MODULE any-user|root", file=sys.stderr)
        return 2
    module, which = argv[1], argv[2]
    # Read by the harness when the module is imported, so set before it is loaded.
    os.environ["KIVO_ENGINE_CASES"] = which
    chosen = [case for case in cases(unittest.defaultTestLoader.loadTestsFromName("tests." + module))
              if taken(case, which)]
    if not chosen:
        print("%s has no %s cases: a mark was lost" % (module, which), file=sys.stderr)
        return 1
    if which == "root" and os.geteuid() != 0:
        print("%d cases of %s need root, whole or in some of their rows, and were not run:" % (len(chosen), module))
        for case in chosen:
            print("  " + case.id())
        return SKIPPED
    result = unittest.TextTestRunner(verbosity=1).run(unittest.TestSuite(chosen))
    for case, reason in result.skipped:
        print("skipped: %s: %s" % (case.id() if hasattr(case, "id") else case, reason))
    if not result.wasSuccessful():
        return 1
    # A run in which every case was skipped whole tried nothing: no pass. (A skipped row of a
    # case is a subtest, which names the case it belongs to.)
    whole = {case.id() for case, _ in result.skipped if not hasattr(case, "test_case")}
    return SKIPPED if len(whole) >= result.testsRun else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
