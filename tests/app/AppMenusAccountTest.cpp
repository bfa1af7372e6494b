// The menus of a person who signs out and in again, against the reference engine (mock mode,
// whose account holds a trained style): once the account that signed in is known, the menus
// list what they listed after the start, the offer to train a style for another use included,
// every entry below it in its row. The window's menu, opened after a sign-in, offers it as soon
// as the engine has the account, also while the engine still loads its model, and the tray's
// menu opened next offers it too. Right after the sign-in, while the engine reads the account,
// both menus hold the entry greyed in the place it keeps.
#include "account/SignInFlow.h"
#include "app/AppMenus.h"
#include "desktop/MenuBarController.h"
#include "model/AppModelAccess.h"
#include "model/FakePresenter.h"

#include "support/EngineFixture.h"
#include "support/LogTail.h"
#include "support/SignInPoll.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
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

// Whether the entries list the offer to train a style for another use.
bool offersAnotherUse(const QList<MenuEntry>& entries)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [](const MenuEntry& e) { return e.id == u"menu_another_use"_s; });
}

// The application's model on the reference engine in mock mode, its account holding a trained
// style, with the engine settings given; polling as at a start. The engine is asked to quit at
// the end.
class AppMenusAcrossASignIn : public ::testing::Test
{
protected:
    void start(const QHash<QString, QString>& settings, bool trainedBefore = true)
    {
        const QString stateDir = QDir(dir.path()).filePath(u"state"_s);
        if (trainedBefore) {
            ASSERT_TRUE(EngineFixture::keepAMockStyle(stateDir));
        }
        const std::optional<int> port = EngineFixture::startReferenceEngine(engine, stateDir, true, settings);
        ASSERT_TRUE(port.has_value()) << "the reference engine did not start";
        Onboarding::shared().forgetGuide();
        model = A::make(false);
        training = A::wireTraining(*model);
        model->setPresenter(&presenter);
        A::useDevelopmentEngine(*model, *port, QDir(dir.path()).filePath(u"client"_s));
        A::startPolling(*model);
    }

    void TearDown() override
    {
        if (model) {
            A::stop(*model);
            model->setPresenter(nullptr);
            runTask(model->backend()->sendQuit(), stepLimit);
        }
        if (!engine.waitForFinished(int(std::chrono::milliseconds(stepLimit).count())))
            engine.kill();
        engine.waitForFinished();
    }

    // Signed out at the start, the person signs in; the engine reads the account for seconds.
    // Meanwhile both menus hold the offer to train a style for another use greyed, where it
    // stands once the account is read: usable then when the account `trainedBefore`, else gone.
    void signInWhileTheAccountIsRead(bool trainedBefore)
    {
        start({{u"LOAD_SEC"_s, u"0.1"_s}, {u"ACCOUNT_LOADING_SEC"_s, u"5"_s}, {u"SIGNIN_POLLS"_s, u"2"_s},
               {u"SCENARIO"_s, u"signed_out"_s}},
              trainedBefore);
        if (HasFatalFailure())
            return;
        MenuBarController tray(*model);
        tray.strings = model->strings();
        const auto trayEntry = [&]() -> std::optional<bool> {
            QMenu menu;
            tray.menuNeedsUpdate(&menu);
            for (const QAction* a : menu.actions()) {
                if (a->objectName() == u"menu_another_use"_s)
                    return a->isEnabled();
            }
            return std::nullopt;
        };
        ASSERT_TRUE(waitUntil([&] { return model->status() && model->status()->asksForSignIn(); }, stepLimit));
        EXPECT_FALSE(offersAnotherUse(AppMenus::stateOf(AppMenus::inputsOf(*model), model->strings()).appMenu))
            << "offered to nobody signed in";

        SignInFlow::shared().start();
        ASSERT_TRUE(waitUntil([&] { return model->isSignedIn(); }, stepLimit)) << log.lines().join(u'\n').toStdString();
        const QStringList reading = shown(*model);
        const qsizetype at = reading.indexOf(u"menu_another_use (greyed)"_s);
        EXPECT_NE(at, -1) << reading.join(u", "_s).toStdString();
        EXPECT_EQ(trayEntry(), std::optional<bool>(false)) << "the tray's menu does not hold it greyed";

        ASSERT_TRUE(waitUntil([&] { return Onboarding::shared().guide().has_value(); }, stepLimit))
            << log.lines().join(u'\n').toStdString();
        const QStringList read = shown(*model);
        if (trainedBefore) {
            EXPECT_EQ(read.indexOf(u"menu_another_use"_s), at) << read.join(u", "_s).toStdString();
            EXPECT_EQ(trayEntry(), std::optional<bool>(true)) << "the tray's menu does not offer it";
        } else {
            EXPECT_FALSE(read.join(u' ').contains(u"menu_another_use"_s)) << read.join(u", "_s).toStdString();
            EXPECT_EQ(trayEntry(), std::nullopt) << "the tray's menu still holds it";
        }
    }

