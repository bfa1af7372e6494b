"""Finding the names of people and companies in uploaded writing, deterministically.

Japanese: the word before an honorific or a title (さん, 様, 部長 ...; a katakana name whole however long,
"ウィリアムズ様"), the name in "…と申します",
and company names with their legal form (株式会社, 合同会社, 一般社団法人 and the others) or its
short form ((株), ㈱, (有), ㈲ ...) before or after the name, kana and all, across a space; the name
ends where the writer's particles begin ("株式会社すくすくの皆様"). English: capitalised names (with accents,
apostrophes, initials, particles, two given names, a nickname and a hyphen: "Łukasz", "Sean
O'Brien", "A. K. Singh", "Jan van der Berg", "Mary Beth Calloway", 'Robert "Bobby" Fischer',
"Min-jun Park", "Dr. al-Haddad") after a greeting, a title (Mr., Ms., Dr., Herr ...) or a closing, in English or in
the languages around English mail ("Mit freundlichen Grüßen", "Cordialement", "-- "), on its line
or under it after a dash, "i. A." or the writer's title ("Nurse Practitioner Lisa Chang"); the
company a signature block names without a legal form, or that signs with no person
(en_signature); company names ending in Inc., Ltd., GmbH, SARL, S.r.l., Ltda., Lda., A.Ş. and the
others of name_words' list (without the word that opens the sentence, nor a full stop that is
not the abbreviation's), in Japanese text too, or opened by theirs ("PT Sinar Abadi", "ООО
«Вектор»"); full names in running sentences, from a list of given names (en_sentence); and a
Chinese or Korean writer's name in Han or Hangul on a signature's line (en_lines); a given name
alone in a person's place in a sentence ("ask Efua", "Tamsin from payroll says": en_mentions).
Chinese and Korean titles, closings and companies are read in mail of either language
(zh_ko_signature), and Chinese mail, which holds no kana, by those rules alone.
A full name written in two parts ("山田 太郎 さん", "John Smith") also hides each part where it
stands alone, and mail addresses are hidden too. A name ending in a company word ("ひまわり物産様")
is a company, and honorifics ("Mr", "様") are never names, nor the words that only stand before
them in ordinary phrases ("様々", "お子様", "営業部長", "Dear Colleagues"). Signatures as mail programs
write them, without "-- ", are read too (ja_signature). A name or a company ends at a line break.
Each name found is then hidden where it stands as a name (name_places); fragments of garbled text
are never taken for names.
"""

import re

from . import en_lines
from . import en_mentions
from . import en_sentence
from . import en_signature
from . import given_names
from . import ja_signature
from . import name_words
from . import zh_ko_signature
from readers import text_codec
from text import text_pieces
from .name_places import count_places, mask  # noqa: F401 (the finder's callers hide through it)

KIND_NAME = name_words.KIND_NAME
KIND_COMPANY = name_words.KIND_COMPANY

_KANJI = name_words.KANJI
_KATAKANA = name_words.KATAKANA
_JA_WORD = "[%s%s]" % (_KANJI, _KATAKANA)
_KANJI_CHAR = re.compile("[%s]" % _KANJI)

_HONORIFICS = name_words.HONORIFICS
_TITLES = name_words.TITLES
_HONORIFIC_ALT = name_words.HONORIFIC_ALT
_JA_BEFORE_TITLE = re.compile(r"(%s{1,4}?)(?:%s)" % (_JA_WORD, _HONORIFIC_ALT))
# "山田 太郎 さん", "山田 さん": the honorific after a space, a given name after the family name.
# The given name may be in hiragana ("石川 さくら様").
_JA_SPACED = re.compile(r"(?<![%s%s])(%s{1,4})(?:[ \u3000](%s{1,4}|[\u3041-\u3096]{2,4})[ \u3000]?|[ \u3000])(?:%s)" % (
    _KANJI, _KATAKANA, _JA_WORD, _JA_WORD, _HONORIFIC_ALT))
# Hiragana after a space before an honorific that address people in general ("関係者 みなさま",
# "お客さま"), not a given name.
_JA_KANA_NOT_GIVEN = ("みな", "みんな", "お", "ご")
_JA_KATAKANA_CHAR = re.compile("[%s]" % _KATAKANA)
_JA_SELF = re.compile(r"(?:^|[のはが、。\s])([%s]{1,4})(?:と申します|と申し上げます)" % _KANJI)
# The legal forms of Japanese companies and other bodies, written out (the longer first, so
# that "医療法人社団" is read whole) or short: "(株)" in either width of bracket, or "㈱".
_JA_LEGAL_FORMS = (
    "株式会社", "有限会社", "合同会社", "合名会社", "合資会社", "相互会社",
    "一般社団法人", "一般財団法人", "公益社団法人", "公益財団法人", "社団法人", "財団法人",
    "特定非営利活動法人", "NPO法人", "ＮＰＯ法人", "社会福祉法人", "医療法人社団", "医療法人財団", "医療法人",
    "学校法人", "宗教法人", "独立行政法人", "国立大学法人", "有限責任事業組合")
_JA_LEGAL_FORM = re.compile("%s|[(（](?:株|有|同|名|資|社|財|一社|一財|公社|公財|特非|医|学|宗|独)[)）]|[㈱㈲㈳㈴㈶㈾]" % "|".join(
    sorted(_JA_LEGAL_FORMS, key=len, reverse=True)))
