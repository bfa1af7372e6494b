#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>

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

// The number of characters a reader sees (grapheme clusters).
inline qsizetype graphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The text in double quotes.
inline QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// "[" + each string in double quotes, joined by ", " + "]".
inline QString list(const QStringList& items)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items)
        parts.append(quoted(item));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// "[" + each pair as "key": "value", joined by ", " + "]"; the empty map prints as "[:]".
inline QString map(const QList<QPair<QString, QString>>& pairs)
{
    if (pairs.isEmpty())
        return QStringLiteral("[:]");
    QStringList parts;
    parts.reserve(pairs.size());
    for (const auto& [key, value] : pairs)
        parts.append(quoted(key) + QStringLiteral(": ") + quoted(value));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// A map of texts with its keys sorted, so the text is the same in every run.
inline QString map(const QHash<QString, QString>& values)
{
    QStringList keys = values.keys();
    keys.sort();
    QList<QPair<QString, QString>> pairs;
    for (const QString& key : std::as_const(keys))
        pairs.append({key, values.value(key)});
    return map(pairs);
}

// A text in double quotes, or none for a missing one.
inline QString optionalText(const std::optional<QString>& value)
{
    return value ? quoted(*value) : QStringLiteral("none");
}

// "[" + the items as they are, joined by ", " + "]".
inline QString plainList(const QStringList& items)
{
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The text in double quotes with quotes, backslashes and control characters escaped, so that
// white space and invisible characters show in a failure line.
inline QString debug(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'"': out += QStringLiteral("\\\""); break;
        case U'\\': out += QStringLiteral("\\\\"); break;
        case U'\n': out += QStringLiteral("\\n"); break;
        case U'\r': out += QStringLiteral("\\r"); break;
        case U'\t': out += QStringLiteral("\\t"); break;
        case U'\0': out += QStringLiteral("\\0"); break;
        default:
            if (c < 0x20 || (c >= 0x7F && c < 0xA0))
                out += QStringLiteral("\\u{") + QString::number(uint(c), 16) + QLatin1Char('}');
            else
                out += QString::fromUcs4(&c, 1);
        }
    }
    return out + QLatin1Char('"');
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
