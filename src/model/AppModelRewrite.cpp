// The start of a rewrite: the length rules of the input pane, the guards, the reset of the
// panes, and the start task that loads an idle engine, sends the draft and hands the job id to
// the result poll.
#include "model/AppModel.h"

#include "core/DetachedTask.h"
#include "core/Fmt.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "core/Units.h"
#include "core/UnitsTable.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/KeypointFieldsModel.h"

#include <QDeadlineTimer>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// From this length on, the engine may rewrite a draft in parts and is asked for a plan.
constexpr qint64 splitThreshold = 500;

struct Bounds
{
    qint64 min = 0;
    qint64 max = 0;
};

Bounds boundsFor(const UnitsTable& limits, const QString& form)
{
    if (form == u"keypoints"_s)
        return {limits.pointsMin, limits.pointsMax};
    return {limits.rewriteMin, limits.rewriteMax};
}

// The draft as it is sent: white space and line breaks dropped at both ends.
QString trimmedDraft(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && Units::isWhiteSpace(text.at(start).unicode()))
        ++start;
    while (end > start && Units::isWhiteSpace(text.at(end - 1).unicode()))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// --- Length rules -------------------------------------------------------------------------

QString AppModel::countText() const
{
    const QString n = Fmt::integer(Units::count(m_input, m_writingLang));
    if (limits().unit == u"words"_s)
        return m_strings.fill(u"input_count_pattern_words"_s, {{u"n"_s, n}});
    return m_strings.fill(u"input_count_pattern"_s, {{u"n"_s, n}});
}

QString AppModel::unitKey(const QString& key) const
{
    if (key == u"input_too_long"_s && limits().unit == u"words"_s)
        return u"input_too_long_words"_s;
    return key;
}

bool AppModel::keypointFieldsInUse() const
{
    return m_kp->showsFields() && isCloud() && inputForm() == u"keypoints"_s;
}

std::optional<QString> AppModel::fieldsVerdict() const
{
    return keypointFieldsInUse() ? m_kp->assembledError() : std::nullopt;
}

std::optional<QString> AppModel::lengthHintKey() const
{
    const std::optional<QString> verdict = fieldsVerdict();
    if (verdict == u"too_short"_s)
        return u"input_too_short"_s;
    if (verdict == u"too_long"_s)
        return unitKey(u"input_too_long"_s);
    const qint64 count = Units::count(m_input, m_writingLang);
    const Bounds bounds = boundsFor(limits(), inputForm());
    if (count > bounds.max)
        return unitKey(u"input_too_long"_s);
    if (count > 0 && count < bounds.min)
        return u"input_too_short"_s;
    return std::nullopt;
}

bool AppModel::canRewrite() const
{
    // An open hand correction would be dropped by a new job; it is saved or put away first.
    if (m_working || m_startPending || m_files->busy() || !m_backend || m_isEditing)
        return false;
    const std::optional<QString> verdict = fieldsVerdict();
    if (verdict == u"too_short"_s || verdict == u"too_long"_s)
        return false;
    const qint64 count = Units::count(m_input, m_writingLang);
    const Bounds bounds = boundsFor(limits(), inputForm());
    if (count < bounds.min || count > bounds.max)
        return false;
    return m_status && (m_status->state == u"ready"_s || m_status->state == u"idle"_s);
}

QString AppModel::formKey(const QString& key, const std::optional<QString>& form) const
{
    const QString used = form.value_or(inputForm());
    const QString points = key + u"_points"_s;
    if (used == u"keypoints"_s && m_strings.values().contains(points))
        return points;
    return key;
}

// --- Entry points -------------------------------------------------------------------------

void AppModel::rewriteFromWindow()
{
    if (keypointFieldsInUse()) {
        DetachedTask::start(u"rewrite from fields"_s, rewriteFromFields());
        return;
    }
    startWindowRewrite();
}

QCoro::Task<void> AppModel::rewriteFromFields()
{
    QPointer<AppModel> self(this);
    const RunTicket started = ticket();
    m_kp->cancelAssembly();
    const bool ok = co_await m_kp->putTogether();
    // Panes put away meanwhile (a sign-out) or a job begun meanwhile: this start is stale.
    if (!self || !isCurrent(started))
        co_return;
    if (!ok) {
        m_noteKey = u"status_error_generic"_s;
        emit changed();
        co_return;
    }
    const std::optional<QString> error = m_kp->assembledError();
    if (error == u"too_short"_s || error == u"too_long"_s) {
        m_noteKey = error == u"too_short"_s ? u"input_too_short"_s : unitKey(u"input_too_long"_s);
        emit changed();
        co_return;
    }
    startWindowRewrite();
}

