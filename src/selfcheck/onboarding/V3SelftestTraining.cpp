/*
 * Checks what the monitor and the onboarding model report while a training runs, once it settles,
 * and when its result is failed or done. watchTraining follows the session's training and leaves
 * its last state in run.settledState. readResultScreens and declineStartOver feed made-up statuses
 * into the same monitor, replacing what it held. declineStartOver expects to find a failed status
 * there, such as the one readResultScreens ends with, and itself leaves a done one. sendShortPiece
 * stands apart and puts one request straight to the engine.
 */
#include "selfcheck/onboarding/V3Selftest.h"

#include "core/NativeLog.h"
#include "engine/APIError.h"
#include "engine/Backend.h"
#include "model/AppModel.h"
#include "selfcheck/onboarding/V3Text.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QCoroTimer>
#include <QJsonObject>

#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Phase = Onboarding::Phase;

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

QString stateOf(const TrainingMonitor& training)
{
    // Before the first status arrives there is no state to name, so messages show a dash.
    return training.status() ? training.status()->state : u"-"_s;
}

// A settled training's seconds as a whole number; a value that is no number shows as "-".
QString wholeSeconds(double seconds)
{
    // Cut, not rounded: 61.9 gives 61. The test comes first because converting infinity or NaN to
    // an integer is undefined.
    return std::isfinite(seconds) ? QString::number(qint64(std::trunc(seconds))) : u"-"_s;
}

TrainStatus madeUp(const QString& state, const QString& sid)
{
    // Only these three fields are set. The retry mark keeps its default, and the first check in
    // readResultScreens relies on that to see no retry offered.
    TrainStatus status;
    status.state = state;
    status.elapsedSec = 61;
    status.sid = sid;
    return status;
}

} // namespace

QCoro::Task<void> V3Selftest::watchTraining(Run& run)
{
    TrainingMonitor& training = run.training;
    Onboarding& model = run.model;
    AppModel& app = run.app;
    const QString sid = run.sidOrEmpty();

    // The sid is waited for first, so that the running state read next belongs to this session and
    // not to an earlier one.
    const std::function<bool()> watching = [&training, sid] { return training.sid() == sid; };
    const bool watched = co_await waitFor(30, watching);
    run.check(watched, u"nothing started watching the training"_s);
    const std::function<bool()> running = [&training] { return training.isRunning(); };
    const bool sawRunning = co_await waitFor(60, running);
    const Strings& strings = app.strings();
    NativeLog::write(prefix + u"training running="_s + flag(training.isRunning()) + u" state="_s + stateOf(training)
                     + u" line=\""_s + strings.t(u"training_running"_s) + u"\""_s);
    run.check(sawRunning, u"the training never reported itself as running"_s);
    run.check(training.isRunning(), u"the status row badge would not have been shown"_s);
    // Training goes on in the background and must not count as the application's own work.
    run.check(!app.working(), u"a training run left the app marked busy"_s);

    // Switching tabs mid-training can be tried only while one is running; otherwise this part is
    // skipped.
    if (training.isRunning()) {
        app.setTab(AppModel::Tab::Rewrite);
        co_await QCoro::sleepFor(500ms);
        NativeLog::write(prefix + u"on the rewrite tab mid-training — running="_s + flag(training.isRunning())
                         + u" watching="_s + V3Text::orDash(training.sid()));
        // The training may end during the half second on the other tab, so a finished status is
        // accepted as well.
        run.check(training.isRunning() || (training.status() && training.status()->isFinished()),
                  u"the training stopped being reported on the rewrite tab"_s);
        run.check(training.sid() == sid,
                  u"the training watch moved when the tab did ("_s + V3Text::orDash(training.sid()) + u")"_s);
        // The model's phase is already Done while the training still runs, and it must survive the
        // tab change.
        run.check(model.phase() == Phase::Done, u"the finish view was lost while the other tab was up"_s);
        app.setTab(AppModel::Tab::Onboarding);
        co_await QCoro::sleepFor(300ms);
    }

    // A failed training settles too and ends the wait early. Failing is not recorded as a fault
    // here; the outcome is only kept in run.settledState.
    const std::function<bool()> settled = [&training] {
        return training.status() && (training.status()->state == u"done"_s || training.status()->state == u"failed"_s);
    };
    const bool settledInTime = co_await waitFor(180, settled);
    // Stored even when the wait timed out; it then holds whatever state was last reported, or a
    // dash.
    run.settledState = stateOf(training);
    NativeLog::write(prefix + u"training settled="_s + flag(settledInTime) + u" state="_s + run.settledState
                     + u" elapsed="_s + wholeSeconds(training.elapsedSec()) + u"s profiles="_s
                     + QString::number(app.profiles().size()));
    run.check(settledInTime, u"the training never finished (state="_s + run.settledState + u")"_s);
    // The raw state text and the monitor's own reading of it must agree, whichever of the two ends
    // was reached.
    if (run.settledState == u"done"_s)
        run.check(training.isDone(), u"done was not read as done"_s);
    if (run.settledState == u"failed"_s)
        run.check(training.isFailed(), u"failed was not read as failed"_s);
    run.check(!training.isRunning(), u"a finished training still says running"_s);
}

