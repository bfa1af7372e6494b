"""A rewritten .docx paragraph keeps every inline element where it was among the words: note
references, fields, tracked insertions, hyperlinks, ruby, bookmarks and soft hyphens; runs keep
their formatting on the words they covered, and a paragraph whose elements cannot be placed is
left as it was and counted on the row."""

import unittest

from tests import docx_fixtures as dx
from tests.docx_inline_fixtures import FOOTNOTE, field, inserted, link, para, ruby, run, spell_out
import docx_package
import file_docs


class InlineElementsInJapanese(unittest.TestCase):
    def rewrite(self, paragraphs, rewrite=None):
        doc = file_docs.DocxDoc(dx.valid_docx(paragraphs))
        rendered = doc.render([(rewrite or spell_out)(text, "ja") for text in doc.paragraphs])
        self.assertEqual(dx.package_faults(rendered.data), [])
        return dx.inline_view(rendered.data), rendered

    def test_ruby_notes_and_fields_stay_among_their_words(self):
        view, rendered = self.rewrite([
            para(ruby("漢字", "かんじ"), run("を書く!次も書く?")),
            para(run("これは脚注"), FOOTNOTE, run("のある文です!")),
            para(run("ページ番号は"), field("PAGE", "3"), run("です!")),
            para(run("これは"), inserted("追加!", "した"), run("文です!")),
        ])
        self.assertEqual(view, ["(漢字/かんじ)を書く！次も書く？", "これは脚注[fn]のある文です！",
                                "ページ番号は{PAGE|3}です！", "これは<ins>追加!した</ins>文です！"])
        self.assertEqual(rendered.kept, 0)

    def test_unplaceable_paragraphs_are_left_whole(self):
        cases = [
            # The words around the note were all replaced.
            ("note among new words", para(run("これは脚注"), FOOTNOTE, run("のある文です!")),
             lambda text: "全く別の言い回しに変えました。"),
            # A tab the rewrite dropped has nowhere to go.
            ("lost tab", para("<w:r><w:t>左</w:t><w:tab/><w:t>右です!</w:t></w:r>"),
             lambda text: text.replace("\t", "")),
            # Text put before a field result with nothing plain beside it.
            ("field alone", para(field("PAGE", "3")), lambda text: "第" + text),
        ]
        for name, paragraph, rewrite in cases:
            with self.subTest(name):
                source = dx.valid_docx([paragraph])
                before = dx.inline_view(source)
                view, rendered = self.rewrite([paragraph], lambda text, lang: rewrite(text))
                self.assertEqual((view, rendered.kept, rendered.lossless), (before, 1, False))

    def test_formatting_boundaries_inside_changed_words_stay_in_proportion(self):
        cases = [
            ("shared words", "赤い", "花が咲く", "青い花が咲いた", "青い"),
            # Nothing shared but one character by chance: the boundary goes in proportion.
            ("all changed", "今日は", "晴れ", "本日は快晴", "本日は"),
        ]
        for name, bold_text, plain_text, rewritten, bold in cases:
            with self.subTest(name):
                paragraph = para(run(bold_text, bold=True), run(plain_text))
                view, rendered = self.rewrite([paragraph], lambda text, lang: rewritten)
                self.assertEqual((view, rendered.kept), ([rewritten], 0))
                self.assertEqual(dx.bold_words(rendered.data), [bold])


class TrackedMoveTest(unittest.TestCase):
    def test_a_moved_paragraph_is_read_once_and_rewritten_in_its_new_place(self):
        moved = "移した段落です!"
        data = dx.valid_docx([
            para('<w:moveFromRangeStart w:id="1" w:name="move1"/><w:moveFrom w:id="2" w:author="Sato">',
                 run(moved), "</w:moveFrom>", '<w:moveFromRangeEnd w:id="1"/>'),
            para(run("間の段落です。")),
            para('<w:moveToRangeStart w:id="3" w:name="move1"/><w:moveTo w:id="4" w:author="Sato">',
                 run(moved), "</w:moveTo>", '<w:moveToRangeEnd w:id="3"/>'),
        ])
        self.assertEqual(docx_package.import_text(data).count(moved), 1)
        doc = file_docs.DocxDoc(data)
        self.assertEqual(doc.paragraphs, ["", "間の段落です。", moved])
        # The move is another author's change: its text stays until it is accepted.
        rendered = doc.render([spell_out(text, "ja") for text in doc.paragraphs])
        self.assertEqual(dx.inline_view(rendered.data), [moved, "間の段落です。", moved])


