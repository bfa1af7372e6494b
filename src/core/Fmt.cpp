/*
 * Turns numbers and dates into display text through ICU number formats and DateFormat. Each public
 * function comes in two forms over the same helpers: one keeps its formatter in a function static,
 * the other builds a formatter for the given language on each call. The static ones read
 * AppLanguage::current() only when first made, so a language change after that does not reach
 * them. When ICU gives no formatter or an empty text, numbers fall back to QString::number.
 */
#include "core/Fmt.h"

#include "core/AppLanguage.h"
#include "core/IcuText.h"

#include <unicode/numfmt.h>

#include <cmath>
#include <memory>

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<const icu::NumberFormat> decimalFormat(const QString& language, int maxFractionDigits)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(IcuText::gregorianLocale(language), UNUM_DECIMAL, status));
    // A null result is a normal outcome here: formatInteger and formatTenths both check for it and
    // write plain digits.
    if (U_FAILURE(status))
        return nullptr;
    format->setMinimumFractionDigits(0);
    format->setMaximumFractionDigits(maxFractionDigits);
    return format;
}

QString formatInteger(const icu::NumberFormat* format, qint64 n)
{
    if (!format)
        return QString::number(n);
    icu::UnicodeString text;
    format->format(static_cast<int64_t>(n), text);
    return text.isEmpty() ? QString::number(n) : IcuText::fromIcu(text);
}

QString formatTenths(const icu::NumberFormat* format, double value)
{
    if (!format)
        return QString::number(value);
    icu::UnicodeString text;
    format->format(value, text);
    return text.isEmpty() ? QString::number(value) : IcuText::fromIcu(text);
}

const QString& historyTemplate()
{
    static const QString t = u"Mdjm"_s;
    return t;
}

// Made once, by whichever thread asks first; the others wait for it.
const DateFormat& historyStamp()
{
    static const DateFormat stamp = DateFormat::fromTemplate(AppLanguage::current(), historyTemplate());
    return stamp;
}

QDateTime fromSeconds(double seconds)
{
    // NaN and infinity have no integer value to convert to, so they give a null QDateTime instead.
    if (!std::isfinite(seconds))
        return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000.0), QTimeZone::utc());
}

QString formatDate(const DateFormat& iso, const DateFormat& monthDay, const std::optional<QString>& text)
{
    if (!text)
        return {};
    const std::optional<QDateTime> date = iso.parse(*text);
    if (!date)
        return *text;
    return monthDay.format(*date);
}

} // namespace

QString Fmt::integer(qint64 n)
{
    // Below a thousand every language of the interface writes plain ASCII digits without a
    // separator, so the formatter and the locale data it reads (a few MiB kept for the life of
    // the process) wait for the first number that needs them: the count line starts at 0.
    if (n >= 0 && n < 1000)
        return QString::number(n);
    static const std::unique_ptr<const icu::NumberFormat> grouped = decimalFormat(AppLanguage::current(), 0);
    return formatInteger(grouped.get(), n);
}

QString Fmt::integer(qint64 n, const QString& language)
{
    // The temporary formatter lives until the end of the full expression, so the raw pointer stays
    // valid during the call.
    return formatInteger(decimalFormat(language, 0).get(), n);
}

QString Fmt::oneDecimal(double value)
{
    // With at most one fraction digit and none required, English shows 2.04 as "2" and 2.06 as
    // "2.1".
    static const std::unique_ptr<const icu::NumberFormat> tenths = decimalFormat(AppLanguage::current(), 1);
    return formatTenths(tenths.get(), value);
}

QString Fmt::oneDecimal(double value, const QString& language)
{
    return formatTenths(decimalFormat(language, 1).get(), value);
}

QString Fmt::historyTime(double secondsSince1970)
{
    return historyStamp().format(fromSeconds(secondsSince1970));
}

void Fmt::prepareHistoryTime()
{
    // The call is made only for its side effect: it runs the initialiser of the static inside
    // historyStamp.
    historyStamp();
}

QString Fmt::historyTime(double secondsSince1970, const QString& language, const QByteArray& zone)
{
    return DateFormat::fromTemplate(language, historyTemplate(), zone).format(fromSeconds(secondsSince1970));
}

QString Fmt::vavadDate(const std::optional<QString>& text)
{
    static const DateFormat monthDay = monthDayFormatter(AppLanguage::current());
    return formatDate(iso(), monthDay, text);
}

QString Fmt::vavadDate(const std::optional<QString>& text, const QString& language, const QByteArray& zone)
{
    // The date is read and written in the same zone. If the two differed, a midnight read in one
    // zone could fall on the neighbouring day in the other.
    return formatDate(isoIn(zone), monthDayFormatter(language, zone), text);
}

DateFormat Fmt::monthDayFormatter(const QString& language, const QByteArray& zone)
{
    return DateFormat::fromTemplate(language, u"MMMd"_s, zone);
}

const DateFormat& Fmt::iso()
{
    static const DateFormat once = isoIn({});
    return once;
}

DateFormat Fmt::isoIn(const QByteArray& zone)
{
    return DateFormat::fixed(u"yyyy-MM-dd"_s, u"en_US_POSIX"_s, zone);
}
