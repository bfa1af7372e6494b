"""Reading the user's own writing out of a handed-over path: a document (.txt, .md, .docx), a
mail (.eml), a mail store (.mbox, a Thunderbird folder file, a "….mbox" export, Maildir with
its Maildir++ sub-folders, an MH folder) or a folder of them. In a folder, empty mail folder
files, trash and junk mail folders and the mail in a folder so named, mail the user deleted or
labelled as junk, and the documents the file rewrite wrote beside their sources are passed over
(such a document handed over by itself is known by `is_rewrite_output`).

Every path answers texts or an error code ("unsupported", "unreadable", "too_large",
"no_text", also for a plain-text file without a sentence in it); a folder also names each file
it skipped and why. Files inside a given folder are opened without following links, so a link
can never lead the engine out of the folder it was handed. Reading never raises.
"""

import os
import time
import unicodedata

from . import docx_package
from . import mail_owner
from . import mail_store
from . import mail_text
from . import md_text
from . import out_names
from . import text_codec
from . import upload_text
from .safe_open import ReadError, check_regular, read_bytes, under_system_root

__all__ = ["ReadError", "Text", "Result", "read_path", "read_bytes", "ext_of", "docx_bytes",
           "docx_paragraphs", "read_plain"]

# Size caps. A plain file or a message above its cap is not read at all.
MAX_TEXT_BYTES = 8 * 1024 * 1024
MAX_MAIL_BYTES = 8 * 1024 * 1024
MAX_MBOX_BYTES = 512 * 1024 * 1024
MAX_DOCX_BYTES = 64 * 1024 * 1024
# Messages taken from one mailbox file; the rest are counted as capped.
MAX_MBOX_MESSAGES = 5000
# A handed-over folder is walked this deep and this far.
MAX_FOLDER_DEPTH = 6
MAX_FOLDER_FILES = 5000
# Skipped files named one by one in a folder's answer; the log counts the rest.
MAX_SKIPPED = 50
# Part of a sent-mail store's messages its dominant sender must have written.
DOMINANT_SHARE = 0.5

DOC_EXTS = (".txt", ".md", ".docx")
MAIL_EXTS = (".eml", ".mbox")
KNOWN_EXTS = DOC_EXTS + MAIL_EXTS
# Indexes and settings that mail programs keep beside their folders.
IGNORED_EXTS = (".msf",)


class Text:
    """One text taken from the material, with the sender when it came from a mail."""

    def __init__(self, body, sender=None, source="", bulk=False, labelled_sent=False, recipients=frozenset()):
        self.body = body
        self.sender = sender
        # The addresses the mail was written or delivered to.
        self.recipients = recipients
        self.source = source
        self.bulk = bulk
        # Whether the mail's Gmail labels (a Google Takeout's) say the user sent it.
        self.labelled_sent = labelled_sent


class Result:
    """What one handed-over path gave: its kind, texts, the files it skipped and the counts
    worth reporting."""

    def __init__(self, kind):
        self.kind = kind
        self.texts = []
        self.boiler_lines = 0
        # What the lines left out as boilerplate count, by `measure(whole, kept)` when one is given
        # (the unit is the caller's; the readers count lines only).
        self.boiler_units = 0
        self.measure = None
        self.mbox_capped = 0
        self.error = None
        # (name, code) of each file or message skipped, named from inside the handed-over path
        # (a file's messages under the file's own name), and the kind of each ("mbox" for a
        # message of an mbox); a file's kind otherwise follows its extension.
        self.skipped = []
        self.skipped_kinds = {}
        self.skipped_more = 0
        # Whether the path handed over was a folder, whose entries are named from inside it.
        self.from_folder = False
        # Addresses that wrote most of a sent-mail store: the user's own.
        self.own_senders = set()
        # What each mail folder read says of its owner (mail_owner.store_summary).
        self.mail_stores = []

    def left_out(self, whole, kept, lines):
        """`lines` lines of `whole` were left out as boilerplate; `kept` is what stayed."""
        self.boiler_lines += lines
        if lines and self.measure is not None:
            self.boiler_units += self.measure(whole, kept)

    def skip(self, name, code, kind=None):
        if len(self.skipped) < MAX_SKIPPED:
            self.skipped.append((name, code))
            if kind:
                self.skipped_kinds[name] = kind
        else:
            self.skipped_more += 1

    def skipped_kind(self, name):
        """The kind a skipped entry's row shows: its store's, else its extension's."""
        return self.skipped_kinds.get(name) or ext_of(name).lstrip(".") or "file"


