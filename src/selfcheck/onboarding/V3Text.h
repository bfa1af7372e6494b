#pragma once

#include <QString>

#include <exception>
#include <optional>

// How the onboarding self-check run writes values its lines and failure texts carry: a missing
// text as "-", a missing choice as "nil", an engine refusal as its key, status and part range.
namespace V3Text {

inline QString orDash(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("-");
}

// A value that may be absent, in the form an optional prints: the value or "nil".
inline QString orNil(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("nil");
}

// The length of a text in grapheme clusters, as a user counts characters.
QString clusters(const QString& text);

// A refusal as "APIError(key: K, code: N, parts: a-b)" ("parts: -" without a range); any other
// error as its own text.
QString error(const std::exception_ptr& failure);

} // namespace V3Text