# Forms that ordinary text seldom runs on from in hiragana: a name in hiragana alone after them is
# taken wherever it stands ("有限会社さくらに伺います"); after the others, on a line of its own only.
_JA_KANA_NAME_FORMS = ("有限会社", "合同会社")
# The one space a writer may put between a legal form and its name, in either width.
_JA_FORM_SPACE = " \u3000"
# Hiragana names that repeat their first two or three letters ("にこにこ", "でんでん"): a name
# however its letters read as particles, and ending where the repeat ends.
_JA_REPEATS = (2, 3)
_HIRAGANA = re.compile(r"[\u3041-\u3096\u30fc]")
# The most characters a company's name is taken to hold beside its legal form.
_JA_COMPANY_LEN = 12
_JA_NAME_CHAR = re.compile(r"[%s%s\u3041-\u3096A-Za-z0-9Ａ-Ｚａ-ｚ０-９&＆・]" % (_KANJI, _KATAKANA))
# What may follow a company name: a particle, an honorific or a mark.
_JA_AFTER_COMPANY = re.compile(
    r"の|は|が|を|に|へ|と|で|も|から|より|さん|さま|様|御中|殿|[、。，．,.!！?？」』）)\s]|$")
# Hiragana that, right after the legal form, may as well start ordinary text as a name: such a
# name is taken only when it ends in a company word ("株式会社やまと運輸", not "株式会社として").
_JA_PARTICLE_START = "のはがをにへとでもやな"
# Hiragana, without the long-vowel mark that katakana names hold.
_JA_KANA = re.compile(r"[\u3041-\u3096]")
# The most hiragana a company's name opens with ("ひまわり物産", "のぞみ証券").
_JA_KANA_OPENING_LEN = 5
# Particles that join the writer's words to a name opening in hiragana ("御社とやまと運輸"); at
# one place the longest counts ("先日にはのぞみ証券").
_JA_JOINING = ("から", "まで", "より", "には", "では", "とは", "にも", "でも") + tuple("のはがをにへとでもや")

# A name or a company ends at a line break: its words are apart by spaces on one line only.
_SP = name_words.EN_SP
_UP = "[%s]" % name_words.LATIN_UPPER
_CAP = name_words.EN_CAP
_INITIAL = name_words.EN_INITIAL
# A given name and a family name, the initials before them or between ("A. K. Singh", "John F.
# Kennedy"), a second given name or a nickname between ("Mary Beth Calloway", 'Robert "Bob"
# Fischer'), and the particles that open the family name ("Jan van der Berg").
_NAME = r"(?:%s%s*){0,2}%s(?:%s+(?:%s%s+)?(?:(?:%s|%s)%s+){0,2}%s{0,2}%s)?" % (
    _INITIAL, _SP, _CAP, _SP, _INITIAL, _SP, name_words.EN_NICK, _CAP, _SP, name_words.EN_PARTICLE, _CAP)
# After a greeting the name ends its clause ("Hi Will,", "Thanks John for", "Hello Ann\n"); a
# capitalised word that runs on into the sentence opens it ("Thanks, Monday works"). Greetings,
# titles and closings are each read as one tree of their words, with no word boundary before it:
# the pattern is then looked for only where one of their first letters stands (the boundary is
# the finder's to check).
_GREETINGS = name_words.trie(("Dear", "Hi", "Hello", "Hey", "Thanks", "Thank you", "Regards", "Best regards",
                              "Kind regards", "Cheers") + name_words.EN_FOREIGN_GREETINGS)
_EN_GREETING = re.compile(r"(?m)(?:%s),?%s+(?P<name>%s)(?=%s*(?:[,.!?:;]|$)|%s+(?:for|and)\b)" % (
    _GREETINGS, _SP, _NAME, _SP, _SP))
# Greetings of the time of day and the familiar ones, which open a line ("Morning Duncan,",
# "Hiya Tess,"): elsewhere "Morning" and the like are ordinary words.
_EN_LINE_GREETING = re.compile(r"(?m)^%s*(?:%s),?%s+(?P<name>%s)(?=%s*(?:[,.!?:;]|$))" % (
    _SP, name_words.trie(name_words.EN_LINE_GREETINGS), _SP, _NAME, _SP))
# After a title the family name may open with its particles ("Mr. de Jong", "Ms. von Arnim").
# The degrees that follow it are read with it ("Dr. med.", "Prof. Dr.-Ing.", "Dr. rer. nat.").
_EN_TITLE = re.compile(r"(?:%s)\.?%s%s+(?P<name>%s{0,2}%s)" % (
    name_words.trie(("Mr", "Mrs", "Ms", "Miss", "Dr", "Prof") + name_words.EN_FOREIGN_TITLES),
    name_words.EN_DEGREES, _SP, name_words.EN_PARTICLE, _NAME))
# The name line under a closing, after a blank line or none, alone or before the writer's title
# ("Emily Clark | Account Manager"); closings in other languages too, one after another in two
# ("Mit freundlichen Grüßen / Kind regards").
_CLOSING_WORDS = ("best regards", "kind regards", "warm regards", "warmest regards", "regards", "best wishes", "best",
                  "cheers", "sincerely", "yours sincerely", "yours truly", "yours", "respectfully", "thanks",
                  "thank you", "thanks again", "many thanks", "with thanks", "all the best", "take care")
_CLOSINGS = r"(?i:%s)" % name_words.trie(
    _CLOSING_WORDS + name_words.EN_FOREIGN_CLOSINGS + name_words.EN_EU_CLOSINGS + name_words.EN_MORE_CLOSINGS)
_CLOSING = r"%s?%s(?:%s*[/|]%s*%s)?%s?" % (
    name_words.EN_CLOSING_LEAD, _CLOSINGS, _SP, _SP, _CLOSINGS, name_words.EN_CLOSING_FROM)
