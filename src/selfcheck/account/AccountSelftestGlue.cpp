/*
 * Feeds made-up status answers to the application's shared model and checks what the sign-in
 * sheet, the status line and the shared flow make of them, then goes through tables of refusal
 * exits and web addresses. The feeds form one story, each check depending on the statuses fed
 * before it, so they cannot be reordered. Since model and flow are the app's own, the transport,
 * the poll interval and the page opener are swapped for the test and put back, and the status is
 * cleared at the end.
 */
#include "selfcheck/account/AccountSelftest.h"

#include "account/AccountPage.h"
#include "account/ConsentPage.h"
#include "account/GuideRefusal.h"
#include "core/AppLanguage.h"
#include "core/NativeLog.h"
#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "selfcheck/shared/CheckList.h"
#include "selfcheck/shared/WaitFor.h"

#include <QUrl>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::nanoseconds gluePollInterval = 20ms;
// A hundred waits at 20 ms give about two seconds of waiting, so the script does not run dry
// before the feeds end the wait.
constexpr int scriptedWaits = 100;

// None when the text is not JSON as well as when the reader refuses it. A broken `asking` fixture
// therefore shows up as a sheet that does not open.
std::optional<StatusSnapshot> snapshot(const QString& text)
{
    const std::optional<QJsonValue> json = AccountSelftest::parse(text);
    return json ? StatusSnapshot::fromJson(*json) : std::nullopt;
}

// The model may hold no status at all, which counts as not asking.
bool asks(const AppModel& model)
{
    return model.status() && model.status()->asksForSignIn();
}

QString exitName(GuideRefusal::Exit exit)
{
    return exit == GuideRefusal::Exit::Guide ? u"guide"_s : u"none"_s;
}

} // namespace