class StartAndEndTagsTest(unittest.TestCase):
    """LibreOffice writes an empty element as a start tag and its end tag (`<w:fldChar …>
    </w:fldChar>`), Word as `<w:fldChar …/>`: one document reads and is rewritten alike either way."""

    FORMS = [("empty elements", lambda data: data), ("start and end tags", dx.start_end_form)]

    PARAGRAPHS = [
        para(run("Page "), field("PAGE", "7"), run(" of the quarterly report.")),
        para(run("It's late"), FOOTNOTE, run(" and we're tired.")),
        para(run("See "), link("the page, it's new"), run(" today.")),
        para("<w:r><w:t>Left</w:t><w:tab/><w:t>right, it's so.</w:t><w:br/><w:t>Next, don't stop.</w:t></w:r>"),
        "<w:p/>",
        para('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> NUMPAGES </w:instrText></w:r>'
             '<w:r><w:fldChar w:fldCharType="separate"/></w:r>', run("9"),
             '<w:r><w:fldChar w:fldCharType="end"/></w:r>', run(" pages.")),
    ]

    @staticmethod
    def rewrite(text):
        # New words right after the field's result, as a model may put them.
        if text.startswith("Page 7"):
            return text.replace("Page 7 of", "Page 7, as numbered here, of")
        return "In all, " + text if text == "9 pages." else spell_out(text, "en")

    def test_a_rewrite_next_to_a_field_keeps_the_fields_result_and_the_new_words(self):
        for name, form in self.FORMS:
            with self.subTest(name):
                doc = file_docs.DocxDoc(form(dx.valid_docx(self.PARAGRAPHS)))
                self.assertEqual(doc.paragraphs, [
                    "Page 7 of the quarterly report.", "It's late and we're tired.", "See the page, it's new today.",
                    "Left\tright, it's so.\nNext, don't stop.", "", "9 pages."])
                rendered = doc.render([self.rewrite(text) for text in doc.paragraphs])
                self.assertEqual(dx.package_faults(rendered.data), [])
                self.assertEqual(dx.inline_view(rendered.data), [
                    "Page {PAGE|7}, as numbered here, of the quarterly report.", "It is late[fn] and we are tired.",
                    "See <a>the page, it is new</a> today.", "Left\tright, it is so.\nNext, do not stop.", "",
                    # Nothing plain goes before the field: the paragraph stays as it was.
                    "{NUMPAGES|9} pages."])
                self.assertEqual(rendered.kept, 1)


