/*
 * Drives the whole self-check as one coroutine, from waiting for the copy and the engine to the
 * report that ends the process. The legs share a Run, which holds the models, the session and the
 * failures found so far. The legs run in sequence because they work on the same shared models and
 * stored pointer. A missing copy file, a silent engine or a fatal answer from one of the first
 * three walk steps goes straight to the report; other failures are gathered and the run goes on.
 */
#include "selfcheck/onboarding/V3Selftest.h"

#include "core/Boot.h"
#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "engine/Backend.h"
#include "model/AppModel.h"
#include "selfcheck/shared/RunReport.h"
#include "selfcheck/onboarding/SavedSessionPointer.h"
#include "training/OnbCopy.h"
#include "training/OnbStore.h"
#include "training/Onboarding.h"
#include "training/TrainingMonitor.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Keys the application's catalogue must hold a text for.
const std::array<QString, 11> requiredAppKeys = {
    u"menu_onboarding"_s, u"onb_window_title"_s, u"training_running"_s, u"training_running_note"_s,
    u"training_done"_s,   u"training_done_note"_s, u"training_failed"_s, u"training_retry_button"_s,
    u"onb_resume_notice"_s, u"tab_rewrite"_s,    u"tab_onboarding"_s,
};

// Names the stored session pointer that the run takes, clears and puts back; the same value must
// be used in these places, or the wrong pointer would be restored.
const QString walkLang = u"ja"_s;

} // namespace

void V3Selftest::start()
{
    DetachedTask::start(u"v3 self-check"_s, run());
}

// Checks both catalogues once they are loaded. The log gives the raw counts of missing keys, while
// the failures leave out those that the two filters accept.
void V3Selftest::checkCopy(Run& run)
{
    const Strings& strings = run.app.strings();
    const Strings& copy = run.model.copy();
    NativeLog::write(prefix + u"app copy missing="_s + QString::number(strings.missing().size()) + u" onb copy missing="_s
                     + QString::number(copy.missing().size()) + u" origin="_s + copy.origin());
    const QStringList appMissing = countedMissing(strings.missing());
    run.check(appMissing.isEmpty(), u"app_strings is missing: "_s + appMissing.join(u","_s));
    const QStringList onbMissing = OnbCopy::unexpectedMissing(copy.missing());
    run.check(onbMissing.isEmpty(), u"onboarding_page is missing: "_s + onbMissing.join(u","_s));
    // Asks for the texts themselves, since a key can be absent from the missing list and still
    // have no value; a text starting with this marker counts as none.
    for (const QString& key : requiredAppKeys)
        run.check(!strings.t(key).startsWith(u"〔copy:"_s), key + u" has no value"_s);
}

