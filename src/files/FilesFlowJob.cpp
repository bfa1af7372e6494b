// Running a file job: start, follow, stop, close, and the sign-out clean-up.
#include "files/FilesFlow.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "engine/APIError.h"
#include "engine/Backend.h"
#include "engine/answers/FilesRules.h"
#include "engine/answers/StatusSnapshot.h"

using namespace Qt::StringLiterals;

namespace {

// Takes a file job from the accepted plan to its end. start() turns the plan into rows and a
// request, runStart() waits for the answer, and follow() launches runFollow(), which reads the
// engine's job until it ends, is lost or is cancelled. Answers to start and stop are checked
// against m_epoch, while reads are checked against the handle shared through m_pollTask. close()
// and forget() put the list away and may set ignoresServerRun, so that the next status does not
// bring the same job back.
FilesJob::File jobRow(const QString& path, const QString& state)
{
    FilesJob::File row;
    row.path = path;
    row.name = FilesRules::lastComponent(path);
    row.state = state;
    return row;
}

} // namespace

std::optional<QString> FilesFlow::catalogueSuffix(const QString& key) const
{
    const Strings strings = host.strings();
    // A key missing from the catalogue gives no suffix, instead of whatever t() yields for an
    // unknown key.
    if (!strings.values().contains(key))
        return std::nullopt;
    const QString suffix = strings.t(key);
    // The engine names the output from it: a separator or ".." could place it outside the
    // document's folder. The engine's own suffix is used instead.
    if (!safeSuffix(suffix)) {
        NativeLog::write(u"files: the name suffix of "_s + key + u" could leave the document's folder; not sent"_s);
        return std::nullopt;
    }
    return suffix;
}

void FilesFlow::start()
{
    const bool rewriteRuns = host.isWorking() || host.isStartPending();
    // Each of these exits also drops the plan, so the question does not stay up when nothing is
    // sent.
    if (!m_plan || m_plan->going().empty() || !host.client() || rewriteRuns) {
        if (rewriteRuns)
            NativeLog::write(u"files: start not sent; a rewrite runs"_s);
        setPlan(std::nullopt);
        return;
    }
    QStringList paths;
    std::vector<FilesJob::File> rows;
    for (const FilesPlan::File& row : m_plan->going()) {
        paths.append(row.path);
        rows.push_back(jobRow(row.path, u"waiting"_s));
    }
    // The total, like the paths and rows above, is taken out before setPlan() empties m_plan
    // below.
    const qint64 presses = m_plan->totalPresses;
    const QPointer<Backend> client(host.client());
    const QString lang = host.writing();
    const std::optional<QString> suffix = catalogueSuffix(u"files_out_suffix"_s);
    const std::optional<QString> suffixPartial = catalogueSuffix(u"files_out_suffix_partial"_s);
    setPlan(std::nullopt);
    setStartPending(true);
    NativeLog::write(u"files: start "_s + QString::number(paths.size()) + u" file(s), "_s + QString::number(presses)
                     + u" press(es)"_s);
    DetachedTask::start(u"files start"_s, runStart(client, paths, lang, suffix, suffixPartial, rows, m_epoch));
}

QCoro::Task<void> FilesFlow::runStart(QPointer<Backend> client, QStringList paths, QString lang,
                                      std::optional<QString> suffix, std::optional<QString> suffixPartial,
                                      std::vector<FilesJob::File> rows, int epoch)
{
    // The flow can be destroyed while the request waits, so this weak pointer is tested before a
    // member is touched again.
    QPointer<FilesFlow> self(this);
    bool accepted = false;
    std::optional<QString> refusal;
    try {
        // Throwing here sends a vanished client down the same path as a refusal by the engine.
        if (!client)
            throw APIError::generic(0);
        co_await client->filesStart(paths, lang, suffix, suffixPartial);
        accepted = true;
    } catch (const APIError& error) {
        refusal = error.key;
    } catch (...) {
        // No answer: said as the generic key.
    }
    if (!self)
        co_return;
    // forget() raised m_epoch and already cleared the pending start, so a late refusal changes
    // nothing. A late acceptance sets just the ignore flag, which keeps statusChanged() from
    // adopting the former account's job.
    if (m_epoch != epoch) {
        if (accepted) {
            ignoresServerRun = true;
            NativeLog::write(u"files: started for the account that signed out; not followed"_s);
        }
        co_return;
    }
    setStartPending(false);
    if (accepted) {
        // This run is the flow's own. A flag left from a list closed earlier would make
        // statusChanged() return early and runs() disregard the engine's report.
        ignoresServerRun = false;
        // The rows stand as "waiting" until the first read replaces the whole job.
        setJob(FilesJob(u"running"_s, std::nullopt, std::move(rows), false));
        updateKeepAwake();
        follow();
        co_return;
    }
    const QString key = errorKey(refusal);
    NativeLog::write(u"files: start refused ("_s + key + u")"_s);
    for (FilesJob::File& row : rows)
        row.state = u"skipped"_s;
    // The last argument marks the list as local: close() then neither sends a clear nor ignores a
    // run the engine reports.
    setJob(FilesJob(u"error"_s, key, std::move(rows), true));
}

