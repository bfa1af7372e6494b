"""Chinese and Korean names as mail of any language writes them: a family name before 女士, 先生
or 小姐 ("周女士", "陈晓玲女士"), the signer before a closing ("何静 敬上", "张磊谨启", "박지훈 올림", "최유진
배상"), a person before 님 ("김민수님", "이서연 팀장님"), a company by its Korean legal form ("(주)한빛테크",
"한빛테크(주)", "주식회사 한빛테크"), and the name in Han or Hangul in brackets after the same name in
Latin letters when those spell a Chinese or Korean name ("Liang Qiuyu (梁秋雨)", not "Golden Dragon
(金龙)"), which no list need hold. In Chinese mail, the signer alone on one of the last lines, or after
the unit, is the writer's too ("市场部 何静"), as is a name as friends call one there ("小雨"); in Korean
mail, a name alone on the last line after a sentence ("민서").

A family name is one of the common ones (data below): a Han letter before a title is a name only
when it is one, so that "这位女士" and "老先生" stay; letters that are also the commonest
particles ("于", "向", "和") are left out of the list, as a sentence runs them on into the title.
"""

import re

from . import name_words

KIND_NAME = name_words.KIND_NAME
KIND_COMPANY = name_words.KIND_COMPANY

# The common Chinese family names, in simplified and traditional letters.
ZH_FAMILY = set(
    "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟"
    "谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵钱严覃武戴莫孔汤温康施牛樊葛邢齐易乔"
    "伍庞颜倪庄聂章鲁岳翟殷詹申欧耿兰焦俞左柳甘祝包宁尚符舒阮柯纪梅童凌毕季裴霍涂苗谷盛曲翁冉骆蓝游辛靳管柴蒙"
    "鲍喻祁蒲房滕屈饶牟艾尤穆卓缪简项麦褚娄窦戚岑党费卜冷晏席卫米柏宗瞿桂佟臧闵苟邬卞姬仇栾隋刁荣巫寇桑郎甄丛"
    "仲虞敖巩佘池匡"
    "張劉陳楊黃趙吳孫馬羅鄭謝許韓馮鄧蕭蔣葉蘇呂盧鍾譚陸範賈韋鄒閆龍賀顧龔錢嚴湯顏莊聶魯蘭寧紀畢駱藍鮑饒項麥"
    "竇黨費衛閔欒榮鞏歐")
ZH_COMPOUND_FAMILY = ("欧阳", "歐陽", "司马", "司馬", "上官", "诸葛", "諸葛", "东方", "東方", "皇甫", "令狐", "慕容", "夏侯",
                      "尉迟", "公孙", "公孫", "长孙", "長孫", "宇文", "端木", "司徒", "澹台", "轩辕", "軒轅")
# The common Korean family names, one syllable or two.
KO_FAMILY = set(
    "김이박최정강조윤장임한오서신권황안송류유홍전고문양손배백허남심노하곽성차주우구민진나지엄채원천방공현함변염"
    "여추도소석선설마길연위표명기반왕금옥육인맹제모탁국어은편용예경봉")
KO_COMPOUND_FAMILY = ("황보", "남궁", "제갈", "선우", "독고", "사공", "서문")

