"""The words the name finder reads mail by: honorifics and titles, the ordinary words that stand
where a name could, and the parts of a signature that are no name."""

import re

KIND_NAME = "name"
KIND_COMPANY = "company"

KANJI = "\u3005\u4e00-\u9fff"
KATAKANA = "\u30a1-\u30fa\u30fc"


def _latin(test):
    return "".join(chr(code) for code in range(0xC0, 0x250) if test(chr(code)))


# Latin capitals and small letters, those of the languages written with accents and strokes too
# ("Łukasz", "Åsa", "Müller", "Ørsted").
LATIN_UPPER = "A-Z" + _latin(str.isupper)
LATIN_LOWER = "a-z" + _latin(str.islower)
LATIN = LATIN_UPPER + LATIN_LOWER

HONORIFICS = ("さん", "様", "さま", "くん", "君", "ちゃん", "氏", "殿", "先生")
TITLES = ("部長", "課長", "係長", "社長", "専務", "常務", "室長", "所長", "主任", "店長", "次長", "副社長")
# Letters after an honorific's that make it an ordinary word: 様々, 様子, 様式, さまざま, 氏名.
_NOT_HONORIFIC_AFTER = {"様": "[々子式相態]", "さま": "ざま", "氏": "名", "殿": "[堂下]"}


def _honorific_pattern(word):
    after = _NOT_HONORIFIC_AFTER.get(word)
    return re.escape(word) + ("(?!%s)" % after if after else "")


HONORIFIC_ALT = "|".join(_honorific_pattern(word) for word in sorted(HONORIFICS + TITLES, key=len, reverse=True))
HONORIFIC = re.compile(HONORIFIC_ALT)

# Words before an honorific or a title that name no one: those who are addressed in general,
# family and people by their role (お隣さん, 業者さん, メーカーさん), the department a head
# belongs to (営業部長, 経理部長), and the ordinary words written with 様 (王様, 仕様, 同様, 多様).
JA_STOP = {
    "皆", "客", "各位", "神", "奥", "担当", "担当者", "先方", "皆々", "御中", "王", "女王", "王子", "姫", "仏", "殿",
    "若", "旦那", "先", "人", "他人", "俺", "貴方", "子", "息子", "娘", "孫", "父", "母", "兄", "姉", "弟", "妹", "嫁",
    "婿", "隣", "近所", "家族", "親御", "相手", "取引先", "得意先", "業者", "大工", "職人", "店員", "駅員", "運転手",
    "医者", "大家", "校長", "担任", "教頭", "同", "多", "異", "一", "仕", "模", "文", "両", "今", "左", "有", "諸",
    "某", "各", "宮", "メーカー", "ベンダー", "デザイナー", "エンジニア", "ドライバー", "パートナー", "クライアント",
    "ユーザー", "お客", "本", "副", "元", "前", "新", "現", "総", "旧", "当", "貴", "弊", "御", "御社", "貴社",
    "御担当", "御担当者", "御一同", "御家族"}
# People called by their role in katakana ("インストラクターさん", "スタッフさん"): read whole, however
# long, they name no one.
JA_KATAKANA_ROLES = (
    "インストラクター", "カウンセラー", "トレーナー", "スタッフ", "オーナー", "マネージャー", "マネジャー", "リーダー",
    "ディレクター", "プロデューサー", "アシスタント", "コンサルタント", "アドバイザー", "コーディネーター", "オペレーター",
    "アナウンサー", "カメラマン", "バイヤー", "ヘルパー", "ガイド", "コーチ", "キャスト", "セラピスト", "ドクター",
    "ナース", "シェフ", "ママ", "パパ", "サンタ", "ライター", "プログラマー", "テスター", "サポーター", "メンバー",
    "ゲスト", "ホスト", "オーガナイザー", "ファン", "フォロワー", "リスナー", "ショップ", "サロン", "スポンサー",
    "サプライヤー", "ディーラー", "ファシリテーター", "プレゼンター", "モニター", "テナント", "エージェント",
    "エージェンシー", "アーティスト", "クリエイター", "インフルエンサー", "ボランティア", "コンシェルジュ")
JA_STOP.update(JA_KATAKANA_ROLES)
# The katakana words that end a role or a unit ("チームメンバー", "サポートセンター"): a katakana word
# ending in one names no one.
JA_KATAKANA_ROLE_ENDS = tuple(word for word in JA_KATAKANA_ROLES if len(word) >= 4) + (
    "センター", "サポート", "サービス", "システム", "チーム", "ストア", "スタンド", "マーケット", "レストラン", "ホテル")
# The departments of a company ("営業部", "経理課", "技術部長"): never a name.
JA_DEPARTMENTS = (
    "営業", "経理", "総務", "人事", "技術", "開発", "企画", "広報", "法務", "財務", "購買", "品質", "管理", "業務",
    "販売", "設計", "研究", "製造", "生産", "物流", "経営", "監査", "秘書", "事業", "情報", "資材", "調達", "事務",
    "会計", "海外", "国内", "商品", "制作", "編集", "教育", "施設", "保守", "工事", "推進", "戦略", "システム",
    "マーケティング", "カスタマー", "サポート", "サービス")
# Units that banks, shops and offices have too, often said without 部 or 課 ("庶務の大野です。",
# "融資部", "店舗運営部").
JA_DEPARTMENTS += (
    "庶務", "融資", "審査", "店舗", "運営", "広告", "宣伝", "受付", "窓口", "渉外", "法人", "個人", "外商", "顧客",
    "採用", "労務", "給与", "受注", "発注", "出荷", "配送", "倉庫", "検査", "品証", "営繕", "警備", "総合", "経営企画",
    "企画調整", "広報宣伝", "国際", "輸出", "輸入", "貿易", "相談", "業務推進", "セールス", "ソリューション", "デジタル",
    "クリエイティブ", "プロダクト", "ビジネス", "コンサルティング", "デザイン", "ブランド", "メディア", "コンテンツ",
    "インフラ", "ネットワーク", "セキュリティ", "プロジェクト", "グローバル", "テクノロジー", "イノベーション",
    "コーポレート", "リテール", "オペレーション", "ロジスティクス", "データ", "クラウド", "ソフトウェア", "ハードウェア",
    "アナリティクス", "エンジニアリング", "サイエンス", "マネジメント")