void FilesFlow::stopFollowing()
{
    if (!m_pollTask)
        return;
    // The coroutine keeps its own reference, so the cancel must come before the reset; dropping
    // the pointer alone would let it go on reading.
    m_pollTask->cancel();
    m_pollTask.reset();
}

void FilesFlow::follow()
{
    stopFollowing();
    Backend* client = host.client();
    // Without a client this stays empty and runFollow() ends as lost at its first check.
    const std::optional<quint64> generation = client ? std::optional<quint64>(client->serverGeneration()) : std::nullopt;
    const quint64 serial = client ? client->serial() : 0;
    // Assigned before the coroutine is created, because a QCoro task runs at once up to its first
    // wait. Without a client it reaches its end there and resets m_pollTask, which a later
    // assignment would set again for good.
    m_pollTask = std::make_shared<TaskHandle>(this);
    DetachedTask::start(u"files job"_s, runFollow(m_pollTask, QPointer<Backend>(client), serial, generation));
}

QCoro::Task<void> FilesFlow::runFollow(std::shared_ptr<TaskHandle> handle, QPointer<Backend> client,
                                       quint64 serial, std::optional<quint64> generation)
{
    QPointer<FilesFlow> self(this);
    int failedReads = 0;
    for (;;) {
        // A handle whose owner is gone is cancelled too.
        if (handle->cancelled() || !self)
            co_return;
        // Serials, not addresses: a new client can be made where the followed one was freed.
        Backend* current = host.client();
        // A different serial or generation means that an answer could be about another engine's
        // job, so the followed one is given up.
        if (!client || !current || current->serial() != serial || client->serverGeneration() != generation) {
            lost();
            break;
        }
        std::optional<FilesJob> read;
        try {
            read = co_await client->filesJob();
        } catch (...) {
            // Counted below.
        }
        // Repeated after the wait, since close() or forget() may have run meanwhile; storing the
        // read would bring back a list that was put away.
        if (handle->cancelled() || !self)
            co_return;
        if (read && read->state != u"idle"_s) {
            setHeldBySignOut(false);
            const bool running = read->state == u"running"_s;
            // Any state but "idle" is stored, ended ones too, so the final result stays on screen
            // after following stops.
            setJob(std::move(read));
            updateKeepAwake();
            if (!running)
                break;
            // Only failures in a row count: nine failures, one good read and nine more failures do
            // not end following at the default limit of 10.
            failedReads = 0;
            co_await handle->sleep(timings.jobPoll);
            continue;
        }
        if (read) {
            // The engine has no job.
            if (m_signingOut) {
                setHeldBySignOut(true);
                NativeLog::write(
                    u"files: the job reads idle while signing out; the list stays until the sign-out is seen"_s);
            } else {
                setHeldBySignOut(false);
                // A list made on this side stands for no engine job, so an idle engine is no
                // reason to remove it.
                if (!(m_job && m_job->local))
                    setJob(std::nullopt);
            }
            break;
        }
        // With the defaults, failures 1 to 9 each wait 1000 ms and read again; the tenth makes the
        // count 10, which is not below 10, and the job is lost.
        if (++failedReads < timings.lostAfterFailedReads) {
            co_await handle->sleep(timings.jobPoll);
            continue;
        }
        lost();
        break;
    }
    if (handle->cancelled() || !self)
        co_return;
    // Lets go of this coroutine's own handle only, so a newer follow() keeps its own.
    if (m_pollTask == handle)
        m_pollTask.reset();
    setStopping(false);
    updateKeepAwake();
}

void FilesFlow::lost()
{
    NativeLog::write(u"files: the server stopped answering about the job"_s);
    if (jobRuns()) {
        // Works on a copy because publish() compares with the stored value; rows edited in place
        // would look unchanged and changed() would not be sent.
        FilesJob job = *m_job;
        job.state = u"error"_s;
        job.error = u"status_error_generic"_s;
        job.local = true;
        for (FilesJob::File& row : job.files) {
            // The row in progress fails and the waiting ones are skipped; rows in other states
            // keep what the engine last said.
            if (row.state == u"running"_s) {
                row.state = u"failed"_s;
                row.error = u"status_error_generic"_s;
            } else if (row.state == u"waiting"_s) {
                row.state = u"skipped"_s;
            }
        }
        setJob(std::move(job));
    }
    setStopping(false);
}

void FilesFlow::updateKeepAwake()
{
    if (!jobRuns()) {
        keepAwakeActivity.reset();
        return;
    }
    // Called after every read of a running job, so an activity already held is kept and not begun
    // again.
    if (keepAwakeActivity)
        return;
    keepAwakeActivity = KeepAwakeActivity::begin(u"KIVO Vavad is rewriting files"_s);
    NativeLog::write(u"files: awake while the files are written"_s);
}