# The titles after a Chinese name. 先生 is also the Japanese honorific, which the Japanese rules
# read in Japanese text.
ZH_TITLES = ("女士", "小姐", "先生", "太太")
ZH_TITLE = re.compile("|".join(ZH_TITLES))
_ZH_TITLES_IN_JAPANESE = re.compile("女士|小姐|太太")
# The letters a Chinese sentence runs on into a name with ("请林女士", "感谢陈晓玲女士", "和周女士"): a
# name may start right after them.
_ZH_BEFORE_NAME = set("的和与跟同给请谢向对及把被让由在为是问找致等位见叫说我您你他她们了人到将从以经今昨明天与和、")
# Letters that a given name does not hold, being the words around it ("谢谢李先生").
_ZH_NOT_GIVEN = set("的了和与跟同给请谢向对及把被让由在为是我您你他她们这那位个些说见叫问找感到将从以之")
# The closings a Chinese writer signs after their name with, and the Korean ones.
_ZH_SIGN = re.compile("[ \u3000]*(?:敬上|谨上|謹上|谨启|謹啟|谨啓|敬启|敬啟|拜上|敬呈|顿首|頓首)$")
_KO_SIGN = re.compile("[ \u3000]*(?:올림|드림|배상)$")
# Words before a closing that sign for a group, not a person.
_ZH_GROUP = ("全体", "员工", "同仁", "团队", "同事", "全家", "大家", "同学", "家人", "本人")
# Chinese units and companies before the signer ("市场部 何静", "星河科技有限公司 张磊").
_ZH_ORG_END = re.compile("(?:部|处|科|组|室|中心|公司|集团|团队|工作室|事务所|银行|学校|大学|学院|医院|协会|店|馆|厂)$")
_ZH_COMPANY_END = re.compile("(?:公司|集团|工作室|事务所|银行|店|馆|厂)$")
# Lines a Chinese mail closes with before the signer.
_ZH_CLOSING_LINE = re.compile("^(?:此致|敬礼|此致敬礼|祝好|祝商祺|顺祝商祺|顺颂商祺|顺颂时祺|顺祝|谢谢|多谢|感谢|祝工作顺利|"
                              "祝一切顺利|期待您的回复|盼复|致礼|顺颂|商祺|敬祝)[！!。，,]*$")
# A name as friends call one, on the mail's last line ("小雨", "阿明"), but for the words so written.
_ZH_NICKNAME = re.compile("^[小阿][\u4e00-\u9fff]$")
_ZH_NOT_NICKNAMES = {"小心", "小结", "小计", "小时", "小组", "小姐", "小孩", "小事", "阿姨", "阿婆", "阿公"}
# Words that stand alone on a Chinese mail's last lines and name no one.
_ZH_ALONE_WORDS = {"谢谢", "多谢", "感谢", "此致", "敬礼", "祝好", "商祺", "顺祝", "盼复", "附件", "致礼", "再见", "保重",
                   "好的", "收到", "明白", "了解", "辛苦", "加油", "晚安", "早安", "您好", "你好", "大家好", "以上"}
# Korean titles before 님 or after a name ("이서연 팀장님", "김민수 과장 올림"), and the words before 님
# that name no one ("고객님", "선생님", "여러분").
KO_TITLES = ("회장", "부회장", "사장", "부사장", "대표", "대표이사", "이사", "상무", "전무", "본부장", "실장", "부장", "차장",
             "과장", "대리", "주임", "사원", "팀장", "파트장", "센터장", "원장", "교수", "박사", "선생", "변호사", "세무사",
             "회계사", "기자", "작가", "매니저", "책임", "선임", "수석", "연구원", "담당", "담당자", "간사", "총무", "국장",
             "소장", "지점장", "점장", "위원", "위원장", "의원", "교장", "교감", "감독", "코치", "목사", "신부", "수녀")
_KO_NOT_NAMES = {"고객", "회원", "여러", "하느", "하나", "어머", "아버", "할머", "할아버", "아드", "사모", "선배", "후배",
                 "사부", "임금", "부모", "학부모", "보호자", "관계자", "신청자", "참석자", "구매자", "주인", "손", "형", "누",
                 "스", "주", "달", "해", "별", "따", "님", "귀하", "여러분", "모두", "다들", "우리", "저희", "가족", "친구",
                 "동료", "팀원", "직원", "학생", "선생", "교수", "사장", "대표", "담당", "고객센터", "관리자", "운영자"}
_KO_SIGN_GROUPS = ("일동", "팀", "부", "과", "실", "센터", "사무국", "운영진", "드림", "담당자", "직원")
# The particles and endings a Korean word runs on with after a company's name ("(주)한빛테크의").
_KO_PARTICLES = ("에서는", "에서", "에게", "으로", "입니다", "이며", "와", "과", "의", "은", "는", "이", "가", "을", "를",
                 "에", "로", "도", "께", "만")
