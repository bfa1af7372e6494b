// The screenshot run's screen hooks: the made-up upload's figures, the guide times, and that a
// hook leaves no connect behind.
#include "support/LogTail.h"
#include "support/TestSupport.h"
#include "training/TrainingTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace TrainingTest;
using Access = OnboardingTestAccess;
using Phase = Onboarding::Phase;

namespace {

// Runs the hooks on a model with a clock that stands still, so the guide times they set can be
// compared for equality.
class ShotsHooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearStore();
        model = Access::make(*monitor);
        model->now = [this] { return clock; };
    }
    void TearDown() override
    {
        model.reset();
        finish();
    }

    // Only the sign-in is set; the hooks under test need a guide to be present, not its details.
    static GuideInfo signedInGuide()
    {
        GuideInfo guide;
        guide.signedIn = true;
        return guide;
    }

    QDateTime clock = QDateTime(QDate(2026, 12, 16), QTime(9, 30), QTimeZone::utc());
    std::unique_ptr<TrainingMonitor> monitor = TrainingMonitorTestAccess::make();
    std::unique_ptr<Onboarding> model;
};

TEST_F(ShotsHooks, UploadWithManyMaskedNames)
{
    model->showUploadForSelftest(true, true, true, 40, u"mail"_s);

    const OnbUpload& upload = model->upload();
    EXPECT_EQ(upload.units, 46);
    EXPECT_EQ(upload.chars, 9400);
    EXPECT_EQ(upload.counted, 9100);
    EXPECT_EQ(upload.minAny, 8000);
    EXPECT_EQ(upload.cap, 200000);
    ASSERT_EQ(upload.files.size(), 1u);
    EXPECT_EQ(upload.files[0].name, u"sample.txt"_s);
    EXPECT_TRUE(upload.storedTexts);
    // 4 fixed names and the 40 numbered ones asked for make 44.
    ASSERT_EQ(upload.maskedItems.size(), 44u);
    // The fixed names stand in 19 places and each numbered one adds one: 19 + 40 = 59.
    EXPECT_EQ(upload.maskedPlaces, 59);
    EXPECT_EQ(upload.maskedKept, 2);
    EXPECT_EQ(upload.maskedMore, 30);
    // Index 43 is the last of the 44, so the numbering starts at 1 and follows the fixed names.
    EXPECT_EQ(upload.maskedItems[43].w, u"サンプル40"_s);
    EXPECT_TRUE(upload.maskedItems[3].kept);
    EXPECT_EQ(upload.maskWords.size(), 2u);

    EXPECT_EQ(model->phase(), Phase::Upload);
    EXPECT_EQ(model->sid(), u"shots"_s);
    EXPECT_EQ(model->use(), u"work_mail"_s);
    EXPECT_EQ(model->route(), u"upload"_s);
    EXPECT_EQ(model->shotsSource(), u"mail"_s);
    EXPECT_TRUE(model->useStored());
    EXPECT_FALSE(model->maskSheetOpen());
}

// Varies the masked flag and the count on their own. The flag rules: without it the count of 40
// has no effect.
TEST_F(ShotsHooks, UploadFiguresFollowTheMaskedArguments)
{
    struct Row {
        const char* name;
        bool masked;
        int many;
        size_t items;
        qint64 places;
        qint64 more;
        size_t words;
    };
    // One numbered name adds 1 item and 1 place, 4 to 5 and 19 to 20, while "more" goes from 0 to
    // 30 as soon as there is any numbered name.
    const QList<Row> rows{
        {"masked, none numbered", true, 0, 4, 19, 0, 2},
        {"masked, one numbered", true, 1, 5, 20, 30, 2},
        {"not masked, whatever the count", false, 40, 0, 0, 0, 0},
        {"not masked", false, 0, 0, 0, 0, 0},
    };
    // The model is reused, so the unmasked rows also show that the names of the masked rows before
    // them are cleared.
    for (const Row& row : rows) {
        model->showUploadForSelftest(false, false, row.masked, row.many, std::nullopt);
        const OnbUpload& upload = model->upload();
        EXPECT_EQ(upload.maskedItems.size(), row.items) << row.name;
        EXPECT_EQ(upload.maskedPlaces, row.places) << row.name;
        EXPECT_EQ(upload.maskedMore, row.more) << row.name;
        EXPECT_EQ(upload.maskWords.size(), row.words) << row.name;
        EXPECT_EQ(upload.units, 46) << row.name;
        EXPECT_FALSE(model->shotsSource().has_value()) << row.name;
    }
}