void FilesFlow::stop()
{
    Backend* client = host.client();
    if (!canStop() || !client)
        return;
    // Makes canStop() false, so a second press sends nothing. runFollow() clears it when the job
    // ends, runStop() when the cancel is refused.
    setStopping(true);
    NativeLog::write(u"files: cancel"_s);
    DetachedTask::start(u"files cancel"_s, runStop(QPointer<Backend>(client), m_epoch));
}

QCoro::Task<void> FilesFlow::runStop(QPointer<Backend> client, int epoch)
{
    QPointer<FilesFlow> self(this);
    QString key = u"?"_s;
    try {
        if (!client)
            throw APIError::generic(0);
        co_await client->filesCancel();
        // Following sees the job end and lets `stopping` go.
        co_return;
    } catch (const APIError& refusal) {
        key = refusal.key;
    } catch (...) {
    }
    NativeLog::write(u"files: cancel refused ("_s + key + u")"_s);
    // A refusal that arrives after a sign-out must not clear the stopping mark of a later
    // account's job.
    if (self && m_epoch == epoch)
        setStopping(false);
}

void FilesFlow::sendClear()
{
    Backend* client = host.client();
    if (!client)
        return;
    // The lambda captures nothing and takes the client as a parameter. Parameters are copied into
    // the coroutine's frame, whereas captures would die with the lambda object when sendClear()
    // returns.
    const auto clear = [](QPointer<Backend> client) -> QCoro::Task<void> {
        try {
            if (client)
                co_await client->filesClear();
        } catch (...) {
            // The engine drops an ended job by itself at the next start.
        }
    };
    DetachedTask::start(u"files clear"_s, clear(QPointer<Backend>(client)));
}

void FilesFlow::close()
{
    if (!m_job || m_job->state == u"running"_s)
        return;
    // Read before setJob() below empties m_job.
    const bool local = m_job->local;
    stopFollowing();
    setJob(std::nullopt);
    setStopping(false);
    // Only an engine job's list keeps the status from bringing it back. A list of our own making
    // (a start that got no answer, a lost job) stands for no engine job: ignoring the engine's
    // run for it would hold rewrites back with nothing on screen to stop it.
    if (!local && engineReportsJob())
        ignoresServerRun = true;
    updateKeepAwake();
    if (!local)
        sendClear();
}

void FilesFlow::beginSignOut()
{
    setSigningOut(true);
    // Asks hasRunInFlight() and not runs(), which is already false because the line above set the
    // sign-out flag.
    if (hasRunInFlight()) {
        signOutStoppedRun = true;
        NativeLog::write(u"files: signing out while a file job may run; the quit gives the server its time to save"_s);
    }
}

void FilesFlow::forget()
{
    // Raised first, so that start, stop and plan answers still on their way no longer match.
    ++m_epoch;
    // Decided while m_job still exists, though the clear is sent last. A running job is not
    // cleared, just ignored.
    const bool clear = m_job && !m_job->local && m_job->state != u"running"_s;
    // Must precede stopFollowing() and setStartPending(false), which erase two of the signs this
    // predicate reads.
    if (hasRunInFlight()) {
        ignoresServerRun = true;
        signOutStoppedRun = true;
    }
    stopFollowing();
    setPlan(std::nullopt);
    if (m_planPending) {
        // Needs planID, so it runs before the reset below.
        tellServerPlanCancelled();
        setPlanPending(false);
    }
    ++m_planTicket;
    m_planTask = false;
    planID.reset();
    setStartPending(false);
    setStopping(false);
    setHeldBySignOut(false);
    setDropTargeted(false);
    if (openPanel && openPanel->property("visible").toBool()) {
        NativeLog::write(u"files: signed out; the open panel is closed"_s);
        // The panel is known only as a QObject, so its "reject" is invoked by name.
        QMetaObject::invokeMethod(openPanel.data(), "reject");
    }
    openPanel.clear();
    pickFilter.reset();
    const bool hadJob = m_job.has_value();
    setJob(std::nullopt);
    keepAwakeActivity.reset();
    if (hadJob)
        NativeLog::write(u"files: signed out; the file list is put away"_s);
    if (clear)
        sendClear();
}

void FilesFlow::signOutAnswered()
{
    const StatusSnapshot* status = host.snapshot();
    signOutAnswered(status ? status->signedIn : std::nullopt);
}

void FilesFlow::signOutAnswered(std::optional<bool> signedIn)
{
    if (!m_signingOut)
        return;
    setSigningOut(false);
    // An unknown answer is not equal to false, so only a definite signed-out status clears the
    // flow; unknown is handled like still signed in.
    if (signedIn == false) {
        forget();
        return;
    }
    // Still signed in: the next read decides whether a held list ends or goes on.
    if (jobRuns() && !m_pollTask)
        follow();
}