# What may follow a signature's name on its line: the end, the writer's title after a mark, or
# the name in Han or Hangul.
_NAME_LINE_END = r"(?=%s*(?:$|[|,/(\u2013\u2014\uff08-]|%s|%s))" % (_SP, name_words.EN_HAN_NAME, name_words.EN_HANGUL_NAME)
# Under a closing the name may follow a dash ("- Hannah"), the mark of who signs for another
# ("i. A. Jürgen Hoffmann") and the writer's title ("Nurse Practitioner Lisa Chang, RN").
_SIGNED_NAME = r"(?:[-\u2013\u2014~]%s*)?(?:%s%s*)?(?:%s%s+)?(?P<title>(?:%s%s+){0,3}%s%s+)?(?P<name>%s)%s" % (
    _SP, name_words.EN_PROXY, _SP, name_words.EN_ACADEMIC, _SP, _CAP, _SP, en_signature.TITLE_WORD, _SP, _NAME,
    _NAME_LINE_END)
# Read ahead from each line's start, so that a closing word read as the name under another
# closing ("Thanks.\n\nBest,\nÅsa") does not hide the closing that comes next. The name under
# it is optional: under a closing with none, a business may sign ("The Old Mill Hotel"). Or the
# name on the closing's own line ("Cheers, Mia", "Many thanks, Tom"): the line ends with it.
_EN_CLOSING = re.compile(r"(?m)^(?=%s*%s(?:[,.!:]*%s*\n(?P<under>)(?:%s*\n)?%s*(?:%s)?|,%s+(?P<inline>%s)%s*$))" % (
    _SP, _CLOSING, _SP, _SP, _SP, _SIGNED_NAME, _SP, _NAME, _SP))
# The abbreviations (Inc., Ltd., Corp., Co., K.K., and the compound ones) take their full stop,
# and B.V., N.V. and S.A. are written with theirs; the other forms are written without one, so a
# full stop after them ends the sentence.
# "Co., Ltd." is read whole however its comma and spaces are written ("Co.,Ltd.", "Co.，Ltd.",
# "CO., LTD."), so that no ", Ltd." is left after a hidden "Co.".
_EN_FORMS = (
    r"(?:\(?(?:Co|CO|Pte|PTE|Pty|PTY|Pvt|PVT)\.?\)?[,\uff0c]?%s*(?:Ltd|LTD)|Sdn\.?%s?Bhd|Inc|Ltd|Corp|Co|K\.K|INC|LTD|"
    r"CORP)\.?|"
    r"B\.V\.|N\.V\.|S\.A\.|Limited|LIMITED|Corporation|CORPORATION|LLC|LLP|GmbH|GMBH|plc|PLC|AG|SAS" % (_SP, _SP))
# The legal forms of the rest of Europe, of Latin America, of South-East Asia and the Gulf, the
# longer first: "S.A. de C.V." and "S.A.S." before "S.A.", "GmbH & Co. KG" whole, "Sp. z o.o." however its spaces are written. "AB" after a
# comma is a Canadian province's ("Calgary, AB"), not a Swedish company's.
_EN_MORE_FORMS = (
    r"S\.A\.%s+de%s+C\.V\.|S\.%s?de%s+R\.L\.(?:%s+de%s+C\.V\.)?|L\.L\.[PC]\.|PLLC|Berhad|BERHAD|Tbk\.?|"
    r"W\.L\.L\.?|FZ-LLC|FZCO|FZE|gGmbH|e\.V\.|GmbH%s*&%s*Co\.?%s*KG|S\.A\.R\.L\.|SARL|S\.A\.S\.|S\.A\.U\.|S\.L\.U\.|S\.L\.|SLU|S\.R\.L\.|S\.r\.l\.|SRL|Srl|"
    r"S\.p\.A\.|S\.P\.A\.|SpA|Ltda\.?|LTDA\.?|[Ss]p\.%s?z%s?o\.%s?o\.|KGaA|KG|OHG|UG|BV|Oyj|Oy|(?<![,\uff0c]%s)AB|"
    r"A/S|ApS|s\.r\.o\.|Kft\.|Zrt\.|d\.o\.o\." % ((_SP,) * 13))
# The forms of the lists, the longer first; the short ones that are other words too after a word
# in small letters only.
_EN_LISTED_FORMS = r"%s|(?<=[%s0-9]%s)(?:%s)" % (
    name_words.forms_trie(set(name_words.EN_LEGAL_FORMS) - set(name_words.EN_LEGAL_FORMS_AFTER_SMALL)),
    name_words.LATIN_LOWER, _SP, name_words.forms_trie(name_words.EN_LEGAL_FORMS_AFTER_SMALL))
# The particles inside a company's name ("Banco del Sol S.A.", "Brouwerij van Dijk B.V."); not
# the English "and" or "of", which join the writer's words to one ("Anna and Contoso Ltd").
_EN_COMPANY_JOINERS = ("de", "del", "della", "di", "da", "do", "dos", "das", "du", "des", "la", "le", "van", "der",
                       "den", "von")
_EN_COMPANY_WORD = r"(?:%s[%s0-9&]+|&|%s)" % (_UP, name_words.LATIN, "|".join(_EN_COMPANY_JOINERS))
# A company's name in Latin letters ends where they end, also against Japanese letters
# ("Contoso Co., Ltd.の皆様"). Its first capital opens the pattern, the letter before it looked at
# after, so that only the places of capitals are tried.
_EN_COMPANY = re.compile(r"(%s(?<![%s0-9_&].)(?:[%s0-9&]+%s(?:%s%s){0,2}%s)?[%s0-9&]+,?%s(?:%s|%s))(?![%s0-9_])" % (
    _UP, name_words.LATIN, name_words.LATIN, _SP, _EN_COMPANY_WORD, _SP, _UP, name_words.LATIN, _SP,
    _EN_LISTED_FORMS + "|" + _EN_MORE_FORMS, _EN_FORMS, name_words.LATIN))
