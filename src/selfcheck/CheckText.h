#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

// How the self-check runs write values into their failure texts.
namespace CheckText {

inline QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// "true", "false" or the given word for a missing value.
inline QString flag(const std::optional<bool>& value, const QString& missing)
{
    return value ? flag(*value) : missing;
}

// A text in double quotes, or "none" for a missing one.
inline QString quoted(const std::optional<QString>& value)
{
    return value ? u'"' + *value + u'"' : QStringLiteral("none");
}
// A list as ["a", "b"]; items are written as they are given.
inline QString list(const QStringList& items)
{
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}
// A list of texts as ["a", "b"].
inline QString texts(const QStringList& items)
{
    QStringList written;
    for (const QString& item : items)
        written.append(quoted(item));
    return list(written);
}
// A map of texts as ["k": "v", …], keys sorted so the text is the same in every run.
inline QString map(const QHash<QString, QString>& values)
{
    QStringList keys = values.keys();
    keys.sort();
    QStringList written;
    for (const QString& key : std::as_const(keys))
        written.append(quoted(key) + QStringLiteral(": ") + quoted(values.value(key)));
    return values.isEmpty() ? QStringLiteral("[:]") : list(written);
}
// The printed form of an error.
inline QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace CheckText