// Tells apart when a guide was asked for and when it was answered. Each row gives a hook and which
// of the two times it must leave set.
TEST_F(ShotsHooks, GuideTimes)
{
    struct Row {
        const char* name;
        std::function<void(Onboarding&)> show;
        bool read;
        bool answered;
        Phase phase;
    };
    const GuideInfo guide = signedInGuide();
    // In the third row "answered" is true but there is no guide, so neither time may be set. The
    // intro without a guide differs: it counts as asked and stays unanswered.
    const QList<Row> rows{
        {"done, guide, not answered", [&](Onboarding& m) { m.showDoneForSelftest(u"upload"_s, guide, false); },
         true, false, Phase::Done},
        {"done, guide, answered", [&](Onboarding& m) { m.showDoneForSelftest(u"write"_s, guide, true); }, true,
         true, Phase::Done},
        {"done, no guide, answered", [](Onboarding& m) { m.showDoneForSelftest(std::nullopt, std::nullopt, true); },
         false, false, Phase::Done},
        {"intro, guide", [&](Onboarding& m) { m.showIntroForSelftest(guide); }, true, true, Phase::Intro},
        {"intro, no guide: asked, never answered", [](Onboarding& m) { m.showIntroForSelftest(std::nullopt); },
         true, false, Phase::Intro},
    };
    // All rows share one model, so a time left over from the row before fails here: the third row
    // must end with none after the second has set both.
    for (const Row& row : rows) {
        row.show(*model);
        EXPECT_EQ(model->guideReadAt().has_value(), row.read) << row.name;
        EXPECT_EQ(model->guideAnsweredAt().has_value(), row.answered) << row.name;
        if (row.read) {
            EXPECT_EQ(model->guideReadAt(), clock) << row.name;
        }
        if (row.answered) {
            EXPECT_EQ(model->guideAnsweredAt(), model->guideReadAt()) << row.name;
        }
        EXPECT_EQ(model->phase(), row.phase) << row.name;
        EXPECT_EQ(model->sid(), u"shots"_s) << row.name;
        EXPECT_FALSE(model->guideChecking()) << row.name;
    }
}

TEST_F(ShotsHooks, HooksKeepWhatTheyDoNotName)
{
    model->showWriteForSelftest(u"blog"_s, 1200, 3, std::nullopt);
    // Pieces and characters stay as the write hook left them, but the use does not: this hook sets
    // its own, work_mail in place of blog.
    model->showDoneForSelftest(u"write"_s, std::nullopt, false);
    EXPECT_EQ(model->pieces(), 3);
    EXPECT_EQ(model->chars(), 1200);
    EXPECT_EQ(model->use(), u"work_mail"_s);

    model->showRouteForSelftest(u"blog"_s);
    EXPECT_EQ(model->phase(), Phase::Route);
    EXPECT_EQ(model->use(), u"blog"_s);
    EXPECT_FALSE(model->route().has_value());
    // Back to the route choice nothing is written yet, so the figures go to 0 and the route is
    // emptied.
    EXPECT_EQ(model->pieces(), 0);
    EXPECT_EQ(model->chars(), 0);

    model->showUnreachableForSelftest();
    EXPECT_EQ(model->phase(), Phase::Unreachable);
    EXPECT_FALSE(model->sid().has_value());
    // The sid is dropped while the use from the route hook stays.
    EXPECT_EQ(model->use(), u"blog"_s);
}

