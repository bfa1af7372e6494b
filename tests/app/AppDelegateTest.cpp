/*
 * Checks how the application delegate finds its main window, turns a close into hiding, answers a
 * reopen and decides whether to quit. Each test gives the delegate its own window list, question
 * presenter and terminate reply, then compares the delegate's state and its log lines. The quit
 * tests follow one path: a request, at most one question, a shutdown that finishes in the event
 * loop, and one reply. The model is the shared instance, so tests that change its state put it
 * back at their end.
 */
#include "app/AppDelegate.h"
#include "app/CloseInterceptor.h"

#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"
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

// A delegate that never shows a real question and never ends the test process: its plain quit
// question goes to a presenter of the test's, and so do the model's questions about running work.
struct Fixture
{
    Fixture()
    {
        // The list is read at each call, so a test can fill it after the fixture is built. The
        // lambda holds this, so the fixture must stay where it was constructed.
        delegate.windows = [this] { return windows; };
        delegate.setPresenter(&presenter);
        // Stands where the application would really end. Counting the calls lets a test go on
        // after a completed quit and see whether a second reply came.
        delegate.replyToTerminate = [this] { ++replies; };
        presenter.answer = false;
        AppModel::shared().setPresenter(&work);
    }
    // The shared model outlives the fixture and would otherwise keep a pointer to a destroyed
    // presenter.
    ~Fixture() { AppModel::shared().setPresenter(nullptr); }

    // The plain questions asked.
    int questions() const { return static_cast<int>(presenter.asked.size()); }

    // Declared before the delegate, which holds a pointer to it, so it still exists while the
    // delegate is destroyed.
    FakePresenter presenter;
    FakePresenter work;
    AppDelegate delegate;
    QList<QWidget*> windows;
    // Another name for the presenter's own answer: setting it changes the reply to the next plain
    // question.
    bool& answer = presenter.answer;
    int replies = 0;
};

TEST(AppDelegateWindowWait, AttachesToTheFirstPlainMainWindowAtTheFirstLook)
{
    Fixture f;
    QWidget plain;
    QMainWindow panel(nullptr, Qt::Tool);
    QMainWindow main;
    main.setGeometry(40, 50, 980, 860);
    // The first entry is no QMainWindow and the second is one but a tool window, so the delegate
    // has to pass over both to reach the third.
    f.windows = {&plain, &panel, &main};

    LogTail log;
    // The argument is the number of looks left. The first look happens inside the call, so the
    // result can be checked without running the event loop.
    f.delegate.attachWhenWindowExists(AppDelegate::windowLooks);

    ASSERT_NE(f.delegate.closeInterceptor(), nullptr);
    EXPECT_EQ(f.delegate.closeInterceptor()->window(), &main);
    const QStringList lines = log.take();
    ASSERT_EQ(lines.size(), 1);
    // The window was never shown, and being hidden does not keep it from being attached. Only the
    // start of the line is compared, which leaves the frame's numbers open.
    EXPECT_TRUE(lines[0].startsWith(s("window: QMainWindow visible=false frame=QRect("))) << lines[0].toStdString();
}

TEST(AppDelegateWindowWait, StillWaitingLineComesBeforeTheLookThatFindsTheWindow)
{
    Fixture f;
    QMainWindow main;
    f.windows = {&main};

    LogTail log;
    // Starts the count at the look that reports the wait. The window is there already, yet two
    // lines appear, because the report is written before that look searches.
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
    // Looks one to three get an empty list and the fourth gets the window.
    f.delegate.windows = [&] { return ++looks < 4 ? QList<QWidget*>{} : QList<QWidget*>{&main}; };

    LogTail log;
    f.delegate.attachWhenWindowExists(AppDelegate::windowLooks);
    // The look made inside the call found nothing; the later ones need the event loop, which
    // waitUntil runs.
    EXPECT_EQ(f.delegate.closeInterceptor(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return f.delegate.closeInterceptor() != nullptr; }));
    // The list is asked for once per look, so the count equals the number of looks.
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
    // With no looks left, this call makes the final one and gives up at once, without waiting.
    f.delegate.attachWhenWindowExists(0);

    EXPECT_EQ(f.delegate.closeInterceptor(), nullptr);
    EXPECT_EQ(log.take(),
              QStringList{s("window: none after waiting; close button not intercepted [QWidget(vc=false) QMainWindow(vc=true)]")});
}

