"""Finding the names of people and companies in uploaded writing, deterministically.

Japanese: the word before an honorific or a title (さん, 様, 部長 ...), the name in "…と申します",
and company names with 株式会社 or 有限会社. English: capitalised names after a greeting, a
title (Mr., Ms., Dr. ...) or a closing line, and company names ending in Inc., Ltd. and the like.
Each name found is then hidden wherever it occurs in the material.
"""

import re

KIND_NAME = "name"
KIND_COMPANY = "company"

_KANJI = "\u3005\u4e00-\u9fff"
_KATAKANA = "\u30a1-\u30fa\u30fc"
_JA_WORD = "[%s%s]" % (_KANJI, _KATAKANA)

_HONORIFICS = ("さん", "様", "さま", "くん", "君", "ちゃん", "氏", "殿", "先生")
_TITLES = ("部長", "課長", "係長", "社長", "専務", "常務", "室長", "所長", "主任", "店長", "次長", "副社長")

_JA_BEFORE_TITLE = re.compile(
    r"(%s{1,4}?)(?:%s)" % (_JA_WORD, "|".join(map(re.escape, sorted(_HONORIFICS + _TITLES, key=len, reverse=True)))))
_JA_SELF = re.compile(r"(?:^|[のはが、。\s])([%s]{1,4})(?:と申します|と申し上げます)" % _KANJI)
_JA_COMPANY = re.compile(
    r"(?:株式会社|有限会社|合同会社)[%s%sA-Za-z0-9Ａ-Ｚａ-ｚ０-９&＆・]{1,12}"
    r"|[%s%sA-Za-z0-9Ａ-Ｚａ-ｚ０-９&＆・]{1,12}(?:株式会社|有限会社|合同会社)" % (_KANJI, _KATAKANA, _KANJI, _KATAKANA))
_JA_LEGAL_FORM = re.compile(r"株式会社|有限会社|合同会社")
_HIRAGANA = re.compile(r"[\u3041-\u3096\u30fc]")
_JA_NAME_CHAR = re.compile(r"[%s%s\u3041-\u3096A-Za-z0-9Ａ-Ｚａ-ｚ０-９&＆・]" % (_KANJI, _KATAKANA))
# What may follow a company name: a particle, an honorific or a mark.
_JA_AFTER_COMPANY = re.compile(
    r"の|は|が|を|に|へ|と|で|も|から|より|さん|さま|様|御中|殿|[、。，．,.!！?？」』）)\s]|$")
# Hiragana that, right after the legal form, starts ordinary text rather than a name.
_JA_PARTICLE_START = "のはがをにへとでもやな"

_CAP = r"[A-Z][a-z]+(?:[-'][A-Z][a-z]+)?"
_EN_GREETING = re.compile(r"\b(?:Dear|Hi|Hello|Hey|Thanks|Thank you),?\s+((?:%s)(?:\s+%s)?)" % (_CAP, _CAP))
_EN_TITLE = re.compile(r"\b(?:Mr|Mrs|Ms|Miss|Dr|Prof)\.?\s+(%s(?:\s+%s)?)" % (_CAP, _CAP))
_EN_CLOSING = re.compile(
    r"(?im)^(?:best regards|kind regards|regards|best|cheers|sincerely|yours sincerely|thanks|"
    r"thank you|many thanks|all the best)[,.!]?\s*\n\s*(%s(?:\s+%s)?)\s*$" % (_CAP, _CAP))
_EN_COMPANY = re.compile(
    r"\b((?:[A-Z][A-Za-z0-9&]+\s){0,3}[A-Z][A-Za-z0-9&]+,?\s(?:Inc|Ltd|LLC|Corp|Co|GmbH|plc|K\.K)\.?)(?=\W|$)")
_EN_STOP = {"Dear", "Hi", "Hello", "Hey", "Thanks", "The", "This", "That", "I", "We", "All", "Team", "Everyone"}


# Words before an honorific that address no one in particular.
_JA_STOP = {"皆", "客", "各位", "神", "奥", "担当", "担当者", "先方", "皆々", "御中"}


def _kana_company_at(text, start):
    """A company name of the form 株式会社さくら商事, whose name starts in hiragana: it runs to
    the first particle or mark after it and holds at least one character that is not
    hiragana, so that ordinary text after a bare legal form is not taken for a name."""
    begin = _JA_LEGAL_FORM.match(text, start).end()
    if begin >= len(text) or not _HIRAGANA.match(text[begin]) or text[begin] in _JA_PARTICLE_START:
        return None
    end = begin
    while end < min(len(text), begin + 12) and _JA_NAME_CHAR.match(text[end]):
        end += 1
        name = text[begin:end]
        if _JA_AFTER_COMPANY.match(text, end) and not all(_HIRAGANA.match(ch) for ch in name):
            return text[start:end]
    return None


def _ja_names(text):
    found = {}
    for match in _JA_COMPANY.finditer(text):
        found.setdefault(match.group(0), KIND_COMPANY)
    for match in _JA_LEGAL_FORM.finditer(text):
        word = _kana_company_at(text, match.start())
        if word:
            found.setdefault(word, KIND_COMPANY)
    for match in _JA_BEFORE_TITLE.finditer(text):
        word = match.group(1)
        if word in _JA_STOP:
            continue
        if not any(word in company for company in found):
            found.setdefault(word, KIND_NAME)
    for match in _JA_SELF.finditer(text):
        found.setdefault(match.group(1), KIND_NAME)
    return found


def _en_names(text):
    found = {}
    for match in _EN_COMPANY.finditer(text):
        found.setdefault(match.group(1).strip(), KIND_COMPANY)
    for pattern in (_EN_GREETING, _EN_TITLE, _EN_CLOSING):
        for match in pattern.finditer(text):
            words = [word for word in match.group(1).split() if word not in _EN_STOP]
            if words:
                found.setdefault(" ".join(words), KIND_NAME)
    return found


def find_names(texts, lang):
    """word -> kind for every name found in the texts, in first-found order."""
    found = {}
    finder = _en_names if lang == "en" else _ja_names
    for text in texts:
        for word, kind in finder(text).items():
            found.setdefault(word, kind)
    return found


def count_places(word, texts):
    if not word:
        return 0
    return sum(text.count(word) for text in texts)


def mask(text, words):
    """The text with every given word hidden, longest words first so a name inside a company
    name is not cut apart."""
    for word in sorted(words, key=len, reverse=True):
        if word:
            text = text.replace(word, "〔" + "＊" * min(len(word), 4) + "〕")
    return text
