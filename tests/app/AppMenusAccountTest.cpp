// The menus of a person who signs out and in again, against the reference engine (mock mode,
// whose account holds a trained style): once the account that signed in is known, the menus
// list what they listed after the start, the offer to train a style for another use included,
// every entry below it in its row.
#include "account/SignInFlow.h"
#include "app/AppMenus.h"
#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"

#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "support/SignInPoll.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using A = AppModelTestAccess;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

// Each step of the road (a start, a sign-out, a sign-in and the account's loading) takes a few
// seconds; a loaded machine gets more.
constexpr auto stepLimit = 30s;
// How long the engine loads an account that signed in; its status says "ready" meanwhile.
const QString accountLoading = u"2"_s;

// The entries of the application menu as a person sees them: each name, with the greyed ones
// marked.
QStringList shown(const AppModel& model)
{
    QStringList out;
    const AppMenus::State state = AppMenus::stateOf(AppMenus::inputsOf(model), model.strings());
    for (const AppMenus::Entry& entry : state.appMenu)
        out << entry.id + (entry.enabled || entry.separator ? QString() : u" (greyed)"_s);
    return out;
}

} // namespace

TEST(AppMenusAcrossASignIn, AfterASignOutAndASignInTheMenusListWhatTheyListedAfterTheStart)
{
    QTemporaryDir dir;
    const QString stateDir = QDir(dir.path()).filePath(u"state"_s);
    ASSERT_TRUE(EngineFixture::keepAMockStyle(stateDir));
    QProcess engine;
    const std::optional<int> port = EngineFixture::startReferenceEngine(
        engine, stateDir, true,
        {{u"LOAD_SEC"_s, u"0.1"_s}, {u"ACCOUNT_LOADING_SEC"_s, accountLoading}, {u"SIGNIN_POLLS"_s, u"2"_s}});
    ASSERT_TRUE(port.has_value()) << "the reference engine did not start";

    Onboarding::shared().forgetGuide();
    FakePresenter presenter;
    const SignInPoll flow(100ms);
    std::unique_ptr<AppModel> model = A::make(false);
    const std::shared_ptr<void> training = A::wireTraining(*model);
    model->setPresenter(&presenter);
    A::useDevelopmentEngine(*model, *port, QDir(dir.path()).filePath(u"client"_s));
    A::startPolling(*model);
    LogTail log;
    // The rewrite screen's warm-up loads the engine's model, as at a start.
    ASSERT_TRUE(runTask(model->backend()->load(), stepLimit));
    const auto settled = [&] {
        return model->isSignedIn() && model->isReady() && A::guideDecided(*model)
            && Onboarding::shared().guide().has_value();
    };
    ASSERT_TRUE(waitUntil(settled, stepLimit)) << log.lines().join(u'\n').toStdString();
    const QStringList afterStart = shown(*model);
    ASSERT_TRUE(afterStart.contains(u"menu_another_use"_s)) << afterStart.join(u' ').toStdString();

    // The person signs out (and says yes to the question), then signs in with the browser.
    model->signOut();
    ASSERT_TRUE(waitUntil([&] { return model->status() && !model->isSignedIn() && !A::signedInSeen(*model); },
                          stepLimit))
        << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(shown(*model).contains(u"menu_another_use"_s)) << "offered to nobody signed in";
    SignInFlow::shared().start();
    ASSERT_TRUE(waitUntil(settled, stepLimit)) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(shown(*model).join(u", "_s).toStdString(), afterStart.join(u", "_s).toStdString())
        << log.lines().join(u'\n').toStdString();

    A::stop(*model);
    model->setPresenter(nullptr);
    runTask(model->backend()->sendQuit(), stepLimit);
    if (!engine.waitForFinished(int(std::chrono::milliseconds(stepLimit).count())))
        engine.kill();
    engine.waitForFinished();
}
