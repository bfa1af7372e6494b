#!/usr/bin/env python3
"""Configures fresh build folders and reads whether the compiler is told to stop at a warning: a
plain configure (a person's own build) leaves warnings as warnings, and each build folder
scripts/test configures (its plain, Release and sanitizer passes, through its own `--configure`)
makes them errors. Configures only, builds nothing.

  warnings_as_errors_test.py SOURCE_DIR

Each folder is read twice: the option's value in CMakeCache.txt, and the compile commands of
compile_commands.json, every one of which must carry "-Werror" or none may (and all "-Wall"), so
that an option that no longer reaches the compiler fails as well."""

import json
import os
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import app_sandbox  # noqa: E402

CONFIGURE_LIMIT_S = 240


def configure(args, env, what):
    done = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          env=env, timeout=CONFIGURE_LIMIT_S)
    if done.returncode != 0:
        raise AssertionError("%s: the configure ended with status %d:\n%s"
                             % (what, done.returncode, done.stdout.decode("utf-8", "replace")))


def cached_option(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("KIVO_WARNINGS_AS_ERRORS:"):
                return line.strip().split("=", 1)[1]
    return None


def compile_flags(build):
    """The arguments of every compile command, by its source file."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as commands:
        entries = json.load(commands)
    return {entry["file"]: entry.get("arguments") or shlex.split(entry["command"]) for entry in entries}


def check(build, errors, what):
    option = cached_option(build)
    if option != ("ON" if errors else "OFF"):
        raise AssertionError("%s: KIVO_WARNINGS_AS_ERRORS is %s in CMakeCache.txt, expected %s"
                             % (what, option, "ON" if errors else "OFF"))
    flags = compile_flags(build)
    if not flags:
        raise AssertionError("%s: compile_commands.json names no compile command" % what)
    unwarned = sorted(source for source, args in flags.items() if "-Wall" not in args)
    if unwarned:
        raise AssertionError("%s: compiled without -Wall: %s" % (what, "; ".join(unwarned[:5])))
    wrong = sorted(source for source, args in flags.items() if ("-Werror" in args) != errors)
    if wrong:
        raise AssertionError("%s: %d of %d compile commands %s -Werror, e.g. %s"
                             % (what, len(wrong), len(flags), "lack" if errors else "carry", wrong[0]))


def main():
    source = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as root:
        env = dict(os.environ)
        default = os.path.join(root, "default")
        configure(["cmake", "-S", source, "-B", default, "-G", "Ninja"], env, "a plain configure")
        check(default, False, "a plain configure")
        test = os.path.join(source, "scripts", "test")
        for pass_args, variable in (([], "KIVO_BUILD_DIR"), (["--release"], "KIVO_RELEASE_BUILD_DIR"),
                                    (["--sanitize"], "KIVO_SANITIZE_BUILD_DIR")):
            what = "scripts/test %s" % " ".join(pass_args + ["--configure"])
            build = os.path.join(root, variable.lower())
            configure(["bash", test] + pass_args + ["--configure"], dict(env, **{variable: build}), what)
            check(build, True, what)
    print("warnings stay warnings in a plain configure and are errors in each pass of scripts/test")


if __name__ == "__main__":
    app_sandbox.run_test(main)
