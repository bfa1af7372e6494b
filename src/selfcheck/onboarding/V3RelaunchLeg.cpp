/*
 * Walks one session through failed trainings and simulated app restarts, and checks which ways
 * onward the reopened screen offers. A real first training runs to its end; after that, failures
 * are written straight into the session's record, the in-memory state is forgotten and the model
 * is opened again. The steps share the session id and one list of failures, and most problems are
 * added to that list without stopping the walk. A step that cannot set up its starting point ends
 * early, and run() then decides which later steps still make sense.
 */
#include "selfcheck/onboarding/V3RelaunchLeg.h"

#include "core/NativeLog.h"
#include "engine/Backend.h"
#include "selfcheck/onboarding/TrainRecord.h"
#include "selfcheck/onboarding/V3Selftest.h"
#include "selfcheck/onboarding/V3Text.h"
#include "training/OnbStore.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <QCoroTimer>
#include <QDateTime>

#include <array>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Phase = Onboarding::Phase;

const QString walkLang = u"ja"_s;
constexpr int noteCount = 160;
// With a pause of 1 s after each read that finds no end, 180 reads give the first training about
// three minutes, plus the time of the reads themselves.
constexpr int statusReads = 180;
constexpr auto statusPause = 1s;
constexpr double reopenSeconds = 30;
constexpr double restartSeconds = 20;
constexpr double finishSeconds = 180;
// The pass without stored writing comes first, then the one with it; storedWriting() expects
// opposite answers from the two.
const std::array<bool, 2> usedStoredPasses = {false, true};

// 160 notes that differ only in their day number, one empty line apart.
QString notes()
{
    QStringList all;
    for (int n = 1; n <= noteCount; ++n)
        all.append(u"記録の方法を変えてから二週間がたった。朝の確認にかかる時間は短くなったが、夕方の締めでは前より手間が増えたという声もある。("_s
                   + QString::number(n) + u"日目のメモ)"_s);
    return all.join(u"\n\n"_s);
}

QString flag(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// A dash stands for no status at all, which keeps the failure messages readable before the first
// poll has answered.
QString stateOf(const TrainingMonitor& training)
{
    return training.status() ? training.status()->state : u"-"_s;
}

} // namespace

RelaunchLeg::RelaunchLeg(Backend& client, Onboarding& model, TrainingMonitor& training, QString sid)
    : m_client(client)
    , m_model(model)
    , m_training(training)
    , m_sid(std::move(sid))
{
}

// Adds the text when the condition does not hold, and lets the caller go on either way.
void RelaunchLeg::check(bool holds, const QString& text)
{
    if (!holds)
        m_failures.append(text);
}

// Puts the session into the failed state and answers true when that worked. writeFailed() returns
// an error text or nothing, hence the negation. The clock gives milliseconds, and the record wants
// seconds.
bool RelaunchLeg::failed(const QString& note, bool usedStored) const
{
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return !TrainRecord::writeFailed(m_client.layout().stateDir, m_sid, note, usedStored, now);
}

// Imitates an app start within the same process. The last session id is stored after the model has
// forgotten its state and before open(), so that opening can find this session again. With full
// set, the training monitor loses its state too, and the status must be fetched anew.
void RelaunchLeg::relaunch(bool full)
{
    if (full)
        m_training.forgetAll();
    m_model.forgetForSelftest();
    OnbStore::setLastSid(m_sid, walkLang);
    m_model.open();
}

// All three must hold: the right session, the phase after training, and the offer to add writing.
// The id rules out a different session that happens to be on the same screen.
bool RelaunchLeg::onAddWritingScreen() const
{
    return m_model.sid() == m_sid && m_model.phase() == Phase::Done && m_model.canAddWriting();
}

// The first training has to end before a failure is written over its record. The steps that add
// writing depend on the reopened screen and are skipped without it.
QCoro::Task<QStringList> RelaunchLeg::run()
{
    QCoro::Task<bool> first = firstRun();
    const bool firstEnded = co_await std::move(first);
    if (!firstEnded)
        co_return m_failures;
    if (!failed(u"upload_too_little"_s, false)) {
        m_failures.append(u"relaunch: could not put the failure in the server's record"_s);
        co_return m_failures;
    }
    relaunch(true);
    QCoro::Task<bool> reopening = reopenWithOwnLine();
    const bool reopened = co_await std::move(reopening);
    if (reopened) {
        QCoro::Task<void> adding = addWriting();
        co_await std::move(adding);
        QCoro::Task<void> pasting = pasteAcrossRelaunch();
        co_await std::move(pasting);
        QCoro::Task<void> restarting = addAndRestart();
        co_await std::move(restarting);
    }
    // Runs even when the reopening above failed, because it writes its own failure and relaunches
    // by itself.
    QCoro::Task<bool> stored = storedWriting();
    const bool storedDone = co_await std::move(stored);
    // False only when the failure record could not be written; the retry step would need to write
    // one as well.
    if (storedDone) {
        QCoro::Task<void> retrying = retryAfterRelaunch();
        co_await std::move(retrying);
    }
    co_return m_failures;
}

