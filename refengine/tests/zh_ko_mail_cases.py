"""Chinese and Korean names as mail writes them, in Chinese, Korean and English mail: a family name
before 女士, 先生 or 小姐, the signer before 敬上, 谨启, 올림 or 배상, a person before 님 or a title and 님,
companies by (주) before their name or after it, and a name in Han or Hangul in brackets after the
same name in Latin letters that no list holds; and the words that only look like them: 先生, 女士
and 선생님 as words, 고객님, a (주) that opens a sentence, a team that signs, places.

A row is (language of the session, text, hidden, kept): no string of `hidden` may remain in the
masked mail outside the strings of `kept`, and every string of `kept` must remain."""

ROWS = [
    # A one-letter family name before a title, a full name before one, the signer before a closing.
    ("ja", "邹女士：\n\n您好！合同的修改稿已经发给您了，请查收。如有问题请随时告诉我。\n\n祝好\n\n谭嘉怡 敬上",
     ["邹", "谭嘉怡"], ["女士：", "合同的修改稿已经发给您了"]),
    ("ja", "各位：\n\n请把报销单在周五前交给财务部的蔡小姐。谢谢配合。\n\n行政部 韦立 谨启",
     ["蔡", "韦立"], ["小姐。", "行政部", "谨启"]),
    ("ja", "感谢顾思远先生昨天的介绍，我们已经和供应商约好了下周见面。\n\n此致\n敬礼\n\n销售部 彭雨桐",
     ["顾思远", "彭雨桐"], ["先生昨天的介绍", "销售部"]),
    # A full name after a word the sentence runs on from; a name as friends call one, signing.
    ("ja", "我们总经理魏国栋先生下周到深圳出差，想顺便拜访贵公司。请问周二下午方便吗？\n\n盛佳",
     ["魏国栋", "盛佳"], ["我们总经理", "先生下周到深圳出差"]),
    ("ja", "您预订的蛋糕已经做好了，明天上午可以来店里取。\n\n甜心蛋糕店 柯雨萱", ["柯雨萱", "甜心蛋糕店"], ["明天上午可以来店里取。"]),
    ("ja", "照片都整理好了，我放在网盘里，有空看看吧！\n\n阿杰", ["阿杰"], ["照片都整理好了"]),
    # (Guards against over-hiding.) 先生 and 女士 as words, after no family name; a word closing a
    # short mail as a friend's name would.
    ("ja", "明天降温，出门多穿点衣服，路滑开车慢一点！\n\n小心", [], ["出门多穿点衣服", "小心"]),
    ("ja", "先生说这件事不急，我们下周再讨论。这位女士也同意了，老先生明天会来公司。\n\n谢谢", [],
     ["先生说这件事不急", "这位女士也同意了", "老先生明天会来公司", "谢谢"]),
    # Korean: a name before 님, before a title and 님, before 올림; a company by (주).
    ("en", "윤서진 님,\n\n지난주 회의록을 첨부합니다. 확인 후 의견 부탁드립니다.\n\n감사합니다.\n\n한도윤 올림",
     ["윤서진", "한도윤"], ["님,", "지난주 회의록을 첨부합니다.", "올림"]),
    ("en", "최윤아 님께\n\n지난달 세미나 자료를 보내드립니다. 궁금하신 점은 언제든지 문의해 주세요.\n\n예준",
     ["최윤아", "예준"], ["님께", "지난달 세미나 자료를 보내드립니다."]),
    # (Guards against over-hiding.) A word that closes a short mail, on its last line.
    ("en", "오늘 저녁 정말 즐거웠어. 다음에 또 만나자!\n\n고마워", [], ["다음에 또 만나자!", "고마워"]),
    ("en", "안녕하세요, (주)새봄물산 구매팀입니다.\n주문하신 샘플은 내일 발송됩니다. 정하은 과장님께도 공유 부탁드립니다. 지난번 견적 담당도 정하은이었습니다.\n\n구매팀 드림",
     ["새봄물산", "정하은"], ["구매팀입니다.", "과장님께도", "구매팀 드림"]),
    ("en", "오늘 보내주신 견적서 잘 받았습니다. 내부 검토 후 다음 주에 회신드리겠습니다.\n\n나래건설(주) 자재팀\n남궁수아 배상",
     ["나래건설", "남궁수아"], ["내부 검토 후", "자재팀", "배상"]),
    # (Guards against over-hiding.) A company's name at the start of a longer word ("한결같이").
    ("en", "(주)한결에서 보낸 계약서를 검토했습니다. 담당자분이 한결같이 친절하셨습니다.\n\n감사합니다", ["한결"],
     ["한결같이 친절하셨습니다."]),
    # (Guards against over-hiding.) 선생님 and 고객님 as words, a (주) that opens a sentence.
    ("en", "선생님께서 말씀하신 자료를 고객님께 보내드렸습니다. (주) 표기는 빼고 보내달라고 하셨습니다.\n\n감사합니다", [],
     ["선생님께서", "고객님께", "(주) 표기는"]),
    # English mail: a name in Han or Hangul after the same name in Latin letters, a Chinese title.
    ("en", "Dear all,\n\nPlease welcome our new supplier contact, Qiao Wenbo (乔文博), who joins the call on Monday. "
     "聂女士 from their Shenzhen office will send the samples. We met them on Nanjing Road (南京路) last spring and had dinner at Golden Lotus (金莲).\n\n"
     "Best,\nMartin",
     ["Qiao", "Wenbo", "乔文博", "聂", "Martin"], ["女士 from their Shenzhen office", "Nanjing Road (南京路)", "Golden Lotus (金莲)"]),
    ("en", "Hi team,\n\nThe contract draft from 바른길(주) arrived this morning. Seo Dahye (서다혜) will review it before "
     "Friday and send comments.\n\nThanks,\nOwen",
     ["바른길", "Seo", "Dahye", "서다혜", "Owen"], ["The contract draft from", "will review it before Friday"]),
]
