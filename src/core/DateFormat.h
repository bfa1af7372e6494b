#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

// One immutable date formatter in the Gregorian calendar and a fixed time zone. Copies share
// the formatter; use it from the GUI thread.
class DateFormat
{
public:
    // The language's own pattern for a template such as "MMMd" or "Mdjm" (Unicode locale data:
    // the language's order, month names, punctuation and 12- or 24-hour clock). An empty zone is
    // the system's time zone.
    static DateFormat fromTemplate(const QString& language, const QString& dateTemplate, const QByteArray& zone = {});

    // A fixed pattern in a fixed locale ("yyyy-MM-dd" in "en_US_POSIX").
    static DateFormat fixed(const QString& pattern, const QString& locale, const QByteArray& zone = {});

    // Empty when the formatter could not be made.
    QString pattern() const;

    // Empty when the formatter could not be made.
    QString format(const QDateTime& moment) const;

    // The moment the whole text names; strict: "2026-02-30" and trailing text are refused.
    std::optional<QDateTime> parse(const QString& text) const;

private:
    std::shared_ptr<const icu::SimpleDateFormat> m_format;
};
