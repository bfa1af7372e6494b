"""People an English mail names on lines of their own rather than in a sentence: the copy line
and the lists of who attended a meeting in the body ("Cc: Aoife, Tobias", "Attendees: Priya,
Gus", "Apologies: Kwame"), where given names stand alone; the writer's name alone on the
mail's last line, under no closing: after a dash ("- Corinne", "\u2013 Corinne"), on its own line or
closing the line of the last words ("Thanks \u2014 Jo"), or alone
under a blank line ("Cheyenne"), above the line a phone adds ("Sent from my iPhone") or not;
and a Chinese or Korean writer's name in its own script, alone on a signature's line or after
the name in Latin letters ("Chen Xiaoling 陈晓玲", "Wang Lei (王磊)").
"""

import re

from . import given_names
from . import name_words

_SP = name_words.EN_SP
# The label of a line that lists people, in any case ("CC:", "Cc:", "Present:").
_LIST_LINE = re.compile(r"(?im)^%s*(?:b?cc|attendees|attendance|in attendance|present|also present|apologies|"
                        r"apologies received|absent|participants|invitees|invited)%s*:%s*(?P<items>.+)$" % (
                            _SP, _SP, _SP))
_ITEM_SEPARATOR = re.compile(r"%s*(?:[,;/&]|\band\b)%s*" % (_SP, _SP))
# What an item may hold beside the name: a role in brackets, an address in angle brackets.
_ITEM_EXTRA = re.compile(r"\([^)]*\)|<[^>]*>|\[[^\]]*\]")
# A person's name as a list gives it: its initials, particles and up to three words.
_LISTED_NAME = re.compile(r"(?:(?:%s|%s)%s+){0,3}%s(?:%s+(?:%s|%s|%s)){0,3}" % (
    name_words.EN_INITIAL, "|".join(name_words.EN_PARTICLES), _SP, name_words.EN_CAP, _SP, name_words.EN_INITIAL,
    "|".join(name_words.EN_PARTICLES), name_words.EN_CAP))
# A phone's or a mail program's line under the mail.
_FOOTER = re.compile(r"(?i)^%s*(?:sent from|sent with|sent via|sent using|get outlook|von meinem|gesendet von|"
                     r"envoy\u00e9 de|envoy\u00e9 depuis|enviado desde|enviado do|inviato da|verzonden (?:vanaf|met)|"
                     r"wys\u0142ane z|skickat fr\u00e5n|sendt fra|l\u00e4hetetty)\b" % _SP)
_DASHED_NAME = re.compile(r"%s*[-\u2013\u2014~]%s*(?P<name>%s(?:%s+%s)?)%s*$" % (
    _SP, _SP, name_words.EN_CAP, _SP, name_words.EN_CAP, _SP))
# Or after a dash that closes the line of the mail's last words ("Thanks for sorting it \u2014 Jo").
_DASH_CLOSING = re.compile(r".*\S%s+[-\u2013\u2014~]%s*(?P<name>%s(?:%s+%s)?)%s*$" % (
    _SP, _SP, name_words.EN_CAP, _SP, name_words.EN_CAP, _SP))
_ALONE_NAME = re.compile(r"%s*(?P<name>%s)%s*$" % (_SP, name_words.EN_CAP, _SP))
# The line above a name alone when it is the writer's signing: a blank one, or kisses ("xx").
_BEFORE_SIGNING = re.compile(r"^%s*x*%s*$" % (_SP, _SP), re.I)
# Words that stand alone on a mail's last line that are no one's name.
_LAST_WORDS = {
    "Done", "Agreed", "Approved", "Confirmed", "Noted", "Sorry", "Congratulations", "Congrats", "Welcome",
    "Enjoy", "Bye", "Later", "Soon", "Tomorrow", "Tonight", "Today", "Maybe", "Perfect", "Excellent",
    "Brilliant", "Lovely", "Fantastic", "Awesome", "Wonderful", "Fine", "Cool", "Nice", "Amazing", "Indeed",
    "Absolutely", "Definitely", "Exactly", "Correct", "Right", "Understood", "Attached", "Attachment",
    "Attachments", "Enclosure", "Enclosures", "Confidential", "Unsubscribe", "Signature", "Sent", "Ciao",
    "Peace", "Love", "Hugs", "Kisses", "Xoxo", "Onwards", "Goodbye", "Goodnight", "Farewell", "Hooray", "Yay",
    "Wow", "Oops", "Deal", "Urgent", "Reminder", "Update", "Note", "Notes", "Thx", "Ty", "Ta", "Cheers",
    "Thanks", "Regards", "Best", "Yours", "Sincerely", "Respectfully", "Faithfully", "Warmly", "Rgds",
    "Danke", "Merci", "Gracias", "Grazie", "Tack", "Pozdrawiam", "Cordialement", "Saludos", "Groeten",
    "Sounds", "Speak", "Talk", "None", "Nobody", "Nil", "Tbc"}
