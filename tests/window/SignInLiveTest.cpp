// The window against the reference engine in its cloud mode, signed out: the sheet shows, the
// engine's mock browser sign-in completes, the sheet closes and stays closed, and the status
// line turns ready. Against the real sign-in, a browser that ends at once with a failure (as
// Chromium does as root) is said so on the sheet, at each start and at "open the browser again".
#include "window/WindowFixture.h"

#include "account/SignInFlow.h"
#include "engine/Backend.h"
#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "support/SignInPoll.h"
#include "window/ContentView.h"
#include "window/SignInSheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <csignal>

using namespace WindowTesting;
using TestSupport::runTask;
using TestSupport::waitUntil;
using namespace std::chrono_literals;

namespace {

class LiveSignIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const int wanted = EngineFixture::freePort();
        const QString portFile = QDir(dir.path()).filePath(u"engine.port"_s);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"KIVO_VAVAD_AUTH_FILE"_s);
        env.insert(u"KIVO_VAVAD_STATE_DIR"_s, QDir(dir.path()).filePath(u"state"_s));
        env.insert(u"KIVO_REFENGINE_SCENARIO"_s, u"signed_out"_s);
        env.insert(u"KIVO_REFENGINE_SIGNIN_POLLS"_s, u"2"_s);
        env.insert(u"KIVO_REFENGINE_ACCOUNT_LOADING_SEC"_s, u"0"_s);
        env.insert(u"KIVO_REFENGINE_LOAD_SEC"_s, u"0.1"_s);
        addEnvironment(env);
        engine.setProcessEnvironment(env);
        engine.setWorkingDirectory(dir.path());
        engine.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{EngineFixture::referenceServer()};
        if (mock())
            args << u"--mock"_s;
        args << u"--port"_s << QString::number(wanted) << u"--port-file"_s << portFile << u"--parent-pid"_s
             << QString::number(QCoreApplication::applicationPid());
        engine.start(EngineFixture::realPython(), args);
        ASSERT_TRUE(engine.waitForStarted());
        std::optional<int> bound;
        ASSERT_TRUE(waitUntil([&] {
            bound = Backend::readPortFile(portFile);
            return bound.has_value() || engine.state() != QProcess::Running;
        }));
        ASSERT_TRUE(bound) << engine.readAll().toStdString();

        model = A::make(true);
        A::setStrings(*model, englishCatalogue());
        ServerLayout layout;
        layout.kind = ServerLayout::Kind::Development;
        layout.stateDir = QDir(dir.path()).filePath(u"client"_s);
        A::useEngine(*model, *bound, layout);
        view = std::make_unique<ContentView>(*model);
        view->resize(980, 760);
        view->show();
    }

    void TearDown() override
    {
        if (model) {
            A::stop(*model);
            if (model->backend())
                runTask(model->backend()->sendQuit(), 10s);
        }
        view.reset();
        model.reset();
        if (!engine.waitForFinished(5000)) {
            engine.kill();
            engine.waitForFinished(5000);
        }
    }

    // The status polls and the sign-in flow's reads started at the test's pace; the sheet once
    // the signed-out engine has it shown, none when it never shows.
    SignInSheet* shownSheet()
    {
        poll = std::make_unique<SignInPoll>(100ms);
        A::startPolling(*model);
        SignInSheet* sheet = view->signInSheet();
        return waitUntil([&] { return sheet->isVisible(); }) ? sheet : nullptr;
    }

    // The mock engine signs in by itself; the real one only on its page, through a browser.
    virtual bool mock() const { return true; }
    virtual void addEnvironment(QProcessEnvironment&) const {}

    QTemporaryDir dir;
    QProcess engine;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ContentView> view;
    std::unique_ptr<SignInPoll> poll;
};

// The real sign-in, with no "BROWSER" and a desktop whose only browser is a "chromium" that
// ends with the status written in its file "mode", or stays ("stays") as an opened one does.
class LiveSignInWithAFailingBrowser : public LiveSignIn
{
protected:
    void TearDown() override
    {
        LiveSignIn::TearDown();
        QFile runs(desk.filePath(u"runs"_s));
        if (runs.open(QIODevice::ReadOnly)) {
            for (const QByteArray& pid : runs.readAll().split('\n'))
                if (pid.toInt() > 0)
                    ::kill(pid.toInt(), SIGKILL);
        }
    }

