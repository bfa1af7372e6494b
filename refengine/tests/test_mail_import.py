"""What of a mail counts as the user's writing, read from real mail programs' forms."""

import base64
import os
import shutil
import tempfile
import unittest

from tests import mail_fixtures as mf
from readers import doc_readers
from storage import onb_sessions

OWN = mf.OWN


class MailCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kivo-mail-")
        self.addCleanup(shutil.rmtree, self.root, True)

    def eml(self, data, name="m.eml"):
        return doc_readers.read_path(mf.write(os.path.join(self.root, name), data))

    def bodies(self, data):
        result = self.eml(data)
        return result.error or [text.body for text in result.texts]


class QuotesAndSignaturesTest(MailCase):
    def test_only_the_writers_own_lines_are_kept(self):
        cases = [
            ("quote", OWN + "\n\n> 前のメールです。\n> 二行目です。"),
            ("full-width quote", OWN + "\n\n＞ 前のメールです。\n＞二行目です。"),
            ("outlook en", OWN + "\n\n-----Original Message-----\nFrom: Sato\nSent: Friday, May 10, 2024"
                                 "\nTo: Yamada\nSubject: plan\n\n佐藤の本文です。"),
            ("outlook ja", OWN + "\n\n-----元のメッセージ-----\n差出人: 佐藤\n送信日時: 2024年5月10日 10:00"
                                 "\n宛先: 山田\n件名: 確認\n\n佐藤の本文です。"),
            ("header block", OWN + "\n\nFrom: Sato Hanako <sato@example.com>\nSent: Friday, May 10, 2024"
                                   " 10:00 AM\nTo: Yamada\nSubject: plan\n\n佐藤の本文です。"),
            ("header block ja", OWN + "\n\n差出人: 佐藤 花子 <sato@example.com>\n送信日時: 2024年5月10日"
                                      "\n宛先: 山田\n件名: 確認\n\n佐藤の本文です。"),
            ("forwarded", OWN + "\n\n---------- Forwarded message ---------\nFrom: Sato <sato@example.com>"
                                "\n\n転送された本文です。"),
            ("forwarded apple", OWN + "\n\nBegin forwarded message:\n\n転送された本文です。"),
            ("attribution en", OWN + "\n\nOn Fri, May 10, 2024 at 10:00 AM Sato <sato@example.com> wrote:"
                                     "\n> 前のメールです。"),
            ("attribution en two lines", OWN + "\n\nOn Fri, May 10, 2024 at 10:00 AM Sato Hanako <\n"
                                               "sato@example.com> wrote:\n> 前のメールです。"),
            ("attribution ja", OWN + "\n\n佐藤 花子 さんは書きました:\n> 前のメールです。"),
            ("attribution gmail ja", OWN + "\n\n2024年5月10日(金) 10:00 佐藤 花子 <sato@example.com>:\n"
                                           "> 前のメールです。"),
            ("signature dashes", OWN + "\n-- \n山田 太郎\n株式会社ミライ商事"),
            ("signature heavy rule", OWN + "\n━━━━━━━━━━━━\n山田 太郎\n株式会社ミライ商事\nTEL 03-0000-0000\n"
                                           "━━━━━━━━━━━━"),
            ("signature light rule", OWN + "\n\n──────────\n山田 太郎"),
            ("signature equals", OWN + "\n＝＝＝＝＝＝＝＝＝＝\n山田 太郎\n＝＝＝＝＝＝＝＝＝＝"),
            ("signature hyphens", OWN + "\n----------------\n山田 太郎"),
            ("signature stars", OWN + "\n**********\n山田 太郎\n**********"),
            # Attributions without an address, known by their shape above a quoted block.
            ("attribution date name", OWN + "\n\n2024年5月10日(金) 10:00、佐藤 花子 wrote:\n\n> 前のメールです。"),
            ("attribution name", OWN + "\n\nSato Hanako wrote:\n> 前のメールです。"),
            ("attribution ja full-width colon", OWN + "\n\n佐藤さんは書きました：\n＞ 前のメールです。"),
            ("attribution date name colon", OWN + "\n\n2024/05/10 10:00、佐藤 花子:\n> 前のメールです。"),
            ("mobile outlook", OWN + "\n\nGet Outlook for iOS"),
            ("mobile iphone ja", OWN + "\n\niPhoneから送信"),
            ("mobile iphone en", OWN + "\n\nSent from my iPhone"),
        ]
        for name, body in cases:
            with self.subTest(name):
                self.assertEqual(self.bodies(mf.raw_mail(body)), [OWN])

    def test_an_inline_signed_mail_keeps_only_its_signed_text(self):
        signature = ("-----BEGIN PGP SIGNATURE-----\n\niQEzBAEBCAAdFiEEq0x7Zp2Yq1Vb0G7i4k9VQ3u8m2kFAmY9\n"
                     "=Xy1z\n-----END PGP SIGNATURE-----\n")
        cases = [
            ("gnupg", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + OWN + "\n" + signature, OWN),
            ("several armor lines", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\nCharset: UTF-8\n\n"
                                    + mf.OWN_EN + "\n" + signature, mf.OWN_EN),
            # Lines that start with a dash come escaped; a signature line is one.
            ("dash-escaped", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + mf.OWN_EN
                             + "\n- - the plan\n- - the costs\n- -- \nYamada\n" + signature,
             mf.OWN_EN + "\n- the plan\n- the costs"),
            # GnuPG escapes a line that begins with "From " too.
            ("a From line escaped", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + mf.OWN_EN
                                    + "\n- From Monday on we meet at ten.\n" + signature,
             mf.OWN_EN + "\nFrom Monday on we meet at ten."),
            ("a reply below the signed text", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + OWN
                                              + "\n" + signature + "\n> 前のメールです。", OWN),
        ]
        for name, body, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.bodies(mf.raw_mail(body)), [expected])
        # Flowed, the escaped lines after a soft line break (a line ending in a space) are joined
        # to it once their escape is gone.
        flowed = ("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nThanks for the notes. We meet again \n"
                  "- From Monday on, at ten. The agenda \n- - the plan, and \n- - the costs.\n" + signature)
        self.assertEqual(self.bodies(mf.raw_mail(flowed, ctype="text/plain; format=flowed")),
                         ["Thanks for the notes. We meet again From Monday on, at ten. The agenda - the plan, and - the costs."])

    def test_a_line_ending_in_a_colon_without_a_quote_after_it_stays(self):
        for body in (OWN + "\n\n以下の通りです：\n一、資料の確認。", OWN + "\n\nThe plan as Sato wrote:\nit holds."):
            with self.subTest(body[-12:]):
                self.assertEqual(self.bodies(mf.raw_mail(body)), [body])

    def test_flowed_text_is_unwrapped(self):
        flowed = ("I read the notes and the plan \nlooks good to me.\n\n"
                  " From Friday on, I am away.\n> A quoted soft \n> line.\n-- \nYamada")
        cases = [
            ("flowed", "text/plain; format=flowed", flowed,
             "I read the notes and the plan looks good to me.\n\nFrom Friday on, I am away."),
            ("delsp", "text/plain; format=flowed; delsp=yes", "二行に分けた文 \nです。",
             "二行に分けた文です。"),
            # Without the parameter a trailing space is only a space.
            ("fixed", "text/plain", "A line \nand another.", "A line \nand another."),
        ]
        for name, ctype, body, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.bodies(mf.raw_mail(body, ctype=ctype)), [expected])

    def test_writing_below_a_quote_and_a_long_section_after_a_rule_stay(self):
        below = "> 前のメールです。\n" + OWN
        self.assertEqual(self.bodies(mf.raw_mail(below)), [OWN])
        long_part = "\n".join("%d行目の本文です。" % n for n in range(14))
        body = OWN + "\n----------\n" + long_part
        self.assertEqual(self.bodies(mf.raw_mail(body)), [body])