TEST(AppDelegateWindowClose, CloseButtonHidesTheWindowAndTheAppStays)
{
    Fixture f;
    auto main = std::make_unique<QMainWindow>();
    // With this attribute an accepted close deletes the window, so the test notices if the close
    // is not refused. The QPointer below turns null in that case.
    main->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMainWindow> alive(main.get());
    f.windows = {main.get()};
    f.delegate.attachWhenWindowExists(AppDelegate::windowLooks);
    main->show();

    LogTail log;
    // close() returns false because the close event was not accepted; the window is hidden
    // instead.
    EXPECT_FALSE(main->close());
    // Deletion on close is only posted as an event. Delivering it now makes a deletion that was
    // wrongly scheduled happen before the check.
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

    // The argument says whether any window is visible. The result false means the delegate has
    // dealt with the reopen itself, true leaves it to the default handling.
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

    // The visible panel makes the argument true although the main window is hidden, so the
    // delegate must look at the main window itself and not go by the argument alone.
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
    EXPECT_EQ(f.questions(), 1);
    EXPECT_FALSE(f.delegate.confirmedQuit());
    EXPECT_EQ(log.take(), QStringList{s("quit: cancelled at the confirmation")});

    // The next request asks again.
    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Cancel);
    EXPECT_EQ(f.questions(), 2);
    // Cancel was already returned as the answer, so no later reply is owed.
    EXPECT_EQ(f.replies, 0);
}

TEST(AppDelegateQuit, ConfirmedQuitShutsDownThenRepliesOnceAndASecondRequestIsAnsweredLater)
{
    Fixture f;
    f.answer = true;
    LogTail log;

    // The shutdown takes time, so the request is answered with Later and the real reply follows
    // through replyToTerminate.
    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Later);
    EXPECT_TRUE(f.delegate.confirmedQuit());
    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Later);
    EXPECT_EQ(f.questions(), 1);

    ASSERT_TRUE(waitUntil([&] { return f.replies > 0; }));
    // Even after the reply has gone out, a further request starts no new question, shutdown or
    // reply.
    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Later);
    EXPECT_EQ(f.questions(), 1);
    EXPECT_EQ(f.replies, 1);

    const QString again = s("quit: asked again while stopping; answered when the first quit ends the app (terminateLater)");
    const QStringList lines = log.take();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.first(), s("quit: confirmed"));
    // Once for the request made during the shutdown and once for the one made after the reply.
    EXPECT_EQ(lines.count(again), 2);
    EXPECT_TRUE(lines.contains(s("quit: shutdown complete, terminating")));
    EXPECT_LT(lines.indexOf(s("quit: confirmed")), lines.indexOf(s("quit: shutdown complete, terminating")));
}

TEST(AppDelegateQuit, TerminationWithoutQuestionsStillShutsDownInOrder)
{
    Fixture f;
    f.answer = false;
    LogTail log;

    // The presenter would answer no, so a delegate that asked it would not go on to shut down. The
    // given name appears in the log line.
    f.delegate.terminateWithoutAsking(s("SIGTERM"));
    EXPECT_TRUE(f.delegate.confirmedQuit());
    // The first signal has already started the shutdown, so this one is only logged and leads to
    // no second reply.
    f.delegate.terminateWithoutAsking(s("SIGINT"));
    ASSERT_TRUE(waitUntil([&] { return f.replies > 0; }));

    EXPECT_EQ(f.questions(), 0);
    EXPECT_EQ(f.replies, 1);
    const QStringList lines = log.take();
    EXPECT_EQ(lines.first(), s("quit: SIGTERM, no questions asked; shutting down"));
    EXPECT_TRUE(lines.contains(s("quit: SIGINT while stopping; the first quit ends the app")));
    EXPECT_TRUE(lines.contains(s("quit: shutdown complete, terminating")));
}

TEST(AppDelegateQuit, ASignalWhileTheQuestionIsOpenEndsTheAppOnceAndTheAnswerIsIgnored)
{
    // Both answers are tried because each could do its own harm after the signal: yes could start
    // a second shutdown, no could take back the quit that is under way.
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "answered quit" : "answered cancel");
        Fixture f;
        // The presenter now keeps each question open until give() is called, in place of answering
        // at once.
        f.presenter.holding = true;
        LogTail log;

        // The question stays open and the event loop runs on.
        EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Later);
        ASSERT_EQ(f.presenter.held.open(), 1);
        EXPECT_TRUE(f.delegate.quitQuestionOpen());
        // Another quit request asks nothing more; the open question decides.
        EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Later);
        EXPECT_EQ(f.questions(), 1);

        // A termination signal arrives before the user answers: the orderly shutdown runs.
        f.delegate.terminateWithoutAsking(s("SIGTERM"));
        EXPECT_TRUE(f.delegate.confirmedQuit());
        ASSERT_TRUE(waitUntil([&] { return f.replies > 0; }));

        // The answer that comes after changes nothing: no second shutdown, no cancelled quit.
        f.presenter.held.give(answer);
        ASSERT_TRUE(waitUntil([&] { return !f.delegate.quitQuestionOpen(); }));
        // A second shutdown would reply again once it ends.
        QEventLoop settle;
        // Something that must not happen cannot be waited for, so the event loop runs for another
        // 200 ms to give a second reply the time to arrive.
        QTimer::singleShot(200, &settle, &QEventLoop::quit);
        settle.exec();

        EXPECT_EQ(f.replies, 1);
        EXPECT_TRUE(f.delegate.confirmedQuit());
        const QStringList lines = log.take();
        EXPECT_EQ(lines.count(s("quit: shutdown complete, terminating")), 1);
        // Neither of the usual lines for an answer may appear; the only trace of it is the line
        // that says it was ignored.
        EXPECT_FALSE(lines.contains(s("quit: confirmed")));
        EXPECT_FALSE(lines.contains(s("quit: cancelled at the confirmation")));
        EXPECT_TRUE(lines.contains(s("quit: the question was answered while stopping; the answer is ignored")));
    }
}

