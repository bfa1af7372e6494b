"""A .docx of a few kilobytes can hold millions of tiny elements: its empty paragraphs cost next
to nothing to read and are rewritten as they were, a part with more paragraphs of text than any
person writes is too large, and a job changes its row a bounded number of times however many
paragraphs its document has. Plan, job and the onboarding import alike."""

import os
import re
import tracemalloc
from pathlib import Path
from unittest import mock

from tests import docx_fixtures as dx
from tests import mail_fixtures as mf
from tests.docx_inline_fixtures import para, run
from tests.test_files_keypoints_http import LEAD, EngineCase
from tests.engine_harness import wait_until
from readers import doc_readers
from readers import docx_package
from readers import docx_xml
from readers import file_docs
from api import files

FIRST = "最初の段落です。長い空白の後に続きます!"
MIDDLE = "間の段落です。"
LAST = "最後の段落です。"
# Paragraphs without text, as word processors write them.
EMPTY_FORMS = ["<w:p/>", "<w:p></w:p>", '<w:p><w:pPr><w:jc w:val="center"/></w:pPr></w:p>',
               '<w:p><w:r><w:rPr><w:b/></w:rPr><w:t></w:t></w:r></w:p>']
# Empty paragraphs after each of the first two paragraphs: were each its own, the counts show it.
MANY = 5000
_PARAGRAPH = re.compile(rb"<w:p[ />]")


def empties(count):
    """`count` empty paragraphs, in each of the forms in turn."""
    return "".join(EMPTY_FORMS[k % len(EMPTY_FORMS)] for k in range(count))


def spaced_docx(count):
    """Three paragraphs of text with `count` empty paragraphs after each of the first two."""
    return dx.valid_docx([para(run(FIRST)), empties(count), para(run(MIDDLE)), empties(count), para(run(LAST))])


def paragraph_count(data):
    return len(_PARAGRAPH.findall(dx.members(data)["word/document.xml"]))


def finished_job(case, paths):
    """The job's answer once it ended."""
    status, answer = case.engine.post("/api/files/start", {"paths": paths, "lang": "ja"})
    case.assertEqual(status, 200, answer)
    job = wait_until(lambda: (lambda job: job["state"] != "running" and job)(
        case.engine.get("/api/files/job")[1]))
    case.assertTrue(job, "the job stayed running")
    return job


