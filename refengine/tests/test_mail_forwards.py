"""Forwarded mail and quoted replies in the languages and shapes mail programs write them, handed
over as mail, as the user's sent mail (an mbox and a Maildir folder), as plain-text files and
pasted, and replies written between the lines they quote, in a Markdown document too: the
training keeps the user's own words, word for word, and nothing of the other person's; and the
user's own mail with "label: value" lines of its own keeps every paragraph."""

import json
import os
import re

from tests import forward_cases
from tests import mail_fixtures as mf
from tests.test_import_http import ImportCase
from storage import onb_sessions

# The user's other writing, enough for a training to start.
FILLER = {"en": (mf.OWN_EN + " ") * 700, "ja": mf.OWN * 250}
ROUTES = ("eml", "sent mbox", "sent maildir", "txt", "paste")
# A quote is marked alike in a Markdown document.
QUOTE_ROUTES = ROUTES + ("md",)


def _words(text):
    return set(re.findall(r"\w{4,}", text))


def _lines(text):
    return [line.strip() for line in text.split("\n") if line.strip()]


class ForwardsTest(ImportCase):
    def trained(self, lang, route, bodies, folder):
        """(the texts the session takes, the texts the training keeps, the lines the upload says
        it left out) for the bodies handed over by `route`, with the user's other writing beside
        them, on an engine of their own."""
        self.start_engine()
        status, answer = self.engine.post("/api/onb/start", {"lang": lang})
        self.assertEqual(status, 200, answer)
        sid = answer["sid"]
        self.assertEqual(self.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        filler = mf.write(os.path.join(folder, "diary.txt"), FILLER[lang].encode("utf-8"))
        if route == "eml":
            paths = [mf.write(os.path.join(folder, "%d.eml" % n), mf.raw_mail(body, sender="me@example.com"))
                     for n, body in enumerate(bodies)]
        elif route == "sent mbox":
            paths = [mf.write(os.path.join(folder, "Sent"), mf.mbox(
                [mf.raw_mail(body, sender="me@example.com") for body in bodies]))]
        elif route == "sent maildir":
            sent = os.path.join(folder, "Maildir", ".Sent")
            for n, body in enumerate(bodies):
                mf.write(os.path.join(sent, "cur", "%d.host:2,S" % n), mf.raw_mail(body, sender="me@example.com"))
            for box in (sent, os.path.join(folder, "Maildir")):
                for sub in ("cur", "new", "tmp"):
                    os.makedirs(os.path.join(box, sub), exist_ok=True)
            paths = [os.path.join(folder, "Maildir")]
        elif route in ("txt", "md"):
            paths = [mf.write(os.path.join(folder, "%d.%s" % (n, route)), body.encode("utf-8"))
                     for n, body in enumerate(bodies)]
        else:
            paths = []
            for body in bodies:
                status, answer = self.engine.post("/api/onb/import", {"sid": sid, "paths": [], "paste": body})
                self.assertEqual(status, 200, answer)
        boiler = self.upload(paths + [filler], sid)["import"]["boiler_lines"]
        status, answer = self.engine.post("/api/train", {"sid": sid})
        self.assertEqual(status, 200, answer)
        session = json.loads((self.engine.state_dir / onb_sessions.SESSIONS_DIR / (sid + ".json")).read_text("utf-8"))
        taken = [text for text in onb_sessions.taken_texts(session) if text != FILLER[lang].strip()]
        stored = onb_sessions.stored_texts(self.engine.engine, lang)
        return taken, [text for text in stored if mf.OWN_EN[:20] not in text and mf.OWN[:10] not in text], boiler

    def check(self, rows, routes):
        """Hands the rows ((name, session language, body, the user's own text of it)) over by each
        route and fails on any line of another's trained, any own text not taken whole, or a line
        left out uncounted; the figures of every route are told together."""
        figures = []
        failed = False
        for route in routes:
            lines = words = lost = uncounted = 0
            for lang in ("en", "ja"):
                chosen = [row for row in rows if row[1] == lang]
                if not chosen:
                    continue
                folder = os.path.join(self.root, route.replace(" ", "-"), lang)
                taken, stored, boiler = self.trained(lang, route, [body for _, _, body, _ in chosen], folder)
                kept = "\n".join(stored)
                own_words = set().union(*(_words(own) for _, _, _, own in chosen))
                foreign_count = 0
                wanted = []
                for name, _, body, own in chosen:
                    # Markdown's prose comes line by line, without the empty lines between.
                    own = own if route != "md" else "\n".join(_lines(own))
                    wanted.append(own)
                    foreign = [line for line in _lines(body) if line not in _lines(own)]
                    foreign_count += len(foreign)
                    leaked = [line for line in foreign if re.search(r"\w", line)
                              and (line in kept or line.lstrip("> ") in kept)]
                    lines += len(leaked)
                    words += len([word for word in _words(body) - own_words if word in _words(kept)])
                    if own not in taken:
                        lost += 1
                    with self.subTest(route=route, row=name):
                        self.assertEqual((leaked, own in taken), ([], True), taken)
                # Every line of the other people's part is counted as left out; in Markdown an
                # indented block is code, which is no text at all.
                if route != "md":
                    uncounted += foreign_count - boiler
                failed = failed or sorted(taken) != sorted(wanted)
            failed = failed or uncounted != 0
            figures.append("%s: %d foreign lines, %d foreign words trained, %d of %d texts not trained as their own "
                           "words alone, %d lines left out but not counted" % (route, lines, words, lost, len(rows),
                                                                               uncounted))
        self.assertFalse(failed, "\n".join(figures))

    def test_only_the_users_own_words_are_trained(self):
        self.check([(name, lang, own + "\n\n" + rest, own) for name, lang, own, rest in forward_cases.ROWS], ROUTES)

    def test_the_users_own_fields_keep_every_paragraph(self):
        self.check([(name, lang, body, body) for name, lang, body in forward_cases.OWN_FIELDS], ROUTES)

    def test_only_the_lines_a_reply_writes_between_quotes_are_trained(self):
        self.check(forward_cases.QUOTED, ROUTES)
        self.check([row for row in forward_cases.QUOTED if row[0] not in forward_cases.NOT_MARKDOWN], ("md",))