    QTemporaryDir dir;
    QProcess engine;
    FakePresenter presenter;
    const SignInPoll flow{100ms};
    LogTail log;
    std::unique_ptr<AppModel> model;
    std::shared_ptr<void> training;
};

} // namespace

TEST_F(AppMenusAcrossASignIn, BothMenusOfferAnotherUseAtOnceOnceTheAccountIsKnownWhileTheEngineStillLoads)
{
    // Signed out at the start; the engine's model loads for far longer than the test waits, as
    // a real one after a sign-in takes its seconds.
    start({{u"LOAD_SEC"_s, u"600"_s}, {u"ACCOUNT_LOADING_SEC"_s, u"2"_s}, {u"SIGNIN_POLLS"_s, u"2"_s},
           {u"SCENARIO"_s, u"signed_out"_s}});
    if (HasFatalFailure())
        return;
    // A read of the guide puts the next one off for longer than the test lasts.
    const Onboarding::Timings saved = Onboarding::shared().timings;
    Onboarding::shared().timings.guideFresh = std::chrono::hours(1);
    const std::shared_ptr<void> restore(nullptr, [saved](void*) { Onboarding::shared().timings = saved; });
    QMenuBar bar;
    const AppMenus window(*model, &bar);
    MenuBarController tray(*model);
    tray.strings = model->strings();
    ASSERT_TRUE(waitUntil([&] { return model->status() && model->status()->asksForSignIn(); }, stepLimit));
    EXPECT_FALSE(offersAnotherUse(window.state().appMenu)) << "offered to nobody signed in";
    // The person, signed out, opens the tray's menu, whose guide is read for nobody.
    QMenu signedOut;
    tray.menuNeedsUpdate(&signedOut);
    ASSERT_TRUE(waitUntil([&] { return !Onboarding::shared().guideChecking(); }, stepLimit));

    SignInFlow::shared().start();
    ASSERT_TRUE(waitUntil([&] { return model->isSignedIn(); }, stepLimit)) << log.lines().join(u'\n').toStdString();
    // The person opens the window's application menu, and again, until it offers the entry.
    QMenu* appMenu = bar.findChild<QMenu*>(u"app-menu"_s);
    ASSERT_NE(appMenu, nullptr);
    const bool offered = waitUntil([&] {
        appMenu->popup(QPoint(0, 0));
        appMenu->hide();
        return offersAnotherUse(window.state().appMenu);
    }, stepLimit);
    EXPECT_TRUE(offered) << "the window's menu lacks it\n" << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(model->isReady()) << "the engine was ready: the offer came with it";
    // The tray's menu, opened next, offers it too.
    QMenu trayMenu;
    tray.menuNeedsUpdate(&trayMenu);
    const QList<QAction*> entries = trayMenu.actions();
    EXPECT_TRUE(std::any_of(entries.cbegin(), entries.cend(),
                            [](const QAction* a) { return a->objectName() == u"menu_another_use"_s; }))
        << "the tray's menu lacks it";
}

TEST_F(AppMenusAcrossASignIn, WhileTheAccountOfAStyleIsReadTheEntryStandsGreyedWhereItIsThenOffered)
{
    signInWhileTheAccountIsRead(true);
}