def imported(case, paths):
    """The rows of an onboarding import of `paths`."""
    sid = case.engine.post("/api/onb/start", {"lang": "ja"})[1]["sid"]
    case.assertEqual(case.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
    status, answer = case.engine.post("/api/onb/import", {"sid": sid, "paths": paths})
    case.assertEqual(status, 200, answer)
    return answer["files"]


class EmptyParagraphsTest(EngineCase):
    def test_a_run_of_empty_paragraphs_reads_as_one(self):
        for name, form in [("empty elements", lambda data: data), ("start and end tags", dx.start_end_form)]:
            with self.subTest(name):
                data = form(spaced_docx(MANY))
                self.assertEqual(doc_readers.docx_paragraphs(data), [FIRST, "", MIDDLE, "", LAST])
                self.assertEqual(docx_package.import_text(data), "\n".join([FIRST, MIDDLE, LAST, "A note."]))

    def test_a_rewrite_keeps_every_empty_paragraph(self):
        data = spaced_docx(50)
        doc = file_docs.DocxDoc(data)
        rewritten = [text.replace("!", "！") for text in doc.paragraphs]
        whole = doc.render(rewritten).data
        self.assertEqual(paragraph_count(whole), paragraph_count(data))
        self.assertEqual(dx.inline_view(whole), [FIRST.replace("!", "！")] + [""] * 50 + [MIDDLE] + [""] * 50 + [LAST])
        # A job stopped after the run of empty paragraphs keeps the whole run, and nothing after it.
        partial = doc.render(rewritten, done=2).data
        self.assertEqual(dx.inline_view(partial), [FIRST.replace("!", "！")] + [""] * 50)

    def test_plan_job_and_import_take_a_small_file_of_many_empty_paragraphs(self):
        data = spaced_docx(MANY)
        path = mf.write(os.path.join(self.root, "spaced.docx"), data)
        status, plan = self.engine.post("/api/files/plan", {"paths": [path], "lang": "ja"})
        self.assertEqual(status, 200, plan)
        self.assertEqual((plan["files"][0].get("error"), plan["files"][0]["write_paragraphs"]), (None, 3))

        row = finished_job(self, [path])["files"][0]
        self.assertEqual(row["state"], "saved", row)
        out = Path(row["out_path"]).read_bytes()
        self.assertEqual(doc_readers.docx_paragraphs(out), [LEAD + FIRST, "", MIDDLE, "", LAST])
        self.assertEqual(paragraph_count(out), paragraph_count(data))
        self.assertEqual([(row["texts"], row.get("error")) for row in imported(self, [path])], [(1, None)])


# Empty elements inside a paragraph, as word processors (and a hostile upload) write them: (name,
# the element, what it reads as).
EMPTY_HOLDERS = [("empty text holders", "<w:t/>", ""), ("text holders with their end tag", "<w:t></w:t>", ""),
                 ("a run per empty holder", "<w:r><w:t/></w:r>", ""), ("tabs", "<w:tab/>", "\t"),
                 ("breaks", "<w:br/>", "\n"), ("empty holders between tabs", "<w:tab/><w:t/>", "\t")]
HOLDERS = 20000


def holders_paragraph(element, count):
    return para(run(FIRST), "<w:r>%s</w:r>" % (element * count), run(LAST))


def scan_memory(xml):
    """The peak memory a scan of the part `xml` takes beyond its tokens."""
    tokens = docx_xml.tokenize(xml)
    tracemalloc.start()
    try:
        docx_xml.scan(tokens, "w:")
        return tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()


def import_memory(data):
    tracemalloc.start()
    try:
        docx_package.import_text(data)
        return tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()


class EmptyHoldersTest(EngineCase):
    """Empty elements inside a paragraph cost what their text does, not an object each: a small
    file of millions of them is read and rewritten in bounded memory, and every one of them is
    written back as it was."""

    def test_a_paragraph_of_empty_elements_is_read_in_memory_bounded_by_its_text(self):
        for name, element, reads in EMPTY_HOLDERS:
            with self.subTest(name):
                paragraph = holders_paragraph(element, HOLDERS)
                data = dx.valid_docx([paragraph])
                self.assertEqual(doc_readers.docx_paragraphs(data), [FIRST + reads * HOLDERS + LAST])
                # A few bytes a separator at most; nothing for an empty holder.
                self.assertLess(scan_memory(dx.part("document", "<w:body>%s</w:body>" % paragraph)),
                                HOLDERS * len(reads) * 4 + 64 * 1024)

    def test_a_rewrite_keeps_every_empty_element(self):
        for name, element, reads in EMPTY_HOLDERS:
            with self.subTest(name):
                count = 50
                doc = file_docs.DocxDoc(dx.valid_docx([holders_paragraph(element, count)]))
                rendered = doc.render([text.replace("!", "！") for text in doc.paragraphs]).data
                self.assertEqual(doc_readers.docx_paragraphs(rendered), [FIRST.replace("!", "！") + reads * count + LAST])
                self.assertEqual(dx.members(rendered)["word/document.xml"].decode("utf-8").count(element), count)

    def test_several_large_parts_cost_what_the_largest_does(self):
        filler = para(run(FIRST)) + "<w:p/>" * HOLDERS * 5
        one = dx.valid_docx([filler])
        notes = {name: dx.part(name + "s", '<w:%s w:id="2">%s</w:%s>' % (name, filler, name))
                 for name in ("footnote", "endnote")}
        three = dx.rich_docx(dx.members(one)["word/document.xml"], parts={
            "word/footnotes.xml": notes["footnote"], "word/endnotes.xml": notes["endnote"]})
        self.assertEqual(docx_package.import_text(three).count(FIRST), 3)
        self.assertLess(import_memory(three), import_memory(one) * 1.5)

    def test_plan_and_job_take_a_small_file_of_many_empty_elements(self):
        data = dx.valid_docx([holders_paragraph(element, HOLDERS) for _name, element, _reads in EMPTY_HOLDERS])
        path = mf.write(os.path.join(self.root, "holders.docx"), data)
        status, plan = self.engine.post("/api/files/plan", {"paths": [path], "lang": "ja"})
        self.assertEqual(status, 200, plan)
        self.assertEqual(plan["files"][0].get("error"), None)
        row = finished_job(self, [path])["files"][0]
        self.assertEqual(row["state"], "saved", row)
        texts = doc_readers.docx_paragraphs(Path(row["out_path"]).read_bytes())
        self.assertEqual(texts[1:], [FIRST + reads * HOLDERS + LAST for _name, _element, reads in EMPTY_HOLDERS[1:]])


class TooManyParagraphsTest(EngineCase):
    # A low bound stands in for the real one, which takes megabytes of XML to pass.
    BOUND = 20

    def setUp(self):
        super().setUp()
        patch = mock.patch.object(docx_xml, "MAX_PARAGRAPHS", self.BOUND)
        patch.start()
        self.addCleanup(patch.stop)

    def document(self, name, texts, gap=0):
        paragraphs = []
        for text in texts:
            paragraphs += [para(run(text)), empties(gap)]
        return mf.write(os.path.join(self.root, name), dx.valid_docx(paragraphs))

    def test_a_part_with_more_paragraphs_of_text_than_the_bound_is_too_large(self):
        texts = ["%d番目の段落です。" % n for n in range(self.BOUND + 1)]
        at_bound = self.document("at_bound.docx", texts[:self.BOUND], gap=200)
        over = self.document("over.docx", texts)
        status, plan = self.engine.post("/api/files/plan", {"paths": [at_bound, over], "lang": "ja"})
        self.assertEqual(status, 200, plan)
        self.assertEqual([row.get("error") for row in plan["files"]], [None, "files_error_too_big"])
        self.assertEqual([row.get("error") for row in finished_job(self, [at_bound, over])["files"]],
                         [None, "files_error_too_big"])
        self.assertEqual([row.get("error") for row in imported(self, [at_bound, over])], [None, "too_large"])


class RowUpdatesTest(EngineCase):
    def test_a_job_changes_its_row_a_bounded_number_of_times(self):
        count = 2000
        texts = ["%d行目です、はい。" % n for n in range(count)]
        for name, data in [("many.docx", dx.valid_docx([para(run(text)) for text in texts])),
                           ("many.txt", "\n".join(texts).encode("utf-8"))]:
            with self.subTest(name):
                path = mf.write(os.path.join(self.root, name), data)
                with mock.patch.object(files, "_set_row", wraps=files._set_row) as set_row:
                    row = finished_job(self, [path])["files"][0]
                self.assertEqual(row["state"], "saved", row)
                # Running, each piece reached, saved.
                self.assertLessEqual(set_row.call_count, row["pieces"] + 2)
                self.assertGreater(row["pieces"], 10)
