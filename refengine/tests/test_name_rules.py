"""Names that a single rule of the finder reads, each row written so that no other rule finds it:
a hyphenated given name by its listed first part, the Polish closings over a name that is no
listed given name, the Nordic given names in running sentences, each part of a katakana name
written with "・" on a signature's name line, hidden where it stands alone in the mail, a
business named by its trade, and a
signer's given name that is also an ordinary word, which stays where it is that word."""

import re
import unittest

from tests import engine_harness  # noqa: F401 - puts the engine on the path
import masking


def _standing(word, text, lang):
    """Whether the word is left in the text: as a word of its own in English, anywhere in
    Japanese, which puts no space around a name."""
    if lang == "ja":
        return word in text
    return re.search(r"(?<!\w)%s(?!\w)" % re.escape(word), text) is not None


# (why, language, text, hidden as names, kept as written)
HYPHENATED = [
    # Neither is listed whole: "Hans" and "Karl" are, and "Eva" and "Mary" in other languages.
    ("German given names", "en", "Yesterday Hans-Peter Brandauer sent the drawings to Karl-Heinz Lindahl.",
     ["Hans-Peter", "Brandauer", "Karl-Heinz", "Lindahl"], ["sent the drawings to"]),
    ("Nordic and English heads", "en", "The samples went to Eva-Lotta Bergkvist and Mary-Kate Osterfeld today.",
     ["Eva-Lotta", "Bergkvist", "Mary-Kate", "Osterfeld"], ["The samples went to"]),
    ("French head with an accent", "en", "I talked to Anne-Claire Fauconnet about the dates.",
     ["Anne-Claire", "Fauconnet"], ["I talked to", "about the dates."]),
    # A hyphenated word whose first part is no given name names no one.
    ("no given name in front", "en", "We reviewed the Anti-Fraud Measures with the board.",
     [], ["Anti-Fraud Measures"]),
]

# None of these given names is listed: only the closing above it marks the name.
POLISH_CLOSINGS = [
    ("pozdrawiam", "en", "Przesyłam poprawiony plik.\n\nPozdrawiam,\nHalszka", ["Halszka"], ["Pozdrawiam,"]),
    ("pozdrawiam on the name's line", "en", "Przesyłam poprawiony plik.\n\nPozdrawiam, Halszka",
     ["Halszka"], ["Pozdrawiam,"]),
    ("pozdrawiam serdecznie", "en", "The invoice is attached.\n\nPozdrawiam serdecznie\nBożydar Wróblewski",
     ["Bożydar", "Wróblewski"], ["Pozdrawiam serdecznie"]),
    ("serdecznie pozdrawiam", "en", "The invoice is attached.\n\nSerdecznie pozdrawiam,\nMirosław Kędzierski",
     ["Mirosław", "Kędzierski"], ["Serdecznie pozdrawiam,"]),
    ("z poważaniem", "en", "Please confirm the delivery date.\n\nZ poważaniem\nWiesław Dąbrowiecki",
     ["Wiesław", "Dąbrowiecki"], ["Z poważaniem"]),
    ("pozdrowienia", "en", "See you on Monday.\n\nPozdrowienia,\nBogumiła Ostrowska",
     ["Bogumiła", "Ostrowska"], ["Pozdrowienia,"]),
    ("dziękuję", "en", "The tests pass now.\n\nDziękuję,\nZdzisław Pietruszka",
     ["Zdzisław", "Pietruszka"], ["Dziękuję,"]),
    ("dziękuję leading another", "en", "The tests pass now.\n\nDziękuję i pozdrawiam,\nZdzisław Pietruszka",
     ["Zdzisław", "Pietruszka"], ["Dziękuję i pozdrawiam,"]),
]

# Given names listed for the Nordic languages alone, letters outside ASCII among them, before a
# family name that no list holds.
NORDIC_GIVEN = [
    ("Norwegian and Danish", "en", "We met Håkon Brekkestad and Søren Kraghbjerg at the fair.",
     ["Håkon", "Brekkestad", "Søren", "Kraghbjerg"], ["at the fair."]),
    ("Finnish", "en", "The contract was signed by Päivi Hyvärinen and Jukka Lehtimäki on Friday.",
     ["Päivi", "Hyvärinen", "Jukka", "Lehtimäki"], ["on Friday."]),
    ("Norwegian and Swedish", "en", "Please copy Solveig Austbø and Ragnhild Tveiten on the reply.",
     ["Solveig", "Austbø", "Ragnhild", "Tveiten"], ["on the reply."]),
    ("Norwegian and Danish, a clause between", "en", "The quote came from Sigurd Hallvardsen, and Mette Skovgaard approved it.",
     ["Sigurd", "Hallvardsen", "Mette", "Skovgaard"], ["approved it."]),
]

