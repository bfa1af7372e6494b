// The key-point values kept for the account on the engine: the read, the saves and forgetting.
// Every answer and every wait is checked against the store epoch, which each account change
// raises, so nothing typed under one account reaches another.
#include "model/KeypointFieldsModel.h"

#include "core/DetachedTask.h"
#include "core/NativeLog.h"
#include "core/TaskHandle.h"
#include "engine/Backend.h"

using namespace Qt::StringLiterals;

namespace {

// The engine is still loading the signed-in account.
constexpr int statusAccountLoading = 503;
// The engine holds another account than the values were read for.
constexpr int statusOwnerChanged = 409;

bool anyNonBlank(const KPValues& values)
{
    for (const auto& fields : values) {
        for (const QString& text : fields) {
            if (!KeypointFieldsModel::isBlank(text))
                return true;
        }
    }
    return false;
}

} // namespace

QCoro::Task<void> KeypointFieldsModel::readStored()
{
    Backend* client = backend();
    if (m_storedLoaded || m_reading || !isCloud() || !client)
        co_return;
    QPointer<KeypointFieldsModel> self(this);
    m_reading = true;
    const qint64 epoch = m_storeEpoch;
    std::optional<KPStoredValues> answer;
    try {
        answer = co_await client->kpValuesPage();
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;
    m_reading = false;
    // Each of these leaves the store unread; the next status read tries again.
    if (!answer || m_storeEpoch != epoch || answer->accountLoading || !answer->owner)
        co_return;
    mergeStored(*answer);
}

void KeypointFieldsModel::mergeStored(const KPStoredValues& stored)
{
    const bool typedBefore = anyNonBlank(m_valuesByUse);
    // What the user typed before the read wins over the kept text; blank fields take it.
    for (auto use = stored.values.begin(); use != stored.values.end(); ++use) {
        QMap<QString, QString> fields = m_valuesByUse.value(use.key());
        for (auto field = use->begin(); field != use->end(); ++field) {
            if (isBlank(fields.value(field.key())))
                fields.insert(field.key(), field.value());
        }
        m_valuesByUse.insert(use.key(), fields);
    }
    m_storedOwner = stored.owner;
    m_storedLoaded = true;
    NativeLog::write(u"keypoints: kept values read for the account ("_s + QString::number(stored.values.size())
                     + u" uses)"_s);
    emit changed();
    const QString input = currentInput();
    if (isBlank(input) || input == m_mirrored)
        scheduleAssemble();
    if (typedBefore)
        scheduleSave();
}

void KeypointFieldsModel::scheduleSave()
{
    if (!m_storedLoaded)
        return;
    if (m_saveTask)
        m_saveTask->cancel();
    m_saveTask = std::make_shared<TaskHandle>(this);
    DetachedTask::start(u"key-point save"_s, runSave(m_storeEpoch, timings.saveDelay, m_saveTask));
}

QCoro::Task<void> KeypointFieldsModel::runSave(qint64 epoch, std::chrono::milliseconds wait,
                                               std::shared_ptr<TaskHandle> handle)
{
    QPointer<KeypointFieldsModel> self(this);
    co_await handle->sleep(wait);
    if (!self || handle->cancelled() || m_storeEpoch != epoch)
        co_return;
    co_await saveNow(epoch);
}

QCoro::Task<int> KeypointFieldsModel::saveNow(std::optional<qint64> epoch)
{
    // A save still waiting is replaced by this one; one already sending is not cut off.
    dropSaveTask();
    Backend* client = backend();
    if (!m_storedLoaded || !client)
        co_return 0;
    QPointer<KeypointFieldsModel> self(this);
    const qint64 e = epoch.value_or(m_storeEpoch);
    const int status = co_await client->kpValuesSave(m_valuesByUse, m_storedOwner);
    if (!self || m_storeEpoch != e)
        co_return status;
    if (status == statusAccountLoading) {
        // A save scheduled while this one was out carries every value and retries by itself.
        if (!m_saveTask) {
            m_saveTask = std::make_shared<TaskHandle>(this);
            DetachedTask::start(u"key-point save"_s, runSave(e, timings.saveRetry, m_saveTask));
        }
    } else if (status == statusOwnerChanged) {
        forgetAccount();
    }
    co_return status;
}

void KeypointFieldsModel::dropSaveTask()
{
    if (m_saveTask) {
        m_saveTask->cancel();
        m_saveTask.reset();
    }
}

void KeypointFieldsModel::forgetAccount()
{
    ++m_storeEpoch;
    dropSaveTask();
    m_storedOwner.reset();
    m_storedLoaded = false;
    m_valuesByUse.clear();
    m_assembled.reset();
    m_previewShown = false;
    m_convertedNote = false;
    emit changed();
    setUseChoice(std::nullopt);
    scheduleAssemble();
}

void KeypointFieldsModel::storedCleared()
{
    dropSaveTask();
    m_valuesByUse.clear();
    m_assembled.reset();
    m_convertedNote = false;
    emit changed();
    scheduleAssemble();
}
