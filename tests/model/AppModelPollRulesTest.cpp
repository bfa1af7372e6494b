// Rules of the status poll and the rewrite screen's warm-up: the unreachable state after five
// failed reads in a row, the "warm:" line of each warm-up, and the warm-up of an engine found
// idle once the screen is up.
#include "model/AppModelAccess.h"
#include "model/StubEngine.h"

#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using A = AppModelTestAccess;
using TestSupport::waitUntil;

namespace {

const QString statusPath = u"/api/status"_s;
const QString warmPath = u"/api/warmup"_s;

StatusSnapshot cloudSignedIn()
{
    StatusSnapshot s;
    s.modelOK = true;
    s.state = u"ready"_s;
    s.engine = u"cloud"_s;
    s.signedIn = true;
    return s;
}

} // namespace

TEST(AppModelPollRules, FiveFailedReadsInARowMakeTheEngineUnreachableAndAGoodReadEndsIt)
{
    const int port = EngineFixture::freePort();
    StubEngine engine(port);
    auto failing = std::make_shared<std::atomic<bool>>(true);
    engine.on(statusPath, [failing](const StubRequest&) {
        if (*failing)
            return StubResponse::json(500, QJsonObject{{u"error"_s, u"status_error_generic"_s}});
        return StubResponse::json(200, QJsonObject{{u"model_ok"_s, true}, {u"state"_s, u"ready"_s}});
    });
    auto model = A::make(true);
    A::useEngine(*model, port);
    const QString unreachable = u"status unreachable "_s;
    const QString onPort = u"x on port "_s + QString::number(port);

    LogTail log;
    for (int read = 1; read <= 6; ++read) {
        SCOPED_TRACE(read);
        ASSERT_TRUE(TestSupport::runTask(A::pollOnce(*model)));
        if (read < 5) {
            EXPECT_EQ(model->fatalKey(), std::nullopt);
            EXPECT_TRUE(log.starting(unreachable).isEmpty());
        } else {
            EXPECT_EQ(model->fatalKey(), u"status_error_generic"_s);
            EXPECT_EQ(log.starting(unreachable).value(read - 5), unreachable + QString::number(read) + onPort);
        }
    }

    // A good read ends it and starts the count again.
    *failing = false;
    ASSERT_TRUE(TestSupport::runTask(A::pollOnce(*model)));
    EXPECT_EQ(model->fatalKey(), std::nullopt);
    ASSERT_NE(model->status(), nullptr);
    *failing = true;
    LogTail again;
    for (int read = 1; read <= 4; ++read)
        ASSERT_TRUE(TestSupport::runTask(A::pollOnce(*model)));
    EXPECT_EQ(model->fatalKey(), std::nullopt);
    EXPECT_TRUE(again.starting(unreachable).isEmpty());
    ASSERT_TRUE(TestSupport::runTask(A::pollOnce(*model)));
    EXPECT_EQ(again.starting(unreachable), QStringList{unreachable + u"5"_s + onPort});
}

