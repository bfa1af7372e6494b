#pragma once

#include "core/Strings.h"

#include <QHash>
#include <QString>
#include <QStringList>

class AppModel;

// The copy catalogue the model shows while a run's tables compare texts: the one the start reads,
// in place of the bare keys a self-check launch leaves, so a text that fills the wrong value or
// drops a mark differs from the expected one. The catalogue held before comes back when it goes.
class ModelCatalogue
{
public:
    explicit ModelCatalogue(AppModel& model);
    ~ModelCatalogue();
    ModelCatalogue(const ModelCatalogue&) = delete;
    ModelCatalogue& operator=(const ModelCatalogue&) = delete;

    // The loaded catalogue without these keys, for the rows about a copy that lacks them.
    void without(const QStringList& keys);
    // The loaded catalogue's text of the key, and that text filled with the values a table
    // expects: the line the model must show.
    QString text(const QString& key) const { return m_loaded.t(key); }
    QString filled(const QString& key, const QHash<QString, QString>& values) const
    {
        return m_loaded.fill(key, values);
    }

private:
    AppModel& m_model;
    const Strings m_before;
    const Strings m_loaded;
};
