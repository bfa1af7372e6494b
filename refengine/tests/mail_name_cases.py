"""Greetings, self-introductions and signatures as mail programs and webmail write them (no "-- "
before the signature), each with what masking must hide and what it must leave as written.

A row is (language, text, hidden, kept): no string of `hidden` may remain in the masked text,
every string of `kept` must. An empty `hidden` means nothing at all is hidden."""

EN = [
    # A company on its own line ends at the line break, under a title line or a name line.
    ("Hi Anna,\nThe contract is signed.\n\nBest regards,\nMark Lee\nSenior Manager, Sales\n"
     "Blue Harbour Trading Ltd.\nTel +44 20 7946 0000",
     ["Anna", "Mark", "Lee", "Blue Harbour", "Trading"],
     ["Senior Manager, Sales\n", "Tel +44 20 7946 0000", "Best regards,"]),
    ("Dear Ms. Chen,\nThank you for the order.\n\nSincerely,\nTaro Yamada\nMirai Shoji Co., Ltd.\n"
     "Tokyo, Japan",
     ["Chen", "Taro", "Yamada", "Mirai", "Shoji"], ["Thank you for the order.", "Tokyo, Japan"]),
    ("Best,\nEmily Clark | Account Manager\nNorthwind LLC", ["Emily", "Clark", "Northwind"],
     ["Account Manager"]),
    ("Thanks,\n\nPriya Natarajan\nSenior Engineer\n\nSee you then. Best regards, Tom", ["Priya", "Natarajan", "Tom"],
     ["Senior Engineer", "See you then."]),
    # Words that address no one in particular.
    ("Dear Colleagues,\nThe office closes early on Friday. Colleagues on leave are informed.\n\n"
     "Dear Customer,\nCustomer Service will call you back.", [],
     ["Colleagues on leave", "Customer Service"]),
    ("Dear Hiring Manager,\nPlease find my letter attached.", [], ["Hiring Manager"]),
    ("Hello Team,\nHi All,\nDear Sir or Madam,\nDear Valued Customer,\nHi There,\nThe plan holds.", [],
     ["Team", "All", "Sir or Madam", "Valued Customer", "There"]),
    ("Thanks, Monday works for me. See you Monday.", [], ["Monday works", "See you Monday"]),
    ("Cheers, Mate\n\nKind regards,\nAccounts Payable", [], []),
    ("Thanks, Looking forward to it.\nThanks, Sounds good.\nThanks, Perfect timing on the draft.", [],
     ["Looking forward", "Sounds good", "Perfect timing"]),
    # A greeting's or a title's word inside another word greets no one.
    ("The helpdesk moved to the eHello Portal, which replaces the old one.", [], ["eHello Portal"]),
    # A name that is also an ordinary word is hidden where it names someone only.
    ("Hi Will,\nWill you send the draft? I will check it and ask Will later.", ["Hi Will", "ask Will"],
     ["Will you send the draft?", "I will check"]),
    # A closing after a greeting line is no part of the name.
    ("Thanks Mike\nKind regards,\nAnna Berg", ["Mike", "Anna", "Berg"], ["Kind regards,"]),
    ("Hi Mike,\nsee below.\nKind regards,\nSara", ["Mike", "Sara"], ["Kind regards,"]),
    ("Thanks John for the quick reply.\n\nCheers,\nSam\n\nSent from my iPhone", ["John", "Sam"],
     ["for the quick reply", "Sent from my iPhone"]),
    # The name on the closing's own line.
    ("I will send the figures on Friday.\n\nMany thanks, Tom", ["Tom"], ["Many thanks,", "on Friday."]),
    ("Please see the attached draft.\n\nSincerely, Ruth", ["Ruth"], ["Sincerely,", "attached draft."]),
    # Names with an apostrophe, initials, particles or a capital outside ASCII, and a company
    # word that opens with one.
    ("Best regards,\nSean O\u2019Brien\n\nSean will call you.", ["Sean", "Brien"], ["Best regards,", "will call you."]),
    ("Kind regards,\nA. K. Singh\nSingh will join the call.", ["A. K.", "Singh"], ["Kind regards,", "will join the call."]),
    ("Best,\nJan van der Berg\nPlease copy van der Berg on the reply.", ["Jan", "van der", "Berg"],
     ["Please copy", "on the reply."]),
    ("Hi \u0141ukasz,\nthe files are attached.\nThanks.\n\nBest,\n\u00c5sa Lindqvist",
     ["\u0141ukasz", "\u00c5sa", "Lindqvist"], ["the files are attached."]),
    ("We ordered the pumps from M\u00fcller Anlagenbau GmbH last week.", ["M\u00fcller", "Anlagenbau"],
     ["We ordered the pumps from", "last week."]),
    # A company line with no legal form under the name and title, or after "|" on the title's line.
    ("Best regards,\nEmily Clark\nAccount Manager\nNorthwind Traders\nTel +1 555 0100",
     ["Emily", "Clark", "Northwind"], ["Account Manager", "Tel +1 555 0100"]),
    ("Thanks,\nDavid Kim\nSenior Engineer | Contoso Robotics\nhttps://example.com", ["David", "Kim", "Contoso"],
     ["Senior Engineer |", "https://example.com"]),
    # (Guards against over-hiding.) A line under the name over another that reads as a company
    # is a title in another language, not the company; a unit's line there is the writer's unit.
    ("Kind regards,\nPilar Ondarra\nDirección Comercial\nBodegas Txindoki S.L.", ["Pilar", "Ondarra", "Txindoki"],
     ["Dirección Comercial"]),
    ("Saludos,\nPilar Ondarra\nDepartamento Comercial\nTel. +34 943 00 00 00", ["Pilar", "Ondarra"],
     ["Departamento Comercial", "Tel. +34 943 00 00 00"]),
    # (Guards against over-hiding.) A department under the title is the writer's unit.
    ("Best regards,\nEmily Clark\nAccount Manager\nSales & Marketing\nTel +1 555 0100", ["Emily", "Clark"],
     ["Sales & Marketing", "Account Manager"]),
    ("Best,\nJohn Smith\nHead of Sales\nEMEA", ["John", "Smith"], ["Head of Sales\nEMEA"]),
    # A given name that is also a word is hidden where it stands as the name only: never the
    # month, the verb or the noun.
    ("Hi June,\nThe review moved to June 3, or 5 June at the latest. Early June suits the team.\n\nBest,\nSam",
     ["Hi June", "Sam"], ["June 3", "5 June", "Early June"]),
    ("Can we meet on May 20? Late May is busy.\n\nRegards, May", ["Regards, May"], ["May 20", "Late May"]),
    ("Hi Hope,\nHope all is well. Hope you had a good trip.\n\nThanks, Dan", ["Hi Hope", "Dan"],
     ["Hope all is well.", "Hope you had"]),
    ("Dear Summer,\nThis Summer the office closes early. Summer hours start next week.\n\nKind regards,\nLeo Park",
     ["Dear Summer", "Leo", "Park"], ["This Summer the office", "Summer hours start"]),
    ("Hi Will,\nWill do. Will send the notes tonight.\n\nCheers,\nAnna", ["Hi Will", "Anna"],
     ["Will do.", "Will send the notes"]),
    # "Co., Ltd." whole, in capitals too.
    ("Best regards,\nKenji Sato\nMIRAI SHOJI CO., LTD.\nTokyo", ["Kenji", "Sato", "MIRAI", "SHOJI", "LTD"],
     ["Tokyo"]),
    # Legal forms, written out, short, compound and in capitals.
    ("We signed with Northwind Traders Limited and Fabrikam Corporation. Contoso Pte. Ltd. in "
     "Singapore, Alpine Werke AG, Lumiere SAS, Tulip Holding B.V. and ACME INC. joined. Smith & Sons "
     "Ltd sent the invoice.",
     ["Northwind", "Fabrikam", "Contoso", "Alpine", "Lumiere", "Tulip", "ACME", "Smith", "Sons"],
     ["We signed with", "in Singapore", "joined.", "sent the invoice."]),
]

