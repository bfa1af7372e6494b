"""A small .docx as an office suite writes one: styles, a table, a list, header and footer,
a footnote, a comment, a page break, a text box with its fallback copy, ruby and a field."""

import io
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


def rich_docx(document=None, stored=("word/media/image1.png",)):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        for name, data in [("[Content_Types].xml", PARTS["[Content_Types].xml"]),
                           ("word/document.xml", document or document_xml())] + \
                [(name, data) for name, data in PARTS.items() if name != "[Content_Types].xml"]:
            method = zipfile.ZIP_STORED if name in stored else zipfile.ZIP_DEFLATED
            archive.writestr(zipfile.ZipInfo(name, (2024, 5, 10, 10, 0, 0)), data, compress_type=method)
    return out.getvalue()


def members(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return {info.filename: archive.read(info) for info in archive.infolist()}
