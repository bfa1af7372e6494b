"""The task catalogue of style training per writing language: the seven uses with their goal
lengths, the warm-ups, the tasks (some with material, a scene or other topics) and the scenes.

The goal lengths are chosen so that, with a target of 2000 and the language's warm-up minimum,
the write route takes a fixed number of pieces per use: 4 for article, blog, essay and paper,
5 for work documents, 8 for short posts and work mail in Japanese; 6, 9 and 14 in English. Each
use holds at least that many tasks, all different, so that a session that writes to the goal
lengths is never given the same task twice (the application takes the list in turn).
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
        {"prompt": "打ち合わせのお礼と、これからの進め方を伝えるメールを書いてください。", "scene": 0},
        {"prompt": "木曜日までに資料に目を通してもらうよう、同僚にお願いするメールを書いてください。", "scene": 1},
        {"prompt": "プロジェクトの進み具合と、遅れている点への対策を報告するメールを書いてください。", "scene": 2},
        {"prompt": "新しくチームに加わった人を紹介し、歓迎するメールを書いてください。", "scene": 1},
    ],
    "tasks_work_doc": [
        {"prompt": "先月の取り組みを振り返る報告書の冒頭を書いてください。"},
        {"prompt": "次のメモをもとに、議事録の本文を書いてください。",
         "material": "新システム導入は来月。研修は二回。問い合わせ窓口は総務。"},
        {"prompt": "新しい取り組みを提案する文書の「背景と目的」を書いてください。",
         "alts": [{"prompt": "業務の手順を新人向けに説明する文書を書いてください。"}]},
        {"prompt": "次の点をもとに、進捗の報告を書いてください。",
         "material": "設計は完了。試験は機材の到着待ちで一週間遅れ。予算は計画どおり。"},
        {"prompt": "二社の見積もりを比べ、一社を勧める報告書の結論を書いてください。"},
    ],
    "tasks_blog": [
        {"prompt": "最近はじめたことについて、読む人に伝わるようにブログを書いてください。"},
        {"prompt": "失敗から学んだことを一つ、ブログに書いてください。",
         "alts": [{"prompt": "旅先で印象に残ったことをブログに書いてください。"}]},
        {"prompt": "次の題でブログを書いてください。", "material": "はじめてのパン作り"},
        {"prompt": "仕事や暮らしを変えた道具やアプリについて、ブログを書いてください。"},
    ],
    "tasks_sns": [
        {"prompt": "週末の過ごし方をひとことで投稿してください。"},
        {"prompt": "おすすめしたいものを一つ、短く紹介してください。", "scene": 3},
        {"prompt": "次の知らせを短い投稿にしてください。",
         "material": "来月、小さな展示会を開きます。"},
        {"prompt": "今日うれしかったことを投稿してください。",
         "alts": [{"prompt": "今日困ったことを投稿してください。"}]},
        {"prompt": "今日のお昼ごはんについて投稿してください。"},
        {"prompt": "最近行ったお店の感想を、短く投稿してください。"},
        {"prompt": "今週助けてくれた人に、お礼を伝える投稿をしてください。", "scene": 3},
        {"prompt": "もっと早く知りたかったちょっとしたコツを投稿してください。"},
    ],
    "tasks_essay": [
        {"prompt": "季節の移り変わりを感じた瞬間について、エッセイを書いてください。"},
        {"prompt": "大切にしている習慣について、エッセイを書いてください。",
         "alts": [{"prompt": "忘れられない人について、エッセイを書いてください。"}]},
        {"prompt": "次の言葉から思うことを書いてください。", "material": "寄り道"},
        {"prompt": "以前とは考えが変わったことについて、エッセイを書いてください。"},
    ],
    "tasks_paper": [
        {"prompt": "関心のあるテーマについて、問いと背景を述べてください。"},
        {"prompt": "次の結果を考察する段落を書いてください。",
         "material": "導入後、入力時間は平均四十秒短くなったが、夜間の誤入力は増えた。"},
        {"prompt": "先行研究を整理し、残された課題を述べてください。",
         "alts": [{"prompt": "調査の方法と限界を述べてください。"}]},
        {"prompt": "同じ問題に取り組む二つの方法を比べる段落を書いてください。"},
    ],
    "tasks_article": [
        {"prompt": "地域の出来事を伝える記事のリードを書いてください。"},
        {"prompt": "次の事実をもとに記事を書いてください。",
         "material": "市立図書館が来月から夜九時まで開館。平日のみ。"},
        {"prompt": "新しい製品やサービスを紹介する記事を書いてください。",
         "alts": [{"prompt": "ある人への取材をまとめた記事を書いてください。"}]},
        {"prompt": "何十年も続いている地元のお店を紹介する記事を書いてください。"},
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
        {"prompt": "Write a mail thanking a client for a meeting and setting out the next steps.", "scene": 0},
        {"prompt": "Write a mail asking a colleague to look over a document before Thursday.", "scene": 1},
        {"prompt": "Write a mail telling your manager a project is running late and what you suggest.",
         "scene": 2},
        {"prompt": "Write a mail welcoming someone who has just joined the team.", "scene": 1},
        {"prompt": "Write a mail chasing an invoice that is now two weeks overdue.", "scene": 0},
        {"prompt": "Write a mail turning down an invitation to speak at an event.", "scene": 0},
        {"prompt": "Write a mail asking your manager whether you could work from home on Fridays.", "scene": 2},
        {"prompt": "Write a mail passing these points on to the team.", "scene": 1,
         "material": "Office closed on the 3rd. Badges must be renewed by the end of the month. "
                     "New printer on the second floor."},
        {"prompt": "Write a mail answering a customer who complains that a product arrived broken.", "scene": 0},
        {"prompt": "Write a mail inviting colleagues to a leaving lunch for someone on the team.", "scene": 1},
    ],
    "tasks_work_doc": [
        {"prompt": "Write the opening of a report looking back on last month's work."},
        {"prompt": "Write the minutes from these notes.",
         "material": "New system goes live next month. Two training sessions. Questions to the office team."},
        {"prompt": "Write the background and aims of a proposal for a new way of working.",
         "alts": [{"prompt": "Explain a work procedure to a new colleague."}]},
        {"prompt": "Write a short summary of a project for someone joining it halfway through."},
        {"prompt": "Write the risks section of a project plan, with what you would do about each one."},
        {"prompt": "Write a notice to all staff about a change to the office's opening hours."},
        {"prompt": "Write a status update from these points.",
         "material": "Design finished. Testing a week behind, waiting on hardware. Budget on track."},
        {"prompt": "Write the conclusion of a report recommending one of two suppliers."},
        {"prompt": "Write a brief for an outside agency describing a piece of work you need done."},
    ],
    "tasks_blog": [
        {"prompt": "Write a blog post about something you started doing lately."},
        {"prompt": "Write a blog post about one thing a mistake taught you.",
         "alts": [{"prompt": "Write a blog post about a moment from a trip."}]},
        {"prompt": "Write a blog post with this title.", "material": "Baking bread for the first time"},
        {"prompt": "Write a blog post about a tool or an app that changed the way you work."},
        {"prompt": "Write a blog post with advice for someone just starting out in your line of work."},
        {"prompt": "Write a blog post about how your neighbourhood changes over the year."},
    ],
    "tasks_sns": [
        {"prompt": "Post a line about your weekend."},
        {"prompt": "Recommend one thing in a short post.", "scene": 3},
        {"prompt": "Turn this news into a short post.", "material": "A small exhibition opens next month."},
        {"prompt": "Post about something that made you glad today.",
         "alts": [{"prompt": "Post about something that bothered you today."}]},
        {"prompt": "Post about what you had for lunch today."},
        {"prompt": "Ask your followers for their view on something you are trying to decide."},
        {"prompt": "Post a short review of a café or restaurant you tried."},
        {"prompt": "Post about a small win, at work or at home."},
        {"prompt": "Turn this into a short post.", "material": "Our team finished the city marathon relay this morning."},
        {"prompt": "Post a thank-you to someone who helped you out this week.", "scene": 3},
        {"prompt": "Post about the weather where you are right now."},
        {"prompt": "Post a tip you wish someone had told you sooner."},
        {"prompt": "Post about a song or a podcast you keep coming back to."},
        {"prompt": "Post about something you spotted on your way home."},
    ],
    "tasks_essay": [
        {"prompt": "Write an essay about a moment when you felt the season change."},
        {"prompt": "Write an essay about a habit you keep.",
         "alts": [{"prompt": "Write an essay about someone you cannot forget."}]},
        {"prompt": "Write what this word brings to mind.", "material": "Detours"},
        {"prompt": "Write an essay about a place that feels like home to you."},
        {"prompt": "Write an essay about something you changed your mind about."},
        {"prompt": "Write an essay about an everyday object you would never throw away."},
    ],
    "tasks_paper": [
        {"prompt": "State a question in a field you care about and its background."},
        {"prompt": "Write a paragraph discussing this result.",
         "material": "After the change, entry time fell by forty seconds on average, but night-shift errors rose."},
        {"prompt": "Summarise earlier work and the questions it leaves open.",
         "alts": [{"prompt": "Describe your method and its limits."}]},
        {"prompt": "Write the abstract of a study you have done or would like to do."},
        {"prompt": "Write a paragraph comparing two approaches to the same problem."},
        {"prompt": "Describe what these figures show, and what they do not.",
         "material": "Survey of 420 staff at two sites: 61% prefer hybrid work, 24% the office, 15% working "
                     "fully from home."},
    ],
    "tasks_article": [
        {"prompt": "Write the lead of a news article about a local event."},
        {"prompt": "Write an article from these facts.",
         "material": "The city library opens until 9 pm from next month, on weekdays only."},
        {"prompt": "Write an article introducing a new product or service.",
         "alts": [{"prompt": "Write an article from an interview with someone."}]},
        {"prompt": "Write an article about a local business that has been open for decades."},
        {"prompt": "Write an article from this announcement.",
         "material": "The riverside path reopens on Saturday after six months of repairs; cyclists may use it "
                     "before 8 am."},
        {"prompt": "Write a short guide for visitors to a town you know well."},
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
