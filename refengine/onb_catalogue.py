"""The task catalogue of style training per writing language: the seven uses with their goal
lengths, the warm-ups, the tasks (some with material, a scene or other topics) and the scenes.

The goal lengths are chosen so that, with a target of 2000 and the language's warm-up minimum,
the write route takes a fixed number of pieces per use: 4 for article, blog, essay and paper,
5 for work documents, 8 for short posts and work mail in Japanese; 6, 9 and 14 in English.
"""

import copy

import units

USE_IDS = ("work_mail", "work_doc", "blog", "sns", "essay", "paper", "article")

_JA = {
    "uses": [
        {"id": "work_mail", "label": "仕事のメール", "len": 280},
        {"id": "work_doc", "label": "仕事の文書", "len": 500},
        {"id": "blog", "label": "ブログ", "len": 700},
        {"id": "sns", "label": "SNSの投稿", "len": 280},
        {"id": "essay", "label": "エッセイ", "len": 700},
        {"id": "paper", "label": "論文・レポート", "len": 700},
        {"id": "article", "label": "記事", "len": 700},
    ],
    "scenes": ["社外の取引先へ", "社内の同僚へ", "上司へ", "友人へ"],
    "warmup": {"prompt": "最近あった小さな出来事を一つ、いつもの書き方で書いてください。"},
    "warmup_work_mail": {"prompt": "今週の予定を同僚に知らせる短いメールを、いつもの書き方で書いてください。"},
    "warmup_sns": {"prompt": "今日見かけたものについて、ひとこと投稿してください。"},
    "tasks": [
        {"prompt": "最近読んだ本か見た映画について、感じたことを書いてください。"},
        {"prompt": "よく行く店や場所を、行ったことのない人に紹介してください。",
         "alts": [{"prompt": "子どものころに好きだった場所を紹介してください。"}]},
        {"prompt": "次の書き出しに続けて書いてください。",
         "material": "その日は朝から雨だった。"},
    ],
    "tasks_work_mail": [
        {"prompt": "打ち合わせの日程を変えてもらうよう、お願いのメールを書いてください。", "scene": 0},
        {"prompt": "次の内容を同僚に伝えるメールを書いてください。", "scene": 1,
         "material": "来週の定例会は会議室Bに変更。資料は前日までに共有フォルダへ。"},
        {"prompt": "納品が遅れることをお詫びし、新しい日程を伝えるメールを書いてください。", "scene": 0,
         "alts": [{"prompt": "見積もりの金額を見直してほしいとお願いするメールを書いてください。"}]},
        {"prompt": "休暇を取ることを伝え、その間の対応をお願いするメールを書いてください。", "scene": 2},
    ],
    "tasks_work_doc": [
        {"prompt": "先月の取り組みを振り返る報告書の冒頭を書いてください。"},
        {"prompt": "次のメモをもとに、議事録の本文を書いてください。",
         "material": "新システム導入は来月。研修は二回。問い合わせ窓口は総務。"},
        {"prompt": "新しい取り組みを提案する文書の「背景と目的」を書いてください。",
         "alts": [{"prompt": "業務の手順を新人向けに説明する文書を書いてください。"}]},
    ],
    "tasks_blog": [
        {"prompt": "最近はじめたことについて、読む人に伝わるようにブログを書いてください。"},
        {"prompt": "失敗から学んだことを一つ、ブログに書いてください。",
         "alts": [{"prompt": "旅先で印象に残ったことをブログに書いてください。"}]},
        {"prompt": "次の題でブログを書いてください。", "material": "はじめてのパン作り"},
    ],
    "tasks_sns": [
        {"prompt": "週末の過ごし方をひとことで投稿してください。"},
        {"prompt": "おすすめしたいものを一つ、短く紹介してください。", "scene": 3},
        {"prompt": "次の知らせを短い投稿にしてください。",
         "material": "来月、小さな展示会を開きます。"},
        {"prompt": "今日うれしかったことを投稿してください。",
         "alts": [{"prompt": "今日困ったことを投稿してください。"}]},
    ],
    "tasks_essay": [
        {"prompt": "季節の移り変わりを感じた瞬間について、エッセイを書いてください。"},
        {"prompt": "大切にしている習慣について、エッセイを書いてください。",
         "alts": [{"prompt": "忘れられない人について、エッセイを書いてください。"}]},
        {"prompt": "次の言葉から思うことを書いてください。", "material": "寄り道"},
    ],
    "tasks_paper": [
        {"prompt": "関心のあるテーマについて、問いと背景を述べてください。"},
        {"prompt": "次の結果を考察する段落を書いてください。",
         "material": "導入後、入力時間は平均四十秒短くなったが、夜間の誤入力は増えた。"},
        {"prompt": "先行研究を整理し、残された課題を述べてください。",
         "alts": [{"prompt": "調査の方法と限界を述べてください。"}]},
    ],
    "tasks_article": [
        {"prompt": "地域の出来事を伝える記事のリードを書いてください。"},
        {"prompt": "次の事実をもとに記事を書いてください。",
         "material": "市立図書館が来月から夜九時まで開館。平日のみ。"},
        {"prompt": "新しい製品やサービスを紹介する記事を書いてください。",
         "alts": [{"prompt": "ある人への取材をまとめた記事を書いてください。"}]},
    ],
    "button": "別の題にする",
    "note": "題を変えても、書いたものはそのまま残ります。",
}

