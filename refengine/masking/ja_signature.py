"""Names in Japanese mail that no honorific marks, or that a reading keeps apart from theirs: the
writer's own, in a signature and where the writer introduces themself, and the attendees a
meeting's minutes list.

Mail programs and webmail put no "-- " before a signature, so a signature is read by its lines:
a name after the company ("みらい商事 山田", "㈱あおば建設 高橋") or after a unit and a title ("製造部　課長
田中 一郎") wherever it stands; a name after a unit or a title ("営業部　山田　太郎") where only a
signature's lines follow it (the company, units, titles, contact lines, rules); and a name alone
("山田 太郎", "山田") there too, once a closing ("よろしくお願いいたします。", "以上", "敬具") or a rule of
dashes has opened the signature or under a line of units ("技術部"), and on the mail's last line
after a request or a statement ("ご確認をお願いします。", "次回は来月に開催します。"). A reading in brackets
("（やまだ たろう）", "(Taro Yamada)") spells the name too, and an extension after it ("(内線 123)") is
none of it. A name line may hold a katakana full name ("デイビッド・ミラー"), a given name in hiragana
("森田 あかり"), or a label before the name ("担当：平野", "幹事：人事課 今井"); a shop or a brand before its
unit ("洋菓子店ミモザ 店舗運営部") is a company, as are those of the head lines right over and under the
name. A unit of any name ends in "部", "課", "室", "センター" or "グループ" ("知的財産部 特許課"), and a shop in kanji
before its unit is a company ("丸福屋 営業部"). A name over the company's line ("三浦 拓海" over "株式会社ひかり物流")
is the writer's too, as is a full name alone on the mail's last line after a statement; a phone's
footer ("iPhoneから送信") and a postscript ("追伸：", "P.S.") after the name do not make it any less the last,
and a given name in hiragana alone there ("さとし"), or a company alone by its legal form ("株式会社 緑の杜"),
is the writer's too. The name in Latin letters beside the written one ("小松 直樹 / KOMATSU Naoki", or on
the line under it) spells it too. The attendees a meeting's minutes list ("出席者：岩崎、今村") are read as
name lines are, and a name with its reading in brackets before its honorific ("朴 智恩（パク・チウン）様")
with the reading. The writer's name is read too where they say who they are right after the opening greeting
("お世話になっております。みらい商事の山田です。", "お疲れ様です。広報の西村です。") or as the mail's first line
("佐々木です。", "経理の川口です。").
A name line may end in the marks a writer signs with ("宮下 拝", "西田より" on the mail's last line) and
open with a role and の ("部長の大竹"); a unit of two letters and 部 or 室 after its shop or company is
a unit ("やまびこ屋 通販部"), a name over contact lines over the company is the writer's, and where the
company alone signs, the staff it names by their role in its sentences ("担当の水谷より") are names.
A body that signs with its staff, its keeper or its office ("たんぽぽ保育園 職員一同", "喫茶こもれび 店主",
"みずほ台自治会 事務局") is a company, a foreign name in katakana among the attendees ("ガルシア") is a name,
as is a given name in hiragana with さん on the mail's first line ("ゆかりさん"); a line ending in an
emoji ends a statement as a full stop does.
"""

import functools
import re

from . import en_signature
from . import name_words

KIND_NAME = name_words.KIND_NAME
KIND_COMPANY = name_words.KIND_COMPANY

_SPACE = re.compile("[ \u3000]+")
_FAMILY = re.compile("^[%s]{1,3}$" % name_words.KANJI)
_GIVEN = re.compile("^(?:[%s]{1,3}|[\u3041-\u3096]{2,4}|[%s]{2,5})$" % (name_words.KANJI, name_words.KATAKANA))
# The name's reading after the written one, in Latin letters ("山田　太郎（Taro Yamada）") or in
# kana ("山田　太郎（やまだ たろう）", "（ヤマダ　タロウ）"): it spells the name too.
_KANA_WORD = "[\u3041-\u3096\u30a1-\u30fa\u30fc]+"
_READING = re.compile(r"[ \u3000]*[(（]([A-Z][A-Za-z'-]+(?: [A-Z][A-Za-z'-]+){1,2}|%s(?:[ \u3000]%s)?)[)）]$" % (
    _KANA_WORD, _KANA_WORD))
