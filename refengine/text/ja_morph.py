"""The Japanese morphological analyser the distribution ships: MeCab ("python3-mecab") with its
IPAdic dictionary ("mecab-ipadic-utf8"). It cuts a text into words, each with the parts of speech
the dictionary gives it ("名詞,固有名詞,人名,姓" for a family name). It is opened at the first
question; a system without it answers `available()` false, and Japanese is then read by the
engine's own rules alone."""

import collections
import os
import threading

# The dictionary is named, not taken from the system's default, which another dictionary
# package may have changed: the parts of speech read here are IPAdic's.
DICTIONARY = "/var/lib/mecab/dic/ipadic-utf8"
RESOURCE = "/etc/mecabrc"

# One word: its text, where it stands in the text analysed (character offsets), and its parts
# of speech, the dictionary's features before the word's forms.
Word = collections.namedtuple("Word", "surface start end pos")

_POS_FIELDS = 4

_lock = threading.Lock()
_tagger = None
_failed = False


def _open():
    """The analyser, or None when the system lacks it."""
    global _tagger, _failed
    if _tagger is None and not _failed:
        try:
            import MeCab  # noqa: PLC0415 - optional: the distribution's package, when installed
            _tagger = MeCab.Tagger("-r %s -d %s" % (RESOURCE, DICTIONARY))
        except (ImportError, RuntimeError):
            _failed = True
    return _tagger


def available():
    """True when the analyser and its dictionary are installed, without opening them."""
    if not (os.path.isfile(os.path.join(DICTIONARY, "sys.dic")) and os.path.isfile(RESOURCE)):
        return False
    import importlib.util  # noqa: PLC0415
    return importlib.util.find_spec("MeCab") is not None


def words(text):
    """The words of `text` in order, or None when the analyser is not installed. The analyser
    reads a C string, so a NUL ends nothing here: it is read as a space."""
    with _lock:
        tagger = _open()
        if tagger is None:
            return None
        out = []
        at = 0
        node = tagger.parseToNode(text.replace("\0", " "))
        while node is not None:
            surface = node.surface
            if surface:
                start = text.find(surface, at)
                if start < 0:
                    start = at
                at = start + len(surface)
                out.append(Word(surface, start, at, tuple(node.feature.split(",")[:_POS_FIELDS])))
            node = node.next
        return out
