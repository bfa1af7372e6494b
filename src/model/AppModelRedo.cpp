// Redo and revert: what the redo button and the redo-by-parts sheet offer, the question before
// a hand correction is taken away, and the redo task with its one retry after the engine's
// "redo_reverts_edit".
#include "model/AppModel.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "engine/APIError.h"
#include "engine/Backend.h"
#include "files/FilesFlow.h"
#include "model/Presenter.h"
#include "model/RedoRevert.h"

#include <QPointer>

using namespace Qt::StringLiterals;

std::optional<AppModel::RedoView> AppModel::redoView() const
{
    if (const Stopped* s = m_result.stopped()) {
        if (!s->redoLeft || s->redoParts.isEmpty())
            return std::nullopt;
        return RedoView{*s->redoLeft, s->redoParts, false, m_runForm.value_or(inputForm()), true};
    }
    if (const Done* d = m_result.done()) {
        if (d->isError || !d->redoLeft)
            return std::nullopt;
        return RedoView{*d->redoLeft, d->redoParts, d->redoEdited, d->form, false};
    }
    return std::nullopt;
}

std::optional<QString> AppModel::redoJobID() const
{
    return m_jobID ? m_jobID : m_redoTargetID;
}

bool AppModel::canRedo() const
{
    if (!redoJobID() || m_working || m_files->busy() || m_isEditing)
        return false;
    const std::optional<RedoView> view = redoView();
    return view && view->left > 0;
}

bool AppModel::redoPartsShown() const
{
    if (!m_redoPartsOpen || !canRedo())
        return false;
    return !redoView()->parts.isEmpty();
}

void AppModel::setRedoPartsOpen(bool value)
{
    if (m_redoPartsOpen == value)
        return;
    m_redoPartsOpen = value;
    emit changed();
}

void AppModel::redo()
{
    const std::optional<QString> id = redoJobID();
    if (!m_backend || !id)
        return;
    if (m_working || m_files->busy() || !canRedo())
        return;
    const RedoView view = *redoView();
    if (!view.parts.isEmpty()) {
        setRedoPartsOpen(true);
        return;
    }
    if (!view.edited) {
        startRedo(*id, std::nullopt, false);
        return;
    }
    DetachedTask::start(u"redo question"_s, redoAfterQuestion(*id));
}

QCoro::Task<void> AppModel::redoAfterQuestion(QString id)
{
    QPointer<AppModel> self(this);
    const bool yes = co_await confirmRevert(std::nullopt, std::nullopt);
    // The panes may have moved on while the question was open.
    if (self && yes && canRedo() && redoJobID() == id)
        startRedo(id, std::nullopt, true);
}

std::optional<AppModel::RedoTarget> AppModel::redoPartTarget(int i, bool shown) const
{
    const std::optional<QString> id = redoJobID();
    if (!m_backend || !id || !shown || m_working || m_startPending || m_files->busy())
        return std::nullopt;
    const std::optional<RedoView> view = redoView();
    if (!view)
        return std::nullopt;
    for (const RedoPart& part : view->parts) {
        if (part.i == i && part.left > 0)
            return RedoTarget{*id, part};
    }
    return std::nullopt;
}

void AppModel::redoPart(int i)
{
    std::optional<RedoTarget> target = redoPartTarget(i, redoPartsShown());
    if (!target)
        return;
    if (target->part.edited) {
        DetachedTask::start(u"redo question"_s, redoPartAfterQuestion(i, target->part.reverts));
        return;
    }
    NativeLog::write(u"redo: POST /api/redo id="_s + target->id + u" part="_s + QString::number(i));
    startRedo(target->id, i, false);
}

QCoro::Task<void> AppModel::redoPartAfterQuestion(int i, std::optional<RedoRange> reverts)
{
    QPointer<AppModel> self(this);
    const bool yes = co_await confirmRevert(i, reverts);
    if (!self || !yes)
        co_return;
    // The panes may have moved on while the question was open: the part is looked up again.
    const std::optional<RedoTarget> target = redoPartTarget(i, redoPartsShown());
    if (!target)
        co_return;
    const bool revert = target->part.edited;
    NativeLog::write(u"redo: POST /api/redo id="_s + target->id + u" part="_s + QString::number(i)
                     + (revert ? u" revert"_s : QString()));
    startRedo(target->id, i, revert);
}

