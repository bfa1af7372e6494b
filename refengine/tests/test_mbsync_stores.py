"""Mail stores laid out by mbsync itself with "SubFolders Verbatim", the style its manual calls the
one to use: every folder a Maildir inside the inbox's, as its sample store keeps them
("Maildir/{cur,Sent/cur,Trash/cur}", "Maildir/[Gmail]/Sent Mail"), and inside "INBOX" where a
server keeps its folders under "INBOX." ("Mail/INBOX/{cur,Gesendet/cur,Papierkorb/cur}"). The
real mbsync syncs a local Maildir++ store into such a store; handed over, the store's sent folders
name the user, its trash and junk folders are passed over, and the training keeps only the
user's words, word for word."""

import os
import shutil
import subprocess
import unittest

from tests import mail_fixtures as mf
from tests.test_import_http import ImportCase
from tests.test_import_picks import maildir
from storage import onb_sessions

MBSYNC = shutil.which("mbsync")
ME = "me@example.com"
OTHERS = ["sato@example.com", "kim@example.com", "ana@example.com"]
# A sync of a few folders ends in seconds; the bound is for a hang.
LIMIT_SEC = 120


def _texts(what, count):
    return ["%s, Nummer %d der Reihe. " % (what, n) * 70 for n in range(count)]


@unittest.skipUnless(MBSYNC, "mbsync (Debian's isync) is not installed; scripts/setup --test installs it")
class MbsyncStoresTest(ImportCase):
    MINE = _texts("Ich schicke den überarbeiteten Plan bis Freitag", 12)
    THEIRS = _texts("Die Lieferung kommt am Montag an", 15)
    # What the user deleted or the server took for junk: never the user's to learn from.
    DELETED = _texts("Entwurf, den ich verworfen habe", 3)
    JUNK = _texts("Gewinnen Sie jetzt einen Gutschein", 3)

    def far_store(self, root, sent, trash, junk):
        """A Maildir++ store: the inbox of other people's mail, the user's sent mail in each of
        `sent`, and the trash and junk folders."""
        maildir(root, [mf.raw_mail(text, sender=OTHERS[n % 3]) for n, text in enumerate(self.THEIRS)])
        half = len(self.MINE) // len(sent)
        for n, name in enumerate(sent):
            maildir(os.path.join(root, "." + name.replace("/", ".")),
                          [mf.raw_mail(text, sender=ME) for text in self.MINE[n * half:(n + 1) * half]])
        maildir(os.path.join(root, "." + trash.replace("/", ".")),
                      [mf.raw_mail(text, sender=ME) for text in self.DELETED])
        maildir(os.path.join(root, "." + junk.replace("/", ".")),
                      [mf.raw_mail(text, sender=OTHERS[0]) for text in self.JUNK])

    def mbsync(self, far, near_path, near_inbox, under_inbox):
        """Sync the store at `far` into a "SubFolders Verbatim" one; with `under_inbox`, its
        folders go inside the inbox, as a server that keeps them under "INBOX." gives them."""
        os.makedirs(near_path, exist_ok=True)
        folders = ("Channel folders\nFar :far:\nNear :near:INBOX/\nPatterns * !INBOX\nCreate Near\nSyncState *\n"
                   if under_inbox else "")
        config = ("MaildirStore far\nInbox %s/\nSubFolders Maildir++\n\n"
                  "MaildirStore near\nPath %s/\nInbox %s\nSubFolders Verbatim\n\n"
                  "Channel inbox\nFar :far:\nNear :near:\nPatterns %s\nCreate Near\nSyncState *\n\n%s"
                  % (far, near_path, near_inbox, "INBOX" if under_inbox else "*", folders))
        home = os.path.join(self.root, "home")
        os.makedirs(home, exist_ok=True)
        rc = mf.write(os.path.join(home, ".mbsyncrc"), config.encode("utf-8"))
        run = subprocess.run([MBSYNC, "-c", rc, "-a"], env={"HOME": home, "PATH": os.environ.get("PATH", "")},
                             capture_output=True, text=True, timeout=LIMIT_SEC)
        if run.returncode != 0 and "nested under Inbox" in run.stderr:
            # mbsync 1.5 and later no longer lay a store's folders out inside its inbox; the
            # stores an earlier one laid out so are still read, and 1.4 makes them here.
            self.skipTest("this mbsync refuses folders inside the inbox: %s" % run.stderr.strip())
        self.assertEqual(run.returncode, 0, run.stderr)

    def trained(self, path):
        """(the senders picked, the texts the training keeps) after handing over `path`."""
        sid = self.session("en")
        answer = self.upload([path], sid)
        picked = sorted(sender["addr"] for sender in answer["import"]["senders"] if sender["picked"])
        self.assertEqual(self.engine.post("/api/train", {"sid": sid})[0], 200)
        return picked, onb_sessions.stored_texts(self.engine.engine, "en")

    def test_only_the_users_sent_mail_is_trained(self):
        cases = [
            # mbsync's sample store: every folder inside the inbox's Maildir.
            ("sample store", ["Sent", "[Gmail]/Sent Mail"], "Trash", "[Gmail]/Spam", False,
             ["cur", "Sent/cur", "Trash/cur", "[Gmail]/Sent Mail/cur", "[Gmail]/Spam/cur"]),
            # A server that keeps its folders under "INBOX.", in German.
            ("folders under INBOX", ["Gesendet"], "Papierkorb", "Spamverdacht", True,
             ["INBOX/cur", "INBOX/Gesendet/cur", "INBOX/Papierkorb/cur", "INBOX/Spamverdacht/cur"]),
        ]
        for name, sent, trash, junk, under_inbox, layout in cases:
            with self.subTest(name):
                self.start_engine()
                root = os.path.join(self.root, name.replace(" ", "-"))
                far = os.path.join(root, "far")
                self.far_store(far, sent, trash, junk)
                near = os.path.join(root, "Mail") if under_inbox else os.path.join(root, "Maildir")
                self.mbsync(far, near, os.path.join(near, "INBOX") if under_inbox else near, under_inbox)
                # The store is laid out as mbsync's manual shows it.
                self.assertEqual([sub for sub in layout if not os.path.isdir(os.path.join(near, sub))], [])
                picked, stored = self.trained(near)
                self.assertEqual(picked, [ME])
                self.assertEqual(sorted(stored), sorted(text.strip() for text in self.MINE))
