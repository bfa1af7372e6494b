import json
import os
import re

from tests import mail_fixtures as mf
from tests import mail_leak_cases
from tests import mail_shape_cases
from tests.test_import_http import ImportCase
import masking
from storage import onb_sessions


def _standing(word, text):
    return re.search(r"(?<!\w)%s(?!\w)" % re.escape(word), text) is not None


class MailLeaksTest(ImportCase):
    """Each mail of the table, handed over as a mail store and as a plain-text file, is read by
    the session and kept for the training without a name of anyone in it and with the writer's
    own words as written."""

    maxDiff = None

    def handed_over(self, name, path):
        status, answer = self.engine.post("/api/onb/start", {"lang": "en"})
        self.assertEqual(status, 200, answer)
        sid = answer["sid"]
        self.assertEqual(self.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        self.upload([path], sid)
        status, answer = self.engine.get("/api/onb/session?sid=" + sid)
        self.assertEqual((status, answer["import"]["units"]), (200, 1), (name, answer))
        # What the training keeps of the session, as it keeps it.
        session_path = self.engine.state_dir / onb_sessions.SESSIONS_DIR / (sid + ".json")
        session = json.loads(session_path.read_text(encoding="utf-8"))
        hidden = onb_sessions.hidden_words(session)
        return [(body, masking.mask(body, hidden)) for body in onb_sessions.taken_texts(session)]

    def assert_handed_over_without_names(self, rows):
        leaks, over = [], []
        for n, (text, hidden, kept) in enumerate(rows):
            routes = {
                "mbox": mf.write(os.path.join(self.root, "m%d" % n, "Sent"), mf.mbox([mf.raw_mail(text)])),
                "txt": mf.write(os.path.join(self.root, "t%d" % n, "note.txt"), text.encode("utf-8")),
            }
            for route, path in routes.items():
                for body, masked in self.handed_over((n, route), path):
                    leaks += [(n, route, word) for word in hidden if _standing(word, masked)]
                    over += [(n, route, word) for word in kept if word in body and word not in masked]
        failed = len({(n, route) for n, route, _ in leaks + over})
        self.assertEqual((leaks, over), ([], []), "%d of %d uploads: %d names left, %d own words hidden" % (
            failed, 2 * len(rows), len(leaks), len(over)))

    def test_no_name_is_handed_over_and_the_writers_words_are(self):
        self.assert_handed_over_without_names(mail_leak_cases.ROWS)

    def test_no_name_in_the_rarer_shapes_is_handed_over(self):
        self.assert_handed_over_without_names(mail_shape_cases.ROWS)
