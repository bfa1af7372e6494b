"""Mail stores as users have them: .eml files, mbox files (with or without an extension, as
Thunderbird keeps its folders), a "….mbox" export folder holding an "mbox" file, and Maildir
with its Maildir++ sub-folders or with Maildirs nested in it (mbsync's "SubFolders Verbatim").

An mbox is read as a stream: a message starts only at a "From " line shaped like a separator
(sender and date), so a body line that merely begins with "From " does not split a message, and
">From " lines (">>From " in mboxrd) get their escape back.
"""

import csv
import os
import re

from . import mail_folder_names
from .safe_open import ReadError, open_stream

# Thunderbird's "From - Mon Jan  1 00:00:00 2024" and the classic "From addr Mon Jan ...".
_SEPARATOR = re.compile(
    rb"^From \S+\s+(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun)\s+"
    rb"(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\s+\d{1,2}\s+\d{1,2}:\d{2}(?::\d{2})?\s")
_ESCAPED_FROM = re.compile(rb"^>(>*From )")
_HEADER_LINE = re.compile(rb"^[A-Za-z0-9][A-Za-z0-9-]*:[ \t]")


def is_separator(line):
    return bool(_SEPARATOR.match(line))


def iter_mbox(path, cap, max_message, follow=True):
    """Yield (index, message bytes or None when over `max_message`) of each message."""
    stream = open_stream(path, cap, follow)
    with stream:
        index = 0
        lines = None
        size = 0
        for line in stream:
            if is_separator(line):
                if lines is not None:
                    yield index, (b"".join(lines) if size <= max_message else None)
                    index += 1
                lines = []
                size = 0
                continue
            if lines is None:
                # Text before the first separator is no message.
                continue
            size += len(line)
            if size <= max_message:
                lines.append(_ESCAPED_FROM.sub(rb"\1", line))
        if lines is not None:
            yield index, (b"".join(lines) if size <= max_message else None)


# Thunderbird keeps a message deleted from a folder in its file until the folder is compacted,
# flagged "expunged" in its status header.
_MOZILLA_STATUS = re.compile(rb"^X-Mozilla-Status:[ \t]*([0-9A-Fa-f]{1,4})[ \t]*\r?$", re.M | re.I)
MOZILLA_EXPUNGED = 0x0008
_HEADER_END = re.compile(rb"\r?\n\r?\n")


def expunged(message):
    """Whether an mbox message's headers say the user deleted it."""
    end = _HEADER_END.search(message)
    found = _MOZILLA_STATUS.search(message, 0, end.start() if end else len(message))
    return bool(found) and bool(int(found.group(1), 16) & MOZILLA_EXPUNGED)


def gmail_labels(value):
    """The labels of a Google Takeout message's "X-Gmail-Labels" header: apart by commas, a label
    with a comma of its own in quotes."""
    if not value.strip():
        return []
    try:
        row = next(csv.reader([value], skipinitialspace=True), [])
    except csv.Error:
        row = value.split(",")
    return [label.strip() for label in row if label.strip()]


def labelled_deleted_or_junk(labels):
    """Whether a message's Gmail labels put it in the trash or the junk mail (Takeout keeps both
    in its one mailbox of all mail)."""
    return any(mail_folder_names.holds_no_writing(label) for label in labels)


def labelled_sent(labels):
    return any(mail_folder_names.holds_sent_mail(label) for label in labels)


def sniff(path, follow=True):
    """"mbox", "eml" or None: what a file without a known extension holds, by its first line."""
    try:
        stream = open_stream(path, 1 << 62, follow)
    except ReadError:
        return None
    with stream:
        try:
            first = stream.readline(4096)
        except OSError:
            return None
    if is_separator(first):
        return "mbox"
    if _HEADER_LINE.match(first):
        return "eml"
    return None


def is_maildir(folder):
    return all(os.path.isdir(os.path.join(folder, sub)) and not os.path.islink(os.path.join(folder, sub))
               for sub in ("cur", "new"))


def is_trash_or_junk(name, maildir=False):
    """Whether a mail folder's name (a Maildir++ folder, a Maildir, a Thunderbird folder file or
    its ".sbd" folder of sub-folders, a "….mbox" export) says it holds deleted or junk mail."""
    stem = name[:-5] if name.lower().endswith(".mbox") else name[:-4] if name.lower().endswith(".sbd") else name
    return any(mail_folder_names.holds_no_writing(part) for part in _folder_parts(stem, maildir))


