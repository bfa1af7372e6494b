"""Mail as common mail programs write it, built byte for byte."""

import base64
from email.message import EmailMessage, MIMEPart
import os

OWN = "お世話になっております。資料を確認しました。来週までに修正版をお送りします。"
OWN_EN = "Thanks for the notes. I will send the revised plan by Friday."


def raw_mail(body, sender="yamada@example.com", ctype="text/plain", charset="utf-8", cte="8bit",
             headers=None, to="team@example.com"):
    """A message's bytes, addressed `to`; `body` is bytes, or text written in UTF-8."""
    if isinstance(body, str):
        body = body.encode("utf-8")
    if cte == "base64":
        body = base64.encodebytes(body)
    lines = ["From: %s" % sender, "To: %s" % to, "Subject: test",
             "Date: Fri, 10 May 2024 10:00:00 +0900", "MIME-Version: 1.0"]
    lines.append("Content-Type: %s%s" % (ctype, "; charset=%s" % charset if charset else ""))
    lines.append("Content-Transfer-Encoding: %s" % cte)
    lines += ["%s: %s" % item for item in (headers or {}).items()]
    return ("\n".join(lines) + "\n\n").encode("ascii") + body


def to_iso2022jp(text):
    """ISO-2022-JP as Windows mail programs write it: JIS pairs taken from Windows-31J, so that
    NEC and IBM extension characters come through."""
    out = bytearray()
    mode = "ascii"
    for ch in text:
        data = ch.encode("cp932")
        if len(data) == 1:
            if mode != "ascii":
                out += b"\x1b(B"
                mode = "ascii"
            out += data
            continue
        if mode != "jis":
            out += b"\x1b$B"
            mode = "jis"
        lead, trail = data
        if lead >= 0xE0:
            lead -= 0x40
        row = (lead - 0x81) * 2 + 0x21
        if trail >= 0x9F:
            out += bytes((row + 1, trail - 0x7E))
        else:
            out += bytes((row, trail - 0x1F - (1 if trail >= 0x80 else 0)))
    if mode != "ascii":
        out += b"\x1b(B"
    return bytes(out)


def mbox(messages, separator=b"From sender@example.com Fri May 10 10:00:00 2024\n"):
    """An mbox of raw messages, escaping body lines that start with "From " (mboxrd)."""
    out = bytearray()
    for message in messages:
        out += separator
        for line in message.split(b"\n"):
            stripped = line.lstrip(b">")
            out += (b">" + line if stripped.startswith(b"From ") else line) + b"\n"
        out += b"\n"
    return bytes(out)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)
    return path


def apple_mail(layout, sender="yamada@example.com"):
    """A message as Apple Mail builds it, from a layout: ("plain", text), ("html", markup),
    ("jpeg", name) for an inline picture, ("file", name, text) for an attached text file, or
    (multipart subtype, [layouts])."""
    message = EmailMessage()
    message["From"] = sender
    message["To"] = "team@example.com"
    message["Subject"] = "現場の写真"
    message["Date"] = "Fri, 10 May 2024 10:00:00 +0900"
    _fill(message, layout, [0])
    message["Mime-Version"] = "1.0 (Mac OS X Mail 16.0 \\(3774.600.62\\))"
    return message.as_bytes()


def _fill(part, layout, counter):
    kind = layout[0]
    if kind == "plain":
        part.set_content(layout[1], cte="quoted-printable")
    elif kind == "html":
        part.set_content(layout[1], subtype="html", cte="quoted-printable")
    elif kind == "jpeg":
        part.set_content(b"\xff\xd8\xff\xe0 picture", maintype="image", subtype="jpeg", disposition="inline",
                         filename=layout[1], cid="<%s@apple.example>" % layout[1])
    elif kind == "file":
        part.set_content(layout[2], disposition="inline", filename=layout[1])
    else:
        counter[0] += 1
        part["Content-Type"] = 'multipart/%s; boundary="Apple-Mail=_5A3C1E07-%d"' % (kind, counter[0])
        for sub in layout[1]:
            subpart = MIMEPart()
            _fill(subpart, sub, counter)
            part.attach(subpart)
