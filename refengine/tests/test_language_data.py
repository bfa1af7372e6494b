"""The distribution's language data the names are found with: the English word lists read into
ordinary words and proper nouns, the Japanese analyser's words placed in the text, and the log
line that says, at the start, what the engine has of them or that it finds names by its rules
alone."""

import os
import tempfile
import unittest
from unittest import mock

from api import mask_actions
from text import en_dictionary, ja_morph


class Logged:
    def __init__(self):
        self.lines = []

    def log(self, line):
        self.lines.append(line)


class EnglishWordListsTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(__import__("shutil").rmtree, self.root)

    def lists(self, *texts):
        paths = []
        for n, text in enumerate(texts):
            paths.append(os.path.join(self.root, "list%d" % n))
            with open(paths[-1], "w", encoding="utf-8") as out:
                out.write(text)
        return paths

    def test_words_are_ordinary_or_proper_as_the_lists_write_them(self):
        words = en_dictionary.Words(self.lists("Anna\nanna\nParis\nParis's\ncolour\n", "color\nToyota\nNASA\n"))
        cases = [
            # word, ordinary, proper
            ("anna", True, False),     # listed in lower case as well: a word
            ("Anna", True, False),
            ("Paris", False, True),    # capitalised only: a proper noun
            ("paris", False, False),   # a proper noun only as the lists write it
            ("COLOUR", True, False),   # from the first list
            ("color", True, False),    # from the second
            ("Toyota", False, True),
            ("NASA", False, True),
            ("Bogdana", False, False), # in neither
        ]
        for word, ordinary, proper in cases:
            with self.subTest(word=word):
                self.assertEqual((words.is_ordinary(word), words.is_proper(word)), (ordinary, proper))
        self.assertNotIn("Paris's", words.proper)

    def test_a_missing_or_oversized_list_is_passed_over(self):
        (path,) = self.lists("x" * 16)
        with mock.patch.object(en_dictionary, "READ_LIMIT", 8):
            words = en_dictionary.Words([path, os.path.join(self.root, "none"), self.root])
        self.assertEqual((words.paths, words.ordinary, words.proper), ([], frozenset(), frozenset()))


@unittest.skipUnless(ja_morph.available(), "the Japanese analyser (python3-mecab, mecab-ipadic-utf8) is not installed")
class JapaneseAnalyserTest(unittest.TestCase):
    def test_each_word_stands_where_the_text_holds_it(self):
        text = "先週、 村上さんと\n話しました。\0終わり"
        found = ja_morph.words(text)
        self.assertIn(("村上", ("名詞", "固有名詞", "人名", "姓")), [(w.surface, w.pos) for w in found])
        for word in found:
            self.assertEqual(text[word.start:word.end], word.surface)
        self.assertEqual([w.start for w in found], sorted(w.start for w in found))


class StartLogTest(unittest.TestCase):
    def test_the_start_says_what_names_are_found_with_or_that_the_rules_stand_alone(self):
        missing = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, missing)
        have = Logged()
        with mock.patch.object(en_dictionary, "available", lambda: True), \
                mock.patch.object(ja_morph, "available", lambda: True):
            mask_actions._say_language_data(have)
        lack = Logged()
        with mock.patch.object(en_dictionary, "LISTS", (os.path.join(missing, "words"),)), \
                mock.patch.object(ja_morph, "DICTIONARY", missing):
            mask_actions._say_language_data(lack)
        self.assertEqual(have.lines, ["[names] found with the English word lists",
                                      "[names] found with the Japanese analyser"])
        self.assertEqual(lack.lines, [
            "[names] not installed: the English word lists (wamerican, wbritish); names are found by the rules alone",
            "[names] not installed: the Japanese analyser (mecab-ipadic-utf8, python3-mecab); names are found by "
            "the rules alone"])


if __name__ == "__main__":
    unittest.main()