TEST_F(AppMenusAcrossASignIn, WhileTheAccountOfNoStyleIsReadTheEntryStandsGreyedAndThenGoes)
{
    signInWhileTheAccountIsRead(false);
}

TEST_F(AppMenusAcrossASignIn, AfterASignOutAndASignInTheMenusListWhatTheyListedAfterTheStart)
{
    start({{u"LOAD_SEC"_s, u"0.1"_s}, {u"ACCOUNT_LOADING_SEC"_s, accountLoading}, {u"SIGNIN_POLLS"_s, u"2"_s}});
    if (HasFatalFailure())
        return;
    // The rewrite screen's warm-up loads the engine's model, as at a start.
    ASSERT_TRUE(runTask(model->backend()->load(), stepLimit));
    const auto settled = [&] {
        return model->isSignedIn() && model->isReady() && A::guideDecided(*model)
            && Onboarding::shared().guide().has_value();
    };
    ASSERT_TRUE(waitUntil(settled, stepLimit)) << log.lines().join(u'\n').toStdString();
    const QStringList afterStart = shown(*model);
    ASSERT_TRUE(afterStart.contains(u"menu_another_use"_s)) << afterStart.join(u' ').toStdString();

    // The person signs out (and says yes to the question): the entry is neither offered nor held
    // greyed for nobody signed in.
    const auto signOut = [&] {
        model->signOut();
        ASSERT_TRUE(waitUntil([&] { return model->status() && !model->isSignedIn() && !A::signedInSeen(*model); },
                              stepLimit))
            << log.lines().join(u'\n').toStdString();
        const QStringList signedOut = shown(*model);
        EXPECT_FALSE(signedOut.contains(u"menu_another_use"_s) || signedOut.contains(u"menu_another_use (greyed)"_s))
            << "held for nobody signed in: " << signedOut.join(u", "_s).toStdString();
    };
    signOut();
    if (HasFatalFailure())
        return;
    // Then signs in with the browser.
    SignInFlow::shared().start();
    ASSERT_TRUE(waitUntil(settled, stepLimit)) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(shown(*model).join(u", "_s).toStdString(), afterStart.join(u", "_s).toStdString())
        << log.lines().join(u'\n').toStdString();
    // A sign-out after a sign-in in this run ends the greyed entry that sign-in began.
    signOut();
}

// A person signed in whose style is trained on another device meanwhile: opening only the tray's
// menu, with the window's menu shut, reads the account's guide again, and a later opening of the
// tray's menu offers training a style for another use.
TEST_F(AppMenusAcrossASignIn, TheTraysMenuAloneReadsTheGuideAgainAndOffersAnotherUse)
{
    start({{u"LOAD_SEC"_s, u"0.1"_s}, {u"ACCOUNT_LOADING_SEC"_s, u"0.5"_s}}, false);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(runTask(model->backend()->load(), stepLimit));
    MenuBarController tray(*model);
    tray.strings = model->strings();
    const auto trayOffers = [&] {
        QMenu menu;
        tray.menuNeedsUpdate(&menu);
        const QList<QAction*> entries = menu.actions();
        return std::any_of(entries.cbegin(), entries.cend(),
                           [](const QAction* a) { return a->objectName() == u"menu_another_use"_s; });
    };
    ASSERT_TRUE(waitUntil([&] { return model->isReady() && A::guideDecided(*model) && Onboarding::shared().guide(); },
                          stepLimit))
        << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(trayOffers()) << "offered before any style was trained";

    // The style trained elsewhere; the guide read a moment ago is due again at the next opening.
    ASSERT_TRUE(EngineFixture::keepAMockStyle(QDir(dir.path()).filePath(u"state"_s)));
    const Onboarding::Timings saved = Onboarding::shared().timings;
    Onboarding::shared().timings.guideFresh = std::chrono::milliseconds(0);
    const std::shared_ptr<void> restore(nullptr, [saved](void*) { Onboarding::shared().timings = saved; });
    EXPECT_TRUE(waitUntil(trayOffers, stepLimit)) << "the tray's menu lacks it\n" << log.lines().join(u'\n').toStdString();
}
