"""A rewritten .docx paragraph keeps every inline element where it was among the words: note
references, fields, tracked insertions, hyperlinks, content controls, ruby, bookmarks, soft and
no-break hyphens; runs keep their formatting on the words they covered, and a paragraph whose
elements cannot be placed is left as it was and counted on the row."""

import unittest

from tests import docx_fixtures as dx
from tests.docx_inline_fixtures import (FOOTNOTE, field, inserted, libreoffice_control, link, para, ruby, run,
                                       spell_out, word_control)
from readers import docx_package
from readers import file_docs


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

    def test_a_field_without_a_result_freezes_no_later_words(self):
        # An index entry has a begin and an end mark and no result between them.
        entry = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> XE "Apples" '
                 '</w:instrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>')
        paragraphs = [para(run("Apples"), entry, run(" are red, it's so.")), para(run("It's late, we're done."))]
        for name, form in StartAndEndTagsTest.FORMS:
            with self.subTest(name):
                doc = file_docs.DocxDoc(form(dx.valid_docx(paragraphs)))
                rendered = doc.render([spell_out(text, "en") for text in doc.paragraphs])
                self.assertEqual(dx.inline_view(rendered.data),
                                 ['Apples{XE "Apples"} are red, it is so.', "It is late, we are done."])
                self.assertEqual(rendered.kept, 0)


class NoBreakHyphenTest(unittest.TestCase):
    """Word's no-break hyphen is the letter U+2011 to a rewrite: it stays an element where the
    rewrite keeps it, and the letter written in its place where the rewrite changes it."""

    PHONE = para(run("Call 03"), "<w:r><w:noBreakHyphen/><w:t>1234</w:t><w:noBreakHyphen/><w:t>5678</w:t></w:r>",
                 run(", we're in."))

    def test_a_rewrite_keeps_or_writes_the_hyphens(self):
        cases = [
            ("kept", lambda text: spell_out(text, "en"), "Call 03[nbh]1234[nbh]5678, we are in."),
            ("words added after the number", lambda text: text.replace("5678,", "5678 (the office),"),
             "Call 03[nbh]1234[nbh]5678 (the office), we're in."),
            ("one made a plain hyphen", lambda text: text.replace("03\u2011", "03-"),
             "Call 03-1234[nbh]5678, we're in."),
        ]
        for form_name, form in StartAndEndTagsTest.FORMS:
            for name, change, view in cases:
                with self.subTest(name, form=form_name):
                    doc = file_docs.DocxDoc(form(dx.valid_docx([self.PHONE])))
                    self.assertEqual(doc.paragraphs, ["Call 03\u20111234\u20115678, we're in."])
                    rendered = doc.render([change(doc.paragraphs[0])])
                    self.assertEqual(dx.package_faults(rendered.data), [])
                    self.assertEqual((dx.inline_view(rendered.data), rendered.kept), ([view], 0))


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
        first, _, last = self.WORDS
        # A bookmark over two runs (a change of formatting inside it), the rewrite's change next to its end.
        two_runs = para(first, self.BOOKMARK[0], run("春の"), run("計画", bold=True), self.BOOKMARK[1], last)
        cases = [
            ("after a bookmark", self.ranged(*self.BOOKMARK), after, "この[bm計画]には予定どおり進みます。"),
            ("before a bookmark", self.ranged(*self.BOOKMARK), before, "この新しい[bm計画]は予定どおり進みます。"),
            ("after a comment's range", self.ranged(*self.COMMENT), after, "この<<計画>>には予定どおり進みます。"),
            ("before a comment's range", self.ranged(*self.COMMENT), before, "この新しい<<計画>>は予定どおり進みます。"),
            ("after a bookmark over two runs", two_runs, after, "この[bm春の計画]には予定どおり進みます。"),
            ("before a bookmark over two runs", two_runs, lambda text: text.replace("この春", "この新しい春"), "この新しい[bm春の計画]は予定どおり進みます。"),
        ]
        for name, paragraph, change, view in cases:
            with self.subTest(name):
                rendered = self.rewrite(paragraph, change)
                self.assertEqual(dx.inline_view(rendered.data), [view, "詳しくは「{REF plan \\h|計画}」のとおりです。"])
                self.assertEqual(rendered.kept, 0)
                if "bookmark" in name:
                    # The cross-reference reads the bookmark's words: the same as before.
                    self.assertEqual(dx.bookmark_words(rendered.data, "plan"),
                                     dx.bookmark_words(dx.valid_docx([paragraph]), "plan"))

    def test_words_added_where_one_range_ends_and_the_next_begins_leave_the_paragraph_whole(self):
        first, middle, last = self.WORDS
        paragraph = para(first, self.BOOKMARK[0], middle, self.BOOKMARK[1], self.COMMENT[0], last, self.COMMENT[1])
        before = dx.inline_view(dx.valid_docx([paragraph]))
        rendered = self.rewrite(paragraph, lambda text: text.replace("計画は", "計画には"))
        self.assertEqual((dx.inline_view(rendered.data)[0], rendered.kept), (before[0], 1))
        self.assertEqual(dx.bookmark_words(rendered.data, "plan"), "計画")