# The name in Latin letters beside the written one on its line ("小松 直樹 / KOMATSU Naoki"), after a
# mark or a space, and on a line of its own under it ("Kenji Nishioka").
_LATIN_NAME = "[A-Z][A-Za-z'-]+(?: [A-Z][A-Za-z'-]+){1,2}"
_ROMAJI = re.compile("(?<=[%s])[ \u3000]*(?:[/／|｜][ \u3000]*|[ \u3000])(%s)$" % (name_words.KANJI, _LATIN_NAME))
_ROMAJI_LINE = re.compile("^%s$" % _LATIN_NAME)
_HIRAGANA_WORD = re.compile("^[\u3041-\u3096\u30fc]+$")
_ALONE = re.compile("^[%s]{1,4}$" % name_words.KANJI)
_CLOSING = re.compile(r"(?:よろしく|宜しく)お願い|^以上[。.]?$|^(?:敬具|草々|かしこ)$|^取り急ぎ")
# A request that ends a mail ("ご確認をお願いします。", "ご検討ください。"): a name alone on the mail's
# last line after it is the writer's.
_REQUEST = re.compile(r"(?:お願い(?:します|いたします|致します|申し上げます)|(?:ください|下さい|くださいませ))[。．.！!]?$")
_RULE = re.compile("^[-－―━─=＝_＿*＊~〜・]{4,}$")
# The line a phone's mail program puts under the mail ("iPhoneから送信", "Sent from my iPhone"):
# the name over it is on the mail's last line.
_FOOTER = re.compile(r"から送信$|^Sent from my ")
# A postscript after the signature ("追伸：", "P.S."): the writer's words again, after the
# signature's end.
_POSTSCRIPT = re.compile(r"^(?:追伸|二伸|P\.S\.|PS[:：.]|P\.S[:：]|ps[:：.])")
# A given name in hiragana alone on the mail's last line, over a phone's footer or where the mail
# reader has left that out ("さとし"), unless it is one of the words that end a short mail there.
_KANA_GIVEN = re.compile("^[\u3041-\u3096]{2,4}$")
_KANA_SIGN_OFFS = {
    "よろしく", "よろしくね", "よろしくです", "よろ", "では", "ではでは", "それでは", "じゃあ", "じゃ", "じゃね", "じゃあね",
    "また", "またね", "またあとで", "まずは", "とりあえず", "ありがとう", "ありがと", "おやすみ", "おつかれ", "おつかれさま",
    "おつです", "はい", "いいえ", "どうも", "ども", "どうぞ", "すみません", "ごめん", "ごめんね", "りょうかい", "おけ",
    "いってきます", "ただいま", "なるほど", "たしかに", "ばいばい", "おねがい", "おねがいね", "よしなに", "いそぎ", "とりいそぎ",
    "あとで", "いま", "いまから", "これから", "もうすぐ", "まもなく", "おはよう", "こんばんは", "こんにちは", "さようなら",
    "ではまた", "じゃまた", "またです", "ほな", "ほなね", "うん", "ううん", "いいよ", "いいね", "おっけ", "りょ", "ぜひ",
    "ぜひぜひ", "おまかせ", "おさきに", "おかえり", "いじょう", "おわり", "おしまい", "まってる", "まってます", "よろしゅう",
    "おたのしみ", "たのしみ", "がんばる", "がんばって", "がんばれ", "ふぁいと", "おだいじに", "ごちそうさま", "おせわさま",
    "もろもろ", "よしなにね", "いってらっしゃい", "きをつけて", "またあした", "いちおう", "ねんのため",
    # Words of how the writer is or finds things, which a short mail ends with too.
    "さむい", "あつい", "ねむい", "すごい", "ひどい", "こわい", "だるい", "えらい", "うまい", "やばい", "つらい", "まずい",
    "はやい", "おそい", "とおい", "ちかい", "かゆい", "せまい", "ひろい", "うるさい", "まだ", "もう", "ほんと", "たぶん",
    "きっと", "ぜったい", "すぐ", "いつも", "ちょっと", "まあ", "さて", "なお", "ちなみに", "よかった", "おいしかった"}
# The ends of the verbs and the words of feeling that a mail's last line in hiragana holds, which
# no given name ends with ("いきます", "まって", "はやく", "おいしい").
_KANA_NOT_GIVEN = re.compile("(?:ます|です|ません|ました|でした|て|で|く|しい|ない|たい|った|だね|だよ|だな|ぞ)$")
# A line that ends the signature: a quoted mail or the header of one.
_QUOTE = re.compile(r"^(?:[>＞]|-+ ?Original Message|差出人|From:|On .* wrote:|.*さんは書きました)")
# Contact lines, and the lines of an address, a number or Latin letters alone ("Taro Yamada").
# A line that a mail program adds under a signature ("iPhoneから送信") and an address without a
# number ("大阪市北区梅田") count as contact lines too.
_CONTACT = re.compile(r"TEL|Tel|tel|FAX|Fax|fax|[Mm]ail|〒|https?://|www\.|@|電話|携帯|住所|丁目|番地|"
                      r"[0-9０-９].*[0-9０-９].*[0-9０-９]|^[\x00-\x7f]+$|から送信$|"
                      r"^(?:[^\s。、！？]{1,4}[都道府県])?[^\s。、！？]{1,6}[市区町村郡][^\s。、！？]*$")
# A katakana full name with its parts apart by "・" ("デイビッド・ミラー"), alone on its line.
_KATAKANA_FULL = re.compile("^[%s]+(?:・[%s]+)+$" % (name_words.KATAKANA, name_words.KATAKANA))
# An extension or a number in brackets after the name ("上田 (内線 123)"): no part of it.
_EXTENSION = re.compile(r"[ \u3000]*[(（](?:内線|内|ext\.?|Ext\.?|EXT\.?|直通)[^)）]*[)）]$")
# The end of a line that may be a signature's name line: kanji, a reading or an extension in
# brackets, a katakana full name with "・", or a given name in hiragana after the family name. It
# is looked for at the end of the short lines only, found by the quicker pattern of line ends.
_LINE_END = re.compile(
    "(?:[%s]|[A-Za-z\u3041-\u3096\u30a1-\u30fa\u30fc][)）]|[(（](?:内線|内|ext|Ext|EXT|直通)[^)）\n]{0,16}[)）]|"
    "[%s]・[%s]+|[%s][ \u3000]+[\u3041-\u3096]{2,4}|[%s][ \u3000]*(?:[/／|｜][ \u3000]*|[ \u3000])%s|[%s]より)$" % (
        name_words.KANJI, name_words.KATAKANA, name_words.KATAKANA, name_words.KANJI, name_words.KANJI, _LATIN_NAME,
        name_words.KANJI))
