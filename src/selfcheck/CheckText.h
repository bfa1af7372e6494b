#pragma once

#include <QString>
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

// Characters as a reader counts them: grapheme clusters.
inline qsizetype characters(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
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
