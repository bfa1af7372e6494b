/*
 * Puts the loaded catalogue into the model on construction and the earlier one back on
 * destruction, so the model must outlive this object.
 */
#include "selfcheck/shared/ModelCatalogue.h"

#include "model/AppModel.h"

ModelCatalogue::ModelCatalogue(AppModel& model)
    : m_model(model)
    , m_before(model.strings())
    , m_loaded(AppModel::readCatalogue())
{
    m_model.setStringsForSelftest(m_loaded);
}

ModelCatalogue::~ModelCatalogue()
{
    m_model.setStringsForSelftest(m_before);
}

void ModelCatalogue::without(const QStringList& keys)
{
    // Starts from the full loaded catalogue, so keys removed by an earlier call return unless
    // named again.
    QHash<QString, QString> values = m_loaded.values();
    for (const QString& key : keys)
        values.remove(key);
    m_model.setStringsForSelftest(
        Strings(values, m_loaded.origin(), m_loaded.language(), Strings::required(), m_loaded.readError()));
}