# The marks a writer signs with after the name: "拝" after a space ("宮下 拝"; the name line is the
# writer's wherever it stands), and "より" on the mail's last line ("西田より", "総務 平野より").
_BOW = re.compile("(?<=[%s\u3041-\u3096])[ \u3000]+拝$" % name_words.KANJI)
_FROM = re.compile("(?<=[%s])より$" % name_words.KANJI)
# A role before the name, joined by の ("部長の大竹", "担当課長の榊原"): the role is a head of the
# name, as a title before it is.
_ROLE_OF = re.compile("^([^ \u3000の]{1,12})の(?=[%s])" % name_words.KANJI)
_EOL = re.compile("[ \u3000\t\r]*(?:\n|$)")
# A unit of any name before a name ("知的財産部", "環境安全推進室", "DX推進課", "入出荷グループ"),
# beside those the word lists know: units' ends that no name has (課, センター, グループ), or 部 and
# 室 after at least three letters or letters other than kanji, as family names end in them ("阿部",
# "長谷部", "小室"). A work group ends a word in kanji; a word in kana or Latin letters before
# グループ is a group of companies ("みらいグループ").
_UNIT_CHAR = "[%s%sA-Za-zＡ-Ｚａ-ｚ0-9０-９・&＆]" % (name_words.KANJI, name_words.KATAKANA)
_ANY_UNIT = re.compile("^(?:%s+(?:課|センター)|[%s0-9０-９]+グループ|[%s]{3,}[部室]|(?=.*[^%s])%s+[部室]|"
                       "お客様[%s]+[部室課])$" % (_UNIT_CHAR, name_words.KANJI, name_words.KANJI, name_words.KANJI,
                                              _UNIT_CHAR, name_words.KANJI))
_WORK_GROUP = re.compile("^[%s0-9０-９]+グループ$" % name_words.KANJI)
# A label before the writer's name ("担当：水野", "幹事：総務課 岡田"): a head of the name, as a title is.
_LABEL = re.compile(r"^(?:担当者?|幹事|文責|作成者?|記入者|発信者|送信者|連絡先|問い合わせ先|お問い合わせ先?|責任者)[：:][ \u3000]*")
# A shop's or a brand's name before its unit ("洋菓子店ミモザ 店舗運営部", "花屋フローラ 店舗事業部"): it
# holds kana; a word in kanji alone there is often a place ("東京 営業部").
_BRAND = re.compile("^(?=.*[\u3041-\u3096\u30a1-\u30fa])[%s%s\u3041-\u3096A-Za-z&＆・]{2,16}$" % (
    name_words.KANJI, name_words.KATAKANA))
# A unit of two letters and 部 or 室 ("通販部"), shaped as a few family names are ("長谷部").
_ORG_UNIT = re.compile("^[%s]{2}[部室]$" % name_words.KANJI)
# A shop's name in kanji before its unit ("丸福屋 営業部", "松風堂 商品企画部").
_KANJI_SHOP = re.compile("^[%s]{1,6}[屋堂]$" % name_words.KANJI)
# The name after a shop's trade ("洋菓子店ミモザ": "ミモザ"), which stands alone too.
_SHOP = re.compile("^[%s]{1,5}[店屋]([\u3041-\u3096%s・]{2,})$" % (name_words.KANJI, name_words.KATAKANA))
# A line ending in a full stop or a question: the body's last statement, after which a name alone
# on the mail's last line is the writer's.
# A line ending in an emoji ends a statement too ("楽しかった😊").
_EMOJI = "\U0001F300-\U0001FAFF\u2600-\u27BF\u2B50\u2B55\uFE0F"
_STATEMENT = re.compile("[。．！!？?%s]$" % _EMOJI)
_SENTENCE_MARK = re.compile("[。、！？]")
# The longest line read as a signature's name line ("株式会社みらい商事 東京支店 営業部 課長 山田 太郎
# (Taro Yamada)"): longer ones are the writer's sentences.
_NAME_LINE_MAX = 60
# How many lines after a closing a signature is looked for in.
_SIGNATURE_LINES = 10
# The attendees of a meeting ("出席者：岩崎、今村（敬称略）"), on the label's line or on the lines
# under it, each read as a signature's name line is, without the honorific after it and the
# writer's own side before it ("弊社 野村").
_ATTENDEES = re.compile(r"(?m)^[ \u3000]*(?:[【［\[](?:出席者|参加者|欠席者|同席者|出席|参加|欠席)[】］\]][ \u3000]*[：:]?|"
                        r"(?:出席者|参加者|欠席者|同席者|陪席者|参加メンバー|出席メンバー)"
                        r"(?:[(（]敬称略[)）])?[ \u3000]*[：:])[ \u3000]*(.*)$")
