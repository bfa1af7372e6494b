#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>

// The user-defaults store: one INI file. When "KIVO_VAVAD_SUPPORT_DIR" is set the file lives in
// that folder, so test and self-check runs never read or clear the user's own store. Keys are
// stored verbatim; lists and maps go in as JSON text because INI loses their types.
class UserDefaults
{
public:
    UserDefaults() = delete;

    static std::optional<QString> string(const QString& key);
    static void setString(const QString& key, const QString& value);

    static std::optional<bool> boolean(const QString& key);
    static void setBool(const QString& key, bool value);

    // Arrays and objects, kept as JSON text.
    static QJsonValue json(const QString& key);
    static void setJson(const QString& key, const QJsonValue& value);

    static bool contains(const QString& key);
    static void remove(const QString& key);
    // Every stored key that begins with the prefix.
    static QStringList keys(const QString& prefix);

    // The INI file's path (for the launch lines and tests).
    static QString filePath();
    // The files that the toolkit takes beside it as the lock of a save: its lock, and the lock of
    // that lock's removal when an earlier one was left behind. (A third is taken only while the
    // second is an earlier one, which the start's sweep keeps only as a private file.)
    static QStringList lockPaths();
};