JA_STOP.update(JA_DEPARTMENTS)
# Family names of two letters and 部 ("長谷部"), which a unit of that shape after a company is not.
JA_UNIT_FAMILIES = {"長谷部", "日下部", "曽我部", "宗我部", "曾我部", "財部", "建部", "丈部", "刑部", "物部", "雅楽部"}
# Shops and trades called by what they sell ("八百屋さん", "パン屋さん"): no one's name, nor a company's.
JA_TRADES = (
    "八百屋", "花屋", "本屋", "床屋", "酒屋", "米屋", "魚屋", "肉屋", "薬屋", "靴屋", "問屋", "質屋", "寿司屋", "蕎麦屋",
    "居酒屋", "呉服屋", "電気屋", "不動産屋", "菓子屋", "和菓子屋", "豆腐屋", "植木屋", "金物屋", "時計屋", "眼鏡屋",
    "写真屋", "洋服屋", "文房具屋", "家具屋", "印刷屋", "運送屋", "便利屋", "鍵屋", "パン屋", "ケーキ屋", "ラーメン屋",
    "クリーニング屋", "ペンキ屋", "タバコ屋")
JA_STOP.update(JA_TRADES)
# Words that end a business's name and nothing else, so that a name before them is one in a
# sentence too ("港南信用金庫の本店で").
JA_BUSINESS_WORDS = ("信用金庫", "信用組合", "労働金庫")
# The roles a company names its staff by in its sentences ("担当の水谷より", "営業担当となる小川が").
JA_STAFF_ROLES = ("担当者", "担当", "係", "窓口", "課長", "部長", "係長", "主任", "店長", "室長", "所長", "次長", "社長",
                  "代表", "マネージャー", "リーダー", "スタッフ")
# Words after such a role that are no one's name ("担当の部署より", "担当となる新人が").
JA_NOT_STAFF = {"部署", "部門", "社員", "職員", "新人", "上司", "部下", "同僚", "後任", "前任", "本人", "一同", "全員",
                "人間", "会社", "業者", "各位", "役員", "方々", "皆様", "営業所", "支店", "店舗", "事務所", "部屋", "交代",
                "変更", "不在", "判断", "承認", "指示", "確認", "意向", "了承", "決裁", "都合"}
# Words that lead a name written right after them, without a particle ("本日佐藤様より").
JA_LEADING = ("昨日", "本日", "今日", "先日", "先週", "今週", "来週", "先月", "今月", "来月", "昨年", "今年",
              "来年", "去年", "弊社", "御社", "貴社", "当社", "同社")
# Words written right before a legal form that are the writer's own, not a name ("昨日株式会社…",
# "各株式会社", "両株式会社"), and right after one ("株式会社化", "株式会社設立の").
JA_BEFORE_FORM = set(JA_LEADING) | {"明日", "各", "両", "同", "新", "旧", "元", "某", "全", "他", "別", "子", "親",
                                    "関連", "大手", "上場", "非上場", "当該", "上記", "下記", "前記"}
JA_AFTER_FORM = ("化", "等", "設立", "組織", "形態", "制度", "登記", "以外", "同士", "間", "全体")
# Ordinary words in hiragana that run on from a legal form ("有限会社すべてに", "合同会社ばかりの").
JA_KANA_AFTER_FORM = ("だ", "じゃ", "ばかり", "ほど", "くらい", "ぐらい", "しか", "さえ", "すら", "こそ", "ごと", "かどう",
                      "ずつ", "らし", "っぽ", "みたい", "すべて", "それぞれ", "いずれ", "どちら", "ほとんど", "など",
                      "なみ", "さま", "さん", "くん", "ちゃん", "かな", "かも", "けど", "けれど", "よう", "そう", "ってい")
# Units of a company in a signature ("営業部", "東京支店", "営業一課"), named by one department word
# or more ("営業推進部", "店舗運営部").
_JA_DEPARTMENT = "(?:%s)+" % "|".join(sorted(JA_DEPARTMENTS, key=len, reverse=True))
_JA_UNIT = re.compile(
    r"^(?:%s(?:第?[一二三四五六七八九十0-9０-９]+)?(?:部|課|室|係|局|班|グループ|チーム)|"
    r".+(?:本部|本社|事業部|支店|支社|営業所|センター|工場|研究所|事務局|学部|学科|研究科|研究室))$" % _JA_DEPARTMENT)
_JA_DEPARTMENT_ALONE = re.compile("^%s$" % _JA_DEPARTMENT)
# Titles in a signature, alone or ending a longer one ("代表取締役社長", "営業担当", "准教授").
_JA_SIGNATURE_TITLES = TITLES + ("代表取締役", "取締役", "代表", "会長", "執行役員", "主査", "担当", "マネージャー",
                                 "マネジャー", "リーダー", "ディレクター", "部長代理", "課長代理", "補佐",
                                 "教授", "講師", "助教", "学長", "理事長", "理事", "院長", "園長", "館長", "局長",
                                 "本部長", "支店長", "工場長", "顧問", "監査役", "研究員", "幹事")


def ja_unit(token):
    return bool(_JA_UNIT.match(token))


def ja_department(word):
    """Whether the word is a unit said without 部 or 課 ("経理", "庶務", "経営企画")."""
    return bool(_JA_DEPARTMENT_ALONE.match(word))


