import os
import re

from tests import mail_fixtures as mf
from tests import mail_leak_cases
from tests import mail_shape_cases
from tests.test_import_http import ImportCase


def _standing(word, text):
    return re.search(r"(?<!\w)%s(?!\w)" % re.escape(word), text) is not None


class MailLeaksTest(ImportCase):
    """Each mail of the table, handed over as a mail store and as a plain-text file, is read by
    the session and kept for the training without a name of anyone in it and with the writer's
    own words as written."""

    maxDiff = None

    def assert_handed_over_without_names(self, rows):
        leaks, over = [], []
        for n, (text, hidden, kept) in enumerate(rows):
            routes = {
                "mbox": mf.write(os.path.join(self.root, "m%d" % n, "Sent"), mf.mbox([mf.raw_mail(text)])),
                "txt": mf.write(os.path.join(self.root, "t%d" % n, "note.txt"), text.encode("utf-8")),
            }
            for route, path in routes.items():
                for body, masked in self.handed_over(path, "en", (n, route)):
                    leaks += [(n, route, word) for word in hidden if _standing(word, masked)]
                    over += [(n, route, word) for word in kept if word in body and word not in masked]
        failed = len({(n, route) for n, route, _ in leaks + over})
        self.assertEqual((leaks, over), ([], []), "%d of %d uploads: %d names left, %d own words hidden" % (
            failed, 2 * len(rows), len(leaks), len(over)))

    def test_no_name_is_handed_over_and_the_writers_words_are(self):
        self.assert_handed_over_without_names(mail_leak_cases.ROWS)

    def test_no_name_in_the_rarer_shapes_is_handed_over(self):
        self.assert_handed_over_without_names(mail_shape_cases.ROWS)
