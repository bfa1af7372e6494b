"""Where a found name is hidden: where it stands as a name, never inside another word.

A Latin name stands as a whole word ("Jon" is not in "Jonathan"); one that is also an ordinary
word is not hidden where it opens a sentence before the words such a word leads ("Will you send
it?", "Mark the date"). Japanese has no spaces between words, so a Japanese name is taken to stand alone where no
letter of its own script runs on from it: a name of one letter or in katakana on neither side
("林さん", not "森林" or "林業"; "マイクさん", not "マイクロソフト"), a longer one in kanji on one side at
least ("弊社山田が", "山田太郎"). An honorific or a title after a name ("林部長") does not run on from it.
"""

import re

import name_words
import text_pieces

_KANJI = re.compile("[%s]" % name_words.KANJI)
_KATAKANA = re.compile("[%s]" % name_words.KATAKANA)
_SENTENCE_OPENING = re.compile(r"(?:^|[.!?][\"')]*[ \t]+|\n[ \t]*)$")
# The words that follow an ordinary word opening a sentence, not a name ("Will you", "May I",
# "Mark the date"); a name opening one is followed by what it does ("Will said").
_ORDINARY_NEXT = re.compile(r"[ \t]+(?:you|we|I|he|she|they|it|the|this|that|these|those|there|a|an|"
                            r"your|our|his|her|their|my|me|us|them)\b")
# How far back a sentence's opening is looked for.
_OPENING_REACH = 8


def _script(ch):
    if _KANJI.match(ch):
        return _KANJI
    if _KATAKANA.match(ch):
        return _KATAKANA
    return None


def _latin(word):
    return word[0].isascii() and word[0].isalpha() and word[-1].isascii() and word[-1].isalnum()


def _finder(word):
    """The pattern of a word's places and the rule that tells whether it stands there as a name."""
    if _latin(word):
        return re.compile(r"(?<![A-Za-z0-9@.])%s(?![A-Za-z0-9@])" % re.escape(word)), _en_stands_as_name
    return re.compile(re.escape(word)), _ja_stands_alone


def _ja_stands_alone(word, text, start, end):
    first, last = _script(word[0]), _script(word[-1])
    before = bool(first and start > 0 and first.match(text[start - 1]))
    after = bool(last and end < len(text) and last.match(text[end])
                 and not name_words.HONORIFIC.match(text, end))
    # Katakana words run whole between other letters ("マイクロソフト"); kanji ones run together.
    if len(word) == 1 or first is _KATAKANA or last is _KATAKANA:
        return not (before or after)
    return not (before and after)


def _en_stands_as_name(word, text, start, end):
    if word not in name_words.EN_ORDINARY_NAMES:
        return True
    opening = _SENTENCE_OPENING.search(text, max(0, start - _OPENING_REACH), start)
    return not (opening and _ORDINARY_NEXT.match(text, end))


def _places(word, finder, text):
    if word not in text:
        return []
    pattern, stands = finder
    return [match.span() for match in pattern.finditer(text) if stands(word, text, match.start(), match.end())]


def count_places(word, texts):
    if not word:
        return 0
    finder = _finder(word)
    return sum(len(_places(word, finder, piece)) for text in texts for piece in text_pieces.pieces(text))


def mask(text, words):
    """The text with every given word hidden, longest words first so a name inside a company
    name is not cut apart."""
    for word in sorted(words, key=len, reverse=True):
        if not word or word not in text:
            continue
        parts = []
        at = 0
        for start, end in _places(word, _finder(word), text):
            parts += [text[at:start], "〔" + "＊" * min(len(word), 4) + "〕"]
            at = end
        if parts:
            text = "".join(parts) + text[at:]
    return text
