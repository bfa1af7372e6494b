"""Who the user is, told by the mail itself where neither the signed-in address nor a folder's
name tells: the address that writes all of some folder's mail (their sent mail, whatever the
folder is called) and that the other folders' mail is addressed to (their received mail).

Each folder's mail is summed up once, when it is read: the one address that wrote all of it, if
one did, and the addresses most of its mail by others is addressed to, each with how many
writers addressed it. Writing alone never makes anyone the user, and where two addresses have
the same evidence (a thread of two people, each side in a folder of its own) the mail does not
tell, and no one is named.
"""

import email.utils
import re
from fractions import Fraction

# The headers that say whom a mail was written or delivered to, each with its folded lines.
_RECIPIENT_FIELD = re.compile(rb"^(?:to|cc|delivered-to|x-original-to|envelope-to)[ \t]*:(.*(?:\r?\n[ \t].*)*)",
                              re.I | re.M)
_HEADER_END = re.compile(rb"\r?\n\r?\n")


def recipients_of(data):
    """The addresses a mail (its bytes) was addressed or delivered to, in lower case: read from
    its header block as written, which costs a fraction of the mail parser's header objects."""
    end = _HEADER_END.search(data)
    values = [found.group(1).decode("utf-8", "replace")
              for found in _RECIPIENT_FIELD.finditer(data, 0, end.start() if end else len(data))]
    try:
        pairs = email.utils.getaddresses(values)
    except (ValueError, TypeError, IndexError):
        return frozenset()
    return frozenset(addr.strip().lower() for _, addr in pairs if "@" in addr)


def store_summary(texts):
    """What one folder's mail (its texts, list and bulk mail left out) says of its owner:
    {"sole": the address that wrote all of it or None, "to": {address: writers}} with the
    addresses that more of the mail others wrote in it is addressed to than not, and no address
    a larger share of it; None for a folder without such mail."""
    mails = [text for text in texts if text.sender and not text.bulk]
    if not mails:
        return None
    written = {}
    addressed = {}
    for text in mails:
        written[text.sender] = written.get(text.sender, 0) + 1
        for addr in text.recipients:
            if addr != text.sender:
                entry = addressed.setdefault(addr, [0, set()])
                entry[0] += 1
                entry[1].add(text.sender)
    # Of the mails others wrote to each address (its own left out), the share that name it.
    shares = {addr: Fraction(count, len(mails) - written.get(addr, 0)) for addr, (count, _) in addressed.items()}
    most = max(shares.values(), default=0)
    to = {addr: len(addressed[addr][1]) for addr, share in shares.items() if share == most and share > Fraction(1, 2)}
    return {"sole": next(iter(written)) if len(written) == 1 else None, "to": to}


def user_of(summaries):
    """The user's address by the folders' summaries, or None where the mail does not tell: of
    the addresses that wrote all of some folder, the one that the most writers of the other
    folders address, when one alone has the most."""
    scores = {}
    for summary in summaries:
        if summary and summary.get("sole"):
            addr = summary["sole"]
            scores[addr] = sum(other["to"].get(addr, 0) for other in summaries
                               if other and other.get("sole") != addr)
    best = max(scores.values(), default=0)
    top = [addr for addr, score in scores.items() if score == best]
    return top[0] if best > 0 and len(top) == 1 else None