_EN = {
    "uses": [
        {"id": "work_mail", "label": "Work mail", "len": 150},
        {"id": "work_doc", "label": "Work documents", "len": 250},
        {"id": "blog", "label": "Blog", "len": 400},
        {"id": "sns", "label": "Social posts", "len": 150},
        {"id": "essay", "label": "Essays", "len": 400},
        {"id": "paper", "label": "Papers and reports", "len": 400},
        {"id": "article", "label": "Articles", "len": 400},
    ],
    "scenes": ["To a client", "To a colleague", "To your manager", "To a friend"],
    "warmup": {"prompt": "Write about something small that happened to you recently, the way you usually write."},
    "warmup_work_mail": {"prompt": "Write a short mail telling a colleague about your plans for this week."},
    "warmup_sns": {"prompt": "Post a line about something you noticed today."},
    "tasks": [
        {"prompt": "Write about a book or a film you saw recently and what it left you with."},
        {"prompt": "Describe a place you often go to for someone who has never been there.",
         "alts": [{"prompt": "Describe a place you loved as a child."}]},
        {"prompt": "Go on from this opening line.", "material": "It had been raining since morning."},
    ],
    "tasks_work_mail": [
        {"prompt": "Write a mail asking to move a meeting to another day.", "scene": 0},
        {"prompt": "Write a mail passing this on to a colleague.", "scene": 1,
         "material": "Next week's team meeting moves to room B. Slides in the shared folder the day before."},
        {"prompt": "Write a mail apologising for a late delivery and giving the new date.", "scene": 0,
         "alts": [{"prompt": "Write a mail asking for the quote to be looked at again."}]},
        {"prompt": "Write a mail saying you will be on leave and who covers for you.", "scene": 2},
    ],
    "tasks_work_doc": [
        {"prompt": "Write the opening of a report looking back on last month's work."},
        {"prompt": "Write the minutes from these notes.",
         "material": "New system goes live next month. Two training sessions. Questions to the office team."},
        {"prompt": "Write the background and aims of a proposal for a new way of working.",
         "alts": [{"prompt": "Explain a work procedure to a new colleague."}]},
    ],
    "tasks_blog": [
        {"prompt": "Write a blog post about something you started doing lately."},
        {"prompt": "Write a blog post about one thing a mistake taught you.",
         "alts": [{"prompt": "Write a blog post about a moment from a trip."}]},
        {"prompt": "Write a blog post with this title.", "material": "Baking bread for the first time"},
    ],
    "tasks_sns": [
        {"prompt": "Post a line about your weekend."},
        {"prompt": "Recommend one thing in a short post.", "scene": 3},
        {"prompt": "Turn this news into a short post.", "material": "A small exhibition opens next month."},
        {"prompt": "Post about something that made you glad today.",
         "alts": [{"prompt": "Post about something that bothered you today."}]},
    ],
    "tasks_essay": [
        {"prompt": "Write an essay about a moment when you felt the season change."},
        {"prompt": "Write an essay about a habit you keep.",
         "alts": [{"prompt": "Write an essay about someone you cannot forget."}]},
        {"prompt": "Write what this word brings to mind.", "material": "Detours"},
    ],
    "tasks_paper": [
        {"prompt": "State a question in a field you care about and its background."},
        {"prompt": "Write a paragraph discussing this result.",
         "material": "After the change, entry time fell by forty seconds on average, but night-shift errors rose."},
        {"prompt": "Summarise earlier work and the questions it leaves open.",
         "alts": [{"prompt": "Describe your method and its limits."}]},
    ],
    "tasks_article": [
        {"prompt": "Write the lead of a news article about a local event."},
        {"prompt": "Write an article from these facts.",
         "material": "The city library opens until 9 pm from next month, on weekdays only."},
        {"prompt": "Write an article introducing a new product or service.",
         "alts": [{"prompt": "Write an article from an interview with someone."}]},
    ],
    "button": "Another topic",
    "note": "Changing the topic keeps what you wrote.",
}


def catalogue(lang, write_route=True):
    """The tasks answer for a writing language ("en", else Japanese), with its units block."""
    lang = units.lang_or_default(lang)
    out = copy.deepcopy(_EN if lang == "en" else _JA)
    table = units.table(lang)
    table["upload"]["write_route"] = bool(write_route)
    out["units"] = table
    out["lang"] = lang
    return out


def use_ids(lang):
    return [use["id"] for use in (_EN if lang == "en" else _JA)["uses"]]
