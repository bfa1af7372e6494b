"""A small .docx as an office suite writes one: styles, a table, a list, header and footer,
a footnote, a comment, a page break, a text box with its fallback copy, ruby and a field."""

import io
import posixpath
import re
import xml.etree.ElementTree as ET
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
NS = ('xmlns:w="%s" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
      'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
      'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" '
      'xmlns:v="urn:schemas-microsoft-com:vml" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" mc:Ignorable="w14"' % W)

PARA = '<w:p w14:paraId="1A2B3C4D"><w:pPr><w:pStyle w:val="%s"/><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr>%s</w:p>'
RUN = '<w:r><w:rPr><w:b/></w:rPr><w:t>%s</w:t></w:r>'
RUN_PLAIN = '<w:r><w:t xml:space="preserve">%s</w:t></w:r>'

TEXTBOX = ('<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wps:wsp><wps:txbx>'
           '<w:txbxContent><w:p><w:r><w:t>枠の中の文です。</w:t></w:r></w:p></w:txbxContent>'
           '</wps:txbx></wps:wsp></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox>'
           '<w:txbxContent><w:p><w:r><w:t>枠の中の文です。</w:t></w:r></w:p></w:txbxContent>'
           '</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>')
RUBY = ('<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val="distributeSpace"/></w:rubyPr>'
        '<w:rt><w:r><w:t>かんじ</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>漢字</w:t></w:r></w:rubyBase>'
        '</w:ruby></w:r>')
FIELD = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText>'
         '</w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>3</w:t></w:r>'
         '<w:r><w:fldChar w:fldCharType="end"/></w:r>')


def body():
    return "".join([
        PARA % ("Heading1", RUN % "報告書です!"),
        PARA % ("Normal", RUN_PLAIN % "最初の文です!" + RUN % "太字の続きです!"
                + '<w:r><w:tab/><w:t>タブの後です!</w:t></w:r>'
                + '<w:r><w:footnoteReference w:id="1"/></w:r>'),
        '<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/>'
        '<w:gridCol w:w="4000"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr>'
        + PARA % ("Normal", RUN % "左の欄です!") + '</w:tc><w:tc>' + PARA % ("Normal", RUN % "右の欄です!")
        + '</w:tc></w:tr></w:tbl>',
        '<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr>'
        '<w:commentRangeStart w:id="0"/>' + RUN % "箇条書きです!" + '<w:commentRangeEnd w:id="0"/>'
        '<w:r><w:commentReference w:id="0"/></w:r></w:p>',
        '<w:p><w:r><w:br w:type="page"/></w:r></w:p>',
        '<w:p>' + RUN_PLAIN % "図の説明です!" + TEXTBOX + '</w:p>',
        '<w:p>' + RUBY + RUN_PLAIN % "を含む文です!" + '</w:p>',
        '<w:p>' + RUN_PLAIN % "ページ番号は" + FIELD + RUN_PLAIN % "です!" + '</w:p>',
        '<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>',
    ])


def document_xml():
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<w:document %s><w:body>%s'
            '</w:body></w:document>' % (NS, body()))


def part(root, inner):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<w:%s %s>%s</w:%s>'
            % (root, NS, inner, root))


PARTS = {
    "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
    "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>',
    "word/styles.xml": part("styles", '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/></w:style>'),
    "word/numbering.xml": part("numbering", '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>'),
    "word/header1.xml": part("hdr", '<w:p><w:r><w:t>社外秘</w:t></w:r></w:p>'),
    "word/footer1.xml": part("ftr", '<w:p><w:r><w:t>1ページ</w:t></w:r></w:p>'),
    "word/comments.xml": part("comments", '<w:comment w:id="0" w:author="佐藤"><w:p><w:r><w:t>他人のコメントです。</w:t></w:r></w:p></w:comment>'),
    "word/footnotes.xml": part("footnotes",
                               '<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>'
                               '<w:footnote w:id="1"><w:p><w:r><w:t>脚注の文です。</w:t></w:r></w:p></w:footnote>'),
    "word/endnotes.xml": part("endnotes", '<w:endnote w:id="1"><w:p><w:r><w:t>文末脚注の文です。</w:t></w:r></w:p></w:endnote>'),
    "word/media/image1.png": b"\x89PNG\r\n\x1a\n" + bytes(range(256)),
}


