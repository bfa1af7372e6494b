/*
 * Checks that a failed training marked as retryable can be started again and finishes in the same
 * session. The leg writes a failure into the engine's state folder, has the monitor watch that
 * session, presses retry through the model and follows the monitor until the training is done. If
 * the record cannot be written or is not read as retryable, the leg ends there, because the later
 * checks build on it; after that, failures are gathered.
 */
#include "selfcheck/onboarding/V3Selftest.h"

#include "core/NativeLog.h"
#include "engine/Backend.h"
#include "model/AppModel.h"
#include "selfcheck/onboarding/TrainRecord.h"
#include "selfcheck/onboarding/V3Text.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

QString stateOf(const TrainingMonitor& training)
{
    return training.status() ? training.status()->state : u"-"_s;
}

} // namespace

QCoro::Task<QStringList> V3Selftest::retryLeg(Onboarding& model, TrainingMonitor& training, QString sid)
{
    QStringList failures;
    const auto fail = [&failures](bool holds, const QString& text) {
        if (!holds)
            failures.append(u"retry: "_s + text);
    };

    // The engine the application talks to keeps its records in its own state folder.
    const Backend* client = AppModel::shared().backend();
    // Seconds since the epoch with the milliseconds kept as a fraction: 1500 ms becomes 1.5.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // A value here is the reason for a failure and no value means success. A missing client is
    // turned into such a reason, so one branch below handles both.
    const std::optional<QString> notWritten = client
        ? TrainRecord::writeFailed(client->layout().stateDir, sid, u"lost"_s, false, now)
        : std::optional<QString>(u"no engine client"_s);
    if (notWritten)
        co_return QStringList{u"retry: could not put the failure in the server's record ("_s + *notWritten + u")"_s};

    // The record is written before the watch starts, so the monitor has the failure to find.
    training.watchNewRun(sid);
    const std::function<bool()> readAsRetryable = [&training] { return training.canRetry(); };
    if (!co_await waitFor(20, readAsRetryable))
        co_return QStringList{u"retry: the server's retryable failure was not read as one (state="_s
                              + stateOf(training) + u")"_s};
    fail(model.canRetryTraining(), u"the failed screen's 「やり直す」 cannot be pressed"_s);
    NativeLog::write(prefix + u"retry: failed screen with 「やり直す」 (sid="_s + sid + u")"_s);
    co_await shot(u"v13-failed-retry"_s, false);
    // Asked again because taking the picture can suspend, and the state may have moved meanwhile.
    if (model.canRetryTraining())
        model.reallyRetryTraining();

    // The old failure already has this sid and a status, so only the last condition tells the new
    // run from it. A run that is already done counts as started too.
    const std::function<bool()> startedAgain = [&training, sid] {
        return training.sid() == sid && training.status() && !training.isFailed();
    };
    const bool restarted = co_await waitFor(20, startedAgain);
    fail(restarted, u"the training was not started again (state="_s + stateOf(training) + u")"_s);
    const std::function<bool()> finished = [&training] { return training.isDone(); };
    const bool done = co_await waitFor(180, finished);
    NativeLog::write(prefix + u"retry: restarted="_s + flag(restarted) + u" done="_s + flag(done) + u" sid="_s
                     + V3Text::orDash(model.sid()) + u" phase="_s + Onboarding::toText(model.phase()) + u" refusal="_s
                     + V3Text::orDash(model.refusalKey()));
    fail(done, u"the training started again did not finish (state="_s + stateOf(training) + u")"_s);
    // Retrying must go on in the same session: model and monitor both have to keep the sid the leg
    // was given.
    fail(model.sid() == sid && training.sid() == sid, u"the session changed"_s);
    fail(model.phase() == Onboarding::Phase::Done,
         u"the finished screen was left (phase="_s + Onboarding::toText(model.phase()) + u")"_s);
    fail(!training.canRetry() && !model.canRetryTraining(), u"「やり直す」 is still offered after done"_s);
    fail(!model.refusalKey(), u"a refusal was shown ("_s + V3Text::orDash(model.refusalKey()) + u")"_s);
    co_await shot(u"v13-after-retry"_s, false);
    co_return failures;
}
