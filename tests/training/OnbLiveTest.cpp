// Opening the style-training tab against the reference engine, and again as after a relaunch.
#include "engine/LiveEngine.h"
#include "support/LogTail.h"
#include "training/OnbStore.h"
#include "training/TrainingTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Clears the store before each test, so a session can be resumed only from what that test stored
// itself.
class OnbLive : public Live::LiveEngine
{
protected:
    void SetUp() override
    {
        Live::LiveEngine::SetUp();
        TrainingTest::clearStore();
    }
    void TearDown() override { TrainingTest::finish(); }

    // Gives a model that has finished connecting. Calling it a second time after the first model
    // was destroyed plays the relaunch: only the engine and the store carry anything over, apart
    // from the shared monitor.
    std::unique_ptr<Onboarding> openedModel(TrainingMonitor& monitor)
    {
        auto model = OnboardingTestAccess::make(monitor);
        model->host = TrainingTest::hostFor(s_backend);
        model->open();
        // EXPECT and not ASSERT, because the fatal macros of GoogleTest can be used only in
        // functions returning void.
        EXPECT_TRUE(Live::waitUntil([&] { return !model->connecting(); }));
        return model;
    }
};

TEST_F(OnbLive, TheTabStartsASessionAndARelaunchResumesIt)
{
    auto monitor = TrainingMonitorTestAccess::make();
    LogTail log;
    auto first = openedModel(*monitor);
    // Has to stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(first->sid());
    const QString sid = *first->sid();
    EXPECT_EQ(first->phase(), Onboarding::Phase::Intro);
    const QStringList started = log.starting(u"onb: started "_s);
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started[0].startsWith(u"onb: started "_s + sid + u" lang=ja target="_s)) << started[0].toStdString();
    EXPECT_GE(first->uses().size(), 1);

    // One piece on the write route makes the session worth resuming.
    ASSERT_TRUE(Live::liveVoid(s_backend->onbUse(sid, u"blog"_s)));
    ASSERT_TRUE(Live::live(s_backend->onbRoute(sid, u"write"_s)));
    ASSERT_TRUE(Live::live(s_backend->onbPiece(sid, u"warm-up"_s, std::nullopt, std::nullopt, Live::draft(200), 60)));
    // The calls above went straight to the engine, past the model. Without adopting the engine's
    // session the model would still be in the intro phase when the text is set.
    OnboardingTestAccess::adopt(*first, *Live::live(s_backend->onbSession(sid)));
    first->setText(u"the next piece, half written"_s);
    // The text was never submitted, so the engine does not know it. It can come back only from the
    // store.
    first->leftTab();
    first.reset();

    // A new tail, so the "started" line of the first opening does not count in the checks on the
    // second.
    LogTail again;
    auto second = openedModel(*monitor);
    // The same sid, with no "started" line below, shows the session was resumed and not replaced
    // by a similar one.
    EXPECT_EQ(second->sid(), sid);
    EXPECT_EQ(second->phase(), Onboarding::Phase::Write);
    EXPECT_EQ(second->pieces(), 1);
    EXPECT_EQ(second->text(), u"the next piece, half written"_s);
    const QStringList resumed = again.starting(u"onb: resumed "_s);
    ASSERT_EQ(resumed.size(), 1);
    EXPECT_TRUE(resumed[0].startsWith(u"onb: resumed "_s + sid + u" pieces=1 chars="_s)) << resumed[0].toStdString();
    EXPECT_TRUE(again.starting(u"onb: started "_s).isEmpty());
}

// The upload counterpart of the test above: the engine keeps the imported material, while a paste
// that was not added has to come from the store.
TEST_F(OnbLive, AnUploadSessionComesBackAfterARelaunchWithItsFilesAndPaste)
{
    auto monitor = TrainingMonitorTestAccess::make();
    auto first = openedModel(*monitor);
    ASSERT_TRUE(first->sid());
    const QString sid = *first->sid();
    QTemporaryDir folder;
    const QString notes = QDir(folder.path()).filePath(u"notes.txt"_s);
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Live::draft(300).toUtf8());
    // Closing flushes the text to disk before the engine is given the path.
    file.close();

    ASSERT_TRUE(Live::liveVoid(s_backend->onbUse(sid, u"blog"_s)));
    ASSERT_TRUE(Live::live(s_backend->onbRoute(sid, u"upload"_s)));
    ASSERT_TRUE(Live::live(s_backend->onbImport(sid, {notes}, std::nullopt)));
    const std::optional<OnbSession> imported
        = Live::live(s_backend->onbImport(sid, {}, u"a pasted text of my own, "_s + Live::draft(100)));
    ASSERT_TRUE(imported);
    // The file and the paste were separate imports, and each counts as one entry in the files.
    ASSERT_EQ(imported->upload->files.size(), 2u);
    EXPECT_EQ(imported->pieces, 0) << "the engine counts no pieces on the upload route";
    OnboardingTestAccess::adopt(*first, *imported);
    // Set after adopting and never imported, so the two files below must not become three.
    first->setPasteText(u"a second paste, not added yet"_s);
    first->leftTab();
    first.reset();

    LogTail again;
    auto second = openedModel(*monitor);
    EXPECT_EQ(second->sid(), sid);
    EXPECT_EQ(second->phase(), Onboarding::Phase::Upload);
    EXPECT_EQ(second->upload().files.size(), 2u);
    EXPECT_EQ(second->pasteText(), u"a second paste, not added yet"_s);
    EXPECT_EQ(again.starting(u"onb: resumed "_s).size(), 1);
    EXPECT_TRUE(again.starting(u"onb: started "_s).isEmpty());
}

} // namespace
