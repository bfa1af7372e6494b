"""Chinese and Korean names in mail handed over as the writer's sent mail and as a plain-text file:
what the training keeps of it holds none of them, and the writer's own words as written."""

import unittest

from tests import zh_ko_mail_cases
from tests.test_import_http import ImportCase
from tests.test_ja_mail_leaks import leaks_and_losses


class ChineseKoreanMailLeaksTest(ImportCase):
    maxDiff = None

    def test_no_name_is_handed_over_and_the_writers_words_are(self):
        leaks, lost, rows = leaks_and_losses(self, zh_ko_mail_cases.ROWS)
        self.assertEqual((leaks, lost), ([], []), "%d of %d uploads: %d names left, %d own words hidden" % (
            rows, 2 * len(zh_ko_mail_cases.ROWS), len(leaks), len(lost)))


if __name__ == "__main__":
    unittest.main()