void AppModel::startWindowRewrite()
{
    if (m_startPending)
        return;
    const qint64 count = Units::count(trimmedDraft(m_input), m_writingLang);
    const QString form = inputForm();
    if (m_backend && !m_working && count >= splitThreshold && count <= boundsFor(limits(), form).max) {
        DetachedTask::start(u"long start"_s, windowLongStart(count, form));
        return;
    }
    rewrite(std::nullopt);
}

QCoro::Task<void> AppModel::windowLongStart(qint64 units, QString form)
{
    QPointer<AppModel> self(this);
    const std::optional<bool> yes = co_await confirmWhilePending(units, form);
    if (!self || !yes)
        co_return;
    if (*yes)
        rewrite(std::nullopt);
    else
        NativeLog::write(u"rewrite: not started, the question was declined"_s);
}

QCoro::Task<std::optional<bool>> AppModel::confirmWhilePending(qint64 units, QString form)
{
    QPointer<AppModel> self(this);
    const int epoch = m_panesEpoch;
    m_startPending = true;
    emit changed();
    const bool yes = co_await confirmLongStart(units, form);
    // Panes put away meanwhile (a sign-out) have cleared the pending start themselves.
    if (!self || m_panesEpoch != epoch)
        co_return std::nullopt;
    m_startPending = false;
    emit changed();
    co_return yes;
}

bool AppModel::startHotkeyRewrite(const QString& text)
{
    // Refused before the box is touched: the draft under an open hand correction stays.
    if (m_isEditing) {
        NativeLog::write(u"rewrite: not started, a hand correction is open"_s);
        return false;
    }
    const QString box = m_input;
    const bool fields = keypointFieldsInUse();
    setInput(text);
    // Set before the start: a refusal decided at once (a cloud engine in error) ends the job
    // inside `rewrite` and must still be told.
    m_hotkeyJobActive = true;
    const bool accepted = rewrite(u"draft"_s);
    if (!accepted)
        m_hotkeyJobActive = false;
    if (fields) {
        // The assembled key-point draft stays in the box, with the note the captured text earned.
        const std::optional<QString> note = m_noteKey;
        setInput(box);
        if (m_noteKey != note) {
            m_noteKey = note;
            emit changed();
        }
    }
    return accepted;
}

bool AppModel::rewrite(const std::optional<QString>& form)
{
    if (!m_backend || m_working || m_files->busy())
        return false;
    if (m_isEditing) {
        // A new job resets the result pane: the correction in the editor would be lost.
        NativeLog::write(u"rewrite: not started, a hand correction is open"_s);
        return false;
    }
    const QString text = trimmedDraft(m_input);
    const QString measuring = form.value_or(inputForm());
    const qint64 count = Units::count(text, m_writingLang);
    const Bounds bounds = boundsFor(limits(), measuring);
    std::optional<QString> toSend = form;
    if (!toSend && offersInputForm())
        toSend = inputForm();
    if (count < bounds.min || count > bounds.max) {
        m_noteKey = count < bounds.min ? u"input_too_short"_s : unitKey(u"input_too_long"_s);
        emit changed();
        return false;
    }
    m_runForm = measuring;
    m_runUnits = count;
    m_noteKey.reset();
    m_inputBaseline = m_input;
    beginRun();
    DetachedTask::start(u"rewrite start"_s, runStart(text, m_writingLang, toSend, ticket()));
    return true;
}

void AppModel::beginRun()
{
    setWorking(true);
    ++m_runGeneration;
    m_canceling = false;
    m_jobID.reset();
    m_redoTargetID.reset();
    m_restoredRowID.reset();
    m_redoPartsOpen = false;
    m_result = Running{};
    closeEditor();
    emit changed();
}

void AppModel::closeEditor()
{
    m_showDiff = false;
    m_isEditing = false;
    m_editingText.clear();
    m_editErrorKey.reset();
    hideEditedNote();
}

// --- The start task -----------------------------------------------------------------------

std::optional<QString> AppModel::cloudRefusalKey() const
{
    if (isCloud() && m_status->state == u"error"_s)
        return m_status->errorKey.value_or(u"status_error_generic"_s);
    return std::nullopt;
}

