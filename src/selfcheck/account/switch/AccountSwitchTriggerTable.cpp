// The status poll's reactions when an account leaves or arrives, staged by hand without an
// engine, and which statuses count as knowing the account.
#include "selfcheck/account/switch/AccountSwitchSelftest.h"

#include "engine/answers/StatusSnapshot.h"
#include "engine/answers/TrainStatus.h"
#include "model/AppModel.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

using namespace Qt::StringLiterals;

namespace {

// The checks below compare the screen's sid with this value, although stageSession() passes no sid
// of its own. It therefore has to stay equal to the one showWriteForSelftest puts on the screen.
const QString stagedSid = u"shots"_s;
constexpr qint64 stagedPieces = 2;
constexpr qint64 stagedChars = 400;

// A write-phase session that never reached an engine: the connect is cancelled first.
void stageSession()
{
    Onboarding::shared().showWriteForSelftest(u"mail"_s, stagedChars, stagedPieces, std::nullopt);
}

// Gives the monitor a running training to lose. Without it, the checks that the monitor has no sid
// and is not running would hold before the sign-out too.
TrainStatus stagedTraining()
{
    constexpr double elapsed = 30.0;
    TrainStatus status;
    status.state = u"running"_s;
    status.stage = u"learn"_s;
    status.elapsedSec = elapsed;
    status.sid = stagedSid;
    return status;
}

// An empty optional gives false, the same as an unknown account. The negative checks below
// therefore test the optional itself first, so that a status that was never built cannot pass for
// one that is not known.
bool known(const std::optional<StatusSnapshot>& status)
{
    return status && AppModel::accountIsKnown(*status);
}

} // namespace

void AccountSwitchSelftest::triggerTable()
{
    AppModel& model = AppModel::shared();
    Onboarding& onboarding = Onboarding::shared();
    TrainingMonitor& monitor = TrainingMonitor::shared();
    model.ingestStatusForSelftest(std::nullopt);
    resetWindow();

    // The first signed-out poll with the writing screen in front.
    stageSession();
    // The tab has to be set before the sign-out is seen, since the reopening depends on what is in
    // front at that moment. The case with the rewrite tab further down expects no reopening.
    model.setTab(AppModel::Tab::Onboarding);
    onboarding.setText(u"書きかけ"_s);
    monitor.ingestForSelftest(stagedTraining());
    // The reaction needs an account to have been seen signed in before. The case of the first
    // status leaves this call out and expects the staged session to stay.
    model.setSignedInSeenForSelftest(true);
    model.seenSignedOut();
    check(!onboarding.sid() && onboarding.text().isEmpty() && onboarding.use().isEmpty() && onboarding.pieces() == 0
              && onboarding.phase() == Onboarding::Phase::Connecting && !monitor.sid() && !monitor.isRunning(),
          u"sign-out poll: the writing screen and the training watch are put away when the status first says "
          u"nobody is signed in"_s);
    check(model.reopenWritingScreenPending,
          u"sign-out poll: the writing screen was in front, so it is to be opened again for the next account"_s);
    check(model.restoreWatchPending(),
          u"sign-out poll: a training the next account may have running is looked for once it has signed in"_s);

    // The polls that follow, still signed out.
    stageSession();
    // The flag is not set again after the first sign-out, so these calls stand for repeated polls
    // of the same absence. The newly staged session, with its 2 pieces, has to outlast both.
    model.seenSignedOut();
    model.seenSignedOut();
    check(onboarding.sid() == stagedSid && onboarding.pieces() == stagedPieces,
          u"sign-out poll: the polls that follow, still signed out, leave a session opened in the meantime alone"_s);

    // The sign-in poll.
    model.takeReopening();
    check(!model.reopenWritingScreenPending, u"sign-in poll: the reopening is made once, and not again"_s);
    model.takeReopening();
    check(!model.reopenWritingScreenPending, u"sign-in poll: nothing to reopen the second time"_s);

    // The rewrite tab in front.
    resetWindow();
    // No tab is chosen here: the case relies on resetWindow() leaving a tab other than the writing
    // screen in front.
    stageSession();
    model.setSignedInSeenForSelftest(true);
    model.seenSignedOut();
    check(!onboarding.sid() && !model.reopenWritingScreenPending,
          u"sign-out poll: with the rewrite tab in front the screen is put away and nothing waits to be reopened"_s);

    // A first status that already says nobody is signed in.
    resetWindow();
    stageSession();
    model.seenSignedOut();
    check(onboarding.sid() == stagedSid,
          u"sign-out poll: a first status that already says nobody is signed in puts nothing away"_s);

    resetWindow();
    const auto local = parse(
        uR"({"state": "ready", "stage": "ready", "model_ok": true, "port": 8951, "mock": true, "queue": 0})"_s);
    const QString signedIn = uR"({"signed_in": true})"_s;
    check(known(local), u"account known: the local engine has no accounts"_s);
    const auto signedOut = status(uR"({"signed_in": false})"_s, u"error"_s, u"status_error_signin"_s);
    check(signedOut && !known(signedOut), u"account known: not while nobody is signed in"_s);
    const auto loading = status(signedIn, u"loading"_s, std::nullopt);
    check(loading && !known(loading), u"account known: not while the account's load is under way"_s);
    check(known(status(signedIn, u"ready"_s, std::nullopt)), u"account known: once the account's load has settled"_s);
    // This status and the network one below share the state "error" and differ only in the key, so
    // it is the key that decides whether the account counts as known.
    check(known(status(signedIn, u"error"_s, u"status_error_no_profile"_s)),
          u"account known: for a signed-in account that has no style yet"_s);
    const auto failed = status(signedIn, u"error"_s, u"status_error_network"_s);
    check(failed && !known(failed), u"account known: not when the load failed for another reason"_s);
}
