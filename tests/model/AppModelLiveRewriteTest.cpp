// The model drives whole rewrites against the live reference engine: load, parts, cancel,
// resume and a sign-out during one, with the status poll feeding it as in the application.
#include "engine/LiveEngine.h"
#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"

#include "account/SignInFlow.h"
#include "support/LogTail.h"

#include <QFile>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace Live;
using A = AppModelTestAccess;

namespace {

class LiveModel : public LiveEngine
{
protected:
    void SetUp() override
    {
        LiveEngine::SetUp();
        model = A::onRunningEngine(*s_backend->port(), QDir(s_dir->path()).filePath(u"client"_s));
        A::startPolling(*model);
        ASSERT_TRUE(waitUntil([&] { return model->status() != nullptr; }));
        // Every progress the pane showed, in order.
        QObject::connect(model.get(), &AppModel::changed, model.get(), [this] {
            if (const AppModel::Running* r = model->result().busy(); r && (progress.isEmpty() || !(progress.last() == *r)))
                progress.append(*r);
        });
    }

    void TearDown() override
    {
        A::stop(*model);
        QFile::remove(QDir(engineStateDir()).filePath(u"refengine-test.json"_s));
    }

    bool endedWithin(std::chrono::milliseconds limit = 20s)
    {
        return waitUntil([&] { return !model->working(); }, limit);
    }

    std::unique_ptr<AppModel> model;
    QList<AppModel::Running> progress;
};

} // namespace

TEST_F(LiveModel, IdleEngineIsLoadedAndATwoPartDraftRunsToDoneWithGrowingText)
{
    ASSERT_TRUE(liveVoid(s_backend->unload()));
    ASSERT_TRUE(waitUntil([&] { return model->status() && model->status()->state == u"idle"_s; }));

    const QString text = draft(1530);
    model->setInput(text);
    LogTail log;
    model->rewriteFromWindow();
    EXPECT_TRUE(model->startPending()) << "a long draft asks for its plan first";
    ASSERT_TRUE(waitUntil([&] { return model->working(); }));
    ASSERT_TRUE(endedWithin()) << log.lines().join(u'\n').toStdString();

    ASSERT_NE(model->result().done(), nullptr);
    const AppModel::Done& done = *model->result().done();
    EXPECT_FALSE(done.isError) << done.errorKey.value_or(QString()).toStdString();
    EXPECT_TRUE(done.output.endsWith(text));
    EXPECT_FALSE(done.pairs.isEmpty());
    EXPECT_EQ(model->lastCompletedOutput(), done.output);
    EXPECT_EQ(log.starting(u"rewrite: engine idle"_s), QStringList{u"rewrite: engine idle -> POST /api/load"_s});
    EXPECT_FALSE(model->keepingAwake());

    ASSERT_FALSE(progress.isEmpty());
    qsizetype longest = 0;
    bool someText = false;
    bool inParts = false;
    for (const AppModel::Running& r : progress) {
        EXPECT_GE(r.partial.size(), longest) << "the partial text shrank";
        longest = std::max(longest, r.partial.size());
        someText = someText || !r.partial.isEmpty();
        inParts = inParts || r.chunks == 2;
    }
    EXPECT_TRUE(someText) << "no text showed before the end";
    EXPECT_TRUE(inParts) << "the job never showed its two parts";
}

// While the reference engine loads, the status line gives the words of each stage it names, in
// the order it names them: a stage the application has no words for would read "Starting".
TEST_F(LiveModel, TheStatusLineNamesEachLoadStageOfTheReferenceEngine)
{
    ASSERT_TRUE(liveVoid(s_backend->unload()));
    ASSERT_TRUE(waitUntil([&] { return model->status() && model->status()->state == u"idle"_s; }));
    // Each of the four stages outlasts two turns of the poll.
    QFile settings(QDir(engineStateDir()).filePath(u"refengine-test.json"_s));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"scenario": "slow_load=10"})");
    settings.close();
    const QString path = QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.en.json");
    A::setStrings(*model, Strings(path, path, u"en"_s, Strings::required()));
    const Strings& copy = model->strings();
    // Each stage the poll took in, with the line it showed.
    QStringList seen;
    QObject::connect(model.get(), &AppModel::changed, model.get(), [&] {
        const StatusSnapshot* s = model->status();
        if (!s || s->state != u"loading"_s)
            return;
        const QString shown = s->stage.value_or(u"-"_s) + u": "_s + model->statusLine();
        if (seen.isEmpty() || seen.last() != shown)
            seen.append(shown);
    });
    ASSERT_TRUE(liveVoid(s_backend->load()));
    ASSERT_TRUE(waitUntil([&] { return model->status() && model->status()->state == u"ready"_s; }, 30s));
    EXPECT_EQ(seen, (QStringList{u"check_files: "_s + copy.t(u"status_checking"_s),
                                 u"load_model: "_s + copy.t(u"status_loading_vavad"_s),
                                 u"apply_vavad: "_s + copy.t(u"status_loading_vavad"_s),
                                 u"warmup: "_s + copy.t(u"status_warming"_s)}));
}

