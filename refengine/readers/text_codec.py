"""Turning the bytes of a document or a mail body into text, or refusing them.

Japanese writing arrives in UTF-8, Windows-31J (labelled Shift_JIS), EUC-JP or ISO-2022-JP with
Windows' extensions (①, ㈱, 髙); English may arrive in Windows-1252. A text that decodes only
with replacement characters, or that reads as mojibake, is refused: training on it would teach
garbage. Plain-text documents remember their encoding, BOM and line endings so that a rewrite
can be written back the same way.
"""

import codecs
import re

from .safe_open import ReadError

_SJIS_LABELS = {"shift_jis", "shift-jis", "sjis", "x-sjis", "s-jis", "shift_jis-2004", "windows-31j",
                "cp932", "ms932", "ms_kanji", "csshiftjis", "x-ms-cp932"}
_JIS_LABELS = {"iso-2022-jp", "iso2022jp", "iso-2022-jp-1", "iso-2022-jp-2", "iso-2022-jp-3",
               "iso-2022-jp-ext", "csiso2022jp", "cp50220", "cp50221", "cp50222"}
_EUC_LABELS = {"euc-jp", "eucjp", "euc_jp", "x-euc-jp", "cseucpkdfmtjapanese"}
_WESTERN_LABELS = {"iso-8859-1", "latin-1", "latin1", "windows-1252", "cp1252", "us-ascii", "ascii",
                   "iso-8859-15"}

# Characters a Windows-1252 English text plausibly holds beyond ASCII.
_WESTERN = re.compile(r"[\u00a0-\u00ff\u2013\u2014\u2018\u2019\u201c\u201d\u2022\u2026\u20ac\u2122\u0152\u0153\u0160\u0161\u017d\u017e\u0178]")
_KANA = re.compile(r"[\u3041-\u3096\u30a1-\u30fa\u30fc]")
_JA_GOOD = re.compile(r"[\u3000-\u303f\u3041-\u3096\u30a1-\u30ff\u4e00-\u9fff\uff01-\uff5e\u2460-\u24ff\u3200-\u33ff]")
# Signs of text decoded with the wrong table: replacement characters, C1 controls, UTF-8 read
# as Latin-1 or Windows-1252, UTF-8 read as Windows-31J (a kanji glued to half-width kana).
# What a UTF-8 continuation byte becomes when read as Windows-1252 or Latin-1.
_CONT = ("[\u0080-\u00bf\u20ac\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039"
         "\u0152\u017d\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153"
         "\u017e\u0178]")
_GARBLE = re.compile(
    "\ufffd|[\u0080-\u009f]|[\u00c2-\u00df]%s|[\u00e0-\u00ef]%s%s|"
    "[\u4e00-\u9fff][\uff61-\uff9f]|[\ue000-\uf8ff]" % (_CONT, _CONT, _CONT))
# Kanji that lead the two-byte pairs of UTF-8 hiragana and katakana read as Windows-31J.
_UTF8_AS_SJIS = re.compile(r"[縺繧繝]")


def looks_garbled(text):
    hits = len(_GARBLE.findall(text))
    if "\ufffd" in text or hits >= 2:
        return True
    lead = len(_UTF8_AS_SJIS.findall(text))
    return lead >= 3 and lead * 5 >= len(_KANA.findall(text)) + lead


class Decoded:
    """A text with what is needed to write it back as it came."""

    def __init__(self, text, encoding, bom=b"", newline="\n"):
        self.text = text
        self.encoding = encoding
        self.bom = bom
        self.newline = newline

    def encode(self, text):
        """`text` (with "\\n" line ends) in the source's encoding, BOM and line ends, or None
        when the encoding cannot hold it."""
        try:
            return self.bom + text.replace("\n", self.newline).encode(self.encoding)
        except UnicodeEncodeError:
            return None


def newline_of(text):
    crlf = text.count("\r\n")
    lone_cr = text.count("\r") - crlf
    lone_lf = text.count("\n") - crlf
    if crlf and crlf >= lone_lf and crlf >= lone_cr:
        return "\r\n"
    if lone_cr > lone_lf:
        return "\r"
    return "\n"


def _jis_pair(first, second):
    """A JIS X 0208 pair (with the NEC and IBM rows) as Windows-31J bytes."""
    lead = ((first - 0x21) >> 1) + 0x81
    if lead > 0x9F:
        lead += 0x40
    if first % 2:
        trail = second + 0x1F + (1 if second >= 0x60 else 0)
    else:
        trail = second + 0x7E
    return bytes((lead, trail))


def decode_iso2022jp(data):
    """ISO-2022-JP as mail programs write it, with the Windows extensions Python's codec lacks."""
    out = []
    mode = "ascii"
    index = 0
    size = len(data)
    while index < size:
        byte = data[index]
        if byte == 0x1B:
            seq = data[index:index + 3]
            if seq in (b"\x1b(B", b"\x1b(J"):
                mode = "ascii"
            elif seq in (b"\x1b$B", b"\x1b$@"):
                mode = "jis"
            elif seq == b"\x1b(I":
                mode = "kana"
            else:
                # JIS X 0212 and other sets: the library's codec knows them.
                return data.decode("iso2022_jp_2")
            index += 3
        elif byte == 0x0E:
            mode, index = "kana", index + 1
        elif byte == 0x0F:
            mode, index = "ascii", index + 1
        elif byte >= 0x80:
            raise UnicodeDecodeError("iso-2022-jp", data, index, index + 1, "8-bit byte")
        elif mode == "ascii" or byte in (0x0A, 0x0D):
            out.append(chr(byte))
            index += 1
        elif mode == "kana":
            if not 0x21 <= byte <= 0x5F:
                raise UnicodeDecodeError("iso-2022-jp", data, index, index + 1, "kana")
            out.append(bytes((byte + 0x80,)).decode("cp932"))
            index += 1
        else:
            if index + 1 >= size or not (0x21 <= byte <= 0x7E and 0x21 <= data[index + 1] <= 0x7E):
                raise UnicodeDecodeError("iso-2022-jp", data, index, index + 1, "pair")
            out.append(_jis_pair(byte, data[index + 1]).decode("cp932"))
            index += 2
    return "".join(out)


