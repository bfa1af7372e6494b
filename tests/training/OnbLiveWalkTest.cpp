// Both routes walked through the session model against the reference engine, each to a
// finished training.
#include "engine/LiveEngine.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"
#include "training/TrainingTestSupport.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Drives the model and the monitor together: the model carries a session to the done phase, and
// the monitor then watches the training run under the same sid. Both talk to the reference engine.
class OnbLiveWalk : public Live::LiveEngine
{
protected:
    void SetUp() override
    {
        Live::LiveEngine::SetUp();
        TrainingTest::clearStore();
        monitor = TrainingMonitorTestAccess::make();
        monitor->host = TrainingTest::hostFor(s_backend);
        // Polls often, so the end of the run is seen well inside the 30 s that expectTrained()
        // allows.
        monitor->pollEvery = 100ms;
        model = OnboardingTestAccess::make(*monitor);
        model->host = TrainingTest::hostFor(s_backend);
    }
    void TearDown() override
    {
        // The model was built on the monitor, so it has to go first.
        model.reset();
        monitor.reset();
        TrainingTest::finish();
    }

    // The tab opened on a fresh session with a use chosen.
    void openWithUse(const QString& use)
    {
        // The order matters: a use can be picked only once connecting has ended and the intro is
        // on screen. A failed ASSERT in here leaves this helper only; the calling test runs on and
        // fails at its own phase check.
        model->open();
        ASSERT_TRUE(Live::waitUntil([&] { return !model->connecting(); }));
        ASSERT_EQ(model->phase(), Onboarding::Phase::Intro);
        model->pick(use);
        ASSERT_TRUE(idle());
        ASSERT_EQ(model->refusalKey(), std::nullopt);
    }

    bool idle()
    {
        // Sending, importing and mask changes are separate flags, so all three must be clear
        // before the next step. The result has to be asserted by the caller, because a timeout
        // only returns false.
        return Live::waitUntil([&] { return !model->sending() && !model->importing() && !model->maskBusy(); }, 60s);
    }

    // The watched run of the session on screen has ended as done.
    void expectTrained()
    {
        ASSERT_EQ(model->phase(), Onboarding::Phase::Done);
        // Without matching sids the wait below could report on some other run.
        ASSERT_EQ(monitor->sid(), model->sid());
        // Waits for either end, so a failed run is reported at once with its failure key and not
        // as a timeout.
        ASSERT_TRUE(Live::waitUntil([&] { return monitor->isDone() || monitor->isFailed(); }, 30s));
        EXPECT_TRUE(monitor->isDone()) << monitor->failureKey().value_or(QString()).toStdString();
        EXPECT_FALSE(model->trainingStopped());
    }

    std::unique_ptr<TrainingMonitor> monitor;
    std::unique_ptr<Onboarding> model;
};

TEST_F(OnbLiveWalk, TheWriteRouteEndsInAFinishedTraining)
{
    LogTail log;
    openWithUse(u"blog"_s);
    ASSERT_EQ(model->phase(), Onboarding::Phase::Route);
    model->chooseRoute(u"write"_s, false);
    ASSERT_TRUE(idle());
    ASSERT_EQ(model->phase(), Onboarding::Phase::Write);

    // Nothing here ends the writing: the model leaves the write phase by itself when the target is
    // reached. The limit of 20 pieces stops the loop should that never happen.
    for (int n = 0; model->phase() == Onboarding::Phase::Write; ++n) {
        ASSERT_LT(n, 20) << "the target was never reached";
        model->setText(Live::draft(400));
        ASSERT_TRUE(model->canGoNext());
        model->submit();
        ASSERT_TRUE(idle());
        ASSERT_EQ(model->refusalKey(), std::nullopt);
        // Each submit adds exactly one piece: the round with n = 0 ends with 1.
        EXPECT_EQ(model->pieces(), n + 1);
    }
    EXPECT_GE(model->chars(), model->target());
    EXPECT_EQ(log.starting(u"onb: target reached at "_s).size(), 1);
    expectTrained();
}

