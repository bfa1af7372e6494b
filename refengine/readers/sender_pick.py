"""Which mail senders an upload takes by default: the user's own writing only.

The user is the signed-in account's address and whoever wrote most of a store named as sent mail;
where the material names neither, the address its mail says is the user's (mail_owner): the one
that writes a folder's mail and that the other folders' mail is addressed to. Where the mail does
not tell either (a thread of two, an inbox alone), no one is taken but the one sender there is, so
that nobody else's writing is trained until the user ticks the addresses they write from.
Newsletters (list mail, bulk precedence) are never taken by default. Once the user picks
senders, the pick is theirs.
"""

from . import mail_owner


def _senders(session):
    """sender -> whether every text of theirs is list or bulk mail."""
    out = {}
    for file in session["files"]:
        for text in file.get("texts", []):
            sender = text.get("sender")
            if sender is not None:
                out[sender] = out.get(sender, True) and bool(text.get("bulk"))
    return out


def default_pick(session, account_email):
    senders = _senders(session)
    own = {addr.lower() for file in session["files"] for addr in file.get("own_senders", [])}
    if account_email:
        own.add(account_email.strip().lower())
    present = sorted(addr for addr in senders if addr in own)
    if present:
        return present
    found = mail_owner.user_of([store for file in session["files"] for store in file.get("mail_stores", [])])
    if found in senders:
        return [found]
    writers = sorted(addr for addr, bulk_only in senders.items() if not bulk_only)
    return writers if len(writers) == 1 else []


def refresh(session, account_email):
    """Follow the material with the default pick until the user has picked themselves."""
    if not session.get("picked_by_user"):
        session["picked"] = default_pick(session, account_email)


def user_pick(session, pick):
    session["picked"] = sorted({addr.strip().lower() for addr in pick})
    session["picked_by_user"] = True
