"""Small material built in a temporary folder: documents, mail and a business letter."""

import io
import os
import zipfile
from email.message import EmailMessage

from tests import engine_harness  # noqa: F401 - puts the engine folder on the path
from readers import doc_readers  # noqa: E402

REPORT = ("新しい記録方法を三週間試した。入力にかかる時間は一件あたり平均で四十秒短くなり、"
          "記入漏れも月に十二件から五件に減った。一方で、夜間の担当者からは画面の文字が小さいという声が出た。")

# A letter with five places of names: the addressee, the company, the writer twice, the manager.
LETTER = ("佐藤さん\n\nお世話になっております。株式会社ミライ商事の山田と申します。" + REPORT
          + "田中部長にも共有しました。\n\nよろしくお願いします。\n山田")
COMPANY = "株式会社ミライ商事"
MANAGER = "田中"

MAIL_BODY = "先日の打ち合わせでは、資料の見直しについて多くの意見をいただきました。来週までに修正版をお送りします。"


def docx(paragraphs):
    return doc_readers.docx_bytes(paragraphs)


def mail(sender, body, subject="件名", to="team@example.com"):
    message = EmailMessage()
    message["From"] = sender
    message["To"] = to
    message["Subject"] = subject
    message.set_content(body)
    return message


def mbox_bytes(messages):
    out = io.BytesIO()
    for message in messages:
        out.write(b"From sender@example.com Mon Jan  1 00:00:00 2024\n")
        out.write(message.as_bytes().replace(b"\nFrom ", b"\n>From "))
        out.write(b"\n")
    return out.getvalue()


def write(path, data):
    with open(path, "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode("utf-8"))
    return path


def material_folder(root):
    """The paths of one of each: .txt, .md, .docx, a folder of .eml, .mbox and a .pdf."""
    paths = {}
    paths["txt"] = write(os.path.join(root, "notes.txt"), REPORT + "(第1回)")
    paths["md"] = write(os.path.join(root, "post.md"), "# 見出し\n\n" + REPORT + "(第2回)\n\n- **箇条書き**の一行")
    paths["docx"] = write(os.path.join(root, "report.docx"), docx([REPORT + "(第3回)", "二段落目の文です。"]))
    mails = os.path.join(root, "mails")
    os.mkdir(mails)
    write(os.path.join(mails, "1.eml"), mail("Yamada <yamada@example.com>", MAIL_BODY + "(一)").as_bytes())
    write(os.path.join(mails, "2.eml"), mail("yamada@example.com", MAIL_BODY + "(二)\n\n> 引用された前のメール\n").as_bytes())
    # Sato writes to Yamada, whose own mail the mbox beside holds: Yamada is the user.
    write(os.path.join(mails, "3.eml"), mail("Sato <sato@example.com>", MAIL_BODY + "(三)",
                                             to="Yamada <yamada@example.com>").as_bytes())
    paths["eml"] = mails
    paths["mbox"] = write(os.path.join(root, "archive.mbox"), mbox_bytes([
        mail("yamada@example.com", MAIL_BODY + "(四)"), mail("yamada@example.com", MAIL_BODY + "(五)")]))
    paths["pdf"] = write(os.path.join(root, "scan.pdf"), b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    return paths


def zip_bytes(members):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members.items():
            archive.writestr(name, data)
    return out.getvalue()