def ja_title(token):
    return token.endswith(_JA_SIGNATURE_TITLES)


def ja_unit_or_title(token):
    return ja_unit(token) or ja_title(token)


# Words that stand alone where a writer's name could, opening a mail as "…です。" or on its last
# line, that are no one's name: a reply's word ("了解です。"), a day, a state, and the longer words
# ending as a state, a day or a document does ("外出中です。", "定休日です。", "見積書です。"; "田中" and
# "春日" are names).
_JA_ORDINARY_ALONE = {
    "了解", "承知", "確認", "以上", "同感", "賛成", "反対", "残念", "大丈夫", "了承", "完了", "連絡", "報告",
    "質問", "相談", "共有", "再送", "訂正", "追加", "補足", "至急", "朗報", "本日", "明日", "今日", "昨日",
    "無理", "不要", "必要", "重要", "結構", "十分", "可能", "不可", "最高", "同意", "承諾", "問題", "急用",
    "緊急", "大事", "無事", "元気", "順調", "好調", "感謝", "光栄", "失礼", "恐縮", "心配", "安心", "当然",
    "同様", "正解", "未定", "予定", "在宅", "不在", "満席", "満員", "欠席", "出席", "遅刻", "早退", "直帰",
    "直行", "休暇", "有休", "私", "僕", "俺", "自分", "担当", "本人", "私用", "業務連絡", "周知", "共有事項",
    "参考", "宿題", "吉報", "訃報", "御礼", "お礼", "追伸", "以下", "別件", "後日", "明後日", "今週", "来週",
    "今月", "来月", "今後", "資料", "本件", "用件", "要件", "案件",
    # The nouns of office mail that stand alone as a heading, a place or a subject ("本社",
    # "書類です。").
    "書類", "会議", "会場", "会社", "本社", "支社", "自社", "回答", "依頼", "提案", "請求", "通知", "案内", "手続",
    "手配", "日程", "予算", "結果", "最新", "担当者", "番号", "名簿", "会費", "経費", "費用", "金額", "見積", "納品",
    "注文", "在庫", "契約", "締切", "期限", "議題", "内容", "詳細", "概要", "説明", "返信", "返事", "送付", "添付",
    "修正", "変更", "更新", "対応", "調整", "準備", "作業", "進捗", "状況", "課題", "議事", "日時", "場所", "時間",
    "現場", "全員", "一同", "関係者", "参加者", "出席者", "事務局",
    # Words that close a letter alone on its last line.
    "拝", "再拝", "謹白", "敬白", "謹言", "頓首", "匆々", "不一", "早々", "多謝", "乱文失礼", "乱筆乱文", "取急ぎ", "何卒", "宜敷"}
_JA_ORDINARY_ENDINGS = ("中", "日", "済", "予定", "完了", "休業", "書", "版", "録", "表", "案", "票", "状", "料", "件",
                        # Where things go and what is sent, over an address's company line ("送付先",
                        # "新製品", "所在地").
                        "先", "品", "地",
                        # Gatherings and those addressed together ("忘年会", "社内各位", "営業部一同").
                        "会", "各位", "一同")


def ja_ordinary_alone(word):
    return word in _JA_ORDINARY_ALONE or (len(word) > 2 and word.endswith(_JA_ORDINARY_ENDINGS))


# Capitalised words that address no one in particular: a greeting that holds one names no one.
EN_ADDRESSEES = {
    "Colleague", "Colleagues", "Customer", "Customers", "Client", "Clients", "Team", "All", "Everyone",
    "Everybody", "Friend", "Friends", "Folks", "Guys", "Member", "Members", "Partner", "Partners", "Valued",
    "Hiring", "Manager", "Managers", "Recruiter", "Applicant", "Candidate", "Parents", "Students", "Staff",
    "User", "Users", "Subscriber", "Subscribers", "Supporters", "Reader", "Readers", "Board", "Committee",
    "Editor", "Editors", "Support", "Sales", "Service", "There", "Again", "World", "Neighbours", "Neighbors",
    "Guest", "Guests", "Shareholders", "Investors", "Teachers", "Organizers", "Admin", "Administrator",
    "Owner", "Sender", "Recipient", "Sir", "Madam", "Sirs", "Gentlemen", "Ladies", "Looking", "Sounds",
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "January", "February",
    "March", "July", "September", "October", "November", "December", "Kind", "Best", "Regards", "Warm",
    "Cheers", "Sincerely", "Yours", "Please", "Great", "Good", "Noted", "Sure", "Okay", "Mate", "Mates", "Buddy",
    "Accounts", "Payroll", "Reception", "Office", "Marketing", "Finance"}
