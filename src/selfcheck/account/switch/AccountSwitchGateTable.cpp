// The sign-in gate of the style-training screen on the cloud engine: with nobody signed in the
// screen opens no session and asks the engine for none; after the sign-in it comes back with
// that account's own session, and the next account gets one of its own.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "engine/answers/StatusSnapshot.h"
#include "model/AppModel.h"
#include "selfcheck/account/switch/AccountSwitchLooks.h"
#include "selfcheck/shared/StubEngine.h"
#include "training/OnbStore.h"
#include "training/Onboarding.h"

#include <QCoroTimer>

using namespace Qt::StringLiterals;
using namespace AccountSwitchLooks;

namespace {

constexpr int waitMs = 5000;
// How long to watch for calls that should not come. There is no event to wait for when nothing is
// expected, so the time simply has to pass.
constexpr std::chrono::milliseconds settleAfterTab{300};

} // namespace

// Starts with plain statuses and asks after each whether the screen waits. Then it plays one story
// through the tab, the stub's account and the model: A writes, signs out, returns, and B follows.
// The stub and the model are told of each change separately, so both have to be moved at every
// step.
QCoro::Task<void> AccountSwitchSelftest::gateTable(StubEngine& engine)
{
    AppModel& model = AppModel::shared();
    Onboarding& onb = Onboarding::shared();
    const QString in = uR"({"signed_in": true})"_s;
    // This status carries neither an engine nor an account, which is how the local engine looks
    // here.
    const auto local = parse(
        uR"({"state": "ready", "stage": "ready", "model_ok": true, "port": 8951, "mock": true, "queue": 0})"_s);
    const auto loading = status(in, u"loading"_s, std::nullopt);
    const auto signedIn = status(in, u"ready"_s, std::nullopt);
    const auto signedOut = status(uR"({"signed_in": false})"_s, u"error"_s, u"status_error_signin"_s);
    // The guide decision's two account steps, which do not run during self-checks.
    const auto signInStep = [&model] {
        // The mark comes first and the reopening second, in the order in which the story below
        // needs them after each sign-in.
        model.setSignedInSeenForSelftest(true);
        model.takeReopening();
    };

    engine.reset();
    resetWindow();
    model.ingestStatusForSelftest(std::nullopt);
    check(!onb.waitsForSignIn(), u"gate: before any status the screen does not wait"_s);
    model.ingestStatusForSelftest(local);
    check(!onb.waitsForSignIn(), u"gate: the local engine has no account to wait for"_s);
    model.ingestStatusForSelftest(loading);
    check(!onb.waitsForSignIn(), u"gate: a signed-in account that is still loading does not wait"_s);
    model.ingestStatusForSelftest(signedIn);
    check(!onb.waitsForSignIn(), u"gate: a signed-in account does not wait"_s);
    // Clears what the signed-in status left behind, so the mark for reopening seen in the next
    // check can come only from the signed-out status.
    resetWindow();
    model.ingestStatusForSelftest(signedOut);
    check(onb.waitsForSignIn() && model.reopenWritingScreenPending,
          u"gate: with nobody signed in on the cloud engine the screen waits, to be opened after the next sign-in"_s);

    // A writes a piece and signs out with the writing screen in front.
    resetWindow();
    model.ingestStatusForSelftest(signedIn);
    engine.setAccount(u"A"_s);
    model.setTab(AppModel::Tab::Onboarding);
    co_await until(waitMs, atIntro());
    // The id is kept while A's session is on screen; after the sign-out the screen no longer has
    // it, and later checks compare against it.
    const QString first = currentSid();
    co_await mailOn(u"write"_s);
    onb.setText(QString(160, QChar(0x3042)));
    co_await submit();
    const qint64 pieces = onb.pieces();
    // Marks A as seen signed in by hand before the signed-out status arrives, as the step that
    // does so is not running here.
    model.setSignedInSeenForSelftest(true);
    model.ingestStatusForSelftest(signedOut);
    engine.setAccount(std::nullopt);
    model.seenSignedOut();
    // Starting point for counting session calls. A's own calls came before it and are subtracted
    // further down.
    const int callsAtSignOut = engine.sessionCalls();
    check(pieces == 1 && !onb.sid() && onb.phase() == Onboarding::Phase::Connecting
              && model.reopenWritingScreenPending,
          u"gate: signed out with the writing screen in front, the screen is empty and waits"_s);

    // The tab opened while nobody is signed in.
    model.setTab(AppModel::Tab::Rewrite);
    // The tab was moved to Rewrite just before, so this is a real change of tab and not a repeat
    // of the one already in front.
    model.setTab(AppModel::Tab::Onboarding);
    co_await QCoro::sleepFor(settleAfterTab);
    const int calls = engine.sessionCalls() - callsAtSignOut;
    // Asks the stub whether A's record was handed out while no account was set. An empty screen
    // alone would not show that.
    const bool servedToNobody = engine.served(std::nullopt, first);
    check(!onb.sid() && onb.phase() == Onboarding::Phase::Connecting && calls == 0 && !servedToNobody,
          u"gate: the writing tab opened while nobody is signed in asks the engine for no session, and shows none of "
          u"A's (calls="_s
              + QString::number(calls) + u", A's record served to nobody="_s + flag(servedToNobody) + u")"_s);

    // A signs in again.
    engine.setAccount(u"A"_s);
    model.ingestStatusForSelftest(signedIn);
    signInStep();
    const bool back = co_await until(waitMs, writing(first));
    const QStringList remembered = OnbStore::sidsFor(u"ja"_s);
    // An exact list again: a session made while nobody was signed in would appear here as a second
    // id.
    check(back && onb.pieces() == 1 && onb.chars() == 160 && remembered == QStringList{first},
          u"gate: after the sign-in the screen opens A's own session, and no empty one was made for nobody "
          u"(remembered="_s
              + QString::number(remembered.size()) + u")"_s);

    // B signs in.
    model.setTab(AppModel::Tab::Rewrite);
    engine.setAccount(std::nullopt);
    model.seenSignedOut();
    model.ingestStatusForSelftest(signedOut);
    // The tab is opened between A's sign-out and B's sign-in, so B arrives at a screen that is
    // already waiting.
    model.setTab(AppModel::Tab::Onboarding);
    engine.setAccount(u"B"_s);
    model.ingestStatusForSelftest(signedIn);
    signInStep();
    const bool own = co_await until(waitMs, atIntro());
    const std::optional<StubRecord> record = engine.record(currentSid());
    // The owner in the stub's record proves whose session it is. A different id with no pieces
    // could also belong to nobody.
    check(own && onb.sid() != first && onb.pieces() == 0 && onb.use().isEmpty() && record && record->owner == u"B"_s,
          u"gate: the next account that signs in gets a screen of its own"_s);

    resetWindow();
    model.ingestStatusForSelftest(std::nullopt);
}