def ext_of(path):
    return os.path.splitext(path)[1].lower()


# -- documents


def read_plain(path, follow=True):
    text = text_codec.decode_document(read_bytes(path, MAX_TEXT_BYTES, follow)).text
    return text.replace("\r\n", "\n").replace("\r", "\n")


def docx_paragraphs(data):
    """The body paragraphs of a .docx given as bytes, in document order."""
    return docx_package.Document(data).paragraphs


def docx_bytes(paragraphs):
    return docx_package.minimal(paragraphs)


def _document_text(path, ext, follow, result):
    if ext == ".docx":
        return docx_package.import_text(read_bytes(path, MAX_DOCX_BYTES, follow))
    text = read_plain(path, follow)
    if ext == ".md":
        # A document written in Markdown: only its quotes are another's.
        text = md_text.import_text(text)
        kept, dropped = mail_text.unquoted(text)
    else:
        kept, dropped = plain_writing(text)
        if not upload_text.has_sentence(kept):
            # A mail program's state file beside its folders: lines of hosts, ports, numbers.
            raise ReadError("no_text")
    result.left_out(text, kept, dropped)
    return kept


def plain_writing(text):
    """(the writer's own text, the number of lines left out) of a plain-text file or a paste: a
    mail copied into one brings its header lines, attributions and quoted or forwarded messages."""
    return mail_text.clean_body(text, mail=False)


# -- mail


def _message_into(data, result, source, store):
    # A large mbox parses for seconds; a turn for other threads between messages keeps the
    # engine's status reads quick meanwhile.
    time.sleep(0)
    try:
        message = mail_text.parse(data)
        labels = mail_store.gmail_labels(mail_text.header(message, "X-Gmail-Labels"))
        if mail_store.labelled_deleted_or_junk(labels):
            # Deleted by the user or junk, as a trash folder's messages are: passed over unnamed.
            return
        whole = mail_text.body_of(message)
        body, dropped = mail_text.clean_body(whole)
        text = Text(body, mail_text.sender_of(message), source, mail_text.is_bulk(message),
                    mail_store.labelled_sent(labels), mail_owner.recipients_of(data)) if body else None
    except ReadError:
        raise
    except Exception:
        # Whatever the mail parser trips on (a message nested too deep for it among them)
        # costs this message only, never the rest of its store.
        raise ReadError("unreadable")
    result.left_out(whole, body, dropped)
    if text is not None:
        result.texts.append(text)
        store.append(text)


def _note_store(result, path, texts):
    """The dominant sender of a sent-mail store is the user, and so is that of the mails a store
    of all mail (a Google Takeout's) labels as sent. Whatever its name, what the store's mail says
    of its owner is kept for the upload's whole mail to tell."""
    summary = mail_owner.store_summary(texts)
    if summary:
        result.mail_stores.append(summary)
    if not mail_store.is_sent_store(path):
        texts = [text for text in texts if text.labelled_sent]
    senders = [text.sender for text in texts if text.sender and not text.bulk]
    if not senders:
        return
    top = max(set(senders), key=senders.count)
    if senders.count(top) > DOMINANT_SHARE * len(senders):
        result.own_senders.add(top)


def read_eml(path, result, follow=True, store=None):
    texts = [] if store is None else store
    _message_into(read_bytes(path, MAX_MAIL_BYTES, follow), result, os.path.basename(path), texts)
    if store is None:
        _note_store(result, os.path.dirname(path), texts)


def read_mbox(path, result, follow=True, label=None):
    label = label or os.path.basename(path)
    texts = []
    for index, data in mail_store.iter_mbox(path, MAX_MBOX_BYTES, MAX_MAIL_BYTES, follow):
        if index >= MAX_MBOX_MESSAGES:
            result.mbox_capped += 1
            continue
        source = "%s#%d" % (label, index + 1)
        if data is None:
            result.skip(source, "too_large", "mbox")
            continue
        if mail_store.expunged(data):
            # Deleted by the user, as a trash folder's messages were: passed over unnamed.
            continue
        try:
            _message_into(data, result, source, texts)
        except ReadError as error:
            result.skip(source, error.code, "mbox")
    _note_store(result, path, texts)