# Capitalised words that stand where a sentence names a person but name no one: people in general,
# kin, nouns that open a sentence before "from" ("Greetings from", "Orders from the shop"),
# seasons and feasts, and the tools and services mail names as it names a colleague ("ask Siri",
# "thanks to Zoom").
EN_NOT_PERSON = {
    "Everyone", "Someone", "Somebody", "Anyone", "Anybody", "Nobody", "Everybody", "People", "Noone", "Whoever",
    "Mum", "Mom", "Mummy", "Mommy", "Dad", "Daddy", "Mother", "Father", "Grandma", "Grandpa", "Granny", "Nan",
    "Boss", "God", "Santa", "Apart", "Aside", "Away", "Far", "Greetings", "Regards", "News", "Love", "Word",
    "Direct", "Straight", "Delivery", "Deliveries", "Flights", "Trains", "Shipping", "Travel", "Messages",
    "Emails", "Email", "Calls", "Reports", "Report", "Feedback", "Letters", "Notes", "Data", "Figures",
    "Results", "Invoices", "Orders", "Samples", "Staff", "Colleagues", "Rumour", "Rumor", "Legend", "History",
    "Research", "Experience", "Management", "Policy", "Lunch", "Dinner", "Breakfast", "Post", "Mail", "Nothing",
    "Something", "Anything", "Everything", "Christmas", "Easter", "Xmas", "Brexit", "Covid", "Ramadan",
    "Diwali", "Hanukkah", "Thanksgiving", "Google", "Zoom", "Teams", "Slack", "Excel", "Outlook", "Siri",
    "Alexa", "Word", "Skype", "WhatsApp", "Jira", "Support", "Security", "Reception", "Legal", "Head", "Office",
    "Weather", "Traffic", "Luckily", "Sadly", "Apparently", "Hopefully", "Unfortunately", "Fortunately",
    "Honestly", "Actually", "Basically", "Obviously", "Clearly", "Surely", "Personally", "Also", "Meanwhile",
    "Anyway", "Besides", "Otherwise", "Still", "Again", "Later", "Earlier", "Soon", "Tonight", "Last", "Next",
    "Who", "What", "Which", "Where", "Why", "How", "Whatever", "Nor", "Not", "Just", "Maybe", "Perhaps",
    "Us", "Me", "Him", "Them", "Now", "Minutes", "Agenda", "Summary", "Invite", "Invitation", "Request",
    "Details", "Info", "Information", "Schedule", "Aboard", "Back", "Home", "Pack",
    # Quantifiers, and the nouns of documents and software that open a sentence before a verb as a
    # name does ("None needs", "This Part says", "Read asks").
    "None", "Neither", "Either", "Each", "Both", "True", "False", "All", "Any", "Some", "Many", "Most", "Few",
    "Several", "Other", "Others", "Another", "Read", "Check", "Note", "Part", "Section", "Chapter", "Page",
    "Step", "Rule", "Table", "Figure", "Item", "Line", "Row", "Column", "Field", "Option", "Setting",
    "Version", "Release", "Update", "String", "Switch", "Escape", "Button", "Menu", "Window", "Tab", "Key",
    "File", "Files", "Folder", "Form", "Test", "System", "Server", "App", "Website", "Site", "Link"}
# Given names that are also ordinary words: where one opens a sentence before a word in small
# letters ("Will you send it?", "Mark the date") it is that word, not the name.
EN_ORDINARY_NAMES = {
    "Will", "May", "Mark", "Bill", "Grant", "Frank", "Hope", "Joy", "Faith", "Rose", "Pat", "Art", "Dawn",
    "Summer", "Chase", "Drew", "Guy", "Ray", "Rob", "Sandy", "Grace", "Amber", "Holly", "Penny", "Ruby", "Lily",
    "Daisy", "June", "April", "August", "Rich", "Miles", "Gene", "Jack", "Max", "Don", "Sue", "Carol", "Bob",
    # Plants, stones, birds and the land, whose word opens a sentence as often as the name does
    # ("Ivy covers the wall", "Iris scans are booked").
    "Iris", "Ivy", "Hazel", "Heather", "Jasmine", "Olive", "Violet", "Pearl", "Jade", "Crystal", "Coral", "Opal",
    "Willow", "Rowan", "Fern", "Sage", "Basil", "Laurel", "Myrtle", "Clover", "Poppy", "Rosemary", "Saffron",
    "Marigold", "Primrose", "Lavender", "Ginger", "Autumn", "Winter", "Sky", "River", "Brook", "Heath", "Glen",
    "Dale", "Cliff", "Robin", "Wren", "Lark", "Jay", "Hunter", "Patience", "Charity", "Honey", "Cherry",
    # A rank or a thing as often as a man's short name ("the Dean of Students", "Nick the edge").
    "Dean", "Nick", "Rod", "Chip", "Kit", "Buck", "Duke", "Earl", "Major", "Prince", "King", "Page", "Reed"}
# Words for a thing a name before them names, a product, a dish or a plant ("Jasper tiles", "Caesar
# salad", "Victoria sponge", "Chow mein", "King Edward potatoes"), in small letters: the name is
# the thing's there, not a person's.
EN_THINGS_AFTER = (
    "tile", "tiles", "paint", "paints", "range", "ranges", "collection", "model", "models", "series", "edition",
    "blend", "finish", "fabric", "fabrics", "wallpaper", "worktop", "worktops", "chair", "chairs", "sofa",
    "sofas", "lamp", "lamps", "table", "tables", "desk", "desks", "bed", "beds", "rug", "rugs", "boots",
    "shoes", "jacket", "coat", "bag", "bags", "mug", "mugs", "glaze", "stone", "marble", "granite", "brick",
    "bricks", "cladding", "flooring", "panels", "handles", "taps", "fittings", "bulbs", "variety", "cultivar",
    "sauce", "salad", "sponge", "cake", "cakes", "pie", "pies", "pudding", "tart", "soup", "stew", "sandwich",
    "sandwiches", "bread", "buns", "biscuits", "cookies", "cheese", "apples", "apple", "pears", "plums",
    "potatoes", "potato", "beans", "peppers", "tomatoes", "cabbage", "lettuce", "mein", "choi", "choy", "suey",
    "noodles", "rice", "curry", "dressing", "chutney", "tea", "coffee", "roses", "rose", "tulips", "sweet peas")
# The words that follow a name opening a sentence, where the name's word could open it too:
# what a person does or is ("Ivy sends", "Hazel is", "Robin and I"). Any other word in small
# letters after such a word makes it the ordinary one ("Hazel nuts", "Iris scan"); so does none
# of them ending in "-ed" ("Robin called").
EN_NAME_NEXT = (
    "is", "was", "has", "had", "will", "would", "can", "could", "should", "shall", "may", "might", "must", "did",
    "does", "and", "or", "says", "said", "asks", "asked", "tells", "told", "calls", "rang", "rings", "writes",
    "wrote", "sends", "sent", "thinks", "thought", "wants", "needs", "knows", "knew", "agrees", "suggests",
    "confirms", "mentions", "left", "went", "came", "comes", "took", "takes", "made", "makes", "got", "gets",
    "spoke", "speaks", "met", "meets", "saw", "sees", "gave", "gives", "kept", "keeps", "brought", "brings",
    "bought", "buys", "found", "finds", "ran", "runs", "works", "leads", "joins", "starts", "handles", "owns",
    "just", "also", "already", "still", "never", "always", "too", "who", "here", "from", "at", "in", "on",
    "with", "for", "to", "isn't", "wasn't", "hasn't", "won't", "can't", "doesn't", "didn't", "would've")
