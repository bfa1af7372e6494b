"""Where a found name is hidden: where it stands as a name, never inside another word.

A Latin name stands as a whole word ("Jon" is not in "Jonathan"); one that is also an ordinary
word is not hidden where it is that word (en_ordinary: "June 3", "Will you send it?", "Bill of
lading"), nor any where it is part of a place's name ("Hope Street", "San Diego", "in Helena") or
names a thing ("Jasper tiles", "Caesar salad"). Japanese
has no spaces between words, so a Japanese name is taken to stand alone where no letter of its
own script runs on from it: a name of one letter or in katakana on neither side
("林さん", not "森林" or "林業"; "マイクさん", not "マイクロソフト"), a longer one in kanji on one side at
least ("弊社山田が", "山田太郎"); a Chinese name before its title wherever it stands ("请林女士"), and a
Korean one where no syllable runs on into it but a particle, 님 or a title ("김민수님이", "한결에서", not
"한결같이"). An honorific or a title after a name ("林部長") does not run on from it, nor
"宛" ("弊社野口宛"); a name before a place's word ("長野県", "岡山駅"), or before the rest of a place's
name and its word ("国分寺駅"), is the place's, which stays.
"""

import re

from . import en_ordinary
from . import name_words
from . import zh_ko_signature
from text import text_pieces

_KANJI = re.compile("[%s]" % name_words.KANJI)
_KATAKANA = re.compile("[%s]" % name_words.KATAKANA)
def _script(ch):
    if _KANJI.match(ch):
        return _KANJI
    if _KATAKANA.match(ch):
        return _KATAKANA
    return None


# Names in Greek and Cyrillic letters stand as words as Latin ones do.
_LATIN = re.compile("[%s%s%s]" % (name_words.LATIN, name_words.GREEK_CYRILLIC_UPPER, name_words.GREEK_CYRILLIC_LOWER))


def _latin(word):
    return bool(_LATIN.match(word[0])) and (bool(_LATIN.match(word[-1])) or word[-1].isdigit())


def _finder(word):
    """The pattern of a word's places and the rule that tells whether it stands there as a name."""
    if _latin(word):
        # The word alone is the pattern, looked for as a string; the letters around it are the
        # rule's to look at, so that no pattern holds the large class of letters to compile for
        # each word.
        return re.compile(re.escape(word)), _en_stands_as_name
    return re.compile(re.escape(word)), _ja_stands_alone


# What names a place after a name: a prefecture, a city, a ward, a town, a village, a station, a
# line, a castle, a port ("長野県", "岡山駅", "熊本城"), also after the rest of the place's name
# ("国分寺駅", "大井町線", "霞ヶ関駅"); not an office's title there ("野口市長", "長野県議").
_JA_PLACE = re.compile("[%s\u30f6\u30b1\u30c4\u30ce]{0,3}?(?:[県府](?!知事|議)|[市区町村](?!長|議)|郡|駅(?!長)|線|城|港|空港)"
                       % name_words.KANJI)
# Words that follow a name without running on from it ("弊社野口宛", "野口本人").
_JA_AFTER_NAME = re.compile("宛|本人|自身|以外|含め")


_HANGUL = re.compile("[\uac00-\ud7a3]")


def _ja_stands_alone(word, text, start, end):
    if _HANGUL.match(word[0]):
        # Korean writes its words apart, its particles run on after them ("민수님이").
        return not (start > 0 and _HANGUL.match(text[start - 1])) and not (
            end < len(text) and _HANGUL.match(text[end]) and not zh_ko_signature.KO_AFTER_NAME.match(text, end))
    if zh_ko_signature.ZH_TITLE.match(text, end) and zh_ko_signature.zh_family_first(word):
        # A Chinese title marks the name before it, whatever the sentence runs on from ("请林女士").
        return True
    first, last = _script(word[0]), _script(word[-1])
    if last is _KANJI and _JA_PLACE.match(text, end):
        return False
    before = bool(first and start > 0 and first.match(text[start - 1]))
    after = bool(last and end < len(text) and last.match(text[end])
                 and not name_words.HONORIFIC.match(text, end) and not _JA_AFTER_NAME.match(text, end))
    # Katakana words run whole between other letters ("マイクロソフト"); kanji ones run together.
    if len(word) == 1 or first is _KATAKANA or last is _KATAKANA:
        return not (before or after)
    return not (before and after)


_LATIN_BEFORE = re.compile("[%s0-9@.]" % _LATIN.pattern[1:-1])


_LATIN_AFTER = re.compile("[%s0-9@]" % _LATIN.pattern[1:-1])


def _en_stands_as_name(word, text, start, end):
    if _LATIN_AFTER.match(text, end):
        return False
    if start and _LATIN_BEFORE.match(text, start - 1) or en_ordinary.names_a_place(text, start, end):
        return False
    if " " not in word and en_ordinary.names_a_thing(text, start, end):
        return False
    return word not in name_words.EN_ORDINARY_NAMES or not en_ordinary.reads_as_word(word, text, start, end)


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
