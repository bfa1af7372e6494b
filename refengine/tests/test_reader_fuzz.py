"""A mutation run over the document and mail readers: whatever the bytes, a reader answers text
or a per-file error, never an exception.

Short by default; KIVO_FUZZ_COUNT sets the number of mutated inputs and KIVO_FUZZ_SEED the seed
(a failure names both, so it can be run again).
"""

import os
import random
import shutil
import tempfile
import unittest
import zlib

from tests import docx_fixtures as dx
from tests import mail_fixtures as mf
from readers import doc_readers
from readers import docx_package
from readers import file_docs
from api import files
from readers import mail_text
from readers.safe_open import ReadError

DEFAULT_COUNT = 300
DEFAULT_SEED = 20240510


def seeds():
    """(file name, bytes) of well-formed inputs to mutate."""
    return [
        ("rich.docx", dx.rich_docx()),
        ("plain.docx", doc_readers.docx_bytes(["一段落目です。", "二段落目です!"])),
        ("mail.eml", mf.raw_mail("<p>返信です。</p><blockquote>前</blockquote>", ctype="text/html")),
        ("jis.eml", mf.raw_mail(mf.to_iso2022jp("①の件です。" + mf.OWN), charset="iso-2022-jp", cte="base64")),
        ("box.mbox", mf.mbox([mf.raw_mail(mf.OWN), mf.raw_mail("From here on\n" + mf.OWN)])),
        ("post.md", "---\na: b\n---\n# 題\n\n本文 [x](y) `z`\n\n```\nc\n```\n| a | b |\n|---|---|\n".encode("utf-8")),
        ("memo.txt", ("一行目です!\r\n" * 5).encode("cp932")),
    ]


def mutate(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        choice = rng.randrange(6)
        if not data:
            data += bytes([rng.randrange(256)])
        at = rng.randrange(len(data))
        if choice == 0:
            data[at] ^= 1 << rng.randrange(8)
        elif choice == 1:
            del data[at:]
        elif choice == 2:
            data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 16)))
        elif choice == 3:
            del data[at:at + rng.randint(1, 64)]
        elif choice == 4:
            span = data[at:at + rng.randint(1, 64)]
            data[rng.randrange(len(data)):0] = span
        else:
            # Bytes that mean something to a parser: zip headers, XML, MIME and mbox markers.
            token = rng.choice([b"PK\x03\x04", b"PK\x01\x02", b"<w:p>", b"</w:t>", b"<!DOCTYPE x>", b"\x1b$B",
                                b"\nFrom a@b Mon Jan  1 00:00:00 2024\n", b"--boundary\n", b"=?utf-8?B?", b"\xff\xfe",
                                zlib.compress(b"x" * 64)[:8], b"\x00" * 8])
            data[at:at] = token
    return bytes(data)


def read_all(path, name):
    """Every reader over one file; each may raise ReadError only."""
    ext = doc_readers.ext_of(name)
    kind = ext.lstrip(".")
    doc_readers._read_file_into(path, kind, doc_readers.Result(kind), True)
    with open(path, "rb") as source:
        data = source.read()
    if ext == ".docx":
        docx_package.import_text(data)
        document = file_docs.DocxDoc(data)
        document.render([para + "!" for para in document.paragraphs], max(len(document.paragraphs) // 2, 1))
    elif ext in (".txt", ".md"):
        document = file_docs.KINDS[ext](data)
        document.render([para + "!" for para in document.paragraphs])
    elif ext == ".eml":
        mail_text.clean_body(mail_text.body_of(mail_text.parse(data)))
    doc, error = files.read_document(path)
    assert doc is not None or error


class ReaderFuzzTest(unittest.TestCase):
    def test_mutated_inputs_never_raise(self):
        count = int(os.environ.get("KIVO_FUZZ_COUNT", DEFAULT_COUNT))
        seed = int(os.environ.get("KIVO_FUZZ_SEED", DEFAULT_SEED))
        rng = random.Random(seed)
        root = tempfile.mkdtemp(prefix="kivo-fuzz-")
        self.addCleanup(shutil.rmtree, root, True)
        inputs = seeds()
        for index in range(count):
            name, data = inputs[index % len(inputs)]
            mutated = mutate(data, rng)
            path = mf.write(os.path.join(root, name), mutated)
            try:
                read_all(path, name)
            except ReadError:
                pass
            except Exception as error:  # noqa: BLE001 - any other exception is the fault sought
                keep = os.path.join(tempfile.gettempdir(), "kivo-fuzz-failure-" + name)
                with open(keep, "wb") as out:
                    out.write(mutated)
                self.fail("input %d of seed %d (%s, kept at %s) raised %r" % (index, seed, name, keep, error))
            result = doc_readers.read_path(path)
            self.assertTrue(result.error or result.texts)


if __name__ == "__main__":
    unittest.main()