# The words that join a family name's parts ("Jan van der Berg", "Maria de la Cruz").
EN_PARTICLES = ("van", "von", "der", "den", "de", "del", "della", "di", "da", "du", "dos", "das", "la", "le",
                "ter", "ten", "bin", "ibn", "al", "el", "zu",
                # Irish: "Pádraig Ó Súilleabháin", "Áine Ní Bhriain", "Seán Mac Giolla", "Nic Dhonncha".
                "Ó", "O", "Ní", "Nic", "Mac", "Mhic", "Uí", "Ua")
# The Arabic article that opens a family name joined by a hyphen ("al-Haddad", "el-Amin").
EN_JOINED_PARTICLES = ("al", "el", "ul", "ad", "ar", "as", "ash", "at", "az", "ed", "es", "et", "ez")
# A family name's particles before it: apart by spaces ("van der Berg") or joined ("al-Haddad").
EN_PARTICLE = r"(?:(?:%s)[ \t\u00a0]+|(?:%s)-(?=[%s]))" % (
    "|".join(EN_PARTICLES), "|".join(EN_JOINED_PARTICLES), LATIN_UPPER)
_JOINED = re.compile(r"^(?:%s)-(?=[%s])" % ("|".join(EN_JOINED_PARTICLES), LATIN_UPPER))


def without_joined_particle(word):
    """The family name without the particle joined to it ("Haddad" of "al-Haddad")."""
    return _JOINED.sub("", word)


# -- Latin-script mail: the words of a name, and those of greetings, closings and titles in the
# languages the writers and their correspondents use around English mail.

# A name or a company ends at a line break: its words are apart by spaces on one line only.
EN_SP = r"[ \t\u00a0]"
_EN_UP = "[%s]" % LATIN_UPPER
_EN_LOW = "[%s]" % LATIN_LOWER
# A name's letters in the other alphabets of Europe, for a signer writing in Greek or Cyrillic
# ("Νικόλαος Παπαδάκης", "Мария Петрова"): the name patterns read them as they read Latin ones.
GREEK_CYRILLIC_UPPER = "\u0386\u0388-\u038f\u0391-\u03ab\u0400-\u042f"
GREEK_CYRILLIC_LOWER = "\u03ac-\u03ce\u0430-\u045f"
_EN_UP = "[%s%s]" % (LATIN_UPPER, GREEK_CYRILLIC_UPPER)
_EN_LOW = "[%s%s]" % (LATIN_LOWER, GREEK_CYRILLIC_LOWER)
# A name's word as mail writes it: capitals outside ASCII ("Łukasz"), an apostrophe after the
# first letter ("O'Brien", "O’Neil"), a capital inside ("McDonald") and a hyphen, before a
# capital ("Jean-Luc") or not ("Min-jun", one given name).
# A word after its first capital, for the patterns that open with that capital.
_EN_WORD_REST = r"(?:['\u2019]%s)?%s+(?:%s%s+)?" % (_EN_UP, _EN_LOW, _EN_UP, _EN_LOW)
EN_CAP_REST = r"%s(?:-(?:%s%s|%s+))?" % (_EN_WORD_REST, _EN_UP, _EN_WORD_REST, _EN_LOW)
EN_UP = _EN_UP
EN_CAP = _EN_UP + EN_CAP_REST
EN_INITIAL = r"%s\." % _EN_UP
# A nickname between a given name and a family name: 'Robert "Bob" Fischer', "Alexandra (Alex) Novak".
EN_NICK = r"(?:\"%s\"|\u201c%s\u201d|'%s'|\u2018%s\u2019|\(%s\))" % ((EN_CAP,) * 5)

# Closings in the languages around English mail, as written in small letters: German, French,
# Spanish, Italian, Dutch, Polish, Portuguese, the Nordic ones and Czech.
EN_FOREIGN_CLOSINGS = (
    "mit freundlichen grüßen", "mit freundlichen grüssen", "mit freundlichem gruß", "mit freundlichem gruss",
    "freundliche grüße", "freundliche grüsse", "viele grüße", "viele grüsse", "beste grüße", "beste grüsse",
    "liebe grüße", "liebe grüsse", "herzliche grüße", "herzliche grüsse", "schöne grüße", "schöne grüsse",
    "grüße", "grüsse", "gruß", "gruss", "lg", "vg", "mfg", "vielen dank", "danke",
    "cordialement", "bien cordialement", "très cordialement", "bien à vous", "bien à toi", "salutations",
    "sincères salutations", "meilleures salutations", "bien amicalement", "amicalement", "bonne journée",
    "bonne soirée", "à bientôt", "merci beaucoup", "merci",
    "saludos", "saludos cordiales", "un saludo", "un cordial saludo", "atentamente", "un abrazo", "abrazos",
    "muchas gracias", "gracias",
    "un saluto", "saluti", "cordiali saluti", "distinti saluti", "cari saluti", "un caro saluto", "a presto",
    "grazie mille", "grazie",
    "met vriendelijke groet", "met vriendelijke groeten", "vriendelijke groet", "vriendelijke groeten",
    "met hartelijke groet", "hartelijke groet", "hartelijke groeten", "groeten", "groetjes", "met groet",
    "mvg", "bedankt",
    "pozdrawiam", "pozdrawiam serdecznie", "serdecznie pozdrawiam", "z poważaniem", "pozdrowienia",
    "dziękuję",
    "atenciosamente", "cumprimentos", "com os melhores cumprimentos", "melhores cumprimentos", "abraços",
    "um abraço", "saudações", "obrigado", "obrigada",
    "med vänliga hälsningar", "vänliga hälsningar", "hälsningar", "mvh", "med venlig hilsen",
    "venlig hilsen", "med vennlig hilsen", "vennlig hilsen", "hilsen", "ystävällisin terveisin",
    "terveisin", "tack", "s pozdravem")