# A form written before the name, in Latin or Cyrillic letters, the name in quotes or not ("PT
# Sinar Abadi", "ООО «Северный ветер»"): up to four words, the first a capital's.
_CAPITAL_WORD = r"[%s\u0401\u0410-\u042f][%s\u0400-\u04ff0-9&'\u2019-]*" % (
    name_words.LATIN_UPPER, name_words.LATIN)
_QUOTED_NAME = r"[\u00ab\"\u201c\u201e]%s(?:%s+[\w&'\u2019-]+){0,3}[\u00bb\"\u201c\u201d]" % (_CAPITAL_WORD, _SP)
_EN_COMPANY_AFTER_FORM = re.compile(
    r"(?<![\w.-])(?:(?:%s)%s+(?:%s|%s(?:%s+%s){0,3})|(?:%s)%s+%s)" % (
        "|".join(name_words.EN_LEGAL_FORMS_BEFORE), _SP, _QUOTED_NAME, _CAPITAL_WORD, _SP, _CAPITAL_WORD,
        "|".join(name_words.EN_LEGAL_FORMS_BEFORE_QUOTED), _SP, _QUOTED_NAME))
# Letters that each legal form holds ("Co" those of "Corp." and "Corporation" too), looked for
# before the full pattern is tried.
_EN_FORM_HINTS = ("Co", "CO", "Ltd", "LTD", "Inc", "INC", "Bhd", "K.K", ".V.", "S.A.", "imited", "IMITED", "LL",
                  "GmbH", "GMBH", "plc", "PLC", "AG", "SAS", "SARL", "S.L", "SLU", "S.r.l", "S.R.L", "SRL", "Srl",
                  "S.p.A", "S.P.A", "SpA", "Ltda", "LTDA", "o.o.", "KG", "OHG", "UG", "BV", "Oy", "AB", "A/S", "ApS",
                  "s.r.o", "Kft", "Zrt", "d.o.o", "Pvt", "PVT", "L.L.", "Berhad", "BERHAD", "Tbk", "C.V.", "R.L.",
                  "W.L.L", "FZ", "e.V.") + tuple(sorted({
                      form.split(" ")[0] for form in name_words.EN_LEGAL_FORMS}))
# The forms before a name in Latin letters, looked for as strings; those in Cyrillic only in
# text that is not ASCII throughout.
_EN_BEFORE_FORM_HINTS = tuple(form + " " for form in name_words.EN_LEGAL_FORMS_BEFORE
                              + name_words.EN_LEGAL_FORMS_BEFORE_QUOTED if form.isascii())
# Capitalised words that open a sentence or a clause rather than a company's name ("Then
# Fabrikam GmbH signed", "We met Contoso Ltd.").
_EN_NOT_COMPANY = {
    "A", "An", "The", "This", "That", "These", "Those", "Then", "So", "And", "But", "Or", "Also", "Yet",
    "I", "We", "You", "He", "She", "They", "It", "Our", "My", "Your", "His", "Her", "Their", "Its",
    "At", "In", "On", "For", "From", "With", "By", "To", "Of", "As", "If", "When", "While", "After",
    "Before", "Since", "Once", "Now", "Today", "Yesterday", "Tomorrow", "Meanwhile", "However",
    "Please", "Thanks", "Dear", "Hi", "Hello", "Yes", "No", "Both", "Only", "Even", "Here", "There",
    "Ask", "Call", "Contact", "Tell", "Send", "Let"}
# An address starts only where its characters start: tried from inside a run too, the pattern
# would read the rest of the run again from each of its characters (a 4,096-character piece of a
# hexadecimal dump: eight million steps).
_ADDRESS = re.compile(r"(?<![A-Za-z0-9._%+-])[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+")
# Characters that only garbled text puts next to a name: replacement characters, half-width
# kana glued to kanji, and the kanji that lead UTF-8 kana read as Windows-31J.
_GARBLED_CHAR = re.compile("[\ufffd\uff61-\uff9f\ue000-\uf8ff縺繧繝]")
_WORD_CHAR = re.compile(r"\w")
_EN_STOP = {"Dear", "Hi", "Hello", "Hey", "Thanks", "The", "This", "That", "I", "We"}


# Words before an honorific that address no one in particular.
_JA_STOP = name_words.JA_STOP
# Words that end a company's name ("ひまわり物産", "青空商事"): before an honorific they make a
# company, never a person.
_JA_COMPANY_WORDS = (
    "物産", "商事", "産業", "工業", "興業", "商店", "商会", "工務店", "製作所", "建設", "電機", "電気",
    "電工", "銀行", "信金", "証券", "保険", "不動産", "運輸", "物流", "食品", "製薬", "化学", "精機",
    "技研", "通信", "電力", "鉄道", "印刷", "出版", "新聞", "放送", "薬品", "工房", "事務所",
    "研究所", "法律事務所", "ホールディングス", "グループ", "システムズ", "コーポレーション",
    # Schools, hospitals and the banks of a region, whose signatures read as a company's.
    "大学", "大学院", "学園", "学院", "病院", "クリニック", "信用金庫", "信用組合")
# One-letter company words ("にこにこ堂", "でんでん社", "ひので屋") end a name only after kana or
# Latin letters: after a kanji they end ordinary words ("御社", "本社", "弊社", "部屋").
_JA_SHORT_COMPANY_WORDS = "堂社屋舎会"
_JA_COMPANY_WORD = re.compile("(?:%s|(?<=[\u3041-\u30ffA-Za-zＡ-Ｚａ-ｚ])[%s])$" % (
    "|".join(map(re.escape, sorted(_JA_COMPANY_WORDS, key=len, reverse=True))), _JA_SHORT_COMPANY_WORDS))
