"""A colleague named by the given name alone, in the places a sentence gives a person: after the
words that lead one ("thanks to Rawiri", "ask Efua", "cc Tamsin", "spoke to Jack", "Coach Dean"),
and before the team one is from or a verb of saying ("Tamsin from payroll says", "Rob said"). Such
a place names a person whether the lists know the name or not, and whether it is also a word
("Jack", "Rob"); where the word stands elsewhere, name_places tells the word from the name.

A capitalised word opening a sentence is as often a noun ("Reports from accounts say"): there an
unlisted word before "from" names a person only when a verb of what a person does follows in the
sentence. Words that name a unit, a day, a place, no one or a thing are never taken."""

import re

from . import given_names
from . import name_words

_SP = name_words.EN_SP
_CAP = name_words.EN_CAP
_NAME = r"%s(?:%s+%s)?" % (_CAP, _SP, _CAP)
_END = r"(?![\w@&'\u2019-]|%s+[&%s])" % (_SP, name_words.EN_UP[1:-1])

# After these a capitalised word names the person spoken to, thanked, copied or met.
_LEADS = ("thanks to", "thank you to", "thanks again to", "big thanks to", "shout out to", "shout-out to",
          "kudos to", "credit to", "ask", "asked", "asking", "cc", "cc'd", "cc\u2019d", "copy in", "copying in",
          "copied in", "ping", "pinged", "remind", "reminded", "tell", "told", "let", "spoke to", "spoke with",
          "speak to", "speak with", "speaking to", "speaking with", "talk to", "talk with", "talked to",
          "talked with", "chat to", "chat with", "chatted to", "chatted with", "check with", "checked with",
          "checking with", "met with", "meeting with", "lunch with", "call with", "catch up with",
          "catch-up with", "handed over to", "hand over to", "on behalf of", "introduce you to", "introduced me to",
          "heard from", "hear from", "waiting on", "waiting for", "emailed", "phoned", "rang", "messaged",
          "loop in", "looped in", "looping in", "met", "meet", "meeting", "congratulations to", "congrats to",
          "well done to", "good luck to", "happy birthday to", "welcome back", "email from", "emails from",
          "message from", "note from", "call from", "text from", "reply from", "word from", "update from",
          "me and", "please welcome", "warmly welcome", "message", "text", "email", "ring", "phone", "call", "contact",
          "intro to", "introduction to", "introducing")
# Or after a verb that hands a thing to a person ("forward this to Wanjiru", "pass it on to Hemi").
# Not "send", which sends things to places as often ("send it to Lisbon").
_HANDED = ("forward", "forwarded", "forwarding", "pass", "passed", "give", "gave",
           "hand", "handed", "show", "showed", "introduce", "introduced", "mention", "mentioned", "explain",
           "explained", "report", "reported")
_HANDED_THING = r"(?:it|this|that|them|these|those|(?:the|my|our|your)%s+[a-z]+)" % _SP
# Words that stand before a person's name as a title does, in a sentence or a list.
_PERSON_TITLES = ("Coach", "Uncle", "Auntie", "Aunty", "Aunt", "Nurse", "Captain", "Capt.", "Sister", "Brother",
                  "Father", "Fr.", "Pastor", "Rev.", "Reverend", "Rabbi", "Imam", "Chef", "Officer", "Sergeant",
                  "Sgt.", "Judge", "Councillor", "Cllr", "Cllr.", "Professor", "Granny", "Grandma", "Grandpa",
                  "Nana", "Cousin", "Doctor", "Matron", "Midwife", "Teacher")
# What a person does, said of the name before it ("Rob said", "Efua reckons").
_SAYING = ("says", "said", "asks", "asked", "tells", "told", "mentioned", "mentions", "wrote", "writes",
           "reckons", "thinks", "thought", "suggested", "suggests", "confirmed", "confirms", "explained",
           "explains", "replied", "replies", "emailed", "phoned", "rang", "called", "noted", "agreed", "agrees",
           "promised", "promises", "pointed", "reminded", "warned", "insists", "insisted", "recommended",
           "recommends", "wants", "wanted", "needs", "needed", "offered", "offers", "sent", "sends", "joined",
           "joins", "left", "is off", "is away", "is out")
# What a person will do ("Tevita will run it"), after "will".
_WILL_DO = ("send", "call", "check", "take", "run", "show", "bring", "meet", "join", "lead", "help", "handle",
            "cover", "pick", "drive", "host", "chair", "present", "contact", "email", "ring", "phone", "look",
            "review", "sort", "organise", "organize", "arrange", "update", "explain", "confirm", "be in touch",
            "get back", "let you know", "come", "visit")