# The common closings of the other languages of the European Union, and of Iceland and Norway,
# in small letters, over the name as the others are.
EN_EU_CLOSINGS = (
    # Bulgarian
    "с уважение", "поздрави", "с най-добри пожелания", "благодаря",
    # Croatian
    "srdačan pozdrav", "srdačni pozdravi", "lijep pozdrav", "lijepi pozdrav", "s poštovanjem", "pozdrav", "hvala",
    # Czech and Slovak
    "s přátelským pozdravem", "s úctou", "děkuji", "hezký den", "s pozdravom", "s priateľským pozdravom",
    "ďakujem", "pekný deň",
    # Danish and Norwegian
    "de bedste hilsner", "bedste hilsner", "mange hilsner", "kærlig hilsen", "venlige hilsner", "beste hilsen",
    "vennlige hilsener", "tak", "takk",
    # Dutch
    "hoogachtend", "met vriendelijke groet en dank", "alvast bedankt",
    # Estonian
    "lugupidamisega", "parimate soovidega", "parimat", "tervitades", "tervitustega", "aitäh",
    # Finnish
    "parhain terveisin", "ystävällisesti", "kiittäen", "kiitos", "terv",
    # French
    "avec mes salutations distinguées", "salutations distinguées", "bien sincèrement", "belle journée",
    # German
    "mit besten grüßen", "mit besten grüssen", "beste grüße aus", "mit herzlichen grüßen", "mit herzlichen grüssen",
    "herzliche grüße", "herzlichst", "mit kollegialen grüßen", "mit kollegialen grüssen", "hochachtungsvoll",
    "mit freundlichen grüßen und bestem dank", "besten dank", "schönen gruß", "schöne grüsse",
    # Greek
    "με εκτίμηση", "με φιλικούς χαιρετισμούς", "φιλικούς χαιρετισμούς", "χαιρετισμούς", "φιλικά", "με τιμή",
    "ευχαριστώ", "ευχαριστώ πολύ", "με εκτίμηση και ευχαριστίες",
    # Hungarian
    "üdvözlettel", "tisztelettel", "köszönettel", "baráti üdvözlettel", "szívélyes üdvözlettel",
    "üdv", "köszönöm", "további szép napot",
    # Irish
    "le meas", "is mise le meas", "le dea-mhéin", "le gach dea-ghuí", "go raibh maith agat", "slán",
    "slán go fóill",
    # Italian
    "cordialmente", "cordiali saluti", "saluti cordiali", "un cordiale saluto", "un caro saluto",
    # Latvian
    "ar cieņu", "ar labākajiem novēlējumiem", "sveicieni", "ar sveicieniem", "paldies",
    # Lithuanian
    "pagarbiai", "su pagarba", "geriausi linkėjimai", "linkėjimai", "nuoširdžiai", "ačiū",
    # Maltese
    "dejjem tiegħek", "b'rispett", "tislijiet", "sellimli", "grazzi",
    # Polish
    "z wyrazami szacunku", "łączę pozdrowienia", "łączę wyrazy szacunku",
    # Portuguese
    "com os melhores cumprimentos", "com cumprimentos", "beijinhos", "abraço",
    # Romanian
    "cu stimă", "cu stima", "cu respect", "cu drag", "toate cele bune", "o zi bună", "numai bine", "mulțumesc",
    "mulţumesc", "multumesc", "cu bine",
    # Slovenian
    "lep pozdrav", "lepe pozdrave", "prijazen pozdrav", "s spoštovanjem", "lp",
    # Spanish
    "saludos cordiales", "reciba un cordial saludo", "un fuerte abrazo", "muchas gracias y saludos",
    # Swedish
    "med vänlig hälsning", "vänlig hälsning", "bästa hälsningar", "hälsning", "tack och hälsningar",
    # Icelandic
    "kær kveðja", "kærar kveðjur", "bestu kveðjur", "með kveðju", "með bestu kveðju", "kveðja",
    "virðingarfyllst")
# English closings beside the common ones.
EN_MORE_CLOSINGS = ("yours faithfully", "faithfully", "ta", "cheers mate", "kindest regards", "with best regards",
                    "with kind regards", "with best wishes", "with warm wishes", "with warmest regards",
                    "with many thanks", "with love", "love", "much love", "xx", "xxx", "x", "warm wishes", "warmly", "all best", "rgds", "thx", "thanks so much",
                    "thank you so much", "speak soon", "talk soon", "--")
# A thanks that leads a closing ("Danke und viele Grüße", "Thanks and best regards").
EN_CLOSING_LEAD = r"(?i:(?:danke|thanks|thank you|merci|gracias|grazie|obrigad[oa]|dziękuję|bedankt|tack)" \
                  r"(?:%s*,|%s+(?:und|and|et|y|e|i|en|och|og)|%s*&)%s+)" % (EN_SP, EN_SP, EN_SP, EN_SP)
