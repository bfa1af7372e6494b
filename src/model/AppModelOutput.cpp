// What can be done with a finished result: copy it, compare it with the draft, and correct it
// by hand and save the correction to the engine.
#include "model/AppModel.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "core/Units.h"
#include "engine/Backend.h"
#include "platform/Pasteboard.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Gives null both while there is no result and when the result is an error, so callers need a
// single check.
const AppModel::Done* finished(const ResultState& result)
{
    const AppModel::Done* done = result.done();
    return done && !done->isError ? done : nullptr;
}

} // namespace

void AppModel::later(std::shared_ptr<TaskHandle>& slot, std::chrono::milliseconds time, std::function<void()> then)
{
    // Only the newest of these tasks acts: each new one cancels the one before it. The handle
    // belongs to this model, so its wait also ends (without acting) when the model goes.
    if (slot)
        slot->cancel();
    // The slot gets a new handle while the cancelled task still holds the old one, so cancelling
    // the earlier wait cannot stop the new one.
    slot = std::make_shared<TaskHandle>(this);
    DetachedTask::start(u"delayed action"_s, runLater(slot, time, std::move(then)));
}

// The handle is taken by value: it must outlive its slot, which may be reset or refilled during
// the wait, so that the cancelled state can still be read afterwards.
QCoro::Task<void> AppModel::runLater(std::shared_ptr<TaskHandle> handle, std::chrono::milliseconds time,
                                     std::function<void()> then)
{
    co_await handle->sleep(time);
    if (!handle->cancelled())
        then();
}

// --- Copy ---------------------------------------------------------------------------------

void AppModel::writeCopy(const QString& text)
{
    if (!m_pasteboard)
        return;
    m_pasteboard->clear();
    m_pasteboard->setText(text);
}

void AppModel::markCopied()
{
    m_copied = true;
    emit changed();
    // A second copy within the wait restarts it, so the copied label stays for the full
    // copiedReset time after the last press.
    later(m_copiedTask, rewriteTimings.copiedReset, [this] {
        m_copied = false;
        emit changed();
    });
}

void AppModel::copyOutput()
{
    const Done* done = finished(m_result);
    if (!done)
        return;
    writeCopy(done->output);
    markCopied();
}

QString AppModel::copyButtonText() const
{
    return m_copied ? m_strings.t(u"copied"_s) : m_strings.t(u"copy_button"_s);
}

// --- Comparison ---------------------------------------------------------------------------

bool AppModel::canShowDiff() const
{
    const Done* done = finished(m_result);
    // A corrected result is ruled out twice: it is marked edited, and runSaveEdit carries no pairs
    // over to it.
    return done && !done->edited && !done->pairs.isEmpty() && !m_isEditing && done->form != u"keypoints"_s;
}

void AppModel::setShowDiff(bool value)
{
    if (value == m_showDiff)
        return;
    m_showDiff = value;
    emit changed();
    const Done* done = m_result.done();
    // Hiding and showing the comparison again reuses finished runs; they are computed anew only
    // when the pairs differ or no complete set is ready.
    if (value && done && (done->pairs != m_diffPairs || !m_diffReady))
        DetachedTask::start(u"diff"_s, computeDiffRuns(done->pairs));
}

QCoro::Task<void> AppModel::computeDiffRuns(QList<DiffPair> pairs)
{
    QPointer<AppModel> self(this);
    // The pairs identify this computation. They are set before the first wait, so a later call
    // with other pairs makes this one stop at its next check instead of overwriting the newer
    // runs.
    m_diffPairs = pairs;
    m_diffRuns.clear();
    m_diffReady = false;
    QList<QList<TextDiff::Run>> runs;
    for (const DiffPair& pair : pairs) {
        runs.append(co_await TextDiff::runsAsync(pair.before, pair.after));
        // A newer result asked for its own runs meanwhile.
        if (!self || m_diffPairs != pairs)
            co_return;
    }
    // Runs are published as a whole after the last pair, so a view never gets the runs of only
    // some pairs.
    m_diffRuns = std::move(runs);
    m_diffReady = true;
    emit changed();
}

const QList<QList<TextDiff::Run>>& AppModel::diffPairRuns() const
{
    // Static because the function returns a reference, which must stay valid after the call. The
    // empty list also stands in while runs are pending or belong to another result's pairs.
    static const QList<QList<TextDiff::Run>> none;
    const Done* done = m_result.done();
    if (!done || !m_showDiff || !m_diffReady || done->pairs != m_diffPairs)
        return none;
    return m_diffRuns;
}

// --- Hand correction ----------------------------------------------------------------------

bool AppModel::canEdit() const
{
    // A job id is required because the correction is saved to the engine under it.
    return finished(m_result) && !m_working && m_jobID && !m_isEditing;
}

void AppModel::beginEdit()
{
    const Done* done = m_result.done();
    if (!done || !canEdit())
        return;
    m_editingText = done->output;
    m_editErrorKey.reset();
    m_isEditing = true;
    m_showDiff = false;
    // Emits nothing itself; the signal below covers it together with the other changes.
    hideEditedNote();
    emit changed();
}

void AppModel::cancelEdit()
{
    m_isEditing = false;
    m_editingText.clear();
    m_editErrorKey.reset();
    emit changed();
}