def _entries(folder):
    """A folder's entries by name; none when it cannot be read."""
    try:
        return sorted(os.scandir(folder), key=lambda entry: entry.name)
    except OSError:
        return []


# How deep folders kept inside a Maildir are looked for.
MAX_NESTING = 6


def maildir_subfolders(folder):
    """The folders kept inside a Maildir root, by name, without the trash and junk folders and
    what is in them: its Maildir++ sub-folders (".Sent", ".Drafts", ".Work.2024" …), and the
    Maildirs inside it as mbsync keeps them with "SubFolders Verbatim" ("Sent",
    "[Gmail]/Sent Mail", "INBOX/Gesendet"), however deep (within `MAX_NESTING`)."""
    out = []
    for entry in _entries(folder):
        if (entry.name.startswith(".") and entry.name not in (".", "..")
                and entry.is_dir(follow_symlinks=False) and is_maildir(entry.path)
                and not is_trash_or_junk(entry.name)):
            out.append(entry.path)
    return out + _nested_maildirs(folder, 0)


def _nested_maildirs(folder, depth):
    """The Maildirs inside `folder` and inside the folders in it ("[Gmail]", which holds only
    folders), skipping a Maildir's own "cur", "new" and "tmp"."""
    out = []
    for entry in _entries(folder) if depth < MAX_NESTING else []:
        if (entry.name.startswith(".") or entry.name in ("cur", "new", "tmp")
                or not entry.is_dir(follow_symlinks=False) or is_trash_or_junk(entry.name, maildir=True)):
            continue
        if is_maildir(entry.path):
            out.append(entry.path)
        out += _nested_maildirs(entry.path, depth + 1)
    return out


def maildir_files(folder):
    """The message files of a Maildir folder, new ones after the read ones, by name, without
    those the user deleted."""
    out = []
    for sub in ("cur", "new"):
        try:
            entries = sorted(os.scandir(os.path.join(folder, sub)), key=lambda entry: entry.name)
        except OSError:
            continue
        out += [entry.path for entry in entries
                if not entry.name.startswith(".") and not trashed(entry.name)
                and entry.is_file(follow_symlinks=False)]
    return out


def trashed(path):
    """Whether a Maildir message's name carries the flag the user's deleting gives it: "T" among
    the flags after ":2," (lower-case letters are the user's keywords)."""
    _, mark, flags = os.path.basename(path).rpartition(":2,")
    return bool(mark) and "T" in flags


def export_mbox(folder):
    """The "mbox" file inside a "….mbox" export folder, or None."""
    if not folder.lower().rstrip("/").endswith(".mbox"):
        return None
    inner = os.path.join(folder, "mbox")
    return inner if os.path.isfile(inner) and not os.path.islink(inner) else None


def is_sent_store(path):
    """Whether the store's name says it holds the mail the user sent: its own, or that of the
    Thunderbird folder whose ".sbd" it is kept in."""
    path = path.rstrip("/")
    name = os.path.basename(path)
    if name.lower() == "mbox":
        path = os.path.dirname(path)
    elif name.lower() in ("cur", "new"):
        path = os.path.dirname(os.path.dirname(path))
    name = os.path.basename(path)
    stem = name[:-5] if name.lower().endswith(".mbox") else name
    if any(mail_folder_names.holds_sent_mail(part) for part in _folder_parts(stem, is_maildir(path))):
        return True
    # A Maildir kept inside a sent one ("Sent/2023"), as mbsync nests them.
    outer = os.path.dirname(path)
    while is_maildir(outer) and outer != os.path.dirname(outer):
        if any(mail_folder_names.holds_sent_mail(part) for part in _folder_parts(os.path.basename(outer), True)):
            return True
        outer = os.path.dirname(outer)
    parent = os.path.basename(os.path.dirname(path))
    while parent.lower().endswith(".sbd") and len(parent) > 4:
        if mail_folder_names.holds_sent_mail(mail_folder_names.decode_modified_utf7(parent[:-4])):
            return True
        path = os.path.dirname(path)
        parent = os.path.basename(os.path.dirname(path))
    return False


def _folder_parts(name, maildir=False):
    """A Maildir++ folder's name is its path with dots (".INBOX.Sent"), and so is a Maildir's
    that mbsync keeps flattened ("INBOX.Sent", "Trash.2023"); another name is whole. Each part
    as its user sees it."""
    if name.startswith("."):
        parts = name[1:].split(".")
    elif maildir:
        parts = name.split(".")
    else:
        parts = [name]
    return [mail_folder_names.decode_modified_utf7(part) for part in parts]