_LEAD = re.compile(r"(?<![\w'\u2019-])(?i:%s)%s+(?P<name>%s)%s" % (name_words.trie(_LEADS), _SP, _NAME, _END))
_HANDED_LEAD = re.compile(r"(?<![\w'\u2019-])(?i:%s)%s+%s%s+(?:on%s+)?to%s+(?P<name>%s)%s" % (
    name_words.trie(_HANDED), _SP, _HANDED_THING, _SP, _SP, _SP, _NAME, _END))
_TITLED = re.compile(r"(?<![\w'\u2019-])(?:%s)%s+(?P<name>%s)%s" % (
    name_words.trie(_PERSON_TITLES), _SP, _NAME, _END))
_SAYS = r"(?:%s|will%s+(?:%s))\b" % (name_words.trie(_SAYING), _SP, name_words.trie(_WILL_DO))
_FROM = r"from%s+(?:(?:the|our|your|their)%s+)?(?:[a-z][a-z-]+|%s)" % (_SP, _SP, name_words.EN_CAP)
_AFTER = re.compile(r"(?<![\w@.&'\u2019-])(?P<name>%s)%s+(?:(?P<from>%s)|%s|and%s+(?:I|me)\b)" % (
    _NAME, _SP, _FROM, _SAYS, _SP))
# The rest of the sentence after "X from the team", where a verb of saying makes X a person.
_SENTENCE_REST = re.compile(r"[^.!?\n]{0,60}?\b%s" % _SAYS)
_SENTENCE_OPENING = re.compile(r"(?:^|[.!?:;][\"')\u201d]*%s+|\n%s*|[-\u2013\u2014*\u2022]%s+)$" % (_SP, _SP, _SP))
_REACH = 6
_DETERMINER = re.compile(
    r"(?<![\w'\u2019-])(?i:the|a|an|this|that|each|every|our|your|their|its|no|any|some)%s+$" % _SP)


def _opens_sentence(text, start):
    return bool(_SENTENCE_OPENING.search(text, max(0, start - _REACH), start))


def people(text, ordinary):
    """The names standing in a person's place in the text, each as written (a given name, or a
    given name and a family name); `ordinary(word)` tells the words that open a clause, name a
    unit or a day, or name no one."""
    found = []
    for pattern in (_LEAD, _HANDED_LEAD, _TITLED, _AFTER):
        for match in pattern.finditer(text):
            tokens = match.group("name").split()
            at = match.start("name")
            while tokens and _not_person(tokens[0], ordinary):
                at = text.index(tokens[0], at) + len(tokens[0])
                tokens.pop(0)
            if not tokens or any(_not_person(token, ordinary) for token in tokens):
                continue
            start = text.index(tokens[0], at)
            if _heading(text, start):
                continue
            if pattern is not _LEAD and not _listed(tokens[0]) \
                    and _DETERMINER.search(text, max(0, start - _REACH), start):
                # A noun after a determiner ("a Part says", "the Boolean").
                continue
            if pattern is _AFTER and _opens_sentence(text, start) and not _listed(tokens[0]):
                if tokens[0].endswith(("s", "ing")):
                    # A noun in the plural or a verb's noun opens a sentence as a name does
                    # ("Tickets will cover", "Typing sends").
                    continue
                # A noun may open the sentence before "from" ("Orders from the shop"): a verb of
                # saying after makes it a person's name.
                if match.group("from") and not _SENTENCE_REST.match(text, match.end()):
                    continue
            found.append(" ".join(tokens))
    return found


# A line in capitalised words only, not ended as a sentence, is a heading or a subject ("Meet The
# Buyers", "Let Us Know Your Plans"), not a sentence that names a person.
_HEADING_WORD = re.compile(r"[%s][%s]{3,}" % (name_words.LATIN_UPPER, name_words.LATIN_LOWER))
_SMALL_WORD = re.compile(r"(?<![\w'\u2019-])[%s]{4,}" % name_words.LATIN_LOWER)
_HEADING_WORDS = 2
# A line that ends as a sentence does is none ("Thanks to Tahu!").
_SENTENCE_ENDS = (".", "!", "?", ",", ";", ":")


def _heading(text, at):
    line = text[text.rfind("\n", 0, at) + 1:]
    line = line.split("\n", 1)[0]
    return len(_HEADING_WORD.findall(line)) >= _HEADING_WORDS and not _SMALL_WORD.search(line) \
        and not line.rstrip().endswith(_SENTENCE_ENDS)


def _listed(word):
    return word in given_names.GIVEN or word in given_names.AMBIGUOUS


def _not_person(word, ordinary):
    return ordinary(word) or word in name_words.EN_NOT_PERSON or word in given_names.PLACE_AFTER \
        or word in given_names.PLACE_LEAD or word in _PERSON_TITLES