void AppModel::setEditingText(const QString& text)
{
    if (text == m_editingText)
        return;
    m_editingText = text;
    emit changed();
}

bool AppModel::canSaveEdit() const
{
    // Text that is empty once normalised cannot be saved, though the editor may hold it.
    return m_isEditing && !m_savingEdit && !Units::norm(m_editingText).isEmpty();
}

void AppModel::saveEdit()
{
    if (!m_backend || !m_jobID)
        return;
    const Done* done = m_result.done();
    if (!done || !canSaveEdit())
        return;
    // Raised before the task starts, so a second press during the save is refused by canSaveEdit.
    m_savingEdit = true;
    m_editErrorKey.reset();
    emit changed();
    // The correction is made from the result as it was at the press, saved as typed.
    DetachedTask::start(u"save edit"_s, runSaveEdit(*m_jobID, m_editingText, *done, ticket()));
}

// Takes copies of the text and the result, so typing or a changed m_result during the request does
// not alter what is saved. The ticket tells afterwards whether the panes still belong to this job.
QCoro::Task<void> AppModel::runSaveEdit(QString id, QString text, Done kept, RunTicket ticket)
{
    QPointer<AppModel> self(this);
    // The catch blocks only note the failure; members are touched after the ticket check, so a
    // late refusal cannot show its error on a newer job.
    std::optional<QString> refusedKey;
    QString failure;
    try {
        co_await m_backend->saveOutput(id, text);
    } catch (const APIError& refusal) {
        refusedKey = refusal.key;
        failure = u"refused "_s + QString::number(refusal.code) + u' ' + refusal.key;
    } catch (const TransportError& error) {
        refusedKey = u"status_error_generic"_s;
        failure = u"failed "_s + error.description;
    } catch (const std::exception& error) {
        refusedKey = u"status_error_generic"_s;
        failure = u"failed "_s + QString::fromUtf8(error.what());
    }
    // After a sign-out the panes belong to another account: the old text must not become
    // what the paste shortcut pastes. A newer job or a restored row has moved on too.
    if (!self || !isCurrent(ticket))
        co_return;
    m_savingEdit = false;
    if (refusedKey) {
        // The editor stays open with the typed text, so the user can try again after a refusal.
        m_editErrorKey = refusedKey;
        emit changed();
        NativeLog::write(u"edit: POST /api/output "_s + failure);
        co_return;
    }

    Done corrected;
    corrected.output = text;
    corrected.warns = kept.warns;
    corrected.regen = kept.regen;
    corrected.tookSec = kept.tookSec;
    corrected.redoLeft = kept.redoLeft;
    corrected.redoParts = kept.redoParts;
    corrected.form = kept.form;
    corrected.edited = true;
    // True only when a redo is left and the kept result has no parts: with two entries in
    // redoParts it is false, with none it follows redoLeft.
    corrected.redoEdited = kept.redoLeft && kept.redoParts.isEmpty();
    m_result = corrected;
    m_lastCompletedOutput = text;
    m_isEditing = false;
    m_editingText.clear();
    m_copied = false;
    showEditedNote();
    emit changed();
    // Counts code points, not UTF-16 units: an emoji stored as a surrogate pair adds one, not two.
    NativeLog::write(u"edit: POST /api/output id="_s + id + u' ' + QString::number(text.toUcs4().size())
                     + u" chars saved"_s);

    // The corrected text is already shown by now; the history is read for the engine's own redo
    // values. This second wait needs its own ticket check, as the job may have changed again.
    co_await refreshHistory();
    if (!self || !isCurrent(ticket))
        co_return;
    takeRedoViewFromHistory(id);
}

void AppModel::showEditedNote()
{
    m_editedNoteVisible = true;
    emit changed();
    later(m_editedNoteTask, rewriteTimings.editedNote, [this] {
        m_editedNoteVisible = false;
        emit changed();
    });
}

void AppModel::hideEditedNote()
{
    if (m_editedNoteTask) {
        // Without the cancel, the old wait could still end later and emit a needless change.
        m_editedNoteTask->cancel();
        m_editedNoteTask.reset();
    }
    m_editedNoteVisible = false;
}

void AppModel::takeRedoViewFromHistory(const QString& id)
{
    const Done* done = m_result.done();
    // Only the corrected result of this same job takes values from its row, and only while it
    // still has a redo left.
    if (m_jobID != id || !done || done->isError || !done->edited || !done->redoLeft)
        return;
    const auto row = std::find_if(m_history.cbegin(), m_history.cend(),
                                  [&](const HistoryItem& item) { return item.jobId == id; });
    // A row that is absent or offers no redo leaves the values set by runSaveEdit in place.
    if (row != m_history.cend() && row->redoLeft)
        takeRedoFromRow(*row);
}

void AppModel::takeRedoFromRow(const HistoryItem& row)
{
    // Dereferenced unchecked: the caller must have made sure that a finished result is present.
    // Only the three redo fields change, so the text and warnings stay.
    Done updated = *m_result.done();
    updated.redoLeft = row.redoLeft;
    updated.redoParts = row.redoParts;
    updated.redoEdited = row.redoEdited;
    m_result = updated;
    emit changed();
}