# What may follow a Korean name in its word: a particle, 님 or 씨, a title, a company's form.
KO_AFTER_NAME = re.compile("(?:님|씨|께서|께|에게서|에게|한테|에서|으로|라는|이며|이고|입니다|이에요|예요|측|이|가|은|는|을|를|의|"
                           "에|와|과|도|만|로|랑|부터|까지|아|야|나|이나|하고|보다|처럼|만큼)+(?![\uac00-\ud7a3])|"
                           "였|이었|입니|이에|이시|이세|이라|라고|[(（]주[)）]|%s" % "|".join(
                               sorted(KO_TITLES, key=len, reverse=True)))
_KO_LEGAL_FORM = "[(（]주[)）]|㈜|주식회사|유한회사"
_KO_NAME_CHARS = "\uac00-\ud7a3A-Za-z0-9&"
_KO_COMPANY_AFTER = re.compile("(?:%s)[ \u3000]?([%s]{2,16})" % (_KO_LEGAL_FORM, _KO_NAME_CHARS))
_KO_COMPANY_BEFORE = re.compile("(?<![%s])([%s]{2,16})[ \u3000]?(?:%s)" % (_KO_NAME_CHARS, _KO_NAME_CHARS, _KO_LEGAL_FORM))
_KO_WORD_ENDS = ("습니다", "니다", "세요", "어요", "아요", "해요", "이다", "하다")
_HANGUL = re.compile("[\uac00-\ud7a3]")
_KO_NIM = re.compile("(?<![\uac00-\ud7a3])([\uac00-\ud7a3]{1,5})(?:[ \u3000]([\uac00-\ud7a3]{2,5}))?님")
_KANA = re.compile("[\u3041-\u3096\u30a1-\u30fa]")
_HAN = re.compile("[\u4e00-\u9fff]")
# The words of Chinese mail that no Japanese mail writes in kanji alone.
_ZH_MARKS = re.compile("[您们这请吗呢吧的了是我你他她说么个没还给让对谢门车开东见问时间发过动产进远运边选关应从头买卖钱电话网报"
                       "场实现這說麼個沒還給讓對嗎謝們，]")
# The name in Han or Hangul in brackets after the same name in Latin letters.
_LATIN_WORD = "[A-Z][A-Za-z'\u2019]*(?:-[A-Za-z]+)?"
_BRACKETED = re.compile(r"((?:%s[ \t]+){1,2}%s)[ \t]*[(\uff08]([\u4e00-\u9fff]{2,4}|[\uac00-\ud7a3]{2,4})[)\uff09]" % (
    _LATIN_WORD, _LATIN_WORD))
# Words in Latin letters that open no name, or that name a place or a thing ("Nanjing Road (南京路)").
_NOT_NAME_WORDS = {
    "Mr", "Mrs", "Ms", "Dr", "Prof", "Miss", "Dear", "Hi", "Hello", "Thanks", "Contact", "Our", "My", "Your", "The",
    "With", "From", "To", "And", "Ask", "Call", "Meet", "Please", "Manager", "Director", "Engineer", "Colleague",
    "Road", "Street", "St", "Avenue", "Lane", "District", "Province", "City", "Town", "County", "Village", "Park",
    "Office", "Branch", "Group", "Bank", "University", "College", "School", "Hospital", "Hotel", "Restaurant",
    "Center", "Centre", "Station", "Airport", "Bridge", "Temple", "Mountain", "River", "Lake", "Island", "Tower",
    "Building", "Plaza", "Square", "Market", "Mall", "Company", "Team", "Department", "Dept", "Ltd", "Inc", "Co",
    "Limited", "Tea", "Noodles", "Soup", "Rice", "Chicken", "Beef", "Pork", "Festival", "Garden", "Palace", "Hall"}


