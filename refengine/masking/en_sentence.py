"""Full names in running sentences ("I talked to Michael Brown at …"): a common given name
(given_names), a second given name, a nickname or an initial after it or none, then a capitalised
family name, its particles before it ("Pieter de Vries"). A given name that is also an ordinary
word or a place ("Will", "Rose", "Jordan") names a person only before a family name of the list
("Will Thompson", not "Rose Garden"), and no family name is a word that makes the two a place, a
day or a clause ("Victoria Station", "Daniel Monday", "Sarah The"). Read in one pass of one
pattern over the text, the lists looked up only where two capitalised words meet.

A given name of the list also names a person standing alone ("While Sam is on leave"), unless it
is also an ordinary word or a place (given_names.NOT_ALONE) or stands in a place's name ("Albert
Road", "in Helena") or a thing's ("Jasper tiles"). And a family name written first, as Vietnamese, Korean and Chinese writers put it, names
a person before the given names of its language ("Tran Van Khoa", "Jang Hye-rin", "Zhou
Jianguo"). A business is named by its trade after its own name ("Oakridge Roofing", "Hollins &
Marsh Surveyors") wherever it is written."""

import re

from . import en_ordinary
from . import given_names
from . import name_words

_SP = name_words.EN_SP
_PARTICLES = "|".join(name_words.EN_PARTICLES)
# The given name's first capital opens the pattern, the letter before it looked at after, so that
# only the places of capitals are tried.
_FULL_NAME = re.compile(
    r"(?P<given>%s(?<![%s0-9@.&'\u2019-].)%s)(?:%s+(?P<middle>%s|%s))?(?:%s+%s)?%s+(?:(?:%s)%s+){0,2}"
    r"(?P<last>%s)(?![%s0-9@&])" % (
        name_words.EN_UP, name_words.LATIN, name_words.EN_CAP_REST, _SP, name_words.EN_NICK, name_words.EN_CAP,
        _SP, name_words.EN_INITIAL, _SP, _PARTICLES, _SP, name_words.EN_CAP, name_words.LATIN))
_KNOWN = given_names.GIVEN | given_names.AMBIGUOUS


def given(word):
    return _given(word)[0]


def _given(word):
    """Whether the word is a given name of the list, whole or by its hyphenated first part; and
    whether it is an ambiguous one."""
    head = word.split("-")[0]
    for name in (word, head):
        if name in _KNOWN:
            return True, name in given_names.AMBIGUOUS and name == word
    return False, False


def _family(word, ambiguous):
    if word in given_names.NOT_FAMILY:
        return False
    return not ambiguous or word in given_names.FAMILY


def full_names(text):
    """The full names the text holds in its sentences, each as written ("Gregory T. Hollis")."""
    found = []
    match = _FULL_NAME.search(text)
    while match:
        end = None
        known, ambiguous = _given(match.group("given"))
        middle = match.group("middle")
        if not known:
            pass
        elif middle and middle[0].isalpha() and not _given(middle)[0] and middle not in name_words.EN_PARTICLES:
            # "Michael Brown Sugar": the second word was the family name.
            end = match.end("middle") if _family(middle, ambiguous) else None
        elif _family(match.group("last"), ambiguous):
            end = match.end()
        if end is not None:
            found.append(text[match.start():end])
        # A word that is no given name may stand before one ("Call Michael Brown").
        match = _FULL_NAME.search(text, end if end is not None else match.end("given") + 1)
    return found


# A capitalised word standing alone: not inside another, a mail address or a company's name
# joined by "&"; a possessive's "'s" may follow ("Sam's"). Kept simple, as it is tried at every
# capital: the list tells the names.
_CAPITALISED = re.compile(r"[%s](?<![\w@.&'\u2019-].)[\w-]+(?![@&])" % name_words.LATIN_UPPER)
_NOT_BEFORE = re.compile(r"[\w@.&'\u2019-]")
_NOT_AFTER = re.compile(r"[\w@&-]")
_ALONE = given_names.GIVEN - given_names.NOT_ALONE


def capitalised(text):
    """The capitalised words of the text, in one pass: most are no name, and the lists pick out
    those that may be before their places are looked at."""
    return set(_CAPITALISED.findall(text))


def _listed(word):
    """Whether the word is a listed given name that stands alone, or a hyphenated one whose first
    part is and whose other parts are capitalised too ("Anna-Lena", "Marie-Therese")."""
    if word in _ALONE:
        return True
    parts = word.split("-")
    return len(parts) > 1 and parts[0] in _ALONE and all(part[:1].isupper() for part in parts[1:])


def given_names_alone(text, words):
    """The listed given names the text holds as words of their own, where they are no place's;
    `words` are its capitalised ones."""
    return [name for name in sorted(filter(_listed, words))
            if any(not en_ordinary.names_a_place(text, start, start + len(name))
                   and not en_ordinary.names_a_thing(text, start, start + len(name)) for start in _alone_at(name, text))]