def rich_docx(document=None, stored=("word/media/image1.png",), parts=None):
    """The rich package; `parts` replaces parts other than the document."""
    parts = dict(PARTS, **(parts or {}))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        for name, data in [("[Content_Types].xml", parts["[Content_Types].xml"]),
                           ("word/document.xml", document or document_xml())] + \
                [(name, data) for name, data in parts.items() if name != "[Content_Types].xml"]:
            method = zipfile.ZIP_STORED if name in stored else zipfile.ZIP_DEFLATED
            archive.writestr(zipfile.ZipInfo(name, (2024, 5, 10, 10, 0, 0)), data, compress_type=method)
    return out.getvalue()


def members(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return {info.filename: archive.read(info) for info in archive.infolist()}


# -- a complete package with notes and a hyperlink, and what a rewrite must leave true of it

R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
_REL_TYPE = R + "/"
_WORD_MAIN = "application/vnd.openxmlformats-officedocument.wordprocessingml."


def valid_docx(paragraphs):
    """A package as a word processor writes it: every part typed, every relationship resolved."""
    notes = ('<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>'
             '<w:footnote w:id="1"><w:p><w:r><w:t>A note.</w:t></w:r></w:p></w:footnote>')
    parts = {
        "[Content_Types].xml": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/word/document.xml" ContentType="%sdocument.main+xml"/>'
            '<Override PartName="/word/footnotes.xml" ContentType="%sfootnotes+xml"/></Types>'
            % (_WORD_MAIN, _WORD_MAIN)),
        "_rels/.rels": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="%sofficeDocument" Target="word/document.xml"/></Relationships>'
            % _REL_TYPE),
        "word/_rels/document.xml.rels": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rIdF" Type="%sfootnotes" Target="footnotes.xml"/>'
            '<Relationship Id="rIdL" Type="%shyperlink" Target="https://example.com/" TargetMode="External"/>'
            '</Relationships>' % (_REL_TYPE, _REL_TYPE)),
        "word/document.xml": part("document", "<w:body>%s<w:sectPr/></w:body>" % "".join(paragraphs)),
        "word/footnotes.xml": part("footnotes", notes),
    }
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in parts.items():
            archive.writestr(name, data)
    return out.getvalue()


_EMPTY_ELEMENT = re.compile(r"<([A-Za-z_][\w.:-]*)((?:[^>\"'/]|\"[^\"]*\"|'[^']*')*)/>")


