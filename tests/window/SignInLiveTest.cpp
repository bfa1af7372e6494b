// The window against the reference engine in its cloud mode, signed out: the sheet shows, the
// engine's mock browser sign-in completes, the sheet closes and stays closed, and the status
// line turns ready.
#include "window/WindowFixture.h"

#include "account/SignInFlow.h"
#include "engine/Backend.h"
#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "window/ContentView.h"
#include "window/SignInSheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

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
        engine.setProcessEnvironment(env);
        engine.setWorkingDirectory(dir.path());
        engine.setProcessChannelMode(QProcess::MergedChannels);
        engine.start(EngineFixture::realPython(),
                     {EngineFixture::referenceServer(), u"--mock"_s, u"--port"_s, QString::number(wanted),
                      u"--port-file"_s, portFile, u"--parent-pid"_s,
                      QString::number(QCoreApplication::applicationPid())});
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

    QTemporaryDir dir;
    QProcess engine;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ContentView> view;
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
