"""Where an English given name that is also an ordinary word ("June", "May", "Will", "Hope",
"Summer") is that word: the month beside a day or a year or after a word of time ("June 3", "in
May"), the noun after a determiner ("this Summer"), and the verb or the noun that opens a
sentence before the words such a word leads ("Will you send it?", "Hope all is well", "Summer
hours") or before any word in small letters that is not what a person does ("Ivy covers the
wall", "Iris scan failed"; not "Ivy sends"), and the noun that opens a phrase of its own ("Bill of
lading", "Grant of probate").
Anywhere else it is taken for the name it was found as ("Hi June,", "ask Will").

Any name in Latin letters is a place's name, not a person's, before the words that make one
("Albert Road", "Hope Street", "Victoria Line") and after them ("San Diego", "St Albans"), and
a town's after a word that goes to it or stands in it ("in Helena", "flights to Marion"); and a
thing's before the word for it ("Jasper tiles", "Caesar salad").
"""

import re

from . import given_names
from . import name_words

_SENTENCE_OPENING = re.compile(r"(?:^|[.!?][\"')]*[ \t]+|\n[ \t]*)$")
# How far back a sentence's opening, or the word before, is looked for.
_REACH = 12
# The words that follow an ordinary word opening a sentence, not a name ("Will you", "May I",
# "Mark the date"); a name opening one is followed by what it does ("Will said").
_ORDINARY_NEXT = re.compile(r"[ \t]+(?:you|we|I|he|she|they|it|the|this|that|these|those|there|a|an|"
                            r"your|our|his|her|their|my|me|us|them)\b")
# The words one of them leads in particular: the verb after "Will" and "May", what "Hope" hopes
# for, the noun "Summer" is said of.
_NEXT_BY_WORD = {
    "Will": "do|be|have|send|call|check|get|try|let|look|follow|keep|confirm|update|forward|reply|share|see|"
            "come|go|take|make|need|review|bring|write|add|fix|ask|book|arrange|prepare|finish|sort|join|"
            "attend|revert|also|not|just|probably|definitely",
    "May": "be|have|need|also|not|want|well",
    "Hope": "all|everything|everyone|things|so|to|life|work|yours|all's",
    "Summer": "holidays?|hours|break|plans?|vacation|schedule|sale|term|party|season|camp|school|interns?|"
              "internships?|months|time|is|was",
}
_NEXT = {word: re.compile(r"[ \t]+(?:%s)\b" % alternatives) for word, alternatives in _NEXT_BY_WORD.items()}
_MONTHS = {"April", "May", "June", "August"}
# The word in small letters after one opening a sentence: the noun it leads ("Hazel nuts", "Iris
# scan") or the verb the person does ("Hazel sends"), told apart by the list of the latter.
_SMALL_WORD = re.compile(r"[ \t]+([a-z][a-z'\u2019]*)\b")
_NAME_NEXT = frozenset(name_words.EN_NAME_NEXT)
# A determiner before makes the noun ("this Summer", "last June", "a Will").
_DETERMINER = re.compile(r"\b(?i:the|a|an|this|these|those|last|next|every|each|our|my|your|their|its|some|"
                         r"any|no)[ \t]+$")
# A day or a year beside a month ("June 3", "May 20th", "June, 2025", "3 June", "20th of May").
_DAY_AFTER = re.compile(r",?[ \t]*\d")
_DAY_BEFORE = re.compile(r"\d(?:st|nd|rd|th)?[ \t]+(?:of[ \t]+)?$")
# The words of time before a month ("in May", "by June", "mid-August").
# The noun before "of" and a word in small letters ("Bill of lading", "Bill of materials").
_OF_PHRASE = re.compile(r"[ \t]+of[ \t]+[a-z]")


def _words(words):
    return "|".join(map(re.escape, sorted(words, key=len, reverse=True)))


_PLACE_AFTER = re.compile(r"[ \t]+(?:%s)(?![\w-])" % _words(given_names.PLACE_AFTER))
_PLACE_LEAD = re.compile(r"(?<!\w)(?:%s)[ \t]+$" % _words(given_names.PLACE_LEAD))
_TIME_BEFORE = re.compile(r"\b(?i:in|of|by|until|till|since|through|during|early|late|mid|end)(?:[ \t]+|-)$")


# A town named like a person after the words that go to or stand in a place ("in Helena", "flights
# to Marion"); not after a verb that brings a person in ("copy in Helena", "loop in Marion"), nor
# before a possessive ("in Helena's absence").
_PLACE_WORDS = re.compile(r"(?<![\w'\u2019-])(?:(?<!\bcopy )(?<!\bcopied )(?<!\bloop )(?<!\blooped )(?<!\bbring )"
                          r"(?<!\bbrought )(?<!\brope )(?<!\broped )(?<!\bfill )(?<!\bfilled )(?<!\bcall )"
                          r"(?<!\bkeep )(?<!\bkept )(?<!\blet )(?<!\bsign )(?<!\bcc )(?i:in)|(?i:near|outside|around|across)|"
                          r"(?i:(?:fly|flew|flying|flight|flights|drive|drove|driving|moved|move|moving|trip|"
                          r"travel|travelled|traveled|travelling|traveling|train|trains|road|relocated|relocating|"
                          r"shipped|shipping|delivered|delivery|route|ferry|bus|coach)[ \t]+to))[ \t]+$")
_POSSESSIVE = re.compile(r"['\u2019]s?(?![\w])")
_PLACE_REACH = 24


def names_a_place(text, start, end):
    """Whether the name at start..end of the text is part of a place's name, or a town's after a
    word that goes to it or stands in it."""
    if _PLACE_AFTER.match(text, end) or _PLACE_LEAD.search(text, max(0, start - _REACH), start):
        return True
    return bool(_PLACE_WORDS.search(text, max(0, start - _PLACE_REACH), start)) and not _POSSESSIVE.match(text, end)


# A name before the word for a thing it names ("Jasper tiles", "Caesar salad", "Chow mein"): a
# product, a dish, a plant, a range.
_THING_AFTER = re.compile(r"[ \t]+(?:%s)(?![\w-])" % _words(name_words.EN_THINGS_AFTER))


def names_a_thing(text, start, end):
    """Whether the name at start..end of the text names a thing: before a word for one, or after
    a determiner and before a word in small letters that is not what a person does ("the Jasper
    range", not "our Jasper says")."""
    if _THING_AFTER.match(text, end):
        return True
    if not _DETERMINER.search(text, max(0, start - _REACH), start):
        return False
    following = _SMALL_WORD.match(text, end)
    return bool(following) and following.group(1) not in _NAME_NEXT and not following.group(1).endswith("ed")


def reads_as_word(word, text, start, end):
    """Whether `word` at start..end of the text is the ordinary word, not the name."""
    if _OF_PHRASE.match(text, end):
        return True
    reach = max(0, start - _REACH)
    if _DETERMINER.search(text, reach, start):
        return True
    if word in _MONTHS and (_DAY_AFTER.match(text, end) or _DAY_BEFORE.search(text, reach, start)
                            or _TIME_BEFORE.search(text, reach, start)):
        return True
    if not _SENTENCE_OPENING.search(text, reach, start):
        return False
    if _ORDINARY_NEXT.match(text, end) or (word in _NEXT and _NEXT[word].match(text, end)):
        return True
    following = _SMALL_WORD.match(text, end)
    return bool(following) and following.group(1) not in _NAME_NEXT and not following.group(1).endswith("ed")
