"""The names mail programs and services give the folders of deleted, of junk and of sent mail, in
the interface's languages: Gmail's labels (with its "[Gmail]" or "[Google Mail]" parent), Outlook's
default folders, those Thunderbird, Apple Mail, Evolution, KMail and Claws Mail show, and those of
the large local services. What a deleted or junk mail folder holds was deleted by the user or
written by others, never the user's writing to learn from; what a sent mail folder holds is the
user's own. The names are kept as data, in "mail_folder_names.txt" beside this file.

A name is compared whole, in any case, with spaces, hyphens and underscores left out ("Junk
E-mail", "Junk-E-Mail" and "JunkEmail" are one) and accents composed, so that a name written
decomposed (as a Mac writes file names) matches too. IMAP servers and the programs that copy
their folders to disk keep a name outside ASCII in modified UTF-7 ("Gel&APY-schte Elemente"),
which is decoded first.
"""

import base64
import os
import re
import unicodedata

from . import data_sections

_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mail_folder_names.txt")


def _read(path):
    """kind ("trash", "junk", "sent") -> {language: the names of its folders}."""
    kinds = {}
    for kind, lines in data_sections.read(path).items():
        names = kinds.setdefault(kind, {})
        for line in lines:
            language, _, listed = line.partition(":")
            names.setdefault(language.strip(), []).extend(name.strip() for name in listed.split(";") if name.strip())
    return kinds


_NAMES = _read(_DATA)

# What tells two spellings of one name apart only in the writing: spaces, hyphens, underscores.
_SPACING = re.compile(r"[\s_\-\u2010-\u2015]+")
# Gmail's parent of its own folders, as a Maildir or a flattened copy spells the path.
_GMAIL_PARENT = re.compile(r"^\[(?:gmail|google mail)\][./ _-]?(?=.)", re.I)
_MODIFIED_UTF7 = re.compile(r"&([A-Za-z0-9+,]*)-")


def _key(name):
    return _SPACING.sub("", unicodedata.normalize("NFC", name).casefold())


def _keys(*kinds):
    return frozenset(_key(name) for kind in kinds for names in _NAMES[kind].values() for name in names)


_PASSED_OVER = _keys("trash", "junk")
_SENT = _keys("sent")


def decode_modified_utf7(name):
    """An IMAP folder name as its user sees it; a part that does not decode stays as written
    (an ASCII name with an "&" of its own, such as "R&D-Team")."""
    if not name.isascii():
        return name

    def one(found):
        data = found.group(1)
        if not data:
            return "&"
        try:
            return base64.b64decode(data.replace(",", "/") + "=" * (-len(data) % 4),
                                    validate=True).decode("utf-16-be")
        except (ValueError, UnicodeDecodeError):
            return found.group(0)

    return _MODIFIED_UTF7.sub(one, name)


def _folder_key(name):
    return _key(_GMAIL_PARENT.sub("", name.strip()))


def holds_no_writing(name):
    """Whether one folder's name (not its path) is that of a deleted or junk mail folder."""
    return _folder_key(name) in _PASSED_OVER


def holds_sent_mail(name):
    """Whether one folder's name (not its path) is that of a sent mail folder."""
    return _folder_key(name) in _SENT