class ForwardsInEveryLanguageTest(MailCase):
    """The dividers, header blocks and attributions mail programs write in the other languages
    whose folder names are known, and the writer's own lines that only resemble them, in a mail
    and in a plain-text file (tests/forward_cases.py has the main languages, read through the
    import route)."""

    OWN_LINES = "Thanks for the notes. I will send the revised plan by Friday."
    # (program and language, what follows the writer's own words)
    OTHERS = [
        ("Outlook ko", "보낸 사람: 김민준 <minjun.kim@example.kr>\n보낸 날짜: 2024년 3월 12일 화요일 오전 10:15\n"
                       "받는 사람: 구매팀 <purchase@example.kr>\n제목: 견적서\n\n안녕하세요, 견적서를 보내드립니다."),
        ("Gmail ko", "2024년 3월 12일 (화) 오전 10:15, 김민준 <minjun.kim@example.kr>님이 작성:\n\n> 견적서를 보내드립니다."),
        ("Gmail zh-Hant", "王小明 <w.wang@example.tw> 於 2024年3月12日 週二 上午10:15寫道：\n\n> 請確認報價單。"),
        ("Outlook zh-Hant", "-----原始郵件-----\n寄件者: 王小明 <w.wang@example.tw>\n寄件日期: 2024年3月12日 上午 10:15\n"
                            "收件者: 採購部\n主旨: 報價單\n\n請確認報價單。"),
        ("Thunderbird zh-Hans", "在 2024/3/12 10:15, 刘洋 写道:\n> 请核对报价单。"),
        ("Outlook id", "Dari: Budi Santoso <budi@example.co.id>\nDikirim: Selasa, 12 Maret 2024 10.15\n"
                       "Kepada: Pembelian\nPerihal: Penawaran harga\n\nBerikut penawaran harga kami."),
        ("Gmail id", "Pada tanggal Sel, 12 Mar 2024 pukul 10.15 Budi Santoso <budi@example.co.id> menulis:\n\n"
                     "> Berikut penawaran harga kami."),
        ("Gmail vi", "Vào Th 3, 12 thg 3, 2024 vào lúc 10:15 Nguyễn Văn An <an.nguyen@example.vn> đã viết:\n\n"
                     "> Gửi anh bảng báo giá."),
        ("Outlook vi", "Từ: Nguyễn Văn An <an.nguyen@example.vn>\nĐã gửi: Thứ Ba, 12 tháng 3, 2024 10:15\n"
                       "Đến: Phòng mua hàng\nChủ đề: Báo giá\n\nGửi anh bảng báo giá."),
        ("Gmail th", "เมื่อ อ. 12 มี.ค. 2024 เวลา 10:15 สมชาย ใจดี <somchai@example.co.th> เขียนว่า:\n\n> ส่งใบเสนอราคามาให้ครับ"),
        ("Outlook th", "จาก: สมชาย ใจดี <somchai@example.co.th>\nส่ง: วันอังคารที่ 12 มีนาคม 2024 10:15\nถึง: ฝ่ายจัดซื้อ\n"
                       "เรื่อง: ใบเสนอราคา\n\nส่งใบเสนอราคามาให้ครับ"),
        ("Gmail hi", "मंगल, 12 मार्च 2024 को 10:15 am बजे राहुल शर्मा <rahul@example.in> ने लिखा:\n\n> कोटेशन भेज रहा हूँ।"),
        ("Outlook hi", "प्रेषक: राहुल शर्मा <rahul@example.in>\nभेजा गया: मंगलवार, 12 मार्च 2024 10:15\nप्रति: खरीद विभाग\n"
                       "विषय: कोटेशन\n\nकोटेशन भेज रहा हूँ।"),
        ("Thunderbird pl", "W dniu 12.03.2024 o 09:12, Jan Kowalski pisze:\n> Proszę o potwierdzenie zamówienia."),
        ("Apple Mail de forward", "Anfang der weitergeleiteten Nachricht:\n\nVon: Hans Roth <h.roth@example.de>\n"
                                  "Betreff: Lieferung\nDatum: 12. März 2024 um 10:15:00 MEZ\nAn: Einkauf\n\nDie Ware kommt Montag."),
        ("Apple Mail fr forward", "Début du message réexpédié :\n\nDe: Anne Roux <a.roux@example.fr>\nObjet: Livraison\n"
                                  "Date: 12 mars 2024 à 10:15:00 UTC+1\nÀ: Achats\n\nLa marchandise arrive lundi."),
        ("Apple Mail it forward", "Inizio messaggio inoltrato:\n\nDa: Carla Neri <c.neri@example.it>\nOggetto: Consegna\n"
                                  "Data: 12 marzo 2024 10:15:00 CET\nA: Acquisti\n\nLa merce arriva lunedì."),
        ("Apple Mail nl forward", "Begin doorgestuurd bericht:\n\nVan: Kees Smit <k.smit@example.nl>\nOnderwerp: Levering\n"
                                  "Datum: 12 maart 2024 om 10:15:00 CET\nAan: Inkoop\n\nDe goederen komen maandag."),
        ("Gmail es forward", "---------- Forwarded message ---------\nDe: Ana Gil <a.gil@example.es>\n"
                             "Date: mar, 12 mar 2024 a las 10:15\nSubject: Entrega\nTo: <compras@example.es>\n\nLlega el lunes."),
        ("a divider in no table, above a header block", "-------- Пересланное сообщение --------\n"
                                                         "From: Olga <olga@example.ru>\nDate: Tue, 12 Mar 2024\n\nТовар в понедельник."),
        # The quote taken out by the writer, its attribution left: dated, or with an address.
        ("Thunderbird fr, quote taken out", "Le 11/03/2024 à 09:30, Solène Fabre a écrit :"),
        ("Thunderbird es, quote taken out", "El 12/03/2024 a las 10:15, Juan Pérez escribió:"),
        ("Thunderbird de, wrapped, quote taken out", "Am 11.03.2024 um 18:12 schrieb Ruprecht\nLange:"),
        ("KMail de, quote taken out", "Hans Roth <h.roth@example.de> schrieb am 12.03.2024 10:15:"),
    ]
    # The writer's own lines that only resemble those, kept in a mail and in a document.
    RESEMBLING = [
        "Am Montag schrieb mir der Kunde, dass die Ware fehlt.",
        "Von 9 bis 17 Uhr ist das Büro besetzt.\nAn: alle im Haus, bitte weitersagen.",
        "Do: keep the summary short.\nDon't: attach the raw data.",
        "-------- Agenda --------\nBudget, then the schedule.",
        "Le client a écrit hier pour le devis.",
        "Da: Roma",
        "Subject: the second delivery, as agreed on the phone.",
        "Am Montag schrieb der Kunde:\nDie Ware fehlt noch immer.",
        "Godziny otwarcia:\nOd: 9:00\nDo: 17:00\nW soboty zamknięte.",
        "Da: lunedì\nA: venerdì\nOrario continuato.",
        # Fields of the writer's that fall short of a header block: one, three without an
        # address, two with an address and a time.
        "Meeting: Tuesday 10:00",
        "Meeting: Tuesday 10:00\nRoom: 4B on the second floor\nHost: Mara Quell",
        "Write to: office@example.com\nCall: Monday from 10:00",
        # An indented list under a line ending in a colon that holds a date, or an address.
        "Agenda for 12 March 2024:\n  - the budget\n  - the schedule",
        "Send the forms to office@example.com:\n  the application and the receipts.",
        # A few words ending in a colon, over no header block.
        "Next steps:\nDecide on the venue by Friday.",
    ]

    def test_only_the_writers_own_words_are_kept(self):
        for name, rest in self.OTHERS:
            body = self.OWN_LINES + "\n\n" + rest
            for route, data, file in (("mail", mf.raw_mail(body), "m.eml"), ("document", body.encode("utf-8"), "m.txt")):
                with self.subTest(name, route=route):
                    result = self.eml(data, file)
                    self.assertEqual([text.body for text in result.texts], [self.OWN_LINES])
                    self.assertEqual(result.boiler_lines, len([line for line in rest.split("\n") if line.strip()]))

    def test_lines_that_only_resemble_them_stay(self):
        for lines in self.RESEMBLING:
            body = self.OWN_LINES + "\n" + lines
            for route, data, file in (("mail", mf.raw_mail(body), "m.eml"), ("document", body.encode("utf-8"), "m.txt")):
                with self.subTest(lines, route=route):
                    self.assertEqual(self.bodies_of(data, file), [body])

    def test_the_line_above_an_attribution_stays(self):
        for attribution in ("Paula wrote:", "Paula schrieb:", "2024/05/10 10:00、佐藤 花子:"):
            body = self.OWN_LINES + "\n" + attribution + "\n> Who has the keys?"
            for route, data, file in (("mail", mf.raw_mail(body), "m.eml"), ("document", body.encode("utf-8"), "m.txt")):
                with self.subTest(attribution, route=route):
                    self.assertEqual(self.bodies_of(data, file), [self.OWN_LINES])

    def test_a_mail_keeps_a_memo_headed_to_its_readers(self):
        memos = ["An: alle im Haus\nVon: Geschäftsleitung\nBetreff: Betriebsferien\n\n" + self.OWN_LINES,
                 # With an address and a date it is shaped as a header block, but headed to its readers.
                 "To: All staff <staff@example.com>\nFrom: Facilities\nDate: 12 March 2024\n"
                 "Subject: Lift maintenance\n\n" + self.OWN_LINES,
                 # A wide space before the colon, as a Japanese writer aligns the fields.
                 "宛先\u3000：営業部の皆さま\n差出人\u3000：総務部\n日付\u3000：2024年12月20日\n件名\u3000：年末のご挨拶\n\n"
                 + OWN]
        for memo in memos:
            with self.subTest(memo[:12]):
                self.assertEqual(self.bodies_of(mf.raw_mail(memo), "m.eml"), [memo])
                # Copied into a document, its header lines are no one's writing.
                self.assertEqual(self.bodies_of(memo.encode("utf-8"), "m.txt"), [memo.split("\n\n", 1)[1]])

    def test_a_document_keeps_what_follows_the_header_block_it_begins_with(self):
        # A mail of the user's copied with its header lines, then the reply it answered.
        cases = [
            ("From: me@example.com\nTo: Sato <sato@example.com>\nSubject: plan\n\n" + self.OWN_LINES
             + "\n\nOn Fri, May 10, 2024 at 10:00 AM Sato <sato@example.com> wrote:\n> The old plan.\n> Two lines.",
             self.OWN_LINES, 6),
            ("差出人: 山田 <yamada@example.com>\n宛先: 佐藤 様\n件名: 確認\n\n" + OWN, OWN, 3),
            # A line quoted without an attribution over it is another's too.
            ("To: Team <team@example.com>\nFrom: Me\n\n" + self.OWN_LINES + "\n> a line quoted without an attribution",
             self.OWN_LINES, 3),
            # Fields in words no language has, shaped as a header block.
            ("Zendo: me@example.com\nKesh: Tarn Olle <tarn@example.com>\nTarvu: 4 Brell 2024 09:12\n\n"
             + self.OWN_LINES, self.OWN_LINES, 3),
        ]
        for text, kept, dropped in cases:
            with self.subTest(text[:20]):
                result = self.eml(text.encode("utf-8"), "paste.txt")
                self.assertEqual(([t.body for t in result.texts], result.boiler_lines), ([kept], dropped))

    def bodies_of(self, data, name):
        result = self.eml(data, name)
        return result.error or [text.body for text in result.texts]


