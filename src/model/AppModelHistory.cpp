// The account's rewrite history: reading it (and waiting while the engine loads the account),
// putting a row back into the panes, keeping a restored row's redo allowance current, clearing
// it, and putting it away at a sign-out.
#include "model/AppModel.h"

#include "core/DetachedTask.h"
#include "core/Fmt.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"
#include "files/FilesFlow.h"
#include "model/KeypointFieldsModel.h"
#include "model/Presenter.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

// Reads made while the engine still loads the account, at most, in a row.
constexpr int accountLoadingReadLimit = 120;
// Reads made while a redo of the restored row is still being written, at most, per restore.
constexpr int redoPendingReadLimit = 20;

} // namespace

QCoro::Task<void> AppModel::refreshHistory()
{
    if (!m_backend || !m_backend->port())
        co_return;
    QPointer<AppModel> self(this);
    const int epoch = m_historyEpoch;
    // Without an account the engine answers an empty list, which says nothing of the rows that
    // the next sign-in brings back; before the first status nobody knows whether there is one.
    const bool forAccount = m_status && (m_status->engine != u"cloud"_s || m_status->signedIn == true);
    std::optional<HistoryPage> page;
    try {
        page = co_await m_backend->historyPage();
    } catch (const std::exception&) {
    }
    // An answer that was on its way at a sign-out is never shown to the next account, nor one
    // from before a clear.
    if (!self || epoch != m_historyEpoch)
        co_return;
    if (!page) {
        ++m_historyAnswersTaken;
        if (!m_history.isEmpty() || m_historyKnown) {
            m_history.clear();
            m_historyKnown = false;
            emit changed();
        }
        co_return;
    }
    if (!page->items.isEmpty() && !m_historyTimePrepared) {
        m_historyTimePrepared = true;
        // The rows' times need a formatter whose locale data take milliseconds to load and stay
        // in memory: it is made off the GUI thread, and only once there are rows to date.
        const int taken = m_historyAnswersTaken;
        co_await QtConcurrent::run(&Fmt::prepareHistoryTime);
        // An answer taken meanwhile came later than this one, so it stays.
        if (!self || epoch != m_historyEpoch || m_historyAnswersTaken != taken)
            co_return;
    }
    ++m_historyAnswersTaken;
    m_history = page->items;
    m_historyKnown = forAccount && !page->accountLoading;
    if (m_history.isEmpty())
        m_historyClearErrorKey.reset();
    emit changed();
    if (page->accountLoading) {
        scheduleHistoryRead();
        co_return;
    }
    if (m_historyLoadingTask) {
        m_historyLoadingTask->cancel();
        m_historyLoadingTask.reset();
    }
    m_historyLoadingRetries = 0;
    refreshRestoredRow(*page);
}

void AppModel::refreshRestoredRow(const HistoryPage& page)
{
    const Done* done = m_result.done();
    if (!m_restoredRowID || !done || done->isError)
        return;
    const auto row = std::find_if(page.items.cbegin(), page.items.cend(),
                                  [&](const HistoryItem& item) { return item.jobId == m_restoredRowID; });
    if (row != page.items.cend() && row->redoLeft) {
        takeRedoFromRow(*row);
        if (!m_jobID && m_redoTargetID != m_restoredRowID) {
            m_redoTargetID = m_restoredRowID;
            emit changed();
        }
        return;
    }
    if (!page.redoPending || m_historyRetries >= redoPendingReadLimit)
        return;
    ++m_historyRetries;
    // Not kept: a put-away does not stop it, the epoch drops its answer.
    std::shared_ptr<TaskHandle> reread;
    later(reread, rewriteTimings.historyReread,
          [this] { DetachedTask::start(u"history read"_s, refreshHistory()); });
}

bool AppModel::takeHistoryRead(const StatusSnapshot& status)
{
    if (m_historyReadForAccount || !accountIsKnown(status))
        return false;
    m_historyReadForAccount = true;
    return true;
}

void AppModel::scheduleHistoryRead()
{
    if (m_historyLoadingRetries >= accountLoadingReadLimit)
        return;
    ++m_historyLoadingRetries;
    later(m_historyLoadingTask, rewriteTimings.historyReread,
          [this] { DetachedTask::start(u"history read"_s, refreshHistory()); });
}

void AppModel::forgetHistoryRedo()
{
    m_restoredRowID.reset();
    if (!m_redoTargetID)
        return;
    m_redoTargetID.reset();
    m_redoPartsOpen = false;
    if (const Done* done = m_result.done()) {
        Done without = *done;
        without.redoLeft.reset();
        without.redoParts.clear();
        without.redoEdited = false;
        m_result = without;
    }
    emit changed();
}

