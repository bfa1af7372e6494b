#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// A writing language's stored session pointer and recent list as they were at one moment, to be
// put back later: a self-check run that clears them in the user's own defaults leaves them as
// it found them.
class SavedSessionPointer
{
public:
    static SavedSessionPointer take(const QString& lang);
    // Writes both keys back as taken; a key that was absent is removed.
    void restore() const;

private:
    QString m_lang;
    std::optional<QString> m_pointer;
    QJsonValue m_recent;
};