void V3Selftest::readResultScreens(Run& run)
{
    TrainingMonitor& training = run.training;
    Onboarding& model = run.model;
    const QString sid = run.sidOrEmpty();

    // The statuses that follow go from a failure without a retry mark to one with it, then to one
    // with an error of its own. Each replaces the last, so the order decides what a check can
    // prove.
    training.ingestForSelftest(madeUp(u"failed"_s, sid));
    run.check(training.isFailed() && !training.isDone() && !training.isRunning(),
              u"a failed status did not select training_failed"_s);
    run.check(!training.canRetry(), u"a failure the server did not mark retry offered 「やり直す」"_s);

    const QJsonObject retryable{{u"state"_s, u"failed"_s}, {u"sid"_s, sid}, {u"note"_s, u"upstream_failed"_s},
                                {u"retry"_s, true}};
    // Goes through fromJson so that reading the retry field is tested too. If nothing could be
    // read, the unmarked failure would stay in place and the check below would fail.
    if (const std::optional<TrainStatus> s2 = TrainStatus::fromJson(retryable))
        training.ingestForSelftest(*s2);
    run.check(training.isFailed() && training.canRetry(), u"a failure marked retry did not offer 「やり直す」"_s);
    // The monitor allowing a retry is not enough; the model must allow it too, which is asked only
    // in the Done phase.
    if (model.phase() == Phase::Done)
        run.check(model.canRetryTraining(), u"the failed screen's 「やり直す」 is there but cannot be pressed"_s);

    const QJsonObject purged{{u"state"_s, u"failed"_s}, {u"sid"_s, sid}, {u"error"_s, u"training_purged"_s}};
    // The status before this one was retryable, so the check passes only if this one was really
    // read and took its place.
    if (const std::optional<TrainStatus> s3 = TrainStatus::fromJson(purged))
        training.ingestForSelftest(*s3);
    run.check(!training.canRetry(), u"a failure with its own line offered 「やり直す」"_s);
}

QCoro::Task<void> V3Selftest::declineStartOver(Run& run)
{
    TrainingMonitor& training = run.training;
    Onboarding& model = run.model;
    const QString sid = run.sidOrEmpty();

    // These checks concern the failed screen and are skipped in another phase. They read the
    // failed status already in the monitor, as none is fed in first.
    if (model.phase() == Phase::Done) {
        run.check(model.canStartOver(), u"start over: the written route's failure has no 「最初からやり直す」"_s);
        run.check(!model.canAddWriting(), u"start over: the written route's failure offered 「文章を足す」"_s);
        const QString heading = model.headingText();
        const Strings& copy = model.copy();
        run.check(heading == copy.t(u"training_failed_h1"_s),
                  u"start over: the failed screen's heading is "_s + heading);
        const std::optional<GuideRules::Band> band = model.band(training.isDone(), training.isFailed());
        run.check(band && band->train == GuideRules::StepState::Failed, u"start over: ⑤ has no failure mark"_s);
        run.check(!model.wayBack().has_value(), u"start over: the finished screen drew the way back row"_s);

        const std::optional<QString> keptSid = model.sid();
        // Shared with the substitute question below, so the count can still be read after the
        // model's own question is back.
        const auto asked = std::make_shared<int>(0);
        const Onboarding::Question own = model.confirmNewSession;
        model.confirmNewSession = [asked](QString) -> QCoro::Task<bool> {
            ++*asked;
            co_return false;
        };
        model.startOver();
        // Put back as soon as startOver() returns. The question must therefore be asked before
        // that; if it came later, it would go to the model's own one and the count would stay 0.
        model.confirmNewSession = own;
        // A count of 1 shows that the question was asked, and only once. Without it, a startOver()
        // that did nothing would look the same as a declined one.
        run.check(*asked == 1 && model.sid() == keptSid && model.phase() == Phase::Done,
                  u"start over: declining the question did not leave the session as it was (asked "_s
                      + QString::number(*asked) + u")"_s);
        co_await shot(u"v13-failed-start-over"_s, false);
    }

    const QJsonObject doneWithRetry{{u"state"_s, u"done"_s}, {u"sid"_s, sid}, {u"retry"_s, true}};
    const std::optional<TrainStatus> s4 = TrainStatus::fromJson(doneWithRetry);
    // The mark has meaning only on a failure, so reading a done status must drop it even though
    // the JSON says true.
    run.check(s4 && !s4->retry, u"retry was read on a training that is not failed"_s);

    // Replaces the failure used above, so the monitor ends this function on a done status.
    training.ingestForSelftest(madeUp(u"done"_s, sid));
    run.check(training.isDone() && !training.isFailed() && !training.isRunning(),
              u"a done status did not select training_done"_s);
    if (!training.isRunning())
        run.check(training.hasState(), u"a finished training reports nothing at all"_s);
}

QCoro::Task<void> V3Selftest::sendShortPiece(Run& run)
{
    Backend* client = run.app.backend();
    try {
        QCoro::Task<OnbPieceResult> sending =
            client->onbPiece(run.sidOrEmpty(), u"selftest"_s, std::nullopt, std::nullopt, filler(50), 1);
        // The filler is exactly 50 characters long. Returning normally from this await means the
        // piece was accepted, which is the failure.
        co_await std::move(sending);
        run.failures.append(u"a 50-character piece was accepted"_s);
    } catch (const APIError& refusal) {
        // Logs the refusal key together with the text the application's strings give for it, so
        // the wording can be read in the log.
        NativeLog::write(prefix + u"short piece -> "_s + QString::number(refusal.code) + u" "_s + refusal.key
                         + u" => \""_s + run.app.strings().t(refusal.key) + u"\""_s);
        run.check(refusal.code == 400, u"a short piece answered "_s + QString::number(refusal.code) + u", not 400"_s);
    } catch (...) {
        // An error that is no API refusal says nothing about the length rule, so it counts as a
        // failure too.
        run.failures.append(u"a short piece failed for the wrong reason: "_s + V3Text::error(std::current_exception()));
    }
}