# Latin words that spell a Chinese name, in pinyin or as Hong Kong and Taiwan write it ("Qiuyu",
# "Cheung", "Hsu"), or a Korean one ("Haneul", "Park"); English words do not ("Golden Dragon").
_ZH_SYLLABLE = "(?:zh|ch|sh|ts|hs|kw|gw|[bpmfdtnlgkhjqxrzcsyw])?(?:[aeiou]{1,3}|v)(?:ng|n|m|k|p|t)?"
_KO_SYLLABLE = "(?:kk|tt|pp|ss|jj|ch|sh|kw|gw|[gkndtrlmbpsjhwy])?[aeiouy]{1,3}(?:ng|lk|rk|[kntlmp])?"
_ROMANISED = {"zh": re.compile("(?i)(?:%s){1,3}(?:[-'\u2019](?:%s){1,2})?" % (_ZH_SYLLABLE, _ZH_SYLLABLE)),
              "ko": re.compile("(?i)(?:%s){1,3}(?:[-'\u2019](?:%s){1,2})?" % (_KO_SYLLABLE, _KO_SYLLABLE))}


def is_chinese(text):
    """Whether the text is written in Chinese: Han letters and no kana, and Chinese words."""
    return not _KANA.search(text) and bool(_HAN.search(text)) and bool(_ZH_MARKS.search(text))


def zh_family_first(word):
    """The family name that opens the word, or ""."""
    if word[:2] in ZH_COMPOUND_FAMILY:
        return word[:2]
    return word[0] if word and word[0] in ZH_FAMILY else ""


def _ko_family_first(word):
    if word[:2] in KO_COMPOUND_FAMILY:
        return word[:2]
    return word[0] if word and word[0] in KO_FAMILY else ""


def _zh_name(word):
    """Whether the word of two to four Han letters reads as a Chinese full name."""
    family = zh_family_first(word)
    given = word[len(family):]
    return bool(family) and 1 <= len(given) <= 2 and not _ZH_NOT_GIVEN.intersection(given) \
        and word not in _ZH_ALONE_WORDS and not word.startswith(_ZH_GROUP)


def _add_zh(word, found):
    found.setdefault(word, KIND_NAME)
    given = word[len(zh_family_first(word)):]
    if len(given) == 2:
        found.setdefault(given, KIND_NAME)


def _add_ko(word, found):
    # Its given name alone is often a word too ("지원", "하늘"): the name is hidden whole.
    found.setdefault(word, KIND_NAME)


def _zh_titled(text, found):
    titles = ZH_TITLE if is_chinese(text) else _ZH_TITLES_IN_JAPANESE if _KANA.search(text) else ZH_TITLE
    for match in titles.finditer(text):
        at = match.start()
        # The one-letter family name right before the title, after a mark or the words a
        # sentence runs on with ("您好，林女士", "谢谢李先生"); else the full name of two or three
        # letters ("感谢陈晓玲女士"); else the family name alone.
        if at == 0 or not _HAN.match(text[at - 1]):
            continue
        chosen = None
        for size in (1, 2, 3, 4):
            start = at - size
            word = text[start:at]
            if start < 0 or not _HAN.match(word[0]):
                break
            opens = start == 0 or not _HAN.match(text[start - 1]) or text[start - 1] in _ZH_BEFORE_NAME
            if not opens:
                continue
            if size == 1 and word in ZH_FAMILY or size > 1 and _zh_name(word):
                chosen = word
                break
        # A full name after a word the sentence runs on from ("董事长邓建华先生").
        chosen = chosen or next((text[at - size:at] for size in (3, 2)
                                 if at >= size and _HAN.match(text[at - size]) and _zh_name(text[at - size:at])), None)
        if chosen is None and text[at - 1] in ZH_FAMILY:
            chosen = text[at - 1]
        if chosen:
            _add_zh(chosen, found)


def _lines(text):
    return [line.strip(" \u3000\t\r") for line in text.split("\n")]