QCoro::Task<void> AppModel::runStart(QString text, QString lang, std::optional<QString> form, RunTicket ticket)
{
    QPointer<AppModel> self(this);
    if (const std::optional<QString> key = cloudRefusalKey()) {
        NativeLog::write(u"rewrite: the cloud engine is in "_s + *key + u"; not sent"_s);
        finishWithError(*key);
        if (*key == u"status_error_signin"_s)
            reopenSignIn();
        co_return;
    }
    if (m_status && m_status->state == u"idle"_s) {
        NativeLog::write(u"rewrite: engine idle -> POST /api/load"_s);
        try {
            co_await m_backend->load();
        } catch (const std::exception&) {
            // Whether the load took is read from the status.
        }
        if (!self || !isCurrent(ticket))
            co_return;
        const bool ready = co_await waitForReady(ticket);
        if (!self || !isCurrent(ticket) || m_shuttingDown)
            co_return;
        if (!ready) {
            finishWithError(u"status_error_generic"_s);
            co_return;
        }
    }
    co_await submitJob(m_backend->rewrite(text, lang, form), ticket);
}

QCoro::Task<void> AppModel::submitJob(QCoro::Task<QString> request, RunTicket ticket)
{
    QPointer<AppModel> self(this);
    std::optional<QString> id;
    try {
        id = co_await std::move(request);
    } catch (const std::exception& error) {
        // A refusal is the panes' business only while they still belong to this job.
        if (self && isCurrent(ticket))
            handleSubmitError(error);
        co_return;
    }
    if (!self || !isCurrent(ticket))
        co_return;
    m_jobID = *id;
    emit changed();
    startResultPolling(*id);
}

QCoro::Task<bool> AppModel::waitForReady(RunTicket ticket)
{
    QPointer<AppModel> self(this);
    // A sleep the quit can end: one left waiting when the event loop stops keeps this task and
    // the start awaiting it for good.
    if (m_readyWait)
        m_readyWait->cancel();
    const std::shared_ptr<TaskHandle> handle = std::make_shared<TaskHandle>(this);
    m_readyWait = handle;
    const QDeadlineTimer deadline(rewriteTimings.readyDeadline);
    while (true) {
        if (!self || handle->cancelled() || !isCurrent(ticket))
            co_return false;
        if (deadline.hasExpired())
            co_return false;
        // The status poll lost the engine (it died, or stopped answering): no "ready" will come.
        if (!m_status || m_fatalKey) {
            NativeLog::write(u"rewrite: the engine went away while it loaded"_s);
            co_return false;
        }
        if (m_status->state == u"ready"_s)
            co_return true;
        if (m_status->state == u"error"_s)
            co_return false;
        co_await handle->sleep(rewriteTimings.readyLook);
    }
}

void AppModel::finishWithError(const QString& key)
{
    if (m_resultTask)
        m_resultTask->cancel();
    const QString shown = unitKey(key);
    Done done;
    done.output = m_strings.t(formKey(shown, m_runForm));
    done.isError = true;
    done.errorKey = shown;
    m_result = done;
    setWorking(false);
    m_canceling = false;
    emit changed();
    reportHotkeyJob(std::nullopt, shown);
}

void AppModel::reportHotkeyJob(const std::optional<QString>& output, const std::optional<QString>& errorKey)
{
    if (!m_hotkeyJobActive)
        return;
    m_hotkeyJobActive = false;
    if (onHotkeyJobFinished)
        onHotkeyJobFinished(output, errorKey);
}

// --- Putting the panes away -----------------------------------------------------------------

void AppModel::forgetWritingPanes()
{
    const Done* done = m_result.done();
    if (!(done && done->isError && done->errorKey == u"status_error_signin"_s))
        m_result = ResultState();
    if (m_resultTask) {
        m_resultTask->cancel();
        m_resultTask.reset();
    }
    m_jobID.reset();
    m_redoTargetID.reset();
    m_restoredRowID.reset();
    m_redoPartsOpen = false;
    stopStoppedWatch();
    setWorking(false);
    m_canceling = false;
    m_savingEdit = false;
    closeEditor();
    m_noteKey.reset();
    m_lastCompletedOutput.reset();
    m_hotkeyJobActive = false;
    ++m_panesEpoch;
    m_startPending = false;
    if (m_splitPlanTask) {
        m_splitPlanTask->cancel();
        m_splitPlanTask.reset();
    }
    m_splitPlanKey.clear();
    m_splitNotePlan.reset();
    m_runUnits = 0;
    m_input.clear();
    m_noteKey.reset();
    scheduleSplitPlan();
    m_inputBaseline.clear();
    m_files->forget();
    m_lastVavadRowSid.reset();
    emit changed();
}
