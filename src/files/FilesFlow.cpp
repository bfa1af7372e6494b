// The flow's state, its predicates and the status hook.
#include "files/FilesFlow.h"

#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"

using namespace Qt::StringLiterals;

// Keeps the flow's published state and answers what may happen next. The setters pass through
// publish(), so listeners hear changed() only when a value really differs. The predicates join the
// flow's own flags with the host's latest status snapshot, which lets them count a job this object
// did not start. statusChanged() turns a status into action: it starts following a reported job
// nobody follows, unless ignoresServerRun tells it to wait for that job's end.
FilesFlow::FilesFlow()
    : uptime([] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    })
{
}

FilesFlow::~FilesFlow()
{
    // runFollow() holds its own reference to this handle, so the cancel reaches it after the flow
    // is gone and it returns at its next check.
    if (m_pollTask)
        m_pollTask->cancel();
}

void FilesFlow::setPlan(std::optional<FilesPlan> value)
{
    publish(m_plan, std::move(value));
}

void FilesFlow::setPlanPending(bool value)
{
    publish(m_planPending, value);
}

void FilesFlow::setJob(std::optional<FilesJob> value)
{
    publish(m_job, std::move(value));
}

void FilesFlow::setStartPending(bool value)
{
    publish(m_startPending, value);
}

void FilesFlow::setStopping(bool value)
{
    publish(m_stopping, value);
}

void FilesFlow::setDropTargeted(bool value)
{
    publish(m_dropTargeted, value);
}

void FilesFlow::setSigningOut(bool value)
{
    publish(m_signingOut, value);
}

void FilesFlow::setHeldBySignOut(bool value)
{
    publish(m_heldBySignOut, value);
}

bool FilesFlow::jobRuns() const
{
    return m_job && m_job->state == u"running"_s;
}

bool FilesFlow::engineReportsJob() const
{
    const StatusSnapshot* status = host.snapshot();
    return status && status->filesJob;
}

std::optional<FilesInfo> FilesFlow::info() const
{
    const StatusSnapshot* status = host.snapshot();
    return status ? status->files : std::nullopt;
}

// A plan that holds just a refusal counts as well, so canStart() stays false until that plan is
// cleared.
bool FilesFlow::busy() const
{
    // A job the flow ignores still counts while the engine reports it.
    return m_planPending || m_plan || m_startPending || jobRuns() || engineReportsJob();
}

bool FilesFlow::runs() const
{
    // Tested first, so a job that still runs answers false during a sign-out; hasRunInFlight() is
    // the predicate that leaves the sign-out flags out.
    if (m_signingOut || m_heldBySignOut)
        return false;
    if (m_startPending || jobRuns())
        return true;
    return engineReportsJob() && !ignoresServerRun;
}

bool FilesFlow::hasRunInFlight() const
{
    // The poll task counts before its first read is answered, when neither m_job nor the status
    // need show a job yet.
    return m_pollTask || m_startPending || jobRuns() || engineReportsJob();
}

bool FilesFlow::enabled() const
{
    // A forced true replaces the engine's verdict but not the document and "draft" conditions at
    // the end.
    if (enabledForSelftest) {
        if (!*enabledForSelftest)
            return false;
    } else {
        const std::optional<FilesInfo> block = info();
        if (!block || !block->enabled)
            return false;
    }
    // Key points are never written to a document.
    return host.present() && host.inputForm && host.inputForm() == u"draft"_s;
}

bool FilesFlow::canStart() const
{
    if (!enabled() || busy() || !host.present() || !host.client() || host.isWorking() || host.isStartPending())
        return false;
    if (enabledForSelftest)
        return true;
    const StatusSnapshot* status = host.snapshot();
    return status && status->state == u"ready"_s;
}

bool FilesFlow::canStop() const
{
    return jobRuns() && !m_stopping && !m_signingOut && !m_heldBySignOut;
}

void FilesFlow::statusChanged()
{
    // No snapshot says nothing about the job, so ignoresServerRun must not be cleared on it.
    if (!host.snapshot())
        return;
    if (ignoresServerRun) {
        if (!engineReportsJob()) {
            ignoresServerRun = false;
            NativeLog::write(u"files: the server runs no file job; the one ignored has ended"_s);
        }
        return;
    }
    // The status can show a job before the start request is answered. runStart() begins following
    // by itself, so a pending start is left to it.
    if (!engineReportsJob() || m_pollTask || m_startPending || m_signingOut)
        return;
    // Another window or an earlier run of the application started it: adopt it to its end.
    NativeLog::write(u"files: the server runs a file job; following it"_s);
    follow();
}

void FilesFlow::showJobForSelftest(std::optional<FilesJob> job)
{
    // Comes first so that a read still on its way cannot replace the job shown here.
    stopFollowing();
    setHeldBySignOut(false);
    setJob(std::move(job));
    updateKeepAwake();
}

QString FilesFlow::errorKey(const std::optional<QString>& key)
{
    if (!key || key->isEmpty())
        return u"status_error_generic"_s;
    if (*key == u"busy"_s)
        return u"status_busy"_s;
    return *key;
}

bool FilesFlow::safeSuffix(const QString& suffix)
{
    if (suffix.isEmpty() || suffix.contains(QChar(0)) || suffix.contains(u".."_s))
        return false;
    // Characters that separate paths or that other systems refuse in a name, so the copy made
    // on this machine can be taken elsewhere.
    for (const QChar c : u"/\\:*?\"<>|"_s) {
        if (suffix.contains(c))
            return false;
    }
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    // front() and back() need a non-empty string, which the first test guarantees. "_new" passes,
    // while "_new " and "_new." are refused here.
    return !blank(suffix.front()) && !blank(suffix.back()) && !suffix.endsWith(u'.');
}
