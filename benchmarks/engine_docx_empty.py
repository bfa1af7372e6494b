#!/usr/bin/env python3
"""A small .docx whose body is megabytes of empty paragraphs (a few kilobytes zipped): its plan
(`POST /api/files/plan`) and its onboarding import, each in a reference engine of its own over
HTTP, with the status read in a loop meanwhile.

Prints, for bodies of 4 MiB and 31 MiB (near the engine's 32 MiB cap on a part), how long each
call took, the engine's peak memory and the slowest status read; the baseline is the same call
on the same document without its empty paragraphs. Run from the repository root:
    python3 benchmarks/engine_docx_empty.py
"""

import os
import sys
import tempfile

from engine_import_run import fresh_engine, measured, peak_memory_kib, write_docx as write_docx_package

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
TEXT = "This is the one paragraph of writing in a body of empty paragraphs."
BODIES_MIB = (4, 31)
EMPTY = "<w:p/>"
# The peak memory the engine may reach on such a file, whatever its size up to the cap.
MEMORY_GOAL_MIB = 256


def write_docx(path, body_mib):
    body = '<w:p><w:r><w:t>%s</w:t></w:r></w:p>' % TEXT + EMPTY * (body_mib * 1024 * 1024 // len(EMPTY))
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="%s">'
                '<w:body>%s<w:sectPr/></w:body></w:document>' % (W, body))
    return write_docx_package(path, document, level=9)


def call(label, path):
    """(seconds, peak MiB, slowest status read in ms, answer) of one plan or import of `path` in
    an engine of its own."""
    with fresh_engine() as (engine, port, sid):
        if label == "plan":
            step = measured(port, label, "POST", "/api/files/plan", {"paths": [path], "lang": "en"})
        else:
            step = measured(port, label, "POST", "/api/onb/import", {"sid": sid, "paths": [path]})
        memory = peak_memory_kib(engine.process.pid)
    return step.seconds, (memory or 0) / 1024, step.slowest_ms(), step.answer


def main():
    worst = 0.0
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as folder:
        plain = os.path.join(folder, "plain.docx")
        write_docx(plain, 0)
        baseline = {label: call(label, plain) for label in ("plan", "import")}
        for body_mib in BODIES_MIB:
            path = os.path.join(folder, "empty-%d.docx" % body_mib)
            size = write_docx(path, body_mib)
            for label in ("plan", "import"):
                seconds, memory, slowest, answer = call(label, path)
                worst = max(worst, memory)
                row = answer["files"][0]
                base = baseline[label]
                print("%s of a %d MiB body of empty paragraphs (%.1f KB zipped): %.2f s, peak %.1f MiB, "
                      "slowest status read %.1f ms; %s | baseline %.2f s, peak %.1f MiB" % (
                          label, body_mib, size / 1000, seconds, memory, slowest, row.get("error") or "read",
                          base[0], base[1]))
    print("engine peak memory < %d MiB: %s (highest %.1f MiB)" % (
        MEMORY_GOAL_MIB, "met" if worst < MEMORY_GOAL_MIB else "NOT met", worst))
    return 0


if __name__ == "__main__":
    sys.exit(main())
