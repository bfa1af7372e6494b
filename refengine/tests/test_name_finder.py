import unittest

from tests import fixtures_training as fx
import name_finder


class NameFinderTest(unittest.TestCase):
    def test_names_found_per_language(self):
        english = ("Dear John,\nI spoke to Ms. Clara Ortiz at Acme Widgets Inc. about the dates.\n\n"
                   "Best regards,\nPeter Hall")
        cases = [
            ("ja", fx.LETTER, {fx.COMPANY: "company", "佐藤": "name", fx.MANAGER: "name", "山田": "name"}),
            ("ja", "皆様、お客様各位へのご案内です。", {}),
            # A company name that starts in hiragana after the legal form.
            ("ja", fx.LETTER.replace(fx.COMPANY, "株式会社さくら商事"),
             {"株式会社さくら商事": "company", "佐藤": "name", fx.MANAGER: "name", "山田": "name"}),
            ("ja", "株式会社でございます。株式会社として承ります。株式会社なら大丈夫です。", {}),
            # A full name also hides its given name where that stands alone.
            ("en", english, {"Acme Widgets Inc.": "company", "John": "name", "Clara Ortiz": "name",
                             "Clara": "name", "Peter Hall": "name", "Peter": "name"}),
            ("en", "The report is done. Thanks for reading.", {}),
        ]
        for lang, text, expected in cases:
            with self.subTest(text[:24]):
                self.assertEqual(name_finder.find_names([text], lang), expected)

    def test_places_and_hiding(self):
        self.assertEqual(name_finder.count_places("山田", [fx.LETTER, "山田です"]), 3)
        masked = name_finder.mask(fx.LETTER, [fx.COMPANY, "山田", "田中"])
        for word in (fx.COMPANY, "山田", "田中"):
            self.assertNotIn(word, masked)
        self.assertIn("佐藤さん", masked)


if __name__ == "__main__":
    unittest.main()