QCoro::Task<QStringList> AccountSelftest::checkAppGlue()
{
    CheckList c(u"app: "_s);
    AppModel& model = AppModel::shared();
    // Neither "engine" nor "account" is in this answer, which must leave the model without any
    // account interface.
    const std::optional<StatusSnapshot> accountless = snapshot(status({}, u"ready"_s, {}));
    const std::optional<StatusSnapshot> asking = snapshot(status(
        u", \"engine\": \"cloud\", \"account\": {\"signed_in\": false}"_s, u"error"_s, u"status_error_signin"_s));
    const std::optional<StatusSnapshot> signedIn =
        snapshot(status(u", \"engine\": \"cloud\", \"account\": {\"signed_in\": true}"_s, u"ready"_s, {}));
    // A lambda, because the presenter has to be read afresh after each feed.
    const auto shown = [&model] { return model.signInPresenter().shown; };

    // 1-7: the sheet, the status line and its link.
    model.ingestStatusForSelftest(accountless);
    c.check(!model.isCloud() && !asks(model) && !shown(), u"a v2 server brought up account UI"_s);
    model.ingestStatusForSelftest(asking);
    c.check(model.isCloud() && asks(model) && shown(), u"the sheet did not show"_s);
    c.check(!model.statusLineReopensSignIn(), u"the status line was a link under the open sheet"_s);
    c.check(model.statusLine() == model.strings().t(u"status_error_signin"_s),
            u"the status line is "_s + model.statusLine());
    // A cancel holds for as long as the same request lasts: feeding the asking status again stands
    // for the next poll, and only the status line's link may bring the sheet back.
    model.cancelSignIn();
    c.check(!shown() && model.statusLineReopensSignIn(), u"after a cancel the status line is not the way back"_s);
    model.ingestStatusForSelftest(asking);
    c.check(!shown(), u"the next poll undid the cancel"_s);
    model.reopenSignIn();
    c.check(shown(), u"the status line's link did not reopen the sheet"_s);

    // 8: the shared flow reaches its wait on a scripted transport.
    SignInFlow& flow = SignInFlow::shared();
    // Transport and interval are saved before the flow starts, and the scripted transport goes in
    // first, so the start below sends nothing to a real engine.
    const SignInFlow::Transport savedTransport = flow.transport();
    const std::chrono::nanoseconds savedInterval = SignInFlow::pollInterval();
    SignInFlow::setPollInterval(gluePollInterval);
    const auto script = std::make_shared<Script>();
    for (int i = 0; i < scriptedWaits; ++i)
        script->statuses.append(BrowserSignInStatus{BrowserSignInStatus::State::Waiting, std::nullopt});
    flow.setTransport(scripted(script));
    flow.start();
    const std::function<bool()> waiting = [&flow] { return flow.step() == SignInFlow::Step::Waiting; };
    co_await waitFor(waiting, &flow, &SignInFlow::changed);
    c.check(flow.step() == SignInFlow::Step::Waiting, u"the shared flow did not reach the wait"_s);

    // 9-12: from here on nothing suspends, so no poll comes between a feed and its check.
    model.ingestStatusForSelftest(signedIn);
    c.check(!shown() && model.isSignedIn() && !asks(model), u"signed in, and the sheet is still up"_s);
    model.ingestStatusForSelftest(asking);
    c.check(shown() && flow.step() == SignInFlow::Step::Start, u"a new episode reopened on a stale wait"_s);
    // Put back only after the feeds above have ended the scripted wait.
    flow.setTransport(savedTransport);
    SignInFlow::setPollInterval(savedInterval);
    // Success opens a grace period. Fed right after it, the asking status must not reopen the
    // sheet, although the same status did so a moment ago after a plain signed-in answer.
    model.signInSucceeded();
    c.check(!shown(), u"the sheet stayed up after success"_s);
    model.ingestStatusForSelftest(asking);
    c.check(!shown(), u"a status inside the grace reopened the sheet"_s);

    // 13: refusal exits.
    const QList<std::pair<std::optional<QString>, GuideRefusal::Exit>> exits{
        {u"status_error_no_profile"_s, GuideRefusal::Exit::Guide},
        {u"status_error_network"_s, GuideRefusal::Exit::None},
        {u"status_error_generic"_s, GuideRefusal::Exit::None},
        {u"status_error_signin"_s, GuideRefusal::Exit::None},
        {std::nullopt, GuideRefusal::Exit::None},
    };
    // Only the missing profile leads to the guide; other refusals, and no refusal at all, offer no
    // exit. An absent key is printed as "nil".
    for (const auto& [key, expected] : exits) {
        const GuideRefusal::Exit exit = GuideRefusal::exitFor(key);
        c.check(exit == expected, u"the exit of "_s + key.value_or(u"nil"_s) + u" is "_s + exitName(exit) + u", not "_s
                                      + exitName(expected));
    }

    // 14-17: languages and the account service's pages. Opening goes through a hook: a run never
    // opens a browser.
    c.check(AppLanguage::available().size() == 15,
            u"the site ships fifteen languages, the app lists "_s + QString::number(AppLanguage::available().size()));
    const auto savedOpener = model.openURL;
    QList<QUrl> opened;
    // The hook holds a reference to a local list, so the saved opener returns right after the one
    // call that needs the hook.
    model.openURL = [&opened](const QUrl& address) { opened.append(address); };
    model.openAccountPage();
    model.openURL = savedOpener;
    const QUrl ownPage = AccountPage::url(AppLanguage::current());
    // An empty list has no last element to read, hence the word in its place. The check below
    // relies on the same order: the size is tested before the first element is touched.
    const QString openedText = opened.isEmpty() ? u"nothing"_s : opened.constLast().toString();
    c.check(opened.size() == 1 && opened.constFirst() == ownPage,
            u"the account page is not in this run's language: "_s + openedText);
    const QString base = AccountPage::siteRoot();
    // Pairs a language code with its part of the path: "ja" has none and sits at the root, the
    // others use the code in lower case, so "pt-BR" gives "pt-br/account/". The unknown "xx" must
    // fall back to the English page.
    const QList<std::pair<QString, QString>> pages{
        {u"ja"_s, u""_s},           {u"en"_s, u"en/"_s},           {u"zh-Hant"_s, u"zh-hant/"_s},
        {u"zh-Hans"_s, u"zh-hans/"_s}, {u"yue-Hant"_s, u"yue-hant/"_s}, {u"pt-BR"_s, u"pt-br/"_s},
        {u"hi"_s, u"hi/"_s},         {u"xx"_s, u"en/"_s},
    };
    for (const auto& [code, segment] : pages) {
        const QString account = AccountPage::url(code).toString();
        c.check(account == base + segment + u"account/"_s, u"the account page for "_s + code + u" is "_s + account);
    }
    NativeLog::write(prefix
                     + u"app glue: the Japanese consent page is checked as a row of the page table, not again as "
                       u"the service's account_url: the app opens its own address and takes none from the engine"_s);
    // The same path parts serve the consent page, so "hi" gives "hi/account/?consent=1&from=app"
    // after the site root.
    for (const auto& [code, segment] : pages) {
        const QString consent = ConsentPage::url(code).toString();
        c.check(consent == base + segment + u"account/?consent=1&from=app"_s,
                u"the consent page for "_s + code + u" is "_s + consent);
    }

    // 19: no status puts every account interface away.
    model.ingestStatusForSelftest(std::nullopt);
    c.check(!shown() && !model.isCloud(), u"clearing the status left account UI up"_s);

    NativeLog::write(prefix + u"app glue, "_s + QString::number(c.count()) + u" wrong"_s);
    co_return c.failures();
}