class HtmlMailTest(MailCase):
    def test_html_becomes_text_without_quotes(self):
        head = "<html><head><title>件名です</title><style>p { color: red; }</style></head><body>"
        cases = [
            ("blocks", head + "<p>段落一です。</p><div>段落二です。<br>三行目です。</div><ul><li>項目です。</li>"
                              "</ul><h2>見出しです。</h2><table><tr><td>左です。</td><td>右です。</td></tr></table>"
                              "<script>var hidden = 1;</script></body></html>",
             "段落一です。\n段落二です。\n三行目です。\n項目です。\n見出しです。\n左です。\n右です。"),
            ("blockquote", head + "<div>返信です。</div><blockquote type=\"cite\">前のメールです。</blockquote>"
                                  "</body></html>", "返信です。"),
            ("gmail quote", head + "<div>返信です。</div><div class=\"gmail_quote\"><div class=\"gmail_attr\">"
                                   "On Fri, Sato wrote:</div><blockquote>前のメールです。</blockquote></div>",
             "返信です。"),
            ("outlook divider", head + "<p>返信です。</p><div style=\"border:none;border-top:solid #E1E1E1 1.0pt;"
                                       "padding:3.0pt 0cm 0cm 0cm\"><p><b>From:</b> Sato</p></div>"
                                       "<p>前のメールです。</p>", "返信です。"),
            ("outlook divider id", head + "<p>返信です。</p><hr><div id=\"divRplyFwdMsg\"><b>差出人:</b> 佐藤</div>"
                                          "<p>前のメールです。</p>", "返信です。"),
            ("entities", "<p>A&amp;B&nbsp;です。</p>", "A&B です。"),
        ]
        for name, markup, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.bodies(mf.raw_mail(markup, ctype="text/html")), [expected])


