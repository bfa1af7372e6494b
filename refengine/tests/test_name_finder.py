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
            # A full name also hides each of its parts where that stands alone.
            ("en", english, {"Acme Widgets Inc.": "company", "John": "name", "Clara Ortiz": "name",
                             "Clara": "name", "Ortiz": "name", "Peter Hall": "name", "Peter": "name",
                             "Hall": "name"}),
            ("en", "The report is done. Thanks for reading.", {}),
            # Honorifics are never names, whether with a full stop or not.
            ("en", "Dear Mr Smith,\nThe dates hold.\nBest regards,\nDr. Jane Moss",
             {"Smith": "name", "Jane Moss": "name", "Jane": "name", "Moss": "name"}),
            # A company word before an honorific makes a company, not a person; titles alone name no one.
            ("ja", "いつもひまわり物産様にはお世話になっております。青空商事 様にも。社長さんにもよろしく。",
             {"ひまわり物産": "company", "青空商事": "company"}),
            ("ja", "山田 太郎 様\n先日の件、確認しました。担当は山田。",
             {"山田 太郎": "name", "山田": "name", "太郎": "name"}),
            # A company is its whole name, kana included, with its legal form or the short one.
            ("ja", "いつもひまわり物産株式会社の高橋様にお世話になっております。",
             {"ひまわり物産株式会社": "company", "高橋": "name"}),
            ("ja", "（株）あおぞら電機と㈱ひまわり物産、(有)みどり商店、青空商事㈲の四社です。",
             {"（株）あおぞら電機": "company", "㈱ひまわり物産": "company", "(有)みどり商店": "company",
              "青空商事㈲": "company"}),
            # The words after a name written before its form are the writer's own.
            ("ja", "ひまわり物産株式会社から届きました。", {"ひまわり物産株式会社": "company"}),
            # A particle inside a name does not end it, before the form or after it.
            ("ja", "やまと運輸株式会社に伺います。", {"やまと運輸株式会社": "company"}),
            ("ja", "ともえ商事株式会社 / のぞみ証券株式会社", {"ともえ商事株式会社": "company",
                                                      "のぞみ証券株式会社": "company"}),
            ("ja", "株式会社やまと運輸, ㈱なでしこ銀行, 有限会社もみじ工房, ㈲もみじ工房",
             {"株式会社やまと運輸": "company", "㈱なでしこ銀行": "company", "有限会社もみじ工房": "company",
              "㈲もみじ工房": "company"}),
            # A kana name ends in a one-letter company word; after a kanji that letter ends a
            # common word, which is no company.
            ("ja", "株式会社にこにこ堂と株式会社でんでん社に伺います。",
             {"株式会社にこにこ堂": "company", "株式会社でんでん社": "company"}),
            ("ja", "株式会社の本社に伺います。", {}),
            # The particle that joins the name to the words before it is not the name's.
            ("ja", "先日はのぞみ証券株式会社の方と、御社とやまと運輸株式会社に伺いました。",
             {"のぞみ証券株式会社": "company", "やまと運輸株式会社": "company"}),
            # Neither the word that opens the sentence nor its full stop is the company's.
            ("en", "Then Fabrikam GmbH. signed it. We met Contoso Ltd. today and Northwind LLC.",
             {"Fabrikam GmbH": "company", "Contoso Ltd.": "company", "Northwind LLC": "company"}),
        ]
        for lang, text, expected in cases:
            with self.subTest(text[:24]):
                self.assertEqual(name_finder.find_names([text], lang), expected)

    def test_addresses_and_names_beside_long_runs_of_letters_and_digits(self):
        dump = "".join("0123456789abcdef"[(n * 7) % 16] for n in range(200000))
        cases = [
            ("a dump then an address", "Dear John,\n" + dump + "\nWrite to bob@example.com.",
             {"John": "name", "bob@example.com": "name"}),
            ("a run of address characters", "a.b-" * 50000 + " to ann@example.org", {"ann@example.org": "name"}),
            ("at marks without a domain", "x@" * 100000 + " ann@example.org", {"ann@example.org": "name"}),
            ("Japanese beside a dump", "山田様\n" + dump, {"山田": "name"}),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                lang = "ja" if "山田" in text else "en"
                self.assertEqual(name_finder.find_names([text], lang), expected)

    def test_places_and_hiding(self):
        self.assertEqual(name_finder.count_places("山田", [fx.LETTER, "山田です"]), 3)
        masked = name_finder.mask(fx.LETTER, [fx.COMPANY, "山田", "田中"])
        for word in (fx.COMPANY, "山田", "田中"):
            self.assertNotIn(word, masked)
        self.assertIn("佐藤さん", masked)
        # A family name alone at the end of a sentence is hidden with the full name it came from.
        text = "Dear John Brown,\nThe plan is fine. I told Brown."
        masked = name_finder.mask(text, name_finder.find_names([text], "en"))
        self.assertNotIn("Brown", masked)
        self.assertNotIn("John", masked)


if __name__ == "__main__":
    unittest.main()
