"""The words mail programs write around the message a mail forwards or quotes, in the interface
languages whose folder names are known (mail_folder_names): the divider above a forwarded or
original message (Thunderbird's, Gmail's and Outlook's framed in dashes, Apple Mail's alone on a
line), the field names of the header block under it, and the reply attribution line's opening
word and verb ("On … wrote:", "Am … schrieb …:", "Le … a écrit :").

Compared in any case; a space in a name stands for any run of spaces.
"""

# Per language: the dividers framed in dashes, Apple Mail's divider line, the header field that
# names the sender, those that name the receivers, the other header fields, the attribution's
# opening words and its verbs.
_WORDS = {
    "en": {"framed": ("Original Message", "Forwarded message", "Forwarded Message"),
           "begin": ("Begin forwarded message",),
           "from": ("From",), "to": ("To",), "other": ("Sent", "Date", "Cc", "Bcc", "Subject", "Reply-To"),
           "open": ("On",), "verb": ("wrote", "writes")},
    "ja": {"framed": ("元のメッセージ", "転送メッセージ", "転送されたメッセージ", "オリジナルメッセージ"),
           "begin": ("転送されたメッセージ",),
           "from": ("差出人", "送信者", "送信元"), "to": ("宛先",), "other": ("送信日時", "日時", "日付", "件名", "CC"),
           "open": (), "verb": ("書きました", "書かれました", "書いています")},
    "de": {"framed": ("Ursprüngliche Nachricht", "Original-Nachricht", "Originalnachricht",
                      "Weitergeleitete Nachricht"),
           "begin": ("Anfang der weitergeleiteten Nachricht", "Anfang der weitergeleiteten E-Mail"),
           "from": ("Von", "Absender"), "to": ("An",), "other": ("Gesendet", "Datum", "Cc", "Kopie", "Betreff"),
           "open": ("Am",), "verb": ("schrieb", "schreibt", "hat geschrieben")},
    "fr": {"framed": ("Message d'origine", "Message d’origine", "Message original", "Message transféré",
                      "Message transmis", "Courriel original"),
           "begin": ("Début du message réexpédié", "Début du message transféré"),
           "from": ("De", "Expéditeur"), "to": ("À", "A", "Pour"),
           "other": ("Envoyé", "Date", "Cc", "Copie à", "Objet", "Sujet"),
           "open": ("Le",), "verb": ("a écrit", "écrit")},
    "es": {"framed": ("Mensaje original", "Mensaje reenviado"),
           "begin": ("Inicio del mensaje reenviado", "Comienzo del mensaje reenviado"),
           "from": ("De", "Remitente"), "to": ("Para",), "other": ("Enviado", "Enviado el", "Fecha", "CC", "Asunto"),
           "open": ("El", "En"), "verb": ("escribió",)},
    "it": {"framed": ("Messaggio originale", "Messaggio inoltrato"),
           "begin": ("Inizio messaggio inoltrato",),
           "from": ("Da", "Mittente"), "to": ("A",), "other": ("Inviato", "Data", "Cc", "Oggetto"),
           "open": ("Il", "In data"), "verb": ("ha scritto", "scrive")},
    "pt-BR": {"framed": ("Mensagem original", "Mensagem encaminhada"),
              "begin": ("Início da mensagem encaminhada",),
              "from": ("De", "Remetente"), "to": ("Para",),
              "other": ("Enviado", "Enviada", "Enviado em", "Data", "Cc", "Assunto"),
              "open": ("Em", "No dia"), "verb": ("escreveu",)},
    "nl": {"framed": ("Oorspronkelijk bericht", "Origineel bericht", "Doorgestuurd bericht"),
           "begin": ("Begin doorgestuurd bericht",),
           "from": ("Van", "Afzender"), "to": ("Aan",), "other": ("Verzonden", "Datum", "CC", "Onderwerp"),
           "open": ("Op",), "verb": ("schreef", "heeft geschreven")},
    "pl": {"framed": ("Oryginalna wiadomość", "Wiadomość oryginalna", "Przekazana wiadomość",
                      "Wiadomość przekazana dalej"),
           "begin": ("Początek przekazanej wiadomości",),
           "from": ("Od", "Nadawca"), "to": ("Do",), "other": ("Wysłano", "Wysłane", "Data", "DW", "Temat"),
           "open": ("W dniu", "Dnia"), "verb": ("napisał(a)", "napisał", "napisała", "pisze")},
    "ko": {"framed": ("원본 메시지", "전달된 메시지", "전달된 메일"),
           "begin": ("전달된 메시지",),
           "from": ("보낸 사람", "보낸사람"), "to": ("받는 사람", "받는사람"), "other": ("보낸 날짜", "날짜", "참조", "제목"),
           "open": (), "verb": ("작성", "쓴 글")},
    "zh-Hans": {"framed": ("原始邮件", "原始消息", "转发的消息", "转发邮件"),
                "begin": ("以下是转发的邮件", "转发的邮件"),
                "from": ("发件人",), "to": ("收件人",), "other": ("发送时间", "日期", "时间", "抄送", "主题"),
                "open": ("在",), "verb": ("写道",)},
    "zh-Hant": {"framed": ("原始郵件", "原始訊息", "轉寄的訊息", "轉寄郵件"),
                "begin": ("以下是轉寄的郵件", "轉寄的郵件"),
                "from": ("寄件者", "寄件人"), "to": ("收件者", "收件人"),
                "other": ("寄件日期", "傳送時間", "日期", "副本", "主旨"),
                "open": ("於", "在"), "verb": ("寫道",)},
    "id": {"framed": ("Pesan Asli", "Pesan Terusan", "Pesan yang diteruskan"),
           "begin": ("Awal pesan yang diteruskan",),
           "from": ("Dari", "Pengirim"), "to": ("Kepada", "Untuk"),
           "other": ("Dikirim", "Tanggal", "Cc", "Subjek", "Perihal"),
           "open": ("Pada",), "verb": ("menulis",)},
    "vi": {"framed": ("Thư gốc", "Tin nhắn gốc", "Thư chuyển tiếp", "Thư được chuyển tiếp"),
           "begin": ("Bắt đầu thư được chuyển tiếp",),
           "from": ("Từ", "Người gửi"), "to": ("Đến", "Tới"), "other": ("Đã gửi", "Ngày", "Cc", "Chủ đề", "Tiêu đề"),
           "open": ("Vào",), "verb": ("đã viết",)},
    "th": {"framed": ("ข้อความต้นฉบับ", "ข้อความที่ส่งต่อ"),
           "begin": ("เริ่มข้อความที่ส่งต่อ",),
           "from": ("จาก", "ผู้ส่ง"), "to": ("ถึง",), "other": ("ส่ง", "ส่งเมื่อ", "วันที่", "สำเนา", "เรื่อง", "หัวเรื่อง"),
           "open": ("เมื่อ",), "verb": ("เขียนว่า", "เขียน")},
    "hi": {"framed": ("मूल संदेश", "अग्रेषित संदेश"),
           "begin": ("अग्रेषित संदेश प्रारंभ",),
           "from": ("प्रेषक",), "to": ("प्रति",), "other": ("भेजा गया", "दिनांक", "विषय"),
           "open": (), "verb": ("ने लिखा",)},
}


def words(kind):
    """Every language's words of one kind ("framed", "begin", "from", "to", "other", "open",
    "verb"), longest first so that a longer one is tried before a shorter one it starts with."""
    found = {word for table in _WORDS.values() for word in table[kind]}
    return sorted(found, key=lambda word: (-len(word), word))