_ATTENDEE_LINES = 12
_KATAKANA_NAME = re.compile("^[%s]{2,12}$" % name_words.KATAKANA)
_ATTENDEE_BULLET = re.compile(r"^(?:[・•●○◯\-－*＊※]|[0-9０-９]+[.．)）])[ \u3000]*")
_ATTENDEE_SIDE = re.compile(r"^(?:[(（【\[［<＜][^)）】\]］>＞]{1,8}[)）】\]］>＞]|弊社|当社|先方|当方|社内|社外)[ \u3000：:]*")
_ATTENDEE_SPLIT = re.compile("[、，,／/]")
_ATTENDEE_AFTER = re.compile(r"[ \u3000]*(?:[(（][^)）]*[)）])$")
# The attendees named by their role or their number ("役員", "受講生", "有志", "任意"), no one's name;
# "生" ends a role only after two letters ("麻生", "羽生" are names).
_ATTENDEE_ROLE = re.compile("(?:者|員|役|陣|師|係|各位|一同|全員|[%s]{2,}生)$" % name_words.KANJI)
_ATTENDEE_ROLES = {"任意", "自由", "有志", "通訳", "司会", "書記", "来賓", "主催", "共催", "一般", "各自", "各社", "各部",
                   "各課", "当日", "不明", "多数", "学生", "全社", "全体", "社内", "社外", "先方", "当方", "弊社", "当社", "他社",
                   "本人", "家族", "代理", "随行", "オブザーバー", "なし", "無し", "特になし"}
# A field of the minutes after the list ("議題：…").
_FIELD = re.compile(r"^[^：:]{1,10}[：:]")
# The line a body signs with under its name: its staff all ("たんぽぽ保育園 職員一同", "みどり会 役員一同"), a
# shop's keeper ("喫茶こもれび 店主"), an association's office ("みずほ台自治会 事務局"), a person's name after
# them or none. The words before are the body's name, but for those that name one's own in general ("当園").
_BODY_SIGNS = re.compile("^(?P<body>.+?)[ \u3000]*(?:教職員一同|職員一同|スタッフ一同|役員一同|社員一同|会員一同|一同|店主|"
                         "事務局(?:一同)?)(?:[ \u3000]+(?P<name>[%s]{1,4}(?:[ \u3000][%s]{1,3})?))?$" % (
                             name_words.KANJI, name_words.KANJI))
_OWN_BODY = re.compile("^(?:当|本|弊|全)[%s]?$|^(?:保育園|幼稚園|こども園|学校|小学校|中学校|高校|協会|自治会|町内会|PTA|"
                       "店|当店|園|会|教室|クラブ|全|スタッフ|職員|教職員)$" % name_words.KANJI)
# The staff a line signs with all together, without the body's name ("社員一同").
_STAFF_ALL = ("員", "者", "生", "スタッフ", "メンバー", "家族", "一同", "有志", "同期", "親族", "子供", "孫", "組", "班")
# A body's name ends in no particle: words before 事務局 that do are the writer's sentence ("お問い合わせは事務局").
_PARTICLE_END = ("は", "に", "へ", "を", "が", "で", "と", "も", "の", "まで", "から", "より")
# A given name in hiragana with さん on a mail's first line ("ゆかりさん"); not those that call family
# or people in general ("みなさん", "おかあさん", "ねえさん").
_KANA_OPENING = re.compile("^([\u3041-\u3096]{2,4})さん[、，,！!。]?$")
_KANA_NOT_NAMED = ("みな", "みんな", "お", "ご")
_KANA_KIN = {"ねえ", "にい", "かあ", "とう", "ばあ", "じい", "あに", "あね", "いもうと", "おと", "あかちゃん", "だれ", "どなた"}
# A name with its reading in brackets before its honorific ("朴 智恩（パク・チウン）様", "桐谷 奏（きりたに
# かなで）様").
_READ_BEFORE_HONORIFIC = re.compile(
    "(?<![%s%s])([%s]{1,4})(?:[ \u3000]([%s]{1,3}|[\u3041-\u3096]{2,4}))?[ \u3000]*[(（](%s|%s(?:[・ \u3000]%s)*)[)）]"
    "[ \u3000]*(?:%s)" % (name_words.KANJI, name_words.KATAKANA, name_words.KANJI, name_words.KANJI, _LATIN_NAME,
                          _KANA_WORD, _KANA_WORD, name_words.HONORIFIC_ALT))
_READING_HONORIFIC_HINT = re.compile("[)）][ \u3000]*(?:%s)" % name_words.HONORIFIC_ALT)
_ATTENDEES_HINT = re.compile("出席|参加|欠席|同席|陪席")
_ATTENDEE_HONORIFIC = re.compile("(?:%s)$" % name_words.HONORIFIC_ALT)
_READING_PARTS = re.compile("[・ \u3000]+")
# A company alone on a line by its legal form, before its name or after it ("株式会社 緑の杜",
# "はなまる薬局株式会社"), whatever its name holds but marks; a sentence is none ("株式会社として承ります").
_FORM_NAME_CHAR = "[%s%s\u3041-\u3096A-Za-zＡ-Ｚａ-ｚ0-9０-９&＆・'.-]" % (name_words.KANJI, name_words.KATAKANA)
# Spaces inside the name stand between words in Latin letters only ("株式会社 Next Stage"): a word
# after a space in Japanese is the writer's name ("㈱あおば建設 高橋").
_FORM_NAME = "%s(?:%s|(?<=[A-Za-z]) (?=[A-Za-z])){0,20}" % (_FORM_NAME_CHAR, _FORM_NAME_CHAR)
_SENTENCE_END = re.compile("(?:ます|です|した|ません|ください|下さい|でしょう)$")
# What makes the words after a legal form the writer's sentence, not a name: a particle that runs
# on from it ("株式会社について", "株式会社として"), the words that make the form an ordinary word
# ("株式会社化"), and an object's particle inside ("…を検討中").
_FORM_SENTENCE = re.compile("^(?:について|として|にて|による|における|に関する|では|には|とは|から|まで|より|への|での|など|って|%s)|を" % (
    "|".join(name_words.JA_AFTER_FORM + name_words.JA_KANA_AFTER_FORM)))