def read_maildir(folder, result, label):
    texts = []
    for path in mail_store.maildir_files(folder):
        name = os.path.join(label, os.path.basename(os.path.dirname(path)), os.path.basename(path))
        try:
            read_eml(path, result, follow=False, store=texts)
        except ReadError as error:
            # A Maildir file is one message, whatever its name ends in ("…:2,S").
            result.skip(name, error.code, "eml")
    _note_store(result, folder, texts)


# -- one handed-over path


def _kind_of_file(path, follow):
    """"txt", "md", "docx", "eml", "mbox" or None for a file, by extension or by its content."""
    ext = ext_of(path)
    if ext in KNOWN_EXTS:
        return ext.lstrip(".")
    if ext == "" or mail_store.is_sent_store(path):
        return mail_store.sniff(path, follow)
    return None


def _read_file_into(path, kind, result, follow):
    if kind in ("txt", "md", "docx"):
        result.texts.append(Text(_document_text(path, "." + kind, follow, result).strip(), None,
                                 os.path.basename(path)))
    elif kind == "eml":
        read_eml(path, result, follow)
    elif kind == "mbox":
        read_mbox(path, result, follow)
    else:
        raise ReadError("unsupported")


def _walk(folder, root, depth, found, result, output_suffixes, in_trash=False):
    """Collect (kind, path) of what the folder holds; note what it skips. In a folder named as a
    deleted or junk mail folder (`in_trash`: an MH store's, as Claws Mail keeps its "trash"), and
    in the folders inside it, mail is passed over; a document there is the user's as anywhere."""
    try:
        entries = sorted(os.scandir(folder), key=lambda entry: entry.name)
    except OSError:
        raise ReadError("unreadable")
    names = _composed_names(entry.name for entry in entries)
    for entry in entries:
        if len(found) >= MAX_FOLDER_FILES:
            result.skipped_more += 1
            continue
        name = os.path.relpath(entry.path, root)
        try:
            if entry.is_symlink():
                result.skip(name, "unreadable")
            elif entry.is_dir(follow_symlinks=False):
                if mail_store.is_maildir(entry.path):
                    if not in_trash and not mail_store.is_trash_or_junk(entry.name, maildir=True):
                        found += _maildir_stores(entry.path)
                elif mail_store.export_mbox(entry.path):
                    if not in_trash and not mail_store.is_trash_or_junk(entry.name):
                        found.append(("mbox", mail_store.export_mbox(entry.path)))
                elif entry.name.startswith(".") or entry.name in ("tmp",):
                    continue
                elif entry.name.lower().endswith(".sbd") and mail_store.is_trash_or_junk(entry.name):
                    # Thunderbird's folders inside its trash: folders the user deleted.
                    continue
                elif depth < MAX_FOLDER_DEPTH:
                    _walk(entry.path, root, depth + 1, found, result, output_suffixes,
                          in_trash or mail_store.is_trash_or_junk(entry.name))
            elif entry.name.startswith(".") or ext_of(entry.name) in IGNORED_EXTS:
                continue
            elif _rewrite_output(entry.name, names, output_suffixes):
                continue
            elif not entry.is_file(follow_symlinks=False):
                result.skip(name, "unreadable")
            else:
                kind = _kind_of_file(entry.path, follow=False)
                if kind in (None, "mbox") and entry.stat(follow_symlinks=False).st_size == 0:
                    # An empty mail folder file (a folder a mail program has not filled yet).
                    continue
                if kind == "mbox" and mail_store.is_trash_or_junk(entry.name):
                    # A mail program's trash or junk folder, as a Maildir's is passed over.
                    continue
                if kind in ("eml", "mbox") and in_trash:
                    continue
                if kind is None:
                    result.skip(name, "unsupported")
                else:
                    found.append((kind, entry.path))
        except OSError:
            result.skip(name, "unreadable")


def _composed(name):
    return unicodedata.normalize("NFC", name)


