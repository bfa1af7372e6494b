// The training monitor against stub engines, with a poll interval of milliseconds.
#include "support/LogTail.h"
#include "support/TestSupport.h"
#include "training/OnbStore.h"
#include "training/TrainingTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace TrainingTest;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

class MonitorTest : public ::testing::Test
{
protected:
    void SetUp() override { clearStore(); }
    void TearDown() override
    {
        monitor.reset();
        finish();
    }

    TrainingMonitor& make(Backend* backend)
    {
        monitor = TrainingMonitorTestAccess::make();
        monitor->host = hostFor(backend);
        monitor->host.profileCount = [] { return 2; };
        monitor->host.refreshStatus = [this]() -> QCoro::Task<void> {
            ++statusReads;
            co_return;
        };
        monitor->readGuideAgain = [this] { ++guideReads; };
        monitor->pollEvery = 2ms;
        return *monitor;
    }

    std::unique_ptr<TrainingMonitor> monitor;
    int statusReads = 0;
    int guideReads = 0;
};

// The answers of the status endpoint in turn; the last one repeats.
StubEngine::Answer statuses(QList<QByteArray> answers, int status = 200)
{
    auto next = std::make_shared<qsizetype>(0);
    return [answers, status, next](const StubRequest& r) {
        if (r.path == u"/api/train"_s)
            return json(200, R"({"ok": true})");
        const QByteArray body = answers.at(std::min(*next, answers.size() - 1));
        ++*next;
        return json(status, body.constData());
    };
}

TEST_F(MonitorTest, OneNudgeAtTheThirdNoneInARow)
{
    struct Row {
        const char* name;
        QList<QByteArray> answers;
        qsizetype nudgeAfter; // status reads before the nudge
    };
    const QByteArray none = R"({"state": "none"})";
    const QByteArray running = R"({"state": "running"})";
    const QByteArray refused = R"({"state": "none", "error": "policy_consent_required"})";
    const QList<Row> rows{
        {"three none", {none}, 3},
        {"running between", {none, none, running, none, none, none}, 6},
        {"refused start", {refused}, 3},
    };
    int port = 47401;
    for (const Row& row : rows) {
        StubEngine stub(port++, statuses(row.answers));
        TrainingMonitor& m = make(&stub.backend());
        LogTail log;
        m.watch(u"s1"_s);
        ASSERT_TRUE(waitUntil([&] { return stub.requests(u"/api/train/status"_s).size() >= row.nudgeAfter + 4; }))
            << row.name;
        const QList<StubRequest> all = stub.requests();
        qsizetype reads = 0;
        qsizetype nudgeAt = -1;
        for (const StubRequest& r : all) {
            if (r.path == u"/api/train"_s && nudgeAt < 0)
                nudgeAt = reads;
            if (r.path == u"/api/train/status"_s)
                ++reads;
        }
        EXPECT_EQ(nudgeAt, row.nudgeAfter) << row.name;
        const QList<StubRequest> nudges = stub.requests(u"/api/train"_s);
        ASSERT_EQ(nudges.size(), 1) << row.name;
        EXPECT_EQ(nudges[0].jsonBody(), (QJsonObject{{u"sid"_s, u"s1"_s}})) << row.name;
        EXPECT_EQ(log.starting(u"train: s1 still none after 3 polls -> POST /api/train"_s).size(), 1) << row.name;
        EXPECT_EQ(log.starting(u"train: watching"_s), QStringList{u"train: watching s1"_s}) << row.name;
        EXPECT_EQ(m.isOnItsWay(), row.answers.last() != refused) << row.name;
        if (row.answers.last() == refused) {
            EXPECT_EQ(m.refusalKey(), u"policy_consent_required"_s);
        }
        // Watching the same sid again starts nothing new.
        m.watch(u"s1"_s);
        EXPECT_EQ(log.starting(u"train: watching"_s).size(), 1);
        monitor.reset();
    }
}

TEST_F(MonitorTest, ARefusalBySidGuardEndsTheWatchForGood)
{
    StubEngine stub(47411, statuses({R"({"error": "bad_sid"})"}, 400));
    TrainingMonitor& m = make(&stub.backend());
    LogTail log;
    m.watch(u"s1"_s);
    ASSERT_TRUE(waitUntil([&] { return !m.polling(); }));
    EXPECT_EQ(m.sid(), u"s1"_s);
    EXPECT_FALSE(m.isOnItsWay());
    EXPECT_EQ(log.starting(u"train: s1 refused"_s),
              QStringList{u"train: s1 refused by the sid guard; giving up the watch"_s});
    TestSupport::waitUntil([] { return false; }, 30ms);
    EXPECT_EQ(stub.requests(u"/api/train/status"_s).size(), 1);
}

