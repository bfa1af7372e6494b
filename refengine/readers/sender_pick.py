"""Which mail senders an upload takes by default: the user's own writing only.

The user is the signed-in account's address and whoever wrote most of a sent-mail store. When
the material names neither, every sender but newsletters is taken. Newsletters (list mail,
bulk precedence) are never taken by default. Once the user picks senders, the pick is theirs.
"""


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
    return sorted(addr for addr, bulk_only in senders.items() if not bulk_only)


def refresh(session, account_email):
    """Follow the material with the default pick until the user has picked themselves."""
    if not session.get("picked_by_user"):
        session["picked"] = default_pick(session, account_email)


def user_pick(session, pick):
    session["picked"] = sorted({addr.strip().lower() for addr in pick})
    session["picked_by_user"] = True