QCoro::Task<bool> AppModel::confirmRevert(std::optional<int> part, std::optional<RedoRange> reverts)
{
    NativeLog::write(u"redo: asking before a hand correction is taken away (part "_s
                     + (part ? QString::number(*part) : u"-"_s) + u")"_s);
    if (!m_presenter)
        co_return false;
    // The cancel title comes first, so Return keeps the correction; only the second goes on.
    co_return co_await m_presenter->askKeepOrQuit(m_strings.t(u"redo_revert_title"_s),
                                                  RedoRevert::body(part, reverts, m_strings),
                                                  m_strings.t(u"cancel_button"_s),
                                                  m_strings.t(u"redo_revert_confirm"_s), m_strings.language());
}

AppModel::RedoSnapshot AppModel::redoSnapshot() const
{
    return RedoSnapshot{m_result, m_jobID, m_redoTargetID, m_restoredRowID, m_panesEpoch};
}

void AppModel::startRedo(const QString& id, std::optional<int> part, bool revert)
{
    const RedoSnapshot snapshot = redoSnapshot();
    beginRun();
    DetachedTask::start(u"redo"_s, sendRedo(id, part, revert, snapshot, ticket()));
}

void AppModel::putBack(const RedoSnapshot& snapshot)
{
    setWorking(false);
    m_canceling = false;
    m_result = snapshot.result;
    m_jobID = snapshot.jobID;
    m_redoTargetID = snapshot.redoTargetID;
    m_restoredRowID = snapshot.restoredRowID;
    emit changed();
}

QCoro::Task<void> AppModel::sendRedo(QString id, std::optional<int> part, bool revert, RedoSnapshot snapshot,
                                     RunTicket ticket)
{
    QPointer<AppModel> self(this);
    std::optional<QString> next;
    std::exception_ptr failure;
    try {
        next = co_await m_backend->redo(id, part, revert);
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever came back, it belongs to panes that still show this redo starting; after a
    // sign-out or a newer job it changes nothing, a success included.
    if (!self || !isCurrent(ticket))
        co_return;
    if (next) {
        m_jobID = *next;
        emit changed();
        startResultPolling(*next);
        co_return;
    }
    // The range a refusal names; the question is asked outside the handler, which cannot wait.
    std::optional<RedoRange> reverts;
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& refusal) {
        if (refusal.code != 409 || refusal.key != u"redo_reverts_edit"_s || revert) {
            handleSubmitError(refusal);
            co_return;
        }
        if (snapshot.panes != m_panesEpoch || !m_working || m_jobID)
            co_return;
        putBack(snapshot);
        NativeLog::write(u"redo: refused with redo_reverts_edit; asking"_s);
        reverts = refusal.reverts;
    } catch (const std::exception& error) {
        handleSubmitError(error);
        co_return;
    }
    const bool yes = co_await confirmRevert(part, reverts);
    if (!self || snapshot.panes != m_panesEpoch || m_working || !canRedo() || redoJobID() != id)
        co_return;
    if (yes)
        startRedo(id, part, true);
    else if (part)
        setRedoPartsOpen(true);
}

std::optional<QString> AppModel::redoLeftText() const
{
    const std::optional<RedoView> view = redoView();
    if (!view)
        return std::nullopt;
    if (view->left == 0)
        return m_strings.t(formKey(u"status_error_redo_limit_item"_s, view->form));
    if (view->parts.isEmpty())
        return m_strings.fill(formKey(u"redo_left_pattern"_s, view->form), {{u"n"_s, QString::number(view->left)}});
    return std::nullopt;
}

std::optional<QString> AppModel::proseNoteText() const
{
    const Done* d = m_result.done();
    if (d && !d->isError && d->inputProse)
        return m_strings.t(u"points_prose_note"_s);
    return std::nullopt;
}

std::optional<QString> AppModel::profileChangedText() const
{
    const Done* d = m_result.done();
    if (d && !d->isError && d->profileChanged)
        return m_strings.t(u"redo_profile_changed"_s);
    return std::nullopt;
}
