"""What an upload takes as the user's own writing, read through the import route and the session:
the dominant sender of a sent-mail folder whatever language and layout names it and of the mails
Google Takeout labels as sent, the address the mail itself says is the user's where no name tells,
never the mails of a trash or junk folder or label, and never the file rewrite's outputs, however
they were chosen."""

import email.header
import os
import unicodedata

from tests import fixtures_training as fx
from tests import mail_fixtures as mf
from tests.test_files_keypoints_http import ACCOUNT
from tests.test_import_http import ImportCase
from storage import onb_sessions

OWN = mf.OWN
# Other people's mail, from addresses that are not the signed-in one.
OTHERS = ["sato@example.com", "kim@example.com", "ana@example.com"]


def inbox_maildir(root, senders=OTHERS, per_sender=5):
    """A Maildir whose inbox holds other people's mail: the root the Maildir++ folders are in."""
    maildir = os.path.join(root, "Maildir")
    for n in range(per_sender * len(senders)):
        sender = senders[n % len(senders)]
        mf.write(os.path.join(maildir, "cur", "%d.host:2,S" % n), mf.raw_mail(OWN + "(受信%d)" % n, sender=sender))
    os.makedirs(os.path.join(maildir, "new"), exist_ok=True)
    return maildir


def maildir(folder, messages):
    for n, data in enumerate(messages):
        mf.write(os.path.join(folder, "cur", "%d.host:2,S" % n), data)
    for sub in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)


