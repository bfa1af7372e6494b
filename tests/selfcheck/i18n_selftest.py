#!/usr/bin/env python3
"""Runs the real application's copy-and-language self-check ("--i18n-selftest") offscreen with
temporary folders under a chosen system language, and checks its report.

  i18n_selftest.py EXE BUNDLE SOURCE fr|fr-wrong|ja

  fr        LANGUAGE=fr, every expectation holds: the run passes.
  fr-wrong  LANGUAGE=fr, "lang=de" expected: exactly that one failure, "FAIL (1)" and status 1.
  ja        LANGUAGE=ja: Japanese resolved exactly and its own copy loaded, nothing borrowed.
  zh-Hant   LANGUAGE=zh-Hant: the catalogue's own code resolved exactly (the toolkit lists zh-TW
            first), its own copy loaded, nothing borrowed.

No engine may be started: the run replaces the normal start."""

import json
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import app_sandbox  # noqa: E402

RUN_LIMIT_S = 120
PREFIX = "i18nselftest: "


def copy_text(source, catalogue, code, key):
    with open(os.path.join(source, "copy", "%s.%s.json" % (catalogue, code)), encoding="utf-8") as f:
        return json.load(f)[key]


def expectations(pairs):
    args = []
    for pair in pairs:
        args += ["--i18n-expect", pair]
    return args


def common(lang, expected_lines):
    """The run's lines in order, from "begin" to the summary."""
    return [
        "begin",
        "39 resolution rows, 0 wrong",
        "fallback table ok",
        r'2026-09-22 ja=".*22.*" en=".*22.*" fr=".*22.*"',
        r"bundleLocalizations=de en es fr hi id it ja ko pt-BR th vi yue-Hant zh-Hans zh-Hant",
        r"language: resolved=%s rule=exact tag=%s preferred=\[%s( .*)?\]" % (lang, lang, lang),
        r"app lang=%s missing=0 borrowed=0 origin=bundled:app_strings\.%s\.json" % (lang, lang),
        r"onb lang=%s missing=0 borrowed=0 origin=bundled:onboarding_page\.%s\.json" % (lang, lang),
        r'app\[app_title\]=".+"',
        r'onb\[privacy_line\]=".+"',
    ] + expected_lines + [
        r"plural table ok \(34 rows\)",
        r"plural blocks in the copy: [1-9]\d* value\(s\), all 15 languages checked",
        r"quoted names ok \(15 languages\)",
        "korean words ok",
        r"floor copy [1-9]\d* lines in 15 languages ok",
        r"units ok \([4-9]\d+ cases: en [1-9]\d*, ja [1-9]\d*\)",
        r"input form ok \(9 rows\)",
        r"warn forms ok \(%s\)" % lang,
        r"writing language wire ok \(offered: ja,en\)",
        r'AppKit\'s own confirm buttons read ".+" / ".+"',
    ]


def main():
    exe, built_bundle, source, mode = sys.argv[1:5]
    lang = mode if mode in ("ja", "zh-Hant") else "fr"
    extra = []
    wanted_failures = []
    if mode == "fr":
        pairs = ["lang=fr", "rule=exact", "copylang=fr", "onblang=fr", "missing=0", "borrowed=0",
                 "app_title=" + copy_text(source, "app_strings", "fr", "app_title"),
                 "onb:next_button=" + copy_text(source, "onboarding_page", "fr", "next_button")]
        # An argument without "=" is no expectation.
        extra = ["--i18n-expect", "no-pair"]
    elif mode == "fr-wrong":
        pairs = ["lang=de", "rule=exact"]
        wanted_failures = ['lang is "fr", expected "de"']
    elif mode in ("ja", "zh-Hant"):
        pairs = ["lang=" + lang, "rule=exact", "copylang=" + lang, "onblang=" + lang, "borrowed=0"]
    else:
        raise SystemExit("unknown mode " + mode)
    args = expectations(pairs) + extra
    held = [pair.split("=", 1) for pair in pairs if not (mode == "fr-wrong" and pair == "lang=de")]
    wanted_lines = ['expect %s="%s" ok' % (re.escape(key), re.escape(value)) for key, value in held]

    with tempfile.TemporaryDirectory(prefix="kivo-i18n-") as root:
        exe_copy, env, _, _, _ = app_sandbox.make(root, built_bundle, os.path.basename(exe))
        env["LANGUAGE"] = lang
        status, lines = app_sandbox.run_to_end([exe_copy, "--i18n-selftest"] + args, env, RUN_LIMIT_S,
                                               "the i18n self-check")

    app_sandbox.expect_in_order(lines, common(lang, wanted_lines), mode, PREFIX)
    failures = [line[len(PREFIX + "FAIL "):] for line in lines
                if line.startswith(PREFIX + "FAIL ") and not re.fullmatch(r"FAIL \(\d+\)", line[len(PREFIX):])]
    if failures != wanted_failures:
        raise AssertionError("failures %r, expected %r; lines:\n%s" % (failures, wanted_failures, "\n".join(lines)))
    summary = PREFIX + ("PASS" if not wanted_failures else "FAIL (%d)" % len(wanted_failures))
    if not lines or lines[-1] != summary:
        raise AssertionError("the last line is not %r; lines:\n%s" % (summary, "\n".join(lines)))
    wanted_status = 0 if not wanted_failures else 1
    if status != wanted_status:
        raise AssertionError("exit status %s, expected %d" % (status, wanted_status))
    engine = [line for line in lines if line.startswith(("spawn:", "server:"))]
    if engine:
        raise AssertionError("the run looked for or started an engine:\n" + "\n".join(engine))
    print("ok: %s, %d log lines" % (mode, len(lines)))


if __name__ == "__main__":
    main()
