/*
 * Copies the string user defaults under one prefix into a map, erases or rewrites them, and keeps
 * a copy as a JSON file in the support folder. A run takes the entries, keeps them, and only then
 * may clear the store; at the end it puts them back and drops the file. After a broken run, the
 * entries come from the file instead. The functions hold no state of their own.
 */
#include "selfcheck/account/switch/SavedOnbDefaults.h"

#include "core/AppPaths.h"
#include "core/NativeLog.h"
#include "core/UserDefaults.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Far above any onboarding store; a larger file is not ours to read.
constexpr qsizetype readLimit = 16 * 1024 * 1024;

QString path()
{
    return QDir(AppPaths::supportDir()).filePath(u"account-switch-saved-defaults.json"_s);
}

} // namespace

namespace SavedOnbDefaults {

QMap<QString, QString> take()
{
    QMap<QString, QString> out;
    for (const QString& key : UserDefaults::keys(prefix)) {
        if (const std::optional<QString> value = UserDefaults::string(key))
            out.insert(key, *value);
    }
    return out;
}

void clear()
{
    for (const QString& key : UserDefaults::keys(prefix))
        UserDefaults::remove(key);
}

void putBack(const QMap<QString, QString>& entries)
{
    // Clearing first removes keys the run added. If the entries hold only key A and the store now
    // has A and B, only A remains.
    clear();
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry)
        UserDefaults::setString(entry.key(), *entry);
}

bool keep(const QMap<QString, QString>& entries)
{
    QJsonObject object;
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry)
        object.insert(entry.key(), *entry);
    QDir().mkpath(AppPaths::supportDir());
    // A false result means there is no new copy to fall back on, so the caller has to know it
    // before emptying the store.
    if (PrivateFile::replace(path(), QJsonDocument(object).toJson(QJsonDocument::Compact)))
        return true;
    NativeLog::write(u"accountselftest: the onboarding defaults could not be kept in the support folder"_s);
    return false;
}

std::optional<QMap<QString, QString>> leftBehind()
{
    const std::optional<PrivateFile::Content> content = PrivateFile::read(path(), readLimit);
    // Only a file nobody else could have written goes into the user's store.
    if (!content || !content->private_ || content->overLimit)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(content->bytes);
    if (!doc.isObject())
        return std::nullopt;
    QMap<QString, QString> out;
    const QJsonObject object = doc.object();
    for (auto entry = object.constBegin(); entry != object.constEnd(); ++entry) {
        if (entry.key().startsWith(prefix) && entry->isString())
            out.insert(entry.key(), entry->toString());
    }
    // A readable object without matching entries gives an empty map, not nullopt; putting that
    // back just clears the prefix.
    return out;
}

void drop()
{
    PrivateFile::remove(path());
}

} // namespace SavedOnbDefaults