class ContainerEdgesTest(unittest.TestCase):
    """Words a rewrite adds at the edge of a hyperlink or of a content control (Word's and
    LibreOffice's), or before a bookmark or a comment's range that opens a paragraph, go outside
    it: a link's text stays its own, a drop-down still shows one of its items, a cross-reference
    reads the bookmark's words. Where no plain run stands beside it, the words get a run of
    their own, formatted as the paragraph's plain words are."""

    FORMS = [("Word's", word_control, lambda data: data), ("Word's, pretty-printed", word_control, dx.pretty_form),
             ("LibreOffice's", libreoffice_control, dx.start_end_form)]
    BOOKMARK = ('<w:bookmarkStart w:id="5" w:name="plan"/>', '<w:bookmarkEnd w:id="5"/>')
    COMMENT = ('<w:commentRangeStart w:id="0"/>', '<w:commentRangeEnd w:id="0"/>')
    REFERENCE = para(run("As said in "), field("REF plan \\h", "The plan for spring"), run(", we go."))

    @staticmethod
    def lead(words):
        return lambda text: words + text

    @staticmethod
    def tail(words):
        return lambda text: text + words

    @staticmethod
    def replace(old, new):
        return lambda text: text.replace(old, new)

    def cases(self, control):
        bookmark, comment = self.BOOKMARK, self.COMMENT
        return [
            # (name, paragraph, rewrite, its view after the rewrite)
            ("after a link", para(run("See "), link("the project page", "Hyperlink"), run(" today.")),
             self.replace("page today", "page, kept online, today"), "See <a>the project page</a>, kept online, today."),
            ("after a link in Japanese", para(run("詳しくは"), link("計画のページ", "Hyperlink"), run("をご覧ください。")),
             self.replace("ページを", "ページ（社内向け）を"), "詳しくは<a>計画のページ</a>（社内向け）をご覧ください。"),
            ("before a link opening the paragraph", para(link("The project page", "Hyperlink"), run(" is online.")),
             self.lead("In short: "), "In short: <a>The project page</a> is online."),
            ("after a link closing the paragraph", para(run("See "), link("the project page", "Hyperlink")),
             self.tail(", kept online."), "See <a>the project page</a>, kept online."),
            ("before a link", para(run("See "), link("the project page", "Hyperlink"), run(" today.")),
             self.replace("See the", "See, when you can, the"), "See, when you can, <a>the project page</a> today."),
            ("after a text control", para(run("Client: "), control("text", "Blue Harbour Ltd"), run(" signed the order.")),
             self.replace("Ltd signed", "Ltd, as typed, signed"), "Client: <c>Blue Harbour Ltd</c>, as typed, signed the order."),
            ("after a drop-down", para(run("Priority: "), control("drop-down", "Medium"), run(" for now.")),
             self.replace("Medium for", "Medium, as chosen, for"), "Priority: <c>Medium</c>, as chosen, for now."),
            ("before a drop-down", para(run("Priority: "), control("drop-down", "Medium"), run(" for now.")),
             self.replace("Priority: ", "Priority, for the team: "), "Priority, for the team: <c>Medium</c> for now."),
            ("before a check box opening the paragraph", para(control("check box", "☒"), run(" Approved by the board.")),
             self.lead("In short: "), "In short: <c>☒</c> Approved by the board."),
            # A container of one symbol holds it alone, whatever is added on both its sides.
            ("around a check box opening the paragraph", para(control("check box", "☒"), run(" Approved by the board.")),
             self.replace("☒ ", "Indeed, namely ☒, as noted, "), "Indeed, namely <c>☒</c>, as noted, Approved by the board."),
            ("around an unticked box", para(run("Approved: "), control("check box", "☐"), run(" by the board.")),
             self.replace(": ☐ by", ": yes ☐, by"), "Approved: yes <c>☐</c>, by the board."),
            ("in Japanese around a check box", para(run("承認"), control("check box", "☒"), run("済み")),
             self.replace("承認☒済み", "承認は☒で済み"), "承認は<c>☒</c>で済み"),
            ("around a tick in a text control closing the paragraph", para(run("Done"), control("text", "✓")),
             self.replace("Done✓", "Done, as planned: ✓."), "Done, as planned: <c>✓</c>."),
            ("around a link over an arrow", para(run("Next"), link("→", "Hyperlink"), run("page")),
             self.replace("Next→page", "Next: → the page"), "Next: <a>→</a> the page"),
            ("in Japanese around a link over an arrow", para(run("次へ"), link("→", "Hyperlink"), run("進む")),
             self.replace("次へ→進む", "次へは→で進む"), "次へは<a>→</a>で進む"),
            ("before a date opening the paragraph", para(control("date", "2024-05-10"), run(" is the due date.")),
             self.lead("As agreed, "), "As agreed, <c>2024-05-10</c> is the due date."),
            ("after a control closing the paragraph", para(run("Signed by "), control("text", "Blue Harbour Ltd")),
             self.tail(", as typed."), "Signed by <c>Blue Harbour Ltd</c>, as typed."),
            ("in Japanese after a control closing the paragraph", para(run("取引先は"), control("text", "青葉建設")),
             self.tail("（社内向け）です。"), "取引先は<c>青葉建設</c>（社内向け）です。"),
            ("before a bookmark opening the paragraph", para(bookmark[0], run("The plan for spring"), bookmark[1], run(" is ready.")),
             self.lead("In short: "), "In short: [bmThe plan for spring] is ready."),
            ("after a bookmark closing the paragraph", para(run("Read "), bookmark[0], run("The plan for spring"), bookmark[1]),
             self.tail(", as agreed."), "Read [bmThe plan for spring], as agreed."),
            ("before a comment's range opening the paragraph", para(comment[0], run("The plan for spring"), comment[1], run(" is ready.")),
             self.lead("In short: "), "In short: <<The plan for spring>> is ready."),
            ("before a link in a bookmark opening the paragraph",
             para(bookmark[0], link("The plan for spring", "Hyperlink"), bookmark[1], run(" is ready.")),
             self.lead("In short: "), "In short: [bm<a>The plan for spring</a>] is ready."),
        ]

    def test_words_added_at_a_containers_edge_go_outside_it(self):
        for form, control, written in self.FORMS:
            for name, paragraph, change, view in self.cases(control):
                with self.subTest(form=form, case=name):
                    source = written(dx.valid_docx([paragraph, self.REFERENCE]))
                    doc = file_docs.DocxDoc(source)
                    rendered = doc.render([change(doc.paragraphs[0]), doc.paragraphs[1]])
                    self.assertEqual(dx.package_faults(rendered.data), [])
                    self.assertEqual(dx.inline_view(rendered.data),
                                     [view, "As said in {REF plan \\h|The plan for spring}, we go."])
                    self.assertEqual(rendered.kept, 0)
                    # The added words take neither the link's style nor the control's formatting.
                    self.assertEqual(dx.formatted_words(rendered.data), dx.formatted_words(source))
                    if "bookmark" in name:
                        # What a cross-reference to the bookmark reads once fields are updated.
                        self.assertEqual(dx.bookmark_words(rendered.data, "plan"), "The plan for spring")

    def test_added_words_are_formatted_as_the_paragraphs_plain_words(self):
        change = ('<w:rPrChange w:id="9" w:author="Sato" w:date="2024-05-10T10:00:00Z"><w:rPr><w:i/></w:rPr>'
                  '</w:rPrChange>')
        changed_bold = '<w:r><w:rPr><w:b/>%s</w:rPr><w:t xml:space="preserve"> is online.</w:t></w:r>' % change
        cases = [
            # (name, paragraph, rewrite, the bold words after it)
            ("bold words after a link", para(link("The project page", "Hyperlink"), run(" is online.", bold=True)),
             self.lead("In short: "), ["In short: ", " is online."]),
            ("bold words before a control", para(run("Signed by ", bold=True), word_control("text", "Sato")),
             self.tail(", as typed."), ["Signed by ", "Sato", ", as typed."]),
            # Another author's change of formatting stays theirs: the added words take the formatting only.
            ("words whose formatting another author changed", para(link("The project page", "Hyperlink"), changed_bold),
             self.lead("In short: "), ["In short: ", " is online."]),
        ]
        for form, written in (("Word's", lambda data: data), ("pretty-printed", dx.pretty_form)):
            for name, paragraph, rewrite, bold in cases:
                with self.subTest(form=form, case=name):
                    doc = file_docs.DocxDoc(written(dx.valid_docx([paragraph])))
                    rendered = doc.render([rewrite(doc.paragraphs[0])])
                    self.assertEqual((dx.package_faults(rendered.data), rendered.kept), ([], 0))
                    self.assertEqual(dx.bold_words(rendered.data), bold)
                    self.assertEqual(dx.nested_run_properties(rendered.data), [])
                    self.assertEqual(dx.members(rendered.data)["word/document.xml"].count(b"<w:rPrChange "),
                                     paragraph.count("<w:rPrChange "))

    def test_no_run_is_added_inside_what_a_rewrite_keeps(self):
        begin, separate, end = ('<w:r><w:fldChar w:fldCharType="%s"/></w:r>' % kind for kind in ("begin", "separate", "end"))
        insertion = '<w:ins w:id="7" w:author="Sato">'
        cases = [
            ("a link in another author's insertion",
             para(insertion, link("The project page"), "</w:ins>", run(" is online.")), self.lead("In short: ")),
            ("words after a link in another author's insertion closing the paragraph",
             para(run("See "), insertion, link("the project page"), "</w:ins>"), self.tail(", kept online.")),
            ("a bookmark in a field's result",
             para(begin, '<w:r><w:instrText xml:space="preserve"> TOC \\o </w:instrText></w:r>', separate,
                  self.BOOKMARK[0], run("The plan for spring"), self.BOOKMARK[1], end, run(" is ready.")),
             self.lead("In short: ")),
        ]
        for name, paragraph, rewrite in cases:
            with self.subTest(name):
                source = dx.valid_docx([paragraph])
                doc = file_docs.DocxDoc(source)
                rendered = doc.render([rewrite(doc.paragraphs[0])])
                self.assertEqual((dx.inline_view(rendered.data), rendered.kept), (dx.inline_view(source), 1))


if __name__ == "__main__":
    unittest.main()