_NOT_PEOPLE = _LAST_WORDS | name_words.EN_ADDRESSEES | given_names.NOT_FAMILY


def listed_names(text, department):
    """The people named on the text's copy lines and lists of attendees, as written; never an
    item that names a unit (`department`) or no one ("None", "All")."""
    found = []
    for line in _LIST_LINE.finditer(text):
        for item in _ITEM_SEPARATOR.split(_ITEM_EXTRA.sub(" ", line.group("items"))):
            item = item.strip(" \t.")
            if not _LISTED_NAME.fullmatch(item) or department(item) or _NOT_PEOPLE.intersection(item.split()):
                continue
            found.append(item)
    return found


def _dash_closing(line):
    """The match of a name after a dash closing the line, where the words before end as a
    sentence or a closing does ("the van \u2014 Jo", "Friday! \u2014 Bea", "Cheers \u2014 Al"), not as a place's name
    does ("London - Paris")."""
    match = _DASH_CLOSING.match(line)
    if not match:
        return None
    before = line[:match.start("name")].rstrip(" \t\u00a0-\u2013\u2014~").split()
    last = before[-1] if before else ""
    return match if not last[:1].isupper() or last[-1:] in ".!?," or last.strip(",.!") in _LAST_WORDS else None


def last_line_name(text):
    """The writer's name alone on the text's last line, above a phone's line or none, or None."""
    lines = text.rstrip().split("\n")
    while lines and (not lines[-1].strip() or _FOOTER.match(lines[-1])):
        lines.pop()
    if not lines:
        return None
    dashed = _DASHED_NAME.match(lines[-1]) or _dash_closing(lines[-1])
    alone = _ALONE_NAME.match(lines[-1])
    if dashed:
        name = dashed.group("name")
    elif alone and len(lines) > 1 and _BEFORE_SIGNING.match(lines[-2]):
        name = alone.group("name")
    else:
        return None
    return None if _NOT_PEOPLE.intersection(name.split()) else name


# Under a blank line or none.
_SCRIPT_NAME_ALONE = re.compile(r"(?:%s*\n)?%s*(?P<name>%s|%s)%s*(?:\n|$)" % (
    _SP, _SP, name_words.EN_HAN_NAME, name_words.EN_HANGUL_NAME, _SP))
_SCRIPT_NAME_AFTER = r"%s*[(\uff08]?(?P<name>%s|%s)[)\uff09]?%s*(?=$|\n|[,;|/])" % (
    _SP, name_words.EN_HAN_NAME, name_words.EN_HANGUL_NAME, _SP)


_SCRIPT_LETTER = re.compile("[\u4e00-\u9fff\uac00-\ud7a3]")


def script_name_alone(text, at):
    """The name in Han or Hangul alone on the line at `at`, or None."""
    match = _SCRIPT_NAME_ALONE.match(text, at)
    return match.group("name") if match else None


def script_names_after(text, names):
    """The names in Han or Hangul written right after one of `names` in Latin letters."""
    found = []
    # Most English mail is ASCII throughout, which holds no such name.
    if text.isascii() or not _SCRIPT_LETTER.search(text):
        return found
    for name in names:
        found += [match.group("name") for match in re.finditer(re.escape(name) + _SCRIPT_NAME_AFTER, text)]
    return found
