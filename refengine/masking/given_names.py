"""Common given names in the languages people write mail in, with the short forms they go by, and
the family names that make a given name that is also an ordinary word ("Will", "Rose", "Jordan")
a person's name beside it: the data the finder reads full names in running sentences by ("I
talked to Michael Brown"), and given names standing alone ("While Sam is on leave").

The lists are kept as data, in "given_names.txt" beside this file, one list to a section."""

import os

from readers import data_sections

_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "given_names.txt")


def _read(path):
    """section -> frozenset of its words."""
    return {name: frozenset(word for line in lines for word in line.split())
            for name, lines in data_sections.read(path).items()}


_LISTS = _read(_DATA)

GIVEN = _LISTS["given"]
# Given names that are also ordinary words, places or things ("Rose Garden", "Victoria Station"):
# a person's name in a sentence only beside a family name of FAMILY.
AMBIGUOUS = _LISTS["ambiguous"]
# Given names hidden where they stand alone only once a greeting, a title or a signature names
# them: the ambiguous ones and those that are also a common word or a place ("Jan 5", "Sofia").
NOT_ALONE = AMBIGUOUS | _LISTS["not_alone"]
FAMILY = _LISTS["family"]
# Capitalised words after a given name that make it no one's: places, days, clause openings.
NOT_FAMILY = _LISTS["not_family"]
# The words that make a name beside them a place ("Albert Road", "San Diego").
PLACE_AFTER = _LISTS["place_after"] - FAMILY
PLACE_LEAD = _LISTS["place_lead"]
# Family names written first, and the given names' words or syllables of the same language.
VIETNAMESE_FAMILY = _LISTS["vietnamese_family"]
VIETNAMESE_GIVEN = _LISTS["vietnamese_given"]
KOREAN_FAMILY = _LISTS["korean_family"]
KOREAN_SYLLABLES = _LISTS["korean_syllables"]
CHINESE_FAMILY = _LISTS["chinese_family"]
PINYIN = _LISTS["pinyin"]
