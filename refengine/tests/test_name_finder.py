import unittest

from tests import fixtures_training as fx
from tests import mail_name_cases
import masking
from text import text_pieces


def _sentences(length):
    """Whole ordinary sentences, with no line break, of exactly `length` characters (at least 8)."""
    text = fx.MAIL_BODY * ((length - 8) // len(fx.MAIL_BODY))
    rest = length - len(text)
    fives = next(n for n in range(3) if (rest - 5 * n) % 3 == 0)
    return text + "そうです。" * fives + "はい。" * ((rest - 5 * fives) // 3)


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
            # A signature's name of three words is a person's when led by given names, else a
            # business's, listed whole.
            ("en", "Kind regards,\nMary Beth Calloway", {"Mary Beth Calloway": "name", "Mary": "name", "Beth": "name",
                                                          "Calloway": "name"}),
            ("en", "Warm regards,\nThe Willow Creek Lodge", {"Willow Creek Lodge": "company"}),
            ("en", "Our supplier Hartmann Antriebe GmbH & Co. KG raised its prices.",
             {"Hartmann Antriebe GmbH & Co. KG": "company"}),
            # A title in capitals under the name is the writer's, not the company under it; a
            # particle joined to the family name is hidden with it and apart from it.
            ("en", "Best,\nNoor al-Khatib\nDESIGN LEAD\nSaltmarsh Prints",
             {"Noor al-Khatib": "name", "Noor": "name", "Khatib": "name", "Saltmarsh Prints": "company"}),
            # Neither the word that opens the sentence nor its full stop is the company's.
            ("en", "Then Fabrikam GmbH. signed it. We met Contoso Ltd. today and Northwind LLC.",
             {"Fabrikam GmbH": "company", "Contoso Ltd.": "company", "Northwind LLC": "company"}),
        ]
        for lang, text, expected in cases:
            with self.subTest(text[:24]):
                self.assertEqual(masking.find_names([text], lang), expected)

    def test_every_legal_form_is_hidden_with_its_name_and_no_more(self):
        hidden = "〔＊＊＊＊〕"
        cases = [
            # The name after its form, across a space of either width.
            ("株式会社 にこにこ堂に伺います。", hidden + "に伺います。"),
            ("株式会社　にこにこ堂に伺います。", hidden + "に伺います。"),
            ("にこにこ堂 株式会社から届きました。", hidden + "から届きました。"),
            # Hiragana names that repeat, whatever their letters read as.
            ("株式会社にこにこに伺います。", hidden + "に伺います。"),
            ("株式会社でんでんから届きました。", hidden + "から届きました。"),
            ("御社とすくすく株式会社の件です。", "御社と" + hidden + "の件です。"),
            # Each legal form, written out or short.
            ("合同会社もぐもぐ舎の方と話しました。", hidden + "の方と話しました。"),
            ("一般社団法人にこにこ会の総会です。", hidden + "の総会です。"),
            ("有限会社もみじ工房、合名会社ひので屋、合資会社青空商店に送ります。",
             "%s、%s、%sに送ります。" % (hidden, hidden, hidden)),
            ("一般財団法人みどり基金と公益社団法人あおぞら会、公益財団法人ひかり文化財団へ。",
             "%sと%s、%sへ。" % (hidden, hidden, hidden)),
            ("特定非営利活動法人すくすく広場と（同）もぐもぐ舎です。", "%sと%sです。" % (hidden, hidden)),
            # The writer's words after the name stay.
            ("株式会社すくすくの皆様、いつもありがとうございます。", hidden + "の皆様、いつもありがとうございます。"),
            ("株式会社ぴよぴよとの契約を結びました。", hidden + "との契約を結びました。"),
            ("株式会社わいわいの皆さんへ。", hidden + "の皆さんへ。"),
            ("株式会社ミライの皆様と、株式会社ABCの方へ。", "%sの皆様と、%sの方へ。" % (hidden, hidden)),
            # A form written alone names no one.
            ("株式会社からのお知らせです。株式会社として承ります。", "株式会社からのお知らせです。株式会社として承ります。"),
        ]
        for text, masked in cases:
            with self.subTest(text):
                self.assertEqual(masking.mask(text, masking.find_names([text], "ja")), masked)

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
                self.assertEqual(masking.find_names([text], lang), expected)

    def test_a_long_line_is_read_without_cutting_its_words(self):
        # A Japanese text longer than a piece of work with no line break: wherever a piece would
        # end inside the name, neither a fragment ("中", "日株式会社") is listed nor the name missed.
        tail = "本日株式会社みらい商事の田中さんとお会いしました。"
        for cut in range(1, len(tail)):
            with self.subTest(cut=cut):
                text = _sentences(text_pieces.PIECE_CHARS - cut) + tail + fx.MAIL_BODY
                self.assertEqual(masking.find_names([text], "ja"),
                                 {"株式会社みらい商事": "company", "田中": "name"})

    def test_a_long_line_without_a_sentence_end_is_cut_after_a_comma_or_a_space(self):
        # No line end and no full stop: each piece but the last ends with the mark, never inside
        # a word, and the pieces give the text back whole.
        for mark in ("、", "\u3000", "，"):
            with self.subTest(mark=mark):
                text = ("田中さんと打ち合わせ" + mark) * (3 * text_pieces.PIECE_CHARS // 11)
                cut = list(text_pieces.pieces(text))
                self.assertGreater(len(cut), 2)
                self.assertEqual("".join(cut), text)
                self.assertEqual([piece[-1:] for piece in cut[:-1] if not piece.endswith(mark)], [])

    def test_a_name_glued_to_letters_before_it_lists_no_fragment(self):
        # A product's name that runs a given name or a company on from a small letter: no part of
        # it is listed, since none would hide a place.
        for text in ("Log in to the iSarah Planner before Friday.", "Orders go through the eShop Ltd portal."):
            with self.subTest(text):
                found = masking.find_names([text], "en")
                self.assertEqual([word for word in found if not masking.count_places(word, [text])], [])

    def test_places_and_hiding(self):
        self.assertEqual(masking.count_places("山田", [fx.LETTER, "山田です"]), 3)
        masked = masking.mask(fx.LETTER, [fx.COMPANY, "山田", "田中"])
        for word in (fx.COMPANY, "山田", "田中"):
            self.assertNotIn(word, masked)
        self.assertIn("佐藤さん", masked)
        # A family name alone at the end of a sentence is hidden with the full name it came from.
        text = "Dear John Brown,\nThe plan is fine. I told Brown."
        masked = masking.mask(text, masking.find_names([text], "en"))
        self.assertNotIn("Brown", masked)
        self.assertNotIn("John", masked)

    def test_a_name_is_hidden_where_it_stands_as_one(self):
        cases = [
            # One letter: on neither side another of its script, or a title after it.
            ("林", "林さんと森林、林業、林部長に。", "〔＊〕さんと森林、林業、〔＊〕部長に。"),
            ("中", "お忙しい中、中間と中心と田中。", "お忙しい〔＊〕、中間と中心と田中。"),
            # Longer: on one side at least.
            ("田中", "田中部長と弊社田中が田中太郎と中田中学へ。", "〔＊＊〕部長と弊社〔＊＊〕が〔＊＊〕太郎と中田中学へ。"),
            ("マイク", "マイクさんとマイクロソフト。", "〔＊＊＊〕さんとマイクロソフト。"),
            # A Latin name whole; one that is an ordinary word not where it opens a sentence.
            ("Jon", "Jon and Jonathan.", "〔＊＊＊〕 and Jonathan."),
            ("Łukasz", "Łukasz and Łukaszewski.", "〔＊＊＊＊〕 and Łukaszewski."),
            ("Will", "Hi Will,\nWill you come? Will, call me. Ask Will. Will said yes.",
             "Hi 〔＊＊＊＊〕,\nWill you come? 〔＊＊＊＊〕, call me. Ask 〔＊＊＊＊〕. 〔＊＊＊＊〕 said yes."),
            # The month with its year after a comma; the name with a comma before what is asked.
            ("June", "Hi June,\nThe launch date is June, 2025. June, call me.",
             "Hi 〔＊＊＊＊〕,\nThe launch date is June, 2025. 〔＊＊＊＊〕, call me."),
        ]
        for word, text, masked in cases:
            with self.subTest(text):
                self.assertEqual(masking.mask(text, [word]), masked)
                self.assertEqual(masking.count_places(word, [text]), masked.count("〔"))

    def test_mail_greetings_and_signatures(self):
        rows = [("en",) + row for row in mail_name_cases.EN] + [("ja",) + row for row in mail_name_cases.JA]
        for lang, text, hidden, kept in rows:
            with self.subTest(text[:30]):
                found = masking.find_names([text], lang)
                masked = masking.mask(text, found)
                if not hidden:
                    self.assertEqual(masked, text)
                for word in hidden:
                    self.assertNotIn(word, masked)
                for word in kept:
                    self.assertIn(word, masked)
                # Every item listed hides a place in the text it was found in.
                self.assertEqual([word for word in found if not masking.count_places(word, [text])], [])


if __name__ == "__main__":
    unittest.main()
