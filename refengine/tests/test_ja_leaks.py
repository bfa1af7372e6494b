"""Japanese mail handed over as a mail folder: what the training would keep of each mail holds none
of the names of people and companies in it, and all of the writer's own words."""

import os
import unittest

from tests import ja_leak_cases
from tests import mail_fixtures as mf
from tests.test_import_http import ImportCase
import masking
from storage import onb_sessions


class JapaneseLeaksTest(ImportCase):
    maxDiff = None

    def kept_text(self, n, body):
        """The mail as the training keeps it, after its upload and the session read; and the
        items the read listed."""
        sid = self.session()
        path = mf.write(os.path.join(self.root, "Sent%d" % n), mf.mbox([mf.raw_mail(body)]))
        self.upload([path], sid)
        status, answer = self.engine.get("/api/onb/session?sid=" + sid)
        self.assertEqual(status, 200, answer)
        session = onb_sessions.load_unlocked(self.engine.engine, sid)
        hidden = onb_sessions.hidden_words(session)
        taken = onb_sessions.taken_texts(session)
        self.assertEqual(len(taken), 1, body)
        return masking.mask(taken[0], hidden), answer["import"]["masked"]["items"]

    def test_no_name_reaches_the_training_and_the_writers_words_do(self):
        leaks, lost, idle = [], [], []
        for n, (body, hidden, kept) in enumerate(ja_leak_cases.ROWS):
            masked, items = self.kept_text(n, body)
            if not hidden and masked != body:
                lost.append((n, masked))
            leaks += [(n, word) for word in hidden if word in masked]
            lost += [(n, word) for word in kept if word not in masked]
            # Every word listed hides a place of the mail it was found in.
            idle += [(n, item["w"]) for item in items if not item["n"]]
        self.assertEqual((leaks, lost, idle), ([], [], []),
                         "%d names left, %d own words hidden, %d listed words hiding nothing over %d mails" % (
                             len(leaks), len(lost), len(idle), len(ja_leak_cases.ROWS)))


if __name__ == "__main__":
    unittest.main()