class MailPartsTest(MailCase):
    BEFORE = "お世話になっております。今朝の現場の様子です。"
    AFTER = "クレーンは月曜日に届きますので、その日から始めます。"
    LAST = "ご確認をお願いいたします。"

    def test_every_text_part_is_read_once_in_order(self):
        before, after, last = self.BEFORE, self.AFTER, self.LAST
        picture = ("jpeg", "IMG_0412.jpeg")
        cases = [
            ("text, picture, text", ("mixed", [("plain", before), picture, ("plain", after)]),
             before + "\n\n" + after),
            ("two pictures", ("mixed", [("plain", before), picture, ("plain", after), ("jpeg", "IMG_0413.jpeg"),
                                        ("plain", last)]),
             before + "\n\n" + after + "\n\n" + last),
            # Rich text: each stretch of text is a choice between plain and HTML.
            ("rich text around a picture", ("mixed", [("alternative", [("plain", before), ("html", "<p>%s</p>" % before)]),
                                                      picture,
                                                      ("alternative", [("plain", after), ("html", "<p>%s</p>" % after)])]),
             before + "\n\n" + after),
            ("related HTML in a choice", ("mixed", [("alternative", [("plain", before), ("related", [
                ("html", "<p>%s</p><img src=\"cid:IMG_0412.jpeg@apple.example\">" % before), picture])]),
                picture, ("alternative", [("plain", after), ("html", "<p>%s</p>" % after)])]),
             before + "\n\n" + after),
            # The plain alternative holds the whole text; the HTML pieces are not read a second time.
            ("whole plain beside pieces of HTML", ("alternative", [("plain", before + "\n\n" + after), ("mixed", [
                ("html", "<p>%s</p>" % before), picture, ("html", "<p>%s</p>" % after)])]),
             before + "\n\n" + after),
            ("HTML only, picture related", ("related", [("html", "<p>%s</p><img src=\"cid:IMG_0412.jpeg@apple.example\">"
                                                                 "<p>%s</p>" % (before, after)), picture]),
             before + "\n" + after),
            # A text file sent along is the file's, not the mail's.
            ("attached text file", ("mixed", [("plain", before), ("file", "notes.txt", "議事録の下書きです。"),
                                              ("plain", after)]),
             before + "\n\n" + after),
        ]
        for name, layout, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.bodies(mf.apple_mail(layout)), [expected])