def _zh_signer(line):
    """The signer a Chinese line ends with, after a unit or a company or alone: (name, orgs)."""
    tokens = [token for token in re.split("[ \u3000]+", line) if token]
    if not tokens:
        return None
    last = tokens[-1]
    orgs = tokens[:-1]
    if len(last) > 4:
        # Written together with the unit before it ("市场部何静").
        for size in (3, 2):
            head, word = last[:-size], last[-size:]
            if _ZH_ORG_END.search(head) and _zh_name(word):
                return word, orgs + [head]
        return None
    if not (2 <= len(last) <= 4 and all(_HAN.match(ch) for ch in last) and _zh_name(last)):
        return None
    if not all(_ZH_ORG_END.search(org) for org in orgs):
        return None
    return last, orgs


def _zh_orgs(orgs, found):
    for org in orgs:
        if _ZH_COMPANY_END.search(org) and len(org) > 4:
            found.setdefault(org, KIND_COMPANY)


def _zh_signatures(text, found):
    lines = _lines(text)
    for line in lines:
        match = _ZH_SIGN.search(line)
        if match and match.start():
            signer = _zh_signer(line[:match.start()])
            if signer:
                _add_zh(signer[0], found)
                _zh_orgs(signer[1], found)
    if not is_chinese(text):
        return
    # The signer alone on one of the mail's last lines, or after a closing line.
    filled = [at for at, line in enumerate(lines) if line]
    last = filled[-4:]
    for at in last:
        line = lines[at]
        if len(line) > 24 or _ZH_CLOSING_LINE.match(line):
            continue
        above = next((lines[up] for up in range(at - 1, -1, -1) if lines[up]), "")
        closes = bool(_ZH_CLOSING_LINE.match(above)) or bool(re.search("[。！？!?]$", above)) or at == filled[-1]
        signer = _zh_signer(line) if closes else None
        if closes and at == filled[-1] and _ZH_NICKNAME.match(line) and line not in _ZH_NOT_NICKNAMES:
            found.setdefault(line, KIND_NAME)
        if signer:
            _add_zh(signer[0], found)
            _zh_orgs(signer[1], found)


def _ko_person(tokens):
    """The name among the tokens before a Korean closing or 님: the last, or the one before a
    title ("김민수 과장"), if it reads as a name."""
    while tokens and tokens[-1] in KO_TITLES:
        tokens = tokens[:-1]
    if not tokens:
        return None
    word = tokens[-1]
    if not (2 <= len(word) <= 4 and all(_HANGUL.match(ch) for ch in word)) or word in _KO_NOT_NAMES \
            or word.endswith(_KO_SIGN_GROUPS) or word.endswith(KO_TITLES) and not _ko_family_first(word):
        return None
    return word


def _ko_signatures(text, found):
    for line in _lines(text):
        match = _KO_SIGN.search(line)
        if match and match.start():
            word = _ko_person(re.split("[ \u3000]+", line[:match.start()].strip()))
            if word:
                _add_ko(word, found)


def _ko_before_nim(word):
    """The name in the word written before 님, or None: the word, or what is before the title it
    ends with ("박지성과장" of "박지성과장님"), if it reads as a name."""
    for title in sorted(KO_TITLES, key=len, reverse=True):
        if word.endswith(title):
            return _ko_person([word[:-len(title)]]) if len(word) - len(title) >= 2 else None
    return _ko_person([word])


def _ko_honorific(text, found):
    for match in _KO_NIM.finditer(text):
        first, second = match.groups()
        if second is None:
            word = _ko_before_nim(first)
        elif second in KO_TITLES:
            # A name before the title across a space ("이서연 팀장님").
            word = _ko_person([first])
        else:
            word = _ko_before_nim(second)
        if word:
            _add_ko(word, found)
    # "김민수 님": the name before 님 across a space.
    for match in re.finditer("(?<![\uac00-\ud7a3])([\uac00-\ud7a3]{2,4})[ \u3000](?=님)", text):
        word = _ko_person([match.group(1)]) if KO_AFTER_NAME.match(text, match.end()) else None
        if word:
            _add_ko(word, found)


