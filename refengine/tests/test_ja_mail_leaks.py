"""Japanese mail handed over as the writer's sent mail and as a plain-text file: what the training
keeps of it holds no name of a person or a company, and the writer's own words as written."""

import os
import unittest

from tests import ja_mail_cases
from tests import mail_fixtures as mf
from tests.test_import_http import ImportCase
import masking


def _left(word, masked, kept):
    """Whether the word stands in the masked mail outside the writer's own words it lies in."""
    for own in kept:
        masked = masked.replace(own, "\n")
    return word in masked


def leaks_and_losses(case, rows):
    """(names left, own words hidden) over the rows (language, text, hidden, kept), each handed
    over as a sent mail folder and as a plain-text file in a session of its language; and how
    many uploads hold either."""
    leaks, lost = [], []
    for n, (lang, text, hidden, kept) in enumerate(rows):
        routes = {
            "mbox": mf.write(os.path.join(case.root, "m%d" % n, "Sent"), mf.mbox([mf.raw_mail(text)])),
            "txt": mf.write(os.path.join(case.root, "t%d" % n, "メモ.txt"), text.encode("utf-8")),
        }
        for route, path in routes.items():
            taken = case.handed_over(path, lang)
            case.assertEqual(len(taken), 1, (n, route))
            body, masked = taken[0]
            if not hidden and masked != body:
                lost.append((n, route, masked))
            leaks += [(n, route, word) for word in hidden if _left(word, masked, kept)]
            lost += [(n, route, word) for word in kept if word in body and word not in masked]
    return leaks, lost, len({(n, route) for n, route, *_ in leaks + lost})


class JapaneseMailLeaksTest(ImportCase):
    maxDiff = None

    def test_no_name_is_handed_over_and_the_writers_words_are(self):
        leaks, lost, rows = leaks_and_losses(self, [("ja",) + row for row in ja_mail_cases.ROWS])
        self.assertEqual((leaks, lost), ([], []), "%d of %d uploads: %d names left, %d own words hidden" % (
            rows, 2 * len(ja_mail_cases.ROWS), len(leaks), len(lost)))


class JapaneseListedWordsTest(unittest.TestCase):
    def test_each_word_is_listed_as_what_it_names(self):
        for text, listed in ja_mail_cases.LISTED:
            with self.subTest(text[:16]):
                self.assertEqual(masking.find_names([text], "ja"), listed)


if __name__ == "__main__":
    unittest.main()