// Starts a real connect, lets a hook take over the screen while it runs, and waits for the connect
// to end before looking. Its late answers must change nothing.
TEST_F(ShotsHooks, AConnectUnderWayNeverWritesOverTheHooksScreen)
{
    StubEngine stub(47391, [](const StubRequest& r) -> StubResponse {
        if (r.path == u"/api/onb/tasks"_s)
            return json(200, R"({"uses": [{"id": "blog", "label": "Blog"}]})");
        if (r.path == u"/api/onb/start"_s)
            return json(200, R"({"sid": "s-new"})");
        if (r.path == u"/api/onb/session"_s)
            return json(200, R"({"sid": "s-new", "use": "", "pieces": 0, "chars": 0, "target": 2000, "lang": "ja"})");
        if (r.path == u"/api/guide"_s)
            return json(200, R"({"signed_in": true})");
        return json(404, R"({"error": "not_found"})");
    });
    model->host = hostFor(&stub.backend());
    model->timings.portLook = std::chrono::milliseconds(1);
    model->open();
    // A weak pointer, so the test can see the task end without keeping it alive itself.
    const std::weak_ptr<TaskHandle> running = Access::connectTask(*model);
    // The connect must still be running at this point, or the test would prove nothing.
    ASSERT_FALSE(running.expired());
    const int epoch = model->epoch();

    model->showUploadForSelftest(false, false, false, 0, std::nullopt);
    EXPECT_FALSE(model->connecting());
    // A hook raises the epoch, which marks the connect begun under the lower value as out of date.
    EXPECT_GT(model->epoch(), epoch);

    // Looking at the screen earlier could miss a write that the task makes just before it ends.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return running.expired(); }));
    EXPECT_EQ(model->phase(), Phase::Upload);
    EXPECT_EQ(model->sid(), u"shots"_s);
    // The connect stopped before it asked for a session, so the engine has none left over.
    EXPECT_TRUE(stub.requests(u"/api/onb/start"_s).isEmpty());
    model->leftTab();
}

TEST_F(ShotsHooks, TaskLoadStoresTheAnswerOrLogsItsFailure)
{
    StubEngine stub(47392, [](const StubRequest& r) -> StubResponse {
        // Only English is answered; any other language or path runs into the 500 below.
        if (r.path == u"/api/onb/tasks"_s && r.query.value(u"lang"_s) == u"en"_s)
            return json(200, R"({"uses": [{"id": "blog", "label": "Blog"}]})");
        return json(500, R"({"error": "status_error_generic"})");
    });
    model->host = hostFor(&stub.backend(), u"en"_s);
    LogTail log;

    // Without a language the load takes the host's, which is "en" here.
    ASSERT_TRUE(TestSupport::runTask(model->loadTasksForSelftest(std::nullopt)));
    EXPECT_EQ(model->dataLang(), u"en"_s);
    EXPECT_EQ(model->uses().size(), 1);

    ASSERT_TRUE(TestSupport::runTask(model->loadTasksForSelftest(u"ja"_s)));
    // The failed load for "ja" leaves the stored English answer and its language in place.
    EXPECT_EQ(model->dataLang(), u"en"_s);
    // Flushed first, so the line is certain to be out before the tail is searched.
    NativeLog::flush();
    const QStringList failed = log.starting(u"shots: the uses could not be loaded ("_s);
    EXPECT_EQ(failed.size(), 1) << log.lines().join(u'\n').toStdString();
}

TEST_F(ShotsHooks, TaskLoadWithoutEngineClientDoesNothing)
{
    LogTail log;
    // The host stays in place but hands out no engine client, so the load has to end by itself
    // without storing or logging anything.
    model->host.backend = [] { return nullptr; };
    ASSERT_TRUE(TestSupport::runTask(model->loadTasksForSelftest(u"ja"_s)));
    EXPECT_TRUE(model->data().isEmpty());
    // Flushed so that an empty log means nothing was written, not that a line is still on its way.
    NativeLog::flush();
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

} // namespace
