// The write route against a stub engine: use, way, pieces to the target and the watch; the
// topic swap; drafts kept while typing; the way back.
#include "training/SessionTestSupport.h"

#include "support/HeldAnswer.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace TrainingTest;
using Phase = Onboarding::Phase;
using TestSupport::waitUntil;

namespace {

// An engine that keeps one session "w" and counts the pieces it is sent.
struct WriteEngine
{
    QString use;
    std::optional<QString> route;
    qint64 pieces = 0;
    qint64 chars = 0;

    StubResponse answer(const StubRequest& r)
    {
        const QJsonObject body = r.jsonBody();
        if (r.path == u"/api/onb/use"_s) {
            use = body.value(u"use"_s).toString();
            return json(200, R"({"ok": true})");
        }
        if (r.path == u"/api/onb/route"_s)
            route = body.value(u"route"_s).toString();
        if (r.path == u"/api/onb/piece"_s) {
            if (body.value(u"text"_s).toString().contains(u"refuse"_s))
                return json(400, R"({"error": "onb_piece_short"})");
            ++pieces;
            chars += body.value(u"text"_s).toString().size();
            return json(200, QJsonObject{{u"chars"_s, chars}, {u"target"_s, 50}, {u"n"_s, pieces}});
        }
        if (r.path == u"/api/guide"_s)
            return json(200, R"({"signed_in": true})");
        return json(200, sessionAnswer(u"w"_s, use, pieces, chars, route));
    }
};

class WriteRoute : public SessionFixture
{
};

TEST_F(WriteRoute, AWalkFromTheUseToTheTargetEndsWatchingTheTraining)
{
    auto engine = std::make_shared<WriteEngine>();
    StubEngine stub(47601, [engine](const StubRequest& r) { return engine->answer(r); });
    Onboarding& onb = make(&stub.backend());
    LogTail log;
    adopt(sessionAnswer(u"w"_s, QString(), 0, 0));
    ASSERT_EQ(onb.phase(), Phase::Intro);

    // Nothing is chosen outside its phase or while a call runs.
    onb.chooseRoute(u"write"_s, false);
    onb.pick(u"blog"_s);
    onb.pick(u"blog"_s);
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(stub.requests(u"/api/onb/use"_s).size(), 1);
    EXPECT_TRUE(stub.requests(u"/api/onb/route"_s).isEmpty());
    EXPECT_EQ(onb.phase(), Phase::Route);
    EXPECT_EQ(log.starting(u"onb: use="_s), QStringList{u"onb: use=blog"_s});

    onb.chooseRoute(u"write"_s, false);
    ASSERT_TRUE(waitSettled());
    ASSERT_EQ(onb.phase(), Phase::Write);
    EXPECT_EQ(onb.wayBack(), Onboarding::WayBack::Back);

    // The warm-up: one below its minimum keeps Next closed; spaces around count for nothing.
    onb.setText(u"  123456789 \n"_s);
    EXPECT_FALSE(onb.canGoNext());
    onb.submit();
    EXPECT_FALSE(onb.sending());
    onb.setText(u"  1234567890 \n"_s);
    EXPECT_TRUE(onb.canGoNext());
    onb.submit();
    EXPECT_TRUE(onb.sending());
    EXPECT_FALSE(onb.canGoNext());
    ASSERT_TRUE(waitSettled());
    const QList<StubRequest> sent = stub.requests(u"/api/onb/piece"_s);
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject piece = sent[0].jsonBody();
    EXPECT_EQ(piece.value(u"text"_s).toString(), u"1234567890"_s);
    EXPECT_EQ(piece.value(u"task"_s).toString(), u"warm up"_s);
    EXPECT_EQ(piece.value(u"material"_s).toString(), u"some material"_s);
    EXPECT_TRUE(piece.value(u"scene"_s).isNull());
    EXPECT_TRUE(piece.value(u"sec"_s).isDouble());
    EXPECT_EQ(onb.pieces(), 1);
    EXPECT_EQ(onb.text(), QString());
    EXPECT_EQ(onb.wayBack(), Onboarding::WayBack::StartOver);

    // A refused piece keeps the text, the draft and the count, and shows the key.
    onb.setText(u"refuse this piece of twenty"_s);
    onb.submit();
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(onb.refusalKey(), u"onb_piece_short"_s);
    EXPECT_EQ(onb.pieces(), 1);
    EXPECT_EQ(onb.text(), u"refuse this piece of twenty"_s);
    EXPECT_EQ(log.starting(u"onb: piece refused"_s), QStringList{u"onb: piece refused 400 onb_piece_short"_s});

    // The next piece's stored draft comes up once the piece before it is taken.
    OnbStore::setDraft(u"kept for later"_s, u"w"_s, 2);
    onb.setText(u"the first task, twenty or more"_s);
    onb.submit();
    ASSERT_TRUE(waitSettled());
    EXPECT_EQ(onb.refusalKey(), std::nullopt);
    EXPECT_EQ(stub.requests(u"/api/onb/piece"_s).last().jsonBody().value(u"scene"_s).toInt(-1), 0);
    EXPECT_EQ(onb.text(), u"kept for later"_s);
    EXPECT_FALSE(OnbStore::draft(u"w"_s, 1));
    EXPECT_EQ(onb.phase(), Phase::Write);
    EXPECT_FALSE(monitor->sid());

    // The piece that reaches the target ends the route; the run of the session is watched.
    onb.setText(u"the second task, long enough"_s);
    onb.submit();
    ASSERT_TRUE(waitSettled());
    EXPECT_GE(onb.chars(), onb.target());
    EXPECT_EQ(onb.phase(), Phase::Done);
    EXPECT_EQ(monitor->sid(), u"w"_s);
    EXPECT_EQ(log.starting(u"onb: target reached at "_s).size(), 1);
    const QStringList pieces = log.starting(u"onb: piece idx="_s);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_TRUE(pieces[0].startsWith(u"onb: piece idx=0 u=10 sec="_s)) << pieces[0].toStdString();
}

TEST_F(WriteRoute, SwapsGoRoundTheVariantsAndAskOnceMuchIsWritten)
{
    Onboarding& onb = make(nullptr);
    adopt(sessionAnswer(u"w"_s, u"blog"_s, 1, 10, u"write"_s));
    QStringList asked;
    bool yes = false;
    onb.confirmSwap = [&](QString text) -> QCoro::Task<bool> {
        asked << text;
        co_return yes;
    };
    LogTail log;
    QStringList prompts;
    for (int i = 0; i < 3; ++i) {
        onb.swapTopic();
        prompts << onb.currentTask().prompt;
    }
    EXPECT_EQ(prompts, (QStringList{u"first, alt one"_s, u"first, alt two"_s, u"first"_s}));
    EXPECT_EQ(OnbStore::variants(u"w"_s), (QMap<qint64, qint64>{{1, 0}}));
    EXPECT_TRUE(asked.isEmpty());

    // 99 characters ask nothing; 100 ask, and a no keeps the topic and the text.
    onb.setText(QString(99, u'x'));
    onb.swapTopic();
    EXPECT_EQ(onb.variant(1), 1);
    EXPECT_TRUE(asked.isEmpty());
    onb.setText(QString(100, u'x'));
    onb.swapTopic();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(onb.variant(1), 1);
    EXPECT_EQ(log.starting(u"onb: swap declined"_s), QStringList{u"onb: swap declined at 100 chars"_s});
    yes = true;
    onb.swapTopic();
    EXPECT_EQ(onb.variant(1), 2);
    EXPECT_EQ(onb.text(), QString(100, u'x'));
    EXPECT_EQ(OnbStore::draft(u"w"_s, 1), QString(100, u'x'));
    EXPECT_TRUE(log.lines().last().startsWith(u"onb: swap idx=1 variant=2/3 kept=100 chars"_s));

    // The warm-up has no topics.
    adopt(sessionAnswer(u"w"_s, u"blog"_s, 0, 0, u"write"_s));
    onb.swapTopic();
    EXPECT_EQ(onb.variant(0), 0);
}

TEST_F(WriteRoute, ASwapAnsweredAfterThePieceMovedOnChangesNothing)
{
    Onboarding& onb = make(nullptr);
    adopt(sessionAnswer(u"w"_s, u"blog"_s, 1, 10, u"write"_s));
    HeldAnswer held;
    onb.confirmSwap = [&held](QString) { return held.wait(); };
    onb.setText(QString(100, u'x'));
    onb.swapTopic();
    ASSERT_EQ(held.open(), 1) << "the question is open and the event loop runs on";
    // The piece was sent while the question was open: the next task is on screen.
    adopt(sessionAnswer(u"w"_s, u"blog"_s, 2, 30, u"write"_s));
    held.give(true);
    ASSERT_TRUE(waitUntil([&] { return held.open() == 0; }));
    EXPECT_EQ(onb.variant(1), 0);
    EXPECT_EQ(onb.variant(2), 0);
}

TEST_F(WriteRoute, ABurstOfKeystrokesStoresOneDraftAfterThePause)
{
    Onboarding& onb = make(nullptr);
    onb.timings.draftPause = 150ms;
    adopt(sessionAnswer(u"w"_s, u"blog"_s, 2, 30, u"write"_s));
    for (const QString& typed : {u"a"_s, u"ab"_s, u"abc"_s}) {
        onb.setText(typed);
        onb.textChanged();
    }
    // Nothing lands while the typing goes on; the text as it stood last lands after the pause.
    EXPECT_FALSE(OnbStore::draft(u"w"_s, 2));
    ASSERT_TRUE(waitUntil([] { return OnbStore::draft(u"w"_s, 2).has_value(); }));
    EXPECT_EQ(OnbStore::draft(u"w"_s, 2), u"abc"_s);

    // Clearing the editor removes the draft.
    onb.setText(QString());
    onb.textChanged();
    ASSERT_TRUE(waitUntil([] { return !OnbStore::draft(u"w"_s, 2).has_value(); }));
}

TEST_F(WriteRoute, TheWayBackStepsToTheRouteOrTheUse)
{
    Onboarding& onb = make(nullptr);
    adopt(sessionAnswer(u"w"_s, u"blog"_s, 0, 0, u"write"_s));
    onb.setText(u"half"_s);
    onb.goBack();
    EXPECT_EQ(onb.phase(), Phase::Route);
    EXPECT_EQ(OnbStore::draft(u"w"_s, 0), u"half"_s);
    onb.goBack();
    EXPECT_EQ(onb.phase(), Phase::Intro);
    EXPECT_EQ(onb.wayBack(), std::nullopt);

    // Upload with nothing handed over goes to the route while writing is open, else to the use.
    adopt(sessionAnswer(u"w"_s, u"blog"_s, 0, 0, u"upload"_s));
    onb.goBack();
    EXPECT_EQ(onb.phase(), Phase::Route);
    make(nullptr, false);
    adopt(sessionAnswer(u"w"_s, u"blog"_s, 0, 0, u"upload"_s));
    model->goBack();
    EXPECT_EQ(model->phase(), Phase::Intro);

    // After a piece, or with material handed over, the row offers a new start instead.
    adopt(sessionAnswer(u"w"_s, u"blog"_s, 1, 10, u"write"_s));
    model->goBack();
    EXPECT_EQ(model->phase(), Phase::Write);
    adopt(sessionAnswer(u"w"_s, u"blog"_s, 0, 0, u"upload"_s, QJsonObject{{u"units"_s, 3}}));
    EXPECT_EQ(model->wayBack(), Onboarding::WayBack::StartOver);
    EXPECT_TRUE(model->hasWorkInProgress());
}

} // namespace