# A Korean name alone on the mail's last line, after a sentence ("민서"): not a word that closes a
# short mail there, nor one ending as a verb or an adjective does ("고마워", "화이팅", "안녕").
_KO_ALONE = re.compile("^[\uac00-\ud7a3]{2,4}$")
_KO_SENTENCE_END = re.compile("[.!?~。！？]$|(?:요|다|죠|까|네)$")
_KO_NOT_ALONE_ENDS = ("요", "다", "해", "워", "어", "아", "지", "네", "자", "게", "세", "까", "죠", "용", "당", "함", "음",
                      "임", "중", "림", "상", "동")
_KO_SIGN_OFFS = {"안녕", "감사", "화이팅", "파이팅", "최고", "대박", "그럼", "이만", "나중에", "내일", "오늘", "다음에",
                 "사랑", "건강", "행복", "축하", "수고", "부탁", "총총", "답장", "회신", "확인", "참고", "첨부", "이상", "끝",
                 "또봐", "잘가", "잘자", "바이", "빠이", "땡큐", "굿밤", "좋은하루", "주말잘보내"}


def _ko_last_line(text, found):
    lines = [line for line in _lines(text) if line]
    if len(lines) < 2:
        return
    word, above = lines[-1], lines[-2]
    if _KO_ALONE.match(word) and _KO_SENTENCE_END.search(above) and word not in _KO_SIGN_OFFS \
            and word not in _KO_NOT_NAMES and not word.endswith(_KO_NOT_ALONE_ENDS) and word not in KO_TITLES:
        _add_ko(word, found)


def _ko_core(word):
    for particle in _KO_PARTICLES:
        if word.endswith(particle) and len(word) - len(particle) >= 2:
            return word[:-len(particle)]
    return word


def _ko_companies(text, found):
    for pattern, after in ((_KO_COMPANY_AFTER, True), (_KO_COMPANY_BEFORE, False)):
        for match in pattern.finditer(text):
            name = match.group(1)
            spaced = " " in match.group(0) or "\u3000" in match.group(0)
            if after:
                core = _ko_core(name)
                if core != name and spaced or name.endswith(_KO_WORD_ENDS):
                    # A sentence after the form written apart, not a name ("(주) 표기는").
                    continue
            else:
                core = name
            if after and match.start() and re.match("[%s]" % _KO_NAME_CHARS, text[match.start() - 1]):
                # The form ends the name before it ("나래건설(주) 자재팀").
                continue
            if len(core) < 2 or core in _KO_NOT_NAMES or core.endswith(_KO_SIGN_GROUPS):
                continue
            found.setdefault(match.group(0)[:match.start(1) - match.start()] + core if after else match.group(0),
                             KIND_COMPANY)
            found.setdefault(core, KIND_COMPANY)


def _bracketed(text, found):
    for match in _BRACKETED.finditer(text):
        words = match.group(1).split()
        script = match.group(2)
        family = zh_family_first(script) if _HAN.match(script) else _ko_family_first(script)
        while words and words[0] in _NOT_NAME_WORDS:
            words = words[1:]
        romanised = _ROMANISED["zh" if _HAN.match(script) else "ko"]
        if not family or len(words) < 2 or _NOT_NAME_WORDS.intersection(words) \
                or not all(romanised.fullmatch(word) for word in words):
            continue
        found.setdefault(" ".join(words), KIND_NAME)
        for word in words:
            found.setdefault(word, KIND_NAME)
        if _HAN.match(script):
            _add_zh(script, found)
        else:
            _add_ko(script, found)


def names(text):
    """word -> kind for the Chinese and Korean names the text holds in the shapes above."""
    found = {}
    han = bool(_HAN.search(text))
    hangul = bool(_HANGUL.search(text))
    if han:
        _zh_titled(text, found)
        _zh_signatures(text, found)
    if hangul:
        _ko_signatures(text, found)
        _ko_honorific(text, found)
        _ko_companies(text, found)
        _ko_last_line(text, found)
    if han or hangul:
        _bracketed(text, found)
    return found
