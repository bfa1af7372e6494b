"""The English word lists the distribution ships ("wamerican", "wbritish"): whether a word is an
ordinary word of the language, and whether the lists carry it capitalised only, as they carry
proper nouns (places, given names, brands). They are read once, at the first question, from the
first lists found; a system without them answers `available()` false, and what is known of
English from the word lists is then known from the engine's own rules alone."""

import os
import threading

# American and British spelling both, so that "colour" and "color" are words alike.
LISTS = ("/usr/share/dict/american-english", "/usr/share/dict/british-english")
# Each list is a few hundred kilobytes; a larger file at the name is not one of them.
READ_LIMIT = 8 << 20


class Words:
    """The words of the lists found under `paths`: lower-case forms of the ordinary ones, and the
    capitalised forms of those listed capitalised only."""

    def __init__(self, paths):
        ordinary, proper = set(), set()
        self.paths = []
        for path in paths:
            text = _read(path)
            if text is None:
                continue
            self.paths.append(path)
            for word in text.split("\n"):
                # The possessive forms ("Anna's") add nothing the word does not hold.
                if not word or word.endswith("'s"):
                    continue
                if word[0].isupper():
                    proper.add(word)
                else:
                    ordinary.add(word.lower())
        self.ordinary = frozenset(ordinary)
        # A capitalised entry whose word is also listed in lower case is an ordinary word.
        self.proper = frozenset(word for word in proper if word.lower() not in self.ordinary)

    def is_ordinary(self, word):
        """True for a word the lists hold in lower case, whatever the case it is written in."""
        return word.lower() in self.ordinary

    def is_proper(self, word):
        """True for a word the lists hold capitalised only, written as they write it."""
        return word in self.proper


def _read(path):
    try:
        if not os.path.isfile(path) or os.path.getsize(path) > READ_LIMIT:
            return None
        with open(path, encoding="utf-8", errors="replace") as data:
            return data.read(READ_LIMIT)
    except OSError:
        return None


_lock = threading.Lock()
_words = None


def words():
    """The lists, read at the first call; empty when the system has none."""
    global _words
    with _lock:
        if _words is None:
            _words = Words(LISTS)
        return _words


def available():
    """True when the system has at least one of the lists, without reading them."""
    return any(os.path.isfile(path) for path in LISTS)
