#!/usr/bin/env python3
"""Importing a long .docx (370 pages, about 360,000 characters) into the reference engine over
HTTP: the document is taken up to the upload cap.

Prints how long the import took, the engine's peak memory, how much of the document was taken,
and how long status reads took while the import ran (min / median / max). Run from the
repository root:
    python3 benchmarks/engine_docx_import.py
"""

import os
import sys
import tempfile

from engine_import_run import import_path, write_docx as write_docx_package

PAGES = 370
CHARS = 360000

SENTENCES = ["先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。",
             "来週までに修正版をお送りしますので、ご確認をお願いいたします。",
             "入力にかかる時間は一件あたり平均で四十秒短くなりました。",
             "担当者の確認を経て、第二段階の作業に移ります。"]
FONTS = '<w:rFonts w:ascii="Yu Mincho" w:eastAsia="Yu Mincho" w:hAnsi="Yu Mincho"/><w:sz w:val="21"/>'
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"


# Paragraphs of three sentences on a page, for PAGES pages of CHARS characters.
PER_PAGE = max(1, round(CHARS / (3 * sum(map(len, SENTENCES)) / len(SENTENCES)) / PAGES))


def paragraph(n):
    """A paragraph as a word processor writes one: three runs, one of them bold, a proofing mark,
    and a page break at the end of each page."""
    words = [SENTENCES[(n + k) % len(SENTENCES)] for k in range(3)]
    runs = []
    for k, text in enumerate(words):
        bold = "<w:b/>" if k == 1 else ""
        runs.append('<w:r w:rsidR="00A1%04X"><w:rPr>%s%s</w:rPr><w:t>%s</w:t></w:r>' % (n % 0xFFFF, FONTS, bold, text))
    page_break = '<w:r><w:br w:type="page"/></w:r>' if n % PER_PAGE == PER_PAGE - 1 else ""
    return ('<w:p w:rsidR="00B2%04X"><w:pPr><w:spacing w:after="120"/><w:ind w:firstLine="210"/></w:pPr>'
            '<w:proofErr w:type="spellStart"/>%s<w:proofErr w:type="spellEnd"/>%s</w:p>'
            % (n % 0xFFFF, "".join(runs), page_break))


def write_docx(path):
    body = []
    chars = 0
    while chars < CHARS:
        body.append(paragraph(len(body)))
        chars += sum(len(SENTENCES[(len(body) - 1 + k) % len(SENTENCES)]) for k in range(3))
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<w:document xmlns:w="%s">'
                '<w:body>%s<w:sectPr/></w:body></w:document>' % (W, "".join(body)))
    return chars, len(document.encode("utf-8")), write_docx_package(path, document)


def main():
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as folder:
        path = os.path.join(folder, "report.docx")
        chars, xml_bytes, size = write_docx(path)
        run = import_path(path)
    row = run.answer["files"][0]
    block = run.answer["import"]
    print("docx: %d pages, %d characters, %.1f MB of XML, %.1f MB zipped" % (
        chars // (PER_PAGE * 3 * sum(map(len, SENTENCES)) // len(SENTENCES)), chars, xml_bytes / 1e6, size / 1e6))
    print("taken: %d of %d characters (cap %d), %d left out; %s" % (
        row.get("counted_chars", 0), chars, block["cap"], row.get("over_cap", 0), row.get("error") or "no error"))
    run.print_figures()
    run.print_verdict()
    return 0 if row.get("counted_chars") else 1


if __name__ == "__main__":
    sys.exit(main())