TEST_F(MonitorTest, DoneAndFailedEndThePolling)
{
    const QString tail = QString(100, u'a') + QString(400, u'z');
    StubEngine stub(47421, statuses({R"({"state": "running", "stage": "fit", "elapsed_sec": 1e300})",
                                     R"({"state": "done", "elapsed_sec": 12.9})"}));
    TrainingMonitor& m = make(&stub.backend());
    LogTail log;
    m.watch(u"s1"_s);
    ASSERT_TRUE(waitUntil([&] { return m.isDone(); }));
    EXPECT_TRUE(m.doneAt());
    EXPECT_EQ(statusReads, 1);
    EXPECT_EQ(guideReads, 1);
    EXPECT_EQ(log.starting(u"train: s1 "_s),
              (QStringList{u"train: s1 state=running stage=fit elapsed=9007199254740992s error=-"_s,
                           u"train: s1 state=done stage=- elapsed=12s error=-"_s, u"train: s1 done; profiles=2"_s}));
    TestSupport::waitUntil([] { return false; }, 30ms);
    EXPECT_EQ(stub.requests(u"/api/train/status"_s).size(), 2);
    EXPECT_FALSE(m.isOnItsWay());

    const QByteArray failed = "{\"state\": \"failed\", \"retry\": true, \"error\": \"training_crashed\", \"log_tail\": \""
        + tail.toUtf8() + "\"}";
    StubEngine second(47422, statuses({failed}));
    TrainingMonitor& f = make(&second.backend());
    LogTail failLog;
    f.watch(u"s2"_s);
    ASSERT_TRUE(waitUntil([&] { return f.isFailed(); }));
    EXPECT_TRUE(f.canRetry());
    EXPECT_EQ(f.failureKey(), u"training_crashed"_s);
    EXPECT_EQ(failLog.starting(u"train: s2 FAILED"_s), QStringList{u"train: s2 FAILED; log tail: "_s + tail.right(400)});

    // A new run of the same session forgets the failure first.
    f.watchNewRun(u"s2"_s);
    EXPECT_EQ(failLog.starting(u"train: s2 started again"_s).size(), 1);
    EXPECT_TRUE(f.polling());
}

TEST_F(MonitorTest, RestoreWatchesTheFirstRunningStoredSession)
{
    OnbStore::setLastSid(u"c"_s, u"ja"_s);
    OnbStore::setLastSid(u"b"_s, u"ja"_s);
    OnbStore::setLastSid(u"a"_s, u"ja"_s); // a, b, c
    OnbStore::setLastSid(u"en-run"_s, u"en"_s);
    StubEngine stub(47431, [](const StubRequest& r) {
        const QString sid = r.query.value(u"sid"_s);
        if (sid == u"a"_s)
            return json(200, R"({"state": "done"})");
        if (sid == u"b"_s)
            return json(404, R"({})");
        return json(200, R"({"state": "running"})");
    });
    TrainingMonitor& m = make(&stub.backend());
    m.pollEvery = 1h;
    EXPECT_EQ(runTask(m.restoreIfNeeded()), true);
    EXPECT_EQ(m.sid(), u"c"_s);
    EXPECT_TRUE(m.polling());
    const qsizetype asked = stub.requests().size();
    // With a poll running nothing more is asked.
    EXPECT_EQ(runTask(m.restoreIfNeeded()), true);
    EXPECT_EQ(stub.requests().size(), asked);
}

TEST_F(MonitorTest, RestoreWalksTheSessionsOfTheWritingLanguageInForce)
{
    OnbStore::setLastSid(u"ja-run"_s, u"ja"_s);
    OnbStore::setLastSid(u"en-run"_s, u"en"_s);
    StubEngine stub(47436, [](const StubRequest&) { return json(200, R"({"state": "running"})"); });
    TrainingMonitor& m = make(&stub.backend());
    m.host.writingLang = [] { return u"en"_s; };
    m.pollEvery = 1h;
    EXPECT_EQ(runTask(m.restoreIfNeeded()), true);
    EXPECT_EQ(m.sid(), u"en-run"_s);
    ASSERT_FALSE(stub.requests().isEmpty());
    EXPECT_EQ(stub.requests().first().query.value(u"sid"_s), u"en-run"_s);
}

TEST_F(MonitorTest, RestoreAsksAgainLaterWhileTheAccountLoads)
{
    OnbStore::setLastSid(u"b"_s, u"ja"_s);
    OnbStore::setLastSid(u"a"_s, u"ja"_s);
    StubEngine stub(47441, [](const StubRequest&) { return json(503, R"({"error": "onb_account_loading"})"); });
    TrainingMonitor& m = make(&stub.backend());
    EXPECT_EQ(runTask(m.restoreIfNeeded()), false);
    EXPECT_EQ(stub.requests().size(), 1);
    EXPECT_FALSE(m.sid());

    // Other failures end the check without a second try.
    StubEngine other(47442, [](const StubRequest&) { return json(500, R"({"error": "boom"})"); });
    TrainingMonitor& n = make(&other.backend());
    EXPECT_EQ(runTask(n.restoreIfNeeded()), true);
    // No port: nothing is asked.
    TrainingMonitor& idle = make(nullptr);
    EXPECT_EQ(runTask(idle.restoreIfNeeded()), true);
}

TEST_F(MonitorTest, SignOutPutsEverythingAwayAndARestoreInFlightWatchesNothing)
{
    OnbStore::setLastSid(u"a"_s, u"ja"_s);
    StubEngine stub(47451, [](const StubRequest&) { return json(200, R"({"state": "running"})"); });
    TrainingMonitor& m = make(&stub.backend());
    LogTail log;
    m.forgetAll(); // nothing kept: no line
    EXPECT_TRUE(log.starting(u"train: signed out"_s).isEmpty());

    auto restore = m.restoreIfNeeded();
    m.forgetAll(); // while the answer is on its way
    EXPECT_EQ(runTask(std::move(restore)), true);
    EXPECT_FALSE(m.sid());
    EXPECT_FALSE(m.polling());

    m.watch(u"a"_s);
    ASSERT_TRUE(waitUntil([&] { return m.isRunning(); }));
    m.forgetFinished(); // under way: kept
    EXPECT_TRUE(m.polling());
    m.forgetAll();
    EXPECT_FALSE(m.sid());
    EXPECT_FALSE(m.status());
    EXPECT_EQ(log.starting(u"train: signed out"_s), QStringList{u"train: signed out; what was watched is put away"_s});
}

} // namespace