    bool mock() const override { return false; }
    void addEnvironment(QProcessEnvironment& env) const override
    {
        QFile program(desk.filePath(u"chromium"_s));
        if (program.open(QIODevice::WriteOnly)) {
            const QByteArray folder = desk.path().toLocal8Bit();
            program.write("#!/bin/sh\necho $$ >> '" + folder + "/runs'\nread mode < '" + folder
                          + "/mode'\n[ \"$mode\" = stays ] && exec /bin/sleep 120\nexit \"$mode\"\n");
            program.close();
            program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        env.insert(u"PATH"_s, desk.path());
        env.insert(u"BROWSER"_s, QString());
        env.insert(u"DISPLAY"_s, u":0"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
    }

    void browserEnds(const QByteArray& mode) { TestSupport::writeFile(desk.filePath(u"mode"_s), QString::fromLatin1(mode + "\n")); }

    QTemporaryDir desk;
};

} // namespace

TEST_F(LiveSignIn, SignedOutShowsTheSheetAndTheBrowserSignInClosesIt)
{
    SignInFlow::setPollInterval(100ms);
    LogTail log;
    A::startPolling(*model);
    SignInSheet* sheet = view->signInSheet();
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); })) << "the sheet never showed";
    EXPECT_EQ(model->statusErrorKey(), u"status_error_signin"_s);
    picture(*sheet, u"signin-sheet"_s);

    auto* signIn = sheet->findChild<QPushButton*>(u"signin-browser"_s);
    ASSERT_NE(signIn, nullptr);
    ASSERT_TRUE(waitUntil([&] { return signIn->isEnabled(); }));
    signIn->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible(); })) << "the sheet never closed";
    // Closed by the success, not put away; the statuses after it keep it closed.
    EXPECT_FALSE(model->signInPresenter().dismissed);
    ASSERT_TRUE(waitUntil([&] { return model->isSignedIn(); }));
    EXPECT_FALSE(model->statusLineReopensSignIn());

    // The engine loads its model for the first rewrite; the line then says ready.
    ASSERT_TRUE(runTask(model->backend()->load()));
    const QString ready = model->strings().fill(u"status_ready_pattern"_s, {{u"date"_s, QString()}}).section(u' ', 0, 0);
    ASSERT_TRUE(waitUntil([&] { return model->status() && model->status()->state == u"ready"_s; }));
    EXPECT_TRUE(model->statusLine().startsWith(ready)) << model->statusLine().toStdString();
    EXPECT_FALSE(sheet->isVisible());
    picture(*view, u"signed-in"_s);

    const QStringList lines = log.take();
    EXPECT_TRUE(lines.contains(u"signin: sheet shown (episode 1, asking=true)"_s));
    EXPECT_TRUE(lines.contains(u"signin: sheet closed on success; re-reading status"_s));
    SignInFlow::setPollInterval(SignInFlow::defaultPollInterval);
}

TEST_F(LiveSignIn, WhileSignedOutTheHistorySaysNothingOfRowsThatComeBackAtTheSignIn)
{
    ASSERT_TRUE(EngineFixture::keepMockRewrites(QDir(dir.path()).filePath(u"state"_s), 2));
    LogTail log;
    SignInSheet* sheet = shownSheet();
    ASSERT_NE(sheet, nullptr) << "the sheet never showed";
    auto* empty = view->findChild<QLabel*>(u"history-empty"_s);
    ASSERT_NE(empty, nullptr);
    // The person puts the sheet away and looks at the window, signed out.
    model->cancelSignIn();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return model->status() && model->status()->asksForSignIn(); }));
    // A read of the history as the status poll makes it, answered.
    ASSERT_TRUE(runTask(model->refreshHistory()));
    EXPECT_FALSE(empty->isVisibleTo(view.get())) << "the signed-out window says \"" << empty->text().toStdString() << "\"";
    EXPECT_EQ(view->findChild<QWidget*>(u"history-row-0"_s), nullptr);
    picture(*view, u"signed-out-history"_s);

    ASSERT_TRUE(model->statusLineReopensSignIn());
    model->reopenSignIn();
    auto* signIn = sheet->findChild<QPushButton*>(u"signin-browser"_s);
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible() && signIn->isEnabled(); }));
    signIn->click();
    ASSERT_TRUE(waitUntil([&] { return model->isSignedIn(); }));
    // The engine loads its model, as the rewrite screen's warm-up has it do; the account's rows
    // are read once it is ready.
    ASSERT_TRUE(runTask(model->backend()->load()));
    EXPECT_TRUE(waitUntil([&] { return model->history().size() == 2; })) << log.lines().join(u'\n').toStdString();
    EXPECT_NE(view->findChild<QWidget*>(u"history-row-1"_s), nullptr);
    EXPECT_FALSE(empty->isVisibleTo(view.get()));
    SignInFlow::setPollInterval(SignInFlow::defaultPollInterval);
}

TEST_F(LiveSignInWithAFailingBrowser, TheSheetSaysThatNoBrowserOpenedAtEachStartAndAtOpenTheBrowserAgain)
{
    LogTail log;
    SignInSheet* sheet = shownSheet();
    ASSERT_NE(sheet, nullptr) << "the sheet never showed";
    auto* signIn = sheet->findChild<QPushButton*>(u"signin-browser"_s);
    auto* reopen = sheet->findChild<QPushButton*>(u"signin-browser-reopen"_s);
    auto* error = sheet->findChild<QLabel*>(u"signin-error"_s);
    auto* waiting = sheet->findChild<QWidget*>(u"signin-waiting"_s);
    ASSERT_TRUE(signIn && reopen && error && waiting);
    const QString failed = model->strings().t(u"signin_browser_error_unavailable"_s);
    const auto saysSo = [&] { return error->isVisibleTo(sheet) && error->text() == failed && signIn->isVisibleTo(sheet); };
    const auto shown = [&] {
        return "the sheet shows \"" + (error->isVisibleTo(sheet) ? error->text() : QString()).toStdString()
            + "\", waiting " + (waiting->isVisibleTo(sheet) ? "yes" : "no") + "\n" + log.lines().join(u'\n').toStdString();
    };

    browserEnds("1");
    for (const char* start : {"the first start", "the start after the failure"}) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(waitUntil([&] { return signIn->isVisibleTo(sheet) && signIn->isEnabled(); }));
        signIn->click();
        EXPECT_TRUE(waitUntil(saysSo)) << shown();
        EXPECT_FALSE(waiting->isVisibleTo(sheet));
    }
    picture(*sheet, u"signin-no-browser"_s);

    // A browser that opened the page and stays; asked again, the next one fails.
    browserEnds("stays");
    signIn->click();
    ASSERT_TRUE(waitUntil([&] { return waiting->isVisibleTo(sheet) && reopen->isEnabled(); })) << shown();
    EXPECT_FALSE(error->isVisibleTo(sheet));
    browserEnds("1");
    reopen->click();
    EXPECT_TRUE(waitUntil(saysSo)) << shown();
    EXPECT_FALSE(model->isSignedIn());
    SignInFlow::setPollInterval(SignInFlow::defaultPollInterval);
}