// Brings the session to a training that has really run: import the notes, start, poll until it
// ends. Answers false when one of these does not work out, since the later steps need a session
// that has been trained once.
QCoro::Task<bool> RelaunchLeg::firstRun()
{
    try {
        const QString pasted = notes();
        const QStringList noPaths;
        QCoro::Task<OnbSession> importing = m_client.onbImport(m_sid, noPaths, pasted);
        const OnbSession session = co_await std::move(importing);
        const OnbUpload upload = session.upload.value_or(OnbUpload());
        // Reaching the minimum exactly is enough; only a smaller count ends the leg here.
        if (upload.counted < upload.minAny) {
            m_failures.append(u"relaunch: the upload is still below the minimum ("_s + QString::number(upload.counted)
                              + u"/"_s + QString::number(upload.minAny) + u")"_s);
            co_return false;
        }
    } catch (...) {
        m_failures.append(u"relaunch: could not add to the upload ("_s + V3Text::error(std::current_exception()) + u")"_s);
        co_return false;
    }
    try {
        QCoro::Task<void> starting = m_client.train(m_sid, false, false);
        co_await std::move(starting);
    } catch (...) {
        m_failures.append(u"relaunch: the first start was refused ("_s + V3Text::error(std::current_exception())
                          + u")"_s);
        co_return false;
    }

    bool ended = false;
    for (int read = 0; read < statusReads && !ended; ++read) {
        try {
            QCoro::Task<TrainStatus> reading = m_client.trainStatus(m_sid);
            const TrainStatus status = co_await std::move(reading);
            // Either ending will do. What is needed is a run that is over, not one that succeeded.
            ended = status.state == u"done"_s || status.state == u"failed"_s;
        } catch (...) {
            // A failed read counts as one of the reads.
        }
        if (!ended)
            co_await QCoro::sleepFor(statusPause);
    }
    if (!ended) {
        m_failures.append(u"relaunch: the first run did not end"_s);
        co_return false;
    }

    // Stays false when the read throws, so a failed read and a missing count lead to the same
    // message. The step still answers true, because the later steps can go ahead without it.
    bool kept = false;
    try {
        QCoro::Task<OnbSession> reading = m_client.onbSession(m_sid);
        const OnbSession session = co_await std::move(reading);
        kept = session.upload && session.upload->firedCounted;
    } catch (...) {
    }
    check(kept, u"relaunch: the server did not keep how much writing the first run had (fired_counted)"_s);
    co_return true;
}

// Expects the session to come back on the failed screen with the offer to add writing. Answers
// false when that screen does not appear in time, and run() then skips the steps that start from
// it.
QCoro::Task<bool> RelaunchLeg::reopenWithOwnLine()
{
    const std::function<bool()> reopened = [this] { return onAddWritingScreen(); };
    if (!co_await V3Selftest::waitFor(reopenSeconds, reopened)) {
        m_failures.append(u"relaunch: the upload that came out too little did not reopen on its failed screen with 「文章を足す」 (phase="_s
                          + Onboarding::toText(m_model.phase()) + u" training="_s + stateOf(m_training) + u" error="_s
                          + V3Text::orDash(m_training.failureKey()) + u")"_s);
        co_return false;
    }
    // For this failure the way on is more writing, so neither the retry nor the start-over offer
    // may appear beside it.
    check(!m_model.canRetryTraining(), u"relaunch: 「やり直す」 offered for a failure with its own line"_s);
    check(!m_model.canStartOver(), u"relaunch: 「最初からやり直す」 offered where more writing is the way on"_s);
    const QString heading = m_model.headingText();
    check(heading == m_model.copy().t(u"training_failed_h1"_s), u"relaunch: the failed upload's heading is "_s + heading);
    co_await V3Selftest::shot(u"v13-relaunch-failed-add-writing"_s, false);
    co_return true;
}

// Tests whether choosing the stored writing counts as something new since the last run. If that
// run did not use it (used = false), the upload may start; if it did (used = true), the choice
// adds nothing and the start must keep waiting.
QCoro::Task<bool> RelaunchLeg::storedWriting()
{
    for (const bool used : usedStoredPasses) {
        if (!failed(u"upload_too_little"_s, used)) {
            m_failures.append(u"relaunch: could not put the failure in the server's record"_s);
            co_return false;
        }
        relaunch(true);
        const std::function<bool()> reopened = [this, used] {
            // The monitor's status must carry this pass's flag, so a reopened screen with a status
            // from another record does not end the wait.
            return onAddWritingScreen() && m_training.status() && m_training.status()->usedStored == used;
        };
        if (!co_await V3Selftest::waitFor(reopenSeconds, reopened)) {
            m_failures.append(u"stored: the failed upload did not reopen (used="_s + flag(used) + u" phase="_s
                              + Onboarding::toText(m_model.phase()) + u")"_s);
            // A pass that did not reopen is reported, and the other one still gets its turn.
            continue;
        }
        // The order matters: go on to adding writing, mark stored texts as present, choose them,
        // and only then read the three answers below.
        m_model.addWritingAfterFailure();
        m_model.markStoredTextsForSelftest();
        m_model.setUseStored(true);
        // All three are read while the choice is still on; it is taken back at the end of the
        // pass.
        const bool needsMore = m_model.needsMoreThanLastRun();
        const bool canStart = m_model.canStartUpload();
        const bool offered = m_model.offersUseStored();
        // Without the offer, the other two answers say little, so only the missing offer is
        // reported.
        if (!offered)
            m_failures.append(u"stored: 前に渡した文章も合わせて学ぶ is not offered with stored writing (used="_s
                              + flag(used) + u")"_s);
        else if (!used)
            check(canStart && !needsMore,
                  u"stored: 前に渡した文章も合わせて学ぶ chosen anew still keeps 「この内容で始める」 waiting"_s);
        else
            check(needsMore && !canStart,
                  u"stored: after a run that used the stored writing, choosing it again lets 「この内容で始める」 go"_s);
        m_model.setUseStored(false);
    }
    co_return true;
}