_SELF = re.compile("([%s]{1,4})(?:です|でございます)(?=[。、！!\n]|$)" % name_words.KANJI)
_SELF_ORG_REACH = 16
_ORG_CHAR = re.compile(
    "[%s%s\u3041-\u3096A-Za-zＡ-Ｚａ-ｚ0-9０-９&＆・()（）㈱㈲]" % (name_words.KANJI, name_words.KATAKANA))
# The greetings a writer opens with before saying who they are ("お世話になっております。山田です。").
_OPENING_REACH = 20
_OPENING = re.compile(
    "(?:お世話になっております|お世話になります|お疲れ様です|お疲れさまです|こんにちは|はじめまして)[。、]?[ \u3000\r\n]*$")


# A person the writer's company names by their role in its sentences ("担当の水谷よりご連絡いたします。",
# "営業担当となる小川が伺います。"): a kanji word of two letters or three after it, before a particle.
_STAFF = re.compile("(?:%s)(?:の|となる|である)([%s]{2,3})(?![%s])(?=より|から|が|に|へ|は|宛|まで|も|と|です|でございます)" % (
    "|".join(name_words.JA_STAFF_ROLES), name_words.KANJI, name_words.KANJI))


def _stop(word):
    """Whether the word is no name: an ordinary word, a unit or a title, a closing, or a name
    with its honorific, which the finder reads as such ("山田様"), or a word that stands alone
    ("了解", "明日")."""
    return word in name_words.JA_STOP or _unit_or_title(word) or bool(_CLOSING.search(word)) \
        or word.endswith(name_words.HONORIFICS) or name_words.ja_ordinary_alone(word)


def _unit(token):
    return name_words.ja_unit(token) or bool(_ANY_UNIT.match(token))


def _unit_or_title(token):
    return _unit(token) or name_words.ja_title(token)


def _tokens(line):
    """A line's words, a label before the name ("担当：") one of them."""
    label = _LABEL.match(line)
    if not label:
        role = _ROLE_OF.match(line)
        if role and _unit_or_title(role.group(1)):
            return [role.group(1)] + _SPACE.split(line[role.end():])
        return _SPACE.split(line)
    rest = line[label.end():]
    return [label.group(0).rstrip(" \u3000")] + (_SPACE.split(rest) if rest else [])


def _brand(tokens, at, is_company=None):
    """Whether the token at `at` is a shop's or a brand's name before its unit."""
    token = tokens[at]
    return at + 1 < len(tokens) and (_unit(tokens[at + 1]) or _org_unit(tokens, at + 1, is_company)) \
        and bool(_BRAND.match(token) or _KANJI_SHOP.match(token)) and not _stop(token)


def _org_unit(tokens, at, is_company):
    """Whether the token at `at` is a unit of two letters and 部 or 室 right after its company or
    shop ("やまびこ屋 通販部"), which a family name ending so is only in the few of the list."""
    token = tokens[at]
    if at == 0 or not _ORG_UNIT.match(token) or token in name_words.JA_UNIT_FAMILIES:
        return False
    before = tokens[at - 1]
    return bool(_BRAND.match(before) or _KANJI_SHOP.match(before)) or bool(is_company and is_company(before))


def _heads(tokens, is_company):
    """Whether every token is a company, a shop before its unit, a unit, a title or a label. A
    sentence's words are none, and are told by their marks before the company is looked for."""
    return all(not _SENTENCE_MARK.search(token) and (
        _unit_or_title(token) or _LABEL.match(token) or is_company(token) or _brand(tokens, at, is_company)
        or _org_unit(tokens, at, is_company) or name_words.ja_department(token))
        for at, token in enumerate(tokens))


def _orgs(tokens, is_company):
    """The companies and shops a signature's head line names; a work group is none, though it
    ends as a group of companies does ("入出荷グループ")."""
    return [token for at, token in enumerate(tokens)
            if (is_company(token) and not _WORK_GROUP.match(token)) or _brand(tokens, at, is_company)]


def _name_tokens(tokens, is_company):
    """(the tokens before the name, the name tokens) of a line read as a signature's name line,
    or None: the name is the last token or two, and every token before it a company, a unit or a
    title."""
    for size in (2, 1):
        if len(tokens) < size:
            continue
        head, name = tokens[:-size], tokens[-size:]
        if size == 2 and not (_FAMILY.match(name[0]) and _GIVEN.match(name[1])):
            continue
        if size == 1 and not (_ALONE.match(name[0]) or _KATAKANA_FULL.match(name[0])):
            continue
        if any(_stop(part) for part in name) or (
                _KATAKANA_FULL.match(name[-1]) and any(map(_stop, name[-1].split("・")))):
            continue
        if size == 1 and _org_unit(tokens, len(tokens) - 1, is_company):
            continue
        if _heads(head, is_company):
            return head, name
    return None


def _head_line(tokens, is_company):
    """Whether a line holds only a company, units and titles: a signature's head."""
    return bool(tokens) and _heads(tokens, is_company)


def _heads_around(lines, index, is_company):
    """The companies and shops of the signature's head lines right above and below the name's
    line ("こもれび工房" over "代表 藤井 真理")."""
    found = []
    for step in (-1, 1):
        at = index + step
        while 0 <= at < len(lines) and lines[at] and not _QUOTE.match(lines[at]):
            tokens = _tokens(lines[at])
            if _head_line(tokens, is_company):
                found += _orgs(tokens, is_company)
            elif not _CONTACT.search(lines[at]):
                break
            at += step
    return found


