// Key-point input: moving between the fields and free writing without losing either side, and
// the hooks of the self-check runs.
#include "model/KeypointFieldsModel.h"

#include "core/DetachedTask.h"
#include "core/TaskHandle.h"

#include <QDeadlineTimer>

using namespace Qt::StringLiterals;

void KeypointFieldsModel::showFreeForExternalText()
{
    m_selftestMode.reset();
    m_externalTextShown = true;
    m_convertedNote = false;
    m_replaceOffered = false;
    m_offerText.clear();
    emit changed();
}

void KeypointFieldsModel::formChanged()
{
    if (!fieldsInUse())
        return;
    const QString input = currentInput();
    // The box holds the user's own draft: it stays, as free text, instead of being overwritten.
    if (!isBlank(input) && input != m_mirrored)
        showFreeForExternalText();
    else
        scheduleAssemble();
}

void KeypointFieldsModel::goFree()
{
    if (way() != Mode::Fields)
        return;
    if (!m_assemblePending) {
        finishGoFree();
        return;
    }
    DetachedTask::start(u"key-point free form"_s, goFreeAfterAssembly());
}

QCoro::Task<void> KeypointFieldsModel::goFreeAfterAssembly()
{
    QPointer<KeypointFieldsModel> self(this);
    // The last typing is assembled at once, so the draft that becomes free text is complete.
    co_await putTogether();
    if (self)
        finishGoFree();
}

void KeypointFieldsModel::finishGoFree()
{
    if (way() != Mode::Fields)
        return;
    m_selftestMode.reset();
    const QString draft = currentInput();
    setMode(Mode::Free);
    if (!isBlank(draft) && !isBlank(m_freeText)) {
        // The user's own text wins; the draft is offered in its place.
        setInput(m_freeText);
        m_offerText = draft;
        m_replaceOffered = true;
    } else if (!isBlank(draft)) {
        m_convertedNote = true;
        m_lastConverted = draft;
    } else if (!isBlank(m_freeText)) {
        setInput(m_freeText);
    }
    emit changed();
}

void KeypointFieldsModel::replaceWithAssembled()
{
    if (!m_replaceOffered)
        return;
    setInput(m_offerText);
    m_lastConverted = m_offerText;
    m_replaceOffered = false;
    m_convertedNote = true;
    m_offerText.clear();
    emit changed();
}

void KeypointFieldsModel::goFields()
{
    if (way() != Mode::Free)
        return;
    m_selftestMode.reset();
    const QString input = currentInput();
    // The converted draft is not the user's own text.
    m_freeText = input == m_lastConverted ? QString() : input;
    m_convertedNote = false;
    m_replaceOffered = false;
    m_externalTextShown = false;
    m_offerText.clear();
    setMode(Mode::Fields);
    emit changed();
    refreshSchema(false);
    const QMap<QString, QString> shown = values(shownUse());
    if (std::any_of(shown.begin(), shown.end(), [](const QString& text) { return !isBlank(text); })) {
        scheduleAssemble();
        return;
    }
    setInput(QString());
    m_mirrored.clear();
    m_assembled.reset();
    emit changed();
}

// --- Self-check hooks -----------------------------------------------------------------------

void KeypointFieldsModel::clearForSelftest()
{
    m_valuesByUse.clear();
    m_assembled.reset();
    m_previewShown = false;
    m_convertedNote = false;
    m_freeText.clear();
    m_mirrored.clear();
    m_externalTextShown = false;
    m_replaceOffered = false;
    m_offerText.clear();
    m_lastConverted.clear();
    emit changed();
    setUseChoice(std::nullopt);
}

QCoro::Task<bool> KeypointFieldsModel::waitForSchema(double seconds)
{
    QPointer<KeypointFieldsModel> self(this);
    const QDeadlineTimer deadline(qint64(seconds * 1000));
    TaskHandle look(this);
    while (self && !deadline.hasExpired()) {
        if (m_schema)
            co_return true;
        statusChanged();
        co_await look.sleep(timings.schemaLook);
    }
    co_return self && m_schema.has_value();
}
