#include "core/UserDefaults.h"

#include "core/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace {

QMutex& lock()
{
    static QMutex m;
    return m;
}

// Drafts, pasted texts and session ids are kept here: the folder is 0700 and the file 0600
// whatever the umask, an older, wider one is narrowed, and a link at its name is replaced unless
// it leads to a file (the user's own link, which the start's sweep kept). A save writes a new
// file that takes the mode of the one it replaces, beside the file a link leads to and renamed
// over it, so the link stays.
void protect(const QString& path)
{
    PrivateFolder::ensure(QFileInfo(path).absolutePath());
    PrivateFolder::ensureFollowedFile(path);
}

// One QSettings for the process; QSettings is reentrant, not thread-safe, hence the lock.
QSettings& store()
{
    static QSettings s = [] {
        protect(UserDefaults::filePath());
        return QSettings(UserDefaults::filePath(), QSettings::IniFormat);
    }();
    return s;
}

// Every change is saved at once, through this.
void save()
{
    protect(store().fileName());
    store().sync();
}

// QSettings treats "/" and "\" in keys as groups; escape them so keys stay verbatim.
QString encode(const QString& key)
{
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('%') || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            out += QLatin1Char('%') + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString decode(const QString& stored)
{
    QString out;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == QLatin1Char('%') && i + 4 < stored.size()) {
            bool ok = false;
            const ushort code = stored.mid(i + 1, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 4;
                continue;
            }
        }
        out += stored[i];
    }
    return out;
}

} // namespace

QString UserDefaults::filePath()
{
    const QString support = qEnvironmentVariable("KIVO_VAVAD_SUPPORT_DIR");
    if (!support.isEmpty())
        return QDir(support).filePath(QStringLiteral("defaults.ini"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("rariz.kivo.vavad/defaults.ini"));
}

QStringList UserDefaults::lockPaths()
{
    // QLockFile's names: the file + ".lock", and the lock + ".rmlock" while a stale one goes.
    const QString lock = filePath() + QStringLiteral(".lock");
    return {lock, lock + QStringLiteral(".rmlock")};
}

std::optional<QString> UserDefaults::string(const QString& key)
{
    QMutexLocker l(&lock());
    const QVariant v = store().value(encode(key));
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

void UserDefaults::setString(const QString& key, const QString& value)
{
    QMutexLocker l(&lock());
    store().setValue(encode(key), value);
    save();
}

std::optional<bool> UserDefaults::boolean(const QString& key)
{
    QMutexLocker l(&lock());
    const QVariant v = store().value(encode(key));
    if (!v.isValid())
        return std::nullopt;
    const QString t = v.toString();
    if (t == QLatin1String("true"))
        return true;
    if (t == QLatin1String("false"))
        return false;
    return std::nullopt;
}

void UserDefaults::setBool(const QString& key, bool value)
{
    setString(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

QJsonValue UserDefaults::json(const QString& key)
{
    const auto text = string(key);
    if (!text)
        return QJsonValue(QJsonValue::Undefined);
    // Wrapped in an array so that any JSON value, not only containers, survives the round trip.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text->toUtf8() + QByteArray("]"));
    if (!doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

void UserDefaults::setJson(const QString& key, const QJsonValue& value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Strip the wrapping brackets.
    setString(key, QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2)));
}

bool UserDefaults::contains(const QString& key)
{
    QMutexLocker l(&lock());
    return store().contains(encode(key));
}

void UserDefaults::remove(const QString& key)
{
    QMutexLocker l(&lock());
    store().remove(encode(key));
    save();
}

QStringList UserDefaults::keys(const QString& prefix)
{
    QMutexLocker l(&lock());
    QStringList out;
    const QStringList all = store().allKeys();
    for (const QString& k : all) {
        const QString key = decode(k);
        if (key.startsWith(prefix))
            out.append(key);
    }
    return out;
}