def _under_head(lines, index, is_company):
    """Whether the line right above `index` is a signature's head ("技術部" over "木村 誠")."""
    return index > 0 and bool(lines[index - 1]) and _head_line(_tokens(lines[index - 1]), is_company)


def _company_over(lines, index, is_company):
    """Whether the line right above `index` is a signature's head that names a company or a shop."""
    if index == 0 or not lines[index - 1]:
        return False
    tokens = _tokens(lines[index - 1])
    return _head_line(tokens, is_company) and bool(_orgs(tokens, is_company))


def _company_under(lines, index, is_company):
    """Whether the line right below `index`, past contact lines, is a signature's head that names a
    company or a shop ("三浦 拓海" over "株式会社ひかり物流", "秋山 花音" over "TEL: …" over it)."""
    under = index + 1
    while under < len(lines) and lines[under] and _CONTACT.search(lines[under]) and not _QUOTE.match(lines[under]):
        under += 1
    if under >= len(lines) or not lines[under]:
        return False
    tokens = _tokens(lines[under])
    return _head_line(tokens, is_company) and bool(_orgs(tokens, is_company))


def _ends_mail(lines, index):
    """Whether the line at `index` is the mail's last but for a phone's footer and a postscript."""
    for line in lines[index + 1:]:
        if _POSTSCRIPT.match(line):
            return True
        if line and not _FOOTER.search(line):
            return False
    return True


def _after_statement(lines, index):
    """Whether the line above `index`, past blank ones, ends in a request ("ご確認をお願いします。")
    or a statement ("次回は来月に開催します。")."""
    above = next((line for line in reversed(lines[:index]) if line), "")
    return bool(_REQUEST.search(above) or _STATEMENT.search(above))


def _last_after_request(lines, index):
    """Whether the line at `index` is the mail's last, but for a phone's footer and a postscript,
    after a request or a statement."""
    return _ends_mail(lines, index) and _after_statement(lines, index)


def _in_signature(lines, index):
    """Whether a closing or a rule opens a signature within the lines before `index`, with no
    quoted mail between."""
    for before in range(index - 1, max(-1, index - 1 - _SIGNATURE_LINES), -1):
        if _QUOTE.match(lines[before]):
            return False
        if _CLOSING.search(lines[before]) or _RULE.match(lines[before]):
            return True
    return False


def _ends_signature(lines, index, is_company):
    """Whether only a signature's lines follow the line at `index` up to the end or a quoted
    mail: the company, its unit or a title, contact lines, rules and blank lines."""
    for line in lines[index + 1:]:
        if _QUOTE.match(line) or _POSTSCRIPT.match(line):
            return True
        if line and not (_CONTACT.search(line) or _RULE.match(line) or _heads(_tokens(line), is_company)):
            return False
    return True


@functools.lru_cache(maxsize=None)
def _form_line(legal_form):
    """The pattern of a line that is one company by its legal form."""
    return re.compile("^(?:(?:%s)[ \u3000]?(?P<after>%s)|(?P<before>%s)[ \u3000]?(?:%s))$" % (
        legal_form.pattern, _FORM_NAME, _FORM_NAME, legal_form.pattern))


def names(text, is_company, garbled, legal_form):
    """word -> kind for the names a signature or a self-introduction holds; `legal_form` is the
    pattern of the legal forms that make a company ("株式会社", "㈱")."""
    found = {}
    lines = None
    form_line = _form_line(legal_form)
    is_company = functools.partial(_company, is_company, form_line)
    for match in _EOL.finditer(text):
        start = text.rfind("\n", 0, match.start()) + 1
        if match.start() - start > 2 * _NAME_LINE_MAX or not _LINE_END.search(text, start, match.start()):
            continue
        line = text[start:match.start()].strip(" \u3000\t\r\n")
        if len(line) > _NAME_LINE_MAX:
            continue
        extension = _EXTENSION.search(line)
        if extension:
            line = line[:extension.start()]
        signed = _BOW.search(line) or _FROM.search(line)
        if signed:
            line = line[:signed.start()]
            signed = signed.group(0)
        reading = None
        if line and line[-1] in ")）":
            reading = _READING.search(line)
        elif line and line[-1].isascii() and line[-1].isalpha():
            reading = _ROMAJI.search(line)
        if reading:
            line = line[:reading.start()]
            # The writer's title in Latin letters beside the name ("/ Sales Manager") is none of it.
            reading = reading if _latin_name(reading.group(1)) else None
        elif not line or line[-1] in ")）":
            continue
        read = _name_tokens(_tokens(line), is_company)
        if not read or garbled(text, start, match.end()):
            continue
        head, name = read
        companies = _orgs(head, is_company)
        # A name after a company, a full name after a unit and a title ("製造部　課長　田中 一郎") or
        # under a company's head line ("パン工房こむぎ 店舗事業部" over "平田 浩二"), is a signature's
        # line wherever it stands; one after a unit or a title only where a signature's lines
        # alone follow it, and a name alone only there, after a closing or under a signature's
        # head ("技術部" over "木村 誠"), or on the mail's last line after a request or a statement.
        titled = len(name) == 2 and any(map(_unit, head)) and any(map(name_words.ja_title, head))
        if lines is None:
            lines = [raw.strip(" \u3000\t\r") for raw in text.split("\n")]
        index = text.count("\n", 0, start)
        if signed and signed.endswith("より") and not _ends_mail(lines, index):
            continue
        if not (companies or titled or signed):
            company_under = _company_under(lines, index, is_company)
            if not (len(name) == 2 and (company_under or _company_over(lines, index, is_company))):
                after_request = not head and _last_after_request(lines, index)
                if not after_request and not (_ends_signature(lines, index, is_company) and (
                        head or company_under or _in_signature(lines, index)
                        or _under_head(lines, index, is_company))):
                    continue
        _add_name(line, name, companies + _heads_around(lines, index, is_company), found)
        if reading:
            _reading(reading.group(1), found)
        if index + 1 < len(lines) and _ROMAJI_LINE.match(lines[index + 1]) and _latin_name(lines[index + 1]):
            _reading(lines[index + 1], found)
    _last_lines(text, form_line, found)
    _bodies(text, garbled, found)
    _kana_opening(text, found)
    if _READING_HONORIFIC_HINT.search(text):
        _read_before_honorific(text, garbled, found)
    if _ATTENDEES_HINT.search(text):
        _attendees(text, is_company, garbled, found)
    # Where the mail's first line starts: a self-introduction alone there ("佐々木です。").
    opening = len(text) - len(text.lstrip())
    for match in _SELF.finditer(text):
        word = match.group(1)
        if _stop(word) or garbled(text, match.start(1), match.end(1)):
            continue
        if match.start(1) == opening and _alone_on_line(text, match):
            found.setdefault(word, KIND_NAME)
            continue
        org = _introducing(text, match.start(1), is_company, opening)
        if org is not None:
            if is_company(org):
                found.setdefault(org, KIND_COMPANY)
            found.setdefault(word, KIND_NAME)
    if KIND_NAME not in found.values() and _STAFF.search(text) and (
            KIND_COMPANY in found.values() or _company_signs(text, is_company)):
        _staff(text, garbled, found)
    return found


