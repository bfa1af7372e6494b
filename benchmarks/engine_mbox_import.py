#!/usr/bin/env python3
"""Importing a 20 MB mbox of 5,000 mails into the reference engine over HTTP.

Then, on the same session, a click on one sender's box and a second import (a short paste):
each of them works on the whole session the mbox made.

Prints how long each call took, the engine's peak memory, and how long status reads took
while each ran (min / median / max), beside the idle engine's. Run from the repository root:
    python3 benchmarks/engine_mbox_import.py
"""

import os
import sys
import tempfile
from email.message import EmailMessage

from engine_import_run import import_path

MAILS = 5000
MBOX_BYTES = 20 * 1024 * 1024

SENTENCES = ["先日の打ち合わせでは資料の見直しについて多くの意見をいただきました。",
             "来週までに修正版をお送りしますので、ご確認をお願いいたします。",
             "The schedule moved by a week; I will send the updated plan on Friday.",
             "入力にかかる時間は一件あたり平均で四十秒短くなりました。"]


def write_mbox(path):
    per_mail = MBOX_BYTES // MAILS
    with open(path, "wb") as out:
        for n in range(MAILS):
            message = EmailMessage()
            message["From"] = "writer%d@example.com" % (n % 7)
            message["To"] = "team@example.com"
            message["Subject"] = "報告 %d" % n
            body = []
            while len("\n".join(body).encode("utf-8")) < per_mail - 420:
                body.append(SENTENCES[(n + len(body)) % len(SENTENCES)] + "(%d)" % n)
            body += ["", "> 前のメールの引用です。", "-- ", "署名"]
            message.set_content("\n".join(body), cte="8bit")
            out.write(b"From writer@example.com Fri May 10 10:00:00 2024\n")
            out.write(message.as_bytes().replace(b"\nFrom ", b"\n>From "))
            out.write(b"\n")
    return os.path.getsize(path)


PASTE = "\n".join(SENTENCES * 3)


def sender_click(sid, answer):
    """Tick every sender but the first: seven writers and no sent mail are picked by no one until
    the user ticks them, and a click leaves all of them but one ticked."""
    listed = [row["addr"] for row in answer["import"]["senders"]]
    return {"sid": sid, "pick": listed[1:]}


def second_import(sid, _answer):
    return {"sid": sid, "paste": PASTE}


def main():
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as folder:
        mbox = os.path.join(folder, "archive.mbox")
        size = write_mbox(mbox)
        run = import_path(mbox, [("sender click", "/api/onb/import/senders", sender_click),
                                 ("second import", "/api/onb/import", second_import)])
    row = run.answer["files"][0]
    print("mbox: %.1f MB, %d mails; taken: %d texts, %s" % (
        size / 1e6, MAILS, run.answer["import"]["units"], row.get("error") or "no error"))
    run.print_figures()
    run.print_verdict()
    return 0


if __name__ == "__main__":
    sys.exit(main())