TEST_F(OnbLiveWalk, AnUploadedFolderEndsInAFinishedTraining)
{
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(u"writing"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList lines;
    // Each line has 40 characters plus its number. The numbers 0 to 219 add 10 + 180 + 360 = 550
    // digits, which makes 220 * 40 + 550 = 9350 characters, meant to pass the minimum checked
    // before the start. The number also keeps the lines distinct.
    for (int n = 0; n < 220; ++n)
        lines << u"記録の方法を変えてから二週間がたった。朝の確認にかかる時間は短くなった。(%1日目)"_s.arg(n);
    ASSERT_TRUE(TestSupport::writeFile(QDir(folder).filePath(u"notes.txt"_s), lines.join(u'\n')));
    // A complete mail message, because the sender picked further down comes from its From header.
    // The empty line ends the headers.
    ASSERT_TRUE(TestSupport::writeFile(QDir(folder).filePath(u"report.eml"_s),
                          u"From: Sato <sato@example.com>\r\nTo: team@example.com\r\nSubject: 週報\r\n"
                          "Date: Mon, 1 Jun 2026 09:00:00 +0900\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n\r\n"
                          "今週は資料の見直しを終え、来週の打ち合わせの準備に入りました。\r\n"
                          "確認が必要な点はまとめて共有します。\r\n"_s));

    LogTail log;
    openWithUse(u"work_mail"_s);
    // The route screen is not certain to appear for this use, so it is answered only if it is
    // shown.
    if (model->phase() == Onboarding::Phase::Route) {
        model->chooseRoute(u"upload"_s, false);
        ASSERT_TRUE(idle());
    }
    ASSERT_EQ(model->phase(), Onboarding::Phase::Upload);
    EXPECT_FALSE(model->canStartUpload());

    model->addFiles({QUrl::fromLocalFile(folder)});
    ASSERT_TRUE(idle());
    ASSERT_EQ(model->refusalKey(), std::nullopt);
    // The folder goes in as one entry and comes out as two units, one for each file in it. That is
    // why the log line says 1 file(s) and units=2.
    EXPECT_EQ(model->upload().units, 2);
    ASSERT_FALSE(model->upload().senders.empty());
    EXPECT_EQ(log.starting(u"onb: import add 1 file(s) -> units=2 counted="_s).size(), 1);

    // The sender's pick goes back and forth through the engine.
    const OnbSender sender = model->upload().senders.front();
    model->setSender(sender.addr, !sender.picked);
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->upload().senders.front().picked, !sender.picked);

    // A word of the engine's longest is hidden; one longer is refused and stays to be fixed.
    int emptied = 0;
    // 61 characters, one more than the 2 + 58 = 60 of the accepted word below. The callback counts
    // accepted words only, so it must not run for this one.
    model->addMaskWord(QString(61, u'字'), u"company"_s, [&] { ++emptied; });
    ASSERT_TRUE(idle());
    EXPECT_TRUE(model->refusalKey().has_value());
    model->addMaskWord(u"記録"_s + QString(58, u'字'), u"company"_s, [&] { ++emptied; });
    ASSERT_TRUE(idle());
    // One call for two attempts: the refused word left the counter alone.
    EXPECT_EQ(emptied, 1);
    ASSERT_EQ(model->upload().maskWords.size(), 1u);
    model->removeMaskWord(model->upload().maskWords.front());
    ASSERT_TRUE(idle());
    EXPECT_TRUE(model->upload().maskWords.empty());

    // Checked by itself first, so too little material shows up as such and not only as a start
    // that is not possible.
    ASSERT_GE(model->upload().counted, model->upload().minAny);
    ASSERT_TRUE(model->canStartUpload());
    model->reallyStartUpload();
    ASSERT_TRUE(idle());
    ASSERT_EQ(model->refusalKey(), std::nullopt);
    EXPECT_FALSE(model->consentRefused());
    expectTrained();
}

} // namespace