void AppModel::forgetHistory()
{
    ++m_historyEpoch;
    if (m_historyLoadingTask) {
        m_historyLoadingTask->cancel();
        m_historyLoadingTask.reset();
    }
    m_historyLoadingRetries = 0;
    m_historyRetries = 0;
    m_historyReadForAccount = false;
    m_history.clear();
    m_historyKnown = false;
    m_historyClearErrorKey.reset();
    forgetHistoryRedo();
    emit changed();
}

// --- Putting a row back -------------------------------------------------------------------

bool AppModel::canRestore() const
{
    // A running job would go on in the engine unseen, and its late answers, or those of a
    // pending start or save, would overwrite the row put back.
    return !m_working && !m_startPending && !m_savingEdit;
}

void AppModel::restore(const HistoryItem& item)
{
    if (!canRestore()) {
        NativeLog::write(u"history: a row not put back, a job or a save is under way"_s);
        return;
    }
    if (m_files->hasJob() && !m_files->busy())
        m_files->close();
    if (item.form == u"keypoints"_s || inputForm() == u"keypoints"_s)
        m_kp->showFreeForExternalText();
    m_input = item.input;
    m_noteKey.reset();
    scheduleSplitPlan();
    m_inputBaseline = item.input;

    if (m_resultTask) {
        m_resultTask->cancel();
        m_resultTask.reset();
    }
    m_jobID.reset();
    m_redoTargetID = item.redoLeft && !item.partial ? item.jobId : std::nullopt;
    m_restoredRowID = item.partial ? std::nullopt : item.jobId;
    stopStoppedWatch();
    m_redoPartsOpen = false;
    m_historyRetries = 0;
    // Whatever is still on its way for the panes' earlier job lands nowhere.
    ++m_runGeneration;
    setWorking(false);
    m_canceling = false;
    closeEditor();
    NativeLog::write(u"history: a row put back (row form "_s + item.form + u", the switch stays on "_s + inputForm()
                     + u")"_s);

    m_hotkeyJobActive = false;
    if (item.partial) {
        m_runForm = item.form;
        m_result = stopped(item);
        emit changed();
        return;
    }
    Done done;
    done.output = item.output;
    done.warns = item.warns;
    done.regen = item.regen;
    done.edited = item.edited;
    done.redoLeft = item.redoLeft;
    done.redoParts = item.redoParts;
    done.redoEdited = item.redoEdited;
    done.form = item.form;
    m_result = done;
    m_lastCompletedOutput = item.output;
    emit changed();
    // The engine may not have counted the row's redo allowance yet: the read fills it in.
    if (!item.redoLeft)
        DetachedTask::start(u"history read"_s, refreshHistory());
}

// --- Clearing -----------------------------------------------------------------------------

void AppModel::clearHistory()
{
    if (!m_backend || !m_presenter)
        return;
    DetachedTask::start(u"history clear"_s, runClearHistory());
}

QCoro::Task<void> AppModel::runClearHistory()
{
    QPointer<AppModel> self(this);
    const bool yes = co_await m_presenter->askOkOrCancel(m_strings.t(u"history_clear_confirm"_s), m_strings.language());
    // The client may have gone while the question was open.
    if (!self || !yes || !m_backend)
        co_return;
    const int epoch = m_historyEpoch;
    m_historyClearErrorKey.reset();
    emit changed();
    bool cleared = false;
    QString failure = u"refused"_s;
    try {
        cleared = co_await m_backend->clearHistory();
    } catch (const TransportError& error) {
        failure = error.description;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The list on screen belongs to another account by now; this clear says nothing of it.
    if (!self || epoch != m_historyEpoch)
        co_return;
    if (!cleared) {
        // The rows stay: an emptied list would tell the user their history is gone when the
        // engine still keeps it.
        NativeLog::write(u"history: clear failed ("_s + failure + u"); the rows stay"_s);
        m_historyClearErrorKey = u"history_clear_failed"_s;
        emit changed();
        co_return;
    }
    NativeLog::write(u"history: cleared"_s);
    // A read sent before the clear may still answer with the old rows: it is dropped, or the
    // cleared history would come back on screen.
    ++m_historyEpoch;
    m_kp->storedCleared();
    m_history.clear();
    m_historyKnown = true;
    forgetHistoryRedo();
    emit changed();
}