def _company(is_company, form_line, token):
    """Whether the token is a company: one the finder knows, or its legal form and a name alone
    ("株式会社はなみずき", whose kana open as a particle does)."""
    if is_company(token):
        return True
    form = form_line.match(token)
    return bool(form) and not _SENTENCE_END.search(token) \
        and not _FORM_SENTENCE.search(form.group("after") or form.group("before"))


def _company_signs(text, is_company):
    """Whether the mail's last line, past a phone's footer, names a company ("ひばり食品株式会社 営業部")."""
    lines = [line.strip(" \u3000\t\r") for line in text.rsplit("\n", _SIGNATURE_LINES)]
    last = next((line for line in reversed(lines) if line and not _FOOTER.search(line)), "")
    tokens = _tokens(last)
    return _head_line(tokens, is_company) and bool(_orgs(tokens, is_company))


def _staff(text, garbled, found):
    """The people a company that signs the mail alone names by their role in its sentences."""
    for match in _STAFF.finditer(text):
        word = match.group(1)
        if not (_stop(word) or word in name_words.JA_NOT_STAFF or garbled(text, match.start(1), match.end(1))):
            found.setdefault(word, KIND_NAME)


def _add_name(line, name, companies, found):
    """Hides the name read on a name line, as written and each of its parts, and the companies
    and shops around it."""
    for company in companies:
        found.setdefault(company, KIND_COMPANY)
        shop = _SHOP.match(company)
        if shop:
            found.setdefault(shop.group(1), KIND_COMPANY)
    if len(name) == 2:
        found.setdefault(line[line.rindex(name[0], 0, len(line) - len(name[1])):], KIND_NAME)
    for part in name:
        # A given name in hiragana alone is often an ordinary word ("あかり"): it is hidden
        # with the family name before it.
        if not _HIRAGANA_WORD.match(part):
            found.setdefault(part, KIND_NAME)
        if _KATAKANA_FULL.match(part):
            for piece in part.split("・"):
                found.setdefault(piece, KIND_NAME)


def _latin_name(words):
    """Whether words in Latin letters beside a name are its spelling, not the writer's title or
    unit ("Sales Manager", "Customer Support")."""
    words = words.split()
    return not en_signature.title_words(words) and not name_words.EN_ADDRESSEES.intersection(words)


def _reading(reading, found):
    """Hides the reading of a name ("Taro Yamada", "パク・チウン") and each of its parts; a part
    alone in hiragana is often an ordinary word ("まこと"), in Latin letters or katakana it is the
    name."""
    found.setdefault(reading, KIND_NAME)
    for part in _READING_PARTS.split(reading):
        if len(part) > 1 and not _HIRAGANA_WORD.match(part):
            found.setdefault(part, KIND_NAME)


def _last_lines(text, form_line, found):
    """The names on the mail's last line, past a phone's footer ("iPhoneから送信"), that no name
    line's pattern reads: a given name in hiragana ("さとし") and a company alone by its legal form
    ("株式会社 緑の杜"), after the body's last statement or a closing. Only the lines a signature
    takes at the text's end are read."""
    lines = text.rsplit("\n", _SIGNATURE_LINES + 2)
    if len(lines) > _SIGNATURE_LINES + 2:
        lines = lines[1:]
    lines = [line.strip(" \u3000\t\r") for line in lines]
    index = len(lines) - 1
    while index >= 0 and (not lines[index] or _FOOTER.search(lines[index])):
        index -= 1
    line = lines[index] if index >= 0 else ""
    form = form_line.match(line)
    if _KANA_GIVEN.match(line) and line not in _KANA_SIGN_OFFS and not _KANA_NOT_GIVEN.search(line):
        kind = KIND_NAME
    elif form and not _SENTENCE_END.search(line) and not _FORM_SENTENCE.search(form.group("after") or form.group("before")):
        kind = KIND_COMPANY
    else:
        return
    if _after_statement(lines, index) or _in_signature(lines, index):
        found.setdefault(line, kind)


