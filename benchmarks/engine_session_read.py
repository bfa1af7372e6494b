#!/usr/bin/env python3
"""A session's read and a masking action after an English mbox upload of 300 mails and after one
of 5,000 (21 MB), each imported into a reference engine of its own over HTTP.

Every session answer sorts the whole material again (which text is taken, which is short, a
duplicate or past the cap) and counts the masked places in the texts taken, so the 5,000-mail
upload is measured against the 300-mail one: the texts taken are the same few hundred (the cap
is reached within them), the rest only has to be sorted. Prints, for each, the import, the
session read (min / median / max of a few) and a masking action (a word added, then removed,
each timed), and the ratios of the large upload's figures to the small one's. Run from the
repository root:
    python3 benchmarks/engine_session_read.py
"""

import os
import statistics
import sys
import tempfile
import time
from email.message import EmailMessage

from engine_import_run import english_session, fresh_engine, measured, request

MAIL_COUNTS = (300, 5000)
# About 21 MB for the 5,000 mails, as a year of a person's mail.
MAIL_BYTES = 4200
SESSION_READS = 5
MASK_ACTIONS = 3
# The application waits this long for an onboarding answer.
APP_WAIT_SEC = 10.0
# What "about what they cost after a small upload" is taken to mean.
RATIO_GOAL = 2.0

SENTENCES = ["The schedule moved by a week, so I will send the updated plan on Friday.",
             "Could you check the figures in the second table before the review?",
             "We met the supplier yesterday and agreed on the new delivery dates.",
             "Thanks for the notes from the workshop; they helped a lot with the draft."]
SENDERS = [("Mia Clarke", "mia@example.com"), ("Tom Becker", "tom@example.com"),
           ("Ruth Olsen", "ruth@example.com")]


def write_mbox(path, mails):
    with open(path, "wb") as out:
        for n in range(mails):
            name, address = SENDERS[n % len(SENDERS)]
            message = EmailMessage()
            message["From"] = "%s <%s>" % (name, address)
            message["To"] = "team@example.com"
            message["Subject"] = "Report %d" % n
            body = ["Hi Anna,", ""]
            while len("\n".join(body)) < MAIL_BYTES - 200:
                body.append(SENTENCES[(n + len(body)) % len(SENTENCES)] + " (%d)" % n)
            body += ["", "Best regards,", name, "Northwind Traders Ltd."]
            message.set_content("\n".join(body), cte="8bit")
            out.write(b"From %s Fri May 10 10:00:00 2024\n" % address.encode("ascii"))
            out.write(message.as_bytes().replace(b"\nFrom ", b"\n>From "))
            out.write(b"\n")
    return os.path.getsize(path)


def timed(port, method, path, body=None):
    begun = time.perf_counter()
    status, answer = request(port, method, path, body, timeout=600)
    seconds = time.perf_counter() - begun
    if status != 200:
        raise SystemExit("%s %s was refused: %s %s" % (method, path, status, answer))
    return seconds, answer


def upload(path):
    """(import seconds, session reads, mask actions, the session answer)."""
    with fresh_engine() as (_engine, port, _):
        sid = english_session(port)
        step = measured(port, "import", "POST", "/api/onb/import", {"sid": sid, "paths": [path]})
        # Three writers and no sent mail: nobody is picked until the user ticks them, as here.
        senders = [row["addr"] for row in step.answer["import"]["senders"]]
        timed(port, "POST", "/api/onb/import/senders", {"sid": sid, "pick": senders})
        reads = [timed(port, "GET", "/api/onb/session?sid=" + sid)[0] for _ in range(SESSION_READS)]
        actions = []
        for n in range(MASK_ACTIONS):
            for op in ("word_add", "word_remove"):
                seconds, answer = timed(port, "POST", "/api/onb/mask",
                                        {"sid": sid, "op": op, "w": "Friday" if n % 2 else "supplier", "k": "name"})
                actions.append(seconds)
        answer = timed(port, "GET", "/api/onb/session?sid=" + sid)[1]
    return step.seconds, reads, actions, answer


def spread(values):
    ms = sorted(value * 1000 for value in values)
    return "%.1f / %.1f / %.1f" % (ms[0], statistics.median(ms), ms[-1])


def main():
    figures = {}
    with tempfile.TemporaryDirectory(prefix="kivo-bench-") as folder:
        for mails in MAIL_COUNTS:
            path = os.path.join(folder, "mail-%d.mbox" % mails)
            size = write_mbox(path, mails)
            seconds, reads, actions, answer = upload(path)
            figures[mails] = (reads, actions)
            block = answer["import"]
            print("upload of %d mails (%.1f MB): import %.2f s, session read (ms) %s, mask action (ms) %s; "
                  "%d texts taken, %d words, excluded %s, %d masked places" % (
                      mails, size / 1e6, seconds, spread(reads), spread(actions), block["units"],
                      block["counted_chars"], block["excluded"], block["masked"]["n"]))
    small, large = MAIL_COUNTS
    read_ratio = statistics.median(figures[large][0]) / statistics.median(figures[small][0])
    mask_ratio = statistics.median(figures[large][1]) / statistics.median(figures[small][1])
    print("ratio %d : %d mails (medians): session read %.2f×, mask action %.2f×" % (large, small, read_ratio, mask_ratio))
    slowest = max(max(reads + actions) for reads, actions in figures.values())
    print("session read and mask action <= %.0f× the small upload's and < %.0f s: %s (ratios %.2f×, %.2f×; slowest %.2f s)" % (
        RATIO_GOAL, APP_WAIT_SEC,
        "met" if max(read_ratio, mask_ratio) <= RATIO_GOAL and slowest < APP_WAIT_SEC else "NOT met",
        read_ratio, mask_ratio, slowest))
    return 0


if __name__ == "__main__":
    sys.exit(main())
