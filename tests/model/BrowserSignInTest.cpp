// The browser sign-in of a new user, as the embedded build makes it: the application spawns its
// engine, which asks for a sign-in; the sign-in sheet's button starts the shared flow; the engine
// hands its opener the page, which a real (headless) browser opens, fills in and sends with a
// double click, as many people click (the form goes twice); the application is then signed in by
// its own flow and status, and the page says so.
#include "model/AppModelAccess.h"

#include "account/SignInFlow.h"
#include "engine/answers/AccountInfo.h"
#include "support/HeadlessBrowser.h"
#include "support/LogTail.h"
#include "support/SignInPoll.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using A = AppModelTestAccess;
using TestSupport::runTask;
using TestSupport::waitUntil;

namespace {

// A browser's start, the page and its answer take a few seconds; a loaded machine gets more.
constexpr std::chrono::milliseconds signInLimit = 60s;
constexpr std::chrono::milliseconds quitLimit = 15s;
constexpr std::chrono::milliseconds flowPoll = 100ms;
// After the page said so, the status that the flow's success re-reads.
constexpr std::chrono::milliseconds statusLimit = 10s;

const QString email = u"new.user@example.com"_s;

QCoro::Task<std::optional<AccountInfo>> accountOf(Backend* backend)
{
    try {
        co_return co_await backend->account();
    } catch (...) {
        co_return std::nullopt;
    }
}

// The person's browser, as the engine finds it; put back when the test ends.
class BrowserVariable
{
public:
    explicit BrowserVariable(const QString& program)
        : m_saved(qgetenv("BROWSER"))
        , m_had(qEnvironmentVariableIsSet("BROWSER"))
    {
        qputenv("BROWSER", program.toLocal8Bit());
    }
    ~BrowserVariable()
    {
        if (m_had)
            qputenv("BROWSER", m_saved);
        else
            qunsetenv("BROWSER");
    }
    BrowserVariable(const BrowserVariable&) = delete;
    BrowserVariable& operator=(const BrowserVariable&) = delete;

private:
    QByteArray m_saved;
    bool m_had;
};

} // namespace

TEST(BrowserSignIn, ANewUserSignsInWithARealBrowser)
{
    if (const QString lacks = HeadlessBrowser::missing(); !lacks.isEmpty())
        GTEST_SKIP() << lacks.toStdString();
    HeadlessBrowser browser(email);
    ASSERT_TRUE(browser.running()) << browser.errors().toStdString();
    const BrowserVariable opener(browser.openerPath());
    const SignInPoll poll(flowPoll);

    QTemporaryDir dir;
    auto model = A::make(true);
    LogTail log;
    Backend& backend = A::connectEmbedded(*model, dir.path());
    ASSERT_TRUE(waitUntil([&] { return model->signInPresenter().shown; }))
        << "the new user was not asked to sign in\n" << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(model->isSignedIn());

    // The sheet's "Sign In with Browser".
    SignInFlow::shared().start();
    waitUntil([&] { return model->isSignedIn() || !browser.running(); }, signInLimit);
    waitUntil([&] { return !browser.running(); }, signInLimit);
    const QJsonObject report = browser.report();
    const QString page = report.value(u"page"_s).toString();
    EXPECT_TRUE(waitUntil([&] { return model->isSignedIn(); }, statusLimit))
        << "the application was not signed in; the browser ended on \"" << page.toStdString() << "\" "
        << report.value(u"error"_s).toString().toStdString() << "\n" << browser.errors().toStdString();

    // What the engine handed its opener is what the browser opened: the engine's forward.
    const QUrl opened(report.value(u"address"_s).toString());
    EXPECT_EQ(opened.scheme().toStdString(), "file");
    EXPECT_TRUE(opened.path().endsWith(u"/signin.html"_s)) << opened.toString().toStdString();
    EXPECT_EQ(page.toStdString(), "You are signed in. You can close this page.");

    const std::optional<AccountInfo> account = runTask(accountOf(&backend)).value_or(std::nullopt);
    ASSERT_TRUE(account.has_value());
    EXPECT_TRUE(account->signedIn);
    EXPECT_EQ(account->email.value_or(QString()).toStdString(), email.toStdString());
    EXPECT_FALSE(model->signInPresenter().shown);
    EXPECT_FALSE(model->signInPresenter().dismissed);
    EXPECT_FALSE(SignInFlow::shared().errorKey().has_value());
    EXPECT_TRUE(log.lines().contains(u"signin: browser accepted"_s));

    EXPECT_TRUE(runTask(model->shutdown(), quitLimit));
    browser.end();
    EXPECT_EQ(browser.leftovers(), QStringList()) << "processes of the browser were left running";
}