# Characters a company's name may hold before its closing word.
_JA_COMPANY_CHAR = re.compile(r"[%s%s\u3041-\u3096A-Za-zＡ-Ｚａ-ｚ&＆・]" % (_KANJI, _KATAKANA))
# The most characters a company's name ending in a company word is taken to hold.
_JA_COMPANY_WORD_REACH = 16
_JA_BUSINESS = re.compile("|".join(name_words.JA_BUSINESS_WORDS))
# Honorifics are never names.
_EN_HONORIFICS = {"Mr", "Mrs", "Ms", "Miss", "Mx", "Dr", "Prof", "Sir", "Madam", "Dame", "Lord", "Lady"}
_EN_HONORIFICS.update(name_words.EN_FOREIGN_TITLES)


def _all_hiragana(name):
    return all(_HIRAGANA.match(ch) for ch in name)


def _repeat_at(text, begin):
    """The length of a repeating hiragana name at `begin` ("にこにこ": 4), else 0."""
    for half in _JA_REPEATS:
        head = text[begin:begin + half]
        if len(head) == half and all(_JA_KANA.match(ch) for ch in head) and text.startswith(head, begin + half):
            return 2 * half
    return 0


def _repeat_before(text, end):
    """The length of a repeating hiragana name that ends at `end`, else 0."""
    for half in _JA_REPEATS:
        tail = text[max(end - half, 0):end]
        if len(tail) == half and all(_JA_KANA.match(ch) for ch in tail) and text.endswith(tail, 0, end - half):
            return 2 * half
    return 0


def _core_end(text, begin):
    """The end of the letters that are no hiragana at `begin` (a name's core, "堂", "商事"),
    unless they are an honorific or a mark that follows a company name ("様", "御中")."""
    if _JA_AFTER_COMPANY.match(text, begin) and not text.startswith(("の", "は"), begin):
        return begin
    end = begin
    while end < min(len(text), begin + _JA_COMPANY_LEN) and _JA_NAME_CHAR.match(text[end]) \
            and not _JA_KANA.match(text[end]):
        end += 1
    return end


def _ordinary_after_form(text, begin):
    """Whether the form is followed by a word that makes it an ordinary one ("株式会社化",
    "株式会社設立の"), not by a name that opens with the same letters ("株式会社化学工業")."""
    for word in name_words.JA_AFTER_FORM:
        if text.startswith(word, begin) and not _KANJI_CHAR.match(text, begin + len(word)):
            return True
    return False


def _kana_name(text, begin, end, form):
    """Whether the hiragana at begin..end after a legal form are a company's name: on a line of
    their own ("株式会社みらい" in a signature), or after a form that ordinary text does not run on
    from ("有限会社さくらに"), and not an ordinary word ("合同会社すべてに"). The name runs on to the
    particles that end its hiragana ("合同会社かわにしの方": "かわにし", not "かわ")."""
    if end - begin < 2 or text.startswith(name_words.JA_KANA_AFTER_FORM, begin):
        return False
    run_end = end
    while run_end < len(text) and _JA_KANA.match(text[run_end]):
        run_end += 1
    if not _particles_only(text[end:run_end]):
        return False
    return form in _JA_KANA_NAME_FORMS or end == len(text) or text[end] in "\r\n"


def _particles_only(kana):
    """Whether the hiragana are particles one after another ("", "に", "からも")."""
    ends = {0}
    for at in range(len(kana)):
        if at in ends:
            ends.update(at + len(p) for p in _JA_JOINING if kana.startswith(p, at))
    return len(kana) in ends


def _name_after_form(text, begin, form=""):
    """The end of a company's name that follows its legal form at `begin`, after one space at
    most ("株式会社さくら商事", "㈱ひまわり物産", "株式会社 にこにこ堂"), or None. A repeating
    hiragana name ("株式会社でんでん") ends where its repeat and the core after it end. Another
    name runs to the first particle or mark after it and holds at least one character that is
    not hiragana, so that ordinary text after a bare legal form is not taken for a name; one
    that opens with a particle's letter, or holds a particle before its core, ends in a
    company word ("株式会社やまと運輸", not "株式会社さくらの皆")."""
    if begin < len(text) and text[begin] in _JA_FORM_SPACE:
        begin += 1
    if begin >= len(text) or not _JA_NAME_CHAR.match(text[begin]) or _ordinary_after_form(text, begin):
        return None
    repeat = _repeat_at(text, begin)
    if repeat:
        return _core_end(text, begin + repeat)
    needs_word = text[begin] in _JA_PARTICLE_START or text.startswith(_JA_JOINING, begin)
    end = begin
    while end < min(len(text), begin + _JA_COMPANY_LEN) and _JA_NAME_CHAR.match(text[end]):
        end += 1
        if not _JA_AFTER_COMPANY.match(text, end):
            continue
        if _all_hiragana(text[begin:end]):
            if not needs_word and _kana_name(text, begin, end, form):
                return end
        elif not (needs_word or _particle_inside(text, begin, end)) or _JA_COMPANY_WORD.search(text, begin, end):
            return end
    return None


def _particle_inside(text, begin, end):
    """Whether the hiragana a name opens with hold a particle after their first letter."""
    at = begin + 1
    while at < end and _JA_KANA.match(text[at]):
        if text.startswith(_JA_JOINING, at):
            return True
        at += 1
    return False


def _kana_opening(opening):
    """How many of the hiragana before a name's core are the name's when they run on from the
    writer's words: those after a particle that joins the two, as many as a name opens with;
    None when no particle is there."""
    best = None
    for at in range(len(opening)):
        joining = next((p for p in _JA_JOINING if opening.startswith(p, at)), None)
        rest = len(opening) - at - len(joining or "")
        if joining and rest <= _JA_KANA_OPENING_LEN and (best is None or rest > best):
            best = rest
    return best


