"""What of a document counts as prose: Markdown markup and Word's parts, read exactly."""

import codecs
import itertools
import os
import shutil
import tempfile
import unittest

from tests import docx_fixtures as dx
from tests import mail_fixtures as mf
from readers import doc_readers


class DocImportTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kivo-docs-")
        self.addCleanup(shutil.rmtree, self.root, True)

    def read(self, name, data):
        result = doc_readers.read_path(mf.write(os.path.join(self.root, name), data))
        return result.error or "\n".join(text.body for text in result.texts)

    def test_markdown_counts_prose_only(self):
        cases = [
            ("front matter", "---\ntitle: 報告\ntags: [a, b]\n---\n本文です。", "本文です。"),
            ("toml front matter", "+++\ntitle = 'x'\n+++\n本文です。", "本文です。"),
            ("fenced code", "本文です。\n\n```python\nprint('コードです')\n```\n\n~~~\n波線のコード\n~~~\n続きです。",
             "本文です。\n続きです。"),
            ("indented code", "本文です。\n\n    indented = True\n\t続くコード\n\n続きです。", "本文です。\n続きです。"),
            ("list continuation is prose", "- 項目です。\n\n    項目の続きです。", "項目です。\n項目の続きです。"),
            ("comments", "本文です。<!-- 一行のメモ -->\n<!--\n複数行の\nメモ\n-->\n続きです。", "本文です。\n続きです。"),
            ("table", "| 名前 | 説明 |\n|:---|---:|\n| 山 | 高い |", "名前 説明\n山 高い"),
            ("link definitions", "[参考][r]を見てください。\n\n[r]: https://example.com/a \"題\"",
             "参考を見てください。"),
            # A footnote's reference goes with its definition.
            ("footnotes", "本文です[^1]。続き[^メモ]です。\n\n[^1]: 脚注の文です。\n[^メモ]: もう一つ。",
             "本文です。続きです。"),
            ("inline markup", "# 見出し\n\n**太字**と`コード`と[リンク](https://x.example/a_b)と![図](a.png)です。",
             "見出し\n太字ととリンクとです。"),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.read("doc.md", text.encode("utf-8")), expected)

    # A document reads alike whether its empty elements are written as Word writes them or as
    # a start tag and its end tag, as LibreOffice does.
    FORMS = [("empty elements", lambda data: data), ("start and end tags", dx.start_end_form)]

    def test_docx_reads_each_part_once(self):
        for name, form in self.FORMS:
            with self.subTest(name):
                self.assertEqual(self.read("rich.docx", form(dx.rich_docx())), "\n".join([
                    "報告書です!", "最初の文です!太字の続きです!\tタブの後です!", "左の欄です!", "右の欄です!",
                    "箇条書きです!", "図の説明です!", "漢字を含む文です!", "ページ番号は3です!",
                    "枠の中の文です。", "脚注の文です。", "文末脚注の文です。"]))

    def test_notes_read_without_the_tab_after_their_number(self):
        mark = '<w:r><w:rPr><w:rStyle w:val="FootnoteCharacters"/></w:rPr><w:%s/></w:r>'
        tab = "<w:r><w:tab/></w:r>"
        text = "<w:r><w:t>%s</w:t></w:r>"
        # (footnote paragraph's runs, endnote paragraph's runs, the notes as read)
        cases = [
            ("as LibreOffice writes them", mark % "footnoteRef" + tab + text % "脚注の文です。",
             mark % "endnoteRef" + "<w:r><w:tab/><w:t>文末脚注の文です。</w:t></w:r>", ["脚注の文です。", "文末脚注の文です。"]),
            ("a tab in the note's text stays", mark % "footnoteRef" + tab + text % "前" + tab + text % "後",
             mark % "endnoteRef" + text % "左" + tab + text % "右", ["前\t後", "左\t右"]),
        ]
        for (name, footnote, endnote, notes), (form_name, form) in itertools.product(cases, self.FORMS):
            with self.subTest(name, form=form_name):
                data = form(dx.rich_docx(parts={
                    "word/footnotes.xml": dx.part("footnotes", '<w:footnote w:id="1"><w:p>%s</w:p></w:footnote>' % footnote),
                    "word/endnotes.xml": dx.part("endnotes", '<w:endnote w:id="1"><w:p>%s</w:p></w:endnote>' % endnote)}))
                self.assertEqual(self.read("notes.docx", data).split("\n")[-2:], notes)

    def test_no_break_hyphens_read_as_the_letter_they_show(self):
        phone = dx.RUN_PLAIN % "Tel. 03" + "<w:r><w:noBreakHyphen/><w:t>1234</w:t><w:noBreakHyphen/><w:t>5678</w:t></w:r>"
        document = dx.part("document", "<w:body><w:p>%s</w:p></w:body>" % phone)
        for name, form in self.FORMS:
            with self.subTest(name):
                self.assertEqual(self.read("contact.docx", form(dx.rich_docx(document))).split("\n")[0],
                                 "Tel. 03\u20111234\u20115678")

    def test_plain_text_encodings(self):
        western = "It’s a café – “fine”.\nSecond line."
        cases = [
            ("utf-16 bom", codecs.BOM_UTF16_LE + "本文です。".encode("utf-16-le"), "本文です。"),
            ("utf-8 bom crlf", codecs.BOM_UTF8 + "一行目です。\r\n二行目です。".encode("utf-8"), "一行目です。\n二行目です。"),
            ("windows-1252", western.encode("cp1252"), western),
            ("garbled", mf.OWN.encode("utf-8").decode("cp932", "replace").encode("utf-8"), "unreadable"),
            ("replacement characters", ("本文\ufffdです。").encode("utf-8"), "unreadable"),
        ]
        for name, data, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.read("doc.txt", data), expected)


if __name__ == "__main__":
    unittest.main()