// Uses a different failure note from the earlier steps: here the retry must be offered, and taking
// it has to start the same session's training again and bring it to its end.
QCoro::Task<void> RelaunchLeg::retryAfterRelaunch()
{
    if (!failed(u"train_failed"_s, false)) {
        m_failures.append(u"relaunch: could not put the failure in the server's record"_s);
        co_return;
    }
    relaunch(true);
    const std::function<bool()> reopened = [this] {
        return m_model.sid() == m_sid && m_model.phase() == Phase::Done && m_model.canRetryTraining();
    };
    if (!co_await V3Selftest::waitFor(reopenSeconds, reopened)) {
        m_failures.append(u"relaunch: the failed upload reopened without 「やり直す」 (phase="_s
                          + Onboarding::toText(m_model.phase()) + u" training="_s + stateOf(m_training) + u" retry="_s
                          + flag(m_training.canRetry()) + u")"_s);
        co_return;
    }
    NativeLog::write(V3Selftest::prefix + u"relaunch: failed upload reopened on the failed screen with 「やり直す」 (sid="_s
                     + m_sid + u")"_s);
    co_await V3Selftest::shot(u"v13-relaunch-failed-retry"_s, false);

    // Asked again, because the screenshot above suspends this coroutine and the state may have
    // changed meanwhile. If the retry is no longer possible, nothing is started and the checks on
    // the restart report it.
    if (m_model.canRetryTraining())
        m_model.reallyRetryTraining();
    const Restart restart = co_await watchRestart();
    const bool restarted = restart.restarted;
    const bool done = restart.done;
    NativeLog::write(V3Selftest::prefix + u"relaunch: restarted="_s + flag(restarted) + u" done="_s + flag(done)
                     + u" sid="_s + V3Text::orDash(m_model.sid()) + u" phase="_s + Onboarding::toText(m_model.phase())
                     + u" refusal="_s + V3Text::orDash(m_model.refusalKey()));
    check(restarted, u"relaunch: the training was not started again (state="_s + stateOf(m_training) + u")"_s);
    check(done, u"relaunch: the training started again did not finish (state="_s + stateOf(m_training) + u")"_s);
    // Model and monitor are compared separately, since each keeps a session id of its own.
    check(m_model.sid() == m_sid && m_training.sid() == m_sid, u"relaunch: the session changed"_s);
    check(!m_model.refusalKey(), u"relaunch: a refusal was shown ("_s + V3Text::orDash(m_model.refusalKey()) + u")"_s);
}

// Waits first for the training to leave the failed state, then for it to be done. The second wait
// runs even when the first one timed out, so together they can take up to 20 + 180 = 200 seconds.
QCoro::Task<RelaunchLeg::Restart> RelaunchLeg::watchRestart()
{
    const QString sid = m_sid;
    const std::function<bool()> startedAgain = [this, sid] {
        // A status must be present, or a monitor that knows nothing yet would pass for not failed.
        // A training that is already done also counts as started again, so a very quick run is not
        // missed.
        return m_training.sid() == sid && m_training.status() && !m_training.isFailed();
    };
    Restart restart;
    restart.restarted = co_await V3Selftest::waitFor(restartSeconds, startedAgain);
    const std::function<bool()> finished = [this] { return m_training.isDone(); };
    restart.done = co_await V3Selftest::waitFor(finishSeconds, finished);
    co_return restart;
}

// The id is taken by value, so it lives in the coroutine's frame. The client and the model are
// references and must outlive the returned task.
QCoro::Task<QStringList> V3Selftest::relaunchRetryLeg(Backend& client, Onboarding& model, QString sid)
{
    // The leg is a local of this coroutine, so it stays alive until its run has been awaited to
    // the end.
    RelaunchLeg leg(client, model, TrainingMonitor::shared(), std::move(sid));
    QCoro::Task<QStringList> running = leg.run();
    const QStringList failures = co_await std::move(running);
    co_return failures;
}