QCoro::Task<void> V3Selftest::run()
{
    NativeLog::write(prefix + u"begin (mock="_s + (Boot::mock() ? u"true"_s : u"false"_s) + u")"_s);
    // Lives in this coroutine's frame until the end, so the waiting conditions and the legs can
    // hold references to it across suspensions.
    Run run{AppModel::shared(), Onboarding::shared(), TrainingMonitor::shared()};

    const std::function<bool()> copyLoaded = [&run] { return run.app.strings().loaded() && run.model.copy().loaded(); };
    const bool loaded = co_await waitFor(60, copyLoaded);
    // finish returns at once and reports from its own task, so the return after it is what keeps
    // the walk from starting.
    if (!loaded) {
        finish({u"the copy files never loaded"_s});
        co_return;
    }
    checkCopy(run);

    // A status that is not null is taken as the engine's first answer; later lines read through it
    // without another check.
    const std::function<bool()> answered = [&run] { return run.app.status() != nullptr; };
    const bool engineUp = co_await waitFor(120, answered);
    if (!engineUp) {
        run.failures.append(u"the backend never answered"_s);
        finish(run.failures);
        co_return;
    }
    const std::optional<int> port = run.app.status()->port;
    NativeLog::write(prefix + u"backend on port "_s + QString::number(port.value_or(-1)));

    run.failures += co_await inboxChecks(run.app);

    // Without a support folder of its own the run works in the user's own defaults: the walk's
    // clearing of the "ja" pointer is undone when the run ends, on every path from here.
    if (qEnvironmentVariableIsEmpty("KIVO_VAVAD_SUPPORT_DIR"))
        run.userPointer = SavedSessionPointer::take(walkLang);
    // Cleared before the walk opens, so that it does not find an earlier session under this
    // language. The user's pointer has to be taken before this line.
    OnbStore::setLastSid(std::nullopt, walkLang);
    const std::shared_ptr<QStringList> asked = run.swapQuestions;
    // Answers yes to the swap question without a dialog and records its text. The list is captured
    // as a shared pointer because the model can outlive this Run.
    run.model.confirmSwap = [asked](QString text) -> QCoro::Task<bool> {
        asked->append(text);
        co_return true;
    };

    // The three steps build on one another, so the first one to answer a value stops the chain.
    Fatal fatal = co_await walkOpen(run);
    if (!fatal)
        fatal = co_await walkTask1(run);
    if (!fatal)
        fatal = co_await walkToTarget(run);
    if (fatal) {
        // An optional holding an empty text still ends the run, but adds no line of its own, as
        // its failures are already in the list.
        if (!fatal->isEmpty())
            run.failures.append(*fatal);
        finish(run.failures, run.userPointer);
        co_return;
    }

    co_await watchTraining(run);
    readResultScreens(run);
    co_await declineStartOver(run);
    // The retry leg needs a finished training still shown for the walked session; if the model has
    // moved to another session or phase, the leg is passed over.
    if (run.settledState == u"done"_s && run.model.phase() == Onboarding::Phase::Done && run.sid
        && run.model.sid() == run.sid)
        run.failures += co_await retryLeg(run.model, run.training, *run.sid);
    if (run.app.backend())
        co_await sendShortPiece(run);
    // Read before the upload route, which uses the same model for a session of its own; afterwards
    // the count would no longer belong to the walked session.
    run.finalPieces = run.model.pieces();
    if (Backend* client = run.app.backend()) {
        // An empty id goes along when the walk recorded no use.
        const QString use = run.use ? run.use->id : QString();
        run.failures += co_await uploadRoute(*client, run.model, run.app.strings(), use);
    }

    // Forgets the walked session with the piece count saved above and clears the pointer; finish
    // can then put the user's own pointer back without it being cleared again.
    OnbStore::forget(run.sidOrEmpty(), run.finalPieces);
    OnbStore::setLastSid(std::nullopt, walkLang);
    finish(run.failures, run.userPointer);
}

void V3Selftest::finish(QStringList failures, std::optional<SavedSessionPointer> userPointer)
{
    // Worked out before the failures are moved into the report task; the ending keeps its own
    // copy.
    const int status = RunReport::exitStatus(failures);
    RunReport::Ending ending;
    // Runs as the report's ending. The pointer is put back after the shutdown has been awaited, so
    // the stop itself still works with the run's own pointer.
    ending.stopEngine = [status, userPointer]() -> QCoro::Task<void> {
        QCoro::Task<void> shutdown = AppModel::shared().shutdown();
        co_await DetachedTask::guarded(prefix + u"engine stop"_s, std::move(shutdown));
        if (userPointer)
            userPointer->restore();
        NativeLog::write(prefix + u"backend stopped, exiting "_s + QString::number(status));
    };
    // The list and the ending are passed as parameters and not captured: a coroutine keeps its
    // parameters in its frame, while captures would go with the temporary lambda at its first
    // suspension.
    DetachedTask::start(u"v3 self-check report"_s, [](QStringList failures, RunReport::Ending ending) -> QCoro::Task<void> {
        co_await RunReport::finish(prefix, std::move(failures), std::move(ending));
    }(std::move(failures), std::move(ending)));
}
