"""Forwarded mail and quoted replies in the languages and shapes mail programs write them, handed
over as mail, as the user's sent mail, as plain-text files and pasted: the training keeps the
user's own words above the forward or quote, word for word, and nothing of the other person's."""

import json
import os
import re

from tests import forward_cases
from tests import mail_fixtures as mf
from tests.test_import_http import ImportCase
from storage import onb_sessions

# The user's other writing, enough for a training to start.
FILLER = {"en": (mf.OWN_EN + " ") * 700, "ja": mf.OWN * 250}
ROUTES = ("eml", "sent mbox", "txt", "paste")


def _words(text):
    return set(re.findall(r"\w{4,}", text))


class ForwardsTest(ImportCase):
    def trained(self, lang, route, rows, folder):
        """(the texts the session takes, the texts the training keeps, the lines the upload says
        it left out) for the rows handed over
        by `route`, with the user's other writing beside them, on an engine of their own."""
        self.start_engine()
        status, answer = self.engine.post("/api/onb/start", {"lang": lang})
        self.assertEqual(status, 200, answer)
        sid = answer["sid"]
        self.assertEqual(self.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        filler = mf.write(os.path.join(folder, "diary.txt"), FILLER[lang].encode("utf-8"))
        bodies = [own + "\n\n" + rest for _, _, own, rest in rows]
        if route == "eml":
            paths = [mf.write(os.path.join(folder, "%d.eml" % n), mf.raw_mail(body, sender="me@example.com"))
                     for n, body in enumerate(bodies)]
        elif route == "sent mbox":
            paths = [mf.write(os.path.join(folder, "Sent"), mf.mbox(
                [mf.raw_mail(body, sender="me@example.com") for body in bodies]))]
        elif route == "txt":
            paths = [mf.write(os.path.join(folder, "%d.txt" % n), body.encode("utf-8")) for n, body in enumerate(bodies)]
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

    def test_only_the_users_own_words_are_trained(self):
        figures = []
        failed = False
        for route in ROUTES:
            lines = words = lost = uncounted = 0
            for lang in ("en", "ja"):
                rows = [row for row in forward_cases.ROWS if row[1] == lang]
                folder = os.path.join(self.root, route.replace(" ", "-"), lang)
                taken, stored, boiler = self.trained(lang, route, rows, folder)
                # Every line of the other people's part is counted as left out.
                uncounted += sum(len([line for line in rest.split("\n") if line.strip()]) for *_, rest in rows) - boiler
                kept = "\n".join(stored)
                own_words = set().union(*(_words(own) for _, _, own, _ in rows))
                for name, _, own, rest in rows:
                    foreign = [line.strip() for line in rest.split("\n") if re.search(r"\w", line)]
                    leaked = [line for line in foreign if line in kept or line.lstrip("> ") in kept]
                    lines += len(leaked)
                    words += len([word for word in _words(rest) - own_words if word in _words(kept)])
                    if own not in taken:
                        lost += 1
                    with self.subTest(route=route, row=name):
                        self.assertEqual((leaked, own in taken), ([], True), taken)
                failed = failed or sorted(taken) != sorted(own for _, _, own, _ in rows)
            failed = failed or uncounted != 0
            figures.append("%s: %d foreign lines, %d foreign words trained, %d of %d mails not trained as their own words "
                           "alone, %d lines left out but not counted" % (route, lines, words, lost, len(forward_cases.ROWS),
                                                                         uncounted))
        self.assertFalse(failed, "\n".join(figures))