class FieldMarksTest(unittest.TestCase):
    """A field's mark may hold more than its type: a form field's data (LibreOffice and Word
    alike), or whitespace and comments in pretty-printed XML. Its result keeps its words however
    the marks are written, and words added right next to the field stay outside it."""

    FORM_DATA = ('<w:ffData><w:name w:val="Name"/><w:enabled/><w:calcOnExit w:val="0"/>'
                 '<w:textInput><w:default w:val="Sato"/><w:maxLength w:val="20"/></w:textInput></w:ffData>')
    PRETTY = "\n        "
    CASES = [
        ("a form text field", "FORMTEXT", "Sato", {"begin": FORM_DATA}),
        ("whitespace in every mark", "PAGE", "12", {"begin": PRETTY, "separate": PRETTY, "end": PRETTY}),
        ("a comment in the begin mark", "PAGE", "12", {"begin": "<!-- the page number -->"}),
        ("a comment and whitespace in the begin mark", "PAGE", "12", {"begin": PRETTY + "<!-- page -->" + PRETTY}),
    ]

    def test_words_added_next_to_a_field_go_outside_its_result(self):
        for name, code, result, marks in self.CASES:
            with self.subTest(name):
                doc = file_docs.DocxDoc(dx.valid_docx([
                    para(run("Entry "), field(code, result, marks), run(" of the report."))]))
                self.assertEqual(doc.paragraphs, ["Entry %s of the report." % result])
                rewritten = "Entry number %s, as given here, of the report." % result
                rendered = doc.render([rewritten])
                self.assertEqual(dx.package_faults(rendered.data), [])
                self.assertEqual(dx.inline_view(rendered.data),
                                 ["Entry number {%s|%s}, as given here, of the report." % (code, result)])
                self.assertEqual(rendered.kept, 0)


class RangeEdgesTest(unittest.TestCase):
    """Words a rewrite adds at the edge of a bookmark or of a comment's range go outside it, so
    the range covers the words it covered, and a cross-reference to the bookmark reads them."""

    WORDS = (run("この"), run("計画"), run("は予定どおり進みます。"))
    BOOKMARK = ('<w:bookmarkStart w:id="5" w:name="plan"/>', '<w:bookmarkEnd w:id="5"/>')
    COMMENT = ('<w:commentRangeStart w:id="0"/>', '<w:commentRangeEnd w:id="0"/>')
    REFERENCE = para(run("詳しくは「"), field("REF plan \\h", "計画"), run("」のとおりです。"))

    def ranged(self, opens, closes):
        first, middle, last = self.WORDS
        return para(first, opens, middle, closes, last)

    def rewrite(self, paragraph, change):
        doc = file_docs.DocxDoc(dx.valid_docx([paragraph, self.REFERENCE]))
        rendered = doc.render([change(text) for text in doc.paragraphs])
        self.assertEqual(dx.package_faults(rendered.data), [])
        return rendered

    def test_words_added_at_a_ranges_edge_go_outside_it(self):
        after = lambda text: text.replace("計画は", "計画には")
        before = lambda text: text.replace("この計画", "この新しい計画")
        cases = [
            ("after a bookmark", self.ranged(*self.BOOKMARK), after, "この[bm計画]には予定どおり進みます。"),
            ("before a bookmark", self.ranged(*self.BOOKMARK), before, "この新しい[bm計画]は予定どおり進みます。"),
            ("after a comment's range", self.ranged(*self.COMMENT), after, "この<<計画>>には予定どおり進みます。"),
            ("before a comment's range", self.ranged(*self.COMMENT), before, "この新しい<<計画>>は予定どおり進みます。"),
        ]
        for name, paragraph, change, view in cases:
            with self.subTest(name):
                rendered = self.rewrite(paragraph, change)
                self.assertEqual(dx.inline_view(rendered.data), [view, "詳しくは「{REF plan \\h|計画}」のとおりです。"])
                self.assertEqual(rendered.kept, 0)
                if "bookmark" in name:
                    # The cross-reference reads the bookmark's words: the same as before.
                    self.assertEqual(dx.bookmark_words(rendered.data, "plan"), "計画")

    def test_words_added_where_one_range_ends_and_the_next_begins_leave_the_paragraph_whole(self):
        first, middle, last = self.WORDS
        paragraph = para(first, self.BOOKMARK[0], middle, self.BOOKMARK[1], self.COMMENT[0], last, self.COMMENT[1])
        before = dx.inline_view(dx.valid_docx([paragraph]))
        rendered = self.rewrite(paragraph, lambda text: text.replace("計画は", "計画には"))
        self.assertEqual((dx.inline_view(rendered.data)[0], rendered.kept), (before[0], 1))
        self.assertEqual(dx.bookmark_words(rendered.data, "plan"), "計画")


if __name__ == "__main__":
    unittest.main()
