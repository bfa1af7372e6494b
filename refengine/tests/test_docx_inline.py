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


if __name__ == "__main__":
    unittest.main()