# Where the closing is sent from ("Viele Grüße aus Berlin").
EN_CLOSING_FROM = r"(?:%s+(?i:aus|from|de|da|desde|uit|från|fra|z)%s+%s)" % (EN_SP, EN_SP, EN_CAP)
# Who signs for another: "i. A." and "i. V." in German, "pp" in English.
EN_PROXY = r"(?:i\.%s?[AV]\.|p\.%s?p\.|pp\.?|per pro\.?)" % (EN_SP, EN_SP)
# Greetings in those languages, before the name as "Dear" is.
EN_FOREIGN_GREETINGS = ("Good morning", "Good afternoon", "Good evening", "Hallo", "Lieber", "Liebe",
                        "Hej", "Hei", "Hoi", "Bonjour", "Salut", "Cher", "Chère", "Hola", "Estimado", "Estimada",
                        "Querido", "Querida", "Buongiorno", "Ciao", "Caro", "Cara", "Gentile", "Beste", "Olá",
                        "Prezado", "Prezada", "Servus", "Moin")
# Greetings that open a line before the name ("Morning Duncan,", "Hiya Tess,").
EN_LINE_GREETINGS = ("Morning", "Afternoon", "Evening", "Hiya", "Heya", "Howdy", "Greetings", "Hey there",
                     "Hi there", "Hello there", "Well done", "Congrats", "Congratulations")
# Titles in those languages, before the family name as "Mr" is.
EN_FOREIGN_TITLES = ("Herr", "Frau", "Monsieur", "Madame", "Mademoiselle", "Mme", "Mlle", "Señor", "Señora",
                     "Señorita", "Sra", "Srta", "Signor", "Signora", "Sig", "Dott", "Dhr", "Mevr")
# Words of a closing, which the name under a greeting written like one is not ("Liebe Grüße").
EN_ADDRESSEES.update({"Grüße", "Grüsse", "Gruß", "Gruss", "Groeten", "Groet", "Groetjes", "Wishes", "Saluti",
                      "Saludos", "Salutations", "Regards"})

# The degrees written after "Dr" or "Prof" in German-speaking and Central European mail ("Dr.
# med.", "Dr.-Ing.", "Dr. rer. nat.", "Prof. Dr. h. c.", "Prof. Dr.-Ing. habil."), and the academic
# titles that stand before the name one after another ("Prof. Dr.", "Dipl.-Ing.", "Mag.", "Ing.",
# "MUDr.", "Mgr.", the Greek "Δρ." and "Καθ."): read with the title, never as the name.
_DEGREE_WORDS = ("med", "dent", "vet", "rer", "nat", "pol", "oec", "soc", "phil", "jur", "iur", "techn", "habil",
                 "h", "c", "sc", "mont", "agr", "theol", "paed", "univ", "Dr", "Prof", "PD", "Ing", "Dipl")
_DEGREE_JOINED = ("Ing", "Kfm", "Kff", "Psych", "Inf", "Phys", "Chem", "Oec", "Päd")
EN_DEGREES = r"(?:-(?:%s)\.|%s+(?:%s)\.(?=%s))*" % (
    "|".join(_DEGREE_JOINED), EN_SP, "|".join(_DEGREE_WORDS), EN_SP)
_ACADEMIC_TITLES = ("Prof", "Dr", "Dipl", "Mag", "Ing", "PD", "Doz", "MUDr", "JUDr", "PhDr", "RNDr", "Mgr", "Bc",
                    "Ir", "Drs", "dr", "prof", "mgr", "inż", "\u0394\u03c1", "\u039a\u03b1\u03b8")
_ACADEMIC_TITLE = r"(?:%s)\.(?:-(?:%s)\.)?(?:%s+(?:%s)\.)*" % (
    "|".join(_ACADEMIC_TITLES), "|".join(_DEGREE_JOINED), EN_SP, "|".join(_DEGREE_WORDS))
EN_ACADEMIC = r"(?:%s(?:%s+%s)*)" % (_ACADEMIC_TITLE, EN_SP, _ACADEMIC_TITLE)


def trie(words):
    """A pattern of the words that shares their common beginnings ("H(?:ello|ey|i)"), so that a
    text is read past each place in a few steps however many words there are."""
    branches = {}
    for word in words:
        if word:
            branches.setdefault(word[0], set()).add(word[1:])
    alternatives = []
    for head in sorted(branches):
        rest = branches[head]
        tail = trie(rest)
        if tail and ("" in rest or "|" in tail):
            tail = "(?:%s)%s" % (tail, "?" if "" in rest else "")
        alternatives.append(re.escape(head) + tail)
    return "|".join(alternatives)


