#include "app/AppDelegate.h"
#include "app/CloseInterceptor.h"

#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/AppModelAccess.h"
#include "support/LogTail.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using TestSupport::waitUntil;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A delegate that never shows a real question and never ends the test process.
struct Fixture
{
    Fixture()
    {
        delegate.windows = [this] { return windows; };
        delegate.askPlainQuit = [this] {
            ++questions;
            return answer;
        };
        delegate.replyToTerminate = [this] { ++replies; };
    }

    AppDelegate delegate;
    QList<QWidget*> windows;
    bool answer = false;
    int questions = 0;
    int replies = 0;
};

TEST(AppDelegateWindowWait, AttachesToTheFirstPlainMainWindowAtTheFirstLook)
{
    Fixture f;
    QWidget plain;
    QMainWindow panel(nullptr, Qt::Tool);
    QMainWindow main;
    main.setGeometry(40, 50, 980, 860);
    f.windows = {&plain, &panel, &main};

    LogTail log;
    f.delegate.attachWhenWindowExists(AppDelegate::windowLooks);

    ASSERT_NE(f.delegate.closeInterceptor(), nullptr);
    EXPECT_EQ(f.delegate.closeInterceptor()->window(), &main);
    const QStringList lines = log.take();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(s("window: QMainWindow visible=false frame=QRect("))) << lines[0].toStdString();
}

TEST(AppDelegateWindowWait, StillWaitingLineComesBeforeTheLookThatFindsTheWindow)
{
    Fixture f;
    QMainWindow main;
    f.windows = {&main};

    LogTail log;
    f.delegate.attachWhenWindowExists(AppDelegate::stillWaitingAt);

    const QStringList lines = log.take();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], s("window: none after 4 s; still waiting (up to 60 s)"));
    EXPECT_TRUE(lines[1].startsWith(s("window: QMainWindow ")));
    EXPECT_NE(f.delegate.closeInterceptor(), nullptr);
}

TEST(AppDelegateWindowWait, WindowThatAppearsLaterIsAttachedOnALaterLook)
{
    Fixture f;
    QMainWindow main;
    int looks = 0;
    f.delegate.windows = [&] { return ++looks < 4 ? QList<QWidget*>{} : QList<QWidget*>{&main}; };

    LogTail log;
    f.delegate.attachWhenWindowExists(AppDelegate::windowLooks);
    EXPECT_EQ(f.delegate.closeInterceptor(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return f.delegate.closeInterceptor() != nullptr; }));
    EXPECT_EQ(looks, 4);
    EXPECT_FALSE(log.take().contains(s("window: none after 4 s; still waiting (up to 60 s)")));
}

TEST(AppDelegateWindowWait, NoMainWindowAtTheLastLookListsTheWindowsAndInterceptsNothing)
{
    Fixture f;
    QWidget plain;
    QMainWindow panel(nullptr, Qt::Tool);
    f.windows = {&plain, &panel};

    LogTail log;
    f.delegate.attachWhenWindowExists(0);

    EXPECT_EQ(f.delegate.closeInterceptor(), nullptr);
    EXPECT_EQ(log.take(),
              QStringList{s("window: none after waiting; close button not intercepted [QWidget(vc=false) QMainWindow(vc=true)]")});
}

TEST(AppDelegateWindowClose, CloseButtonHidesTheWindowAndTheAppStays)
{
    Fixture f;
    auto main = std::make_unique<QMainWindow>();
    main->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMainWindow> alive(main.get());
    f.windows = {main.get()};
    f.delegate.attachWhenWindowExists(AppDelegate::windowLooks);
    main->show();

    LogTail log;
    EXPECT_FALSE(main->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(alive);
    EXPECT_FALSE(main->isVisible());
    // The style-training tab is left (its draft saved) before the window says it stays.
    EXPECT_EQ(log.take(), (QStringList{s("onb: tab left (sid=- phase=connecting)"),
                                       s("window: close button -> hidden, app stays resident")}));

    // Other events still reach the window unchanged.
    main->show();
    main->setWindowTitle(s("still here"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), s("still here"));
}

TEST(AppDelegateReopen, HiddenMainWindowIsShownAndTheReopenIsHandled)
{
    Fixture f;
    QMainWindow main;
    f.windows = {&main};
    main.show();
    main.hide();

    EXPECT_FALSE(f.delegate.applicationShouldHandleReopen(false));
    EXPECT_TRUE(main.isVisible());
    // Visible main window: the default handling applies.
    EXPECT_TRUE(f.delegate.applicationShouldHandleReopen(true));
    main.hide();
}

TEST(AppDelegateReopen, HiddenMainWindowBesideAVisiblePanelIsShownToo)
{
    Fixture f;
    QMainWindow main;
    QMainWindow panel(nullptr, Qt::Tool);
    f.windows = {&panel, &main};
    panel.show();

    EXPECT_FALSE(f.delegate.applicationShouldHandleReopen(true));
    EXPECT_TRUE(main.isVisible());
    main.hide();
    panel.hide();
}

TEST(AppDelegateQuit, CancelledPlainQuestionLeavesTheAppRunning)
{
    Fixture f;
    f.answer = false;
    LogTail log;

    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Cancel);
    EXPECT_EQ(f.questions, 1);
    EXPECT_FALSE(f.delegate.confirmedQuit());
    EXPECT_EQ(log.take(), QStringList{s("quit: cancelled at the confirmation")});

    // The next request asks again.
    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Cancel);
    EXPECT_EQ(f.questions, 2);
    EXPECT_EQ(f.replies, 0);
}