class EncodingsTest(MailCase):
    EXTENDED = "①の件、㈱ミライの髙橋です。" + OWN

    def test_bodies_decode_cleanly(self):
        western = "It’s a café – “fine” and naïve."
        cases = [
            ("shift_jis label", mf.raw_mail(self.EXTENDED.encode("cp932"), charset="Shift_JIS"), self.EXTENDED),
            ("iso-2022-jp", mf.raw_mail(mf.to_iso2022jp(self.EXTENDED), charset="ISO-2022-JP", cte="7bit"),
             self.EXTENDED),
            ("iso-2022-jp base64", mf.raw_mail(mf.to_iso2022jp(self.EXTENDED), charset="iso-2022-jp",
                                               cte="base64"), self.EXTENDED),
            ("unlabelled utf-8", mf.raw_mail(OWN.encode("utf-8"), charset=None), OWN),
            ("unlabelled cp932", mf.raw_mail(OWN.encode("cp932"), charset=None), OWN),
            ("unlabelled euc-jp", mf.raw_mail(OWN.encode("euc_jp"), charset=None), OWN),
            ("mislabelled utf-8", mf.raw_mail(OWN.encode("cp932"), charset="utf-8"), OWN),
            ("latin-1 label", mf.raw_mail(western.encode("cp1252"), charset="iso-8859-1"), western),
            ("unlabelled 1252", mf.raw_mail(western.encode("cp1252"), charset=None), western),
        ]
        for name, data, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.bodies(data), [expected])

    def test_garbled_text_is_unreadable_not_trained_on(self):
        mojibake = OWN.encode("utf-8").decode("cp932", "replace")
        cases = [
            ("mojibake stored as utf-8", mf.raw_mail(mojibake.encode("utf-8"))),
            ("bytes no table reads", mf.raw_mail(b"\x81\x00\xfe\xff\xa0\x80" * 8 + OWN.encode("utf-8"))),
            ("latin-1 read utf-8", mf.raw_mail(OWN.encode("utf-8").decode("latin-1").encode("utf-8"))),
        ]
        for name, data in cases:
            with self.subTest(name):
                self.assertEqual(self.bodies(data), "unreadable")

    def test_short_plain_texts_tell_their_encodings_apart(self):
        for text in ("あ", "山田です", "了解です。", "ありがとう"):
            for encoding in ("utf-8", "cp932", "euc_jp"):
                with self.subTest(text=text, encoding=encoding):
                    path = mf.write(os.path.join(self.root, "short.txt"), text.encode(encoding))
                    self.assertEqual([t.body for t in doc_readers.read_path(path).texts], [text])


def encoded_as(data, cte):
    """The message with its body left as written and its transfer encoding named `cte`."""
    return data.replace(b"Content-Transfer-Encoding: 7bit", b"Content-Transfer-Encoding: " + cte.encode("ascii"))


class BrokenMailTest(MailCase):
    def test_a_broken_mail_gives_its_writing_or_is_skipped_by_name(self):
        own_qp = "".join("=%02X" % byte for byte in OWN.encode("utf-8")).encode("ascii")
        cases = [
            # A base64 body that does not decode whole is not taken as its letters.
            ("base64 of a wrong length", encoded_as(mf.raw_mail(b"QkFEQjY0IGJvZHkgdGV4dA" * 5 + b"QQQ!!!@@@", cte="7bit"),
                                                    "base64"), None),
            ("base64 with other letters", encoded_as(mf.raw_mail(b"T3duIHRleHQ!!ZXhhbXBsZQ==", cte="7bit"),
                                                     "base64"), None),
            # Whole letters but one over: the mail parser would hand the letters back as the body.
            ("base64 one letter too long",
             encoded_as(mf.raw_mail(base64.b64encode(mf.OWN_EN.encode().ljust(63)) + b"Q", cte="7bit"), "base64"), None),
            ("base64 without its padding", encoded_as(mf.raw_mail(base64.b64encode(mf.OWN_EN.encode()).rstrip(b"="),
                                                                  cte="7bit"), "base64"), mf.OWN_EN),
            ("base64 in short lines", mf.raw_mail(OWN, cte="base64"), OWN),
            # Bytes the mail's charset cannot read are left out, not read in another table.
            ("quoted-printable cut short in English",
             encoded_as(mf.raw_mail(mf.OWN_EN.encode() + b" See you at the caf=C3", cte="7bit"), "quoted-printable"),
             mf.OWN_EN + " See you at the caf"),
            ("quoted-printable cut short in Japanese",
             encoded_as(mf.raw_mail(own_qp[:-3], cte="7bit"), "quoted-printable"), OWN[:-1]),
            ("a byte lost inside a character", mf.raw_mail(OWN.encode("utf-8").replace("し".encode(), "し".encode()[:2], 1)),
             OWN.replace("し", "", 1)),
            ("a Windows-31J body labelled UTF-8 is still read", mf.raw_mail(OWN.encode("cp932"), charset="utf-8"), OWN),
            # Control characters other than tab and line end are no writing.
            ("NUL and other controls", mf.raw_mail("Thanks\0 for the\x07 notes.\x1b\tI will send the plan.\x7f"),
             "Thanks for the notes.\tI will send the plan."),
        ]
        for name, data, expected in cases:
            with self.subTest(name):
                mbox = mf.write(os.path.join(self.root, name + ".mbox"),
                                mf.mbox([mf.raw_mail(OWN + "(1)"), data, mf.raw_mail(OWN + "(2)")]))
                result = doc_readers.read_path(mbox)
                kept = [onb_sessions.material_text(text.body, text.sender)["body"] for text in result.texts]
                if expected is None:
                    self.assertEqual((kept, result.skipped), ([OWN + "(1)", OWN + "(2)"], [(name + ".mbox#2", "unreadable")]))
                else:
                    self.assertEqual((kept, result.skipped), ([OWN + "(1)", expected, OWN + "(2)"], []))