def _bodies(text, garbled, found):
    """The body that signs a line with its staff, its keeper or its office, and the person named
    after them."""
    if not re.search("一同|店主|事務局", text):
        return
    at = 0
    for line in text.split("\n"):
        start, at = at, at + len(line) + 1
        line = line.strip(" \u3000\t\r")
        match = _BODY_SIGNS.match(line) if len(line) <= _NAME_LINE_MAX else None
        if not match or _SENTENCE_MARK.search(match.group("body")) or match.group("body").endswith(_STAFF_ALL + _PARTICLE_END) \
                or garbled(text, start, at):
            continue
        for body in _SPACE.split(match.group("body")):
            # Not the words that end an ordinary gathering's name alone ("忘年会 事務局").
            if not (_OWN_BODY.match(body) or body in name_words.JA_STOP or name_words.ja_unit_or_title(body)
                    or len(body) <= 3 and name_words.ja_ordinary_alone(body)):
                found.setdefault(body, KIND_COMPANY)
        if match.group("name"):
            name = _SPACE.split(match.group("name"))
            if not any(map(_stop, name)):
                _add_name(match.group("name"), name, [], found)


def _kana_opening(text, found):
    """A given name in hiragana with さん on the mail's first line."""
    first = text.lstrip().split("\n", 1)[0].strip(" \u3000\t\r")
    match = _KANA_OPENING.match(first)
    if match and not match.group(1).startswith(_KANA_NOT_NAMED) and match.group(1) not in _KANA_KIN:
        found.setdefault(match.group(1), KIND_NAME)


def _read_before_honorific(text, garbled, found):
    """A name with its reading in brackets before its honorific ("朴 智恩（パク・チウン）様")."""
    for match in _READ_BEFORE_HONORIFIC.finditer(text):
        family, given, reading = match.groups()
        if _stop(family) or garbled(text, match.start(), match.end()):
            continue
        if given:
            found.setdefault(text[match.start(1):match.end(2)], KIND_NAME)
            if not _HIRAGANA_WORD.match(given):
                found.setdefault(given, KIND_NAME)
        found.setdefault(family, KIND_NAME)
        _reading(reading, found)


def _attendees(text, is_company, garbled, found):
    """The names of a meeting's attendees, on the label's line or the lines under it up to a
    blank line or the next field of the minutes."""
    for match in _ATTENDEES.finditer(text):
        rows = [match.group(1)] if _ATTENDEE_AFTER.sub("", match.group(1)) else []
        if not rows:
            for line in text[match.end() + 1:].split("\n", _ATTENDEE_LINES)[:_ATTENDEE_LINES]:
                line = line.strip(" \u3000\t\r")
                if not line or _FIELD.match(line):
                    break
                rows.append(line)
        for row in rows:
            row = _ATTENDEE_SIDE.sub("", _ATTENDEE_BULLET.sub("", row.strip(" \u3000\t\r")))
            for item in _ATTENDEE_SPLIT.split(row):
                item = _ATTENDEE_AFTER.sub("", item).strip(" \u3000")
                item = _ATTENDEE_HONORIFIC.sub("", item)
                read = _name_tokens(_tokens(item), is_company) if item else None
                if read is None and _KATAKANA_NAME.match(item) and not _stop(item):
                    # A foreign name in katakana alone ("ガルシア").
                    read = [], [item]
                at = text.find(item, match.start())
                if not read or garbled(text, at, at + len(item)):
                    continue
                head, name = read
                if len(name) == 1 and (name[0] in _ATTENDEE_ROLES or _ATTENDEE_ROLE.search(name[0])):
                    continue
                _add_name(item, name, _orgs(head, is_company), found)


def _introducing(text, start, is_company, opening):
    """The company or unit before の and the name at `start` ("" when none is there), when the
    opening greeting comes right before them; else None. A unit may be said without 部 or 課
    ("広報の西村です。"), and a unit or a title alone may open the mail's first line, at `opening`
    ("経理の川口です。")."""
    if text.startswith("の", start - 1):
        org = start - 1
        while org > 0 and start - 1 - org < _SELF_ORG_REACH and _ORG_CHAR.match(text[org - 1]):
            org -= 1
        word = text[org:start - 1]
        known = bool(word) and (is_company(word) or name_words.ja_unit_or_title(word)
                                or name_words.ja_department(word))
        unit = bool(word) and (name_words.ja_unit_or_title(word) or name_words.ja_department(word))
        return word if known and (_opens(text, org) or (unit and org == opening)) else None
    return "" if _opens(text, start) else None


def _alone_on_line(text, match):
    """Whether nothing but its full stop follows the self-introduction on its line."""
    line_end = text.find("\n", match.end())
    rest = text[match.end():line_end if line_end >= 0 else len(text)]
    return rest.strip() in ("。", "！", "!", "")


def _opens(text, start):
    return bool(_OPENING.search(text, max(0, start - _OPENING_REACH), start))