TEST(AppModelPollRules, EachWarmUpLogsItsReasonAndTheAnswerOnlyWhenItMayBeSent)
{
    const struct
    {
        const char* name;
        std::function<void(AppModel&, bool& showing)> arrange;
        int answer;              // the engine's status for the warm-up
        QString line;            // empty: nothing is sent and nothing logged
    } cases[] = {
        {"answered", [](AppModel&, bool&) {}, 200, u"warm: show -> warm"_s},
        {"refused", [](AppModel&, bool&) {}, 500, u"warm: show -> no answer"_s},
        {"signed out",
         [](AppModel& m, bool&) {
             StatusSnapshot s = cloudSignedIn();
             s.signedIn = false;
             A::setStatus(m, s);
         },
         200, QString()},
        {"local engine",
         [](AppModel& m, bool&) {
             StatusSnapshot s = cloudSignedIn();
             s.engine = u"local"_s;
             A::setStatus(m, s);
         },
         200, QString()},
        {"a rewrite runs", [](AppModel& m, bool&) { m.setWorking(true); }, 200, QString()},
        {"the rewrite screen is not in front", [](AppModel&, bool& showing) { showing = false; }, 200, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int port = EngineFixture::freePort();
        StubEngine engine(port);
        engine.answer(warmPath, c.answer, QJsonObject{{u"warm"_s, u"warm"_s}});
        auto model = A::make(true);
        A::useEngine(*model, port);
        A::setWritingLangQuietly(*model, u"en"_s);
        A::setStatus(*model, cloudSignedIn());
        bool showing = true;
        model->rewriteScreenShowing = [&showing] { return showing; };
        c.arrange(*model, showing);
        LogTail log;
        model->warmForRewriteScreen(u"show"_s);
        if (!c.line.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return !log.starting(u"warm: show"_s).isEmpty(); }));
        }
        // A warm-up that may go follows, so a wrong one would have been sent and logged first.
        model->setWorking(false);
        A::setStatus(*model, cloudSignedIn());
        showing = true;
        model->warmForRewriteScreen(u"then"_s);
        ASSERT_TRUE(waitUntil([&] { return !log.starting(u"warm: then"_s).isEmpty(); }));
        const QStringList expected = c.line.isEmpty()
            ? QStringList{u"warm: then -> "_s + (c.answer == 200 ? u"warm"_s : u"no answer"_s)}
            : QStringList{c.line, u"warm: then -> "_s + (c.answer == 200 ? u"warm"_s : u"no answer"_s)};
        EXPECT_EQ(log.starting(u"warm: "_s), expected);
        const QList<StubRequest> sent = engine.requests(warmPath);
        ASSERT_EQ(sent.size(), expected.size());
        EXPECT_EQ(sent[0].jsonBody().value(u"lang"_s).toString(), u"en"_s) << "the writing language";
    }
}

TEST(AppModelPollRules, AnIdleEngineOnTheRewriteScreenIsWarmedOnceForTheAccount)
{
    const int port = EngineFixture::freePort();
    StubEngine engine(port);
    auto reported = std::make_shared<QJsonObject>();
    engine.on(statusPath, [reported](const StubRequest&) { return StubResponse::json(200, *reported); });
    engine.answer(warmPath, 200, QJsonObject{{u"warm"_s, u"sent"_s}});
    auto model = A::make(false);
    A::useEngine(*model, port);
    bool showing = true;
    model->rewriteScreenShowing = [&showing] { return showing; };

    // Status reads in turn: (state, signed in, the rewrite screen shows, warm-ups sent by then).
    const struct
    {
        const char* state;
        bool signedIn;
        bool shows;
        qsizetype warmed;
    } reads[] = {
        {"idle", false, true, 0},  // at launch, before the sign-in
        {"idle", true, false, 0},  // the window is hidden
        {"idle", true, true, 1},   // the engine known and the screen up: warmed
        {"idle", true, true, 1},   // once
        {"loading", true, true, 1},
        {"ready", true, true, 1},
        {"idle", true, true, 1},   // unloaded by the user: it stays so
        {"error", false, true, 1}, // signed out
        {"idle", true, true, 2},   // the next account: warmed
        {"error", false, true, 2},
        {"loading", true, true, 2}, // an engine that loads by itself is left to it
        {"idle", true, true, 2},
    };
    LogTail log;
    for (const auto& read : reads) {
        SCOPED_TRACE(std::string(read.state) + (read.signedIn ? " signed in" : " signed out")
                     + (read.shows ? ", shown" : ", hidden"));
        *reported = QJsonObject{{u"model_ok"_s, true}, {u"state"_s, QString::fromLatin1(read.state)},
                                {u"engine"_s, u"cloud"_s}, {u"account"_s, QJsonObject{{u"signed_in"_s, read.signedIn}}}};
        if (!read.signedIn)
            reported->insert(u"error"_s, u"status_error_signin"_s);
        showing = read.shows;
        ASSERT_TRUE(TestSupport::runTask(A::pollOnce(*model)));
        EXPECT_TRUE(waitUntil([&] { return log.starting(u"warm: "_s).size() == read.warmed; }, 2s));
        EXPECT_EQ(engine.requests(warmPath).size(), read.warmed);
    }
    // Nothing comes late, and each warm-up says why.
    EXPECT_FALSE(waitUntil([&] { return engine.requests(warmPath).size() > 2; }, 500ms));
    EXPECT_EQ(log.starting(u"warm: "_s), QStringList(2, u"warm: idle -> sent"_s));
}
