"""Full names in running sentences ("I talked to Michael Brown at …"): a common given name
(given_names), a second given name, a nickname or an initial after it or none, then a capitalised
family name, its particles before it ("Pieter de Vries"). A given name that is also an ordinary
word or a place ("Will", "Rose", "Jordan") names a person only before a family name of the list
("Will Thompson", not "Rose Garden"), and no family name is a word that makes the two a place, a
day or a clause ("Victoria Station", "Daniel Monday", "Sarah The"). Read in one pass of one
pattern over the text, the lists looked up only where two capitalised words meet."""

import re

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
        elif middle and middle[0].isalpha() and not _given(middle)[0]:
            # "Michael Brown Sugar": the second word was the family name.
            end = match.end("middle") if _family(middle, ambiguous) else None
        elif _family(match.group("last"), ambiguous):
            end = match.end()
        if end is not None:
            found.append(text[match.start():end])
        # A word that is no given name may stand before one ("Call Michael Brown").
        match = _FULL_NAME.search(text, end if end is not None else match.end("given") + 1)
    return found