class MailStoresTest(MailCase):
    def test_mbox_keeps_escaped_and_unescaped_from_lines(self):
        first = "初めの段落です。\nFrom the start, " + OWN
        second = "From 佐藤: 二通目の本文です。" + OWN
        data = mf.mbox([mf.raw_mail(first), mf.raw_mail(second)])
        self.assertIn(b"\n>From the start", data)
        # A body line "From " that no writer escaped does not split the message.
        data += mf.raw_mail("三通目です。\n\nFrom here on, " + OWN).join(
            [b"From x@example.com Fri May 10 10:00:00 2024\n", b"\n"])
        path = mf.write(os.path.join(self.root, "box.mbox"), data)
        result = doc_readers.read_path(path)
        self.assertEqual([text.body for text in result.texts],
                         [first, second, "三通目です。\n\nFrom here on, " + OWN])
        self.assertEqual(result.boiler_lines, 0)

    def test_mboxrd_double_escape_gives_one_back(self):
        data = (b"From a@example.com Fri May 10 10:00:00 2024\n" + mf.raw_mail(OWN)
                + b"\n>>From quoted text\n\n")
        path = mf.write(os.path.join(self.root, "rd.mbox"), data)
        self.assertEqual([t.body for t in doc_readers.read_path(path).texts], [OWN])

    def test_stores_as_mail_programs_keep_them(self):
        thunderbird = os.path.join(self.root, "Local Folders")
        mf.write(os.path.join(thunderbird, "Sent"), mf.mbox([mf.raw_mail(OWN + "(一)")],
                                                            separator=b"From - Fri May 10 10:00:00 2024\n"))
        mf.write(os.path.join(thunderbird, "Sent.msf"), b"// <!-- <mdb:mork:z v=\"1.4\"/> -->")
        mf.write(os.path.join(thunderbird, "Archive.sbd", "2024"), mf.mbox([mf.raw_mail(OWN + "(二)")]))
        export = os.path.join(self.root, "Sent Messages.mbox")
        mf.write(os.path.join(export, "mbox"), mf.mbox([mf.raw_mail(OWN + "(三)")]))
        mf.write(os.path.join(export, "Info.plist"), b"<plist/>")
        maildir = os.path.join(self.root, "Maildir")
        mf.write(os.path.join(maildir, "cur", "1715302800.M1P1.host:2,S"), mf.raw_mail(OWN + "(四)"))
        mf.write(os.path.join(maildir, "new", "1715302801.M2P1.host"), mf.raw_mail(OWN + "(五)"))
        os.makedirs(os.path.join(maildir, "tmp"))
        cases = [
            (thunderbird, "folder", [OWN + "(二)", OWN + "(一)"]),
            (os.path.join(thunderbird, "Sent"), "mbox", [OWN + "(一)"]),
            (export, "mbox", [OWN + "(三)"]),
            (maildir, "eml", [OWN + "(四)", OWN + "(五)"]),
        ]
        for path, kind, bodies in cases:
            with self.subTest(os.path.basename(path)):
                result = doc_readers.read_path(path)
                self.assertEqual((result.kind, [t.body for t in result.texts], result.skipped, result.error),
                                 (kind, bodies, [], None))

    def test_maildir_plus_sub_folders_are_read_and_sent_is_the_users(self):
        root = os.path.join(self.root, "Maildir")
        mf.write(os.path.join(root, "cur", "1.host:2,S"), mf.raw_mail(OWN + "(受信)", sender="sato@example.com"))
        for n in range(3):
            mf.write(os.path.join(root, ".Sent", "cur", "%d.host:2,S" % n),
                     mf.raw_mail(OWN + "(送信%d)" % n, sender="me@example.com"))
        mf.write(os.path.join(root, ".Drafts", "new", "9.host"), mf.raw_mail(OWN + "(下書き)", sender="me@example.com"))
        mf.write(os.path.join(root, ".Trash", "cur", "8.host:2,S"), mf.raw_mail(OWN + "(削除)"))
        for sub in ("", ".Sent", ".Drafts", ".Trash"):
            for part in ("cur", "new"):
                os.makedirs(os.path.join(root, sub, part), exist_ok=True)
        for path in (root, self.root):
            with self.subTest(path):
                result = doc_readers.read_path(path)
                self.assertEqual(sorted(t.body[len(OWN):] for t in result.texts),
                                 sorted(["(受信)", "(送信0)", "(送信1)", "(送信2)", "(下書き)"]))
                self.assertEqual((result.own_senders, result.skipped, result.error), ({"me@example.com"}, [], None))

    def test_mail_the_user_deleted_is_passed_over(self):
        thunderbird = os.path.join(self.root, "Local Folders")
        statuses = [("0001", "(既読)"), ("0009", "(削除)"), ("0008", "(未読で削除)"), ("0005", "(返信済み)"),
                    ("000B", "(返信して削除)")]
        mf.write(os.path.join(thunderbird, "Sent"), mf.mbox(
            [mf.raw_mail(OWN + kept, headers={"X-Mozilla-Status": status, "X-Mozilla-Status2": "00000000"})
             for status, kept in statuses], separator=b"From - Fri May 10 10:00:00 2024\n"))
        # Its trash and junk folders, and an export of Apple Mail's.
        for name in ("Trash", "Junk", "Deleted Messages.mbox/mbox"):
            mf.write(os.path.join(thunderbird, name), mf.mbox([mf.raw_mail(OWN + "(ゴミ箱)")]))
        maildir = os.path.join(self.root, "Maildir")
        flags = [("1.host:2,S", "(既読)"), ("2.host:2,ST", "(削除)"), ("3.host:2,T", "(未読で削除)"),
                 ("4.host:2,FRS", "(返信済み)"), ("5.host:2,Sa", "(キーワード)"),
                 # Dovecot writes the user's keywords as letters after the flags.
                 ("6.host:2,STa", "(キーワード付きで削除)"), ("7.host:2,Tab", "(未読でキーワード付きで削除)")]
        for name, kept in flags:
            mf.write(os.path.join(maildir, "cur", name), mf.raw_mail(OWN + kept))
        os.makedirs(os.path.join(maildir, "new"))
        cases = [
            (thunderbird, ["(既読)", "(返信済み)"]),
            (maildir, ["(既読)", "(返信済み)", "(キーワード)"]),
        ]
        for path, bodies in cases:
            with self.subTest(os.path.basename(path)):
                result = doc_readers.read_path(path)
                self.assertEqual(([t.body[len(OWN):] for t in result.texts], result.skipped, result.error),
                                 (bodies, [], None))

    def test_an_empty_mail_folder_file_gives_no_row(self):
        thunderbird = os.path.join(self.root, "Local Folders")
        mf.write(os.path.join(thunderbird, "Drafts"), b"")
        mf.write(os.path.join(thunderbird, "Unsent.mbox"), b"")
        mf.write(os.path.join(thunderbird, "Inbox"), mf.mbox([mf.raw_mail(OWN)]))
        result = doc_readers.read_path(thunderbird)
        self.assertEqual(([t.body for t in result.texts], result.skipped, result.error), ([OWN], [], None))

    def test_a_message_the_parser_cannot_take_costs_only_itself(self):
        # Nested deeper than the mail parser's recursion reaches.
        deep = mf.raw_mail("")
        for level in range(971):
            deep = (b'Content-Type: multipart/mixed; boundary="b%d"\n\n--b%d\n' % (level, level)
                    + deep + b"\n--b%d--\n" % level)
        deep = b"From: deep@example.com\n" + deep
        ordinary = [mf.raw_mail(OWN + "(%d)" % n) for n in range(3)]
        mbox = mf.write(os.path.join(self.root, "box.mbox"), mf.mbox(ordinary[:1] + [deep] + ordinary[1:]))
        maildir = os.path.join(self.root, "Maildir")
        for n, data in enumerate(ordinary[:1] + [deep] + ordinary[1:]):
            mf.write(os.path.join(maildir, "cur", "%d.host:2,S" % n), data)
        os.makedirs(os.path.join(maildir, "new"))
        os.makedirs(os.path.join(maildir, "tmp"))
        emls = os.path.join(self.root, "saved")
        for n, data in enumerate(ordinary[:1] + [deep] + ordinary[1:]):
            mf.write(os.path.join(emls, "%d.eml" % n), data)
        cases = [
            (mbox, "box.mbox#2"),
            (maildir, os.path.join("cur", "1.host:2,S")),
            (emls, "1.eml"),
        ]
        for path, skipped in cases:
            with self.subTest(os.path.basename(path)):
                result = doc_readers.read_path(path)
                self.assertEqual((sorted(t.body for t in result.texts), result.skipped, result.error),
                                 (sorted(OWN + "(%d)" % n for n in range(3)), [(skipped, "unreadable")], None))


