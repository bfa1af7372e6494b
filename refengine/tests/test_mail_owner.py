"""Whose mail an upload is, by its rules one at a time: the recipient headers read, the share of
a folder's mail an address must be written to, and the order in which the signed-in address,
the named sent folders, the mail itself and a single sender name the user."""

import unittest

from readers import doc_readers
from readers import mail_owner
from readers import sender_pick

ME = "me@example.com"


def mail(headers, body="Hello there.\n"):
    return ("\r\n".join(headers) + "\r\n\r\n" + body).encode("utf-8")


class RecipientsTest(unittest.TestCase):
    # (row, header lines, body, the addresses read)
    ROWS = [
        ("To", ["From: a@example.com", "To: Ann <ann@example.com>"], "", {"ann@example.com"}),
        ("Cc", ["cc: cy@example.com, Dee <dee@example.com>"], "", {"cy@example.com", "dee@example.com"}),
        ("Delivered-To", ["Delivered-To: del@example.com"], "", {"del@example.com"}),
        ("X-Original-To", ["X-Original-To: orig@example.com"], "", {"orig@example.com"}),
        ("Envelope-To", ["ENVELOPE-TO: env@example.com"], "", {"env@example.com"}),
        ("headers that name no recipient", ["From: f@example.com", "Reply-To: r@example.com",
                                            "Return-Path: <p@example.com>", "X-To: x@example.com"], "", set()),
        ("folded lines", ["To: one@example.com,", " two@example.com,", "\tThree <three@example.com>", "Subject: s"], "",
         {"one@example.com", "two@example.com", "three@example.com"}),
        ("the header block only", ["To: head@example.com"], "To: body@example.com\r\nCc: cc@example.com\r\n",
         {"head@example.com"}),
        ("lower case", ["To: Ann <ANN@Example.COM>"], "", {"ann@example.com"}),
    ]

    def test_the_recipient_headers_are_read_with_their_folded_lines_and_nothing_else(self):
        for name, headers, body, expected in self.ROWS:
            with self.subTest(name):
                self.assertEqual(mail_owner.recipients_of(mail(headers, body)), expected)

    def test_a_body_line_after_a_bare_line_feed_blank_is_not_read(self):
        data = b"To: head@example.com\n\nTo: body@example.com\n"
        self.assertEqual(mail_owner.recipients_of(data), {"head@example.com"})


def texts(*mails):
    """Texts of a folder: each (sender, recipients, bulk)."""
    return [doc_readers.Text("body", sender, bulk=bulk, recipients=frozenset(to)) for sender, to, bulk in mails]


class StoreSummaryTest(unittest.TestCase):
    # (row, the folder's mail, the addresses it is addressed to with their writers, its sole writer)
    ROWS = [
        ("more than half, by two writers", texts(("a@x", [ME], False), ("b@x", [ME], False), ("c@x", ["z@x"], False)),
         {ME: 2}, None),
        ("exactly half is not more", texts(("a@x", [ME], False), ("b@x", ["z@x"], False)), {}, None),
        # Both more than half: the larger share alone.
        ("the largest share alone", texts(("a@x", [ME, "y@x"], False), ("b@x", [ME, "y@x"], False),
                                          ("c@x", [ME, "y@x"], False), ("d@x", [ME], False), ("e@x", ["z@x"], False)),
         {ME: 4}, None),
        ("equal largest shares", texts(("a@x", [ME, "y@x"], False), ("b@x", [ME, "y@x"], False),
                                       ("c@x", ["z@x"], False)), {ME: 2, "y@x": 2}, None),
        # Of the mails others wrote: the address's own mail is not counted against it.
        ("its own mail left out of the share", texts((ME, ["a@x"], False), (ME, ["b@x"], False),
                                                     ("a@x", [ME], False)), {ME: 1}, None),
        ("list mail left out", texts(("news@x", ["list@x"], True), ("news@x", ["list@x"], True),
                                     ("bob@x", [ME], False)), {ME: 1}, "bob@x"),
        ("one writer of all of it", texts((ME, ["a@x"], False), (ME, ["a@x"], False)), {"a@x": 1}, ME),
    ]

    def test_a_folder_is_addressed_to_the_largest_share_of_more_than_half(self):
        for name, folder, to, sole in self.ROWS:
            with self.subTest(name):
                self.assertEqual(mail_owner.store_summary(folder), {"sole": sole, "to": to})
        self.assertIsNone(mail_owner.store_summary(texts(("news@x", [ME], True))))


def session(senders, own_senders=(), stores=()):
    """A session's material: (sender, bulk) texts in a file that names its sent folders' writers
    and its folders' summaries."""
    return {"files": [{"texts": [{"sender": sender, "bulk": bulk} for sender, bulk in senders],
                       "own_senders": list(own_senders), "mail_stores": list(stores)}]}


# A sent folder of the user's, and a received one whose writers address the user.
TOLD = [{"sole": ME, "to": {"bob@x": 1}}, {"sole": None, "to": {ME: 3}}]


class DefaultPickTest(unittest.TestCase):
    # (row, session, signed-in address, the pick)
    ROWS = [
        ("the signed-in address", session([(ME, False), ("bob@x", False)]), " Me@Example.com ", [ME]),
        ("the signed-in address with a named sent folder's writer",
         session([(ME, False), ("alt@x", False), ("bob@x", False)], ["ALT@x"], TOLD), ME, ["alt@x", ME]),
        ("a named sent folder's writer before the mail",
         session([(ME, False), ("alt@x", False), ("bob@x", False)], ["alt@x"], TOLD), None, ["alt@x"]),
        ("the signed-in address that wrote nothing here",
         session([(ME, False), ("bob@x", False)], [], TOLD), "other@x", [ME]),
        ("the signed-in address before the mail", session([(ME, False), ("bob@x", False)], [], TOLD), "bob@x",
         ["bob@x"]),
        ("the mail before a single sender", session([(ME, False), ("bob@x", False)], [], TOLD), None, [ME]),
        ("whom the mail names wrote nothing here",
         session([("bob@x", False)], [], TOLD), None, ["bob@x"]),
        ("a single sender", session([("bob@x", False), ("bob@x", False)]), None, ["bob@x"]),
        ("two senders and nothing that tells", session([("bob@x", False), ("ann@x", False)]), None, []),
        ("a newsletter beside a single sender", session([("bob@x", False), ("news@x", True)]), None, ["bob@x"]),
        ("a newsletter alone", session([("news@x", True), ("news@x", True)]), None, []),
    ]

    def test_the_user_is_told_by_the_sources_in_their_order(self):
        for name, material, account, pick in self.ROWS:
            with self.subTest(name):
                self.assertEqual(sender_pick.default_pick(material, account), pick)

    def test_the_users_own_pick_holds(self):
        material = session([(ME, False), ("bob@x", False)])
        sender_pick.user_pick(material, [" Bob@x"])
        sender_pick.refresh(material, ME)
        self.assertEqual(material["picked"], ["bob@x"])


if __name__ == "__main__":
    unittest.main()
