import os
import shutil
import tempfile
import unittest
from unittest import mock

from tests import fixtures_training as fx
from readers import doc_readers
from readers import docx_package


class DocReadersTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kivo-readers-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.paths = fx.material_folder(self.root)

    def test_each_kind_gives_its_texts_or_its_error(self):
        cases = [
            ("txt", "txt", 1, None),
            ("md", "md", 1, None),
            ("docx", "docx", 1, None),
            ("eml", "eml", 3, None),
            ("mbox", "mbox", 2, None),
            ("pdf", "pdf", 0, "unsupported"),
        ]
        for key, kind, texts, error in cases:
            with self.subTest(key):
                result = doc_readers.read_path(self.paths[key])
                self.assertEqual((result.kind, len(result.texts), result.error), (kind, texts, error))

    def test_markdown_and_docx_give_plain_text(self):
        md = doc_readers.read_path(self.paths["md"]).texts[0].body
        self.assertNotIn("#", md)
        self.assertNotIn("**", md)
        self.assertIn("箇条書きの一行", md)
        docx = doc_readers.read_path(self.paths["docx"]).texts[0].body
        self.assertEqual(docx, fx.REPORT + "(第3回)\n二段落目の文です。")

    def test_mail_gives_senders_and_drops_quoted_lines(self):
        result = doc_readers.read_path(self.paths["eml"])
        self.assertEqual([text.sender for text in result.texts],
                         ["yamada@example.com", "yamada@example.com", "sato@example.com"])
        self.assertNotIn("引用", result.texts[1].body)
        self.assertEqual(result.boiler_lines, 1)

    def test_broken_and_empty_inputs(self):
        cases = [
            ("missing.txt", None, "unreadable"),
            ("empty.txt", b"   \n", "no_text"),
            ("broken.docx", b"not a zip", "unreadable"),
            ("nodoc.docx", fx.zip_bytes({"word/other.xml": "<x/>"}), "unreadable"),
            ("entity.docx", fx.zip_bytes({"word/document.xml":
                                          '<!DOCTYPE x [<!ENTITY a "aaaa">]><x>&a;</x>'}), "unreadable"),
            ("notes.rtf", b"{\\rtf1 text}", "unsupported"),
        ]
        for name, data, error in cases:
            with self.subTest(name):
                path = os.path.join(self.root, name)
                if data is not None:
                    fx.write(path, data)
                self.assertEqual(doc_readers.read_path(path).error, error)

    def test_size_caps(self):
        big = fx.write(os.path.join(self.root, "big.txt"), "あ" * 400)
        with mock.patch.object(doc_readers, "MAX_TEXT_BYTES", 1000):
            self.assertEqual(doc_readers.read_path(big).error, "too_large")

    def test_zip_bomb_stops_at_the_xml_cap(self):
        # Highly compressible XML far above the cap; the header says what it is, and a lying
        # header is caught while reading.
        xml = b"<w:document xmlns:w='x'>" + b" " * 300000 + b"</w:document>"
        bomb = fx.write(os.path.join(self.root, "bomb.docx"), fx.zip_bytes({"word/document.xml": xml}))
        self.assertLess(os.path.getsize(bomb), 5000)
        with mock.patch.object(docx_package, "MAX_XML_BYTES", 100000):
            self.assertEqual(doc_readers.read_path(bomb).error, "too_large")

    def test_links_in_a_folder_are_not_followed(self):
        outside = tempfile.mkdtemp(prefix="kivo-outside-")
        self.addCleanup(shutil.rmtree, outside, True)
        secret = fx.write(os.path.join(outside, "secret.eml"),
                          fx.mail("x@example.com", "外にある秘密の本文です。これは読まれてはならない。").as_bytes())
        os.symlink(secret, os.path.join(self.paths["eml"], "4.eml"))
        os.symlink(outside, os.path.join(self.paths["eml"], "elsewhere"))
        result = doc_readers.read_path(self.paths["eml"])
        self.assertEqual(len(result.texts), 3)
        self.assertFalse(any("秘密" in text.body for text in result.texts))

    def test_a_folder_passes_over_what_the_file_rewrite_wrote_beside_its_sources(self):
        folder = os.path.join(self.root, "reports")
        os.makedirs(folder)
        sources = {"report.docx": fx.docx(["報告の本文です。"]), "memo.txt": "メモの本文です。",
                   "plan.md": "計画の本文です。"}
        for name, data in sources.items():
            fx.write(os.path.join(folder, name), data)
        cases = [
            ("report_vavad.docx", False),
            ("report_vavad 2.docx", False),
            ("report_vavad 50.docx", False),
            ("memo_vavad_partial.txt", False),
            ("memo_vavad_partial 3.txt", False),
            ("plan_rewritten.md", False),
            ("memo_書き換え後.txt", False),
            # A rewrite of a rewrite has its source beside it too.
            ("report_vavad_vavad.docx", False),
            # Not a name the file rewrite writes, or no source beside it: the user's own.
            ("report_vavad-2.docx", True),
            ("report_vavad 51.docx", True),
            ("report_final.docx", True),
            ("minutes_vavad.txt", True),
            ("memo_vavad.md", True),
            ("_vavad.txt", True),
        ]
        for name, _ in cases:
            text = "%sの本文です。" % name
            fx.write(os.path.join(folder, name), fx.docx([text]) if name.endswith(".docx") else text)
        suffixes = ["_vavad", "_vavad_partial", "_rewritten", "_書き換え後"]
        result = doc_readers.read_path(folder, suffixes)
        self.assertEqual(sorted(text.source for text in result.texts),
                         sorted(list(sources) + [name for name, kept in cases if kept]))
        self.assertEqual((result.skipped, result.error), ([], None))

    def test_relative_paths_are_not_read(self):
        self.assertEqual(doc_readers.read_path("notes.txt").error, "unreadable")


if __name__ == "__main__":
    unittest.main()