TEST(AppDelegateQuit, AnAnswerGivenLaterDecidesTheQuit)
{
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "quit" : "cancel");
        Fixture f;
        f.presenter.holding = true;
        LogTail log;

        EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Later);
        // Later commits to nothing yet: while the question is open the quit is not confirmed.
        EXPECT_FALSE(f.delegate.confirmedQuit());
        f.presenter.held.give(answer);
        ASSERT_TRUE(waitUntil([&] { return !f.delegate.quitQuestionOpen(); }));
        EXPECT_EQ(f.delegate.confirmedQuit(), answer);
        if (answer) {
            ASSERT_TRUE(waitUntil([&] { return f.replies > 0; }));
        }
        // After a cancel the count stays at 0, because replyToTerminate is reached here only by a
        // quit that goes ahead.
        EXPECT_EQ(f.replies, answer ? 1 : 0);
        EXPECT_EQ(log.take().first(), answer ? s("quit: confirmed") : s("quit: cancelled at the confirmation"));
    }
}

} // namespace

TEST(AppDelegateQuit, ARunningFileJobAsksTheFilesQuestionFirst)
{
    Fixture f;
    // The delegate consults this shared model, so the running work has to be set up here and not
    // on a model of the test's own.
    AppModel& model = AppModel::shared();
    f.work.answer = false;
    // The engine reports a file job, and a long rewrite runs too: the files question goes first.
    StatusSnapshot status;
    status.state = s("ready");
    status.filesJob = true;
    AppModelTestAccess::setStatus(model, status);
    // Together with a result of two parts this would be enough for the long rewrite's question, so
    // the test shows which of the two comes first.
    model.setWorking(true);
    AppModel::Running running;
    running.chunks = 2;
    AppModelTestAccess::setResult(model, running);
    // Confirms that the status set above counts as a running file job; without that the checks
    // below would test another question.
    ASSERT_TRUE(model.files().runs());
    LogTail log;

    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Cancel);
    // One question at most, the files' one, keep first.
    EXPECT_EQ(f.work.asked, QStringList{model.filesQuitQuestion().title});
    EXPECT_EQ(f.work.keepOrQuitButtons, (QStringList{model.filesQuitQuestion().keep, model.filesQuitQuestion().quit}));
    // The model's question takes the place of the plain one, so the delegate's own presenter is
    // not asked.
    EXPECT_EQ(f.questions(), 0);
    EXPECT_EQ(log.take(), QStringList{s("quit: cancelled at the question about the files being rewritten; the job goes on")});

    // While a sign-out is on its way the job is not ours to ask about.
    model.files().setSigningOut(true);
    // The status still reports the job; the sign-out alone makes runs() false.
    EXPECT_FALSE(model.files().runs());
    model.files().setSigningOut(false);

    // Returns the shared model to idle, or later tests would meet a running job and get its
    // question when they quit.
    model.setWorking(false);
    AppModelTestAccess::setResult(model, ResultState());
    AppModelTestAccess::setStatus(model, std::nullopt);
}

TEST(AppDelegateQuit, ARewriteInPartsAsksItsOwnQuestionInsteadOfThePlainOne)
{
    Fixture f;
    AppModel& model = AppModel::shared();
    f.work.answer = false;
    // Reads the count afresh at each call, so the same check works after every request.
    const auto asked = [&f] { return f.work.asked.size(); };
    model.setWorking(true);
    AppModel::Running running;
    // Two parts are enough for the rewrite's own question; with one part, tried further down, the
    // plain question is asked.
    running.chunks = 2;
    AppModelTestAccess::setResult(model, running);
    LogTail log;

    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Cancel);
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(f.questions(), 0);
    EXPECT_EQ(log.take(), QStringList{s("quit: cancelled at the question about the running long rewrite; it goes on")});

    // A job of one part, or one whose part count is not known yet, gets the plain question.
    running.chunks = 1;
    AppModelTestAccess::setResult(model, running);
    EXPECT_EQ(f.delegate.applicationShouldTerminate(), AppDelegate::TerminateReply::Cancel);
    // The model's count stays at 1 while the plain count goes from 0 to 1, so each request asked
    // exactly one question. The fixture's default answer no cancels this one too.
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(f.questions(), 1);

    model.setWorking(false);
    AppModelTestAccess::setResult(model, ResultState());
}