def _alone_at(name, text):
    """Where the name stands as a word of its own in the text."""
    start = text.find(name)
    while start >= 0:
        end = start + len(name)
        if not (start and _NOT_BEFORE.match(text, start - 1) or _NOT_AFTER.match(text, end)):
            yield start
        start = text.find(name, end)


_FAMILIES_FIRST = given_names.VIETNAMESE_FAMILY | given_names.KOREAN_FAMILY | given_names.CHINESE_FAMILY
# A family name of those lists first and one to three capitalised words after it, on one line;
# read as one tree of the family names, so that it is tried only where one of them begins.
_FAMILY_FIRST = re.compile(r"(?<![%s0-9@.&'\u2019-])(?P<family>%s)(?P<given>(?:%s+%s){1,3})(?![%s0-9@&-])" % (
    name_words.LATIN, name_words.trie(_FAMILIES_FIRST), _SP, name_words.EN_CAP, name_words.LATIN))
# The middle names that say whose child or what sex, in Vietnamese names: never hidden alone.
_VIETNAMESE_MIDDLE = {"Thi", "Van"}
# A family name or a given name this short is also a common word or syllable ("Le", "Li", "An"):
# it is hidden within the full name only.
_SHORTEST_PART = 3


def _syllables(word, syllables, most):
    """Whether the word is written in at most `most` syllables of the list."""
    word = word.lower()
    if not word:
        return most >= 0
    if most == 0:
        return False
    return any(word.startswith(syllable) and _syllables(word[len(syllable):], syllables, most - 1)
               for syllable in syllables if len(syllable) <= len(word))


def _korean(word):
    parts = word.split("-")
    if len(parts) == 2:
        return all(_syllables(part, given_names.KOREAN_SYLLABLES, 1) for part in parts)
    return len(parts) == 1 and _syllables(word, given_names.KOREAN_SYLLABLES, 2) and len(word) > 3


def _chinese(word):
    return "-" not in word and _syllables(word, given_names.PINYIN, 2)


def _family_first_given(family, words):
    """How many of the words after a family name written first are its given names."""
    if family in given_names.VIETNAMESE_FAMILY:
        count = 0
        while count < len(words) and words[count] in given_names.VIETNAMESE_GIVEN:
            count += 1
        return count
    if family in given_names.KOREAN_FAMILY and _korean(words[0]):
        return 1
    if family in given_names.CHINESE_FAMILY and _chinese(words[0]) and words[0] not in given_names.NOT_FAMILY:
        return 1
    return 0


def family_first_names(text, words):
    """(full name as written, its parts that stand alone too) for each name written family name
    first; `words` are the text's capitalised ones."""
    found = []
    if _FAMILIES_FIRST.isdisjoint(words):
        return found
    match = _FAMILY_FIRST.search(text)
    while match:
        family = match.group("family")
        words = list(re.finditer(r"\S+", match.group("given")))
        count = _family_first_given(family, [word.group(0) for word in words])
        if count:
            end = match.start("given") + words[count - 1].end()
            written = [family] + [word.group(0) for word in words[:count]]
            found.append((text[match.start():end], [word for word in written if len(word) >= _SHORTEST_PART
                                                    and word not in _VIETNAMESE_MIDDLE]))
        else:
            # The next capitalised word may open a name ("Please copy Zhou Jianguo").
            end = match.start("given") + words[0].start()
        match = _FAMILY_FIRST.search(text, end)
    return found


_TRADES = frozenset(trade.split()[-1] for trade in name_words.EN_TRADES)
# A business named by its trade: one to three capitalised words, "&" or "and" between, before the
# trade ("Ashdown Roofing", "Tolland & Reeve Surveyors", "Kelsall Plant Hire").
_TRADE_NAME = re.compile(r"(?<![%s0-9@.&'\u2019-])(?P<name>%s(?:%s+(?:(?:&|and)%s+)?%s){0,2})%s+(?:%s)(?![%s0-9])" % (
    name_words.LATIN, name_words.EN_CAP, _SP, _SP, name_words.EN_CAP, _SP, name_words.trie(name_words.EN_TRADES),
    name_words.LATIN))


def trade_names(text, words, ordinary):
    """The businesses the text names by their trade, whole as written; `words` are its capitalised
    ones, and `ordinary(word)` tells the words that open a sentence or name no one ("The",
    "Central", "Monday"), which no business's name opens with."""
    found = []
    if _TRADES.isdisjoint(words):
        return found
    for match in _TRADE_NAME.finditer(text):
        tokens = list(re.finditer(r"\S+", match.group("name")))
        while tokens and (ordinary(tokens[0].group(0)) or tokens[0].group(0) in ("&", "and")):
            tokens.pop(0)
        if tokens:
            found.append(text[match.start("name") + tokens[0].start():match.end()])
    return found