TEST_F(LiveModel, CancelWhileAPartIsWrittenEndsCanceledWithItsText)
{
    model->setInput(draft(3000));
    ASSERT_TRUE(model->rewrite(std::nullopt));
    ASSERT_TRUE(waitUntil([&] {
        const AppModel::Running* r = model->result().busy();
        return model->canCancel() && r && r->chunk >= 2;
    })) << "the job never reached its second part";
    LogTail log;
    model->cancelRewrite();
    ASSERT_TRUE(endedWithin());
    ASSERT_NE(model->result().canceled(), nullptr);
    EXPECT_FALSE(model->result().canceled()->partial.isEmpty());
    EXPECT_EQ(log.starting(u"cancel: job "_s).size(), 1);
    EXPECT_FALSE(model->canceling());
    EXPECT_FALSE(model->lastCompletedOutput().has_value());
}

TEST_F(LiveModel, AJobThatFailedAfterOnePartIsResumedToDone)
{
    QFile settings(QDir(engineStateDir()).filePath(u"refengine-test.json"_s));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"scenario": "fail_after=1"})");
    settings.close();

    const QString text = draft(2400);
    model->setInput(text);
    ASSERT_TRUE(model->rewrite(std::nullopt));
    ASSERT_TRUE(endedWithin());
    ASSERT_NE(model->result().stopped(), nullptr);
    const AppModel::Stopped stopped = *model->result().stopped();
    EXPECT_EQ(stopped.doneParts, 1);
    EXPECT_EQ(stopped.errorKey, u"status_error_generic"_s);
    EXPECT_TRUE(stopped.resumable);
    ASSERT_TRUE(model->canResume());

    model->resumeStopped();
    ASSERT_TRUE(waitUntil([&] { return model->result().done() != nullptr; }));
    EXPECT_FALSE(model->result().done()->isError);
    EXPECT_TRUE(model->result().done()->output.endsWith(text));
    EXPECT_EQ(model->jobID(), stopped.id);
}

// A sign-out while a rewrite in parts runs says that the rewrite stops, and what was written is
// kept as a quit keeps it: the next sign-in of the account finds it as a partial history row.
TEST_F(LiveModel, ASignOutDuringARewriteInPartsSaysSoAndTheNextSignInFindsTheWrittenPartsInTheHistory)
{
    // The fixture's model is a self-check run's, which leaves the account alone: this one
    // follows the account as the application does.
    A::stop(*model);
    model = A::make(false);
    A::useDevelopmentEngine(*model, *s_backend->port(), QDir(s_dir->path()).filePath(u"client"_s));
    // The history is read again while the next sign-in's account loads, at the application's pace.
    model->rewriteTimings.historyReread = RewriteTimings().historyReread;
    const QString path = QStringLiteral(KIVO_SOURCE_DIR "/copy/app_strings.en.json");
    A::setStrings(*model, Strings(path, path, u"en"_s, Strings::required()));
    FakePresenter presenter;
    model->setPresenter(&presenter);
    A::startPolling(*model);
    ASSERT_TRUE(waitUntil([&] { return model->isSignedIn(); }));

    const QString text = draft(3000);
    model->setInput(text);
    ASSERT_TRUE(model->rewrite(std::nullopt));
    ASSERT_TRUE(waitUntil([&] {
        const AppModel::Running* r = model->result().busy();
        return model->isRunningSplit() && r && r->chunk >= 2;
    })) << "the job never reached its second part";

    presenter.asked.clear();
    model->signOut();
    // The poll puts the account away before anyone signs in again.
    ASSERT_TRUE(waitUntil([&] { return !model->signedInSeen() && !model->working(); }));
    EXPECT_EQ(presenter.asked, QStringList{model->strings().t(u"account_signout_confirm"_s)});
    EXPECT_EQ(presenter.details,
              QList<std::optional<QString>>{model->strings().t(u"account_signout_confirm_rewrite"_s)});

    const auto interval = SignInFlow::pollInterval();
    SignInFlow::setPollInterval(50ms);
    bool signedIn = false;
    {
        SignInFlow flow(SignInFlow::Transport::backend([] { return s_backend; }));
        flow.onSignedIn = [&] { signedIn = true; };
        flow.start();
        EXPECT_TRUE(waitUntil([&] { return signedIn; }, 15s)) << "the sign-in never completed";
    }
    SignInFlow::setPollInterval(interval);
    const auto kept = [&]() -> const HistoryItem* {
        for (const HistoryItem& item : model->history())
            if (item.input == text)
                return &item;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return kept() != nullptr; }, 15s)) << "no row for the written parts";
    const HistoryItem& row = *kept();
    EXPECT_TRUE(row.partial);
    EXPECT_GE(row.doneParts.value_or(0), 1);
    EXPECT_LT(row.doneParts.value_or(0), row.partsTotal.value_or(0));
    EXPECT_FALSE(row.output.isEmpty());
    A::stop(*model);
    model->setPresenter(nullptr);
}