TEST(AppDelegateQuit, ConfirmedQuitShutsDownThenRepliesOnceAndASecondRequestIsAnsweredLater)
{
    Fixture f;
    f.answer = true;
    LogTail log;

    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Later);
    EXPECT_TRUE(f.delegate.confirmedQuit());
    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Later);
    EXPECT_EQ(f.questions, 1);

    ASSERT_TRUE(waitUntil([&] { return f.replies > 0; }));
    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Later);
    EXPECT_EQ(f.questions, 1);
    EXPECT_EQ(f.replies, 1);

    const QString again = s("quit: asked again while stopping; answered when the first quit ends the app (terminateLater)");
    const QStringList lines = log.take();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), s("quit: confirmed"));
    EXPECT_EQ(lines.count(again), 2);
    EXPECT_TRUE(lines.contains(s("quit: shutdown complete, terminating")));
    EXPECT_LT(lines.indexOf(s("quit: confirmed")), lines.indexOf(s("quit: shutdown complete, terminating")));
}

TEST(AppDelegateQuit, TerminationWithoutQuestionsStillShutsDownInOrder)
{
    Fixture f;
    f.answer = false;
    LogTail log;

    f.delegate.terminateWithoutAsking(s("SIGTERM"));
    EXPECT_TRUE(f.delegate.confirmedQuit());
    f.delegate.terminateWithoutAsking(s("SIGINT"));
    ASSERT_TRUE(waitUntil([&] { return f.replies > 0; }));

    EXPECT_EQ(f.questions, 0);
    EXPECT_EQ(f.replies, 1);
    const QStringList lines = log.take();
    EXPECT_EQ(lines.first(), s("quit: SIGTERM, no questions asked; shutting down"));
    EXPECT_TRUE(lines.contains(s("quit: SIGINT while stopping; the first quit ends the app")));
    EXPECT_TRUE(lines.contains(s("quit: shutdown complete, terminating")));
}

TEST(AppDelegateQuit, ASignalWhileTheQuestionIsOpenShutsDownOnlyOnce)
{
    Fixture f;
    // The question's own event loop delivers a termination signal before the user answers.
    f.delegate.askPlainQuit = [&f] {
        ++f.questions;
        f.delegate.terminateWithoutAsking(s("SIGTERM"));
        return true;
    };
    LogTail log;

    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Later);
    ASSERT_TRUE(waitUntil([&] { return f.replies > 0; }));
    // A second shutdown would reply again once it ends.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();

    EXPECT_EQ(f.replies, 1);
    const QStringList lines = log.take();
    EXPECT_EQ(lines.count(s("quit: shutdown complete, terminating")), 1);
    EXPECT_FALSE(lines.contains(s("quit: confirmed")));
}

} // namespace

TEST(AppDelegateQuit, ARunningFileJobAsksTheFilesQuestionFirst)
{
    Fixture f;
    AppModel& model = AppModel::shared();
    const auto ownQuestion = model.askFilesQuit;
    const auto ownSplit = model.askSplitQuit;
    int asked = 0;
    bool quit = false;
    model.askFilesQuit = [&] {
        ++asked;
        return quit;
    };
    model.askSplitQuit = [] {
        ADD_FAILURE() << "one question at most";
        return false;
    };
    // The engine reports a file job, and a long rewrite runs too: the files question goes first.
    StatusSnapshot status;
    status.state = s("ready");
    status.filesJob = true;
    AppModelTestAccess::setStatus(model, status);
    model.setWorking(true);
    AppModel::Running running;
    running.chunks = 2;
    AppModelTestAccess::setResult(model, running);
    ASSERT_TRUE(model.files().runs());
    LogTail log;

    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Cancel);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.questions, 0);
    EXPECT_EQ(log.take(), QStringList{s("quit: cancelled at the question about the files being rewritten; the job goes on")});

    // While a sign-out is on its way the job is not ours to ask about.
    model.files().setSigningOut(true);
    EXPECT_FALSE(model.files().runs());
    model.files().setSigningOut(false);

    model.setWorking(false);
    AppModelTestAccess::setResult(model, ResultState());
    AppModelTestAccess::setStatus(model, std::nullopt);
    model.askFilesQuit = ownQuestion;
    model.askSplitQuit = ownSplit;
}

TEST(AppDelegateQuit, ARewriteInPartsAsksItsOwnQuestionInsteadOfThePlainOne)
{
    Fixture f;
    AppModel& model = AppModel::shared();
    const auto ownQuestion = model.askSplitQuit;
    int asked = 0;
    model.askSplitQuit = [&] {
        ++asked;
        return false;
    };
    model.setWorking(true);
    AppModel::Running running;
    running.chunks = 2;
    AppModelTestAccess::setResult(model, running);
    LogTail log;

    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Cancel);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.questions, 0);
    EXPECT_EQ(log.take(), QStringList{s("quit: cancelled at the question about the running long rewrite; it goes on")});

    // A job of one part, or one whose part count is not known yet, gets the plain question.
    running.chunks = 1;
    AppModelTestAccess::setResult(model, running);
    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Cancel);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.questions, 1);

    model.setWorking(false);
    AppModelTestAccess::setResult(model, ResultState());
    model.askSplitQuit = ownQuestion;
}
