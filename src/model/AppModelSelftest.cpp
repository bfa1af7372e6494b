// Entry points of the built-in self-check runs: they put the model into given states without
// an engine job or a status poll, by the same rules as the paths they stand in for.
#include "model/AppModel.h"

#include "engine/Backend.h"
#include "engine/answers/StatusSnapshot.h"

using namespace Qt::StringLiterals;

void AppModel::ingestStatusForSelftest(const std::optional<StatusSnapshot>& status)
{
    m_status = status ? std::make_unique<StatusSnapshot>(*status) : nullptr;
    runStatusObservers();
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
    m_redoTargetID.reset();
    m_restoredRowID.reset();
    Running running;
    running.redoing = true;
    m_result = running;
    emit changed();
}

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

void AppModel::showStoppedForSelftest()
{
    setWorking(false);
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
    m_result = stopped;
    m_jobID = u"selftest"_s;
    m_redoTargetID.reset();
    m_restoredRowID.reset();
    m_redoPartsOpen = false;
    emit changed();
}

void AppModel::letGoKeepAwakeForSelftest()
{
    letGoKeepAwake();
    emit changed();
}
