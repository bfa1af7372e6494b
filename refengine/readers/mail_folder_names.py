"""The names mail programs and services give the folders of deleted, of junk and of sent mail, in
the interface's languages: Gmail's labels (with its "[Gmail]" or "[Google Mail]" parent), Outlook's
default folders, Thunderbird's and Apple Mail's shown names, and those of the large local
services. What a deleted or junk mail folder holds was deleted by the user or written by others,
never the user's writing to learn from; what a sent mail folder holds is the user's own.

A name is compared whole, in any case, with spaces, hyphens and underscores left out ("Junk
E-mail", "Junk-E-Mail" and "JunkEmail" are one) and accents composed, so that a name written
decomposed (as a Mac writes file names) matches too. IMAP servers and the programs that copy
their folders to disk keep a name outside ASCII in modified UTF-7 ("Gel&APY-schte Elemente"),
which is decoded first.
"""

import base64
import re
import unicodedata

# Per language: the deleted mail's folders, the junk mail's, then the sent mail's (the outbox too:
# what waits in it was written by the user as well).
_NAMES = {
    "en": (("Trash", "Bin", "Deleted", "Deleted Items", "Deleted Messages", "Deleted Mail"),
           ("Junk", "Junk E-mail", "Junk Mail", "Spam", "Bulk Mail"),
           ("Sent", "Sent Items", "Sent Mail", "Sent Messages", "Outbox")),
    "ja": (("ゴミ箱", "ごみ箱", "削除済み", "削除済みアイテム", "削除済みメール", "削除済みメッセージ"),
           ("迷惑メール", "迷惑メールフォルダ", "スパム", "ジャンクメール"),
           ("送信済み", "送信済みアイテム", "送信済みメール", "送信済みメッセージ", "送信箱", "送信トレイ", "送信済みトレイ")),
    "ko": (("휴지통", "지운 편지함", "삭제된 항목", "삭제된 메일", "삭제한 메일함"),
           ("스팸", "스팸함", "스팸편지함", "스팸메일함", "스팸 메일", "정크", "정크 메일", "정크 메일함"),
           ("보낸편지함", "보낸 메일함", "보낸 메일", "보낸 항목", "보낼 편지함")),
    "zh-Hans": (("已删除", "已删除邮件", "已删除项目", "废纸篓"),
                ("垃圾邮件", "垃圾箱", "垃圾邮件箱"),
                ("已发送", "已发送邮件", "已发邮件", "已发送项目", "已发送的邮件", "发件箱")),
    "zh-Hant": (("垃圾桶", "已刪除", "已刪除郵件", "已刪除的郵件", "刪除的郵件", "已刪除項目", "廢紙簍"),
                ("垃圾郵件", "垃圾信件"),
                ("寄件備份", "已傳送", "已傳送郵件", "已傳送的郵件", "已寄出", "已寄出郵件", "寄件匣")),
    "yue-Hant": (("已刪除電郵", "刪除的電郵"), ("垃圾電郵",), ("已傳送電郵", "已寄出電郵")),
    "fr": (("Corbeille", "Éléments supprimés", "Messages supprimés", "Supprimés"),
           ("Courrier indésirable", "Courriers indésirables", "Indésirables", "Pourriel", "Pourriels"),
           ("Envoyés", "Éléments envoyés", "Messages envoyés", "Courrier envoyé", "Courriers envoyés",
            "Boîte d'envoi")),
    "de": (("Papierkorb", "Gelöscht", "Gelöschte Elemente", "Gelöschte Objekte", "Gelöschte Nachrichten",
            "Gelöschte E-Mails"),
           ("Junk-E-Mail", "Spamverdacht", "Werbung"),
           ("Gesendet", "Gesendete Elemente", "Gesendete Objekte", "Gesendete Nachrichten", "Gesendete E-Mails",
            "Postausgang")),
    "es": (("Papelera", "Elementos eliminados", "Mensajes eliminados", "Eliminados"),
           ("Correo no deseado", "No deseado", "Correo basura"),
           ("Enviados", "Elementos enviados", "Mensajes enviados", "Correo enviado", "Bandeja de salida")),
    "it": (("Cestino", "Posta eliminata", "Elementi eliminati", "Messaggi eliminati"),
           ("Posta indesiderata", "Indesiderata"),
           ("Posta inviata", "Inviati", "Elementi inviati", "Messaggi inviati", "Posta in uscita")),
    "pt-BR": (("Lixeira", "Lixo", "Itens Excluídos", "Mensagens Excluídas", "Excluídos", "Itens Eliminados",
               "Mensagens Apagadas"),
              ("Lixo Eletrônico", "Lixo Electrónico"),
              ("Enviados", "Itens Enviados", "Enviadas", "Mensagens Enviadas", "E-mails enviados", "Caixa de Saída")),
    "nl": (("Prullenbak", "Prullenmand", "Verwijderde items", "Verwijderde berichten", "Verwijderd"),
           ("Ongewenste e-mail", "Ongewenste mail", "Ongewenst"),
           ("Verzonden", "Verzonden items", "Verzonden berichten", "Verzonden e-mail", "Postvak UIT")),
    "pl": (("Kosz", "Elementy usunięte", "Wiadomości usunięte", "Usunięte"),
           ("Wiadomości-śmieci", "Śmieci", "Niechciane"),
           ("Wysłane", "Elementy wysłane", "Wiadomości wysłane", "Skrzynka nadawcza")),
    "id": (("Sampah", "Tong Sampah", "Item Terhapus", "Item yang Dihapus", "Pesan Terhapus", "Terhapus"),
           ("Email Sampah", "Surel Sampah"),
           ("Terkirim", "Item Terkirim", "Pesan Terkirim", "Email Terkirim", "Kotak Keluar")),
    "vi": (("Thùng rác", "Mục đã xóa", "Mục đã xoá", "Thư đã xóa", "Thư đã xoá", "Đã xóa", "Đã xoá"),
           ("Thư rác", "Email rác", "Thư Spam"),
           ("Đã gửi", "Thư đã gửi", "Mục đã gửi", "Hộp thư đi")),
    "th": (("ถังขยะ", "รายการที่ถูกลบ", "รายการที่ลบแล้ว", "ข้อความที่ลบแล้ว"),
           ("สแปม", "ขยะ", "จดหมายขยะ", "อีเมลขยะ"),
           ("ส่งแล้ว", "รายการที่ส่งแล้ว", "รายการที่ส่ง", "จดหมายที่ส่งแล้ว", "ข้อความที่ส่งแล้ว", "อีเมลที่ส่งแล้ว", "กล่องขาออก")),
    "hi": (("ट्रैश", "कूड़ेदान", "कचरा", "हटाए गए आइटम", "हटाए गए", "रद्दी"),
           ("स्पैम", "जंक", "जंक ईमेल", "जंक मेल"),
           ("भेजे गए", "भेजे गए आइटम", "भेजा गया", "भेजे गए संदेश", "भेजे गए ईमेल", "आउटबॉक्स")),
}

# What tells two spellings of one name apart only in the writing: spaces, hyphens, underscores.
_SPACING = re.compile(r"[\s_\-\u2010-\u2015]+")
# Gmail's parent of its own folders, as a Maildir or a flattened copy spells the path.
_GMAIL_PARENT = re.compile(r"^\[(?:gmail|google mail)\][./ _-]?(?=.)", re.I)
_MODIFIED_UTF7 = re.compile(r"&([A-Za-z0-9+,]*)-")


def _key(name):
    return _SPACING.sub("", unicodedata.normalize("NFC", name).casefold())


_PASSED_OVER = frozenset(_key(name) for deleted, junk, _ in _NAMES.values() for name in deleted + junk)
_SENT = frozenset(_key(name) for *_, sent in _NAMES.values() for name in sent)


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
