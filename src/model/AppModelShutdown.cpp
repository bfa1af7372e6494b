// The end of the process, activation, and the rewrite screen's warm-up.
#include "model/AppModel.h"

#include "account/SignInFlow.h"
#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "engine/Backend.h"
#include "files/FilesFlow.h"
#include "model/Presenter.h"
#include "platform/KeepAwake.h"
#include "training/Onboarding.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
// How long a spawned engine gets to end after the quit request; a file job may still be writing.
constexpr double quitWaitSeconds = 3.0;
constexpr double quitWaitFilesSeconds = 15.0;
} // namespace

double AppModel::quitWait(bool filesBusy, bool signOutStoppedRun)
{
    return filesBusy || signOutStoppedRun ? quitWaitFilesSeconds : quitWaitSeconds;
}

QCoro::Task<void> AppModel::shutdown()
{
    // Typing of the last 0.3 s has not reached its timed save yet.
    Onboarding::shared().saveDraftNow();
    const double wait = quitWait(m_files->busy(), m_files->signOutStoppedRun);
    letGoKeepAwake();
    m_files->keepAwakeActivity.reset();
    m_shuttingDown = true;
    stopPolling();
    // A sign-in wait's poll asleep now would sleep past the event loop's end.
    SignInFlow::shared().endWaits();
    if (m_resultTask)
        m_resultTask->cancel();
    if (m_readyWait)
        m_readyWait->cancel();
    stopStoppedWatch();
    if (!m_backend)
        co_return;
    // A search on its way ends now rather than after its time-out, past the event loop's end.
    m_backend->cancelSearch();
    // A self-check may swap the client while the quit waits: each wait checks it is still there.
    const QPointer<Backend> backend = m_backend.get();
    co_await keepInboxAtQuit(backend);
    if (!backend)
        co_return;
    co_await backend->sendQuit();
    if (!backend)
        co_return;
    co_await backend->waitForSpawnedExit(wait);
}

void AppModel::appBecameActive(const QDateTime& now)
{
    Q_UNUSED(now);
    refreshStoppedNow();
}

bool AppModel::rewriteScreenShowingNow() const
{
    return m_tab == Tab::Rewrite && m_presenter && m_presenter->mainWindowShowing();
}

bool AppModel::warmForRewriteScreen(const QString& reason)
{
    if (!isCloud() || !isSignedIn())
        return false;
    if (m_working || !m_backend || !rewriteScreenShowing || !rewriteScreenShowing())
        return false;
    const QString lang = m_writingLang;
    DetachedTask::start(u"warm"_s, m_backend->warmOnOpen(lang), this, [reason](const std::optional<QString>& answer) {
        NativeLog::write(u"warm: "_s + reason + u" -> "_s + answer.value_or(u"no answer"_s));
    });
    return true;
}

void AppModel::warmIdleEngine(const StatusSnapshot& status)
{
    // The screen came into view before the engine was known (at launch, before a sign-in), so
    // nothing warmed it, and an engine whose model is not loaded takes no file job. Self-check
    // runs keep their engines as they set them.
    if (m_engineWarmed || m_selftest || status.engine != u"cloud"_s || status.signedIn != true)
        return;
    if (status.state == u"idle"_s)
        m_engineWarmed = warmForRewriteScreen(u"idle"_s);
    else if (status.state != u"error"_s)
        m_engineWarmed = true;
}
