"""Paragraphs with inline elements, as word processors write them, and the English ones' view
after `spelled_out`: a rewrite that changes words inside every paragraph, as a model's does.
Tests of a document's form put it in place of the engine's own, which changes the first
paragraph only."""

import re

_SPELLING = {
    "en": [(re.compile(r"\b([Dd])on't\b"), r"\1o not"), (re.compile(r"\b([Cc])an't\b"), r"\1annot"),
           (re.compile(r"\bI'm\b"), "I am"), (re.compile(r"\b([Ii])t's\b"), r"\1t is"),
           (re.compile(r"\b([Ww])e're\b"), r"\1e are"), (re.compile(r"\b([Ww])on't\b"), r"\1ill not")],
    "ja": [(re.compile(r"!"), "！"), (re.compile(r"\?"), "？"), (re.compile(r"(?<=[\u3040-\u9fff]),"), "、")],
}


def spell_out(paragraph, lang):
    """Contractions spelled out in English; full-width marks in Japanese."""
    for pattern, repl in _SPELLING[lang]:
        paragraph = pattern.sub(repl, paragraph)
    return paragraph


def spelled_out(paragraphs, lang, sid=None):
    """In place of `files.restyle`: every paragraph spelled out."""
    return [spell_out(paragraph, lang) for paragraph in paragraphs]


def run(text, bold=False):
    props = "<w:rPr><w:b/></w:rPr>" if bold else ""
    return '<w:r>%s<w:t xml:space="preserve">%s</w:t></w:r>' % (props, text)


def para(*inner):
    return "<w:p>%s</w:p>" % "".join(inner)


FOOTNOTE = '<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="1"/></w:r>'


def field(code, result, marks=None):
    """A field; `marks` maps a mark's type ("begin", "separate", "end") to what that mark holds
    (a form field's data, whitespace, a comment), the others written empty."""
    def mark(kind):
        inner = (marks or {}).get(kind)
        if inner is None:
            return '<w:r><w:fldChar w:fldCharType="%s"/></w:r>' % kind
        return '<w:r><w:fldChar w:fldCharType="%s">%s</w:fldChar></w:r>' % (kind, inner)

    return (mark("begin") + '<w:r><w:instrText xml:space="preserve"> %s </w:instrText></w:r>' % code
            + mark("separate") + run(result) + mark("end"))


def inserted(*texts):
    """Another author's tracked insertion, a run per text (word processors split one at every
    change of formatting or of editing session)."""
    return '<w:ins w:id="7" w:author="Sato" w:date="2024-05-10T10:00:00Z">%s</w:ins>' % "".join(map(run, texts))


def link(text, style=None):
    """A hyperlink; `style` is its runs' character style (Word's "Hyperlink")."""
    props = '<w:rPr><w:rStyle w:val="%s"/></w:rPr>' % style if style else ""
    return '<w:hyperlink r:id="rIdL"><w:r>%s<w:t xml:space="preserve">%s</w:t></w:r></w:hyperlink>' % (props, text)


# What tells a content control's kind, as Word writes it in the control's properties.
_CONTROL_KINDS = {
    "text": "<w:text/>",
    "drop-down": ('<w:dropDownList><w:listItem w:displayText="Low" w:value="Low"/>'
                  '<w:listItem w:displayText="Medium" w:value="Medium"/></w:dropDownList>'),
    "check box": ('<w14:checkbox><w14:checked w14:val="1"/><w14:checkedState w14:val="2612" w14:font="MS Gothic"/>'
                  '<w14:uncheckedState w14:val="2610" w14:font="MS Gothic"/></w14:checkbox>'),
    "date": ('<w:date w:fullDate="2024-05-10T00:00:00Z"><w:dateFormat w:val="yyyy-MM-dd"/><w:lid w:val="en-GB"/>'
             '<w:storeMappedDataAs w:val="dateTime"/><w:calendar w:val="gregorian"/></w:date>'),
}


def word_control(kind, text):
    """A content control inside a paragraph as Word writes it: named, with its own formatting."""
    font = '<w:rFonts w:ascii="MS Gothic" w:hAnsi="MS Gothic"/>' if kind == "check box" else '<w:b/>'
    return ('<w:sdt><w:sdtPr><w:rPr>%s</w:rPr><w:alias w:val="Field"/><w:tag w:val="field"/>'
            '<w:id w:val="-1402128270"/>%s</w:sdtPr><w:sdtEndPr/><w:sdtContent>'
            '<w:r><w:rPr>%s</w:rPr><w:t>%s</w:t></w:r></w:sdtContent></w:sdt>'
            % (font, _CONTROL_KINDS[kind], font, text))


def libreoffice_control(kind, text):
    """A content control as LibreOffice writes it: a text control's properties empty, an empty
    run before its text (put through `start_end_form` for LibreOffice's tags)."""
    props = "" if kind == "text" else _CONTROL_KINDS[kind]
    return ('<w:sdt><w:sdtPr>%s</w:sdtPr><w:sdtContent><w:r><w:rPr/></w:r>'
            '<w:r><w:rPr/><w:t>%s</w:t></w:r></w:sdtContent></w:sdt>' % (props, text))


def ruby(base, reading):
    return ('<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val="distributeSpace"/></w:rubyPr><w:rt>%s</w:rt>'
            '<w:rubyBase>%s</w:rubyBase></w:ruby></w:r>' % (run(reading), run(base)))


SOFT_HYPHEN = "<w:r><w:t>Straw</w:t><w:softHyphen/><w:t>berry</w:t></w:r>"
BOOKMARK = '<w:bookmarkStart w:id="3" w:name="here"/>%s<w:bookmarkEnd w:id="3"/>'

# (name, paragraph, its view after an English rewrite)
ENGLISH = [
    ("footnote mid-sentence", para(run("It's late"), FOOTNOTE, run(" and we're tired.")),
     "It is late[fn] and we are tired."),
    ("date field", para(run("Today is "), field("DATE \\@ \"d MMMM yyyy\"", "10 May 2024"), run(" and I'm here.")),
     "Today is {DATE \\@ \"d MMMM yyyy\"|10 May 2024} and I am here."),
    ("tracked insertion", para(run("I "), inserted("don't "), run("think it's so.")),
     # The insertion is another author's change: its words stay as they were.
     "I <ins>don't </ins>think it is so."),
    # Its runs meet inside words the rewrite changes; the rest of the paragraph is still written.
    ("tracked insertion in two runs", para(run("So "), inserted("don'", "t worry"), run(", it's fine.")),
     "So <ins>don't worry</ins>, it is fine."),
    ("hyperlink", para(run("See "), link("the page, it's new"), run(" today, don't wait.")),
     "See <a>the page, it is new</a> today, do not wait."),
    ("soft hyphen and bookmark", para(run("We're eating "), SOFT_HYPHEN, BOOKMARK % run(" now, it's good.")),
     "We are eating Straw~berry[bm now, it is good.]"),
    ("formatting", para(run("Don't", bold=True), run(" stop, it's "), run("fine", bold=True), run(".")),
     "Do not stop, it is fine."),
]