# A business named by its trade after its name, in English and in the languages around English
# mail, in running text where nothing else marks it; a capitalised word that opens the sentence
# is no part of its name.
TRADE_NAMES = [
    ("english trades", "en", "The estimate from Garnock Roofing is lower than Pellow Joinery's.",
     ["Garnock", "Pellow"], ["The estimate from", "is lower than"]),
    ("nordic and polish trades", "en", "The frame comes from Fjellheim Bygg and the walls from Zawada Bud.",
     ["Fjellheim", "Zawada"], ["The frame comes from", "and the walls from"]),
    ("a family firm", "en", "Then Treharne & Sons sent the invoice.", ["Treharne"], ["Then", "sent the invoice."]),
]

# The parts stand alone in the body or over the name line, where nothing else marks them.
KATAKANA_PARTS = [
    ("after the company", "ja",
     "来週の説明会はシュミットが担当します。資料はマリアから届きます。\n\nよろしくお願いいたします。\n\n"
     "みらい商事 マリア・シュミット",
     ["マリア", "シュミット", "みらい商事"], ["来週の説明会は", "よろしくお願いいたします。"]),
    ("three parts alone after a closing", "ja",
     "資料を送ります。アンナより。\n\n以上\n\nアンナ・ルイーザ・ベルナルディ\nTEL 03-1234-5678",
     ["アンナ", "ルイーザ", "ベルナルディ"], ["資料を送ります。", "TEL 03-1234-5678"]),
    ("after a unit and a title", "ja",
     "見積書を添付します。ご不明な点はシュミットまでご連絡ください。\n\n営業部 部長 マリア・シュミット\n"
     "TEL 03-1234-5678",
     ["マリア", "シュミット"], ["見積書を添付します。", "営業部 部長"]),
]


# A given name found as the signer's or the addressee's that is also an ordinary word: where it
# opens a sentence before a noun it is the word, before what a person does the name; in small
# letters always the word.
ORDINARY_WORD_NAMES = [
    ("a noun after it, then a verb", "en",
     "Hi Hazel,\n\nHazel catkins are out early. Hazel sends her love, and the hazel hedge is trimmed.\n\n"
     "Best,\nGideon",
     ["Hi Hazel", "Hazel sends", "Gideon"], ["Hazel catkins are out early.", "the hazel hedge is trimmed."]),
    ("a verb in the past after it", "en",
     "Iris scans start on Monday. Iris phoned twice about them.\n\nRegards,\nIris Penhallow",
     ["Iris phoned", "Penhallow"], ["Iris scans start on Monday."]),
]


class NameRulesTest(unittest.TestCase):
    def check(self, rows):
        for why, lang, text, hidden, kept in rows:
            with self.subTest(why):
                found = masking.find_names([text], lang)
                masked = masking.mask(text, list(found))
                self.assertEqual([word for word in hidden if _standing(word, masked, lang)], [],
                                 "names left standing in %r (found %r)" % (masked, found))
                self.assertEqual([words for words in kept if words not in masked], [],
                                 "the writer's own words hidden in %r (found %r)" % (masked, found))
                if not hidden:
                    self.assertEqual(found, {})

    def test_a_hyphenated_given_name_is_read_by_its_listed_first_part(self):
        self.check(HYPHENATED)

    def test_a_name_under_a_polish_closing_is_hidden(self):
        self.check(POLISH_CLOSINGS)

    def test_nordic_given_names_open_full_names_in_sentences(self):
        self.check(NORDIC_GIVEN)

    def test_a_business_named_by_its_trade_is_hidden(self):
        self.check(TRADE_NAMES)

    def test_each_part_of_a_katakana_name_on_the_name_line_is_hidden_alone(self):
        self.check(KATAKANA_PARTS)

    def test_a_name_that_is_an_ordinary_word_stays_where_it_is_that_word(self):
        self.check(ORDINARY_WORD_NAMES)


if __name__ == "__main__":
    unittest.main()