def _name_start(text, end, chars, limit):
    """The start of a company's name that ends at `end`, or None when it would hold nothing but
    hiragana. The name is at most `limit` characters of `chars`: a core that is no hiragana,
    and the hiragana it opens with ("ひまわり物産", "やまと運輸"), whose particles do not end it.
    Only hiragana that run on from the writer's own words (glued to a word before them, or more
    than a name opens with) are cut after the particle that joins them ("いつもひまわり物産",
    "御社とやまと運輸")."""
    core = end
    while core > 0 and end - core < limit and chars.match(text[core - 1]) \
            and not _JA_KANA.match(text[core - 1]) and not _JA_LEGAL_FORM.match(text, core - 1):
        core -= 1
    if core == end:
        repeat = _repeat_before(text, end)
        return end - repeat if repeat else None
    start = core
    while start > 0 and end - start < limit and _JA_KANA.match(text[start - 1]):
        start -= 1
    opening = core - start
    if opening and ((start > 0 and chars.match(text[start - 1])) or opening > _JA_KANA_OPENING_LEN):
        kept = _kana_opening(text[start:core])
        if kept is None:
            kept = opening if opening <= _JA_KANA_OPENING_LEN else 0
        start = core - kept
    return start


def _own_start(text, start, end):
    """The start of a name before a legal form once the writer's own words that lead it are left
    out ("本日", "弊社"), or None when they are all it holds ("昨日株式会社", "各株式会社"), or a list's
    bullet is ("・株式会社…")."""
    while start is not None and start < end and text[start] == "・":
        start += 1
    if start is None or start == end or text[start:end] in name_words.JA_BEFORE_FORM:
        return None
    lead = next((word for word in name_words.JA_LEADING if text.startswith(word, start)), "")
    return start + len(lead)


def _companies_with_form(text):
    """Each company written with its legal form, the form included, whether the name comes
    before it or after it. A form whose name comes before it is not read forwards too: what
    follows it is the writer's own text ("ひまわり物産株式会社から届きました")."""
    found = []
    for match in _JA_LEGAL_FORM.finditer(text):
        start = _own_start(text, _name_start(text, match.start(), _JA_NAME_CHAR, _JA_COMPANY_LEN), match.start())
        if start is not None:
            found.append(text[start:match.end()])
            continue
        end = _name_after_form(text, match.end(), match.group(0))
        if end is not None:
            found.append(text[match.start():end])
            continue
        # A name written before its form with a space between ("にこにこ堂 株式会社").
        spaced = match.start() - 1
        if spaced > 0 and text[spaced] in _JA_FORM_SPACE:
            start = _own_start(text, _name_start(text, spaced, _JA_NAME_CHAR, _JA_COMPANY_LEN), spaced)
            if start is not None:
                found.append(text[start:match.end()])
    return found


def _company_before(text, end):
    """The company whose name ends at `end` with a company word ("ひまわり物産"), or None."""
    if not _JA_COMPANY_WORD.search(text, max(0, end - _JA_COMPANY_WORD_REACH), end):
        return None
    return text[_name_start(text, end, _JA_COMPANY_CHAR, _JA_COMPANY_WORD_REACH):end]


def _garbled(text, start, end):
    around = text[max(start - 2, 0):end + 2]
    return bool(_GARBLED_CHAR.search(around)) or text_codec.looks_garbled(around)


def _ja_names(text):
    # Japanese mail names foreign companies, and its own in Latin letters, by their legal forms
    # too ("Mirai Shoji Co., Ltd." in a signature).
    found = _en_companies(text)
    if zh_ko_signature.is_chinese(text):
        # Chinese runs its words together as Japanese kanji do, but with no kana the Japanese
        # rules read pieces of its sentences as names ("明天和王" before 先生).
        return found
    for word in _companies_with_form(text):
        found.setdefault(word, KIND_COMPANY)
    for match in _JA_SPACED.finditer(text):
        parts = [part for part in match.groups() if part]
        if parts[0] in _JA_STOP or parts[0] in _HONORIFICS + _TITLES or name_words.ja_unit_or_title(parts[0]) \
                or _garbled(text, match.start(), match.end()):
            continue
        kana_given = len(parts) > 1 and _all_hiragana(parts[1])
        if kana_given and parts[1].startswith(_JA_KANA_NOT_GIVEN):
            continue
        company = _company_before(text, match.end(len(parts)))
        if company:
            found.setdefault(company, KIND_COMPANY)
            continue
        # A company before the person's name, across a space ("こだま建設 桑田様").
        company = _company_before(text, match.end(1)) if len(parts) > 1 else None
        if company:
            found.setdefault(company, KIND_COMPANY)
            found.setdefault(parts[1], KIND_NAME)
            continue
        found.setdefault(text[match.start(1):match.end(len(parts))], KIND_NAME)
        if len(parts) > 1:
            # Each part where it stands alone ("太郎さん", "…と山田。"); a given name in hiragana
            # alone is often an ordinary word ("さくら").
            found.setdefault(parts[0], KIND_NAME)
            if not kana_given:
                found.setdefault(parts[1], KIND_NAME)
    for match in _JA_BEFORE_TITLE.finditer(text):
        katakana = _katakana_name(text, match)
        if katakana is not None:
            for word in katakana:
                found.setdefault(word, KIND_NAME)
            continue
        word = _without_lead(match.group(1))
        # A word after お or ご is a polite noun ("お子様", "ご苦労様").
        if word in _JA_STOP or word in _HONORIFICS + _TITLES \
                or text[match.start(1) - 1:match.start(1)] in ("お", "ご") \
                or _garbled(text, match.start(1), match.end(1)):
            continue
        if _ja_title_fragment(text, match):
            continue
        company = _company_before(text, match.end(1))
        # A company word alone names no company ("病院さん", "銀行さん").
        if company in _JA_COMPANY_WORDS:
            continue
        if company:
            found.setdefault(company, KIND_COMPANY)
        elif not any(word in company for company, kind in found.items() if kind == KIND_COMPANY):
            found.setdefault(word, KIND_NAME)
    for match in _JA_SELF.finditer(text):
        if not _garbled(text, match.start(1), match.end(1)):
            found.setdefault(match.group(1), KIND_NAME)
    for match in _JA_BUSINESS.finditer(text):
        company = _company_before(text, match.end())
        if company and company not in _JA_COMPANY_WORDS and not _garbled(text, match.start(), match.end()):
            found.setdefault(_without_lead(company), KIND_COMPANY)
    for word, kind in ja_signature.names(text, _is_company, _garbled, _JA_LEGAL_FORM).items():
        found.setdefault(word, kind)
    return found


