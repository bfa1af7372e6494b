#!/usr/bin/env python3
"""A small .docx of megabytes of empty elements (a few kilobytes zipped): its plan
(`POST /api/files/plan`) and its onboarding import, each in a reference engine of its own over
HTTP, with the status read in a loop meanwhile.

Prints, for bodies of 4 MiB and 31 MiB (near the engine's 32 MiB cap on a part) of empty
paragraphs, and for 31 MiB of each kind of empty element in one paragraph (text holders written
either way, tabs, breaks, and text holders in the body, footnotes and endnotes at once), how
long each call took, the engine's peak memory and the slowest status read; the baseline is the
same call on the same document without its empty elements. Run from the repository root:
    python3 benchmarks/engine_docx_empty.py
"""

import os
import sys
import tempfile

from engine_import_run import fresh_engine, measured, peak_memory_kib, write_docx as write_docx_package

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
TEXT = "This is the one paragraph of writing in a body of empty paragraphs."
EMPTY_PARAGRAPH = "<w:p/>"
PARAGRAPH_BODIES_MIB = (4, 31)
# Empty elements in one paragraph after the text: (what the row calls it, the element, the notes
# parts that hold as much again).
HOLDERS = [("paragraph of <w:t/>", "<w:t/>", ()),
           ("paragraph of <w:t></w:t>", "<w:t></w:t>", ()),
           ("paragraph of <w:tab/>", "<w:tab/>", ()),
           ("paragraph of <w:br/>", "<w:br/>", ()),
           ("paragraph of <w:t/> in each of three parts", "<w:t/>", ("footnotes", "endnotes"))]
HOLDER_BODY_MIB = 31
# The peak memory the engine may reach on such a file, whatever its size up to the cap.
MEMORY_GOAL_MIB = 256


def _part(root, inner):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:%s xmlns:w="%s">%s</w:%s>'
            % (root, W, inner, root))


def write_docx(path, body_mib, empty=EMPTY_PARAGRAPH, notes=()):
    """The paragraph of text and `body_mib` MiB of `empty`: paragraphs after it, or other empty
    elements in one paragraph of their own (and in each of the `notes` parts)."""
    count = body_mib * 1024 * 1024 // len(empty)
    text = '<w:p><w:r><w:t>%s</w:t></w:r></w:p>' % TEXT
    if empty == EMPTY_PARAGRAPH:
        filler = empty * count
    else:
        filler = "<w:p><w:r>%s</w:r></w:p>" % (empty * count)
    document = _part("document", "<w:body>%s%s<w:sectPr/></w:body>" % (text, filler))
    parts = {"word/%s.xml" % name: _part(name, '<w:%s w:id="1">%s</w:%s>' % (name[:-1], filler, name[:-1]))
             for name in notes}
    return write_docx_package(path, document, level=9, parts=parts)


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
        documents = [("body of empty paragraphs", body_mib, EMPTY_PARAGRAPH, ()) for body_mib in PARAGRAPH_BODIES_MIB]
        documents += [(what, HOLDER_BODY_MIB, empty, notes) for what, empty, notes in HOLDERS]
        for number, (what, body_mib, empty, notes) in enumerate(documents):
            path = os.path.join(folder, "empty-%d.docx" % number)
            size = write_docx(path, body_mib, empty, notes)
            for label in ("plan", "import"):
                seconds, memory, slowest, answer = call(label, path)
                worst = max(worst, memory)
                row = answer["files"][0]
                base = baseline[label]
                print("%s of a %d MiB %s (%.1f KB zipped): %.2f s, peak %.1f MiB, "
                      "slowest status read %.1f ms; %s | baseline %.2f s, peak %.1f MiB" % (
                          label, body_mib, what, size / 1000, seconds, memory, slowest,
                          row.get("error") or "read", base[0], base[1]), flush=True)
    print("engine peak memory < %d MiB: %s (highest %.1f MiB)" % (
        MEMORY_GOAL_MIB, "met" if worst < MEMORY_GOAL_MIB else "NOT met", worst))
    return 0


if __name__ == "__main__":
    sys.exit(main())