# The trades a business is named by after its own name ("Ashdown Roofing", "Hanwell Motors"): a
# capitalised name before one of them is a business wherever it is written.
EN_TRADES = (
    "Motors", "Garage", "Garages", "Autos", "Tyres", "Tires", "Coachworks", "Roofing", "Joinery", "Carpentry",
    "Plumbing", "Plumbers", "Electrical", "Electricians", "Builders", "Glazing", "Scaffolding", "Haulage",
    "Removals", "Couriers", "Landscaping", "Landscapes", "Bakery", "Bakers", "Butchers", "Florists",
    "Opticians", "Solicitors", "Accountants", "Surveyors", "Architects", "Lettings", "Interiors", "Kitchens",
    "Flooring", "Plastics", "Foods", "Fabrications", "Fabrication", "Catering", "Caterers", "Printers",
    "Timber", "Textiles", "Brewery", "Distillery", "Dairies", "Nurseries", "Vets", "Veterinary",
    "Motorcycles", "Cycles", "Decorators", "Upholstery", "Locksmiths", "Tiling", "Paving", "Fencing",
    "Drainage", "Demolition", "Civils", "Aggregates", "Quarries", "Steelworks", "Ironworks", "Glassworks",
    "Pottery", "Jewellers", "Jewelers", "Tailors", "Outfitters", "Chemists", "Hauliers", "Plant Hire", "Van Hire", "Car Hire", "Coaches", "Taxis", "Estate Agents", "Lawyers",
    "Dentistry", "Physiotherapy", "Conservatories",
    "Kennels", "Cattery", "Barbers", "Bistro", "Brasserie", "Tearooms", "Bakehouse", "Creamery",
    "Vineyards", "Winery", "Orchards", "Guest House", "Recruitment", "Opticals", "Audiology", "Studios",
    "Productions",
    # A family business named by its owners ("Hartley & Sons", "Pryce Brothers").
    "& Sons", "and Sons", "& Son", "& Daughters", "& Partners", "& Co", "Brothers", "Bros",
    # The trades of the languages around English mail, as a firm writes them after its name
    # ("Nordvik Rør", "Kowal Bud", "Huber Bau"): Nordic, German, Dutch, Polish, Baltic and others.
    "Rør", "VVS", "Bygg", "Byg", "Snekkeri", "Snickeri", "Tømrer", "Maleri", "Måleri", "Elektro", "Rörläggning",
    "Bau", "Holzbau", "Dachbau", "Haustechnik", "Tischlerei", "Schreinerei", "Bäckerei", "Metzgerei",
    "Malerbetrieb", "Sanitär", "Elektrotechnik", "Metallbau", "Gartenbau", "Transporte", "Spedition",
    "Bouw", "Installatietechniek", "Schilderwerken", "Loodgieters", "Bud", "Budownictwo", "Instal",
    "Transport", "Meble", "Stolarstwo", "Dekarstwo", "Rakennus", "Sähkö", "Putki", "Statyba", "Būvniecība",
    "Ehitus", "Stavby", "Stavba", "Építő", "Construcciones", "Construções", "Costruzioni", "Rénovation",
    "Menuiserie", "Plomberie", "Carpintería", "Fontanería", "Idraulica", "Edilizia")


# Legal forms beside those the finder's own pattern holds, as each country writes them, after the
# company's name: Portugal and Brazil, Turkey, the Nordic and Baltic countries, Central and
# Eastern Europe, Greece, the Balkans, Latin America, South-East Asia and Russia. The spaces of a
# form are any spaces ("Ltd. Şti." as "Ltd.Şti."); a full stop is the form's only where it is
# written here ("Lda." takes it, "SIA" leaves it to the sentence).
EN_LEGAL_FORMS = (
    "Lda.", "Lda", "LDA", "d.o.o.", "s.r.o.", "Unipessoal Lda.", "S/A", "EIRELI", "Eireli", "S.A.S.", "S.A.C.", "S.A.A.", "S.A.E.",
    "S.A.B. de C.V.", "S.A.P.I. de C.V.", "S.C.", "S. en C.", "Cía. Ltda.", "C.A.", "S.A.I.C.", "S.R.L.", "S.E.",
    "A.Ş.", "A.S.", "Ltd. Şti.", "Şti.", "ASA", "AS", "A.S", "Ky", "Ay", "HB", "KB", "I/S", "K/S", "P/S",
    "Oy Ab", "SIA", "UAB", "AB", "OÜ", "a.s.", "spol. s r.o.", "s.r.o", "k.s.", "v.o.s.",
    "Sp.j.", "Sp.k.", "S.A.", "SA", "Nyrt.", "Bt.", "Kft", "Zrt", "d.d.", "d.o.o", "doo", "a.d.", "A.D.",
    "S.R.L", "SRL", "SA de CV", "SAS", "SAC", "SpA", "S.n.c.", "S.a.s.", "SNC", "EURL", "SASU", "SCS", "SCA",
    "BVBA", "BV", "VOF", "NV", "SPRL", "SCRL", "ASBL", "A.E.", "E.P.E.", "O.E.", "I.K.E.", "EOOD", "OOD",
    "JSC", "PJSC", "CJSC", "LLC", "TOO", "Pte. Ltd.", "Pte Ltd", "Sdn. Bhd.", "Sdn Bhd", "Bhd", "Tbk.",
    "Tbk", "Co., Ltd.", "K.K.", "G.K.", "Y.K.", "JSC.", "Corp.", "Pty Ltd", "Pty. Ltd.", "Ltda.", "LTDA",
    # Iceland's.
    "ehf.", "ehf", "hf.", "ohf.", "slf.", "sf.")
# Short forms that are also other words: a province or a state after a comma ("Calgary, AB",
# "Reno, NV"), a word of a line in capitals ("SUCH AS"). They are a company's only after a word
# in small letters and one space ("Fjordlys AS").
EN_LEGAL_FORMS_AFTER_SMALL = ("AB", "AS", "SA", "NV", "Ky", "Ay", "HB", "KB", "SAS", "ASA", "SAC", "SCS", "SCA",
                              "SNC", "VOF")
# Forms written before the company's name (Indonesia's "PT Sinar Abadi", Russia's "OOO Vostok",
# "ООО «Ромашка»").
EN_LEGAL_FORMS_BEFORE = ("PT", "OOO", "ООО", "ZAO", "ЗАО", "OAO", "ОАО", "PAO", "ПАО", "АО", "ТОО",
                         "UAB", "SIA")
# The Baltic forms, before a name in quotes only ('UAB „Medvilnė"', 'AS "Tallinna Vesi"'): unquoted,
# the short ones are other words ("AS SOON AS", "MB").
EN_LEGAL_FORMS_BEFORE_QUOTED = ("UAB", "SIA", "AB", "AS", "VšĮ", "IĮ", "MB", "OÜ")


def forms_trie(forms):
    """The pattern of the legal forms as written, read as one tree of their letters, with any
    spaces where a form has one ("Ltd. Şti." as "Ltd.Şti." too)."""
    return trie(forms).replace("\\ ", r"[ \t\u00a0]*")


# A Chinese name in Han characters and a Korean one in Hangul syllables, as English mail writes
# them beside the name in Latin letters or alone: two to four of them.
EN_HAN_NAME = "[\u4e00-\u9fff]{2,4}"
EN_HANGUL_NAME = "[\uac00-\ud7a3]{2,4}"
