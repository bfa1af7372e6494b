"""What of an uploaded text is taken as writing: control characters go, runs of letters and
digits too long to be words go whole, and the words around them stay as they were."""

import os
import unittest

from tests import mail_fixtures as mf
from tests.test_import_http import ImportCase
from readers import doc_readers
from readers import upload_text

SENTENCE = "Here are the figures from the test bench, as the logger wrote them this morning."
HEX = "".join("0123456789abcdef"[(n * 7 + n // 16) % 16] for n in range(1000000))


class WritingTest(unittest.TestCase):
    def test_what_is_not_writing_is_left_out(self):
        word = "w" * upload_text.LONGEST_WORD
        edge = upload_text.PIECE_CHARS - 10
        cases = [
            ("controls", "a\x00b\x01c\x1bd\x7fe\x9ff\tg\nh", "abcdef\tg\nh"),
            ("paragraph controls", "one\x0ctwo\x0bthree\x85four\r\nfive\rsix", "one\ntwo\nthree\nfour\nfive\nsix"),
            ("a word at the longest", "see %s here" % word, "see %s here" % word),
            ("a run longer than a word", "see %s here" % (word + "w"), "see  here"),
            ("a dump in the middle", SENTENCE + "\n" + HEX + "\nBye.", SENTENCE + "\n\nBye."),
            ("a dump at the end", SENTENCE + " " + HEX, SENTENCE + " "),
            ("Japanese has no spaces", "今日は会議が続いた。" * 2000, "今日は会議が続いた。" * 2000),
            ("letters beside Japanese", "資料は" + "x" * 100 + "です。", "資料はです。"),
            # Pieces are worked through one at a time; a run across their edge is judged whole.
            ("a short run across a piece's edge", "a " * (edge // 2) + word + " end", "a " * (edge // 2) + word + " end"),
            ("a long run across a piece's edge", "a " * (edge // 2) + word + "ww end", "a " * (edge // 2) + " end"),
            ("a line end across a piece's edge", ("ab " * edge)[:edge + 9] + "\r\nb", ("ab " * edge)[:edge + 9] + "\nb"),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(upload_text.writing(text), expected)


# (row, a plain-text file's content, whether it is writing)
PLAIN_FILES = [
    ("a state file of hosts, ports and numbers",
     "imap.example.com:993\t1\t0\t1700000000\nsmtp.example.com 587 1\nlocalhost\n42\n", False),
    ("a key=value config", "[Account1]\nname = Ann Lee Smith\nserver=imap.example.com\nport = 993\nssl=true\n", False),
    ("a CSV of numbers", "id,count,size\n1,20,3.5\n2,18,4.25\n", False),
    ("a short real note", "Back at 5, call me.", True),
    ("a bulleted list of sentences", "- Pick up the keys\n- Ring the landlord about the boiler\n", True),
    ("a list of words with a sentence", "apples\npears\nplums\nAsk Mum which ones she likes.\n", True),
    ("Japanese without spaces", "明日の会議は十時からです", True),
    ("a Japanese word alone", "了解", True),
    ("Hindi with its vowel signs", "कल मिलते हैं", True),
]


class SentenceTest(ImportCase):
    """A plain-text file with no sentence in it (a mail program's state file) is not writing;
    the user's shortest notes and lists still are."""

    def test_a_text_file_without_a_sentence_is_left_out(self):
        for name, text, writing in PLAIN_FILES:
            with self.subTest(name):
                path = mf.write(os.path.join(self.root, "file.txt"), text.encode("utf-8"))
                result = doc_readers.read_path(path)
                self.assertEqual((result.error, [t.body for t in result.texts]),
                                 (None, [text.strip()]) if writing else ("no_text", []))

    def test_a_profile_folder_leaves_its_state_files_out_and_shows_why(self):
        profile = os.path.join(self.root, "profile")
        mf.write(os.path.join(profile, "Mail", "Local Folders", "Sent"), mf.mbox([mf.raw_mail(SENTENCE)]))
        for n, (_, text, _) in enumerate(PLAIN_FILES):
            mf.write(os.path.join(profile, "state%d.txt" % n), text.encode("utf-8"))
        status, started = self.engine.post("/api/onb/start", {"lang": "en"})
        sid = started["sid"]
        self.assertEqual(self.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        status, answer = self.engine.post("/api/onb/import", {"sid": sid, "paths": [profile]})
        self.assertEqual(status, 200, answer)
        errors = {row["name"]: row.get("error") for row in answer["files"]}
        self.assertEqual(errors, dict([("profile", None)] + [
            ("profile/state%d.txt" % n, "no_text") for n, (_, _, writing) in enumerate(PLAIN_FILES) if not writing]))
        find = self.engine.post("/api/onb/mask", {"sid": sid, "op": "find", "w": "imap.example.com"})[1]
        self.assertEqual(find["n"], 0)


class LongRunUploadTest(ImportCase):
    def test_a_dump_in_an_upload_counts_as_nothing_and_its_names_are_found(self):
        letter = "Dear John,\n%s\n%s\nWrite to bob@example.com or %s@example.com.\nBest regards,\nPeter Hall" % (
            SENTENCE, HEX, "cafe" * 40)
        path = mf.write(os.path.join(self.root, "bench.txt"), letter.encode("ascii"))
        status, started = self.engine.post("/api/onb/start", {"lang": "en"})
        self.assertEqual(status, 200, started)
        sid = started["sid"]
        self.assertEqual(self.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        status, answer = self.engine.post("/api/onb/import", {"sid": sid, "paths": [path]})
        self.assertEqual(status, 200, answer)
        # The words of the letter, without the dump and the address made of one.
        self.assertEqual(answer["import"]["counted_chars"], 26)
        self.assertEqual([(row["texts"], row["units"]) for row in answer["files"]], [(1, 26)])
        masked = {item["w"] for item in answer["import"]["masked"]["items"]}
        self.assertEqual(masked, {"John", "bob@example.com", "Peter Hall", "Peter", "Hall"})


if __name__ == "__main__":
    unittest.main()