class MailFolderNamesTest(MailCase):
    """The folders of deleted and junk mail are passed over by the names the common mail
    programs and services give them in each interface language, in every form a store keeps a
    folder's name; a folder whose name only resembles one is read."""

    # (language, names) as Gmail, Outlook, Thunderbird, Apple Mail and the local services show them.
    TRASH_AND_JUNK = [
        ("en", ["Trash", "Bin", "Deleted Items", "Deleted Messages", "Junk", "Junk E-mail", "Junk Email", "Spam",
                "Bulk Mail"]),
        ("ja", ["ゴミ箱", "ごみ箱", "削除済みアイテム", "迷惑メール"]),
        ("ko", ["휴지통", "지운 편지함", "스팸함", "스팸편지함", "스팸메일함", "정크 메일"]),
        ("zh-Hans", ["已删除邮件", "已删除", "废纸篓", "垃圾邮件", "垃圾箱"]),
        ("zh-Hant", ["垃圾桶", "刪除的郵件", "已刪除郵件", "垃圾郵件"]),
        ("yue-Hant", ["垃圾桶", "刪除的郵件", "垃圾電郵", "垃圾郵件"]),
        ("fr", ["Corbeille", "Éléments supprimés", "Courrier indésirable", "Indésirables", "Pourriels"]),
        ("de", ["Papierkorb", "Gelöscht", "Gelöschte Elemente", "Gelöschte Objekte", "Junk-E-Mail", "Spamverdacht",
                "Werbung"]),
        ("es", ["Papelera", "Elementos eliminados", "Correo no deseado", "No deseado"]),
        ("it", ["Cestino", "Posta eliminata", "Posta indesiderata", "Indesiderata"]),
        ("pt-BR", ["Lixeira", "Lixo", "Itens Excluídos", "Lixo Eletrônico"]),
        ("nl", ["Prullenbak", "Verwijderde items", "Ongewenste e-mail"]),
        ("pl", ["Kosz", "Elementy usunięte", "Wiadomości-śmieci"]),
        ("id", ["Sampah", "Tong Sampah", "Item Terhapus", "Email Sampah"]),
        ("vi", ["Thùng rác", "Mục đã xóa", "Mục đã xoá", "Thư rác", "Email rác"]),
        ("th", ["ถังขยะ", "รายการที่ถูกลบ", "สแปม", "จดหมายขยะ", "อีเมลขยะ"]),
        ("hi", ["ट्रैश", "हटाए गए आइटम", "स्पैम", "जंक ईमेल"]),
        ("sv", ["Papperskorgen", "Borttaget", "Skräppost"]), ("da", ["Papirkurv", "Slettet post", "Uønsket mail"]),
        ("nb", ["Slettede elementer", "Søppelpost"]), ("is", ["Rusl", "Ruslpóstur"]),
        ("fi", ["Roskakori", "Poistetut", "Roskaposti"]), ("et", ["Prügikast", "Rämpspost"]),
        ("lv", ["Miskaste", "Mēstules"]), ("lt", ["Šiukšliadėžė", "Šlamštas"]), ("cs", ["Koš", "Nevyžádaná pošta"]),
        ("sk", ["Kôš", "Nevyžiadaná pošta"]), ("sl", ["Smetnjak", "Vsiljena pošta"]), ("hr", ["Otpad", "Smeće"]),
        ("hu", ["Kuka", "Törölt elemek", "Levélszemét"]), ("ro", ["Coș de gunoi", "E-mail nedorit"]),
        ("bg", ["Кошче", "Нежелана поща"]), ("el", ["Κάδος απορριμμάτων", "Ανεπιθύμητα"]), ("ga", ["Bruscar"]),
        ("mt", ["Skart"]), ("pt", ["Itens Eliminados", "Lixo Eletrónico"]),
        ("tr", ["Çöp Kutusu", "Silinmiş Öğeler", "Gereksiz E-posta"]), ("ru", ["Корзина", "Удалённые", "Спам"]),
        ("uk", ["Кошик", "Видалені", "Небажана пошта"]),
    ]
    # Names outside ASCII as IMAP keeps them (modified UTF-7), and as a Mac writes file names.
    ENCODED = [("ko", "&1zTJwNG1-"), ("ja", "&MLQw33ux-"), ("zh-Hans", "&V4NXPpCuTvY-"),
               ("de", "Gel&APY-schte Elemente"), ("fr", "&AMk-l&AOk-ments supprim&AOk-s"),
               ("pt-BR", "Lixo Eletr&APQ-nico"), ("vi", "Th&APk-ng r&AOE-c"), ("ja", "&j,dg0TDhMPww6w-"),
               ("de", "Gelo\u0308schte Elemente"), ("vi", "Thu\u0300ng ra\u0301c")]
    # Folders of the user's whose names only resemble those above.
    ORDINARY = ["Spam reports", "Binder", "Junk food", "Papierkorb-Bestellung", "スパム対策", "ゴミ箱の設置",
                "垃圾分类", "휴지통 구매", "Deleted scenes", "Lixo reciclável", "Thùng rác công cộng", "R&D-Team"]

    def store(self, root, name, label):
        """One mail of `label` in each form a store gives a folder named `name`: a Thunderbird
        folder file, one under Gmail's parent on an IMAP account, a sub-folder Thunderbird keeps
        in the folder's ".sbd", a Maildir++ folder (also under Gmail's), a folder kept as its own Maildir (under
        Gmail's, and flattened into one name as mbsync can keep it), one mbsync keeps inside the inbox's
        Maildir ("SubFolders Verbatim": beside the inbox's messages, under Gmail's, under "INBOX", and a
        folder inside that one), and an Apple Mail export."""
        message = mf.mbox([mf.raw_mail(OWN + "(%s)" % label)])
        mf.write(os.path.join(root, "Local Folders", name), message)
        mf.write(os.path.join(root, "ImapMail", "imap.gmail.com", "[Gmail].sbd", name), message)
        mf.write(os.path.join(root, "Local Folders", name + ".sbd", "Old project"), message)
        for sub in ("cur", "new"):
            os.makedirs(os.path.join(root, "Mail", "INBOX", sub), exist_ok=True)
            os.makedirs(os.path.join(root, "Maildir", name, sub), exist_ok=True)
        for folder in (os.path.join(root, "Maildir", "." + name), os.path.join(root, "Maildir", ".[Gmail]." + name),
                       os.path.join(root, "mbsync", "[Gmail]", name), os.path.join(root, "flat", "[Gmail]." + name),
                       os.path.join(root, "Maildir", "[Gmail]", name), os.path.join(root, "Mail", "INBOX", name),
                       os.path.join(root, "Maildir", name, "Old project")):
            mf.write(os.path.join(folder, "cur", "1.host:2,S"), mf.raw_mail(OWN + "(%s)" % label))
            os.makedirs(os.path.join(folder, "new"), exist_ok=True)
        mf.write(os.path.join(root, name + ".mbox", "mbox"), message)

    def read(self, root):
        mf.write(os.path.join(root, "Maildir", "cur", "0.host:2,S"), mf.raw_mail(OWN + "(受信)"))
        os.makedirs(os.path.join(root, "Maildir", "new"), exist_ok=True)
        result = doc_readers.read_path(root)
        self.assertEqual((result.skipped, result.error), ([], None))
        return sorted(text.body[len(OWN):] for text in result.texts)

    def test_deleted_and_junk_mail_folders_are_passed_over_in_every_language(self):
        rows = self.TRASH_AND_JUNK + [(language + " (encoded)", [name]) for language, name in self.ENCODED]
        for language, names in rows:
            with self.subTest(language):
                root = os.path.join(self.root, language)
                for name in names:
                    self.store(root, name, name)
                self.assertEqual(self.read(root), ["(受信)"])

    def test_folders_whose_names_only_resemble_them_are_read(self):
        root = os.path.join(self.root, "ordinary")
        for name in self.ORDINARY:
            self.store(root, name, name)
        # Google Takeout's one mailbox of everything, and the sent mail under Gmail's parent.
        for name in ("All mail Including Spam and Trash.mbox/mbox", "ImapMail/imap.gmail.com/[Gmail].sbd/Sent Mail"):
            mf.write(os.path.join(root, name), mf.mbox([mf.raw_mail(OWN + "(%s)" % name)]))
        self.assertEqual(self.read(root), sorted(
            ["(受信)", "(All mail Including Spam and Trash.mbox/mbox)", "(ImapMail/imap.gmail.com/[Gmail].sbd/Sent Mail)"]
            + ["(%s)" % name for name in self.ORDINARY for _ in range(11)]))


if __name__ == "__main__":
    unittest.main()