def _ja_title_fragment(text, match):
    """Whether the word read before an honorific or a title is a piece of a longer word: a title
    itself ("表取締役" of "代表取締役社長"), or a unit with the title's first letter ("営業本" of
    "営業本部長")."""
    word = match.group(1)
    title = match.group(0)[len(word):]
    return name_words.ja_title(word) or name_words.ja_unit(word + title[:-1])


def _katakana_name(text, match):
    """The words to hide for a katakana name read before an honorific or a title, which the
    pattern reads no further back than four letters: the whole name however long, and each part
    of a full name with "・" ("ウィルキンソン様", "アレクサンダー・ハミルトン様"); [] for a role
    ("インストラクターさん"); None where the word is no tail of a longer katakana run, or the run is a
    company's name ("…グループ様"), which is read as the others are."""
    start, end = match.start(1), match.end(1)
    if not (start > 0 and _JA_KATAKANA_CHAR.match(text[start - 1]) or text[start - 1:start] == "・") \
            or not _JA_KATAKANA_CHAR.match(text[start]):
        return None
    while start > 0 and (_JA_KATAKANA_CHAR.match(text[start - 1]) or text[start - 1] == "・"):
        start -= 1
    word = text[start:end].lstrip("・")
    if _company_before(text, end):
        return None
    if word in _JA_STOP or word.endswith(name_words.JA_KATAKANA_ROLE_ENDS) or text[start - 1:start] in ("お", "ご") \
            or _garbled(text, start, end):
        return []
    parts = [part for part in word.split("・") if len(part) > 1] if "・" in word else []
    return [word] + parts


def _without_lead(word):
    """A name written right after a word that leads it ("本日佐藤様"), without that word."""
    lead = next((lead for lead in name_words.JA_LEADING if word.startswith(lead) and len(word) > len(lead)), "")
    return word[len(lead):]


def _is_company(word):
    """Whether the word is one company's name whole ("㈱あおば建設", "みらい商事")."""
    return word in _companies_with_form(word) or _company_before(word, len(word)) == word


def _en_companies(text):
    found = {}
    if not text.isascii() or any(hint in text for hint in _EN_BEFORE_FORM_HINTS):
        for match in _EN_COMPANY_AFTER_FORM.finditer(text):
            found.setdefault(match.group(0), KIND_COMPANY)
    # Most text names no legal form: a quick look for one spares the full pattern's tries at each
    # letter.
    if not any(hint in text for hint in _EN_FORM_HINTS):
        return found
    for match in _EN_COMPANY.finditer(text):
        # Written as it stands, spaces and all, so that it is found where it came from.
        words = list(re.finditer(r"\S+", match.group(1)))
        while len(words) > 2 and words[0].group(0) in _EN_NOT_COMPANY:
            words.pop(0)
        if words[0].group(0) not in _EN_NOT_COMPANY:
            found.setdefault(match.group(1)[words[0].start():], KIND_COMPANY)
    return found


def _en_names(text):
    found = _en_companies(text)
    for pattern in (_EN_GREETING, _EN_LINE_GREETING, _EN_TITLE, _EN_CLOSING):
        for match in pattern.finditer(text):
            if match.start() and _WORD_CHAR.match(text, match.start() - 1):
                # A greeting or a title only where a word starts.
                continue
            group = "inline" if pattern is _EN_CLOSING and match.group("inline") else "name"
            named = _en_person(match.group(group)) if match.group(group) else None
            if named is None:
                if group == "name" and pattern is _EN_CLOSING:
                    script = en_lines.script_name_alone(text, match.start("under"))
                    if script:
                        found.setdefault(script, KIND_NAME)
                        continue
                    if _en_capitals_signature(text, match.start("under"), found):
                        continue
                    company = en_signature.unsigned_company(text, match.start("under"))
                    if company:
                        found.setdefault(company, KIND_COMPANY)
                continue
            name, words, person, titled = named
            if not person:
                # More words than a person's name holds, not led by given names: a business.
                found.setdefault(name, KIND_COMPANY)
                continue
            found.setdefault(name, KIND_NAME)
            for part in _en_parts(words):
                found.setdefault(part, KIND_NAME)
            if pattern is _EN_TITLE and _whole_line(text, match.start(), match.end(group)):
                # A signature under no closing, opened by the writer's title ("Dr Jane Moss").
                for company in en_signature.companies(text, match.end(group)):
                    found.setdefault(company, KIND_COMPANY)
            if pattern is _EN_CLOSING:
                titled = titled or (group == "name" and bool(match.group("title")))
                for company in en_signature.companies(text, match.end(group), titled):
                    found.setdefault(company, KIND_COMPANY)
    for company in en_signature.department_signatures(text):
        found.setdefault(company, KIND_COMPANY)
    _en_lines_names(en_lines.listed_names(text, en_signature.department), found)
    people = [word for word, kind in found.items() if kind == KIND_NAME and " " in word]
    for name in en_lines.script_names_after(text, people):
        found.setdefault(name, KIND_NAME)
    return found