def _composed_names(names):
    """A folder's names as they are compared: composed, since a Mac and some copies write a name
    decomposed ("메모" as its letters' parts, "é" as "e" and its accent)."""
    return {_composed(name) for name in names}


def _rewrite_output(name, names, output_suffixes):
    """Whether the file is one the file rewrite wrote beside its source: the engine's words, not
    the user's. `names` are the folder's and `output_suffixes` the suffixes, composed."""
    return ext_of(name) in DOC_EXTS and any(
        source in names for source in out_names.sources_of(_composed(name), output_suffixes))


def is_rewrite_output(path, output_suffixes):
    """Whether a file handed over by itself is an output the file rewrite wrote beside its
    source, as one found in a handed-over folder is; a file of the user's is not."""
    folder, name = os.path.split(path)
    suffixes = [_composed(suffix) for suffix in output_suffixes]
    if ext_of(name) not in DOC_EXTS or not out_names.sources_of(_composed(name), suffixes) or os.path.isdir(path):
        return False
    try:
        names = _composed_names(os.listdir(folder or "."))
    except OSError:
        return False
    return _rewrite_output(name, names, suffixes)


# The kind a row shows for a store skipped whole: a Maildir's messages are mails.
_STORE_KINDS = {"maildir": "eml"}


def _maildir_stores(path):
    return [("maildir", path)] + [("maildir", sub) for sub in mail_store.maildir_subfolders(path)]


def _read_folder(path, result, output_suffixes):
    if mail_store.is_maildir(path):
        found = _maildir_stores(path)
    elif mail_store.export_mbox(path):
        found = [("mbox", mail_store.export_mbox(path))]
    else:
        found = []
        _walk(path, path, 0, found, result, output_suffixes)
    kinds = {kind for kind, _ in found}
    if kinds and kinds <= {"eml", "maildir"}:
        result.kind = "eml"
    elif kinds == {"mbox"} and len(found) == 1:
        result.kind = "mbox"
    if not found:
        raise ReadError("unsupported")
    eml_stores = {}
    for kind, name in found:
        # Named from inside the folder: the Maildir that is the folder itself has no name there.
        label = os.path.relpath(name, path) if name != path else ""
        before = len(result.texts)
        try:
            if kind == "maildir":
                read_maildir(name, result, label)
            elif kind == "eml":
                read_eml(name, result, follow=False, store=eml_stores.setdefault(os.path.dirname(name), []))
            elif kind == "mbox":
                read_mbox(name, result, follow=False, label=label)
            else:
                _read_file_into(name, kind, result, follow=False)
            if kind != "maildir" and not any(text.body.strip() for text in result.texts[before:]):
                result.skip(label, "no_text", kind)
        except ReadError as error:
            result.skip(label or ".", error.code, _STORE_KINDS.get(kind, kind))
        except Exception:
            result.skip(label or ".", "unreadable", _STORE_KINDS.get(kind, kind))
    for store, texts in eml_stores.items():
        _note_store(result, store, texts)
    result.skipped.sort()


def kind_of(path):
    """The row type shown for a path: its extension without the dot, or "folder"."""
    if os.path.isdir(path):
        return "folder"
    return ext_of(path).lstrip(".") or "file"


def read_path(path, output_suffixes=(), measure=None):
    """Read one handed-over path into a Result; never raises. In a folder, the outputs the file
    rewrite wrote beside their sources under `output_suffixes` are passed over. `measure(whole,
    kept)` counts what a text's boilerplate lines left out held (see Result.left_out)."""
    result = Result("file")
    result.measure = measure
    try:
        result.kind = kind_of(path)
        if not os.path.isabs(path) or under_system_root(path):
            raise ReadError("unreadable")
        if os.path.isdir(path):
            result.from_folder = True
            _read_folder(path, result, [_composed(suffix) for suffix in output_suffixes])
        else:
            check_regular(path)
            kind = _kind_of_file(path, follow=True)
            if kind is not None:
                result.kind = kind
            _read_file_into(path, kind, result, follow=True)
        result.texts = [text for text in result.texts if text.body.strip()]
        if not result.texts:
            raise ReadError("no_text")
    except ReadError as error:
        result.error = error.code
        result.texts = []
    except Exception:
        # A reader fault is that file's failure, never the whole request's.
        result.error = "unreadable"
        result.texts = []
    return result