def _strict(data, encoding):
    try:
        if encoding == "iso-2022-jp":
            return decode_iso2022jp(data)
        return data.decode(encoding)
    except (UnicodeDecodeError, LookupError, ValueError):
        return None


def _ja_score(text):
    wide = [ch for ch in text if ord(ch) > 0x7F]
    if not wide:
        return 1.0
    good = len(_JA_GOOD.findall(text))
    bad = len(wide) - good
    return (good - 3 * bad) / len(wide)


def _western(text):
    wide = sum(1 for ch in text if ord(ch) > 0x7F)
    return wide == len(_WESTERN.findall(text))


def guess(data):
    """(text, encoding) of bytes without a trustworthy label; ReadError when none reads cleanly."""
    if b"\x1b$" in data or b"\x1b(" in data:
        text = _strict(data, "iso-2022-jp")
        if text is not None and not looks_garbled(text):
            return text, "iso-2022-jp"
    text = _strict(data, "utf-8")
    if text is not None:
        # Bytes of another encoding hardly ever form valid UTF-8: a garbled one stays garbled.
        if looks_garbled(text):
            raise ReadError("unreadable")
        return text, "utf-8"
    japanese = []
    for encoding in ("cp932", "euc_jp"):
        text = _strict(data, encoding)
        if text is not None and not looks_garbled(text):
            japanese.append((_ja_score(text), encoding, text))
    japanese.sort(key=lambda item: item[0], reverse=True)
    if japanese and _KANA.search(japanese[0][2]) and japanese[0][0] > 0:
        return japanese[0][2], japanese[0][1]
    text = _strict(data, "cp1252")
    if text is not None and _western(text) and not looks_garbled(text):
        return text, "cp1252"
    if japanese and japanese[0][0] > 0.5:
        return japanese[0][2], japanese[0][1]
    raise ReadError("unreadable")


def codec_for_label(label):
    """The codec that reads what a mail labels `label`; None for a label to ignore."""
    label = (label or "").strip().strip('"').lower()
    if not label or label in ("us-ascii", "ascii", "unknown-8bit", "x-unknown", "8bit"):
        return None
    if label in _SJIS_LABELS:
        return "cp932"
    if label in _JIS_LABELS:
        return "iso-2022-jp"
    if label in _EUC_LABELS:
        return "euc_jp"
    if label in _WESTERN_LABELS:
        return "cp1252"
    try:
        return codecs.lookup(label).name
    except (LookupError, ValueError, TypeError):
        return None


# Bytes a codec could not read, kept by the "surrogateescape" handler as lone surrogates.
_UNREAD = re.compile("[\udc80-\udcff]+")
# Characters beyond ASCII read well for each place a slip is forgiven in.
_READ_PER_UNREAD = 100


def _without_unread(data, codec):
    """The bytes read in `codec` with those it cannot read left out (a body cut short inside a
    character, a byte lost in transit), or None when they are more than a slip: more than one
    place it cannot read, and more than one for each `_READ_PER_UNREAD` characters beyond ASCII
    that it can (a Windows-31J body labelled UTF-8, bytes no table reads)."""
    try:
        text = data.decode(codec, "surrogateescape")
    except (LookupError, ValueError):
        return None
    unread = len(_UNREAD.findall(text))
    text = _UNREAD.sub("", text)
    read = sum(1 for ch in text if ord(ch) > 0x7F)
    return text if unread <= max(1, read // _READ_PER_UNREAD) else None


def decode_labelled(data, label):
    """A mail body in its labelled charset; bytes it cannot read are left out rather than read
    in another table, which turns them into other letters ("縺" from a UTF-8 body cut short). A
    body the label does not fit is guessed, and one nothing reads cleanly is
    ReadError("unreadable")."""
    codec = codec_for_label(label)
    if codec is None or (codec == "cp1252" and not data.isascii()):
        # Unlabelled or "Latin-1" 8-bit bodies are as often Japanese as not.
        if data.isascii() and b"\x1b" not in data:
            return data.decode("ascii")
        return guess(data)[0]
    text = _strict(data, codec)
    if text is None and codec != "iso-2022-jp":
        text = _without_unread(data, codec)
    if text is None or looks_garbled(text):
        return guess(data)[0]
    return text


def decode_document(data):
    """A plain-text document's Decoded text; ReadError("unreadable") when it reads only garbled."""
    for bom, encoding in ((codecs.BOM_UTF8, "utf-8"), (codecs.BOM_UTF16_LE, "utf-16-le"),
                          (codecs.BOM_UTF16_BE, "utf-16-be")):
        if data.startswith(bom):
            text = _strict(data[len(bom):], encoding)
            if text is None or looks_garbled(text):
                raise ReadError("unreadable")
            return Decoded(text, encoding, bom, newline_of(text))
    text, encoding = guess(data)
    return Decoded(text, encoding, b"", newline_of(text))