def start_end_form(data):
    """The package with every empty element of its XML written as a start tag and its end tag,
    as LibreOffice writes them (`<w:tab></w:tab>` for `<w:tab/>`)."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as source, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for info in source.infolist():
            body = source.read(info)
            if info.filename.endswith((".xml", ".rels")):
                body = _EMPTY_ELEMENT.sub(r"<\1\2></\1>", body.decode("utf-8")).encode("utf-8")
            archive.writestr(info.filename, body)
    return out.getvalue()


_TAG_BEFORE_TAG = re.compile(r"(<[^>]+>)(?=<)")
_TEXT_START = re.compile(r"<w:t(?:\s[^>]*)?>$")


def pretty_form(data):
    """The package with its document's XML pretty-printed: a line break and an indent between
    every two tags, except inside a text holder."""
    def indent(match):
        tag = match.group(1)
        return tag if _TEXT_START.match(tag) else tag + "\n  "

    parts = members(data)
    parts["word/document.xml"] = _TAG_BEFORE_TAG.sub(indent, parts["word/document.xml"].decode("utf-8")).encode("utf-8")
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, body in parts.items():
            archive.writestr(name, body)
    return out.getvalue()


def package_faults(data):
    """What keeps a package from opening: relationships to missing parts, untyped parts."""
    faults = []
    parts = members(data)
    types = ET.fromstring(parts["[Content_Types].xml"])
    defaults = {e.get("Extension").lower() for e in types if e.tag.endswith("Default")}
    overrides = {e.get("PartName") for e in types if e.tag.endswith("Override")}
    for name, body in parts.items():
        if name == "[Content_Types].xml" or name.endswith("/"):
            continue
        if "/" + name not in overrides and name.rsplit(".", 1)[-1].lower() not in defaults:
            faults.append("no content type: " + name)
        if name.endswith(".rels"):
            base = posixpath.dirname(posixpath.dirname(name))
            for rel in ET.fromstring(body):
                if rel.get("TargetMode") == "External":
                    continue
                target = posixpath.normpath(posixpath.join(base, rel.get("Target"))).lstrip("/")
                if target not in parts:
                    faults.append("unresolved %s -> %s" % (name, target))
        else:
            try:
                ET.fromstring(body)
            except ET.ParseError as error:
                faults.append("not well formed: %s (%s)" % (name, error))
    return faults


_MARKS = {"footnoteReference": "[fn]", "endnoteReference": "[en]", "softHyphen": "~", "noBreakHyphen": "[nbh]",
          "bookmarkStart": "[bm", "bookmarkEnd": "]", "commentRangeStart": "<<", "commentRangeEnd": ">>",
          "tab": "\t", "br": "\n"}


def inline_view(data):
    """Each body paragraph with its text and its inline elements in order: fields as {code|result},
    tracked insertions, hyperlinks and content controls as <ins>…</ins>, <a>…</a> and <c>…</c>, ruby as (base/reading)."""
    root = ET.fromstring(members(data)["word/document.xml"])
    w = "{%s}" % W

    def walk(element, out):
        local = element.tag[len(w):] if element.tag.startswith(w) else element.tag
        if local in ("t", "delText"):
            out.append(element.text or "")
        elif local == "instrText":
            out.append((element.text or "").strip())
        elif local == "fldChar":
            out.append({"begin": "{", "separate": "|", "end": "}"}[element.get(w + "fldCharType")])
        elif local in _MARKS:
            out.append(_MARKS[local])
        elif local in ("sdtPr", "sdtEndPr"):
            return
        elif local in ("ins", "hyperlink", "del", "sdt"):
            tag = {"hyperlink": "a", "sdt": "c"}.get(local, local)
            out.append("<%s>" % tag)
            for child in element:
                walk(child, out)
            out.append("</%s>" % tag)
        elif local == "ruby":
            reading = "".join(t.text or "" for t in element.find(w + "rt").iter(w + "t"))
            base = "".join(t.text or "" for t in element.find(w + "rubyBase").iter(w + "t"))
            out.append("(%s/%s)" % (base, reading))
        elif local != "rPr":
            for child in element:
                walk(child, out)

    paragraphs = []
    for para in root.find(w + "body").findall(w + "p"):
        out = []
        walk(para, out)
        paragraphs.append("".join(out))
    return paragraphs


def bold_words(data):
    """The text of every bold run of the body, in order."""
    root = ET.fromstring(members(data)["word/document.xml"])
    w = "{%s}" % W
    return ["".join(t.text or "" for t in run.iter(w + "t"))
            for run in root.iter(w + "r") if run.find(w + "rPr/" + w + "b") is not None]


def nested_run_properties(data):
    """The text of every body run whose properties hold run properties of their own, which only
    a record of a change of formatting (w:rPrChange) may: Word refuses such a document."""
    root = ET.fromstring(members(data)["word/document.xml"])
    w = "{%s}" % W
    return ["".join(t.text or "" for t in run.iter(w + "t"))
            for run in root.iter(w + "r") if run.find(w + "rPr/" + w + "rPr") is not None]


def formatted_words(data):
    """The text of every body run with formatting of its own (direct or a character style)."""
    root = ET.fromstring(members(data)["word/document.xml"])
    w = "{%s}" % W
    out = []
    for run in root.iter(w + "r"):
        props = run.find(w + "rPr")
        if props is not None and len(props):
            out.append("".join(t.text or "" for t in run.iter(w + "t")))
    return out


def bookmark_words(data, name):
    """The text the body's bookmark `name` covers: what a cross-reference to it reads."""
    root = ET.fromstring(members(data)["word/document.xml"])
    w = "{%s}" % W
    ident, out = None, []
    for element in root.iter():
        if element.tag == w + "bookmarkStart" and element.get(w + "name") == name:
            ident = element.get(w + "id")
        elif element.tag == w + "bookmarkEnd" and ident is not None and element.get(w + "id") == ident:
            return "".join(out)
        elif element.tag == w + "t" and ident is not None:
            out.append(element.text or "")
    return None
