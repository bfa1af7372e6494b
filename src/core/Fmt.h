#pragma once

#include "core/DateFormat.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Numbers and dates as shown, always in the UI language and never in the user's region
// settings. The one-argument forms use the UI language's formatters, made once on first use;
// the forms taking a language (and a time zone, empty for the system's) are the same rules for
// any language.
class Fmt
{
public:
    Fmt() = delete;

    // With the language's digit grouping; plain digits if the formatter gives nothing.
    static QString integer(qint64 n);
    static QString integer(qint64 n, const QString& language);

    // At most one decimal, none when it would be zero.
    static QString oneDecimal(double value);
    static QString oneDecimal(double value, const QString& language);

    // A history row's time: month, day, hour and minute by the template "Mdjm".
    static QString historyTime(double secondsSince1970);
    static QString historyTime(double secondsSince1970, const QString& language, const QByteArray& zone = {});
    // Makes the formatter of the first historyTime ahead of its first use (its locale data take
    // milliseconds to load). Safe from any thread: it formats nothing, so the formatter is still
    // used by one thread only.
    static void prepareHistoryTime();

    // A "yyyy-MM-dd" date as month and day ("MMMd"); no text gives an empty text, and a text
    // that is no such date comes back unchanged.
    static QString vavadDate(const std::optional<QString>& text);
    static QString vavadDate(const std::optional<QString>& text, const QString& language, const QByteArray& zone = {});

    // A new formatter for a language's month and day.
    static DateFormat monthDayFormatter(const QString& language, const QByteArray& zone = {});

    // The fixed "yyyy-MM-dd" reader (POSIX locale, Gregorian calendar).
    static const DateFormat& iso();
    static DateFormat isoIn(const QByteArray& zone);
};
