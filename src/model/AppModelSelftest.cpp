// Entry points of the built-in self-check runs: they put the model into given states without
// an engine job or a status poll, by the same rules as the paths they stand in for.
#include "model/AppModel.h"

#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"

#include <utility>

using namespace Qt::StringLiterals;

// Replaces the held status with a copy, or clears it when none is given. The observers run on the
// new value before changed() goes out, so listeners of the signal find their effects in place.
void AppModel::ingestStatusForSelftest(const std::optional<StatusSnapshot>& status)
{
    m_status = status ? std::make_unique<StatusSnapshot>(*status) : nullptr;
    runStatusObservers();
    emit changed();
}

void AppModel::setStringsForSelftest(Strings strings)
{
    m_strings = std::move(strings);
    emit changed();
}

void AppModel::setBackendForSelftest(std::unique_ptr<Backend> backend)
{
    m_backend = std::move(backend);
    emit changed();
}

void AppModel::showRedoingForSelftest()
{
    setWorking(true);
    m_jobID = u"selftest"_s;
    // A redo target or restored row from an earlier state would otherwise stay tied to this run.
    m_redoTargetID.reset();
    m_restoredRowID.reset();
    Running running;
    running.redoing = true;
    m_result = running;
    emit changed();
}

// Goes further than showSettledForSelftest(), which leaves m_lastCompletedOutput alone: here the
// last finished output goes too.
void AppModel::showEmptyForSelftest()
{
    setWorking(false);
    m_result = ResultState();
    m_jobID.reset();
    m_redoTargetID.reset();
    m_restoredRowID.reset();
    m_redoPartsOpen = false;
    m_lastCompletedOutput.reset();
    emit changed();
}

void AppModel::showDoneForSelftest(const QString& output, double tookSec)
{
    Done done;
    done.output = output;
    done.tookSec = tookSec;
    done.form = inputForm();
    showSettledForSelftest(done, u"selftest"_s);
}

void AppModel::showDoneForSelftest()
{
    Done done;
    done.output = u"試験の結果です。"_s;
    done.tookSec = 3.2;
    done.redoLeft = 2;
    done.form = inputForm();
    showSettledForSelftest(done, u"selftest"_s);
}

// One of three parts is done, so stoppedLine() fills i with 1 and n with 3. The single redo part
// carries number 1, and its head is the opening of the partial text.
void AppModel::showStoppedForSelftest()
{
    Stopped stopped;
    stopped.partial = u"これは試験のための文です。"_s;
    stopped.doneParts = 1;
    stopped.partsTotal = 3;
    stopped.resumable = true;
    stopped.id = u"selftest"_s;
    stopped.redoLeft = 2;
    RedoPart part;
    part.i = 1;
    part.left = 2;
    part.head = u"これは"_s;
    stopped.redoParts = {part};
    showSettledForSelftest(stopped, u"selftest"_s);
}

// The shared end of the done and stopped states. Both arguments are taken by value and moved in,
// and every field is settled before the single changed().
void AppModel::showSettledForSelftest(ResultState result, std::optional<QString> jobID)
{
    setWorking(false);
    m_result = std::move(result);
    m_jobID = std::move(jobID);
    m_redoTargetID.reset();
    m_restoredRowID.reset();
    m_redoPartsOpen = false;
    emit changed();
}

void AppModel::showDoneForSelftest(const Done& done, const std::optional<QString>& jobID)
{
    showSettledForSelftest(done, jobID);
}

// Touches only the editing flag and text; the result underneath stays as it was.
void AppModel::showEditingForSelftest(const QString& text)
{
    m_isEditing = true;
    m_editingText = text;
    emit changed();
}

// The snapshot is taken by value, so the coroutine owns it while refreshHistory() is awaited.
QCoro::Task<void> AppModel::historyStepForSelftest(StatusSnapshot status)
{
    if (takeHistoryRead(status))
        co_await refreshHistory();
}

void AppModel::letGoKeepAwakeForSelftest()
{
    letGoKeepAwake();
    emit changed();
}