class PickCase(ImportCase):
    def read(self, paths, lang="ja"):
        """The session after the import, as a later read gives it."""
        status, answer = self.engine.post("/api/onb/start", {"lang": lang})
        sid = self.sid = answer["sid"]
        self.assertEqual(self.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        self.upload(paths, sid)
        status, answer = self.engine.get("/api/onb/session?sid=" + sid)
        self.assertEqual(status, 200, answer)
        return answer

    def picks(self, answer):
        """(every sender listed, the senders picked)."""
        senders = answer["import"]["senders"]
        return sorted(s["addr"] for s in senders), sorted(s["addr"] for s in senders if s["picked"])


class SentFoldersTest(PickCase):
    """A sent folder is known by the names mail programs give it in their interface languages,
    in every form a store keeps a folder's name, so that other people's mail beside it is not
    picked as the user's."""

    # (language, names) as Gmail, Outlook, Thunderbird, Apple Mail and the local services show them.
    SENT = [
        ("en", ["Sent", "Sent Items", "Sent Mail", "Sent Messages"]),
        ("de", ["Gesendet", "Gesendete Elemente", "Gesendete Objekte"]),
        ("fr", ["Envoyés", "Éléments envoyés", "Messages envoyés"]),
        ("es", ["Enviados", "Elementos enviados"]),
        ("it", ["Posta inviata", "Inviati"]),
        ("pt-BR", ["Itens Enviados", "E-mails enviados"]),
        ("nl", ["Verzonden items", "Verzonden"]),
        ("pl", ["Wysłane", "Elementy wysłane"]),
        ("zh-Hans", ["已发送", "已发邮件"]),
        ("zh-Hant", ["寄件備份", "已傳送郵件"]),
        ("ko", ["보낸편지함", "보낸 메일함"]),
        ("ja", ["送信済みアイテム", "送信済みメール"]),
        ("id", ["Terkirim", "Item Terkirim"]),
        ("vi", ["Đã gửi", "Thư đã gửi"]),
        ("th", ["ส่งแล้ว", "รายการที่ส่งแล้ว"]),
        ("hi", ["भेजे गए", "भेजे गए आइटम"]),
        ("sv", ["Skickat", "Skickade objekt"]), ("da", ["Sendt post", "Sendte e-mails"]),
        ("nb", ["Sendte elementer"]), ("is", ["Sendur póstur"]), ("fi", ["Lähetetyt viestit"]),
        ("cs", ["Odeslaná pošta"]), ("tr", ["Gönderilmiş Öğeler"]), ("ru", ["Отправленные"]),
        ("uk", ["Надіслані"]), ("el", ["Απεσταλμένα"]), ("hu", ["Elküldött levelek"]), ("ro", ["Mesaje trimise"]),
        ("pt", ["Correio enviado"]), ("lt", ["Išsiųsti laiškai"]), ("sl", ["Poslana pošta"]),
    ]
    # Names outside ASCII as IMAP keeps them (modified UTF-7), and as a Mac writes file names.
    ENCODED = [("zh-Hans", "&XfJT0ZAB-"), ("pl", "Wys&AUI-ane"), ("fr", "&AMk-l&AOk-ments envoy&AOk-s"),
               ("ko", "&vPSwuNO4ycDVaA-"), ("ja", "&kAFP4W4IMH8wojCkMMYw4A-"),
               ("fr", unicodedata.normalize("NFD", "Envoyés")), ("ko", unicodedata.normalize("NFD", "보낸편지함"))]
    # Each form a store gives a folder named `name`, under the name of the user who sent from it.
    LAYOUTS = ["thunderbird", "thunderbird-gmail", "thunderbird-sub", "maildir++", "maildir++-gmail", "mbsync",
               "mbsync-flat-gmail", "mbsync-flat-inbox", "mbsync-verbatim", "mbsync-verbatim-gmail",
               "mbsync-verbatim-inbox", "mbsync-verbatim-sub", "export", "mbox-file", "mh"]

    def sent_store(self, root, name, layout):
        me = "me-%s@example.com" % layout
        # The user's sent mail, one of them written for someone else (sent on a colleague's behalf).
        messages = [mf.raw_mail(OWN + "(%s %d)" % (layout, n), sender=me) for n in range(3)]
        messages.append(mf.raw_mail(OWN + "(%s 代理)" % layout, sender="boss@example.com"))
        box = mf.mbox(messages)
        if layout == "thunderbird":
            mf.write(os.path.join(root, "Local Folders", name), box)
        elif layout == "thunderbird-gmail":
            mf.write(os.path.join(root, "ImapMail", "imap.gmail.com", "[Gmail].sbd", name), box)
        elif layout == "thunderbird-sub":
            mf.write(os.path.join(root, "Archives", name + ".sbd", "2023"), box)
        elif layout == "maildir++":
            maildir(os.path.join(root, "Maildir", "." + name), messages)
        elif layout == "maildir++-gmail":
            maildir(os.path.join(root, "Maildir", ".[Gmail]." + name), messages)
        elif layout == "mbsync":
            maildir(os.path.join(root, "mbsync", "[Gmail]", name), messages)
        elif layout == "mbsync-flat-gmail":
            maildir(os.path.join(root, "flat", "[Gmail]." + name), messages)
        elif layout == "mbsync-flat-inbox":
            maildir(os.path.join(root, "flat", "INBOX." + name), messages)
        elif layout == "mbsync-verbatim":
            # Inside the inbox's Maildir, beside its messages (inbox_maildir's).
            maildir(os.path.join(root, "Maildir", name), messages)
        elif layout == "mbsync-verbatim-gmail":
            maildir(os.path.join(root, "Maildir", "[Gmail]", name), messages)
        elif layout == "mbsync-verbatim-inbox":
            maildir(os.path.join(root, "Mail", "INBOX"), [])
            maildir(os.path.join(root, "Mail", "INBOX", name), messages)
        elif layout == "mbsync-verbatim-sub":
            # A folder kept inside the sent one.
            maildir(os.path.join(root, "Archive"), [])
            maildir(os.path.join(root, "Archive", name), [])
            maildir(os.path.join(root, "Archive", name, "2023"), messages)
        elif layout == "export":
            mf.write(os.path.join(root, name + ".mbox", "mbox"), box)
        elif layout == "mbox-file":
            mf.write(os.path.join(root, "exports", name + ".mbox"), box)
        elif layout == "mh":
            for n, data in enumerate(messages):
                mf.write(os.path.join(root, "Mail", name, str(n + 1)), data)
        return me

    def test_a_sent_folder_in_any_language_and_layout_names_the_user(self):
        rows = self.SENT + [(language + " (encoded)", [name]) for language, name in self.ENCODED]
        for language, names in rows:
            for name in names:
                with self.subTest(language=language, name=name):
                    root = os.path.join(self.root, language, name)
                    inbox_maildir(root)
                    own = [self.sent_store(root, name, layout) for layout in self.LAYOUTS]
                    listed, picked = self.picks(self.read([root]))
                    self.assertNotIn(ACCOUNT["email"], listed)
                    self.assertEqual(picked, sorted(own))

    def test_a_training_on_a_german_mail_store_keeps_only_the_users_mail(self):
        root = os.path.join(self.root, "Mail")
        theirs = ["Die Lieferung Nummer %d kommt am Montag an. " % n for n in range(15)]
        maildir(os.path.join(root, "INBOX"), [mf.raw_mail(text * 70, sender="sato@example.com") for text in theirs])
        mine = ["Ich schicke den überarbeiteten Plan bis Freitag, Entwurf %d. " % n for n in range(15)]
        maildir(os.path.join(root, "Gesendet"), [mf.raw_mail(text * 70, sender="me@example.com") for text in mine])
        # The mails are German; the writing language is English, the one of those with spaces.
        status, answer = self.engine.post("/api/onb/start", {"lang": "en"})
        sid = answer["sid"]
        self.assertEqual(self.engine.post("/api/onb/route", {"sid": sid, "route": "upload"})[0], 200)
        self.upload([root], sid)
        self.assertEqual(self.engine.post("/api/train", {"sid": sid})[0], 200)
        stored = "\n".join(onb_sessions.stored_texts(self.engine.engine, "en"))
        self.assertEqual(([text for text in theirs if text in stored], len([text for text in mine if text in stored])),
                         ([], len(mine)))

    def test_a_folder_that_only_resembles_a_sent_one_names_no_one(self):
        # Nothing says who the user is: the inbox's mail is not addressed to the folder's writer.
        for name in ("Sent to accountant", "Gesendet an Kunden", "Enviados por clientes", "Sentinel", "送信予定"):
            with self.subTest(name):
                root = os.path.join(self.root, "ordinary", name)
                inbox_maildir(root, per_sender=1)
                maildir(os.path.join(root, "flat", "INBOX." + name), [mf.raw_mail(OWN + "(%d)" % n, sender="me@example.com")
                                                                      for n in range(3)])
                mf.write(os.path.join(root, "Local Folders", name), mf.mbox([mf.raw_mail(OWN, sender="me@example.com")]))
                listed, picked = self.picks(self.read([root]))
                self.assertEqual((listed, picked), (sorted(OTHERS + ["me@example.com"]), []))


class TrashAndLabelsTest(PickCase):
    """Mail in a trash or junk folder of the layouts mbsync and Claws Mail keep, and the mails
    Google Takeout labels as deleted or junk, are not taken; the mails it labels as sent name the
    user."""

    # (the label the user's sent mail carries, the deleted mail's, the junk mail's), as a Takeout
    # in each interface language writes them.
    TAKEOUT_LABELS = [
        ("en", "Sent", "Trash", "Spam"),
        ("de", "Gesendet", "Papierkorb", "Spam"),
        ("fr", "Messages envoyés", "Corbeille", "Spam"),
        ("es", "Enviados", "Papelera", "Spam"),
        ("it", "Posta inviata", "Cestino", "Spam"),
        ("pt-BR", "E-mails enviados", "Lixeira", "Spam"),
        ("nl", "Verzonden berichten", "Prullenbak", "Spam"),
        ("pl", "Wysłane", "Kosz", "Spam"),
        ("ja", "送信済みメール", "ゴミ箱", "迷惑メール"),
        ("ko", "보낸편지함", "휴지통", "스팸함"),
        ("zh-Hans", "已发邮件", "已删除邮件", "垃圾邮件"),
        ("zh-Hant", "寄件備份", "垃圾桶", "垃圾郵件"),
    ]

    def takeout(self, folder, sent, trash, spam, raw=False):
        def mail(n, sender, labels):
            data = mf.raw_mail(OWN + "(%d)" % n, sender=sender)
            # A label outside ASCII in an encoded word, or as the bytes of its UTF-8.
            value = labels.encode("utf-8") if raw else email.header.Header(labels, "utf-8").encode().encode("ascii")
            return data.replace(b"\nMIME-Version:", b"\nX-Gmail-Labels: " + value + b"\nMIME-Version:", 1)
        messages = [mail(n, "me@example.com", "%s,Opened" % sent) for n in range(3)]
        messages += [mail(10 + n, OTHERS[n % 3], "Inbox,Important,Opened,Category Personal") for n in range(6)]
        messages += [mail(20, "deleted@example.com", "%s,Opened" % trash),
                     mail(21, "spammer@example.com", spam),
                     # A sent mail the user deleted, and a mail under a label of the user's with a
                     # comma in its name.
                     mail(22, "me-deleted@example.com", "%s,%s,Opened" % (sent, trash)),
                     mail(23, "client@example.com", '"Clients, %s, 2024",Inbox' % spam)]
        return mf.write(os.path.join(folder, "Takeout", "Mail", "All mail Including Spam and Trash.mbox"),
                        mf.mbox(messages))

    def test_a_takeouts_labels_say_what_the_user_sent_and_deleted(self):
        rows = [(language, labels, False) for language, *labels in self.TAKEOUT_LABELS]
        rows += [(language + " (raw)", labels, True) for language, *labels in self.TAKEOUT_LABELS[8:10]]
        for language, labels, raw in rows:
            with self.subTest(language):
                path = self.takeout(os.path.join(self.root, language), *labels, raw=raw)
                for handed in (path, os.path.dirname(os.path.dirname(os.path.dirname(path)))):
                    self.assertEqual(self.picks(self.read([handed])),
                                     (sorted(OTHERS + ["client@example.com", "me@example.com"]), ["me@example.com"]),
                                     handed)

    def test_trash_folders_of_mbsync_and_claws_mail_are_passed_over(self):
        def deleted(n):
            return [mf.raw_mail(OWN + "(削除%d)" % n, sender="deleted%d@example.com" % n)]
        # (where a deleted mail lies) in mbsync's flattened layout and in Claws Mail's MH folders.
        layouts = [
            ("mbsync/Papierkorb.Alt", "maildir"),
            ("mbsync/INBOX.Papierkorb", "maildir"),
            ("mbsync/INBOX.Trash.2023", "maildir"),
            ("mbsync/[Gmail].Papierkorb", "maildir"),
            ("Mail/trash", "mh"),
            ("Mail/trash/old", "mh"),
            ("Mail/Junk", "mh"),
            ("Mail/Papierkorb", "eml"),
            ("Mail/Corbeille", "mbox"),
        ]
        root = os.path.join(self.root, "stores")
        inbox_maildir(root)
        for n, (where, kind) in enumerate(layouts):
            folder = os.path.join(root, where)
            if kind == "maildir":
                maildir(folder, deleted(n))
            elif kind == "mh":
                mf.write(os.path.join(folder, "1"), deleted(n)[0])
            elif kind == "eml":
                mf.write(os.path.join(folder, "deleted.eml"), deleted(n)[0])
            else:
                mf.write(os.path.join(folder, "Old"), mf.mbox(deleted(n)))
        # Beside them, folders of the user's that are read: flattened, in MH, and a document of
        # theirs kept in a folder named as a junk folder is ("Werbung": the advertising they write).
        maildir(os.path.join(root, "mbsync", "INBOX.Projekte"), [mf.raw_mail(OWN + "(Projekte)", sender="kept1@example.com")])
        mf.write(os.path.join(root, "Mail", "inbox", "1"), mf.raw_mail(OWN + "(inbox)", sender="kept2@example.com"))
        mf.write(os.path.join(root, "Werbung", "flyer.txt"), (OWN + "(Werbung)").encode("utf-8"))
        answer = self.read([root])
        listed = self.picks(answer)[0]
        self.assertEqual(listed, sorted(OTHERS + ["kept1@example.com", "kept2@example.com"]))
        # Every mail read is taken once its writer is ticked.
        status, answer = self.engine.post("/api/onb/import/senders", {"sid": self.sid, "pick": listed})
        self.assertEqual(status, 200, answer)
        self.assertEqual([(row["name"], row.get("error")) for row in answer["files"]], [("stores", None)])
        self.assertEqual(answer["files"][0]["texts"], 15 + 3)


ME = "me@example.com"
# The people the user writes with.
PEOPLE = ["sato@example.com", "kim@example.com", "ana@example.com", "bob@example.com"]


class Written:
    """Mail for a store, each with a word of its own (its mark) to find it by: the user's, which
    must each be taken, and everything else (other people's, the user's deleted mail, spam sent in
    the user's name), of which nothing may be."""

    def __init__(self, tag):
        self.tag = tag
        self.mine = []
        self.theirs = []

    def mail(self, sender, to, own, sentences=6):
        mark = "%smark%03d" % (self.tag, len(self.mine) + len(self.theirs))
        (self.mine if own else self.theirs).append(mark)
        body = "We keep the plan %s for the delivery. " % mark
        body += "The suppliers agreed on the dates we talked about last week. " * sentences
        return mf.raw_mail(body, sender=sender, to=to)

    def sent(self, n):
        return [self.mail(ME, PEOPLE[k % len(PEOPLE)], True) for k in range(n)]

    def received(self, n, to=ME):
        return [self.mail(PEOPLE[k % len(PEOPLE)], to, False) for k in range(n)]


class MailTellsTheUserTest(PickCase):
    """Where no folder name and no signed-in address say who the user is, the mail does: the
    address that writes all of a folder's mail and that the other folders' mail is addressed to.
    Writing alone makes no one the user; where the mail cannot tell, only a sole sender is
    picked, and nothing of anyone else is taken or found by the masking review's find."""

    # (row, the store's layout, whether the user is picked); the others are never picked.
    ROWS = [
        ("folders named with invented words", "invented", True),
        ("a thread of two people", "thread", False),
        ("a thread of two, each side in a folder of its own", "split thread", False),
        ("an inbox exported alone", "inbox export", False),
        ("a folder all one person wrote, whom no mail is addressed to", "lone writer", False),
        ("the user's mail alone", "single sender", True),
    ]
    # Gmail mirrored by Thunderbird in an interface language: its sent, trash and junk folders.
    GMAIL = [("sv", "Skickat", "Papperskorgen", "Skräppost"),
             ("da", "Sendt post", "Papirkurv", "Uønsket mail"),
             ("cs", "Odeslaná pošta", "Koš", "Nevyžádaná pošta"),
             ("tr", "Gönderilmiş Postalar", "Çöp Kutusu", "Gereksiz")]

    def store(self, root, layout, written):
        local = os.path.join(root, "Local Folders")
        if layout == "invented":
            mf.write(os.path.join(local, "Zorvath"), mf.mbox(written.sent(4)))
            mf.write(os.path.join(local, "Quellin"), mf.mbox(written.received(6)))
            # The trash and the junk mail, under names of the user's own.
            mf.write(os.path.join(local, "Brindle"), mf.mbox(written.received(2)))
            mf.write(os.path.join(local, "Drumble"), mf.mbox([written.mail("offers@example.net", ME, False)]))
            # A Maildir of sent mail, one of its mails deleted ("T"), as mbsync keeps it.
            mails = written.sent(2) + [written.mail(ME, "kim@example.com", False)]
            for n, (data, flags) in enumerate(zip(mails, ("S", "RS", "ST"))):
                mf.write(os.path.join(root, "Mail", "Fennick", "cur", "%d.host:2,%s" % (n, flags)), data)
            os.makedirs(os.path.join(root, "Mail", "Fennick", "new"))
        elif layout == "thread":
            mails = [written.mail(ME, "bob@example.com", False), written.mail("bob@example.com", ME, False)] * 2
            mf.write(os.path.join(root, "thread.mbox"), mf.mbox(mails))
        elif layout == "split thread":
            mf.write(os.path.join(local, "Wexley"), mf.mbox([written.mail(ME, "bob@example.com", False)
                                                            for _ in range(3)]))
            mf.write(os.path.join(local, "Ombrin"), mf.mbox([written.mail("bob@example.com", ME, False)
                                                            for _ in range(3)]))
        elif layout == "inbox export":
            mf.write(os.path.join(root, "Inbox.mbox", "mbox"), mf.mbox(written.received(6)))
        elif layout == "lone writer":
            mf.write(os.path.join(local, "Tavish"), mf.mbox([written.mail("boss@example.com", ME, False)
                                                            for _ in range(3)]))
            mf.write(os.path.join(local, "Quellin"), mf.mbox(written.received(6)))
        elif layout == "single sender":
            mf.write(os.path.join(root, "export.mbox"), mf.mbox(written.sent(4)))
        return root

    def gmail_store(self, root, sent, trash, junk, written):
        folders = os.path.join(root, "ImapMail", "imap.gmail.com")
        # Addressed to a list the user is on: only the sent folder's name tells who the user is.
        mf.write(os.path.join(folders, "INBOX"), mf.mbox(written.received(6, to="team@example.com")))
        mf.write(os.path.join(folders, "[Gmail].sbd", sent), mf.mbox(written.sent(4)))
        # The user's deleted mail, and spam sent in the user's name.
        mf.write(os.path.join(folders, "[Gmail].sbd", trash), mf.mbox([written.mail(ME, "kim@example.com", False)]))
        mf.write(os.path.join(folders, "[Gmail].sbd", junk), mf.mbox([written.mail(ME, ME, False)]))
        return root

    def assert_only_the_users_mail(self, root, written, user_picked):
        answer = self.read([root], lang="en")
        listed, picked = self.picks(answer)
        self.assertEqual(picked, [ME] if user_picked else [])
        found = {mark: self.engine.post("/api/onb/mask", {"sid": self.sid, "op": "find", "w": mark})[1]["n"]
                 for mark in written.mine + written.theirs}
        self.assertEqual(found, {mark: int(user_picked and mark in written.mine) for mark in found})

    def test_the_mail_tells_who_the_user_is_or_no_one_is_picked(self):
        for name, layout, user_picked in self.ROWS:
            with self.subTest(name):
                written = Written(layout.replace(" ", ""))
                root = self.store(os.path.join(self.root, layout), layout, written)
                self.assert_only_the_users_mail(root, written, user_picked)

    def test_gmail_in_thunderbird_in_other_languages_trains_only_the_users_mail(self):
        for language, sent, trash, junk in self.GMAIL:
            with self.subTest(language):
                written = Written(language)
                root = self.gmail_store(os.path.join(self.root, language), sent, trash, junk, written)
                self.assert_only_the_users_mail(root, written, True)

    def test_the_training_of_a_store_named_in_invented_words_keeps_only_the_users_mail(self):
        written = Written("train")
        root = self.store(os.path.join(self.root, "train"), "invented", written)
        # Enough of the user's writing to train on, in folders kept inside the sent one.
        for n in range(12):
            mf.write(os.path.join(root, "Local Folders", "Zorvath.sbd", "2023-%d" % n),
                     mf.mbox([written.mail(ME, PEOPLE[n % 4], True, sentences=12) for _ in range(6)]))
        sid = self.read([root], lang="en") and self.sid
        self.assertEqual(self.engine.post("/api/train", {"sid": sid})[0], 200)
        stored = "\n".join(onb_sessions.stored_texts(self.engine.engine, "en"))
        self.assertEqual(([mark for mark in written.theirs if mark in stored],
                          [mark for mark in written.mine if mark not in stored]), ([], []))


class OutputsPickedOneByOneTest(PickCase):
    """An output the file rewrite wrote beside its source is passed over whether its folder was
    handed over or its files were picked one by one, its name written composed or decomposed; a
    file of the user's that only ends like one is taken."""

    SOURCES = {"報告書.docx": "来期の計画についての報告です。", "メモ.txt": "打ち合わせのメモです。",
               "보고서.txt": "来週の会議の議題をまとめました。", "ghi chú.md": "現場の作業手順を見直しました。",
               "Pläne.txt": "新しい工程表を共有します。"}
    # (file, whether it is taken): outputs under the interface languages' suffixes, numbered and
    # partly written, and files of the user's named like outputs with no source beside them.
    FILES = [
        ("報告書_書き換え後.docx", False), ("報告書_rewritten 2.docx", False), ("メモ_書き換え後_途中まで.txt", False),
        ("보고서_수정본.txt", False), ("보고서_수정본_일부 3.txt", False), ("ghi chú_viết_lại.md", False),
        ("Pläne_umformuliert.txt", False), ("Pläne_rewritten_partial.txt", False),
        ("計画_書き換え後.txt", True), ("Entwurf_umformuliert.txt", True), ("보고서_수정본.md", True),
    ]

    def write_folder(self, folder, form):
        for name, text in self.SOURCES.items():
            self.write_doc(folder, name, text, form)
        for name, _ in self.FILES:
            self.write_doc(folder, name, "書き換えた結果の文書です（%s）。" % name, form)

    @staticmethod
    def write_doc(folder, name, text, form):
        name = unicodedata.normalize(form, name)
        data = fx.docx([text * 3]) if name.endswith(".docx") else (text * 3).encode("utf-8")
        return mf.write(os.path.join(folder, name), data)

    def test_an_output_is_passed_over_however_it_was_chosen(self):
        taken = sorted(unicodedata.normalize("NFC", name)
                       for name in list(self.SOURCES) + [name for name, kept in self.FILES if kept])
        # Written as this system names files, and decomposed as a Mac names them.
        for form in ("NFC", "NFD"):
            folder = os.path.join(self.root, form)
            self.write_folder(folder, form)
            picked = [os.path.join(folder, name) for name in sorted(os.listdir(folder))]
            for how, paths in (("one by one", picked), ("the folder", [folder])):
                with self.subTest(form=form, how=how):
                    answer = self.read(paths)
                    if how == "the folder":
                        self.assertEqual([(row["name"], row.get("error")) for row in answer["files"]], [(form, None)])
                        self.assertEqual(answer["files"][0]["texts"], len(taken))
                    else:
                        self.assertEqual(sorted((unicodedata.normalize("NFC", row["name"]), row.get("error"))
                                                for row in answer["files"]), [(name, None) for name in taken])