JA = [
    # The word before a legal form written without a particle is the writer's.
    ("昨日株式会社あおば建設に伺い、見積もりをいただきました。", ["あおば建設"], ["昨日", "に伺い"]),
    ("本日株式会社みらい商事の佐藤様からお電話がありました。", ["みらい商事", "佐藤"], ["本日", "からお電話"]),
    ("先週株式会社ひかり電機と契約を結びました。", ["ひかり電機"], ["先週", "と契約"]),
    ("弊社株式会社みどり物流は来月移転します。", ["みどり物流"], ["弊社", "は来月移転"]),
    ("来年株式会社になります。各株式会社の代表と、両株式会社の役員が集まります。株式会社化しました。"
     "株式会社設立の手続きも進めます。", [], []),
    ("本日佐藤様よりご連絡がありました。", ["佐藤"], ["本日"]),
    # Signatures and self-introductions without an honorific.
    ("お世話になっております。\n見積書をお送りします。\n\nよろしくお願いいたします。\n\n株式会社みらい商事\n"
     "営業部　山田　太郎\nTEL: 03-1234-5678",
     ["山田", "太郎", "みらい商事"], ["営業部", "TEL: 03-1234-5678", "よろしくお願いいたします。"]),
    ("資料を添付します。\nよろしくお願いします。\n\n山田 太郎", ["山田", "太郎"], ["資料を添付します。"]),
    ("了解しました。\n\nみらい商事 山田", ["山田", "みらい商事"], ["了解しました。"]),
    ("お世話になっております。みらい商事の山田です。\n資料をお送りします。", ["山田", "みらい商事"],
     ["お世話になっております。", "資料をお送りします。"]),
    ("お疲れ様です。営業部の高橋です。\n会議室を予約しました。", ["高橋"], ["営業部の", "会議室を予約"]),
    ("ご確認ください。\n\n㈱あおば建設 高橋", ["あおば建設", "高橋"], ["ご確認ください。"]),
    ("明日伺います。\nよろしくお願いします。\n山田", ["山田"], ["明日伺います。"]),
    # A reading in kana spells the name too.
    ("お世話になっております。\n資料をお送りします。\nよろしくお願いいたします。\n\n山田　太郎（やまだ　たろう）\n株式会社みらい",
     ["山田", "太郎", "やまだ", "たろう", "みらい"], ["資料をお送りします。"]),
    # (Its last part guards against over-hiding.) A reading's part alone in hiragana is a word.
    ("まことにありがとうございます。\nよろしくお願いします。\n\n木村 誠（きむら まこと）", ["木村", "誠", "きむら"],
     ["まことにありがとうございます。"]),
    # A name under a unit's line, and a full name after a unit and a title, with no closing.
    ("お世話になっております。\n見積書を添付します。\n\n技術部\n木村 誠\n大阪市北区梅田\nTEL 03-1111-2222\n\niPhoneから送信",
     ["木村", "誠"], ["技術部", "見積書を添付します。", "大阪市北区梅田"]),
    ("お世話になっております。\n図面を修正しました。\n\n製造部　課長　田中 一郎\n\n本メールは機密情報を含みます。"
     "誤って受信された場合は削除してください。", ["田中", "一郎"], ["製造部　課長", "本メールは機密情報を含みます。"]),
    # A self-introduction as the mail's first line, and (a guard against over-hiding) a reply's word there.
    ("佐々木です。\n明日の打ち合わせは10時からでお願いします。", ["佐々木"], ["明日の打ち合わせ"]),
    ("了解です。\n明日伺います。", [], []),
    ("見積書です。\nご確認ください。\n\n本日休業です。", [], []),
    # A kana company after 有限会社 or 合同会社, and (a guard) ordinary words after them.
    ("有限会社さくらに見積もりを依頼しました。合同会社ひかりからも届きました。合同会社かわにしの方にも。",
     ["さくら", "ひかり", "かわにし", "にしの"], ["に見積もりを依頼しました。", "からも届きました。", "の方にも。"]),
    ("有限会社ばかりの地域です。合同会社など新しい形も増えました。", [], []),
    # A name alone on the mail's last line after a request.
    ("資料を添付しました。\nご確認をお願いします。\n\n田中", ["田中"], ["ご確認をお願いします。"]),
    ("田中です。\n資料を添付しました。", ["田中"], ["資料を添付しました。"]),
    # (Guards against over-hiding.) An ordinary word alone there names no one.
    ("会議の件、ご確認をお願いします。\n\n明日", [], []),
    ("よろしくお願いします。\n\n追伸", [], []),
    # Shops called by their trade name no one.
    ("八百屋さんで野菜を買いました。パン屋さんにも寄りました。", [], []),
    # A company in Latin letters with its legal form, the comma in full width.
    ("よろしくお願いします。\n\nMirai Shoji Co.，Ltd.\n山田 太郎", ["Mirai", "Shoji", "Ltd", "山田", "太郎"], []),
    # ...and its full stop with it before a particle.
    ("先日はContoso Co., Ltd.の皆様にお会いしました。", ["Contoso", "Ltd", ".の"], ["の皆様にお会いしました。"]),
    # A name with its honorific on the line is the addressee, found without the honorific.
    ("以上、よろしくお願いします。\n山田様", ["山田"], ["様"]),
    ("以上、よろしくお願いいたします。\n━━━━━━━━━━\nひかり電機株式会社\n技術部 主任\n鈴木 一郎\n━━━━━━━━━━",
     ["鈴木", "一郎", "ひかり電機"], ["技術部 主任"]),
    ("引き続きよろしくお願いいたします。\n\n------------------------------\n株式会社みらい商事\n営業部 第一営業課　課長\n"
     "山田　太郎（Taro Yamada）\n〒100-0005 東京都千代田区丸の内1-2-3\nTEL: 03-1234-5678 / FAX: 03-1234-5679\n"
     "------------------------------", ["山田", "太郎", "Taro", "Yamada", "みらい商事"], ["第一営業課　課長", "丸の内1-2-3"]),
    ("よろしくお願いします。\n\n山田 太郎\n株式会社みらい商事 営業部\n〒100-0001 東京都千代田区", ["山田", "太郎", "みらい商事"],
     ["営業部", "東京都千代田区"]),
    # Short lines after a closing that are no signature's, and a unit's line in the text.
    ("よろしくお願いします。\n\n場所 本社\n日時 来週月曜\n持ち物は特にありません。\n営業部 定例会議\nの議題を送ります。", [],
     []),
    ("会議のご案内です。\n\n日時 来週月曜\n場所 本社", [], []),
    # Ordinary phrases before 様, さん and 部長 name no one, and what is found is not cut out of
    # other words.
    ("お忙しい中様々なご意見をいただきありがとうございます。中間報告と中心となる課題をまとめました。", [], []),
    ("お子様の送迎があるため、子供の予定に合わせます。電子版の様子を見て調子を確かめます。", [], []),
    ("営業部長に確認したところ、営業時間は変わりません。", [], []),
    ("今回様々な案が出ました。現場様子を見て、経理部長と技術部長さんに報告します。お隣さんと王様の話も。", [], []),
    ("仕様書を同様に確認しました。多様な意見があり、仕事の進め方を変えました。", [], []),
    ("メーカーさんと業者さんに確認します。ご苦労様です。お疲れ様でした。", [], []),
    ("林さんにもお伝えください。森林の資料は林業の方へ。", ["林さん"], ["森林", "林業"]),
    ("田中部長にご確認いただき、中間報告は田中から送ります。", ["田中"], ["中間報告"]),
]