def _en_lines_names(names, found):
    """Adds to `found` the people named on lines of their own (en_lines), and their parts."""
    for name in names:
        found.setdefault(name, KIND_NAME)
        for part in _en_parts(name.split()):
            found.setdefault(part, KIND_NAME)


def _whole_line(text, start, end):
    """Whether start..end of the text is a line of its own, but for the spaces around it."""
    return not text[text.rfind("\n", 0, start) + 1:start].strip() and not text[end:].split("\n", 1)[0].strip()


def _en_capitals_signature(text, under, found):
    """Adds to `found` the writer's name written in capitals under a closing, its words as
    written and as they are written in a sentence ("OYELARAN", "Oyelaran"), and the company
    under it; whether there was one."""
    capitals = en_signature.capitals_name(text, under)
    if not capitals:
        return False
    name, end = capitals
    for word in [name] + name.split() + [word.title() for word in name.split()]:
        found.setdefault(word, KIND_NAME)
    for company in en_signature.companies(text, end, True):
        found.setdefault(company, KIND_COMPANY)
    return True


def _en_person(written):
    """(the name as it stands, its words, whether a person's, whether the writer's title led it)
    for what a greeting, a title or a closing names, or None when it names no one: its
    honorifics and the words that open a line left out, and the writer's title before it
    ("Senior Engineer Ravi Menon"). A name of more than two words, beside its initials, particles
    and nickname, is a person's when the words before its family name are given names ("Mary
    Beth Calloway", not "Willow Creek Lodge")."""
    tokens = [token for token in re.finditer(r"\S+", written)
              if token.group(0) not in _EN_STOP and token.group(0) not in _EN_HONORIFICS]
    title = en_signature.title_words([token.group(0) for token in tokens])
    tokens = tokens[title:]
    words = [token.group(0) for token in tokens]
    if not words or name_words.EN_ADDRESSEES.intersection(words) or en_signature.department(" ".join(words)):
        return None
    # As written where no word inside it was left out, so that it is found where it came from.
    whole = written[tokens[0].start():tokens[-1].end()]
    name = whole if len(whole.split()) == len(words) else " ".join(words)
    names = _en_name_words(words)
    person = len(names) <= 2 or all(en_sentence.given(word) for word in names[:-1])
    return name, words, person, bool(title)


def _en_name_words(words):
    """The words of a full name that name the person: not its initials or particles; the
    nickname without its marks ("Teddy" of '"Teddy"')."""
    return [name_words.without_joined_particle(word.strip("\"'()\u201c\u201d\u2018\u2019")) for word in words
            if not re.match(_INITIAL + "$", word) and word not in name_words.EN_PARTICLES]


def _en_parts(words):
    """The parts of a full name that stand alone too ("Thanks, John", "ask Smith."): its given
    names, its nickname and its family name, and that with its particles ("van der Berg");
    never an initial."""
    names = _en_name_words(words)
    if len(words) < 2 and names != words:
        # A family name with its particle joined ("al-Haddad"), alone.
        return names
    if len(words) < 2 or not names:
        return []
    parts = list(names)
    particles = [at for at, word in enumerate(words) if word in name_words.EN_PARTICLES]
    if particles:
        parts.append(" ".join(words[particles[0]:]))
    return [part for part in dict.fromkeys(parts) if part != " ".join(words)]


def _en_sentence_names(text):
    """word -> kind for the full names standing in the text's sentences, and their parts; those
    written family name first; and the listed given names standing alone."""
    found = {}
    for name in en_sentence.full_names(text):
        found.setdefault(name, KIND_NAME)
        for part in _en_parts(name.split()):
            found.setdefault(part, KIND_NAME)
    capitalised = en_sentence.capitalised(text)
    for name, parts in en_sentence.family_first_names(text, capitalised):
        for word in [name] + parts:
            found.setdefault(word, KIND_NAME)
    for name in en_sentence.given_names_alone(text, capitalised):
        found.setdefault(name, KIND_NAME)
    for name in en_mentions.people(text, lambda word: _names_no_business(word) or word in _EN_HONORIFICS):
        found.setdefault(name, KIND_NAME)
        for part in _en_parts(name.split()):
            found.setdefault(part, KIND_NAME)
    for company in en_sentence.trade_names(text, capitalised, _names_no_business):
        found.setdefault(company, KIND_COMPANY)
    return found


def _names_no_business(word):
    """Whether the capitalised word opens a sentence or a clause, or names a unit, a day or no
    one, rather than opening a business's name ("Our Motors", "Central Heating")."""
    return word in _EN_NOT_COMPANY or word in _EN_STOP or word in name_words.EN_ADDRESSEES \
        or word in given_names.NOT_FAMILY or en_signature.department(word)


# How much of a text's end its last lines are read in: the name and a phone's line under it.
_LAST_LINES_CHARS = 400


def find_names(texts, lang):
    """word -> kind for every name found in the texts, in first-found order."""
    found = {}
    finder = _en_names if lang == "en" else _ja_names
    for text in texts:
        for piece in text_pieces.pieces(text):
            for word, kind in finder(piece).items():
                found.setdefault(word, kind)
            # Chinese and Korean titles, closings and companies, in mail of either language.
            for word, kind in zh_ko_signature.names(piece).items():
                found.setdefault(word, kind)
            # Full names in Latin letters in running sentences, in the text of either language.
            for word, kind in _en_sentence_names(piece).items():
                found.setdefault(word, kind)
            for match in _ADDRESS.finditer(piece):
                found.setdefault(match.group(0), KIND_NAME)
        # The writer's name alone on the last line, read once for the whole text.
        last = en_lines.last_line_name(text[-_LAST_LINES_CHARS:]) if lang == "en" else None
        _en_lines_names([last] if last else [], found)
    return found
